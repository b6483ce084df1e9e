/*
 * Draws and runs the tile that stands in for a minimised working window: a blue band with the
 * title and the window's icon, in its own frameless MDI sub-window. Hover over any of its labels
 * switches the band to the highlighted look; a click on the top label or a double click shows the
 * window again at its old bounds and closes the tile. An application-wide filter follows whether
 * F4 is held, so a close made with the keyboard is refused unless the tile is closing itself.
 */
#include "mdi/TfrmFormJanelaMinimizada.h"

#include "framework/Mensagens.h"
#include "mdi/TagJanela.h"
#include "mdi/TfMdiChild.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>

namespace zelt {

namespace {

// Records F4 as held from its press until its release, across the whole application; it never
// consumes an event.
class VigiaF4 : public QObject
{
public:
    bool pressionada = false;
    bool eventFilter(QObject*, QEvent* evento) override
    {
        // ShortcutOverride counts as a press too, because a key that matches a shortcut can be
        // delivered as that event instead of a KeyPress.
        if (evento->type() == QEvent::KeyPress || evento->type() == QEvent::ShortcutOverride ||
            evento->type() == QEvent::KeyRelease) {
            auto* tecla = static_cast<QKeyEvent*>(evento);
            // Auto-repeat is ignored, so holding the key does not toggle the flag.
            if (tecla->key() == Qt::Key_F4 && !tecla->isAutoRepeat())
                pressionada = evento->type() != QEvent::KeyRelease;
        }
        return false;
    }
};

VigiaF4* vigiaF4()
{
    // Created and installed once, on the first call; if no application object exists yet, the
    // filter is never installed and the flag stays false.
    static VigiaF4* vigia = [] {
        auto* novo = new VigiaF4;
        if (qApp)
            qApp->installEventFilter(novo);
        return novo;
    }();
    return vigia;
}

// The tile's two backgrounds: a blue band, brighter when the mouse is over it.
QPixmap fundo(const QColor& cor)
{
    // Same size as the tile, 296 by 38, with a vertical gradient from a 40% lighter shade at the
    // top to the given colour at the bottom and a darker one-pixel border.
    QPixmap figura(296, 38);
    QPainter pintor(&figura);
    QLinearGradient gradiente(0, 0, 0, 38);
    gradiente.setColorAt(0, cor.lighter(140));
    gradiente.setColorAt(1, cor);
    pintor.fillRect(figura.rect(), gradiente);
    pintor.setPen(cor.darker(150));
    pintor.drawRect(figura.rect().adjusted(0, 0, -1, -1));
    return figura;
}

} // namespace

bool teclaF4Pressionada()
{
    return vigiaF4()->pressionada;
}

TfrmFormJanelaMinimizada::TfrmFormJanelaMinimizada(TfMdiChild* janela)
    : QWidget(nullptr), JanelaOriginal(janela), m_imgFundo(new QLabel(this)),
      m_lbLegenda(new QLabel(this)), m_nvImage1(new QLabel(this)), m_imgTrigger(new QLabel(this))
{
    // Makes sure the F4 filter is installed before this tile can receive a close.
    vigiaF4();
    setObjectName(QStringLiteral("frmFormJanelaMinimizada"));
    // The tag is what OrganizarMinimizadas looks for when stacking tiles.
    definirTag(this, kTagSubstituto);
    setFixedSize(296, 38);
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, Qt::white);
    setPalette(paleta);

    m_figuraRealcada = fundo(corRealcada());
    m_figuraNormal = fundo(corNormal());
    m_imgFundo->setObjectName(QStringLiteral("imgFundo"));
    m_imgFundo->setGeometry(rect());
    m_imgFundo->setPixmap(m_figuraNormal);

    m_lbLegenda->setObjectName(QStringLiteral("lbLegenda"));
    m_lbLegenda->move(9, 12);
    m_lbLegenda->setAutoFillBackground(true);
    QFont negrito = m_lbLegenda->font();
    negrito.setBold(true);
    m_lbLegenda->setFont(negrito);
    // Sets the legend's normal colours before the first paint.
    realcar(false);

    m_nvImage1->setObjectName(QStringLiteral("NvImage1"));
    m_nvImage1->setGeometry(263, 5, 24, 24);
    if (janela)
        m_nvImage1->setPixmap(janela->windowIcon().pixmap(24, 24));

