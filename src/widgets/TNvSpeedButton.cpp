/*
 * Gives a flat tool button that has a picture of its own custom sizing and drawing for that
 * picture and its caption; with no picture it behaves as a plain QToolButton. Sizes come from the
 * picture's device-independent size, so a high-density picture takes the same room as an ordinary
 * one. Placing the picture and the caption is left to CalcularLayoutBotao, and drawing the caption
 * to DesenharLegendaBotao.
 */
#include "widgets/TNvSpeedButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace zelt {

TNvSpeedButton::TNvSpeedButton(QWidget* pai) : QToolButton(pai)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void TNvSpeedButton::SetIcon(const QImage& imagem)
{
    m_icon = imagem;
    updateGeometry();
    update();
}

void TNvSpeedButton::SetLayout(TButtonLayout layout)
{
    m_layout = layout;
    updateGeometry();
    update();
}

QSize TNvSpeedButton::tamanhoTexto() const
{
    return text().isEmpty() ? QSize() : fontMetrics().size(Qt::TextShowMnemonic, text());
}

QSize TNvSpeedButton::sizeHint() const
{
    if (m_icon.isNull())
        return QToolButton::sizeHint();
    const QSize imagem = m_icon.deviceIndependentSize().toSize();
    const QSize texto = tamanhoTexto();
    const bool lado = m_layout == TButtonLayout::blGlyphLeft ||
                      m_layout == TButtonLayout::blGlyphRight;
    // Spacing is added only when there is a caption. For example, a 16x16 picture beside a 30x14
    // caption with spacing 4 gives 50x16, and 60x24 after the fixed 10x8 padding.
    const int folga = texto.isEmpty() ? 0 : m_spacing;
    QSize conteudo = lado ? QSize(imagem.width() + folga + texto.width(),
                                  qMax(imagem.height(), texto.height()))
                          : QSize(qMax(imagem.width(), texto.width()),
                                  imagem.height() + folga + texto.height());
    return conteudo + QSize(10, 8);
}

void TNvSpeedButton::paintEvent(QPaintEvent* evento)
{
    if (m_icon.isNull()) {
        QToolButton::paintEvent(evento);
        return;
    }
    QStylePainter pintor(this);
    QStyleOptionToolButton opcao;
    initStyleOption(&opcao);
    opcao.text.clear();
    opcao.icon = QIcon();
    pintor.drawComplexControl(QStyle::CC_ToolButton, opcao);

    // A fixed 3-pixel inset takes the place of the style's contents rectangle.
    QRect cliente = rect().adjusted(3, 3, -3, -3);
    // Pressed or checked contents shift one pixel right and down.
    if (opcao.state & (QStyle::State_Sunken | QStyle::State_On))
        cliente.translate(1, 1);
    const PosicoesBotao posicoes =
        CalcularLayoutBotao(cliente, m_icon.deviceIndependentSize().toSize(), tamanhoTexto(),
                            m_layout, -1, text().isEmpty() ? 0 : m_spacing,
                            layoutDirection() == Qt::RightToLeft);
    // Full colour in every state: the picture says what the button does, enabled or not.
    QRect destino(QPoint(), m_icon.deviceIndependentSize().toSize());
    destino.moveCenter(posicoes.imagem.center());
    // The picture is drawn into its device-independent rectangle, so it keeps its logical size
    // whatever its pixel ratio.
    pintor.drawImage(destino, m_icon);

    if (!text().isEmpty()) {
        const int alinhamento = Qt::AlignCenter | Qt::TextShowMnemonic;
        DesenharLegendaBotao(pintor, posicoes.texto, alinhamento, text(), isEnabled(), palette());
    }
}

} // namespace zelt
