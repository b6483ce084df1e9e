/*
 * Connects the login module to the access database and implements the menu, sign-in log and
 * alternate-database operations on it. The constructor builds the named queries and two cached
 * datasets on connLogin, then chooses one connection set-up from Parametros.ini: the access server
 * when one is known, otherwise InterBase, otherwise a Devart driver. Before each connLogin
 * connection, antesDeConectarLogin swaps in the server's access database and password. Checks
 * against the system tables guard the writes: PrepararTabelaLogin creates LOGIN and adds missing
 * columns before RegistrarLogin inserts, and TemBancoAlternativo checks for BD_PRINCIPAL before
 * reading it.
 */
#include "access/login/TdmIbAcesso.h"

#include "access/login/DeclaracaoColuna.h"
#include "access/servidor/ClienteServidorGlobal.h"
#include "access/servidor/TZeltConnection.h"
#include "config/ArquivoIni.h"
#include "config/TSistema.h"
#include "data/ConfiguracaoConexao.h"
#include "data/TCRSQLConnection.h"
#include "data/TCampo.h"
#include "data/TNvClientDataSet.h"
#include "data/TNvSQLQuery.h"
#include "framework/Erros.h"
#include "platform/PastaPrograma.h"

#include <QDir>
#include <QSqlQuery>

