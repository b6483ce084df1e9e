// Sign-in through the access server: a stand-in server on loopback lists databases whose paths
// are real embedded test databases.
#include "SessaoLoginTeste.h"

#include "../servidor/EmpacotamentoTeste.h"
#include "../servidor/ServidorAcessoFalso.h"
#include "access/login/RegistroAcesso.h"
#include "access/login/TForm_Acesso.h"
#include "access/servidor/ClienteServidorGlobal.h"
#include "access/servidor/TZeltConnection.h"
#include "config/TSistema.h"
#include "framework/Erros.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

// Each test gets its own session databases, a loopback fake server and a dialog recorder. SetUp
// points the parameter file at that server and publishes a one-company list before the test builds
// any login window or session.
class LoginServidorTeste : public ::testing::Test
{
protected:
    SessaoLoginTeste m_sessao;
    ServidorAcessoFalso m_servidor{kUsuarioServidorTeste, kSenhaServidorTeste, tabelaChavesTeste()};
    // Records dialogs instead of showing them. A successful sign-in must leave its gravados list
    // empty, and each entry's texto holds what would have been shown.
    DialogosGravados m_dialogos;
    // Path of the second main database made in SetUp; it becomes the host of the entry described
    // as Beta.
    QString m_outraEmpresa;

    void SetUp() override
    {
        registrarAcessoNaSessao();
        m_outraEmpresa = m_sessao.bancos().criarPrincipal(QStringLiteral("BETA.FDB"));
        m_sessao.pasta().escreverSegredos(segredosServidorTeste() +
                                          "\n[Suporte]\nCHAVE_CODIGO_DIARIO=Tst#Key!\n");
        // HOST is the fake server's loopback address, which is what sends the client's requests to
        // m_servidor.
        m_sessao.pasta().escreverParametros(
            "[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n[ZELTSERVER]\nHOST=" +
            m_servidor.host().toUtf8() + "\n");
        definirLista(1);
    }
    // The global client keeps its host from one test to the next, so it is cleared here; the
    // server it pointed at is destroyed with the fixture.
    void TearDown() override { ClienteGlobal().setHost(QString()); }

    // One company whose general entries are the main database (and a second one when asked).
    void definirLista(int entradas)
    {
        // Company 1 gets three entries: id 10 of type G and id 11 of type O with parent 10, both
        // on the main database, and id 15 of type A on the access database. The arrays are left
        // open so more entries can be appended.
        QByteArray lista =
            R"([{"codigo": 1, "nome": "ACME", "bancos": [
            {"id": 10, "host": ")" +
            m_sessao.principal().toUtf8() +
            R"(", "password": "", "type": "G", "description": "Acme matriz", "parent": 0},
            {"id": 11, "host": ")" +
            m_sessao.principal().toUtf8() +
            R"(", "password": "", "type": "O", "description": "Acme principal", "parent": 10},
            {"id": 15, "host": ")" +
            m_sessao.caminhoAcesso().toUtf8() +
            R"(", "password": "", "type": "A", "description": "Acesso", "parent": 0})";
        // Beta is appended inside the same company's bancos array, so with 2 the company has two
        // type G entries, ids 10 and 20, in that order.
        if (entradas > 1)
            lista += R"(, {"id": 20, "host": ")" + m_outraEmpresa.toUtf8() +
                     R"(", "password": "", "type": "G", "description": "Beta", "parent": 0})";
        lista += "]}]";
        // Each call replaces the fake server's answer to ListDatabases, so a test can change the
        // list partway through.
        m_servidor.definirJson(QStringLiteral("ListDatabases"), lista);
    }
};

} // namespace

TEST_F(LoginServidorTeste, SignsInWithTheServersDatabasesAndReportsTheAccess)
{
    TForm_Acesso login;
    login.show();
    EXPECT_EQ(login.cbEmpresa()->count(), 1);
    EXPECT_FALSE(login.cbEmpresa()->isVisible()); // a single entry is used without asking
    login.Ed_Usuario()->setText(QStringLiteral("ADMIN"));
    login.Ed_Senha()->setText(QStringLiteral("segredo"));
    // With one entry the main database is used without asking. The sign-in is sent to the server's
    // Login and Access requests and recorded in the access database.
    login.EfetuarLogin();
    // value(0) gives an empty entry when nothing was recorded, so the failure output shows the
    // first dialog's text only when there is one.
    EXPECT_TRUE(m_dialogos->gravados.isEmpty())
        << m_dialogos->gravados.value(0).texto.toStdString();
    EXPECT_EQ(login.ResultadoLogin(), 1);
    EXPECT_EQ(SistemaAtual().BancoPrincipal, m_sessao.principal());
    EXPECT_EQ(m_servidor.contar(QStringLiteral("Login")), 1);
    EXPECT_GE(m_servidor.contar(QStringLiteral("Access")), 1);
    // The sign-in leaves one row with privilege E in the access database's LOGIN table.
    EXPECT_EQ(
        m_sessao.contar(QStringLiteral("select count(*) from LOGIN where PRIVILEGIO_LN = 'E'")), 1);
}

