/*
 * Places a picture button's picture and caption, and draws its caption. CalcularLayoutBotao first
 * mirrors left and right for right-to-left reading. It then centres both items on the cross axis,
 * resolves a -1 margin or spacing from the free space along the main axis, and finally sets the
 * picture from its edge and the caption beyond it.
 */
#include "widgets/LayoutBotao.h"

#include <QPainter>
#include <QPalette>

#include <QPoint>

namespace zelt {

PosicoesBotao CalcularLayoutBotao(const QRect& cliente, QSize imagem, QSize texto,
                                  TButtonLayout layout, int margem, int espacamento,
                                  bool direitaParaEsquerda)
{
    // Top and bottom layouts are not mirrored.
    if (direitaParaEsquerda) {
        if (layout == TButtonLayout::blGlyphLeft)
            layout = TButtonLayout::blGlyphRight;
        else if (layout == TButtonLayout::blGlyphRight)
            layout = TButtonLayout::blGlyphLeft;
    }
    const bool horizontal =
        layout == TButtonLayout::blGlyphLeft || layout == TButtonLayout::blGlyphRight;
    const QSize area = cliente.size();
    QPoint posImagem;
    QPoint posTexto;
    if (horizontal) {
        // The +1 rounds the centring down and to the far side: an area 20 high with a picture 15
        // high gives (5 + 1) / 2 = 3.
        posImagem.setY((area.height() - imagem.height() + 1) / 2);
        posTexto.setY((area.height() - texto.height() + 1) / 2);
    } else {
        posImagem.setX((area.width() - imagem.width() + 1) / 2);
        posTexto.setX((area.width() - texto.width() + 1) / 2);
    }

    // A gap between two things only exists when there are two things.
    if (texto.width() == 0 || imagem.width() == 0)
        espacamento = 0;

    // Extent of area, picture and caption along the layout's axis.
    const int cli = horizontal ? area.width() : area.height();
    // Example for the cases below: a horizontal area 100 wide, a picture 16 wide and a caption 40
    // wide.
    const int img = horizontal ? imagem.width() : imagem.height();
    const int txt = horizontal ? texto.width() : texto.height();
    if (margem == -1) {
        if (espacamento == -1) {
            // Both -1 gives (100 - 56) / 3 = 14 for the margin and for the gap.
            margem = (cli - (img + txt)) / 3;
            espacamento = margem;
        } else {
            // With only margem at -1 and a gap of 4, the margin is (100 - 60 + 1) / 2 = 20, so the
            // pair is centred.
            margem = (cli - (img + espacamento + txt) + 1) / 2;
        }
    } else if (espacamento == -1) {
        // With only espacamento at -1 and a margin of 4, the gap is (100 - 20 - 40) / 2 = 20,
        // which centres the caption in the 80 the picture leaves.
        espacamento = (cli - (margem + img) - txt) / 2;
    }

    switch (layout) {
    case TButtonLayout::blGlyphLeft:
        posImagem.setX(margem);
        posTexto.setX(posImagem.x() + imagem.width() + espacamento);
        break;
    case TButtonLayout::blGlyphRight:
        // From the right edge, the picture ends margem before the edge, and the caption ends
        // espacamento before the picture.
        posImagem.setX(area.width() - margem - imagem.width());
        posTexto.setX(posImagem.x() - espacamento - texto.width());
        break;
    case TButtonLayout::blGlyphTop:
        posImagem.setY(margem);
        posTexto.setY(posImagem.y() + imagem.height() + espacamento);
        break;
    case TButtonLayout::blGlyphBottom:
        posImagem.setY(area.height() - margem - imagem.height());
        posTexto.setY(posImagem.y() - espacamento - texto.height());
        break;
    }
    // Positions are relative to the content rectangle until they are shifted by its top left
    // corner here.
    return {QRect(cliente.topLeft() + posImagem, imagem),
            QRect(cliente.topLeft() + posTexto, texto)};
}

void DesenharLegendaBotao(QPainter& pintor, const QRect& area, int alinhamento,
                          const QString& texto, bool habilitado, const QPalette& paleta)
{
    if (habilitado) {
        pintor.setPen(paleta.color(QPalette::ButtonText));
    } else {
        pintor.setPen(paleta.color(QPalette::Light));
        // The light copy is drawn first, so the dark text drawn over it shows the light only along
        // its lower right edges.
        pintor.drawText(area.translated(1, 1), alinhamento, texto);
        pintor.setPen(paleta.color(QPalette::Dark));
    }
    pintor.drawText(area, alinhamento, texto);
}

} // namespace zelt
