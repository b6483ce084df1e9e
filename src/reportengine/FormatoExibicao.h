#pragma once

#include <QString>
#include <QVariant>

namespace zelt {

// Display formats of text objects (FORMATO.md): "" (the value as it is, dates dd/mm/yyyy),
// "numero:N" (N decimals, thousands), "decimal:N" (N decimals, no thousands), "moeda"
// ("R$ 1.234,50"), "data:PADRAO" (Qt date pattern, "data:dd/MM/yyyy HH:mm"), "maiusculas".
// Raises ErroRelatorio for an unknown format.
void conferirFormato(const QString& formato);
QString formatarValor(const QVariant& valor, const QString& formato);

// The number a value stands for, when it is one (exports write numbers as numbers).
bool valorNumerico(const QVariant& valor, double* numero);

} // namespace zelt
