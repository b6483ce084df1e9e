#pragma once

#include "mdi/TfMdiChild.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMenuBar;
class QMenu;
class QStatusBar;

namespace zelt {

class TfMdiChild;

// The utility's MDI frame: the "Sistema" menu opens the backup and validation windows (each at
// most once), the status bar shows version, database and user, and creating it builds the
// session's database layer.
class TfrmPrincipal : public QMainWindow
{
    Q_OBJECT
public:
    using FabricaJanela = std::function<TfMdiChild*(QWidget* dono)>;
    // How the two child windows are made; an item without a factory is disabled.
    static void definirFabricas(FabricaJanela backup, FabricaJanela validacao);
    // Applies the signed-in user's menu permissions (installed by the access layer).
    static void definirAplicadorPermissoes(std::function<void(QMenuBar*)> aplicador);

    explicit TfrmPrincipal(QWidget* dono = nullptr);
    ~TfrmPrincipal() override;

    QMdiArea* areaMdi() const { return m_area; }
    QMenuBar* MM_Menu() const;
    QLabel* painelStatus(int indice) const;
    QLabel* imgFundo() const { return m_imgFundo; }
    QLabel* imgLogoMod() const { return m_imgLogoMod; }

    void FormShow();
    void LayoutFiguras();
    void Sair1Click();
    void CpiadeSegurana1Click();
    void ValidaoCpiadeSeguranaBackup1Click();

    // The open child windows (empty until first opened, emptied when they close).
    TfMdiChild* janelaBackup() const { return m_backup; }
    TfMdiChild* janelaValidacao() const { return m_validacao; }

    // "  Versão : " and the program file's modification time.
    static QString textoVersao(const QString& arquivoPrograma);

protected:
    void showEvent(QShowEvent* evento) override;
    // A working window may refuse to close (a backup under way whose operator said no): then
    // the program stays open.
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void abrirFilha(QPointer<TfMdiChild>& referencia, const FabricaJanela& fabrica);
    void FormCreate();

    QMdiArea* m_area;
    QLabel* m_imgFundo;
    QLabel* m_imgLogoMod;
    QList<QLabel*> m_paineis;
    QAction* m_backupAcao = nullptr;
    QAction* m_validacaoAcao = nullptr;
    QPointer<TfMdiChild> m_backup;
    QPointer<TfMdiChild> m_validacao;
};

} // namespace zelt
