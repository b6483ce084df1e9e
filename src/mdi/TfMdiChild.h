#pragma once

#include "mdi/TfrmFormJanelaMinimizada.h"
#include "widgets/AplicacaoZelt.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QAction;
class QEventLoop;

namespace zelt {

class TfMdiChild;

// What the title-bar popup of every working window opens. The windows behind these items live
// in libraries above this one, so the program registers them at start-up; an item without an
// action stays hidden.
struct AcoesPopupMdi
{
    std::function<void(TfMdiChild&)> logAlteracoes;   // "Log de Alterações"
    std::function<void(TfMdiChild&)> parametrosTela;  // "Parâmetros da Tela"
    std::function<void(TfMdiChild&)> criarTarefa;     // "Criar Tarefa Redmine"
    std::function<void(TfMdiChild&)> criarTicket;     // "Ticket" > "Criar"
    std::function<void(TfMdiChild&)> consultarTicket; // "Ticket" > "Consultar"
};
void definirAcoesPopupMdi(AcoesPopupMdi acoes);
const AcoesPopupMdi& acoesPopupMdi();

// Where MDI children live: the main window's MDI area (registered by the main window).
void definirAreaMdi(QMdiArea* area);
QMdiArea* areaMdi();

// Base of every working window: an MDI child of the main window or a modal dialog; frees itself
// when closed as MDI child; clears its fields when shown; Enter moves to the next field; a tile
// stands in for it while minimised; its title-bar popup opens the framework's windows.
class TfMdiChild : public QWidget
{
    Q_OBJECT
public:
    explicit TfMdiChild(QWidget* dono = nullptr, const QString& caminhoTela = {});
    ~TfMdiChild() override;

    QString CaminhoTela;
    QString FormularioReport;

    bool EmModal() const { return m_emModal; }
    // Shows the window as an MDI child of the main window (bringing it to the front when it is
    // already there). Without an MDI area it shows as an ordinary window.
    void MostrarMdi();
    // The sub-window that frames it while it is an MDI child.
    QMdiSubWindow* subJanela() const { return m_subJanela; }

    // Shows the window as a modal dialog (no minimise icon) and returns its modal result.
    int ShowModal();
    int ModalResult() const { return m_modalResult; }
    // Closes a modal dialog with this result (or the MDI child).
    void FecharComResultado(int resultado);

    bool FilialPreenchida();
    void LimparCampos();
    void AplicarFiliaisAutorizadas();

    // The title-bar popup (built once); shown by cpbLogSisClick.
    QMenu* pmMenu() const { return m_pmMenu; }
    void cpbLogSisClick(); // sets the items' visibility, then pops the menu up at the mouse
    void atualizarVisibilidadePopup();

    // Minimising: a tile takes the window's place (not for modal dialogs).
    void Minimizar();
    // Shows the window again at its old bounds without running its show handler.
    void RestaurarDeSubstituto(const QRect& posicao);
    TfrmFormJanelaMinimizada* substituto() const { return m_substituto; }

    // Hooks of the descendants, run by the base at the moments the suite's windows have them.
    virtual void FormShow();
    virtual void FormClose();

    static void OrganizarMinimizadas();

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    bool event(QEvent* evento) override;

    // Enter handling, seen before the focused control (the window's key preview).
    bool FormKeyPress(QWidget* focado, int tecla);

    // Runs an event handler; what it throws goes to the application's error report and the
    // window stays open. One copy for every working window.
    template <typename F> void protegido(F&& tratador)
    {
        try {
            tratador();
        } catch (const std::exception& erro) {
            relatarErro(erro);
        }
    }

private:
    void montarPopup();
    void vigiarTeclas(QObject* raiz);
    void vigiarObjeto(QObject* objeto);
    // A child that joined the window or one of its controls, with whatever it brought along.
    void vigiarNovo(QObject* filho);
    bool deOutraJanela(const QObject* objeto) const;

    bool m_emModal = false;
    bool m_vigiando = false; // Enter is watched in the controls (from the first show)
    bool m_minimizando = false;
    bool m_onShowAtivo = true;
    int m_modalResult = 0;
    QEventLoop* m_laco = nullptr;
    QMdiSubWindow* m_subJanela = nullptr;
    QPointer<TfrmFormJanelaMinimizada> m_substituto;
    QMenu* m_pmMenu = nullptr;
    QAction* m_log1 = nullptr;
    QAction* m_mmParametro = nullptr;
    QAction* m_mmCriarRedmine = nullptr;
    QAction* m_gerenciadorRelatorios = nullptr;
    QAction* m_mmTicket = nullptr;
    QAction* m_criar1 = nullptr;
    QAction* m_consultar1 = nullptr;
};

} // namespace zelt
