/*
 * Implements the main MDI frame. The factories and the permission applier live in one
 * function-local registry that must be filled before any frame is built: the constructor reads it
 * to enable the menu items, and FormShow reads it to apply permissions. Construction builds the
 * menu, status bar and background images, registers the MDI area, and then creates the session's
 * connections and data modules. The first non-spontaneous show fills the status panels and places
 * the images, and each later resize of the window or viewport places them again.
 */
#include "app/TfrmPrincipal.h"

#include "app/FigurasPrincipal.h"
#include "config/TSistema.h"
#include "config/UsuarioSuporte.h"
#include "mdi/TfMdiChild.h"
#include "widgets/AplicacaoZelt.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>

namespace zelt {

namespace {

// Holds the registered callbacks; an empty std::function means that feature was not registered.
struct Fabricas
{
    TfrmPrincipal::FabricaJanela backup;
    TfrmPrincipal::FabricaJanela validacao;
    std::function<void(QMenuBar*)> permissoes;
};

Fabricas& fabricas()
{
    // Created on first use, so it exists whenever a static setter or the constructor reaches it.
    static Fabricas registradas;
    return registradas;
}

} // namespace

void TfrmPrincipal::definirFabricas(FabricaJanela backup, FabricaJanela validacao)
{
    fabricas().backup = std::move(backup);
    fabricas().validacao = std::move(validacao);
}

void TfrmPrincipal::definirAplicadorPermissoes(std::function<void(QMenuBar*)> aplicador)
{
    fabricas().permissoes = std::move(aplicador);
}

QString TfrmPrincipal::textoVersao(const QString& arquivoPrograma)
{
    // Shows the program file's last modification time, formatted as day/month/year and
    // hours:minutes.
    const QDateTime modificado = QFileInfo(arquivoPrograma).lastModified();
    return QStringLiteral("  Versão : ") +
           modificado.toString(QStringLiteral("dd/MM/yyyy - hh:mm"));
}

TfrmPrincipal::TfrmPrincipal(QWidget* dono)
    : QMainWindow(dono), m_area(new QMdiArea(this)), m_imgFundo(new QLabel(m_area->viewport())),
      m_imgLogoMod(new QLabel(m_area->viewport()))
{
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("Zelt Backup - Norvik Sistemas"));
    resize(1213, 750);
    // Centres the window on the primary screen's available area; without a screen, the window
    // keeps its default position.
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    m_area->setObjectName(QStringLiteral("areaMdi"));
    m_area->setBackground(Qt::white);
    setCentralWidget(m_area);
    // The viewport is watched so the images follow its size even when only the MDI area changes
    // size.
    m_area->viewport()->installEventFilter(this);

    m_imgFundo->setObjectName(QStringLiteral("imgFundo"));
    m_imgFundo->setPixmap(figuraFundoPrincipal());
    m_imgFundo->setFixedSize(505, 503);
    // The images are children of the viewport and let mouse clicks through; lower() keeps them
    // beneath the MDI subwindows.
    m_imgFundo->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_imgLogoMod->setObjectName(QStringLiteral("imgLogoMod"));
    m_imgLogoMod->setPixmap(figuraLogoPrincipal());
    m_imgLogoMod->setFixedSize(357, 86);
    m_imgLogoMod->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_imgFundo->lower();
    m_imgLogoMod->lower();

    QMenuBar* menu = menuBar();
    menu->setObjectName(QStringLiteral("MM_Menu"));
    QMenu* sistema = menu->addMenu(QStringLiteral("Sistema"));
    sistema->setObjectName(QStringLiteral("menSistema"));
    sistema->menuAction()->setObjectName(QStringLiteral("menSistema"));
    sistema->menuAction()->setProperty("Hint", QStringLiteral("99"));
    auto comando = [&](const char* nome, const QString& texto) {
        QAction* acao = sistema->addAction(texto);
        acao->setObjectName(QString::fromLatin1(nome));
        acao->setProperty("Tag", 555);
        acao->setProperty("Hint", QStringLiteral("99"));
        return acao;
    };
    m_backupAcao = comando("CpiadeSegurana1", QStringLiteral("Cópia de Segurança (Backup)"));
    m_validacaoAcao = comando("ValidaoCpiadeSeguranaBackup1",
                              QStringLiteral("Validação Cópia de Segurança (Backup)"));
    sistema->addSeparator()->setObjectName(QStringLiteral("N4"));
    QAction* sair = comando("Sair1", QStringLiteral("Sair do Sistema"));
    sair->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(m_backupAcao, &QAction::triggered, this, &TfrmPrincipal::CpiadeSegurana1Click);
    connect(m_validacaoAcao, &QAction::triggered, this,
            &TfrmPrincipal::ValidaoCpiadeSeguranaBackup1Click);
    connect(sair, &QAction::triggered, this, &TfrmPrincipal::Sair1Click);
    // The enabled state is fixed here, so factories registered after construction leave these
    // items disabled.
    m_backupAcao->setEnabled(bool(fabricas().backup));
    m_validacaoAcao->setEnabled(bool(fabricas().validacao));

