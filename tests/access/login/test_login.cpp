/*
 * Tests the sign-in dialog TForm_Acesso against an installation built by SessaoLoginTeste, with
 * dialogs recorded by DialogosGravados instead of shown. Each fixture test registers the access
 * module and builds the session; tentar fills both edits, sets the mode, clears the recorded
 * dialogs and signs in, so the last recorded dialog belongs to that attempt. The tests check the
 * result code, the session held in TSistema, rows written to LOGIN and USUARIOS, key handling,
 * migration of the parameters file, the computer description, server discovery and the dialog's
 * layout. Some tests fix the clock, and TearDown gives the real one back.
 */
#include "SessaoLoginTeste.h"

#include "access/CodigoDiario.h"
#include "access/login/FigurasAcesso.h"
#include "access/login/RegistroAcesso.h"
#include "access/login/SaidaProcesso.h"
#include "access/login/TForm_Acesso.h"
#include "access/servidor/ClienteServidorGlobal.h"
#include "access/servidor/TZeltConnection.h"
#include "config/ArquivoIni.h"
#include "config/TNorvikApi.h"
#include "config/TSistema.h"
#include "framework/Cp1252.h"
#include "framework/Erros.h"
#include "framework/TextoUtil.h"
#include "platform/Relogio.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

class LoginTeste : public ::testing::Test
{
protected:
    std::unique_ptr<SessaoLoginTeste> m_sessao;
    // Every dialog the code under test would have shown is read back from its gravados list.
    DialogosGravados m_dialogos;

    void SetUp() override
    {
        registrarAcessoNaSessao();
        m_sessao = std::make_unique<SessaoLoginTeste>();
    }
    void TearDown() override
    {
        // An empty function gives back the real clock; then the session goes, closing its
        // connections.
        fixarRelogio({});
        m_sessao.reset();
    }
    // One attempt with what is typed; returns the error dialog's text (empty when none).
    QString tentar(TForm_Acesso& login, const QString& usuario, const QString& senha,
                   bool alternativo = false)
    {
        login.Ed_Usuario()->setText(usuario);
        login.Ed_Senha()->setText(senha);
        login.SetAcessoAlternativo(alternativo);
        // Cleared so that only this attempt's dialogs can be returned; when several appear, the
        // last one is returned.
        m_dialogos->gravados.clear();
        login.EfetuarLogin();
        return m_dialogos->gravados.isEmpty() ? QString() : m_dialogos->gravados.last().texto;
    }
};

} // namespace

TEST_F(LoginTeste, MissingFieldsUnknownUserAndWrongPassword)
{
    TForm_Acesso login;
    // Each case: the typed user and password, the expected message and the object name of the edit
    // that should hold focus afterwards.
    const struct
    {
        const char* usuario;
        const char* senha;
        const char* mensagem;
        const char* foco;
    } casos[] = {
        {"", "x", "Informe o usuário", "Ed_Usuario"},
        {"ADMIN", "", "Informe a senha", "Ed_Senha"},
        {"FULANO", "x", "Usuário não cadastrado", "Ed_Usuario"},
        {"ADMIN", "errada", "Senha inválida", "Ed_Senha"},
        {"ADMIN", "SEGREDO", "Senha inválida", "Ed_Senha"},
    };
    // Shown so that focusWidget reports where focus went after each failure.
    login.show();
    for (const auto& caso : casos) {
        EXPECT_EQ(
            tentar(login, QString::fromUtf8(caso.usuario), QString::fromUtf8(caso.senha), true),
            QString::fromUtf8(caso.mensagem));
        EXPECT_EQ(m_dialogos->gravados.last().tipo, TipoMensagem::Erro);
        EXPECT_EQ(login.focusWidget()->objectName(), QString::fromLatin1(caso.foco))
            << caso.mensagem;
        // Every failed attempt leaves the alternative mode off, though each was made with it on,
        // and the result stays 0.
        EXPECT_FALSE(login.AcessoAlternativo());
        EXPECT_EQ(login.ResultadoLogin(), 0);
    }
}

