/*
 * Paints the seven counter pictures of the Dias Sem Backup screen, each 73 by 233 pixels on white.
 * FigurasDiasSemBackup builds them in level order, so a list index equals the value
 * IndiceFiguraDias returns; desenhar picks the level's colour and draws a sign above and a
 * thermometer below whose column rises with the level.
 */
#include "validation/FigurasDiasSemBackup.h"

#include "validation/DiasSemBackup.h"

#include <QPainter>
#include <QPainterPath>

namespace zelt {

namespace {

constexpr int kLargura = 73;
constexpr int kAltura = 233;

QColor corDoNivel(int nivel)
{
    // Indexed by level with no check, so nivel must lie from 0 to kQuantidadeFigurasDias - 1.
    static const QColor cores[kQuantidadeFigurasDias] = {
        QColor(0x2e, 0x9e, 0x3a), QColor(0x6f, 0xb4, 0x2c), QColor(0xb5, 0xc4, 0x1f),
        QColor(0xf2, 0xc2, 0x00), QColor(0xf2, 0x8c, 0x00), QColor(0xe4, 0x50, 0x1a),
        QColor(0xcc, 0x10, 0x10),
    };
    return cores[nivel];
}

// The sign above the thermometer: a tick while calm, an exclamation mark once days pile up, in a
// triangle at the last level.
void desenharSinal(QPainter& pintor, int nivel, const QColor& cor)
{
    // Centre (36.5, 30) and radius 24 keep the sign between y 6 and 54, clear of the tube starting
    // at 68.
    const QPointF centro(kLargura / 2.0, 30);
    const qreal raio = 24;
    pintor.setPen(QPen(cor.darker(140), 2));
    if (nivel == kQuantidadeFigurasDias - 1) {
        QPainterPath triangulo;
        triangulo.moveTo(centro.x(), centro.y() - raio);
        triangulo.lineTo(centro.x() + raio, centro.y() + raio * 0.8);
        triangulo.lineTo(centro.x() - raio, centro.y() + raio * 0.8);
        triangulo.closeSubpath();
        pintor.setBrush(cor);
        pintor.drawPath(triangulo);
    } else {
        pintor.setBrush(cor);
        pintor.drawEllipse(centro, raio, raio);
    }
    QPen traco(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pintor.setPen(traco);
    pintor.setBrush(Qt::NoBrush);
    // Levels 0 and 1 get a tick, 2 and 3 clock hands, 4 to 6 an exclamation mark.
    if (nivel <= 1) {
        pintor.drawPolyline(
            QPolygonF{centro + QPointF(-11, 1), centro + QPointF(-3, 9), centro + QPointF(12, -8)});
    } else if (nivel <= 3) {
        // The hands of a clock: time is passing.
        pintor.drawLine(centro, centro + QPointF(0, -13));
        pintor.drawLine(centro, centro + QPointF(10, 4));
    } else {
        // At level 6 the mark moves 6 down into the triangle's wider lower part: its dot lands at
        // y 48, inside the base at 49.2.
        const qreal base = nivel == kQuantidadeFigurasDias - 1 ? 6 : 0;
        pintor.drawLine(centro + QPointF(0, -13 + base), centro + QPointF(0, 3 + base));
        pintor.drawPoint(centro + QPointF(0, 12 + base));
    }
}

void desenharTermometro(QPainter& pintor, int nivel, const QColor& cor)
{
    const qreal meio = kLargura / 2.0;
    const qreal topo = 68;
    const qreal fundoTubo = 196;
    const qreal larguraTubo = 18;
    const qreal raioBulbo = 16;
    const QPointF centroBulbo(meio, fundoTubo + 10);

    QPainterPath vidro;
    vidro.addRoundedRect(QRectF(meio - larguraTubo / 2, topo, larguraTubo, fundoTubo - topo + 4),
                         larguraTubo / 2, larguraTubo / 2);
    vidro.addEllipse(centroBulbo, raioBulbo, raioBulbo);
    // The tube, from y 68 to 200, overlaps the bulb (190 to 222); simplified merges them into one
    // outline so no seam is stroked.
    vidro = vidro.simplified();
    pintor.setPen(QPen(QColor(0x60, 0x60, 0x60), 2));
    pintor.setBrush(QColor(0xf4, 0xf4, 0xf4));
    pintor.drawPath(vidro);

    // The column: one seventh of the tube per level.
    const qreal interno = larguraTubo - 8;
    // With 122 pixels of travel, level 0 fills about 17 and level 6 all 122, putting the top at
    // 74, just under the tube's rounded end.
    const qreal altura = (fundoTubo - topo - 6) * (nivel + 1) / kQuantidadeFigurasDias;
    QLinearGradient brilho(meio - interno / 2, 0, meio + interno / 2, 0);
    brilho.setColorAt(0, cor.lighter(135));
    brilho.setColorAt(1, cor.darker(115));
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(brilho);
    // The extra 8 pixels run the column down to 204, inside the bulb, whose smaller disc then
    // covers its rounded bottom.
    pintor.drawRoundedRect(QRectF(meio - interno / 2, fundoTubo - altura, interno, altura + 8),
                           interno / 2, interno / 2);
    pintor.setBrush(cor);
    pintor.drawEllipse(centroBulbo, raioBulbo - 4, raioBulbo - 4);

    // Scale marks on both sides, one per level.
    pintor.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.5));
    for (int marca = 1; marca <= kQuantidadeFigurasDias; ++marca) {
        // Mark n sits where the column of level n - 1 ends; odd marks are 7 long, even ones 4.
        const qreal y = fundoTubo - (fundoTubo - topo - 6) * marca / kQuantidadeFigurasDias;
        const qreal comprimento = marca % 2 ? 7 : 4;
        pintor.drawLine(QPointF(meio + larguraTubo / 2 + 3, y),
                        QPointF(meio + larguraTubo / 2 + 3 + comprimento, y));
        pintor.drawLine(QPointF(meio - larguraTubo / 2 - 3, y),
                        QPointF(meio - larguraTubo / 2 - 3 - comprimento, y));
    }
}

QImage desenhar(int nivel)
{
    QImage figura(kLargura, kAltura, QImage::Format_ARGB32_Premultiplied);
    figura.fill(Qt::white);
    QPainter pintor(&figura);
    pintor.setRenderHint(QPainter::Antialiasing);
    const QColor cor = corDoNivel(nivel);
    desenharSinal(pintor, nivel, cor);
    desenharTermometro(pintor, nivel, cor);
    return figura;
}

} // namespace

QList<QImage> FigurasDiasSemBackup()
{
    QList<QImage> figuras;
    for (int nivel = 0; nivel < kQuantidadeFigurasDias; ++nivel)
        figuras.append(desenhar(nivel));
    return figuras;
}

} // namespace zelt
