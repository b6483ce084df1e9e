#pragma once

#include <QRect>
#include <QSize>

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

} // namespace zelt
