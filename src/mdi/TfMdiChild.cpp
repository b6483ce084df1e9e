/*
 * Base for every working window, which lives either as a sub-window of the registered MDI area or
 * as a modal dialog with its own event loop. Two process-wide registries, the popup actions and
 * the MDI area, are filled by the program and read each time a window builds its menu, shows
 * itself or stacks minimised tiles. After the first show the window installs itself as event
 * filter on every descendant object, so Enter on a focused control moves focus to the next field.
 * Minimising hides the sub-window behind a tile, and restoring shows it again without running the
 * show handler.
 */
#include "mdi/TfMdiChild.h"

#include "config/TSistema.h"
#include "config/UsuarioSuporte.h"
#include "framework/Mensagens.h"
#include "mdi/SubJanelaMdi.h"
#include "mdi/TagJanela.h"
#include "mdi/TfrmFormJanelaMinimizada.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>

namespace zelt {

namespace {

// Function-local static, created on first use, so registration works whatever the order of static
// initialisation.
AcoesPopupMdi& acoesRegistradas()
{
    static AcoesPopupMdi acoes;
    return acoes;
}

// A QPointer, so once the registered area is destroyed areaMdi returns null and windows fall back
// to showing as ordinary windows.
QPointer<QMdiArea>& areaRegistrada()
{
    static QPointer<QMdiArea> area;
    return area;
}

QString usuarioDaSessao()
{
    try {
        return SistemaAtual().Usuario;
    } catch (const std::exception&) {
        return {}; // no session: nobody is the support user
    }
}

bool ehEdicaoDeTextoSimples(const QWidget* w)
{
    // The line edit inside a spin or date box belongs to that box, not to the window.
    return qobject_cast<const QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget());
}

} // namespace

// Replaces the whole set; any member left empty hides its popup item at the next
// atualizarVisibilidadePopup.
void definirAcoesPopupMdi(AcoesPopupMdi acoes)
{
    acoesRegistradas() = std::move(acoes);
}

const AcoesPopupMdi& acoesPopupMdi()
{
    return acoesRegistradas();
}

void definirAreaMdi(QMdiArea* area)
{
    areaRegistrada() = area;
}

QMdiArea* areaMdi()
{
    return areaRegistrada().data();
}

TfMdiChild::TfMdiChild(QWidget* dono, const QString& caminhoTela)
    : QWidget(dono, Qt::Window), CaminhoTela(caminhoTela)
{
    // The bare window is not deleted when closed: ShowModal still reads m_modalResult after the
    // close, and only the sub-window created in MostrarMdi deletes itself on close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    montarPopup();
}

TfMdiChild::~TfMdiChild()
{
    if (m_laco)
        m_laco->quit();
    if (m_substituto)
        m_substituto->fecharSemPerguntar();
}

