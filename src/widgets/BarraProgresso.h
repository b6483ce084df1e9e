#pragma once

#include <QProgressBar>

namespace zelt {

// A progress bar for values that change several times a second while the window has other
// things to paint (a log growing, a label counting). QProgressBar::setValue repaints the bar at
// once whenever the change shows, and a repaint done at once paints and flushes every part of
// the window that waits to be painted, there and then: on a busy machine that cost the window's
// thread tens of milliseconds per change. definirValor stores the value and lets the bar be
// painted with the window's next ordinary paint.
class BarraProgresso : public QProgressBar
{
public:
    using QProgressBar::QProgressBar;

    // Sets the value (outside the range: ignored, as setValue does); painted on the next paint.
    void definirValor(int valor);
};

} // namespace zelt
