/*
 * Checks how TSistema turns Parametros.ini into settings for its six connections, and how its
 * database services behave. SetUp writes the default secrets file. sistemaCom then writes the
 * parameters, fetches the shared object through SistemaAtual, and runs CriarConexoes before
 * ConfigurarConexoes. Dialog boxes are recorded by DialogosGravados rather than shown, so tests
 * can count warnings. Tests that need a second parameters file call TSistema::descartarAtual
 * first, so that SistemaAtual builds again from the new file.
 */
#include "config/TSistema.h"
#include "data/TCRSQLConnection.h"
#include "framework/Erros.h"
#include "support/BancoTeste.h"
#include "support/GravadorDialogos.h"
#include "support/PastaInstalacaoTeste.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

class ConexoesTeste : public ::testing::Test
{
protected:
    // Its escrever helpers write the parameters and secrets files that SistemaAtual reads.
    PastaInstalacaoTeste m_instalacao;
    // Each box that would be shown lands in gravados, which tests reach through operator->.
    DialogosGravados m_dialogos;
    // The default secrets give CHAVE 1 the password "senha-um", which appears in the expected
    // lists below.
    void SetUp() override { m_instalacao.escreverSegredosPadrao(); }

    TSistema& sistemaCom(const QByteArray& parametros)
    {
        // The file must be written before SistemaAtual reads it, and the connections must exist
        // before ConfigurarConexoes fills them.
        m_instalacao.escreverParametros(parametros);
        TSistema& sistema = SistemaAtual();
        sistema.CriarConexoes();
        sistema.ConfigurarConexoes();
        return sistema;
    }
    QList<TCRSQLConnection*> todas(const TSistema& s)
    {
        // These are the six connections in a fixed order, used by the loops that check every
        // connection.
        return {s.ConexaoPrincipal, s.ConexaoConsulta, s.ConexaoCep,
                s.ConexaoFabrica,   s.ConexaoCatalogo, s.ConexaoXml};
    }
};

} // namespace

TEST_F(ConexoesTeste, DevartKindGivesEveryConnectionFifteenLines)
{
    // The section, key and kind are all lower-case here, and this still selects the fifteen-line
    // configuration without any warning.
    TSistema& sistema = sistemaCom("[banco]\nbanco=devartfirebird\n[Paths]\nDB=srv:/d/E.FDB\n"
                                   "DBCons=srv:/d/C.FDB\n");
    EXPECT_TRUE(m_dialogos->gravados.isEmpty());
    // The exact order matters. Database comes from DB, and Password comes from the secrets file
    // through the default CHAVE.
    const QStringList esperadas{QStringLiteral("DriverName=DevartInterBase"),
                                QStringLiteral("Database=srv:/d/E.FDB"),
                                QStringLiteral("User_Name=SYSDBA"),
                                QStringLiteral("Password=senha-um"),
                                QStringLiteral("SQLDialect=3"),
                                QStringLiteral("BlobSize=-1"),
                                QStringLiteral("LocaleCode=0000"),
                                QStringLiteral("DevartInterBase TransIsolation=ReadCommited"),
                                QStringLiteral("WaitOnLocks=True"),
                                QStringLiteral("OptimizedNumerics=False"),
                                QStringLiteral("CharLength=0"),
                                QStringLiteral("EnableBCD=True"),
                                QStringLiteral("LongStrings=True"),
                                QStringLiteral("UseQuoteChar=False"),
                                QStringLiteral("FetchAll=False")};
    EXPECT_EQ(sistema.ConexaoPrincipal->Params, esperadas);
    // Consulta takes its path from DBCons.
    EXPECT_EQ(sistema.ConexaoConsulta->Params[1], QStringLiteral("Database=srv:/d/C.FDB"));
    // Xml has no key in the file, so it gets the PATHERROR sentinel.
    EXPECT_EQ(sistema.ConexaoXml->Params[1], QStringLiteral("Database=PATHERROR"));
    for (TCRSQLConnection* conexao : todas(sistema)) {
        EXPECT_EQ(conexao->ConnectionName, QStringLiteral("Devart InterBase"));
        EXPECT_EQ(conexao->LibraryName, QStringLiteral("dbexpida.dll"));
        EXPECT_EQ(conexao->VendorLib, QStringLiteral("fbclient.dll"));
        EXPECT_FALSE(conexao->LoginPrompt);
    }
    // Configuring again replaces the list instead of growing it.
    sistema.ConfigurarConexoes();
    // A second configuration gives exactly the same count, 15, not 30.
    EXPECT_EQ(sistema.ConexaoPrincipal->Params.size(), 15);
}

