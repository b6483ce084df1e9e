#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace zelt {

// The functions that report definitions can call besides the amount in words.

// Saturday and Sunday move to the following Monday; Monday to Friday stay. Holidays are not
// considered. The time of day is dropped. An invalid date gives an invalid date.
QDate ProximoDiaUtil(const QDate& data);
QDate ProximoDiaUtil(const QDateTime& dataHora);

// Every occurrence of caracter (a text of any length, exact case) removed, found from left to
// right without overlap. An empty caracter returns the value unchanged.
QString RemoveCaracterString(const QString& valor, const QString& caracter);

// Every occurrence of caracter (exact case, left to right, without overlap) replaced by
// substituto. An empty caracter returns the value unchanged: there is nothing to replace, and
// inserting the substitute between every two characters would surprise a report author.
QString SubstituiCaracterString(const QString& valor, const QString& caracter,
                                const QString& substituto);

// The CPF or CNPJ formatted as the tax-id routines do; other digit counts come back bare.
QString FormatarCpfCnpj(const QString& cpfCnpj);

} // namespace zelt
