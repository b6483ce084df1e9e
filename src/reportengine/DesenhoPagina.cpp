/*
 * Paints one prepared page onto a QPainter by walking its items in order and mapping each
 * millimetre rectangle through k and the origin. Text items look up their font and final text in
 * the shared PaginasPreparadas, and image items look up their picture there. Bar codes are drawn
 * by desenharCodigoBarras. fonteQt and alinhamentoQt turn report fonts and alignments into Qt
 * values.
 */
#include "reportengine/DesenhoPagina.h"

#include "reportengine/CodigoBarras.h"

#include <QPainter>
#include <QPen>

namespace zelt {

QFont fonteQt(const FonteRelatorio& f)
{
    QFont fonte(f.familia);
    fonte.setPointSizeF(f.tamanho);
    fonte.setBold(f.negrito);
    fonte.setItalic(f.italico);
    fonte.setUnderline(f.sublinhado);
    return fonte;
}

// item.alinhamento is stored as an integer and cast back to Alinhamento. Wrapped text is anchored
// to the top instead of the vertical centre, so extra lines grow downward.
int alinhamentoQt(const ItemPreparado& item)
{
    int flags = Qt::AlignVCenter;
    switch (Alinhamento(item.alinhamento)) {
    case Alinhamento::Esquerda:
        flags |= Qt::AlignLeft;
        break;
    case Alinhamento::Centro:
        flags |= Qt::AlignHCenter;
        break;
    case Alinhamento::Direita:
        flags |= Qt::AlignRight;
        break;
    }
    if (item.quebrarLinhas)
        flags = (flags & ~Qt::AlignVCenter) | Qt::AlignTop | Qt::TextWordWrap;
    return flags;
}

void desenharPagina(QPainter& pintor, const PaginaPreparada& pagina,
                    const PaginasPreparadas& paginas, double k, const QPointF& origem)
{
    // With k = 11.81 (300 dpi) and origin (0,0), a 10 x 5 mm box at (20,30) becomes about 118 x 59
    // units at (236,354).
    auto ret = [&](const QRectF& r) {
        return QRectF(origem.x() + r.x() * k, origem.y() + r.y() * k, r.width() * k,
                      r.height() * k);
    };
    // Remembers the last font index, so setFont runs only when consecutive text items use
    // different fonts.
    int fonteAtual = -1;
    for (const ItemPreparado& i : pagina.itens) {
        const QRectF r = ret(i.retangulo);
        const QColor cor = QColor::fromRgba(i.cor);
        switch (i.tipo) {
        case ItemPreparado::Tipo::Texto: {
            if (qAlpha(i.corFundo) != 0)
                pintor.fillRect(r, QColor::fromRgba(i.corFundo));
            if (i.borda) {
                // Pen widths are at least one device unit. A 0.2 mm border at k = 3.78 (96 dpi)
                // would be 0.76, so it is drawn 1 unit wide.
                pintor.setPen(QPen(cor, std::max(1.0, double(i.espessura) * k)));
                pintor.setBrush(Qt::NoBrush);
                pintor.drawRect(r);
            }
            if (fonteAtual != i.fonte) {
                pintor.setFont(fonteQt(paginas.fonte(i.fonte)));
                fonteAtual = i.fonte;
            }
            pintor.setPen(cor);
            pintor.drawText(r, alinhamentoQt(i), paginas.textoFinal(i.texto));
            break;
        }
        // A line runs from the rectangle's top-left corner to its bottom-right corner, so a
        // rectangle with zero height gives a horizontal line.
        case ItemPreparado::Tipo::Linha:
            pintor.setPen(QPen(cor, std::max(1.0, double(i.espessura) * k)));
            pintor.drawLine(
                QPointF(origem.x() + i.retangulo.left() * k, origem.y() + i.retangulo.top() * k),
                QPointF(origem.x() + i.retangulo.right() * k,
                        origem.y() + i.retangulo.bottom() * k));
            break;
        case ItemPreparado::Tipo::Retangulo:
            // A rectangle with zero thickness has no outline. The brush is reset after drawing so
            // the fill does not carry over to later drawing.
            pintor.setPen(i.espessura > 0 ? QPen(cor, std::max(1.0, double(i.espessura) * k))
                                          : QPen(Qt::NoPen));
            pintor.setBrush(qAlpha(i.corFundo) != 0 ? QBrush(QColor::fromRgba(i.corFundo))
                                                    : QBrush(Qt::NoBrush));
            pintor.drawRect(r);
            pintor.setBrush(Qt::NoBrush);
            break;
        case ItemPreparado::Tipo::Imagem: {
            // A picture that yields a null QImage is skipped, which leaves its area blank.
            const QImage img = paginas.imagem(i.imagem);
            if (!img.isNull())
                pintor.drawImage(r, img);
            break;
        }
        case ItemPreparado::Tipo::CodigoBarras:
            desenharCodigoBarras(pintor, r, i.simbologia, i.texto, cor);
            break;
        }
    }
}

} // namespace zelt