namespace zelt {

namespace {

// Turns a "MONO:" path into one under the program folder's bdados subfolder. The prefix check
// ignores case, so "mono:acesso.fdb" becomes "<program folder>/bdados/acesso.fdb"; any other path
// is returned unchanged.
QString expandirMono(const QString& caminho)
{
    if (caminho.left(5).toUpper() != QStringLiteral("MONO:"))
        return caminho;
    return QDir(pastaPrograma()).filePath(QStringLiteral("bdados/")) + caminho.mid(5);
}

} // namespace

TdmIbAcesso::TdmIbAcesso(QObject* dono) : TdmAcesso(dono), m_connUser(new TCRSQLConnection(this))
{
    setObjectName(QStringLiteral("dmIbAcesso"));
    m_connUser->setObjectName(QStringLiteral("connUser"));
    // The hook runs on every connect of connLogin, so server details found later still reach the
    // connection parameters.
    connLogin()->AntesDeConectar = [this](TCRSQLConnection&) { antesDeConectarLogin(); };

    // Matches the table name exactly as given, unlike sqlCampoExiste, which upper-cases both sides
    // before comparing.
    m_sqlTabExiste =
        consulta("sqlTabExiste",
                 QStringLiteral("SELECT DISTINCT RDB$RELATION_NAME\n  FROM RDB$RELATION_FIELDS\n"
                                "WHERE RDB$SYSTEM_FLAG=0\nAND RDB$RELATION_NAME=:TAB"),
                 connLogin());
    m_sqlCampoExiste = consulta(
        "sqlCampoExiste",
        QStringLiteral("SELECT\n  RDB$RELATION_NAME AS TABELA,\n  RDB$FIELD_NAME AS CAMPO\nFROM\n"
                       "  RDB$RELATION_FIELDS\nWHERE\n  UPPER(RDB$RELATION_NAME) = UPPER(:TABELA)\n"
                       "  AND UPPER(RDB$FIELD_NAME) = UPPER(:CAMPO)"),
        connLogin());
    // ID_LN is sent as 0 because the LOGIN_BI0 trigger in scriptCriacaoLogin replaces it with the
    // next ID_LOGIN generator value. The timestamp comes from the database server, not from this
    // machine.
    m_sqlLogin = consulta(
        "sqlLogin",
        QStringLiteral("insert into LOGIN (ID_LN, USUARIO_LN, DATA_LN, PRIVILEGIO_LN, IP_LN, "
                       "NOME_COMPUTADOR_LN)\nvalues (0, :USUARIO, cast('now' as TIMESTAMP), "
                       ":PRIVILEGIO, :IP, :NOMECOMPUTADOR)"),
        connLogin());

    m_cdsGruposMenu = new TNvClientDataSet(this);
    m_cdsGruposMenu->setObjectName(QStringLiteral("cdsGruposMenu"));
    m_cdsGruposMenu->SetSQLConnection(connLogin());
    m_cdsGruposMenu->SetSQL(QStringList{QStringLiteral("select * "),
                                        QStringLiteral("from GRUPOS_MENU_USUARIO"),
                                        QStringLiteral("where USUARIO_GM=:USU")});
    // The key fields let ApplyUpdates find the row it writes: a user plus a group code.
    m_cdsGruposMenu->SetKeyFields({QStringLiteral("USUARIO_GM"), QStringLiteral("CODGRUPO_GM")});
    m_cdsOpcoesMenu = new TNvClientDataSet(this);
    m_cdsOpcoesMenu->setObjectName(QStringLiteral("cdsOpcoesMenu"));
    m_cdsOpcoesMenu->SetSQLConnection(connLogin());
    m_cdsOpcoesMenu->SetSQL(QStringList{QStringLiteral("select * from OPCOES_MENU_USUARIO"),
                                        QStringLiteral("where USUARIO_OP=:USU"),
                                        QStringLiteral("and GRUPO_MENU_OP=:GRUPO"),
                                        QStringLiteral("and OPCAO_OP=:OPCAO")});
    // One row per user, group code and option. Because the SQL filters on all three, an open
    // dataset holds that row or nothing.
    m_cdsOpcoesMenu->SetKeyFields({QStringLiteral("USUARIO_OP"), QStringLiteral("GRUPO_MENU_OP"),
                                   QStringLiteral("OPCAO_OP")});

    // Connection set-up from Parametros.ini, or from the access server when there is one.
    const ArquivoIni ini(TSistema::caminhoParametrosIni());
    // A missing key reads as the text "ERRO", which is then used as the path itself.
    const QString acesso = expandirMono(
        ini.lerTexto(QStringLiteral("Paths"), QStringLiteral("ACESSO"), QStringLiteral("ERRO")));
    const QString user =
        ini.lerTexto(QStringLiteral("Paths"), QStringLiteral("USER"), QStringLiteral("ERRO"));
    const QString banco =
        ini.lerTexto(QStringLiteral("Banco"), QStringLiteral("Banco"), QStringLiteral("ERRO"));
    // Only one set-up runs, in this order of priority. When none of the three cases matches,
    // neither connection is configured.
    if (!ClienteGlobal().Host().isEmpty())
        ConfigurarConexoesServidor();
    else if (banco == QStringLiteral("InterBase"))
        ConfigurarConexoesInterbase(acesso, user);
    else if (tipoDriver(banco) == TipoDriver::Devart)
        ConfigurarConexoesDevart(acesso, user);
}

TdmIbAcesso::~TdmIbAcesso() = default;

void TdmIbAcesso::ConfigurarConexoesDevart(const QString& caminhoAcesso, const QString& caminhoUser)
{
    TSistema& sistema = SistemaAtual();
    // Both connections use the same database password, from SistemaAtual.
    sistema.ConfigurarConexaoDevart(*connLogin(), caminhoAcesso, sistema.SenhaBanco);
    sistema.ConfigurarConexaoDevart(*m_connUser, caminhoUser, sistema.SenhaBanco);
}

void TdmIbAcesso::ConfigurarConexoesInterbase(const QString& caminhoAcesso,
                                              const QString& caminhoUser)
{
    const QString senha = SistemaAtual().SenhaBanco;
    auto configurar = [&senha](TCRSQLConnection& c, const char* nome, const QString& caminho) {
        c.ConnectionName = QString::fromLatin1(nome);
        c.DriverName = QStringLiteral("Interbase");
        c.GetDriverFunc = QStringLiteral("getSQLDriverINTERBASE");
        c.LibraryName = QStringLiteral("dbexpint.dll");
        c.VendorLib = QStringLiteral("gds32.dll");
        c.LoginPrompt = false;
        c.Params << QStringLiteral("BlobSize=-1") << QStringLiteral("CommitRetain=False")
                 << QStringLiteral("Database=") + caminho << QStringLiteral("DriverName=Interbase")
                 << QStringLiteral("LocaleCode=0000") << QStringLiteral("Password=") + senha
                 << QStringLiteral("RoleName=RoleName") << QStringLiteral("SQLDialect=1")
                 << QStringLiteral("Interbase TransIsolation=ReadCommited")
                 << QStringLiteral("User_Name=sysdba") << QStringLiteral("WaitOnLocks=True");
    };
    // Both connections get the same parameter list, differing only in name and database path. Only
    // connLogin is opened here.
    configurar(*connLogin(), "ACESSO", caminhoAcesso);
    configurar(*m_connUser, "USER", caminhoUser);
    connLogin()->Open();
}

void TdmIbAcesso::ConfigurarConexoesServidor()
{
    TZeltConnection& cliente = ClienteGlobal();
    const TDatabaseInfo* atual = cliente.CurrentDatabase();
    const TCompanyInfo* empresa = cliente.CurrentCompany();
    // Without a current database and company, nothing is configured and both connections stay as
    // they were.
    if (!atual || !empresa)
        return;
    const TDatabaseInfo* user =
        TZeltConnection::FindDatabase(empresa, TDatabaseKind::dkO, atual->Id, true);
    const TDatabaseInfo* acesso =
        TZeltConnection::FindDatabase(empresa, TDatabaseKind::dkA, 0, false);
    // A database the server does not list gives an empty host rather than skipping the set-up.
    ConfigurarConexoesDevart(acesso ? acesso->Host : QString(), user ? user->Host : QString());
}

void TdmIbAcesso::antesDeConectarLogin()
{
    TZeltConnection& cliente = ClienteGlobal();
    const TCompanyInfo* empresa = cliente.CurrentCompany();
    // Returns early when the server has no company or no current selection. This leaves Params as
    // configured, which is the case for the InterBase and Devart paths.
    if (cliente.CompanyCount() < 1 || !cliente.CurrentDatabase() || !empresa)
        return;
    const TDatabaseInfo* acesso =
        TZeltConnection::FindDatabase(empresa, TDatabaseKind::dkA, 0, false);
    if (!acesso)
        return;
    // Only lines that already start with Database= or Password= are rewritten; none is added. The
    // prefix test ignores case.
    for (QString& linha : connLogin()->Params) {
        if (linha.startsWith(QStringLiteral("Database="), Qt::CaseInsensitive))
            linha = QStringLiteral("Database=") + acesso->Host;
        else if (linha.startsWith(QStringLiteral("Password="), Qt::CaseInsensitive))
            linha = QStringLiteral("Password=") + acesso->Password;
    }
}

bool TdmIbAcesso::tabelaExiste(const QString& tabela)
{
    // Closing first lets the new parameter value take effect on the reopened query. Closing again
    // after reading frees the cursor for the next check.
    m_sqlTabExiste->Close();
    m_sqlTabExiste->Params().ParamByName(QStringLiteral("TAB")).Value = tabela;
    m_sqlTabExiste->Open();
    // One row is enough: DISTINCT returns at most one row per table name.
    const bool existe = m_sqlTabExiste->Consulta().next();
    m_sqlTabExiste->Close();
    return existe;
}

bool TdmIbAcesso::campoExiste(const QString& tabela, const QString& campo)
{
    m_sqlCampoExiste->Close();
    m_sqlCampoExiste->Params().ParamByName(QStringLiteral("TABELA")).Value = tabela;
    m_sqlCampoExiste->Params().ParamByName(QStringLiteral("CAMPO")).Value = campo;
    m_sqlCampoExiste->Open();
    const bool existe = m_sqlCampoExiste->Consulta().next();
    m_sqlCampoExiste->Close();
    return existe;
}

bool TdmIbAcesso::TabelaMenuExiste()
{
    return tabelaExiste(QStringLiteral("MENU"));
}

QStringList TdmIbAcesso::scriptCriacaoLogin()
{
    return {QStringLiteral("CREATE GENERATOR ID_LOGIN;"),
            QString(),
            QStringLiteral("CREATE TABLE LOGIN ("),
            QStringLiteral("    ID_LN          INTEGER NOT NULL,"),
            QStringLiteral("    USUARIO_LN     VARCHAR(10),"),
            QStringLiteral("    DATA_LN        TIMESTAMP,"),
            QStringLiteral("    PRIVILEGIO_LN  VARCHAR(1)"),
            QStringLiteral(");"),
            QStringLiteral("ALTER TABLE LOGIN ADD CONSTRAINT PK_LOGIN PRIMARY KEY (ID_LN);"),
            QString(),
            QStringLiteral("SET TERM ^ ;"),
            QString(),
            QStringLiteral("CREATE TRIGGER LOGIN_BI0 FOR LOGIN"),
            QStringLiteral("ACTIVE BEFORE INSERT POSITION 0"),
            QStringLiteral("AS"),
            QStringLiteral("begin"),
            QStringLiteral("  NEW.ID_LN = gen_id(ID_LOGIN, 1);"),
            QStringLiteral("end"),
            QStringLiteral("^"),
            QString(),
            QStringLiteral("SET TERM ; ^")};
}

int TdmIbAcesso::executarScript(TCRSQLConnection& conexao, const QStringList& linhas)
{
    // The terminator starts as ";" and only changes on SET TERM lines.
    QString terminador = QStringLiteral(";");
    QString atual;
    int falhas = 0;
    auto executar = [&](const QString& instrucao) {
        if (instrucao.trimmed().isEmpty())
            return;
        try {
            // The connection is opened before each statement. A statement whose exec returns
            // false, or that throws a database error, is counted and the script goes on.
            conexao.Open();
            QSqlQuery q(conexao.banco());
            if (!q.exec(instrucao)) // DDL text of our own: no parameters to bind
                ++falhas;
        } catch (const EDatabaseError&) {
            ++falhas;
        }
    };
    for (const QString& linha : linhas) {
        const QString limpa = linha.trimmed();
        // The SET TERM line is consumed and never sent to the database. Take "SET TERM ^ ;":
        // mid(9) is "^ ;" and its first word "^" becomes the terminator. "SET TERM ; ^" restores
        // ";".
        if (limpa.startsWith(QStringLiteral("SET TERM "), Qt::CaseInsensitive)) {
            // "SET TERM ^ ;" switches to "^" (the rest after the new terminator is the old one).
            terminador = limpa.mid(9).section(u' ', 0, 0).trimmed();
            continue;
        }
        atual += linha + u'\n';
        // While "^" is the terminator, trigger body lines ending in ";" only accumulate. The lone
        // "^" line ends the statement, and chop removes that "^" from the trimmed text.
        if (limpa.endsWith(terminador)) {
            QString instrucao = atual.trimmed();
            instrucao.chop(terminador.size());
            executar(instrucao);
            atual.clear();
        }
    }
    // Text left without a terminator is still run. An empty or blank remainder is ignored by
    // executar.
    executar(atual);
    return falhas;
}

void TdmIbAcesso::PrepararTabelaLogin()
{
    // The creation script has no IP_LN or NOME_COMPUTADOR_LN. A new table and an older existing
    // one both go through the column checks below. The count of failed statements is not used.
    if (!tabelaExiste(QStringLiteral("LOGIN"))) {
        connLogin()->Open();
        executarScript(*connLogin(), scriptCriacaoLogin());
    }
    if (!campoExiste(QStringLiteral("LOGIN"), QStringLiteral("IP_LN")))
        connLogin()->executar(QStringLiteral("ALTER TABLE LOGIN ADD IP_LN VARCHAR(20)"));
    if (!campoExiste(QStringLiteral("LOGIN"), QStringLiteral("NOME_COMPUTADOR_LN")))
        connLogin()->executar(
            QStringLiteral("ALTER TABLE LOGIN ADD NOME_COMPUTADOR_LN VARCHAR(50)"));
}

bool TdmIbAcesso::TabelasMenuExistem()
{
    return tabelaExiste(QStringLiteral("GRUPOS_MENU_USUARIO")) &&
           tabelaExiste(QStringLiteral("OPCOES_MENU_USUARIO"));
}

void TdmIbAcesso::IncluirGrupoMenu(const QString& grupo, const QString& usuario)
{
    m_cdsGruposMenu->Close();
    m_cdsGruposMenu->Params().ParamByName(QStringLiteral("USU")).Value = usuario;
    m_cdsGruposMenu->Open();
    int maior = 0;
    bool existe = false;
    // Scans the user's groups for the highest code and for a matching description. It stops at a
    // match, since nothing is added then.
    for (m_cdsGruposMenu->First(); !m_cdsGruposMenu->Eof(); m_cdsGruposMenu->Next()) {
        maior =
            qMax(maior, m_cdsGruposMenu->FieldByName(QStringLiteral("CODGRUPO_GM"))->AsInteger());
        if (m_cdsGruposMenu->FieldByName(QStringLiteral("DESC_GM"))->AsString() == grupo) {
            existe = true;
            break;
        }
    }
    if (!existe) {
        m_cdsGruposMenu->Append();
        m_cdsGruposMenu->FieldByName(QStringLiteral("USUARIO_GM"))->SetAsString(usuario);
        // The new code is the highest seen plus one. With codes 1 and 3 the new group gets 4; a
        // user with no groups gets 1.
        m_cdsGruposMenu->FieldByName(QStringLiteral("CODGRUPO_GM"))->SetAsInteger(maior + 1);
        m_cdsGruposMenu->FieldByName(QStringLiteral("DESC_GM"))->SetAsString(grupo);
        m_cdsGruposMenu->Post();
        m_cdsGruposMenu->ApplyUpdates(0);
    }
    m_cdsGruposMenu->Close();
}

void TdmIbAcesso::ExcluirGrupoMenu(const QString& grupo, const QString& usuario)
{
    // Matches the group by description, not by code, for this user only.
    connLogin()->executar(
        QStringLiteral("delete from GRUPOS_MENU_USUARIO where USUARIO_GM=:USU and DESC_GM=:GRUPO"),
        {{QStringLiteral("USU"), usuario}, {QStringLiteral("GRUPO"), grupo}});
}

namespace {
int codigoGrupoMenu(TCRSQLConnection& conexao, const QString& grupo, const QString& usuario)
{
    QSqlQuery q = conexao.executar(
        QStringLiteral(
            "select CODGRUPO_GM from GRUPOS_MENU_USUARIO where USUARIO_GM=:USU and DESC_GM=:GRUPO"),
        {{QStringLiteral("USU"), usuario}, {QStringLiteral("GRUPO"), grupo}});
    // Takes the first matching row. A group that is not found gives 0.
    return q.next() ? q.value(0).toInt() : 0;
}
} // namespace

int TdmIbAcesso::AbrirOpcaoMenu(const QString& grupo, const QString& usuario, const QString& opcao)
{
    const int codigo = codigoGrupoMenu(*connLogin(), grupo, usuario);
    m_cdsOpcoesMenu->Close();
    m_cdsOpcoesMenu->Params().ParamByName(QStringLiteral("USU")).Value = usuario;
    m_cdsOpcoesMenu->Params().ParamByName(QStringLiteral("GRUPO")).Value = codigo;
    m_cdsOpcoesMenu->Params().ParamByName(QStringLiteral("OPCAO")).Value = opcao;
    m_cdsOpcoesMenu->Open();
    return codigo;
}

void TdmIbAcesso::IncluirOpcaoMenu(const QString& grupo, const QString& usuario,
                                   const QString& opcao)
{
    // When the group text is unknown, codigo is 0, and the option is stored under group 0.
    const int codigo = AbrirOpcaoMenu(grupo, usuario, opcao);
    if (m_cdsOpcoesMenu->IsEmpty()) {
        m_cdsOpcoesMenu->Append();
        m_cdsOpcoesMenu->FieldByName(QStringLiteral("USUARIO_OP"))->SetAsString(usuario);
        m_cdsOpcoesMenu->FieldByName(QStringLiteral("GRUPO_MENU_OP"))->SetAsInteger(codigo);
        m_cdsOpcoesMenu->FieldByName(QStringLiteral("OPCAO_OP"))->SetAsString(opcao);
        m_cdsOpcoesMenu->Post();
        m_cdsOpcoesMenu->ApplyUpdates(0);
    }
    m_cdsOpcoesMenu->Close();
}

void TdmIbAcesso::ExcluirOpcaoMenu(const QString& grupo, const QString& usuario,
                                   const QString& opcao)
{
    AbrirOpcaoMenu(grupo, usuario, opcao);
    if (!m_cdsOpcoesMenu->IsEmpty()) {
        // Deletes the current row. After the open, that is the single row with this user, group
        // and option.
        m_cdsOpcoesMenu->Delete();
        m_cdsOpcoesMenu->ApplyUpdates(0);
    }
    m_cdsOpcoesMenu->Close();
}

std::unique_ptr<TNvClientDataSet> TdmIbAcesso::OpcoesDoUsuario(const QString& usuario)
{
    // Has no parent: the caller owns the dataset and receives it already open.
    auto dados = std::make_unique<TNvClientDataSet>();
    dados->SetSQLConnection(connLogin());
    // The left join keeps options whose group row is missing, with a null DESC_GRUPO.
    dados->SetSQL(QStringList{
        QStringLiteral("select G.DESC_GM as DESC_GRUPO, O.OPCAO_OP"),
        QStringLiteral("from OPCOES_MENU_USUARIO O"),
        QStringLiteral("left join GRUPOS_MENU_USUARIO G on G.USUARIO_GM = O.USUARIO_OP and "
                       "G.CODGRUPO_GM = O.GRUPO_MENU_OP"),
        QStringLiteral("where USUARIO_OP=:USU")});
    dados->Params().ParamByName(QStringLiteral("USU")).Value = usuario;
    dados->Open();
    return dados;
}

void TdmIbAcesso::RegistrarLogin(const QString& usuario, const QString& privilegio,
                                 const QString& ip, const QString& computador)
{
    // Runs on every sign-in, so the IP and computer columns exist before their declarations are
    // read below.
    PrepararTabelaLogin();
    // Linux allows host names longer than the column, and a LOGIN made by another program may
    // declare shorter ones: the row is stored with what fits.
    auto ajustado = [this](const char* coluna, const QString& valor) {
        // Each call reads the column's declaration from the database, so a LOGIN with different
        // lengths is honoured as found.
        return lerDeclaracaoColuna(*connLogin(), QStringLiteral("LOGIN"),
                                   QString::fromLatin1(coluna))
            .cortar(valor);
    };
    TParams& p = m_sqlLogin->Params();
    p.ParamByName(QStringLiteral("USUARIO")).Value = ajustado("USUARIO_LN", usuario);
    p.ParamByName(QStringLiteral("PRIVILEGIO")).Value = ajustado("PRIVILEGIO_LN", privilegio);
    p.ParamByName(QStringLiteral("IP")).Value = ajustado("IP_LN", ip);
    p.ParamByName(QStringLiteral("NOMECOMPUTADOR")).Value =
        ajustado("NOME_COMPUTADOR_LN", computador);
    m_sqlLogin->ExecSQL();
}

bool TdmIbAcesso::TemBancoAlternativo()
{
    // BD_PRINCIPAL may not exist, so it is checked first; only then does LerBancoAlternativo query
    // it. An empty SENHA counts as no alternate database.
    if (!tabelaExiste(QStringLiteral("BD_PRINCIPAL")))
        return false;
    return !LerBancoAlternativo().isEmpty();
}

} // namespace zelt
