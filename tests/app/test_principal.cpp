/*
 * These tests cover the main window, under a test session for user OPERADOR: its menu actions,
 * status panels, version text, picture placement on resize, the single backup child window, and
 * closing while a child refuses. The window factories and the menu-permission applier are set
 * through static setters. So SetUp installs counting replacements and TearDown clears them, or
 * later tests would inherit them.
 */
#include "app/TfrmPrincipal.h"
#include "config/TSistema.h"
#include "mdi/TfMdiChild.h"
#include "support/SessaoTeste.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

// A working window that may refuse to close, as the backup window does during a run when the
// operator answers no.
class JanelaTeimosa : public TfMdiChild
{
public:
    using TfMdiChild::TfMdiChild;
    // Starts out refusing. A test clears this flag to let the close go through.
    bool recusar = true;

protected:
    // Ignoring the event is what makes the close fail. Otherwise the base class handles it as
    // usual.
    void closeEvent(QCloseEvent* evento) override
    {
        if (recusar) {
            evento->ignore();
            return;
        }
        TfMdiChild::closeEvent(evento);
    }
};

class PrincipalTeste : public ::testing::Test
{
protected:
    SessaoTeste m_sessao{true, QStringLiteral("OPERADOR")};
    int m_criadas = 0;
    int m_permissoes = 0;
    void SetUp() override
    {
        // The first factory builds a plain 300×200 child named frmBackup and counts each creation
        // in m_criadas. The second factory is left empty.
        TfrmPrincipal::definirFabricas(
            [this](QWidget* dono) {
                ++m_criadas;
                auto* janela = new TfMdiChild(dono);
                janela->setObjectName(QStringLiteral("frmBackup"));
                janela->setWindowTitle(QStringLiteral("Backup"));
                janela->resize(300, 200);
                return janela;
            },
            {});
        // The applier only counts its calls, so tests can check when permissions get applied.
        TfrmPrincipal::definirAplicadorPermissoes([this](QMenuBar*) { ++m_permissoes; });
    }
    // Both hooks are static, so they are cleared here, or the lambdas capturing this fixture would
    // outlive it.
    void TearDown() override
    {
        TfrmPrincipal::definirFabricas({}, {});
        TfrmPrincipal::definirAplicadorPermissoes({});
    }
};

} // namespace

// All three actions carry Tag 555, and only the validation item starts disabled. Building the
// window is enough to register it as SistemaAtual().FormPrincipal.
TEST_F(PrincipalTeste, MenuItemsKeepTheirNamesAndCaptions)
{
    TfrmPrincipal principal;
    EXPECT_EQ(principal.windowTitle(), QStringLiteral("Zelt Backup - Norvik Sistemas"));
    EXPECT_EQ(principal.MM_Menu()->objectName(), QStringLiteral("MM_Menu"));
    const struct
    {
        const char* nome;
        const char* texto;
        bool habilitado;
    } itens[] = {{"CpiadeSegurana1", "Cópia de Segurança (Backup)", true},
                 {"ValidaoCpiadeSeguranaBackup1", "Validação Cópia de Segurança (Backup)", false},
                 {"Sair1", "Sair do Sistema", true}};
    for (const auto& item : itens) {
        auto* acao = principal.findChild<QAction*>(QString::fromLatin1(item.nome));
        ASSERT_NE(acao, nullptr) << item.nome;
        EXPECT_EQ(acao->text(), QString::fromUtf8(item.texto));
        EXPECT_EQ(acao->isEnabled(), item.habilitado) << item.nome; // no validation window yet
        EXPECT_EQ(acao->property("Tag").toInt(), 555);
    }
    EXPECT_EQ(principal.findChild<QAction*>(QStringLiteral("Sair1"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(SistemaAtual().FormPrincipal, &principal);
}

// Panels are filled on show: version, an empty panel, the main database, then "Usuário: " plus the
// user name. Permissions are applied once. A second window shown after the user is switched to the
// support user leaves the counter at 1.
TEST_F(PrincipalTeste, StatusBarAndPermissionsOnShow)
{
    TfrmPrincipal principal;
    principal.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(principal.painelStatus(0)->text(),
              TfrmPrincipal::textoVersao(QCoreApplication::applicationFilePath()));
    EXPECT_TRUE(principal.painelStatus(0)->text().startsWith(QStringLiteral("  Versão : ")));
    EXPECT_TRUE(principal.painelStatus(1)->text().isEmpty());
    EXPECT_EQ(principal.painelStatus(2)->text(), m_sessao.bancoPrincipal());
    EXPECT_EQ(principal.painelStatus(3)->text(), QStringLiteral("Usuário: OPERADOR"));
    EXPECT_EQ(SistemaAtual().NomeEmpresa, QStringLiteral("ACME Calçados Ltda"));
    EXPECT_EQ(m_permissoes, 1);

    TfrmPrincipal suporte;
    SistemaAtual().Usuario = QStringLiteral("NORVIK");
    suporte.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_permissoes, 1); // the support user keeps every item
}

TEST_F(PrincipalTeste, VersionPanelShowsTheProgramFileTimeNotNow)
{
    const QString arquivo = m_sessao.bancos().pasta() + QStringLiteral("/programa");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // setFileTime needs an open file, so the file is first created by a WriteOnly open, then
    // reopened.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 33)),
                              QFileDevice::FileModificationTime));
    f.close();
    // The day comes before the month, and seconds are dropped: 14:07:33 shows as 14:07.
    EXPECT_EQ(TfrmPrincipal::textoVersao(arquivo), QStringLiteral("  Versão : 05/03/2024 - 14:07"));
}

