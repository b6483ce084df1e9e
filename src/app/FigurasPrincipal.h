#pragma once

#include <QPixmap>

namespace zelt {

// The main window's design pictures, drawn by the program: a faint emblem for the middle of the
// work area and the product logo for its bottom-right corner.
QPixmap figuraFundoPrincipal();   // 505 x 503
QPixmap figuraLogoPrincipal();    // 357 x 86

} // namespace zelt
