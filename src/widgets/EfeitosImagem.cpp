/*
 * Implements the pixel effects by running a function of the four channels over every pixel of an
 * ARGB32 copy of the picture. Each effect is a lambda that shares the rounding and clamping
 * helpers.
 */
#include "widgets/EfeitosImagem.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdlib>

namespace zelt {

namespace {

int limitar(qint64 valor)
{
    return int(std::clamp<qint64>(valor, 0, 255));
}

// valor * percentual / 100 rounded to the nearest integer, halves away from zero.
qint64 porcentagem(int valor, int percentual)
{
    const qint64 produto = qint64(valor) * percentual;
    // Rounding the magnitude keeps signs symmetric: 25 at 30 percent is 750, giving 8, and at -30
    // percent is -750, giving -8.
    return produto >= 0 ? (produto + 50) / 100 : -((-produto + 50) / 100);
}

template <typename Funcao> QImage porCanal(const QImage& imagem, Funcao funcao)
{
    // After the conversion, each scan line holds one QRgb per pixel, whatever the source format
    // was.
    QImage resultado = imagem.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < resultado.height(); ++y) {
        auto* linha = reinterpret_cast<QRgb*>(resultado.scanLine(y));
        for (int x = 0; x < resultado.width(); ++x) {
            const QRgb p = linha[x];
            linha[x] = funcao(qRed(p), qGreen(p), qBlue(p), qAlpha(p));
        }
    }
    return resultado;
}

} // namespace

QImage Acinzentar(const QImage& imagem)
{
    return porCanal(imagem, [](int r, int g, int b, int a) {
        // A plain mean, not a weighted luminance: 30, 60 and 91 give 60.
        const int cinza = (r + g + b) / 3;
        return qRgba(cinza, cinza, cinza, a);
    });
}

QImage Clarear(const QImage& imagem, int percentual)
{
    auto canal = [percentual](int c) { return limitar(c + porcentagem(c, percentual)); };
    return porCanal(imagem, [&canal](int r, int g, int b, int a) {
        return qRgba(canal(r), canal(g), canal(b), a);
    });
}

QImage Contrastar(const QImage& imagem, int percentual)
{
    auto canal = [percentual](int c) {
        const qint64 d = porcentagem(std::abs(127 - c), percentual);
        // At 50 percent, c 200 gets d = 37 (36.5 rounded up) and becomes 237, while c 100 gets d =
        // 14 (13.5) and becomes 86.
        return limitar(c > 127 ? c + d : c - d);
    };
    return porCanal(imagem, [&canal](int r, int g, int b, int a) {
        return qRgba(canal(r), canal(g), canal(b), a);
    });
}

QImage ImagemDesabilitada(const QImage& imagem, int disableContrast)
{
    return Clarear(Acinzentar(imagem), disableContrast);
}

} // namespace zelt