TEST_F(LoginServidorTeste, TheServerRefusingTheSignInShowsItsMessage)
{
    m_servidor.definirJson(QStringLiteral("Login"),
                           R"({"message":"Usuário bloqueado","success":false})");
    TForm_Acesso login;
    login.show();
    login.Ed_Usuario()->setText(QStringLiteral("ADMIN"));
    login.Ed_Senha()->setText(QStringLiteral("segredo"));
    // Set before the attempt, so that the checks below can show a refused sign-in leaves it as it
    // was.
    login.SetAcessoAlternativo(true);
    login.EfetuarLogin();
    ASSERT_EQ(m_dialogos->gravados.size(), 1);
    EXPECT_EQ(m_dialogos->gravados[0].texto, QStringLiteral("Usuário bloqueado"));
    EXPECT_EQ(login.ResultadoLogin(), 0);
    EXPECT_TRUE(login.AcessoAlternativo()); // unchanged by a refusal of the server
    EXPECT_EQ(login.BancoAlternativo(), m_sessao.principal()); // taken before asking
}

TEST_F(LoginServidorTeste, AnEmptyListEndsEveryAttempt)
{
    // With an empty list there is no database to use, so the attempt throws ErroZelt with the
    // not-activated message.
    m_servidor.definirJson(QStringLiteral("ListDatabases"), "[]");
    TForm_Acesso login;
    login.show();
    login.Ed_Usuario()->setText(QStringLiteral("ADMIN"));
    login.Ed_Senha()->setText(QStringLiteral("segredo"));
    try {
        login.EfetuarLogin();
        FAIL() << "signed in without databases";
    } catch (const ErroZelt& erro) {
        EXPECT_EQ(erro.mensagem(), QStringLiteral("O ZeltServer não foi ativado."));
    }
}

TEST_F(LoginServidorTeste, TheSessionAsksWhichDatabaseWhenTheCompanyHasSeveral)
{
    definirLista(2);
    int perguntas = 0;
    // Stands in for the selection dialog. It counts its calls, checks that the items are the
    // descriptions of the two type G entries in list order with the first preselected, and picks
    // index 1.
    TZeltConnection::definirDialogoSelecao([&](const QStringList& itens, int preselecionado) {
        ++perguntas;
        EXPECT_EQ(itens, (QStringList{QStringLiteral("Acme matriz"), QStringLiteral("Beta")}));
        EXPECT_EQ(preselecionado, 0);
        return EscolhaSelecao{ResultadoModal::OK, 1};
    });
    // Creating the current session is what makes it choose among the company's databases, so the
    // hook has run by the next check.
    TSistema& sistema = SistemaAtual();
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(sistema.BancoPrincipal, m_outraEmpresa);
    EXPECT_TRUE(sistema.ChaveSenha.isEmpty()); // the password table is not read with a server
}

TEST_F(LoginServidorTeste, AListThatFillsAfterTheWindowWasShownIsOfferedNotChosen)
{
    m_servidor.definirJson(QStringLiteral("ListDatabases"), "[]");
    TForm_Acesso login;
    login.show();
    EXPECT_EQ(login.cbEmpresa()->count(), 0);
    definirLista(2); // the server gets its databases while the window is open
    // The session's own pick among the company's databases (made when it is created).
    TZeltConnection::definirDialogoSelecao([](const QStringList&, int) {
        return EscolhaSelecao{ResultadoModal::OK, 1};
    });
    login.Ed_Usuario()->setText(QStringLiteral("ADMIN"));
    login.Ed_Senha()->setText(QStringLiteral("segredo"));
    try {
        // The window still holds the empty list it got when shown. The attempt fails before any
        // Login request and leaves the global client with no current database, even though the
        // server now lists two entries.
        login.EfetuarLogin();
        FAIL() << "signed into a database the operator never saw";
    } catch (const ErroZelt& erro) {
        EXPECT_EQ(erro.mensagem(), QStringLiteral("O ZeltServer não foi ativado."));
    }
    EXPECT_EQ(login.ResultadoLogin(), 0);
    EXPECT_EQ(m_servidor.contar(QStringLiteral("Login")), 0);
    EXPECT_EQ(ClienteGlobal().CurrentDatabase(), nullptr);
    // Now the operator sees the entries and picks one.
    ASSERT_EQ(login.cbEmpresa()->count(), 2);
    EXPECT_TRUE(login.cbEmpresa()->isVisible());
    EXPECT_TRUE(login.findChild<QLabel*>(QStringLiteral("lblEmpresa"))->isVisible());
    // Index 1 is Beta, as the current database's description confirms below.
    login.cbEmpresa()->setCurrentIndex(1);
    login.EfetuarLogin();
    EXPECT_TRUE(m_dialogos->gravados.isEmpty())
        << m_dialogos->gravados.value(0).texto.toStdString();
    EXPECT_EQ(login.ResultadoLogin(), 1);
    ASSERT_NE(ClienteGlobal().CurrentDatabase(), nullptr);
    EXPECT_EQ(ClienteGlobal().CurrentDatabase()->Description, QStringLiteral("Beta"));
}