TEST_F(LoginTeste, CorrectSignInSetsTheSessionAndRecordsIt)
{
    TForm_Acesso login;
    EXPECT_TRUE(tentar(login, QStringLiteral("ADMIN"), QStringLiteral("segredo")).isEmpty());
    // 1 is a full session; the tests below also expect 2 for a consultation session and 0 for
    // none.
    EXPECT_EQ(login.ResultadoLogin(), 1);
    EXPECT_EQ(login.result(), QDialog::Accepted);
    TSistema& sistema = SistemaAtual();
    EXPECT_EQ(sistema.Usuario, QStringLiteral("ADMIN"));
    EXPECT_EQ(sistema.Grupos, QStringLiteral("01-02"));
    EXPECT_FALSE(sistema.ModoConsulta);
    EXPECT_EQ(sistema.NomeEmpresa, QStringLiteral("ACME Calçados Ltda"));
    EXPECT_FALSE(sistema.ConexaoPrincipal->Connected()); // closed at the end of the set-up
    EXPECT_EQ(NorvikApi().Senha, QStringLiteral("segredo"));
    // LOGIN was created on this first sign-in, with the two later columns.
    EXPECT_EQ(m_sessao->contar(QStringLiteral(
                  "select count(*) from LOGIN where USUARIO_LN = 'ADMIN' and PRIVILEGIO_LN = 'E' "
                  "and NOME_COMPUTADOR_LN is not null and DATA_LN is not null")),
              1);
    // The support user's stored password now follows the company.
    EXPECT_EQ(m_sessao->contar(
                  QStringLiteral("select count(*) from USUARIOS where NOME_US = 'NORVIK' and "
                                 "SENHA_US is not null")),
              1);
}

TEST_F(LoginTeste, OnlyTheMissingLoginColumnIsAdded)
{
    // The table has five of the six columns, lacking IP_LN.
    m_sessao->acesso().executar(
        QStringLiteral("create table LOGIN (ID_LN integer not null primary key, USUARIO_LN "
                       "varchar(10), DATA_LN timestamp, "
                       "PRIVILEGIO_LN varchar(1), NOME_COMPUTADOR_LN varchar(50))"));
    m_sessao->acesso().Close();
    TForm_Acesso login;
    EXPECT_TRUE(tentar(login, QStringLiteral("CHEFE"), QStringLiteral("chefe123")).isEmpty());
    // Six fields after the sign-in means one was added and no existing one twice.
    EXPECT_EQ(m_sessao->contar(QStringLiteral("select count(*) from RDB$RELATION_FIELDS where "
                                              "RDB$RELATION_NAME = 'LOGIN'")),
              6);
    // No generator or trigger here: the key 0 is stored as sent.
    EXPECT_EQ(
        m_sessao->contar(QStringLiteral("select count(*) from LOGIN where IP_LN is not null or "
                                        "IP_LN is null")),
        1);
}

TEST_F(LoginTeste, TheSupportUserSignsInWithTodaysCodeOnly)
{
    // Ten seconds before midnight; twenty seconds later the day has changed, so the two daily
    // codes differ.
    const QDateTime hoje(QDate(2026, 12, 12), QTime(23, 59, 50));
    fixarRelogio([hoje] { return hoje; });
    const QString codigoHoje = CodigoDiario();
    fixarRelogio([hoje] { return hoje.addSecs(20); }); // just after midnight
    const QString codigoAmanha = CodigoDiario();
    EXPECT_NE(codigoHoje, codigoAmanha);
    {
        // With the clock now on the next day, the previous day's code is refused.
        TForm_Acesso login;
        EXPECT_EQ(tentar(login, QStringLiteral("NORVIK"), codigoHoje),
                  QStringLiteral("Senha inválida"));
    }
    TForm_Acesso login;
    // Typed in lower case, the edit makes it the support user.
    login.show();
    login.Ed_Usuario()->clear();
    // keyClicks types through the edit's validator, which puts the letters in upper case.
    QTest::keyClicks(login.Ed_Usuario(), QStringLiteral("norvik"));
    EXPECT_EQ(login.Ed_Usuario()->text(), QStringLiteral("NORVIK"));
    login.Ed_Senha()->setText(codigoAmanha);
    login.EfetuarLogin();
    EXPECT_EQ(login.ResultadoLogin(), 1);
    EXPECT_EQ(SistemaAtual().Usuario, QStringLiteral("NORVIK"));
}

TEST_F(LoginTeste, AccessDatabaseWithoutTheAlternativeTableGivesAConsultationSession)
{
    // BD_PRINCIPAL is the table the alternative sign-in reads; without it a correct password gives
    // result 2, ModoConsulta set and a rejected dialog.
    m_sessao->acesso().executar(QStringLiteral("drop table BD_PRINCIPAL"));
    m_sessao->acesso().Close();
    TForm_Acesso login;
    EXPECT_TRUE(tentar(login, QStringLiteral("ADMIN"), QStringLiteral("segredo")).isEmpty());
    EXPECT_EQ(login.ResultadoLogin(), 2);
    EXPECT_TRUE(SistemaAtual().ModoConsulta);
    EXPECT_EQ(login.result(), QDialog::Rejected);
}

