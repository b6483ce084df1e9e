/*
 * Exercises the MDI child window base class inside a main window that owns an MDI area. It covers
 * minimising to stacked tiles and restoring, freeing a closed window with its tile, reporting an
 * exception from a click handler, Enter moving focus and its exceptions, fields cleared on show,
 * the support popup menu, and the branch-field check. The fixture writes a parameter file, sets a
 * non-support session user and registers the area before each test. TearDown resets the area, the
 * popup actions and the branch source, so no global setting leaks into the next test. Dialogs
 * raised by the code under test are captured by DialogosGravados and inspected through its
 * gravados list.
 */
#include "config/TSistema.h"
#include "framework/Erros.h"
#include "mdi/TagJanela.h"
#include "mdi/TfMdiChild.h"
#include "mdi/TfrmFormJanelaMinimizada.h"
#include "support/GravadorDialogos.h"
#include "support/PastaInstalacaoTeste.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

// A minimal child with two line edits and a memo, used by every test here; it counts FormShow
// calls so a test can tell a fresh show from a restore.
class JanelaTeste : public TfMdiChild
{
public:
    explicit JanelaTeste(const QString& titulo)
    {
        // The popup's report action records this object name in FormularioReport, which the popup
        // test checks.
        setObjectName(QStringLiteral("frmTeste"));
        setWindowTitle(titulo);
        auto* layout = new QVBoxLayout(this);
        // edA is created before edB, so edB follows edA in the default focus chain that the Enter
        // tests expect.
        edA = new QLineEdit(this);
        edA->setObjectName(QStringLiteral("edA"));
        edB = new QLineEdit(this);
        edB->setObjectName(QStringLiteral("edB"));
        memo = new QPlainTextEdit(this);
        layout->addWidget(edA);
        layout->addWidget(edB);
        layout->addWidget(memo);
        resize(400, 300);
    }
    void FormShow() override
    {
        ++mostrada;
        // The base FormShow still runs after the count, so the test window keeps the base show
        // behaviour.
        TfMdiChild::FormShow();
    }
    // A click handler of the window, run the way every working window runs them.
    void clicar(const std::function<void()>& tratador) { protegido(tratador); }
    QLineEdit* edA;
    QLineEdit* edB;
    QPlainTextEdit* memo;
    // Stays at 1 across minimise and restore, which proves that a restore does not run the show
    // handler again.
    int mostrada = 0;
};

// A main window with an MDI area, as the program has, inside a session.
class MdiTeste : public ::testing::Test
{
protected:
    PastaInstalacaoTeste m_instalacao;
    QMainWindow m_principal;
    // Created without a parent; setCentralWidget in SetUp gives it to m_principal, which deletes
    // it.
    QMdiArea* m_area = new QMdiArea;
    void SetUp() override
    {
        m_instalacao.escreverParametros("[Banco]\nBanco=DevartFireBird\n");
        // An ordinary user, so the popup test starts from the restricted set of items.
        SistemaAtual().Usuario = QStringLiteral("OPERADOR");
        m_principal.setCentralWidget(m_area);
        m_principal.resize(1000, 700);
        // The main window must be shown for subwindows and tiles to report isVisible() as true.
        m_principal.show();
        // MostrarMdi places children in the registered area. TearDown clears it before m_principal
        // and its area are destroyed.
        definirAreaMdi(m_area);
    }
    void TearDown() override
    {
        definirAreaMdi(nullptr);
        definirAcoesPopupMdi({});
        TSistema::definirFonteFiliais({});
    }
    // Returns the visible tiles in creation order. A closed tile's subwindow can outlive it until
    // its deferred delete, and the visibility filter drops such tiles.
    QList<TfrmFormJanelaMinimizada*> substitutos()
    {
        QList<TfrmFormJanelaMinimizada*> lista;
        for (QMdiSubWindow* sub : m_area->subWindowList(QMdiArea::CreationOrder))
            if (auto* s = qobject_cast<TfrmFormJanelaMinimizada*>(sub->widget());
                s && sub->isVisible())
                lista << s;
        return lista;
    }
};

