/*
 * Reduces text to its ASCII digits, formats them by their count, and checks CPF or CNPJ check
 * digits by modulus 11. desFormataCGCCPF feeds both formataCGCCPF and CgcCpfValido, so separators
 * and letters never reach a check. The digit count chooses which check runs, and both checks read
 * digits through valor.
 */
#include "access/CpfCnpj.h"

#include <array>

namespace zelt {

namespace {

bool ehDigito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Valid only on text that holds just '0' to '9', as desFormataCGCCPF gives; any other character
// would give a value outside 0 to 9.
int valor(const QString& digitos, qsizetype i)
{
    return digitos.at(i).unicode() - u'0';
}

bool cpfValido(const QString& d)
{
    if (d.size() != 11) {
        return false;
    }
    int soma1 = 0;
    int soma2 = 0;
    for (int i = 0; i < 9; ++i) {
        soma1 += (i + 1) * valor(d, i);
        soma2 += (9 - i) * valor(d, i);
    }
    // Modulus 11 written so that no subtraction from 11 is needed; a remainder of 10 gives 0.
    const int r1 = soma1 % 11;
    // The second sum takes 9 more only when the first remainder was 10, the case whose check digit
    // becomes 0.
    const int r2 = (soma2 + (r1 == 10 ? 9 : 0)) % 11;
    const int c1 = r1 == 10 ? 0 : r1;
    const int c2 = r2 == 10 ? 0 : r2;
    return valor(d, 9) == c1 && valor(d, 10) == c2;
}

int digitoCnpj(const QString& d, const int* pesos, int quantidade)
{
    int soma = 0;
    for (int i = 0; i < quantidade; ++i) {
        soma += pesos[i] * valor(d, i);
    }
    const int r = soma % 11;
    // A remainder of 0 or 1 gives 0, any other gives 11 minus it: a sum of 101 leaves 2 and gives
    // 9.
    return r < 2 ? 0 : 11 - r;
}

bool cnpjValido(const QString& d)
{
    if (d.size() != 14) {
        return false;
    }
    static constexpr std::array<int, 13> kPesos = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    // The first check digit uses the same weights without the leading 6.
    return valor(d, 12) == digitoCnpj(d, kPesos.data() + 1, 12) &&
           valor(d, 13) == digitoCnpj(d, kPesos.data(), 13);
}

} // namespace

QString desFormataCGCCPF(const QString& texto)
{
    QString digitos;
    digitos.reserve(texto.size());
    for (const QChar c : texto) {
        if (ehDigito(c)) {
            digitos.append(c);
        }
    }
    return digitos;
}

QString formataCGCCPF(const QString& texto)
{
    const QString d = desFormataCGCCPF(texto);
    if (d.size() == 11) {
        // For example, 12345678909 becomes 123.456.789-09.
        return d.mid(0, 3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
    }
    if (d.size() == 14) {
        return d.mid(0, 2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' +
               d.mid(12, 2);
    }
    return d;
}

bool CgcCpfValido(const QString& texto)
{
    const QString d = desFormataCGCCPF(texto);
    if (d.size() <= 8) {
        return false;
    }
    if (d.size() <= 11) {
        return cpfValido(d);
    }
    return cnpjValido(d);
}

} // namespace zelt
