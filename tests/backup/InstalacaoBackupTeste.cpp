/*
 * Builds, for the backup tests, a whole installation in temporary folders. It contains a main
 * database, optional access, catalog, xml and agenda databases, the ini files pointing at them,
 * and a destination folder. The constructor writes Parametros.ini (and Agenda.ini when asked)
 * before the session's connections are created and configured, and only then stores the
 * VERIFICAR_BACKUP parameter through them. With a server the database paths become host:file and
 * each file is opened to the server's user. Free functions copy tool scripts into place under the
 * name gbak and run the real gbak in a process of its own.
 */
#include "InstalacaoBackupTeste.h"

#include "config/TSistema.h"
#include "data/TCRSQLConnection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <stdexcept>

namespace zelt::teste {

QString pastaFerramentas()
{
    return QStringLiteral(ZELT_BACKUP_FERRAMENTAS);
}

// The script is copied under the name gbak. Any earlier copy is removed first because QFile::copy
// does not overwrite an existing file. The permissions make it executable by everyone and writable
// only by its owner.
QString instalarFerramenta(const QString& script, const QString& pasta)
{
    QDir().mkpath(pasta);
    const QString destino = QDir(pasta).filePath(QStringLiteral("gbak"));
    QFile::remove(destino);
    if (!QFile::copy(QDir(pastaFerramentas()).filePath(script), destino))
        throw std::runtime_error("cannot copy the stand-in tool");
    QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                       QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                       QFile::ExeOther);
    return destino;
}

// m_pastaDestino is declared before m_destino, so it is already constructed when m_destino takes
// its path here.
InstalacaoBackupTeste::InstalacaoBackupTeste(const Opcoes& opcoes)
    : m_destino(QDir(m_pastaDestino.path()).filePath(QStringLiteral("cópias de segurança")))
{
    QDir().mkpath(m_destino);
    // Through the server every database is host:path and must be open to the server's user.
    const auto comoAberto = [&opcoes](const QString& arquivo) {
        if (!opcoes.servidor)
            return arquivo.toUtf8();
        liberarParaServidor(arquivo);
        return (opcoes.servidor->host + u':' + arquivo).toUtf8();
    };
    m_principal = m_bancos.criarPrincipal(QStringLiteral("PRINCIPAL.FDB"), true);
    QByteArray ini =
        "[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n[Paths]\nDB=" + comoAberto(m_principal) +
        '\n';
    // With a server, its password is written as SENHA1 in the secrets file; otherwise the default
    // secrets are written.
    if (opcoes.servidor)
        m_instalacao.escreverSegredos("[Banco]\nSENHA1=" + opcoes.servidor->senha.toUtf8() + "\n");
    else
        m_instalacao.escreverSegredosPadrao();
    if (opcoes.acesso) {
        m_acesso = m_bancos.criarAcesso();
        ini += "ACESSO=" + comoAberto(m_acesso) + '\n';
    }
    if (opcoes.catalogo) {
        m_catalogo = m_bancos.criarPrincipal(QStringLiteral("CATALOGO.FDB"));
        ini += "DB_CATALOGO=" + comoAberto(m_catalogo) + '\n';
    }
    if (opcoes.xml) {
        m_xml = m_bancos.criarPrincipal(QStringLiteral("XML.FDB"));
        ini += "DB_XML=" + comoAberto(m_xml) + '\n';
    }
    if (opcoes.destinoNoIni)
        ini += "[BACKUP]\nDIR=" + m_destino.toUtf8() + '\n';
    m_instalacao.escreverParametros(ini);
    // The agenda database is listed in its own Agenda.ini under [BDADOS] rather than in
    // Parametros.ini.
    if (opcoes.agenda) {
        m_agenda = m_bancos.criarPrincipal(QStringLiteral("AGENDA.FDB"));
        QFile agenda(m_instalacao.arquivo(QStringLiteral("Agenda.ini")));
        if (!agenda.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write Agenda.ini");
        agenda.write("[BDADOS]\nCONNECTION=" + comoAberto(m_agenda) + "\n");
    }

    m_sistema = &SistemaAtual();
    m_sistema->Usuario = opcoes.usuario;
    m_sistema->NomeEmpresa = opcoes.empresa;
    m_sistema->CriarConexoes();
    m_sistema->ConfigurarConexoes();
    // Needs the connections opened and configured just above, since the parameter is stored
    // through the session.
    gravarParametro(QStringLiteral("VERIFICAR_BACKUP"),
                    opcoes.verificar ? QStringLiteral("S") : QStringLiteral("N"));
}

// Connections close before the members are destroyed, so the database and destination folders are
// removed only after nothing holds them.
InstalacaoBackupTeste::~InstalacaoBackupTeste()
{
    m_sistema->FecharConexoes();
}

TCRSQLConnection& InstalacaoBackupTeste::principal()
{
    return *m_sistema->ConexaoPrincipal;
}

QStringList InstalacaoBackupTeste::linhasLogBackup()
{
    QSqlQuery consulta = principal().executar(
        QStringLiteral("select TIPO_LB, USUARIO_LB from LOG_BACKUP order by ID_LB"));
    QStringList linhas;
    while (consulta.next())
        linhas << consulta.value(0).toString() + u'/' + consulta.value(1).toString();
    return linhas;
}

void InstalacaoBackupTeste::gravarParametro(const QString& nome, const QString& valor)
{
    m_sistema->GravarParametro(QStringLiteral("BACKUP"), nome, valor);
}

namespace {

// "gbak" is looked up on the PATH. After two minutes without ending, or when the tool crashes, the
// result is -1. On timeout the QProcess destructor kills the tool.
int rodarGbak(const QStringList& argumentos)
{
    QProcess gbak;
    gbak.start(QStringLiteral("gbak"), argumentos);
    if (!gbak.waitForFinished(120000))
        return -1;
    return gbak.exitStatus() == QProcess::NormalExit ? gbak.exitCode() : -1;
}

} // namespace

int copiarComGbak(const QString& banco, const QString& backup)
{
    return rodarGbak({QStringLiteral("-b"), banco, backup});
}

int restaurarComGbak(const QString& backup, const QString& bancoNovo)
{
    return rodarGbak({QStringLiteral("-c"), backup, bancoNovo});
}

} // namespace zelt::teste
