#include "framework/Cp1252.h"

#include <array>

namespace zelt {

namespace {

// Bytes 0x80 to 0x9F; the rest of the code page coincides with Latin-1. The undefined bytes map
// to the C1 control of the same value so that arbitrary bytes (password forms) convert back.
constexpr std::array<char16_t, 32> kFaixa80a9F = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

char byteDe(char32_t codigo)
{
    if (codigo < 0x80 || (codigo >= 0xA0 && codigo <= 0xFF)) {
        return static_cast<char>(codigo);
    }
    for (std::size_t i = 0; i < kFaixa80a9F.size(); ++i) {
        if (kFaixa80a9F[i] == codigo) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

} // namespace

QByteArray paraCp1252(const QString& texto)
{
    QByteArray bytes;
    bytes.reserve(texto.size());
    // Walk code points, not UTF-16 units, so a character outside the BMP gives a single '?'.
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto.at(i);
        if (c.isHighSurrogate() && i + 1 < n && texto.at(i + 1).isLowSurrogate()) {
            ++i;
            bytes.append('?');
        } else if (c.isSurrogate()) {
            bytes.append('?');
        } else {
            bytes.append(byteDe(c.unicode()));
        }
    }
    return bytes;
}

QString deCp1252(const QByteArray& bytes)
{
    QString texto;
    texto.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u >= 0x80 && u <= 0x9F) {
            texto.append(QChar(kFaixa80a9F[u - 0x80]));
        } else {
            texto.append(QChar(static_cast<char16_t>(u)));
        }
    }
    return texto;
}

} // namespace zelt