void TfMdiChild::montarPopup()
{
    m_pmMenu = new QMenu(this);
    m_pmMenu->setObjectName(QStringLiteral("pmMenu"));
    // Adds a named action to the given menu; the object names let the actions be found by name.
    auto item = [this](const char* nome, const QString& texto, QMenu* menu) {
        QAction* acao = menu->addAction(texto);
        acao->setObjectName(QString::fromLatin1(nome));
        return acao;
    };
    m_log1 = item("Log1", QStringLiteral("Log de Alterações"), m_pmMenu);
    m_mmParametro = item("mmParametro", QStringLiteral("Parâmetros da Tela"), m_pmMenu);
    m_mmCriarRedmine = item("mmCriarRedmine", QStringLiteral("Criar Tarefa Redmine"), m_pmMenu);
    m_gerenciadorRelatorios =
        item("GerenciadordeRelatrios1", QStringLiteral("Gerenciador de Relatórios"), m_pmMenu);
    // The Ticket submenu gets its own action in the main menu (m_mmTicket), so its visibility can
    // be switched like the other items.
    QMenu* ticket = new QMenu(QStringLiteral("Ticket"), m_pmMenu);
    ticket->setObjectName(QStringLiteral("mmTicketMenu"));
    m_mmTicket = m_pmMenu->addMenu(ticket);
    m_mmTicket->setObjectName(QStringLiteral("mmTicket"));
    m_criar1 = item("Criar1", QStringLiteral("Criar"), ticket);
    m_consultar1 = item("Consultar1", QStringLiteral("Consultar"), ticket);

    // The registered function is looked up when the item is triggered, not when the menu is built,
    // so actions registered after this window was created still run; an empty member does nothing.
    auto ligar = [this](QAction* acao, std::function<void(TfMdiChild&)> AcoesPopupMdi::*membro) {
        connect(acao, &QAction::triggered, this, [this, membro] {
            const auto& funcao = acoesRegistradas().*membro;
            if (funcao)
                funcao(*this);
        });
    };
    ligar(m_log1, &AcoesPopupMdi::logAlteracoes);
    ligar(m_mmParametro, &AcoesPopupMdi::parametrosTela);
    ligar(m_mmCriarRedmine, &AcoesPopupMdi::criarTarefa);
    ligar(m_criar1, &AcoesPopupMdi::criarTicket);
    ligar(m_consultar1, &AcoesPopupMdi::consultarTicket);
    // Only fills FormularioReport with the window's object name when nothing has set it before; a
    // value already set is kept.
    connect(m_gerenciadorRelatorios, &QAction::triggered, this, [this] {
        if (FormularioReport.isEmpty())
            FormularioReport = objectName();
    });
}

void TfMdiChild::atualizarVisibilidadePopup()
{
    const bool suporte = ehUsuarioSuporte(usuarioDaSessao());
    const AcoesPopupMdi& acoes = acoesRegistradas();
    // Items whose windows are not part of this program stay hidden for everybody.
    m_log1->setVisible(bool(acoes.logAlteracoes));
    m_mmParametro->setVisible(suporte && bool(acoes.parametrosTela));
    m_mmCriarRedmine->setVisible(suporte && bool(acoes.criarTarefa));
    // The submenu appears only when at least one of its two items has an action.
    m_mmTicket->setVisible(suporte && (acoes.criarTicket || acoes.consultarTicket));
    m_criar1->setVisible(bool(acoes.criarTicket));
    m_consultar1->setVisible(bool(acoes.consultarTicket));
}

void TfMdiChild::cpbLogSisClick()
{
    atualizarVisibilidadePopup();
    m_pmMenu->popup(QCursor::pos());
}

void TfMdiChild::MostrarMdi()
{
    QMdiArea* area = areaMdi();
    if (!area) {
        show();
        raise();
        return;
    }
    // The sub-window is built once; later calls only show it, raise it and make it the active one.
    if (!m_subJanela) {
        auto* sub = new SubJanelaMdi(this);
        sub->setWidget(this);
        // Closing the sub-window deletes it, and this window, being its widget, goes with it.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                            Qt::WindowCloseButtonHint);
        // The title-bar popup hangs at the top of the window's system menu.
        QAction* opcoes = new QAction(QStringLiteral("Opções da Tela..."), sub);
        opcoes->setObjectName(QStringLiteral("cpbLogSis"));
        connect(opcoes, &QAction::triggered, this, &TfMdiChild::cpbLogSisClick);
        QMenu* sistema = sub->systemMenu();
        if (sistema) {
            // On an empty system menu primeira is null, and insertAction and insertSeparator then
            // append, so the order is always the options item, a separator, then the original
            // items.
            QAction* primeira = sistema->actions().isEmpty() ? nullptr : sistema->actions().first();
            sistema->insertAction(primeira, opcoes);
            sistema->insertSeparator(primeira);
        }
        area->addSubWindow(sub);
        m_subJanela = sub;
    }
    m_subJanela->show();
    m_subJanela->raise();
    area->setActiveSubWindow(m_subJanela);
}