// Closed windows go away through deferred deletes, sometimes one behind the other.
void descartarFechadas()
{
    // Three rounds, because deleting one object (a window) can post the delete of another (its
    // tile). processEvents alone does not run deferred deletes, so they are flushed explicitly.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void teclar(QWidget* alvo, int tecla)
{
    // Sent straight to the target, with no focus routing and no key release; Return carries "\r"
    // as its text like a real key press.
    QKeyEvent pressao(QEvent::KeyPress, tecla, Qt::NoModifier, tecla == Qt::Key_Return ? "\r" : "");
    QApplication::sendEvent(alvo, &pressao);
}

} // namespace

TEST_F(MdiTeste, MinimisedWindowsBecomeStackedTilesAndComeBackAsTheyWere)
{
    auto* primeira = new JanelaTeste(QStringLiteral("Cópia de Segurança (Backup)"));
    auto* segunda = new JanelaTeste(QStringLiteral("Validação"));
    primeira->MostrarMdi();
    segunda->MostrarMdi();
    EXPECT_EQ(primeira->mostrada, 1);
    // The geometry is set before minimising, so the restore can be compared with it exactly.
    primeira->subJanela()->setGeometry(50, 60, 420, 320);
    primeira->edA->setText(QStringLiteral("digitado"));

    primeira->Minimizar();
    // segunda is minimised last, so its tile takes the top slot and pushes the first tile down.
    segunda->Minimizar();
    ASSERT_EQ(substitutos().size(), 2);
    EXPECT_FALSE(primeira->subJanela()->isVisible());
    // Stacked from the top-left corner, one below the other, 1 pixel from the edges; the most
    // recent tile is the first of the column.
    const QPoint posPrimeira = primeira->substituto()->parentWidget()->pos();
    const QPoint posSegunda = segunda->substituto()->parentWidget()->pos();
    EXPECT_EQ(posSegunda, QPoint(1, 1));
    // 38 is the tile height (see the 296x38 size below): top slot at y = 1, the next at 38 + 1 =
    // 39.
    EXPECT_EQ(posPrimeira, QPoint(1, 38 + 1));
    EXPECT_EQ(primeira->substituto()->Legenda(), QStringLiteral("Cópia de Segurança (Backup)"));

    QPointer<TfrmFormJanelaMinimizada> tile = segunda->substituto();
    // Restoring closes the tile, which is deleted later; the flush below makes the QPointer null.
    tile->RestaurarJanela();
    descartarFechadas();
    EXPECT_TRUE(tile.isNull());
    EXPECT_TRUE(segunda->subJanela()->isVisible());
    ASSERT_EQ(substitutos().size(), 1);
    // With one tile gone, the remaining tile moves up into the free top slot.
    EXPECT_EQ(primeira->substituto()->parentWidget()->pos(), QPoint(1, 1));

    primeira->substituto()->RestaurarJanela();
    QApplication::processEvents();
    // The text typed before minimising survives, unlike a first show, which clears fields.
    EXPECT_EQ(primeira->edA->text(), QStringLiteral("digitado")); // no show handler ran
    EXPECT_EQ(primeira->mostrada, 1);
    EXPECT_EQ(primeira->subJanela()->geometry(), QRect(50, 60, 420, 320));
    // The window's tag returns to 0 after restoring; tiles themselves carry 99.
    EXPECT_EQ(tagDe(primeira), 0);
    EXPECT_TRUE(substitutos().isEmpty());
}

TEST_F(MdiTeste, ClosingAChildFreesItAndItsTile)
{
    QPointer<JanelaTeste> janela = new JanelaTeste(QStringLiteral("X"));
    janela->MostrarMdi();
    janela->Minimizar();
    QPointer<TfrmFormJanelaMinimizada> tile = janela->substituto();
    // Closing the subwindow deletes the child, and with it the tile it had left in the area.
    janela->subJanela()->close();
    descartarFechadas();
    EXPECT_TRUE(janela.isNull());
    EXPECT_TRUE(tile.isNull());
}

TEST_F(MdiTeste, LegendIsCutAtFortyCharacters)
{
    JanelaTeste janela(QStringLiteral("x"));
    // A tile built directly on a stack window, without Minimizar, to test the legend and size
    // alone.
    TfrmFormJanelaMinimizada tile(&janela);
    const QString quarenta(40, u'a');
    tile.DefinirLegenda(quarenta);
    EXPECT_EQ(tile.Legenda(), quarenta);
    // 41 characters: the first 40 are kept and "..." is appended; exactly 40 are kept as they are.
    tile.DefinirLegenda(quarenta + u'b');
    EXPECT_EQ(tile.Legenda(), quarenta + QStringLiteral("..."));
    EXPECT_EQ(tagDe(&tile), 99);
    EXPECT_EQ(tile.size(), QSize(296, 38));
}

