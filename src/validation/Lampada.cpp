/*
 * Paints a round lamp whose colour depends on one flag, shaded to look lit from above left.
 * setLigada repaints only when the flag actually changes, and paintEvent redraws from cor() each
 * time.
 */
#include "validation/Lampada.h"

#include <QPainter>
#include <QRadialGradient>

namespace zelt {

Lampada::Lampada(QWidget* pai) : QWidget(pai)
{
    // Being fixed, the layout keeps the lamp at sizeHint's 18 x 18 instead of stretching it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Lampada::setLigada(bool ligada)
{
    // Setting the same state again returns without scheduling a repaint.
    if (m_ligada == ligada)
        return;
    m_ligada = ligada;
    update();
}

QColor Lampada::cor() const
{
    return m_ligada ? QColor(0, 255, 0) : QColor(255, 0, 0);
}

QSize Lampada::sizeHint() const
{
    return {18, 18};
}

void Lampada::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    // Taking one less than the shorter side on each side leaves room for the 1-pixel outline. At
    // 18 x 18 this gives a 16-pixel ball at (1, 1), and the highlight centre sits 3.2 pixels up
    // and left of the ball's centre.
    const qreal lado = qMin(width(), height()) - 2;
    const QRectF bola((width() - lado) / 2, (height() - lado) / 2, lado, lado);
    // A highlight up and to the left makes it read as a lamp, not a flat dot.
    QRadialGradient brilho(bola.center() - QPointF(lado / 5, lado / 5), lado * 0.7);
    brilho.setColorAt(0, cor().lighter(170));
    brilho.setColorAt(0.6, cor());
    brilho.setColorAt(1, cor().darker(150));
    pintor.setPen(QPen(cor().darker(220), 1));
    pintor.setBrush(brilho);
    pintor.drawEllipse(bola);
}

} // namespace zelt