TEST_F(ConexoesTeste, FirebirdThreeSelectsTheNewerFilesButKeepsTheDriverLine)
{
    const struct
    {
        const char* versao;
        const char* biblioteca;
        const char* cliente;
        const char* nome;
    } casos[] = {{"3", "dbexpida_V5.dll", "fbclient_V3.dll", "DevartFirebird"},
                 {"3.0", "dbexpida.dll", "fbclient.dll", "Devart InterBase"},
                 {"2.5", "dbexpida.dll", "fbclient.dll", "Devart InterBase"}};
    for (const auto& caso : casos) {
        // Each iteration needs a new object read from its own file.
        TSistema::descartarAtual();
        TSistema& sistema = sistemaCom(
            QByteArray("[Banco]\nBanco=DevartFireBird_x\nVersaoFirebird=") + caso.versao + "\n");
        EXPECT_EQ(sistema.ConexaoXml->LibraryName, QString::fromLatin1(caso.biblioteca));
        EXPECT_EQ(sistema.ConexaoXml->VendorLib, QString::fromLatin1(caso.cliente));
        EXPECT_EQ(sistema.ConexaoXml->ConnectionName, QString::fromLatin1(caso.nome));
        EXPECT_EQ(sistema.ConexaoXml->Params.first(), QStringLiteral("DriverName=DevartInterBase"));
    }
}

TEST_F(ConexoesTeste, OutdatedKindsWarnAndConfigureTheirConnectionsOnly)
{
    const QString aviso =
        QStringLiteral("A versão da biblioteca de acesso ao banco de dados está desatualizada.\n"
                       "Solicite ao suporte a atualização de seu sistema para versão DEVART.");
    {
        // The InterBase kind shows one warning. It fills an eleven-line list for most connections,
        // but leaves Xml empty.
        TSistema& sistema = sistemaCom("[Banco]\nBanco=InterBase\n[Paths]\nDB=s:/E.FDB\n");
        ASSERT_EQ(m_dialogos->gravados.size(), 1);
        EXPECT_EQ(m_dialogos->gravados[0].tipo, TipoMensagem::Aviso);
        EXPECT_EQ(m_dialogos->gravados[0].texto, aviso);
        EXPECT_TRUE(sistema.ConexaoXml->Params.isEmpty());
        EXPECT_EQ(sistema.ConexaoPrincipal->Params.size(), 11);
        // The items checked at indexes 1 and 3 fix the position of those lines in the list, with
        // their exact spacing.
        EXPECT_EQ(sistema.ConexaoPrincipal->Params[1], QStringLiteral("CommitRetain= False"));
        // The DriverName spelling differs between connections: "interbase" for the main one,
        // "Interbase" for Consulta.
        EXPECT_EQ(sistema.ConexaoPrincipal->Params[3], QStringLiteral("DriverName=interbase"));
        EXPECT_EQ(sistema.ConexaoConsulta->Params[3], QStringLiteral("DriverName=Interbase"));
        EXPECT_EQ(sistema.ConexaoConsulta->VendorLib, QStringLiteral("gds32.dll"));
        EXPECT_EQ(sistema.ConexaoFabrica->ConnectionName, QStringLiteral("IBRemoto"));
        EXPECT_EQ(sistema.ConexaoFabrica->VendorLib, QStringLiteral("firebirdclient.dll"));
        EXPECT_EQ(sistema.ConexaoPrincipal->VendorLib, QStringLiteral("GDS32.dll"));
        // The warning comes back every time, and the old kinds add to the list.
        sistema.ConfigurarConexoes();
        EXPECT_EQ(m_dialogos->gravados.size(), 2);
        // Old kinds append to the list instead of replacing it, so 11 lines become 22, and the
        // warning is shown again.
        EXPECT_EQ(sistema.ConexaoPrincipal->Params.size(), 22);
        // CatalogoConfigurado looks only for the missing-path line.
        EXPECT_FALSE(sistema.CatalogoConfigurado());
        EXPECT_TRUE(sistema.XmlConfigurado()); // empty list
    }
    TSistema::descartarAtual();
    m_dialogos->gravados.clear();
    {
        // The FireBird kind warns too. It uses its own local library and leaves Fabrica and Xml
        // empty.
        TSistema& sistema = sistemaCom("[Banco]\nBanco=FireBird\n");
        EXPECT_EQ(m_dialogos->gravados.size(), 1);
        EXPECT_EQ(sistema.ConexaoPrincipal->ConnectionName, QStringLiteral("FBLocal"));
        EXPECT_EQ(sistema.ConexaoPrincipal->LibraryName, QStringLiteral("dbexpuibfire15.dll"));
        EXPECT_TRUE(sistema.ConexaoFabrica->Params.isEmpty());
        EXPECT_TRUE(sistema.ConexaoXml->Params.isEmpty());
        EXPECT_EQ(sistema.ConexaoCatalogo->Params.size(), 11);
    }
}

TEST_F(ConexoesTeste, UnknownKindConfiguresNothingAndOpeningFailsClearly)
{
    // The kind is matched with its exact case, so "Firebird" is not the kind "FireBird". This
    // gives no warning, no lines and a failing Open.
    TSistema& sistema = sistemaCom("[Banco]\nBanco=Firebird\n"); // lower-case b: not a kind
    EXPECT_TRUE(m_dialogos->gravados.isEmpty());
    for (TCRSQLConnection* conexao : todas(sistema))
        EXPECT_TRUE(conexao->Params.isEmpty());
    // CatalogoConfigurado is true because there is no missing-path line to find.
    EXPECT_TRUE(sistema.CatalogoConfigurado());
    EXPECT_THROW(sistema.ConexaoPrincipal->Open(), EDatabaseError);
}

