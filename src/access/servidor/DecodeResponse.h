#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <optional>

namespace zelt {

// The access server's key table: 4096 bytes shared with the server (read from Segredos.ini).
using TabelaChaves = std::array<quint8, 4096>;

// Largest text a packed answer may unpack to. Real answers are a few kilobytes; the cap keeps a
// hostile or broken stream from exhausting memory.
inline constexpr qsizetype kLimiteTextoDecodificado = 8 * 1024 * 1024;

// Unpacks an answer of the access server: a 32-bit little-endian start index into the key table,
// a 32-bit little-endian character count, then a zlib stream whose inflated bytes, XORed with the
// table from the start index on (wrapping after the last entry), are the 8-bit text.
// Nothing when the body is shorter than its header, the start index is outside the table, the
// count is negative, larger than the inflated data or above the cap, or the stream is corrupt or
// truncated.
std::optional<QByteArray> DecodeResponse(QByteArrayView corpo, const TabelaChaves& tabela);

} // namespace zelt
