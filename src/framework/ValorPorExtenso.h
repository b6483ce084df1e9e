#pragma once

#include <QString>

namespace zelt {

// Writes an amount in Portuguese words, as the suite's reports print it.
//
// Mode "M" writes the currency names (Reais, Centavos); any other mode (the reports pass an empty
// text) writes no name for the units and cents groups. The amount is first rounded to two decimals,
// halves away from zero. The result keeps the suite's spacing, which reports rely on: it starts
// with a blank, in plain mode it ends with a blank and two blanks stand before the cents' " e";
// zero gives an empty text.
//
// Throws std::invalid_argument for a negative amount, one whose integer part has more than 18
// digits, and NaN or infinity.
QString ValorPorExtenso(const QString& modo, double valor);

} // namespace zelt
