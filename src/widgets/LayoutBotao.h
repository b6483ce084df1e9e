#pragma once

#include <QRect>
#include <QString>
#include <QSize>

class QPainter;
class QPalette;

namespace zelt {

// Where a picture button puts its picture relative to its caption.
enum class TButtonLayout
{
    blGlyphLeft,
    blGlyphRight,
    blGlyphTop,
    blGlyphBottom
};

struct PosicoesBotao
{
    QRect imagem;
    QRect texto;
};

// Places a picture and a caption inside the button's content rectangle the way the suite's
// bitmap buttons do. margem is the distance from the edge on the picture's side and espacamento
// the gap between picture and caption; -1 in either means "share the free space": both -1 gives
// three equal gaps, margem -1 alone centres the pair, espacamento -1 alone centres the caption
// in what the picture leaves. The other axis is centred. Right-to-left reading swaps left and
// right.
PosicoesBotao CalcularLayoutBotao(const QRect& cliente, QSize imagem, QSize texto,
                                  TButtonLayout layout, int margem, int espacamento,
                                  bool direitaParaEsquerda = false);

// Draws a button's caption: in the button-text colour when enabled, engraved (a light copy one
// pixel down and right under the shadow-coloured text) when not.
void DesenharLegendaBotao(QPainter& pintor, const QRect& area, int alinhamento, const QString& texto,
                          bool habilitado, const QPalette& paleta);

} // namespace zelt
