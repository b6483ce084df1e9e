/*
 * Draws a barcode into a rectangle with the zint library. The symbology name is mapped to a zint
 * code, the UTF-8 data is encoded into zint's vector output, and the bar rectangles are scaled
 * into the area and filled in the given colour. An encoding failure shows red text in the area
 * instead of bars.
 */
#include "reportengine/CodigoBarras.h"

#include <QPainter>

#include <zint.h>

#include <memory>

namespace zelt {

namespace {

int simbologiaZint(const QString& nome)
{
    if (nome == u"ean13")
        return BARCODE_EANX;
    if (nome == u"qrcode")
        return BARCODE_QRCODE;
    if (nome == u"code39")
        return BARCODE_CODE39;
    if (nome == u"itf")
        return BARCODE_C25INTER;
    // An unknown or empty name falls back to Code 128.
    return BARCODE_CODE128;
}

struct ApagarSimbolo
{
    // Lets unique_ptr free the symbol on every return path.
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

} // namespace

void desenharCodigoBarras(QPainter& pintor, const QRectF& area, const QString& simbologia,
                          const QString& dados, const QColor& cor)
{
    // Empty data or an area with no width or height draws nothing.
    if (dados.isEmpty() || area.width() <= 0 || area.height() <= 0)
        return;
    std::unique_ptr<zint_symbol, ApagarSimbolo> simbolo(ZBarcode_Create());
    if (!simbolo)
        return;
    simbolo->symbology = simbologiaZint(simbologia);
    simbolo->input_mode = UNICODE_MODE;
    // The human-readable text under the bars is turned off, so the bars alone fill the area.
    simbolo->show_hrt = 0;
    const QByteArray utf8 = dados.toUtf8();
    const int erro = ZBarcode_Encode_and_Buffer_Vector(
        simbolo.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()),
        0);
    // The painter state is saved so that pen and brush changes do not reach the caller; both exit
    // paths restore it.
    pintor.save();
    // Warnings below ZINT_ERROR still draw. An error, or a vector without size, shows zint's
    // message instead.
    if (erro >= ZINT_ERROR || !simbolo->vector || simbolo->vector->width <= 0 ||
        simbolo->vector->height <= 0) {
        pintor.setPen(Qt::red);
        pintor.drawText(area, Qt::AlignCenter | Qt::TextWordWrap,
                        QStringLiteral("Código de barras inválido: %1")
                            .arg(QString::fromLatin1(simbolo->errtxt)));
        pintor.restore();
        return;
    }
    const zint_vector* v = simbolo->vector;
    // Width and height scale separately, so the symbol stretches to fill the area; a QR code stays
    // square only in a square area.
    const double sx = area.width() / double(v->width);
    const double sy = area.height() / double(v->height);
    // With no pen, each bar is filled exactly to its rectangle, and no outline widens it.
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(cor);
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        if (r->colour != -1 && r->colour != 7)
            continue; // only foreground bars; the background stays the page's
        pintor.drawRect(
            QRectF(area.left() + r->x * sx, area.top() + r->y * sy, r->width * sx, r->height * sy));
    }
    pintor.restore();
}

} // namespace zelt
