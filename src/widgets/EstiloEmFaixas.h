#pragma once

#include <QProxyStyle>

#include <functional>

class QAbstractScrollArea;
class QProgressBar;

namespace zelt {

// The application's style, with its complex controls drawn in bands of a few rows and its
// progress bars in bands of a few columns.
//
// Qt's raster painter splits a fill of a gradient or a translucent colour taller than about a
// hundred rows across Qt's shared thread pool, and the painting thread waits for the pool. While
// a tool keeps both processors busy, the pool's threads wait for a processor too: the backup
// window's thread waited 20 to 50 ms, doing nothing, for its log's scroll bar to be painted. In
// bands of kAlturaFaixa rows of the screen every fill stays on the painting thread. Fusion's
// scroll bar waited with bands of 96 rows at density 1 and of 48 at densities 1.5 and 2, never
// with 32; painting it in bands of 32 takes as long as in one pass (about 0.3 ms here).
// Fusion's progress bar strokes its chunk with wide diagonal stripes, and those fills reach the
// pool too, however low the bar: a backup window's thread waited for the pool at every repaint of
// its bar. The bar is drawn in bands of kLarguraFaixaBarra columns of the screen: with 64 a
// 700-column bar did not wait at densities 1, 1.25, 1.5, 2 and 3, with 128 it did at 1, and each
// band draws the whole bar once more (a repaint took 2.0 ms in bands of 16, 0.8 ms in bands of
// 64). At density 1.75 it waited with any width: something else of that density goes to the pool.
// Only the bar's groove and chunk go in bands; its text is drawn once on top, and the places of
// its parts are found once per repaint (finding them measures the text: once per band, that was
// most of a repaint's cost).
// For controls repainted often during long work.
class EstiloEmFaixas : public QProxyStyle
{
public:
    static constexpr int kAlturaFaixa = 32;
    static constexpr int kLarguraFaixaBarra = 64;

    // Owned by dono; the application's current style underneath.
    explicit EstiloEmFaixas(QObject* dono);

    void drawComplexControl(ComplexControl controle, const QStyleOptionComplex* opcao,
                            QPainter* pintor, const QWidget* widget) const override;
    void drawControl(ControlElement elemento, const QStyleOption* opcao, QPainter* pintor,
                     const QWidget* widget) const override;

    // The scroll bars of area, drawn in bands.
    static void aplicarAsBarras(QAbstractScrollArea& area);
    // The progress bar, drawn in bands.
    static void aplicarABarraDeProgresso(QProgressBar& barra);

private:
    // desenhar paints the whole control on the painter it is given; here it is given one band
    // of area at a time (rows or columns of at most tamanho device pixels).
    static void emFaixas(QPainter* pintor, const QRect& area, Qt::Orientation corte, int tamanho,
                         const std::function<void(QPainter*)>& desenhar);
};

} // namespace zelt
