#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace zelt {

// Undoes the access server's escaping of 8-bit characters in the answers to POST requests,
// before they are read as JSON: each "\u" and the four characters after it are replaced by one
// character per pair of hexadecimal digits other than "00" (so "\u00e9" becomes byte 0xE9 and
// "\u4e2d" the two bytes 0x4E 0x2D). Always the first "\u" of the text as it stands, so
// characters put in by one replacement can form the next "\u".
// Nothing when a "\u" is followed by fewer than four characters or by a pair that is not
// hexadecimal: the answer is then unreadable.
std::optional<QByteArray> UnescapeUnicode(QByteArrayView texto);

} // namespace zelt