TEST_F(MdiTeste, AHandlerThatThrowsIsReportedAndTheWindowStaysOpen)
{
    DialogosGravados dialogos;
    auto* janela = new JanelaTeste(QStringLiteral("x"));
    janela->MostrarMdi();
    bool depois = false;
    // protegido catches the exception and shows its message as an error with only an OK button.
    // The next handler still runs, so the window stays usable.
    janela->clicar([] { throw EDatabaseError(QStringLiteral("conexão perdida")); });
    janela->clicar([&depois] { depois = true; });
    EXPECT_TRUE(depois);
    ASSERT_EQ(dialogos->gravados.size(), 1);
    EXPECT_EQ(dialogos->gravados[0].tipo, TipoMensagem::Erro);
    EXPECT_EQ(dialogos->gravados[0].texto, QStringLiteral("conexão perdida"));
    EXPECT_EQ(dialogos->gravados[0].botoes, QList<BotaoMensagem>{BotaoMensagem::Ok});
    EXPECT_TRUE(janela->isVisible());
    janela->subJanela()->close();
}

TEST_F(MdiTeste, F4HeldRefusesToCloseATile)
{
    DialogosGravados dialogos;
    auto* janela = new JanelaTeste(QStringLiteral("x"));
    janela->MostrarMdi();
    janela->Minimizar();
    QPointer<TfrmFormJanelaMinimizada> tile = janela->substituto();
    // Ctrl+F4 is pressed and not yet released; while it is held, closing the tile is refused with
    // an error dialog.
    QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::ControlModifier);
    QApplication::sendEvent(tile, &f4);
    tile->parentWidget()->close();
    QApplication::processEvents();
    ASSERT_FALSE(tile.isNull());
    ASSERT_EQ(dialogos->gravados.size(), 1);
    EXPECT_EQ(dialogos->gravados[0].titulo, QStringLiteral("Erro"));
    EXPECT_EQ(dialogos->gravados[0].texto,
              QStringLiteral("Utilize as opções de Fechar da Tela Minimizada."));
    // Released before restoring, so the held-key state does not outlive the test.
    QKeyEvent solta(QEvent::KeyRelease, Qt::Key_F4, Qt::ControlModifier);
    QApplication::sendEvent(tile, &solta);
    tile->RestaurarJanela(); // restoring is never refused
    descartarFechadas();
    EXPECT_TRUE(tile.isNull());
    janela->subJanela()->close();
}

TEST_F(MdiTeste, ModalDialogsMinimiseNormallyWithoutATile)
{
    JanelaTeste janela(QStringLiteral("Modal"));
    bool semSubstituto = false;
    // singleShot(0) runs inside ShowModal's event loop, after the dialog has opened.
    QTimer::singleShot(0, [&] {
        janela.Minimizar();
        semSubstituto = janela.substituto() == nullptr && substitutos().isEmpty();
        EXPECT_FALSE(janela.windowFlags() & Qt::WindowMinimizeButtonHint);
        // Ends the modal loop, and ShowModal returns 7. A modal window gets no tile and loses its
        // minimise button.
        janela.FecharComResultado(7);
    });
    EXPECT_EQ(janela.ShowModal(), 7);
    // EmModal still reports true after ShowModal has returned.
    EXPECT_TRUE(janela.EmModal());
    EXPECT_TRUE(semSubstituto);
}