// The logo (357×86) sits 15 in from the right and 30 up from the bottom of the viewport, and the
// background (505×503) is centred with integer division. For a viewport 1000 wide, the logo x is
// 1000−372=628 and the background x is 495/2=247.
TEST_F(PrincipalTeste, PicturesFollowTheWorkAreaOnResize)
{
    TfrmPrincipal principal;
    principal.show();
    for (const QSize tamanho : {QSize(1213, 750), QSize(900, 600), QSize(1400, 901)}) {
        principal.resize(tamanho);
        QCoreApplication::processEvents();
        const QSize cliente = principal.areaMdi()->viewport()->size();
        EXPECT_EQ(principal.imgLogoMod()->pos(),
                  QPoint(cliente.width() - 357 - 15, cliente.height() - 86 - 30));
        EXPECT_EQ(principal.imgFundo()->pos(),
                  QPoint((cliente.width() - 505) / 2, (cliente.height() - 503) / 2));
    }
}

// A second click brings back the existing window instead of calling the factory again. It also
// moves the window to the top edge and keeps its x, so (120,80) becomes (120,0). Once the window
// is closed and deleted, the main window forgets it and the next click creates a new one.
TEST_F(PrincipalTeste, AChildWindowOpensOnceAndAgainAfterClosing)
{
    TfrmPrincipal principal;
    principal.show();
    principal.CpiadeSegurana1Click();
    QPointer<TfMdiChild> primeira = principal.janelaBackup();
    ASSERT_FALSE(primeira.isNull());
    primeira->subJanela()->move(120, 80);
    principal.CpiadeSegurana1Click();
    EXPECT_EQ(principal.janelaBackup(), primeira.data());
    EXPECT_EQ(m_criadas, 1);
    EXPECT_EQ(principal.areaMdi()->subWindowList().size(), 1);
    EXPECT_EQ(primeira->subJanela()->pos(), QPoint(120, 0)); // moved to the top edge only

    primeira->subJanela()->close();
    // Deletion after close is posted, not immediate. Without delivering DeferredDelete here, the
    // QPointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(primeira.isNull());
    EXPECT_EQ(principal.janelaBackup(), nullptr);
    principal.CpiadeSegurana1Click();
    EXPECT_EQ(m_criadas, 2);
}

TEST_F(PrincipalTeste, TheProgramStaysOpenWhileAWindowRefusesToClose)
{
    QPointer<JanelaTeimosa> teimosa;
    // The test installs its own factory to build the refusing window. The QPointer lets the test
    // reach the window without owning it.
    TfrmPrincipal::definirFabricas(
        [&teimosa](QWidget* dono) {
            teimosa = new JanelaTeimosa(dono);
            teimosa->setObjectName(QStringLiteral("frmBackup"));
            return teimosa.data();
        },
        {});
    TfrmPrincipal principal;
    principal.show();
    principal.CpiadeSegurana1Click();
    ASSERT_FALSE(teimosa.isNull());
    // The child's ignored closeEvent makes the main window's close fail: close() returns false,
    // and the window and its subwindow remain.
    EXPECT_FALSE(principal.close());
    EXPECT_TRUE(principal.isVisible());
    EXPECT_EQ(principal.areaMdi()->subWindowList().size(), 1);

    teimosa->recusar = false;
    EXPECT_TRUE(principal.close());
    EXPECT_FALSE(principal.isVisible());
}
