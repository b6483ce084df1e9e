/*
 * Paints the sign-in window's pictures with QPainter instead of loading image files: the
 * background with its gradient band, emblem, titles and field boxes, the Entrar button and the
 * close mark. The field boxes come from LayoutAcesso::caixa, built on the same rectangles the
 * window uses to place its edits, so the drawn boxes and the real widgets line up. Each function
 * returns a new pixmap filled with transparency, so the area outside the rounded corners shows
 * whatever lies behind it.
 */
#include "access/login/FigurasAcesso.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace zelt {

namespace {

const QColor kAzul(65, 131, 251);
const QColor kAzulEscuro(8, 92, 246);
const QColor kCampo(234, 237, 242);

enum class Icone
{
    Usuario,
    Cadeado
};

// Draws one field box and puts its icon centre 22 pixels from the box's left edge, inside the
// 46-pixel margin that caixa adds. Example: for kUsuario the box starts at x 68 - 46 = 22, so the
// icon centre sits at x 44, left of the edit at 68.
void campo(QPainter& p, const QRect& area, Icone icone)
{
    p.setPen(QColor(200, 205, 214));
    p.setBrush(kCampo);
    p.drawRoundedRect(area, 6, 6);
    const QPointF centro(area.left() + 22, area.center().y() + 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kAzul);
    if (icone == Icone::Usuario) {
        p.drawEllipse(QRectF(centro.x() - 4.5, centro.y() - 9, 9, 9));
        // The head is a circle and the shoulders are the upper half of a circle below it, since
        // angles run in sixteenths of a degree from 0 to 180.
        p.drawChord(QRectF(centro.x() - 8, centro.y() + 1, 16, 16), 0, 180 * 16);
    } else {
        p.setPen(QPen(kAzul, 2));
        p.setBrush(Qt::NoBrush);
        // The shackle is the upper half of an ellipse drawn as a 2-pixel outline, and the filled
        // lock body is drawn below it.
        p.drawArc(QRectF(centro.x() - 4.5, centro.y() - 9, 9, 10), 0, 180 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(kAzul);
        p.drawRoundedRect(QRectF(centro.x() - 6.5, centro.y() - 4, 13, 10), 2, 2);
    }
}

} // namespace

QPixmap figuraFundoAcesso(bool servidor)
{
    // The access-server layout is 50 pixels taller to leave room for the company list.
    const int altura = servidor ? 460 : 410;
    QPixmap figura(298, altura);
    figura.fill(Qt::transparent);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(180, 190, 210), 1));
    p.setBrush(Qt::white);
    // The half-pixel offset puts the 1-pixel antialiased outline on whole pixels instead of
    // smearing it over two.
    p.drawRoundedRect(QRectF(0.5, 0.5, 297, altura - 1), LayoutAcesso::kRaioCantos,
                      LayoutAcesso::kRaioCantos);

    QLinearGradient faixa(0, 0, 0, 190);
    faixa.setColorAt(0, kAzul.lighter(120));
    faixa.setColorAt(1, kAzulEscuro);
    QPainterPath topo;
    topo.addRoundedRect(QRectF(0.5, 0.5, 297, 200), LayoutAcesso::kRaioCantos,
                        LayoutAcesso::kRaioCantos);
    QPainterPath corte;
    corte.addRect(QRectF(0, 180, 298, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(faixa);
    // Cutting everything from y 180 down removes the rounded lower corners, so the band ends in a
    // straight edge while its top follows the window's rounded corners.
    p.drawPath(topo.subtracted(corte));
    p.drawRect(QRectF(0.5, 150, 297, 30));

    // Emblem: a database drum with a check mark.
    p.setBrush(Qt::white);
    // The drum's top ellipse, body and bottom ellipse are drawn at 90% opacity. Opacity returns to
    // full before the check mark and the texts.
    p.setOpacity(0.9);
    p.drawEllipse(QRectF(119, 40, 60, 16));
    p.drawRect(QRectF(119, 48, 60, 48));
    p.drawEllipse(QRectF(119, 88, 60, 16));
    p.setOpacity(1);
    p.setPen(QPen(kAzulEscuro, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(135, 72), QPointF(146, 83), QPointF(165, 62)}));

    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 20, QFont::Bold));
    p.drawText(QRect(0, 112, 298, 34), Qt::AlignCenter, QStringLiteral("Zelt Backup"));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    p.drawText(QRect(0, 146, 298, 20), Qt::AlignCenter, QStringLiteral("Norvik Sistemas"));

    // The captions are the window's own labels; only the boxes are drawn here.
    campo(p, LayoutAcesso::caixa(LayoutAcesso::kUsuario), Icone::Usuario);
    campo(p, LayoutAcesso::caixa(LayoutAcesso::kSenha), Icone::Cadeado);
    return figura;
}

QPixmap figuraBotaoEntrar()
{
    QPixmap figura(253, 39);
    figura.fill(Qt::transparent);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 39);
    g.setColorAt(0, kAzul.lighter(115));
    g.setColorAt(1, kAzulEscuro);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, 253, 39), 8, 8);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 12, QFont::Bold));
    p.drawText(figura.rect(), Qt::AlignCenter, QStringLiteral("Entrar"));
    return figura;
}

QPixmap figuraFecharAcesso()
{
    // A 17 by 22 white cross with round caps, so it only shows against a dark background.
    QPixmap figura(17, 22);
    figura.fill(Qt::transparent);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 6), QPointF(14, 17));
    p.drawLine(QPointF(14, 6), QPointF(3, 17));
    return figura;
}

} // namespace zelt
