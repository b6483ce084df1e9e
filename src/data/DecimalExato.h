#pragma once

#include <QString>
#include <QStringView>

namespace zelt {

// Exact decimals held as a scaled 64-bit integer (value × 10^escala), as BCD fields keep them:
// never through a double, so 18 digits survive.
class DecimalExato
{
public:
    // Largest scale (and number of digits) a scaled 64-bit integer holds.
    static constexpr int kMaximoDigitos = 18;

    // Reads "-1234.5" (separadorDecimal '.') or "-1.234,5" (with separadorMilhares '.', groups
    // of three) into valor at the given scale; more decimals than the scale are rounded half
    // away from zero. False when the text is not such a number or does not fit.
    static bool ler(QStringView texto, QChar separadorDecimal, QChar separadorMilhares, int escala,
                    qint64& valor);
    // The value with exactly escala decimals after separadorDecimal, no thousands separators.
    static QString formatar(qint64 valor, int escala, QChar separadorDecimal);
    // The double's shortest decimal text, rounded to the scale half away from zero.
    static bool deDouble(double numero, int escala, qint64& valor);
    static double paraDouble(qint64 valor, int escala);
    // valor × 10^(novaEscala - escala), rounding half away from zero when the scale shrinks.
    static bool reescalar(qint64 valor, int escala, int novaEscala, qint64& resultado);
};

} // namespace zelt