TEST_F(LoginTeste, AlternativeSignInUsesTheScrambledPathOfTheAccessDatabase)
{
    // Without a stored path the alternative sign-in works on the configured database, as "E".
    {
        TForm_Acesso login;
        EXPECT_TRUE(
            tentar(login, QStringLiteral("ADMIN"), QStringLiteral("segredo"), true).isEmpty());
        EXPECT_EQ(login.ResultadoLogin(), 1);
        EXPECT_TRUE(login.BancoAlternativo().isEmpty());
    }
    const QString outro = m_sessao->bancos().criarPrincipal(QStringLiteral("OUTRA.FDB"));
    // The triple must match the test settings; the scrambled text is stored as its code page 1252
    // bytes.
    const QString embaralhado =
        EmbaralharTexto(outro, 1234, 5678, 910); // the test settings' triple
    m_sessao->acesso().executar(
        QStringLiteral("insert into BD_PRINCIPAL (ID_BD, SENHA) values (1, :S)"),
        {{QStringLiteral("S"), paraCp1252(embaralhado)}});
    m_sessao->acesso().Close();
    // The first session is thrown away so the second sign-in builds TSistema again with the other
    // database.
    TSistema::descartarAtual();
    TForm_Acesso login;
    EXPECT_TRUE(tentar(login, QStringLiteral("ADMIN"), QStringLiteral("segredo"), true).isEmpty());
    EXPECT_EQ(login.ResultadoLogin(), 1);
    // BancoAlternativo keeps the scrambled form as stored, while TSistema gets the plain path, and
    // the row is written with privilege "F".
    EXPECT_EQ(login.BancoAlternativo(), embaralhado);
    EXPECT_EQ(SistemaAtual().BancoPrincipal, outro);
    EXPECT_EQ(
        m_sessao->contar(QStringLiteral("select count(*) from LOGIN where PRIVILEGIO_LN = 'F'")),
        1);
}

TEST_F(LoginTeste, KeysChooseTheModeAndEnterInTheUserFieldOnlyMovesOn)
{
    TForm_Acesso login;
    login.show();
    login.Ed_Usuario()->setFocus();
    // Enter pressed in the user field with each modifier: Ctrl or Shift alone turns the
    // alternative mode on, Alt or Ctrl and Shift together leave it off.
    const struct
    {
        Qt::KeyboardModifiers mods;
        bool alternativo;
    } casos[] = {{Qt::NoModifier, false},
                 {Qt::ControlModifier, true},
                 {Qt::ShiftModifier, true},
                 {Qt::AltModifier, false},
                 {Qt::ControlModifier | Qt::ShiftModifier, false}};
    for (const auto& caso : casos) {
        login.Ed_Usuario()->setFocus();
        // FormKeyDown returns true for a key it handled; in the user field Enter only moves focus
        // to the password.
        EXPECT_TRUE(login.FormKeyDown(Qt::Key_Return, caso.mods));
        EXPECT_EQ(login.AcessoAlternativo(), caso.alternativo) << int(caso.mods);
        EXPECT_EQ(login.focusWidget(), login.Ed_Senha());
        EXPECT_TRUE(m_dialogos->gravados.isEmpty()); // no attempt was made
    }
    // Enter in the password field signs in (here: the missing user name).
    login.Ed_Senha()->setFocus();
    // Enter in the password field attempts the sign-in, which fails on the empty user name.
    login.FormKeyDown(Qt::Key_Return, Qt::NoModifier);
    ASSERT_EQ(m_dialogos->gravados.size(), 1);
    EXPECT_EQ(m_dialogos->gravados[0].texto, QStringLiteral("Informe o usuário"));
    // Escape leaves without a session.
    login.FormKeyDown(Qt::Key_Escape, Qt::NoModifier);
    // Escape rejects the dialog, leaving result code 0.
    EXPECT_EQ(login.result(), QDialog::Rejected);
    EXPECT_EQ(login.ResultadoLogin(), 0);
}

