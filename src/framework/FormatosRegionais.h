#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace zelt {

// The regional formats fixed at start-up: dates dd/mm/yyyy with "/" whatever the system says,
// "." for thousands and "," for decimals. Every date and number the program shows, parses or
// sends to the database as text goes through these functions.

inline constexpr QChar kSeparadorData = u'/';
inline constexpr QChar kSeparadorMilhares = u'.';
inline constexpr QChar kSeparadorDecimal = u',';

// Makes Qt's default locale agree with the formats above (widgets that format on their own),
// and names the system time zone for the C library (see fixarFusoHorarioDoSistema).
void aplicarFormatosRegionais();

QString formatarData(const QDate& data);                  // 05/03/2024
QString formatarDataHora(const QDateTime& dataHora);      // 05/03/2024 14:07:09
QString formatarDataHoraBanco(const QDateTime& dataHora); // 03/05/2024 14:07:09 (mm/dd/yyyy)

// Date-time value of an empty field: the zero of the suite's date arithmetic.
QDateTime dataHoraZero();

// Strict readers: a text that is not a valid value raises EConvertError.
QDate lerData(const QString& texto);
QDateTime lerDataHora(const QString& texto);
int lerInteiro(const QString& texto);
double lerNumero(const QString& texto);

// Lenient readers: the default when the text is not a valid value.
int lerInteiroOuPadrao(const QString& texto, int padrao);
double lerNumeroOuPadrao(const QString& texto, double padrao);

// Number with the regional separators: casas decimals, rounded half away from zero on the
// decimal value as written (2.675 gives 2,68) whatever the process's locale; thousands separated
// when milhares is true.
QString formatarNumero(double valor, int casas, bool milhares = true);

} // namespace zelt
