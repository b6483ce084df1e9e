/*
 * Holds the sign-in's database access. There is one login connection, and the constructor builds
 * on it named queries and client datasets over USUARIOS, BD_PRINCIPAL, filial_usuarios and Grupos,
 * each owned by the module. Read methods close a query, set its parameters, open it, take the
 * first row and close it again, so no query is left open between calls. Password reads and writes
 * first read how SENHA_US is declared, and ColunaSenha then picks the SQL expression and the byte
 * form, so stored and expected values are compared as bytes.
 */
#include "access/login/TdmAcesso.h"

#include "access/SenhaUsuario.h"
#include "access/login/ColunaSenha.h"
#include "config/Segredos.h"
#include "config/UsuarioSuporte.h"
#include "data/TCRSQLConnection.h"
#include "data/TCampo.h"
#include "data/TNvClientDataSet.h"
#include "data/TNvSQLQuery.h"
#include "framework/Cp1252.h"

namespace zelt {

namespace {

QString textoDeBlob(const QVariant& valor)
{
    // The BLOB cast in sqlBdPrinc returns bytes, which are decoded with deCp1252. Any other type
    // is converted by QVariant.
    if (valor.typeId() == QMetaType::QByteArray)
        return deCp1252(valor.toByteArray());
    return valor.toString();
}

} // namespace

// The connection and every query or dataset use this module as parent, so all of them are deleted
// together with it.
TdmAcesso::TdmAcesso(QObject* dono) : QObject(dono), m_connLogin(new TCRSQLConnection(this))
{
    setObjectName(QStringLiteral("dmAcesso"));
    m_connLogin->setObjectName(QStringLiteral("connLogin"));
    m_sqlUsu = consulta(
        "sqlUsu", QStringLiteral("Select * from Usuarios where NOME_US =:NOME order by NOME_US"),
        m_connLogin);
    m_cdsUsu = new TNvClientDataSet(this);
    m_cdsUsu->setObjectName(QStringLiteral("cdsUsu"));
    m_cdsUsu->SetSQLConnection(m_connLogin);
    m_sqlBdPrinc = consulta(
        "sqlBdPrinc", QStringLiteral("select cast(SENHA as BLOB)  as SENHA from BD_PRINCIPAL"),
        m_connLogin);
    m_cdsFilialUsu = new TNvClientDataSet(this);
    m_cdsFilialUsu->setObjectName(QStringLiteral("cdsFilialUsu"));
    m_cdsFilialUsu->SetSQLConnection(m_connLogin);
    m_cdsFilialUsu->SetSQL(QStringList{QStringLiteral("Select * from filial_usuarios"),
                                       QStringLiteral("order by usuario_fu")});
    m_sqlCodGrupoUsuario = consulta(
        "sqlCodGrupoUsuario",
        QStringLiteral("Select CODIGO_GR \nfrom Grupos\nwhere DESC_GR = :DESC_GRUPO"), m_connLogin);
    m_sqlAtuSenhaUsuNorvik = consulta(
        "sqlAtuSenhaUsuNorvik",
        QStringLiteral("UPDATE USUARIOS SET SENHA_US = :SENHA WHERE NOME_US = :NOME"), m_connLogin);
    m_sqlSenhaUsuNorvik = consulta(
        "sqlSenhaUsuNorvik", QStringLiteral("Select SENHA_US from USUARIOS where NOME_US = :NOME"),
        m_connLogin);
    m_sqlAux = consulta("sqlAux", QString(), m_connLogin);
}

TdmAcesso::~TdmAcesso() = default;

// Makes a query owned by the module, names it so it can be found by name, and attaches it to the
// given connection.
TNvSQLQuery* TdmAcesso::consulta(const char* nome, const QString& sql, TCRSQLConnection* conexao)
{
    auto* q = new TNvSQLQuery(this);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetSQL(sql);
    q->SetSQLConnection(conexao);
    return q;
}

// Works out the support user's expected stored value from the key and the MD5 hex of the company
// identifier. It writes only when the stored value differs, so a repeat sign-in makes no write. A
// missing support row gives empty bytes, and the UPDATE then matches no row.
void TdmAcesso::AtualizarSenhaSuporte(const QString& identificadorEmpresa)
{
    const QString chave = Segredos::chaveCodigoDiario();
    // Without the key the support user's daily code cannot be checked anyway (the sign-in says
    // so to that user); the other users must still get in.
    if (chave.isEmpty())
        return;
    const ColunaSenha coluna(
        lerDeclaracaoColuna(*m_connLogin, QStringLiteral("USUARIOS"), QStringLiteral("SENHA_US")));
    m_sqlSenhaUsuNorvik->Close();
    // The statement is rebuilt on each call, because the read expression depends on the column's
    // declaration.
    m_sqlSenhaUsuNorvik->SetSQL(QStringLiteral("Select %1 from USUARIOS where NOME_US = :NOME")
                                    .arg(coluna.expressaoLeitura()));
    m_sqlSenhaUsuNorvik->Params().ParamByName(QStringLiteral("NOME")).Value = usuarioSuporte();
    m_sqlSenhaUsuNorvik->Open();
    const QByteArray armazenada = m_sqlSenhaUsuNorvik->Consulta().next()
                                      ? coluna.forma(m_sqlSenhaUsuNorvik->Consulta().value(0))
                                      : QByteArray();
    m_sqlSenhaUsuNorvik->Close();
    const QByteArray esperada = FormatarSenha(chave, HashMd5Hex(identificadorEmpresa));
    if (armazenada != esperada) {
        m_sqlAtuSenhaUsuNorvik->SetSQL(
            QStringLiteral("UPDATE USUARIOS SET SENHA_US = %1 WHERE NOME_US = :NOME")
                .arg(coluna.expressaoGravacao(QStringLiteral(":SENHA"))));
        m_sqlAtuSenhaUsuNorvik->Params().ParamByName(QStringLiteral("SENHA")).Value =
            coluna.valorGravacao(esperada);
        m_sqlAtuSenhaUsuNorvik->Params().ParamByName(QStringLiteral("NOME")).Value =
            usuarioSuporte();
        m_sqlAtuSenhaUsuNorvik->ExecSQL();
    }
}

// Runs its own bound query and does not use sqlSenhaUsuNorvik. An unknown user gives empty bytes.
QByteArray TdmAcesso::SenhaArmazenada(const QString& usuario)
{
    const ColunaSenha coluna(
        lerDeclaracaoColuna(*m_connLogin, QStringLiteral("USUARIOS"), QStringLiteral("SENHA_US")));
    QSqlQuery q =
        m_connLogin->executar(QStringLiteral("select %1 from USUARIOS where NOME_US = :NOME")
                                  .arg(coluna.expressaoLeitura()),
                              {{QStringLiteral("NOME"), usuario}});
    return q.next() ? coluna.forma(q.value(0)) : QByteArray();
}

void TdmAcesso::AbrirUsuario(const QString& usuario)
{
    // Closed before the SQL and the parameter change, because the dataset cannot take a new
    // statement while it is open.
    m_cdsUsu->Close();
    // The name goes as a bound parameter, never inside the statement.
    m_cdsUsu->SetSQL(QStringLiteral("SELECT * FROM USUARIOS WHERE NOME_US = :NOME"));
    m_cdsUsu->Params().ParamByName(QStringLiteral("NOME")).Value = usuario;
    m_cdsUsu->SetKeyFields({QStringLiteral("NOME_US")});
    m_cdsUsu->Open();
}

QString TdmAcesso::LerBancoAlternativo()
{
    m_sqlBdPrinc->Close();
    m_sqlBdPrinc->Open();
    // Only the first row of BD_PRINCIPAL is read. An empty table gives an empty string.
    const QString texto = m_sqlBdPrinc->Consulta().next()
                              ? textoDeBlob(m_sqlBdPrinc->Consulta().value(0))
                              : QString();
    m_sqlBdPrinc->Close();
    return texto;
}

// Reads the whole table and filters it here by exact match. For "ANA", rows for "ana" or "ANA "
// are left out.
QStringList TdmAcesso::FiliaisDoUsuario(const QString& usuario)
{
    QStringList filiais;
    m_cdsFilialUsu->Close();
    m_cdsFilialUsu->Open();
    for (m_cdsFilialUsu->First(); !m_cdsFilialUsu->Eof(); m_cdsFilialUsu->Next())
        if (m_cdsFilialUsu->FieldByName(QStringLiteral("USUARIO_FU"))->AsString() == usuario)
            filiais << m_cdsFilialUsu->FieldByName(QStringLiteral("FILIAL_FU"))->AsString();
    m_cdsFilialUsu->Close();
    return filiais;
}

// Returns the first CODIGO_GR for the description, or an empty string when no group has it.
QString TdmAcesso::CodigoGrupoUsuario(const QString& descricao)
{
    m_sqlCodGrupoUsuario->Close();
    m_sqlCodGrupoUsuario->Params().ParamByName(QStringLiteral("DESC_GRUPO")).Value = descricao;
    m_sqlCodGrupoUsuario->Open();
    const QString codigo = m_sqlCodGrupoUsuario->Consulta().next()
                               ? m_sqlCodGrupoUsuario->Consulta().value(0).toString()
                               : QString();
    m_sqlCodGrupoUsuario->Close();
    return codigo;
}

bool TdmAcesso::TabelasMenuExistem()
{
    return false;
}

void TdmAcesso::IncluirGrupoMenu(const QString&, const QString&) {}

void TdmAcesso::ExcluirGrupoMenu(const QString&, const QString&) {}

void TdmAcesso::IncluirOpcaoMenu(const QString&, const QString&, const QString&) {}

void TdmAcesso::ExcluirOpcaoMenu(const QString&, const QString&, const QString&) {}

std::unique_ptr<TNvClientDataSet> TdmAcesso::OpcoesDoUsuario(const QString&)
{
    return nullptr;
}

void TdmAcesso::RegistrarLogin(const QString&, const QString&, const QString&, const QString&) {}

bool TdmAcesso::TemBancoAlternativo()
{
    return false;
}

} // namespace zelt
