#include "../access/login/SessaoLoginTeste.h"

#include "access/login/TForm_Acesso.h"
#include "app/Inicializacao.h"
#include "app/TfrmPrincipal.h"
#include "changelog/TDmGlobal.h"
#include "config/TNorvikApi.h"
#include "config/TSistema.h"

#include <QApplication>
#include <QLineEdit>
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
            if (auto* principal = qobject_cast<TfrmPrincipal*>(janela); principal && principal->isVisible()) {
                viuPrincipal = true;
                viuGlobal = DmGlobal() != nullptr;
                usuarioNaSessao = SistemaAtual().Usuario;
                modoConsulta = SistemaAtual().ModoConsulta;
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
    sessao.acesso().executar(QStringLiteral("update USUARIOS set GRUPOS_US = 'MODO_CONSULTA' where NOME_US = 'CHEFE'"));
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