    QStatusBar* barra = statusBar();
    barra->setObjectName(QStringLiteral("stbCalcados"));
    // Four panels: in FormShow, panel 0 gets the version, panel 2 the database and panel 3 the
    // user. Only the last, 50-pixel panel gets stretch 1, so it absorbs any extra width.
    for (int largura : {240, 90, 480, 50}) {
        auto* painel = new QLabel(barra);
        painel->setMinimumWidth(largura);
        painel->setFrameShape(QFrame::Panel);
        painel->setFrameShadow(QFrame::Sunken);
        barra->addWidget(painel, largura == 50 ? 1 : 0);
        m_paineis << painel;
    }
    // Registers this area with the MDI framework; the destructor undoes this only if no other
    // frame has replaced it.
    definirAreaMdi(m_area);
    FormCreate();
}

TfrmPrincipal::~TfrmPrincipal()
{
    if (zelt::areaMdi() == m_area)
        definirAreaMdi(nullptr);
}

void TfrmPrincipal::FormCreate()
{
    TSistema& sistema = SistemaAtual();
    // Connections are created and configured before the data modules that use them.
    sistema.CriarConexoes();
    sistema.ConfigurarConexoes();
    sistema.CriarDataModules();
    sistema.FormPrincipal = this;
}

QMenuBar* TfrmPrincipal::MM_Menu() const
{
    return menuBar();
}

QLabel* TfrmPrincipal::painelStatus(int indice) const
{
    // QList::value gives nullptr for an index outside 0..3 instead of failing.
    return m_paineis.value(indice);
}

void TfrmPrincipal::showEvent(QShowEvent* evento)
{
    QMainWindow::showEvent(evento);
    // Shows that come from the window system, such as restoring a minimised window, do not run
    // FormShow again.
    if (evento->spontaneous())
        return;
    try {
        FormShow();
    } catch (const std::exception& erro) {
        relatarErro(erro); // the window stays open
    }
}

void TfrmPrincipal::FormShow()
{
    TSistema& sistema = SistemaAtual();
    sistema.CarregarNomeEmpresa();
    m_paineis[0]->setText(textoVersao(QCoreApplication::applicationFilePath()));
    m_paineis[2]->setText(sistema.BancoPrincipal);
    m_paineis[3]->setText(QStringLiteral("Usuário: ") + sistema.Usuario);
    // Support users keep every menu item; all other users get the registered permission applier,
    // if there is one.
    if (!ehUsuarioSuporte(sistema.Usuario) && fabricas().permissoes)
        fabricas().permissoes(menuBar());
    LayoutFiguras();
}

void TfrmPrincipal::resizeEvent(QResizeEvent* evento)
{
    QMainWindow::resizeEvent(evento);
    LayoutFiguras();
}

bool TfrmPrincipal::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == m_area->viewport() && evento->type() == QEvent::Resize)
        LayoutFiguras();
    return QMainWindow::eventFilter(objeto, evento);
}

void TfrmPrincipal::LayoutFiguras()
{
    // Nothing is placed while the window is hidden; the first showEvent runs FormShow, which
    // places the images.
    if (!isVisible())
        return;
    const QSize cliente = m_area->viewport()->size();
    // Example: a 1000x600 viewport puts the 357x86 logo at (628, 484), which is 15 pixels from the
    // right and 30 from the bottom, and the 505x503 background at (247, 48). A viewport smaller
    // than an image gives negative coordinates.
    m_imgLogoMod->move(cliente.width() - m_imgLogoMod->width() - 15,
                       cliente.height() - m_imgLogoMod->height() - 30);
    m_imgFundo->move((cliente.width() - m_imgFundo->width()) / 2,
                     (cliente.height() - m_imgFundo->height()) / 2);
}

void TfrmPrincipal::abrirFilha(QPointer<TfMdiChild>& referencia, const FabricaJanela& fabrica)
{
    if (!fabrica)
        return;
    // An existing child is shown again instead of a second one being made; the QPointer empties
    // when the child is destroyed.
    if (!referencia)
        referencia = fabrica(this);
    referencia->MostrarMdi();
    // The subwindow is pulled to the top edge while keeping its horizontal position.
    if (QMdiSubWindow* sub = referencia->subJanela())
        sub->move(sub->x(), 0);
}

void TfrmPrincipal::CpiadeSegurana1Click()
{
    abrirFilha(m_backup, fabricas().backup);
}

void TfrmPrincipal::ValidaoCpiadeSeguranaBackup1Click()
{
    abrirFilha(m_validacao, fabricas().validacao);
}

void TfrmPrincipal::closeEvent(QCloseEvent* evento)
{
    for (QMdiSubWindow* sub : m_area->subWindowList()) {
        // Subwindows that closed before the refusing one stay closed.
        if (!sub->close()) {
            evento->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(evento);
}

void TfrmPrincipal::Sair1Click()
{
    close();
}

} // namespace zelt
