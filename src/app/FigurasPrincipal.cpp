/*
 * Draws the main window's emblem and logo into transparent pixmaps with QPainter, both using the
 * same stacked-drum helper in the program's blue. The emblem layers a faint disc, the drum and a
 * shield with a white check mark, each at its own opacity, and the logo adds two lines of text
 * beside a small drum.
 */
#include "app/FigurasPrincipal.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace zelt {

namespace {

// A database drum: the picture of what this program keeps safe.
void desenharCilindro(QPainter& p, const QRectF& area, const QColor& cor)
{
    // Lids are 18% of the height; e.g. for the emblem's 250-pixel area that is 45, leaving
    // (250-45)/3 ≈ 68.3 per band.
    const qreal elipse = area.height() * 0.18;
    // Bands are painted bottom first, so the lower ellipse of each higher band covers the lid of
    // the band below it.
    for (int camada = 2; camada >= 0; --camada) {
        const qreal topo = area.top() + camada * (area.height() - elipse) / 3.0;
        const QRectF corpo(area.left(), topo + elipse / 2, area.width(), (area.height() - elipse) / 3.0);
        QLinearGradient g(corpo.topLeft(), corpo.topRight());
        g.setColorAt(0, cor.darker(115));
        g.setColorAt(0.5, cor.lighter(115));
        g.setColorAt(1, cor.darker(125));
        p.setBrush(g);
        p.setPen(QPen(cor.darker(140), 2));
        p.drawRect(corpo);
        p.drawEllipse(QRectF(corpo.left(), corpo.bottom() - elipse / 2, corpo.width(), elipse));
        p.setBrush(cor.lighter(130));
        p.drawEllipse(QRectF(corpo.left(), corpo.top() - elipse / 2, corpo.width(), elipse));
    }
}

} // namespace

QPixmap figuraFundoPrincipal()
{
    QPixmap figura(505, 503);
    figura.fill(Qt::transparent);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    // Opacity applies to each later drawing, so the disc, the drum and the shield get 0.10, 0.22
    // and 0.30 in turn.
    p.setOpacity(0.10);
    p.setBrush(QColor(65, 131, 251));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(12, 10, 481, 481));
    p.setOpacity(0.22);
    desenharCilindro(p, QRectF(150, 110, 205, 250), QColor(65, 131, 251));
    // The shield of a kept copy.
    QPainterPath escudo;
    escudo.moveTo(300, 280);
    escudo.lineTo(380, 305);
    escudo.cubicTo(380, 380, 345, 420, 300, 440);
    escudo.cubicTo(255, 420, 220, 380, 220, 305);
    escudo.closeSubpath();
    p.setOpacity(0.30);
    p.setBrush(QColor(8, 92, 246));
    p.drawPath(escudo);
    p.setPen(QPen(Qt::white, 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The white round-capped stroke draws a check mark over the shield.
    p.drawPolyline(QPolygonF({QPointF(262, 355), QPointF(292, 385), QPointF(342, 325)}));
    return figura;
}

QPixmap figuraLogoPrincipal()
{
    QPixmap figura(357, 86);
    figura.fill(Qt::transparent);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    desenharCilindro(p, QRectF(8, 12, 52, 62), QColor(65, 131, 251));
    QFont titulo(QStringLiteral("DejaVu Sans"), 30, QFont::Bold);
    p.setFont(titulo);
    p.setPen(QColor(8, 92, 246));
    p.drawText(QRectF(72, 4, 280, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zelt Backup"));
    QFont subtitulo(QStringLiteral("DejaVu Sans"), 12);
    p.setFont(subtitulo);
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRectF(74, 52, 280, 26), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Norvik Sistemas"));
    return figura;
}

} // namespace zelt