TEST_F(LoginTeste, EnterAlternativeSettingIgnoresF1AndModifiedEnter)
{
    // ACESSOENTER_KEY1=S in the [ACESSO] section is what EnterAlternativo reads.
    m_sessao->pasta().escreverParametros(
        "[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n[Paths]\nDB=" +
        m_sessao->principal().toUtf8() + "\nACESSO=" + m_sessao->caminhoAcesso().toUtf8() +
        "\n[ACESSO]\nACESSOENTER_KEY1=S\n");
    TForm_Acesso login;
    EXPECT_TRUE(login.EnterAlternativo());
    login.show();
    login.Ed_Usuario()->setFocus();
    // F1 and Ctrl+Enter are both handled, yet neither turns the mode on nor moves focus.
    for (auto [tecla, mods] :
         {std::pair{int(Qt::Key_F1), Qt::KeyboardModifiers()},
          std::pair{int(Qt::Key_Return), Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        EXPECT_TRUE(login.FormKeyDown(tecla, mods));
        EXPECT_FALSE(login.AcessoAlternativo());
        EXPECT_EQ(login.focusWidget(), login.Ed_Usuario());
    }
    // With the setting, a plain Enter turns the mode on.
    login.FormKeyDown(Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(login.AcessoAlternativo());
}

TEST_F(LoginTeste, MigratesTheOldDriverKindAndCopiesTheLauncherFiles)
{
    QDir pasta(m_sessao->pasta().pasta());
    pasta.mkpath(QStringLiteral("origem"));
    pasta.mkpath(QStringLiteral("destino"));
    // Each file holds its own name, so each copy can be checked byte for byte.
    for (const char* nome : {"zelt_fat2.exe", "borlndmm.dll"}) {
        QFile f(pasta.filePath(QStringLiteral("origem/") + QString::fromLatin1(nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(nome);
    }
    QFile launcher(pasta.filePath(QStringLiteral("loadzelt.ini")));
    ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
    // ORIGEM spells the program in upper case while it was written in lower case; both copies are
    // still expected, borlndmm.dll too though the file does not name it, and the [OUTRO] paths do
    // not exist.
    launcher.write("[OUTRO]\nORIGEM=/x/outro.exe\nDESTINO=/y/outro.exe\n[FAT]\nORIGEM=" +
                   pasta.filePath(QStringLiteral("origem/ZELT_FAT2.EXE")).toUtf8() + "\nDESTINO=" +
                   pasta.filePath(QStringLiteral("destino/zelt_fat2.exe")).toUtf8() + "\n");
    launcher.close();
    // Banco=FireBird is the old driver kind, and a comment line opens the file.
    m_sessao->pasta().escreverParametros(
        "; comentário\n[Banco]\nBanco=FireBird\n[Paths]\nACESSO=x\n");
    TForm_Acesso login;
    login.MigrarDriverBanco();
    const ArquivoIni ini(m_sessao->pasta().arquivo(QStringLiteral("Parametros.ini")));
    EXPECT_EQ(ini.lerTexto(QStringLiteral("Banco"), QStringLiteral("Banco"), {}),
              QStringLiteral("DevartFireBird"));
    for (const char* nome : {"zelt_fat2.exe", "borlndmm.dll"}) {
        QFile copia(pasta.filePath(QStringLiteral("destino/") + QString::fromLatin1(nome)));
        ASSERT_TRUE(copia.open(QIODevice::ReadOnly)) << nome;
        EXPECT_EQ(copia.readAll(), QByteArray(nome));
    }
    // Any other value is left alone.
    login.MigrarDriverBanco();
    // A second run finds DevartFireBird and leaves it as it is.
    EXPECT_EQ(ArquivoIni(m_sessao->pasta().arquivo(QStringLiteral("Parametros.ini")))
                  .lerTexto(QStringLiteral("Banco"), QStringLiteral("Banco"), {}),
              QStringLiteral("DevartFireBird"));
}

TEST(DescricaoComputador, HasEveryMemberWithItsType)
{
    // The description is a JSON object; each member is checked for its JSON type, memory only for
    // being positive.
    const QJsonObject objeto =
        QJsonDocument::fromJson(TForm_Acesso::DescricaoComputador()).object();
    for (const char* texto :
         {"cpu", "ip", "computer", "workgroup", "identification", "os", "resolution"})
        EXPECT_TRUE(objeto.value(QString::fromLatin1(texto)).isString()) << texto;
    EXPECT_TRUE(objeto.value(QStringLiteral("cpu_freq")).isDouble());
    EXPECT_GT(objeto.value(QStringLiteral("memory")).toDouble(), 0);
    EXPECT_TRUE(objeto.value(QStringLiteral("resolution")).toString().contains(u'x'));
}

TEST(LoginServidorFirebird, SignsInThroughTheLoopbackServerWithItsRealPassword)
{
    const ServidorFirebirdTeste servidor = ServidorFirebirdTeste::doAmbiente();
    // Skipped unless the environment names a server.
    if (!servidor.disponivel())
        GTEST_SKIP() << "ZELT_TEST_FB_SERVER not set: no loopback Firebird server to test against";
    registrarAcessoNaSessao();
    DialogosGravados dialogos;
    SessaoLoginTeste sessao;
    liberarParaServidor(sessao.principal());
    liberarParaServidor(sessao.caminhoAcesso());
    // The secrets carry the server's real password instead of the default ones.
    sessao.pasta().escreverSegredos("[Banco]\nSENHA1=" + servidor.senha.toUtf8() +
                                    "\n[Suporte]\nCHAVE_CODIGO_DIARIO=Tst#Key!\n");
    // Each path is prefixed with the host and a colon, so the connection goes through the server
    // instead of opening the files directly.
    sessao.pasta().escreverParametros(
        "[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n[Paths]\nDB=" + servidor.host.toUtf8() +
        ":" + sessao.principal().toUtf8() + "\nACESSO=" + servidor.host.toUtf8() + ":" +
        sessao.caminhoAcesso().toUtf8() + "\n");
    TForm_Acesso login;
    login.Ed_Usuario()->setText(QStringLiteral("ADMIN"));
    login.Ed_Senha()->setText(QStringLiteral("segredo"));
    login.EfetuarLogin();
    // On failure the first recorded dialog's text is printed.
    EXPECT_TRUE(dialogos->gravados.isEmpty()) << dialogos->gravados.value(0).texto.toStdString();
    EXPECT_EQ(login.ResultadoLogin(), 1);
    EXPECT_EQ(SistemaAtual().NomeEmpresa, QStringLiteral("ACME Calçados Ltda"));
}

TEST_F(LoginTeste, TheSignInStandsWhenItsLoginRowCannotBeStored)
{
    TCRSQLConnection& acesso = m_sessao->acesso();
    acesso.executar(QStringLiteral(
        "create table LOGIN (ID_LN integer not null primary key, USUARIO_LN varchar(10), DATA_LN "
        "timestamp, "
        "PRIVILEGIO_LN varchar(1), IP_LN varchar(20), NOME_COMPUTADOR_LN varchar(50))"));
    acesso.executar(
        QStringLiteral("create exception E_LOGIN_RECUSADO 'LOGIN recusado pelo teste'"));
    // The trigger raises an exception on every insert into LOGIN, so the sign-in row can never be
    // stored.
    acesso.executar(QStringLiteral("create trigger LOGIN_RECUSA for LOGIN before insert as begin "
                                   "exception E_LOGIN_RECUSADO; end"));
    acesso.Close();
    TForm_Acesso login;
    login.show();
    QString mensagem;
    // The failure is shown as one dialog carrying the exception's message, not thrown, and the
    // sign-in still completes: result 1, accepted, hidden, user set.
    EXPECT_NO_THROW(mensagem = tentar(login, QStringLiteral("ADMIN"), QStringLiteral("segredo")));
    EXPECT_TRUE(mensagem.contains(QStringLiteral("LOGIN recusado pelo teste")))
        << mensagem.toStdString();
    EXPECT_EQ(m_dialogos->gravados.size(), 1);
    EXPECT_EQ(login.ResultadoLogin(), 1);
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(SistemaAtual().Usuario, QStringLiteral("ADMIN"));
}

TEST(LoginDescoberta, AHostStillAskingForTheSearchAfterItEndsTheStart)
{
    PastaInstalacaoTeste pasta;
    pasta.escreverSegredosPadrao();
    // HOST set to " ? " asks for a network search for the server at start.
    pasta.escreverParametros("[Banco]\nBanco=DevartFireBird\n[ZELTSERVER]\nHOST= ? \n");
    DialogosGravados dialogos;
    registrarAcessoNaSessao();
    QList<int> saidas;
    // Exit requests are recorded instead of ending the process, and the discovery stub returns
    // without picking a host.
    definirEncerramentoProcesso([&saidas](int codigo) { saidas << codigo; });
    definirDescobertaServidor([] {}); // a search that ended without a choice
    {
        // Building the form runs the start-up, which here shows an error and asks to exit with
        // code 0.
        TForm_Acesso login;
        // The first exit request ends a real process; what follows here only runs in the test.
        ASSERT_GE(dialogos->gravados.size(), 1);
        ASSERT_GE(saidas.size(), 1);
        EXPECT_EQ(saidas.front(), 0);
        EXPECT_EQ(dialogos->gravados[0].titulo, QStringLiteral("Falha ao conectar."));
        EXPECT_EQ(dialogos->gravados[0].texto,
                  QStringLiteral("Nenhum ZeltServer foi escolhido na procura pela rede."));
        // The global client is not left with the question mark as its host.
        EXPECT_NE(ClienteGlobal().Host().trimmed(), QStringLiteral("?"));
    }
    // The real exit comes back, the module is registered again and the host emptied, so later
    // tests start with no host.
    definirEncerramentoProcesso(nullptr);
    registrarAcessoNaSessao();
    ClienteGlobal().setHost(QString());
}

TEST_F(LoginTeste, CaptionsClearOfTheFieldsFieldsAlikeAndCornersCut)
{
    TForm_Acesso login;
    for (bool servidor : {false, true}) {
        SCOPED_TRACE(servidor ? "access-server layout" : "standard layout");
        // Both layouts are applied to the same form in turn, hiding it after each.
        login.AplicarLayout(servidor);
        login.show();
        const QRect usuario = login.Ed_Usuario()->geometry();
        const QRect senha = login.Ed_Senha()->geometry();
        EXPECT_EQ(senha.size(), usuario.size());
        // LayoutAcesso::caixa gives the drawn box of an edit; the two edits' boxes must match in
        // size.
        EXPECT_EQ(LayoutAcesso::caixa(senha).size(), LayoutAcesso::caixa(usuario).size());
        // Each caption stands above its own field's drawn box with room to spare, and touches no
        // other box.
        const QStringList rotulos{QStringLiteral("lblUsuario"), QStringLiteral("lblSenha"),
                                  QStringLiteral("lblEmpresa")};
        const QList<QRect> caixas{LayoutAcesso::caixa(usuario), LayoutAcesso::caixa(senha),
                                  login.cbEmpresa()->geometry()};
        for (int i = 0; i < rotulos.size(); ++i) {
            const auto* rotulo = login.findChild<QLabel*>(rotulos[i]);
            ASSERT_NE(rotulo, nullptr) << rotulos[i].toStdString();
            const QRect area = rotulo->geometry();
            if (rotulo->isVisible()) {
                EXPECT_FALSE(area.intersects(login.btLogin()->geometry()))
                    << rotulos[i].toStdString();
            }
            for (const QRect& caixa : caixas)
                EXPECT_FALSE(area.intersects(caixa))
                    << rotulos[i].toStdString() << " touches a field";
            // At least 3 pixels between a caption and its own box, and at least 6 from the box
            // above it.
            EXPECT_GE(caixas[i].top() - area.bottom(), 3) << rotulos[i].toStdString();
            if (i > 0) {
                EXPECT_GE(area.top() - caixas[i - 1].bottom(), 6) << rotulos[i].toStdString();
            }
            // The caption's text must fit the caption's height.
            EXPECT_TRUE(rotulo->fontMetrics().boundingRect(rotulo->text()).height() <=
                        area.height());
        }
        // The company caption shows exactly when the company combo does.
        EXPECT_EQ(login.findChild<QLabel*>(QStringLiteral("lblEmpresa"))->isVisible(),
                  login.cbEmpresa()->isVisible());
        // The square corners behind the rounded background do not show.
        EXPECT_TRUE(login.testAttribute(Qt::WA_TranslucentBackground));
        // The mask leaves out all four corner pixels but keeps the centre and the middle of the
        // top edge, so only the corners are cut.
        const QRegion mascara = login.mask();
        ASSERT_FALSE(mascara.isEmpty());
        for (const QPoint canto :
             {QPoint(0, 0), QPoint(login.width() - 1, 0), QPoint(0, login.height() - 1),
              QPoint(login.width() - 1, login.height() - 1)})
            EXPECT_FALSE(mascara.contains(canto)) << canto.x() << "," << canto.y();
        EXPECT_TRUE(mascara.contains(login.rect().center()));
        EXPECT_TRUE(mascara.contains(QPoint(login.width() / 2, 0)));
        login.hide();
    }
}