TEST_F(ConexoesTeste, ServicesAgainstARealEmbeddedDatabase)
{
    BancoTeste bancos;
    // This creates a real local database file, whose CONFIG table holds the company name.
    const QString caminho = bancos.criarPrincipal(QStringLiteral("PRINCIPAL.FDB"), true);
    TSistema& sistema = sistemaCom("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n[Paths]\nDB=" +
                                   caminho.toUtf8() + "\n[CodigoDaEmpresa]\nCodEmpresa=INI\n");
    // Before the database is read, NomeEmpresa holds the INI's CodEmpresa value, and
    // CarregarNomeEmpresa then replaces it with the name from CONFIG.
    EXPECT_EQ(sistema.NomeEmpresa, QStringLiteral("INI"));
    sistema.CarregarNomeEmpresa();
    EXPECT_EQ(sistema.NomeEmpresa, QStringLiteral("ACME Calçados Ltda"));

    const QDateTime agora = sistema.DataHoraServidor();
    // The server time must lie within a minute of the local clock, and DataServidor must be its
    // date part.
    EXPECT_LE(qAbs(agora.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_EQ(sistema.DataServidor(), agora.date());
    EXPECT_TRUE(sistema.VersaoBancoServidor().startsWith(QStringLiteral("3.0")));

    // No CONFIG row: no company name, and the zero date-time.
    sistema.ConexaoPrincipal->executar(QStringLiteral("delete from CONFIG"));
    sistema.CarregarNomeEmpresa();
    EXPECT_TRUE(sistema.NomeEmpresa.isEmpty());
    // With no CONFIG row, the name becomes empty and DataHoraServidor returns a fixed zero
    // date-time.
    EXPECT_EQ(sistema.DataHoraServidor(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));

    sistema.FecharConexoes();
    // After FecharConexoes, the main connection reports that it is closed.
    EXPECT_FALSE(sistema.ConexaoPrincipal->Connected());
}

TEST_F(ConexoesTeste, DatabaseErrorsPassToTheCaller)
{
    TSistema& sistema =
        sistemaCom("[Banco]\nBanco=DevartFireBird\n[Paths]\nDB=/nao/existe/E.FDB\n");
    try {
        sistema.CarregarNomeEmpresa();
        FAIL() << "opened a missing database";
    } catch (const EDatabaseError& erro) {
        // The error must name the path that failed, and it reaches the caller unchanged.
        EXPECT_TRUE(erro.mensagem().contains(QStringLiteral("/nao/existe/E.FDB")))
            << erro.mensagem().toStdString();
    }
    EXPECT_THROW(sistema.VersaoBancoServidor(), EDatabaseError);
}

TEST_F(ConexoesTeste, LoopbackServerWithTheSessionPassword)
{
    // The server address and password come from the environment, and the test is skipped without
    // them.
    const ServidorFirebirdTeste servidor = ServidorFirebirdTeste::doAmbiente();
    if (!servidor.disponivel())
        GTEST_SKIP() << "ZELT_TEST_FB_SERVER not set: no loopback Firebird server to test against";
    BancoTeste bancos;
    const QString caminho = bancos.criarPrincipal(QStringLiteral("SERVIDOR.FDB"), true);
    liberarParaServidor(caminho);
    // SENHA1 is the real server password and SENHA2 a wrong one, so CHAVE picks which one the
    // connection uses.
    m_instalacao.escreverSegredos("[Banco]\nSENHA1=" + servidor.senha.toUtf8() +
                                  "\nSENHA2=errada\n");
    const auto ini = [&](const QByteArray& chave) {
        // DB is written as host:path, which the connection uses to reach the server rather than a
        // local file.
        return "[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\nCHAVE=" + chave +
               "\n[Paths]\nDB=" + servidor.host.toUtf8() + ":" + caminho.toUtf8() + "\n";
    };
    {
        TSistema& sistema = sistemaCom(ini("1"));
        sistema.CarregarNomeEmpresa();
        EXPECT_EQ(sistema.NomeEmpresa, QStringLiteral("ACME Calçados Ltda"));
        EXPECT_TRUE(sistema.VersaoBancoServidor().startsWith(QStringLiteral("3.0")));
        sistema.FecharConexoes();
    }
    TSistema::descartarAtual();
    TSistema& errada = sistemaCom(ini("2"));
    try {
        errada.ConexaoPrincipal->Open();
        FAIL() << "the server accepted a wrong password";
    } catch (const EDatabaseError& erro) {
        // The server's refusal must mention a password but must not contain the password that was
        // tried.
        EXPECT_TRUE(erro.mensagem().contains(QStringLiteral("password"), Qt::CaseInsensitive))
            << erro.mensagem().toStdString();
        EXPECT_FALSE(erro.mensagem().contains(QStringLiteral("errada")));
    }
}
