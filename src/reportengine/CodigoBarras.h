#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace zelt {

// Draws a bar code (libzint) filling the rectangle, in the painter's units. Symbologies:
// code128, ean13, qrcode, code39, itf. Data the symbology refuses is drawn as the error text,
// so a bad value shows on the page instead of failing the whole report.
void desenharCodigoBarras(QPainter& pintor, const QRectF& area, const QString& simbologia,
                          const QString& dados, const QColor& cor);

} // namespace zelt
