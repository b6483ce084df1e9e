#pragma once

#include <QImage>

namespace zelt {

// Pixel effects on the red, green and blue channels of a picture; alpha is kept. The results
// are in QImage::Format_ARGB32 (not premultiplied), so that channel values are exact. Products
// with a percentage are rounded to the nearest integer, halves away from zero, and every
// channel is clamped to 0..255.

// Every channel becomes (red + green + blue) / 3 (integer division).
QImage Acinzentar(const QImage& imagem);

// Each channel c becomes c + c * percentual / 100.
QImage Clarear(const QImage& imagem, int percentual);

// With d = |127 - c| * percentual / 100, a channel above 127 becomes c + d and one of 127 or
// below becomes c - d.
QImage Contrastar(const QImage& imagem, int percentual);

// The picture of a disabled button: greyed, then lightened by disableContrast percent.
QImage ImagemDesabilitada(const QImage& imagem, int disableContrast);

} // namespace zelt
