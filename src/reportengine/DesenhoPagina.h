#pragma once

#include "reportengine/PaginasPreparadas.h"

#include <QFont>
#include <QPointF>

class QPainter;

namespace zelt {

// Draws a prepared page. pxPorMm converts the page's millimetres into the painter's units;
// fonts take their point size against the painter's device resolution, so a device's pixels
// and its dpi must agree (QImage with its dots per metre set, a printer, a PDF writer).
void desenharPagina(QPainter& pintor, const PaginaPreparada& pagina,
                    const PaginasPreparadas& paginas, double pxPorMm,
                    const QPointF& origem = QPointF());

QFont fonteQt(const FonteRelatorio& fonte);
int alinhamentoQt(const ItemPreparado& item);

} // namespace zelt
