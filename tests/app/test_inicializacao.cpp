#include "../access/login/SessaoLoginTeste.h"

#include "access/login/TForm_Acesso.h"
#include "app/Inicializacao.h"
#include "app/TfrmPrincipal.h"
#include "backup/TfrmBackup.h"
#include "changelog/TDmGlobal.h"
#include "config/TNorvikApi.h"
#include "config/TSistema.h"
#include "widgets/TNvButton.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

// Acts on the windows of the running start-up: the login first, then the main window.
struct Roteiro
{
    QString usuario;
    QString senha;
    bool cancelar = false;
    bool viuPrincipal = false;
    bool viuGlobal = false;
    QString usuarioNaSessao;
    bool modoConsulta = false;
    bool fazerBackup = false; // at the main window: open the backup window and start a run

    void agendar()
    {
        QTimer::singleShot(50, [this] { passo(); });
    }
    void passo()
    {
        for (QWidget* janela : QApplication::topLevelWidgets()) {
            if (auto* login = qobject_cast<TForm_Acesso*>(janela); login && login->isVisible()) {
                if (cancelar) {
                    login->FecharSemLogin();
                    return;
                }
                login->Ed_Usuario()->setText(usuario);
                login->Ed_Senha()->setText(senha);
                login->EfetuarLogin();
                agendar();
                return;
            }
            if (auto* principal = qobject_cast<TfrmPrincipal*>(janela);
                principal && principal->isVisible()) {
                viuPrincipal = true;
                viuGlobal = DmGlobal() != nullptr;
                usuarioNaSessao = SistemaAtual().Usuario;
                modoConsulta = SistemaAtual().ModoConsulta;
                if (fazerBackup) {
                    principal->CpiadeSegurana1Click();
                    if (auto* backup = principal->findChild<TfrmBackup*>())
                        backup->btBackup->click(); // synchronous: the whole run
                }
                principal->Sair1Click();
                return;
            }
        }
        agendar();
    }
};

} // namespace

TEST(Inicializacao, ACancelledLoginEndsWithoutAMainWindow)
{
    SessaoLoginTeste sessao;
    DialogosGravados dialogos;
    Roteiro roteiro;
    roteiro.cancelar = true;
    roteiro.agendar();
    EXPECT_EQ(executarPrograma(), 0);
    EXPECT_FALSE(roteiro.viuPrincipal);
    EXPECT_EQ(DmGlobal(), nullptr);
}

TEST(Inicializacao, ASignedInUserReachesTheMainWindowWithTheTypedName)
{
    SessaoLoginTeste sessao;
    DialogosGravados dialogos;
    sessao.acesso().executar(
        QStringLiteral("update USUARIOS set GRUPOS_US = 'MODO_CONSULTA' where NOME_US = 'CHEFE'"));
    sessao.acesso().Close();
    Roteiro roteiro;
    roteiro.usuario = QStringLiteral("CHEFE");
    roteiro.senha = QStringLiteral("chefe123");
    roteiro.agendar();
    EXPECT_EQ(executarPrograma(), 0);
    EXPECT_TRUE(roteiro.viuPrincipal);
    EXPECT_TRUE(roteiro.viuGlobal);
    EXPECT_EQ(roteiro.usuarioNaSessao, QStringLiteral("CHEFE"));
    EXPECT_EQ(NorvikApi().Usuario, QStringLiteral("CHEFE"));
    EXPECT_TRUE(roteiro.modoConsulta); // group text exactly MODO_CONSULTA
    EXPECT_EQ(DmGlobal(), nullptr);    // gone with the program
}

TEST(Inicializacao, AfterSigningInBothEmbeddedDatabasesAreBackedUpWithTheRealTool)
{
    // The sign-in keeps its connection to the access database; on an embedded installation the
    // tool can read that file only once the program lets go of it.
    QTemporaryDir destino;
    SessaoLoginTeste sessao("[BACKUP]\nDIR=" + destino.path().toUtf8() + "\n");
    DialogosGravados dialogos;
    Roteiro roteiro;
    // A user of ordinary groups: the menu permissions are read from the access database, whose
    // connection then stays open.
    roteiro.usuario = QStringLiteral("ADMIN");
    roteiro.senha = QStringLiteral("segredo");
    roteiro.fazerBackup = true;
    roteiro.agendar();
    EXPECT_EQ(executarPrograma(), 0);
    ASSERT_TRUE(roteiro.viuPrincipal);
    QStringList textos;
    for (const DialogoGravado& d : dialogos->gravados)
        textos << d.texto;
    EXPECT_TRUE(textos.contains(QStringLiteral("Backup Principal Finalizado.")))
        << textos.join(u'|').toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("Backup Usuários Finalizado.")))
        << textos.join(u'|').toStdString();
    const QStringList copias =
        QDir(destino.path()).entryList({QStringLiteral("*.fbk")}, QDir::Files);
    EXPECT_EQ(copias.size(), 2) << copias.join(u' ').toStdString();
}
