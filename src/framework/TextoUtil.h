#pragma once

#include <QString>

namespace zelt {

// Replaces the accented Latin letters, the ordinal marks and "§" by plain ASCII, and removes the
// acute accent "´". Used where a text must become a file name or a plain-ASCII field.
QString RemoverAcentos(const QString& texto);

// The suite's running-key scrambler works on 8-bit (code page 1252) characters; the key triple is
// a setting shared with the suite's other programs, never a constant of the source.
//
// Only the first (length mod 256) characters are converted: the suite counts the characters with
// an 8-bit number, so a text of 256 characters comes back unchanged and one of 300 characters has
// only its first 44 converted. The remaining characters are copied as they are, so the output
// always has the input's length. Both routines count the same way, so they stay inverse of each
// other for any length; paths the suite scrambles are far below 256 characters.
//
// A character that code page 1252 cannot hold becomes '?' before the conversion.
QString DesembaralharTexto(const QString& texto, int chaveInicial, int multiplicador, int soma);

// Inverse of DesembaralharTexto with the same triple: produces the scrambled form that the login
// hands over (used by the demo set-up and by tests).
QString EmbaralharTexto(const QString& texto, int chaveInicial, int multiplicador, int soma);

} // namespace zelt