TEST_F(MdiTeste, EnterMovesToTheNextFieldWithItsExceptions)
{
    auto* janela = new JanelaTeste(QStringLiteral("Enter"));
    janela->MostrarMdi();
    QApplication::processEvents();
    // Preparations accumulate on edA, so the third case first removes the key-handler mark the
    // second case set.
    const struct
    {
        const char* caso;
        std::function<void()> preparar;
        QWidget* alvo;
        QWidget* focoEsperado;
    } casos[] = {
        {"plain edit", [] {}, janela->edA, janela->edB},
        {"own key handler", [&] { marcarTratadorTecla(janela->edA); }, janela->edA, janela->edA},
        {"tag 88889",
         [&] {
             marcarTratadorTecla(janela->edA, false);
             definirTag(janela->edA, 88889);
         },
         janela->edA, janela->edA},
    };
    for (const auto& caso : casos) {
        caso.preparar();
        caso.alvo->setFocus();
        QApplication::processEvents();
        // Return goes straight to the target; the focus afterwards shows whether the window moved
        // it.
        teclar(caso.alvo, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), caso.focoEsperado) << caso.caso;
    }
    // A memo takes Enter as a line break.
    janela->memo->setFocus();
    // A memo takes Return as text, so it gets a newline and keeps focus.
    QTest::keyClick(janela->memo, Qt::Key_Return);
    EXPECT_EQ(janela->memo->toPlainText(), QStringLiteral("\n"));
    EXPECT_EQ(QApplication::focusWidget(), janela->memo);
    janela->subJanela()->close();
}

TEST_F(MdiTeste, EnterMovesAlsoInControlsCreatedAfterTheWindowWasShown)
{
    auto* janela = new JanelaTeste(QStringLiteral("Depois"));
    janela->MostrarMdi();
    QApplication::processEvents();

    // Built inside the shown window, as a window rebuilds its panels after a search.
    auto* painel = new QWidget(janela);
    auto* layoutPainel = new QVBoxLayout(painel);
    auto* edC = new QLineEdit(painel);
    auto* edD = new QLineEdit(painel);
    layoutPainel->addWidget(edC);
    layoutPainel->addWidget(edD);
    janela->layout()->addWidget(painel);
    // Built elsewhere with its controls, then moved into the window.
    auto* solto = new QWidget;
    auto* layoutSolto = new QVBoxLayout(solto);
    auto* edE = new QLineEdit(solto);
    auto* edF = new QLineEdit(solto);
    layoutSolto->addWidget(edE);
    layoutSolto->addWidget(edF);
    janela->layout()->addWidget(solto);
    QApplication::processEvents();

    const struct
    {
        const char* caso;
        QWidget* alvo;
        QWidget* focoEsperado;
    } casos[] = {{"created in the shown window", edC, edD},
                 {"moved into the shown window", edE, edF}};
    for (const auto& caso : casos) {
        caso.alvo->setFocus();
        QApplication::processEvents();
        // Checks that focus really landed before sending Return, so a failure points at the Enter
        // handling, not at setFocus.
        ASSERT_EQ(QApplication::focusWidget(), caso.alvo) << caso.caso;
        teclar(caso.alvo, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), caso.focoEsperado) << caso.caso;
    }
    // An edit that keeps Enter keeps it inside a panel too: the key it lets through climbs to
    // the panel, which is no reason to move on.
    marcarTratadorTecla(edC);
    edC->setFocus();
    QApplication::processEvents();
    teclar(edC, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), edC);
    janela->subJanela()->close();
}

TEST_F(MdiTeste, AWindowOwnedByAnotherKeepsItsOwnEnterHandling)
{
    auto* janela = new JanelaTeste(QStringLiteral("Dona"));
    janela->MostrarMdi();
    QApplication::processEvents();
    // A dialog the window opens (its parameter editor, its history) belongs to it as an object.
    auto* dialogo = new JanelaTeste(QStringLiteral("Dialogo"));
    // Qt::Window makes the dialog a separate top-level window while it stays a QObject child of
    // janela.
    dialogo->setParent(janela, Qt::Window);
    dialogo->show();
    QApplication::processEvents();
    dialogo->edA->setFocus();
    QApplication::processEvents();
    teclar(dialogo->edA, Qt::Key_Return);
    // The dialog moves its own focus; the owner neither took the key nor moved a focus of its own.
    EXPECT_EQ(QApplication::focusWidget(), dialogo->edB);
    // Deleted explicitly before the owner closes, so it is not left to the owner's deferred
    // delete.
    delete dialogo;
    janela->subJanela()->close();
}

TEST_F(MdiTeste, ShowingAnMdiChildClearsItsFields)
{
    auto* janela = new JanelaTeste(QStringLiteral("Limpa"));
    // Values set before the first MostrarMdi are cleared by the show, both line edit and memo.
    janela->edA->setText(QStringLiteral("antes"));
    janela->memo->setPlainText(QStringLiteral("texto"));
    janela->MostrarMdi();
    EXPECT_TRUE(janela->edA->text().isEmpty());
    EXPECT_TRUE(janela->memo->toPlainText().isEmpty());
    janela->subJanela()->close();
}

