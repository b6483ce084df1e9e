#pragma once

#include <QString>

namespace zelt {

// Brazilian tax identifiers: CPF (persons, 11 digits) and CNPJ (companies, 14 digits, "CGC" in
// the suite's older names). A digit is only '0' to '9'.

// The digits of the text, in their order; everything else is dropped.
QString desFormataCGCCPF(const QString& texto);

// The digits of the text as 999.999.999-99 (11 digits) or 99.999.999/9999-99 (14 digits); any
// other count of digits comes back bare, unformatted.
QString formataCGCCPF(const QString& texto);

// True when the digits of the text are a CPF or a CNPJ whose check digits are right. 9 to 11
// digits are checked as a CPF, 12 or more as a CNPJ, so only exactly 11 or 14 can pass. Repeated
// digits (111.111.111-11) are not rejected: the check digits alone decide.
bool CgcCpfValido(const QString& texto);

} // namespace zelt
