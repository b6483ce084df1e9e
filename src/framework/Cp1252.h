#pragma once

#include <QByteArray>
#include <QString>

namespace zelt {

// The suite keeps its texts as 8-bit Windows-1252 strings (database columns, scrambled paths,
// password forms, the exported C routines). These two convert at that boundary with a table of
// our own, so the result never depends on which codecs the Qt build carries.

// Each character becomes one byte; a character that code page 1252 cannot hold becomes '?'.
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the
// C1 controls of the same value, so every byte survives a round trip.
QByteArray paraCp1252(const QString& texto);

// Each byte becomes one character.
QString deCp1252(const QByteArray& bytes);

} // namespace zelt