int TfMdiChild::ShowModal()
{
    // Never reset in this code, so from now on FormShow no longer clears the fields when the
    // window is shown.
    m_emModal = true;
    if (m_subJanela) { // a window that was an MDI child leaves the area to be a dialog
        m_subJanela->setWidget(nullptr);
        m_subJanela->deleteLater();
        m_subJanela = nullptr;
    }
    // setParent with new flags hides the widget, which is why show is called again below.
    setParent(parentWidget(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    m_modalResult = 0;
    QEventLoop laco;
    // Kept so closeEvent and the destructor can end the local loop; cleared once exec returns so
    // nothing points at the dead loop.
    m_laco = &laco;
    show();
    raise();
    activateWindow();
    laco.exec();
    m_laco = nullptr;
    // Stays 0 unless FecharComResultado set another value before the close.
    return m_modalResult;
}

void TfMdiChild::FecharComResultado(int resultado)
{
    // Set before closing, because the close ends ShowModal's loop and ShowModal returns this
    // value.
    m_modalResult = resultado;
    if (m_subJanela)
        m_subJanela->close();
    else
        close();
}

void TfMdiChild::showEvent(QShowEvent* evento)
{
    QWidget::showEvent(evento);
    // From the first show on (a descendant's own filter must not run while it is still being
    // constructed), the controls present are watched, and every one added later as it comes.
    m_vigiando = true;
    vigiarTeclas(this);
    // A show caused by minimising or by RestaurarDeSubstituto only clears the tag and restacks the
    // tiles; the window's show handler is skipped so its fields keep their contents.
    if (m_minimizando || tagDe(this) == kTagRestaurando) {
        definirTag(this, 0);
        OrganizarMinimizadas();
        return;
    }
    if (m_onShowAtivo)
        FormShow();
}

void TfMdiChild::FormShow()
{
    if (!m_emModal)
        LimparCampos();
    AplicarFiliaisAutorizadas();
    OrganizarMinimizadas();
}

void TfMdiChild::closeEvent(QCloseEvent* evento)
{
    FormClose();
    QWidget::closeEvent(evento);
    if (m_laco)
        m_laco->quit();
    // Deferred to the event loop so the tiles are restacked after this close has finished, not
    // while the closing sub-window is still being handled.
    QTimer::singleShot(0, [] { OrganizarMinimizadas(); });
}

void TfMdiChild::FormClose() {}

void TfMdiChild::LimparCampos()
{
    for (QWidget* w : findChildren<QWidget*>()) {
        if (ehEdicaoDeTextoSimples(w)) {
            // The line edit inside a combo is skipped here; the combo branch clears it through the
            // combo itself.
            if (!qobject_cast<QComboBox*>(w->parentWidget()))
                static_cast<QLineEdit*>(w)->clear();
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            memo->clear();
        } else if (auto* rico = qobject_cast<QTextEdit*>(w)) {
            rico->clear();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (combo->isEditable())
                combo->setEditText(QString());
            else
                combo->setCurrentIndex(-1);
        }
    }
}

void TfMdiChild::AplicarFiliaisAutorizadas()
{
    QStringList filiais;
    bool temCampoFilial = false;
    // First pass only checks whether any control is marked CampoFilial, so the session is not
    // queried for windows without one.
    for (QWidget* w : findChildren<QWidget*>())
        temCampoFilial = temCampoFilial || w->property("CampoFilial").toBool();
    if (!temCampoFilial)
        return;
    try {
        filiais = SistemaAtual().FiliaisUsuario();
    } catch (const std::exception&) {
        // Without a session the controls keep whatever branch list they had.
        return;
    }
    for (QWidget* w : findChildren<QWidget*>())
        if (w->property("CampoFilial").toBool())
            w->setProperty("FiliaisAutorizadas", filiais);
}

bool TfMdiChild::FilialPreenchida()
{
    // An empty list of the user's branches means no branch is required. A failure of SistemaAtual
    // is not caught here and reaches the caller.
    if (SistemaAtual().FiliaisUsuario().isEmpty())
        return true;
    for (QWidget* w : findChildren<QWidget*>())
        if (w->property("CampoFilial").toBool()) {
            const auto* edit = qobject_cast<QLineEdit*>(w);
            const QString texto = edit ? edit->text().trimmed() : QString();
            // A marked control counts as filled only if it is a line edit whose trimmed text is
            // neither empty nor "0"; for example "  0 " trims to "0" and does not count. Marked
            // controls of other types always count as empty.
            if (!texto.isEmpty() && texto != QStringLiteral("0"))
                return true;
        }
    Alerta(QStringLiteral("Obrigatório preenchimento do(s) campo(s) Filial."));
    return false;
}

bool TfMdiChild::deOutraJanela(const QObject* objeto) const
{
    // A window opened from this one (its editor, its history) may be owned by it, but its
    // controls answer to its own Enter handling.
    return objeto != this && qobject_cast<const TfMdiChild*>(objeto);
}

void TfMdiChild::vigiarObjeto(QObject* objeto)
{
    // The marker property keeps an object from being handled twice when both the initial walk and
    // a ChildAdded event reach it.
    if (objeto->property("zeltVigiado").toBool())
        return;
    objeto->setProperty("zeltVigiado", true);
    objeto->installEventFilter(this);
}

void TfMdiChild::vigiarTeclas(QObject* raiz)
{
    // Every object is watched, not only widgets: a child added later to any of them (panels a
    // window builds after it was shown) is announced to this filter and watched in turn.
    for (QObject* filho : raiz->children()) {
        // Another working window and its whole subtree are skipped; that window watches its own
        // controls.
        if (deOutraJanela(filho))
            continue;
        vigiarObjeto(filho);
        vigiarTeclas(filho);
    }
}

void TfMdiChild::vigiarNovo(QObject* filho)
{
    if (deOutraJanela(filho))
        return;
    vigiarObjeto(filho);
    vigiarTeclas(filho);
}

bool TfMdiChild::eventFilter(QObject* objeto, QEvent* evento)
{
    if (deOutraJanela(objeto))
        return QWidget::eventFilter(objeto, evento);
    // Controls are watched too, so a child added to any of them arrives here and is watched along
    // with what it brings.
    if (evento->type() == QEvent::ChildAdded) {
        // Still being constructed when announced: watch it now, its own children come through
        // here as they are added. One that arrives with children (reparented) brings them along.
        vigiarNovo(static_cast<QChildEvent*>(evento)->child());
    } else if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        auto* focado = qobject_cast<QWidget*>(objeto);
        // Only the focused control's own key counts: one it let through climbs to its
        // containers, which are watched too, and must not be taken there for theirs.
        if (focado && focado == QApplication::focusWidget() &&
            (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) &&
            tecla->modifiers() == Qt::NoModifier)
            return FormKeyPress(focado, tecla->key());
    }
    return QWidget::eventFilter(objeto, evento);
}

bool TfMdiChild::FormKeyPress(QWidget* focado, int)
{
    // A grid takes Enter as "next column" and still sees the key.
    if (auto* grade = qobject_cast<QAbstractItemView*>(focado)) {
        const QModelIndex atual = grade->currentIndex();
        // Enter moves to the next column of the same row; at the last column nothing moves. With 3
        // columns, column 1 goes to column 2, while column 2 stays put. Either way the key goes on
        // to the grid.
        if (atual.isValid() && atual.column() + 1 < grade->model()->columnCount(atual.parent()))
            grade->setCurrentIndex(atual.sibling(atual.row(), atual.column() + 1));
        return false;
    }
    QWidget* dono = focado;
    // The line edit of an editable combo stands for the combo.
    if (qobject_cast<QLineEdit*>(focado) && qobject_cast<QComboBox*>(focado->parentWidget()))
        dono = focado->parentWidget();
    // Multi-line editors keep Enter for a new line.
    if (qobject_cast<QPlainTextEdit*>(dono) || qobject_cast<QTextEdit*>(dono))
        return false;
    // An open combo list keeps Enter to pick an item.
    if (auto* combo = qobject_cast<QComboBox*>(dono); combo && combo->view()->isVisible())
        return false;
    // A line edit marked TemTratadorTecla handles Enter itself.
    if (qobject_cast<QLineEdit*>(dono) && dono->property("TemTratadorTecla").toBool())
        return false;
    // A control tagged kTagEnterParado still has its Enter consumed, but focus stays where it is.
    if (tagDe(dono) != kTagEnterParado)
        focusNextChild();
    return true;
}

bool TfMdiChild::event(QEvent* evento)
{
    // Before the first show m_vigiando is false and children added during construction are skipped
    // here; showEvent walks all of them at once.
    if (m_vigiando && evento->type() == QEvent::ChildAdded)
        vigiarNovo(static_cast<QChildEvent*>(evento)->child());
    return QWidget::event(evento);
}

void TfMdiChild::Minimizar()
{
    // A modal dialog or a window outside the MDI area is simply minimised by the platform; only
    // MDI children get a tile.
    if (m_emModal || !m_subJanela) {
        showMinimized();
        return;
    }
    // With m_onShowAtivo false, a show event during the swap does not run FormShow.
    m_onShowAtivo = false;
    auto* substituto = new TfrmFormJanelaMinimizada(this);
    substituto->DefinirLegenda(windowTitle());
    substituto->JanelaOriginal = this;
    // The sub-window's current bounds are kept in the tile so RestaurarDeSubstituto can put it
    // back exactly there.
    substituto->PosicaoOriginal = m_subJanela->geometry();
    m_substituto = substituto;
    substituto->Mostrar();
    OrganizarMinimizadas();
    // Raised only around the hide, so a show event arriving meanwhile takes the short path in
    // showEvent.
    m_minimizando = true;
    m_subJanela->hide();
    m_minimizando = false;
    m_onShowAtivo = true;
}

void TfMdiChild::RestaurarDeSubstituto(const QRect& posicao)
{
    m_onShowAtivo = false;
    // The tag makes showEvent take its short path, so FormShow and LimparCampos do not run and the
    // fields keep what the user typed.
    definirTag(this, kTagRestaurando);
    if (m_subJanela) {
        m_subJanela->show();
        // Geometry is set after show, so the sub-window comes back with the bounds it had before
        // it was minimised.
        m_subJanela->setGeometry(posicao);
        m_subJanela->raise();
        if (QMdiArea* area = areaMdi())
            area->setActiveSubWindow(m_subJanela);
    } else {
        show();
    }
    definirTag(this, 0);
    m_onShowAtivo = true;
}

void TfMdiChild::OrganizarMinimizadas()
{
    QMdiArea* area = areaMdi();
    if (!area)
        return;
    const QList<QMdiSubWindow*> filhas = area->subWindowList(QMdiArea::CreationOrder);
    int n = 0;
    // Walks from the newest sub-window to the oldest, so the most recently minimised tile goes to
    // the top.
    for (qsizetype i = filhas.size() - 1; i >= 0; --i) {
        QMdiSubWindow* sub = filhas[i];
        if (!sub->widget() || tagDe(sub->widget()) != kTagSubstituto || !sub->isVisible())
            continue;
        // Tiles are stacked one below another from the top-left corner: with 38-pixel sub-windows
        // the first goes to y 1, the second to 39, the third to 77.
        sub->move(1, n * sub->height() + 1);
        ++n;
    }
}

} // namespace zelt
