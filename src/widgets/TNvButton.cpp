/*
 * Draws the picture and caption itself whenever the button has an image list or an icon of its
 * own, and otherwise falls back on QPushButton entirely. The picture comes from an action name
 * resolved to a list position, else from a raw list position, else from the icon. SetAction,
 * SetImageList and SetImageIndex keep m_indiceResolvido and m_imageIndex in step, and ImagemAtual
 * prefers the resolved position. Every setter ends in alterado(), which asks for a new size and a
 * repaint. Placing the picture and the caption is left to CalcularLayoutBotao, and drawing the
 * caption to DesenharLegendaBotao.
 */
#include "widgets/TNvButton.h"

#include "widgets/EfeitosImagem.h"
#include "widgets/TNvImageList.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <algorithm>

namespace zelt {

TNvButton::TNvButton(QWidget* pai) : QPushButton(pai) {}

TNvButton::TNvButton(const QString& caption, TNvImageList* lista, const QString& acao, QWidget* pai)
    : QPushButton(caption, pai)
{
    SetImageList(lista);
    SetAction(acao);
}

TNvButton::~TNvButton() = default;

void TNvButton::SetAction(const QString& acao)
{
    // Without a list nothing resolves, so the name is kept as given and m_indiceResolvido becomes
    // -1.
    const int indice = m_imageList ? m_imageList->IndexOfAction(acao) : -1;
    if (indice >= 0) {
        m_action = TNvImageItem::NormalizarAcao(acao);
        // A name that resolves overrides any position set earlier.
        m_imageIndex = -1;
    } else {
        // When the name does not resolve, m_imageIndex is left as it was, so a position chosen
        // before still shows.
        m_action = acao;
    }
    m_indiceResolvido = indice;
    alterado();
}

void TNvButton::SetImageList(TNvImageList* lista)
{
    m_imageList = lista;
    // The stored name is resolved again against the new list. For example, "Gravar" is kept as
    // typed while there is no list, and it becomes "GRAVAR" with a picture once a list holding
    // that action arrives.
    if (!m_action.isEmpty())
        SetAction(m_action);
    else if (m_imageIndex >= 0)
        SetImageIndex(m_imageIndex);
    alterado();
}

void TNvButton::SetImageIndex(int indice)
{
    // Any negative index collapses to -1, the value for none.
    indice = std::max(indice, -1);
    if (m_imageList && m_imageList->IndiceValido(indice)) {
        const QString acao = m_imageList->Images()[indice].Action();
        // An item that has an action name is selected through SetAction, so the name is stored
        // rather than the position.
        if (!acao.isEmpty()) {
            SetAction(acao);
            // Keeps ImageIndex at -1 once the choice has become an action.
            m_imageIndex = -1;
            alterado();
            return;
        }
    }
    m_imageIndex = indice;
    alterado();
}

void TNvButton::SetIcon(const QImage& imagem)
{
    m_icon = imagem;
    alterado();
}

void TNvButton::SetLayout(TButtonLayout layout)
{
    m_layout = layout;
    alterado();
}

void TNvButton::SetMargin(int margem)
{
    m_margin = margem;
    alterado();
}

void TNvButton::SetSpacing(int espacamento)
{
    m_spacing = espacamento;
    alterado();
}

void TNvButton::alterado()
{
    updateGeometry();
    update();
}

bool TNvButton::desenhoProprio() const
{
    // Custom drawing starts as soon as a list is set, even when the list yields no picture; an
    // icon counts only when it has width.
    return m_imageList || m_icon.width() > 0;
}

QSize TNvButton::areaImagem() const
{
    // The list's cell size is reserved whatever the size of the picture itself.
    if (m_imageList)
        return {m_imageList->Width(), m_imageList->Height()};
    if (m_icon.width() > 0)
        return m_icon.size();
    return {0, 0};
}

QSize TNvButton::tamanhoTexto() const
{
    if (text().isEmpty())
        return {0, 0};
    // With TextShowMnemonic, "&Gravar" is measured without its ampersand.
    return fontMetrics().size(Qt::TextShowMnemonic, text());
}

QImage TNvButton::ImagemAtual() const
{
    if (!m_imageList)
        return m_icon;
    // A resolved action picture is greyed when the button is disabled, using that item's
    // DisableContrast.
    if (m_imageList->IndiceValido(m_indiceResolvido)) {
        const TNvImageItem& item = m_imageList->Images()[m_indiceResolvido];
        if (isEnabled())
            return item.Image();
        return ImagemDesabilitada(item.Image(), item.DisableContrast());
    }
    // A picture chosen by position is shown as it is, also when disabled.
    if (m_imageList->IndiceValido(m_imageIndex)) {
        const QImage& imagem = m_imageList->Images()[m_imageIndex].Image();
        if (imagem.width() > 0)
            return imagem;
    }
    // Null when nothing matches; paintEvent then draws only the caption.
    return {};
}

QSize TNvButton::sizeHint() const
{
    if (!desenhoProprio())
        return QPushButton::sizeHint();
    ensurePolished();
    const QSize imagem = areaImagem();
    const QSize texto = tamanhoTexto();
    const bool horizontal =
        m_layout == TButtonLayout::blGlyphLeft || m_layout == TButtonLayout::blGlyphRight;
    // Spacing below 4 is raised to 4, and it applies only when there is both a picture and a
    // caption. For example, spacing 2 with a 16x16 list and a 40x14 caption gives a content width
    // of 0+16+4+40 = 60 at the default margin of -1.
    const int espaco = imagem.width() > 0 && texto.width() > 0 ? std::max(m_spacing, 4) : 0;
    const int margem = std::max(m_margin, 0);
    QSize conteudo = horizontal ? QSize(margem + imagem.width() + espaco + texto.width(),
                                        std::max(imagem.height(), texto.height()))
                                : QSize(std::max(imagem.width(), texto.width()),
                                        margem + imagem.height() + espaco + texto.height());
    QStyleOptionButton opcao;
    initStyleOption(&opcao);
    // The style adds its bevel and padding around the content size.
    return style()->sizeFromContents(QStyle::CT_PushButton, &opcao, conteudo, this);
}

QSize TNvButton::minimumSizeHint() const
{
    // The button never reports that it can shrink below the content it draws.
    return desenhoProprio() ? sizeHint() : QPushButton::minimumSizeHint();
}

void TNvButton::paintEvent(QPaintEvent* evento)
{
    if (!desenhoProprio()) {
        QPushButton::paintEvent(evento);
        return;
    }
    QStylePainter pintor(this);
    QStyleOptionButton opcao;
    initStyleOption(&opcao);
    // The style draws only the bevel; text and icon are cleared so that they are not drawn twice.
    opcao.text.clear();
    opcao.icon = QIcon();
    pintor.drawControl(QStyle::CE_PushButtonBevel, opcao);

    QRect cliente = style()->subElementRect(QStyle::SE_PushButtonContents, &opcao, this);
    // Pressed or checked contents shift by the style's own amounts, as a native button's do.
    if (opcao.state & (QStyle::State_Sunken | QStyle::State_On)) {
        cliente.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &opcao, this),
                          style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &opcao, this));
    }
    const PosicoesBotao posicoes =
        CalcularLayoutBotao(cliente, areaImagem(), tamanhoTexto(), m_layout, m_margin, m_spacing,
                            layoutDirection() == Qt::RightToLeft);

    const QImage imagem = ImagemAtual();
    if (!imagem.isNull()) {
        // A picture of another size than the area is centred on it, not scaled.
        QRect destino(QPoint(), imagem.size());
        destino.moveCenter(posicoes.imagem.center());
        pintor.drawImage(destino.topLeft(), imagem);
    }

    if (!text().isEmpty()) {
        int alinhamento = Qt::AlignCenter | Qt::TextShowMnemonic;
        // When the style does not underline shortcuts, the mnemonic underline is hidden as well.
        if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &opcao, this))
            alinhamento |= Qt::TextHideMnemonic;
        DesenharLegendaBotao(pintor, posicoes.texto, alinhamento, text(), isEnabled(), palette());
    }

    // The focus frame is drawn last, so it lies over the picture and the caption.
    if (opcao.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect foco;
        foco.initFrom(this);
        foco.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &opcao, this);
        pintor.drawPrimitive(QStyle::PE_FrameFocusRect, foco);
    }
}

} // namespace zelt