TEST_F(MdiTeste, PopupShowsParametersAndTicketsOnlyToTheSupportUser)
{
    int abertos = 0;
    AcoesPopupMdi acoes;
    // Only the log and parameters actions count openings; the rest are no-ops that just make their
    // items available.
    acoes.logAlteracoes = [&](TfMdiChild&) { ++abertos; };
    acoes.parametrosTela = [&](TfMdiChild&) { ++abertos; };
    acoes.criarTarefa = [&](TfMdiChild&) {};
    acoes.criarTicket = [&](TfMdiChild&) {};
    acoes.consultarTicket = [&](TfMdiChild&) {};
    definirAcoesPopupMdi(acoes);
    JanelaTeste janela(QStringLiteral("Popup"));
    // Recomputes visibility, then lists the visible non-separator actions by object name, in menu
    // order.
    auto visiveis = [&] {
        janela.atualizarVisibilidadePopup();
        QStringList nomes;
        for (QAction* acao : janela.pmMenu()->actions())
            if (acao->isVisible() && !acao->isSeparator())
                nomes << acao->objectName();
        return nomes;
    };
    EXPECT_EQ(visiveis(),
              (QStringList{QStringLiteral("Log1"), QStringLiteral("GerenciadordeRelatrios1")}));
    SistemaAtual().Usuario = QStringLiteral("NORVIK");
    // The support user sees five items, including the parameters and ticket items.
    EXPECT_EQ(visiveis(),
              (QStringList{QStringLiteral("Log1"), QStringLiteral("mmParametro"),
                           QStringLiteral("mmCriarRedmine"),
                           QStringLiteral("GerenciadordeRelatrios1"), QStringLiteral("mmTicket")}));
    // The user-name comparison is case-sensitive: the lower-case name is an ordinary user again.
    SistemaAtual().Usuario = QStringLiteral("norvik");
    EXPECT_EQ(visiveis().size(), 2);

    janela.pmMenu()->findChild<QAction*>(QStringLiteral("Log1"))->trigger();
    EXPECT_EQ(abertos, 1);
    janela.pmMenu()->findChild<QAction*>(QStringLiteral("GerenciadordeRelatrios1"))->trigger();
    // The report action stores the window's object name for the report manager.
    EXPECT_EQ(janela.FormularioReport, QStringLiteral("frmTeste"));

    // Windows the program does not have keep their items hidden even for the support user.
    definirAcoesPopupMdi({});
    SistemaAtual().Usuario = QStringLiteral("NORVIK");
    EXPECT_EQ(visiveis(), QStringList{QStringLiteral("GerenciadordeRelatrios1")});
}

TEST_F(MdiTeste, BranchFieldRule)
{
    DialogosGravados dialogos;
    JanelaTeste janela(QStringLiteral("Filial"));
    // With no branch source installed, the user has no branches, so the check passes.
    EXPECT_TRUE(janela.FilialPreenchida()); // no branches for the user, no branch field
    // Any user now has one branch, so a branch field is required; none is marked yet, so the check
    // fails with an "Alerta" dialog.
    TSistema::definirFonteFiliais([](const QString&) { return QStringList{QStringLiteral("1")}; });
    EXPECT_FALSE(janela.FilialPreenchida());
    ASSERT_EQ(dialogos->gravados.size(), 1);
    EXPECT_EQ(dialogos->gravados[0].titulo, QStringLiteral("Alerta"));
    EXPECT_EQ(dialogos->gravados[0].texto,
              QStringLiteral("Obrigatório preenchimento do(s) campo(s) Filial."));
    // edB becomes the branch field through this dynamic property.
    janela.edB->setProperty("CampoFilial", true);
    for (const char* texto : {"", " 0 ", "12"}) {
        janela.edB->setText(QString::fromLatin1(texto));
        // "" and " 0 " count as unfilled and "12" as filled, so only the last case passes.
        EXPECT_EQ(janela.FilialPreenchida(), qstrcmp(texto, "12") == 0) << texto;
    }
}
