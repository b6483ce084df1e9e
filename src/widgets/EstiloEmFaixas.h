#pragma once

#include <QProxyStyle>

class QAbstractScrollArea;

namespace zelt {

// The application's style, with its complex controls drawn in bands of a few rows.
//
// Qt's raster painter splits a fill of a gradient or a translucent colour taller than about a
// hundred rows across Qt's shared thread pool, and the painting thread waits for the pool. While
// a tool keeps both processors busy, the pool's threads wait for a processor too: the backup
// window's thread waited 20 to 50 ms, doing nothing, for its log's scroll bar to be painted. In
// bands of kAlturaFaixa rows of the screen every fill stays on the painting thread. Fusion's
// scroll bar waited with bands of 96 rows at density 1 and of 48 at densities 1.5 and 2, never
// with 32; painting it in bands of 32 takes as long as in one pass (about 0.3 ms here).
// For tall controls repainted often during long work.
class EstiloEmFaixas : public QProxyStyle
{
public:
    static constexpr int kAlturaFaixa = 32;

    // Owned by dono; the application's current style underneath.
    explicit EstiloEmFaixas(QObject* dono);

    void drawComplexControl(ComplexControl controle, const QStyleOptionComplex* opcao,
                            QPainter* pintor, const QWidget* widget) const override;

    // The scroll bars of area, drawn in bands.
    static void aplicarAsBarras(QAbstractScrollArea& area);
};

} // namespace zelt