    m_imgTrigger->setObjectName(QStringLiteral("imgTrigger"));
    // The transparent top label covers the whole tile, so it receives the clicks and the hover.
    m_imgTrigger->setGeometry(rect());
    m_imgTrigger->setCursor(Qt::PointingHandCursor);
    m_imgTrigger->setAttribute(Qt::WA_Hover);
    m_imgTrigger->installEventFilter(this);
    m_imgFundo->installEventFilter(this);
    m_lbLegenda->installEventFilter(this);
    m_imgTrigger->raise();

    // The tile goes with the window it stands for.
    if (janela)
        connect(janela, &QObject::destroyed, this, [this] { fecharSemPerguntar(); });
}

TfrmFormJanelaMinimizada::~TfrmFormJanelaMinimizada() = default;

void TfrmFormJanelaMinimizada::DefinirLegenda(const QString& texto)
{
    // Titles over 40 characters are cut to their first 40 followed by "...", for example a
    // 45-character title becomes 43 characters.
    m_legenda = texto.size() > 40 ? texto.left(40) + QStringLiteral("...") : texto;
    m_lbLegenda->setText(m_legenda);
    m_lbLegenda->adjustSize();
}

void TfrmFormJanelaMinimizada::realcar(bool ligar)
{
    m_realcado = ligar;
    m_imgFundo->setPixmap(ligar ? m_figuraRealcada : m_figuraNormal);
    QPalette paleta = m_lbLegenda->palette();
    paleta.setColor(QPalette::Window, ligar ? corRealcada() : corNormal());
    paleta.setColor(QPalette::WindowText, Qt::white);
    m_lbLegenda->setPalette(paleta);
}

void TfrmFormJanelaMinimizada::Mostrar()
{
    QMdiArea* area = areaMdi();
    if (!area) {
        show();
        return;
    }
    // A frameless sub-window exactly the tile's size; it deletes itself, and the tile with it,
    // when closed.
    m_sub = new QMdiSubWindow;
    m_sub->setWidget(this);
    m_sub->setAttribute(Qt::WA_DeleteOnClose);
    m_sub->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    area->addSubWindow(m_sub);
    m_sub->resize(296, 38);
    m_sub->show();
}

bool TfrmFormJanelaMinimizada::eventFilter(QObject* objeto, QEvent* evento)
{
    switch (evento->type()) {
    case QEvent::Enter:
    case QEvent::HoverEnter:
        if (!m_realcado)
            realcar(true);
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        if (m_realcado)
            realcar(false);
        break;
    case QEvent::MouseButtonRelease:
        // A release restores only when it comes from the top label.
        if (objeto == m_imgTrigger) {
            RestaurarJanela();
            return true;
        }
        break;
    case QEvent::MouseButtonDblClick:
        RestaurarJanela();
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(objeto, evento);
}

void TfrmFormJanelaMinimizada::mouseDoubleClickEvent(QMouseEvent*)
{
    RestaurarJanela();
}

void TfrmFormJanelaMinimizada::RestaurarJanela()
{
    // Guards against a second restore, for example the release and then the double click of the
    // same gesture.
    if (m_restaurando)
        return;
    m_restaurando = true;
    if (JanelaOriginal)
        JanelaOriginal->RestaurarDeSubstituto(PosicaoOriginal);
    fecharSemPerguntar();
}

void TfrmFormJanelaMinimizada::fecharSemPerguntar()
{
    // Set before closing so FormCloseQuery skips the F4 check.
    m_restaurando = true;
    if (m_sub)
        m_sub->close();
    else
        close();
    // The closed sub-window is hidden by now, so the remaining tiles close the gap it left.
    TfMdiChild::OrganizarMinimizadas();
}

bool TfrmFormJanelaMinimizada::FormCloseQuery()
{
    // A close made while F4 is held, such as the MDI area's keyboard close, is refused unless the
    // tile is closing itself.
    if (!m_restaurando && teclaF4Pressionada()) {
        DialogoPadrao(TipoMensagem::Erro, QStringLiteral("Erro"),
                      QStringLiteral("Utilize as opções de Fechar da Tela Minimizada."));
        return false;
    }
    return true;
}

void TfrmFormJanelaMinimizada::closeEvent(QCloseEvent* evento)
{
    if (!FormCloseQuery()) {
        evento->ignore();
        return;
    }
    QWidget::closeEvent(evento);
}

} // namespace zelt
