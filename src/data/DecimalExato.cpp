/*
 * Converts between text, doubles and scaled 64-bit integers without floating-point arithmetic on
 * the stored value. ler is the single parser. deDouble and reescalar first turn their input into
 * plain text (the shortest double text, or formatar's output) and read it back with ler. All
 * rounding therefore happens in one place: half away from zero, on the first dropped digit.
 * paraDouble goes the other way through formatar's text.
 */
#include "data/DecimalExato.h"

#include <QLocale>

#include <limits>

namespace zelt {

namespace {

constexpr quint64 kPotencias[] = {1ULL,
                                  10ULL,
                                  100ULL,
                                  1000ULL,
                                  10000ULL,
                                  100000ULL,
                                  1000000ULL,
                                  10000000ULL,
                                  100000000ULL,
                                  1000000000ULL,
                                  10000000000ULL,
                                  100000000000ULL,
                                  1000000000000ULL,
                                  10000000000000ULL,
                                  100000000000000ULL,
                                  1000000000000000ULL,
                                  10000000000000000ULL,
                                  100000000000000000ULL,
                                  1000000000000000000ULL};

// Magnitude of a signed value as unsigned; the limit a magnitude may reach for the sign.
quint64 limite(bool negativo)
{
    // A negative value may reach 2^63 in magnitude (qint64's minimum), a positive one only 2^63 −
    // 1.
    return negativo ? quint64(std::numeric_limits<qint64>::max()) + 1
                    : quint64(std::numeric_limits<qint64>::max());
}

bool comSinal(quint64 magnitude, bool negativo, qint64& valor)
{
    if (magnitude > limite(negativo))
        return false;
    // 0 − magnitude is computed unsigned and wraps, so a magnitude of 2^63 becomes qint64's
    // minimum without signed overflow.
    valor = negativo ? qint64(0 - magnitude) : qint64(magnitude);
    return true;
}

} // namespace

bool DecimalExato::ler(QStringView texto, QChar separadorDecimal, QChar separadorMilhares,
                       int escala, qint64& valor)
{
    // Scales outside 0..kMaximoDigitos are refused before any text is read.
    if (escala < 0 || escala > kMaximoDigitos)
        return false;
    texto = texto.trimmed();
    qsizetype i = 0;
    bool negativo = false;
    if (i < texto.size() && (texto[i] == u'-' || texto[i] == u'+')) {
        negativo = texto[i] == u'-';
        ++i;
    }
    // Integer part, with optional groups of three digits.
    QString digitosInteiros;
    // With separadorMilhares '.': "1.234" passes (first group of 1 digit, then one of 3).
    // "1234.567" fails at the separator because the first group is longer than 3. "12.34" fails
    // after the loop because the last group has 2 digits.
    qsizetype grupo = -1; // digits since the last thousands separator, -1 before the first
    for (; i < texto.size(); ++i) {
        const QChar c = texto[i];
        // isDigit also accepts non-ASCII digits; the code check keeps only '0'..'9', so the
        // subtraction from '0' below stays in 0..9.
        if (c.isDigit() && c.unicode() < 128) {
            digitosInteiros.append(c);
            if (grupo >= 0)
                ++grupo;
        } else if (!separadorMilhares.isNull() && c == separadorMilhares) {
            if (digitosInteiros.isEmpty() || (grupo >= 0 && grupo != 3) ||
                (grupo < 0 && digitosInteiros.size() > 3))
                return false;
            grupo = 0;
        } else {
            break;
        }
    }
    if (grupo >= 0 && grupo != 3)
        return false;
    QString decimais;
    if (i < texto.size() && texto[i] == separadorDecimal) {
        for (++i; i < texto.size() && texto[i].isDigit() && texto[i].unicode() < 128; ++i)
            decimais.append(texto[i]);
    }
    // Trailing text is refused, and so is a bare sign. ".5" and "5." are both accepted.
    if (i != texto.size() || (digitosInteiros.isEmpty() && decimais.isEmpty()))
        return false;

    quint64 magnitude = 0;
    const auto acrescentar = [&magnitude](QChar digito) {
        const quint64 d = quint64(digito.unicode() - u'0');
        // Refuses when magnitude × 10 + d would pass 2^64 − 1; the tighter signed limit is checked
        // only at the end, in comSinal.
        if (magnitude > (std::numeric_limits<quint64>::max() - d) / 10)
            return false;
        magnitude = magnitude * 10 + d;
        return true;
    };
    for (QChar c : digitosInteiros)
        if (!acrescentar(c))
            return false;
    // Missing decimals are padded with zeros: "1234.5" at scale 2 is read as the digits 1234, 5,
    // 0, giving 123450.
    for (int d = 0; d < escala; ++d)
        if (!acrescentar(d < decimais.size() ? decimais[d] : QChar(u'0')))
            return false;
    // Half away from zero on the first dropped digit.
    if (decimais.size() > escala && decimais[escala] >= u'5') {
        // Only the first dropped digit counts. "0.125" at scale 2 gives 12, then 13. "0.0149"
        // gives 1 with no rounding. Rounding the magnitude before applying the sign makes "-0.125"
        // give −13.
        if (magnitude == std::numeric_limits<quint64>::max())
            return false;
        ++magnitude;
    }
    return comSinal(magnitude, negativo, valor);
}

QString DecimalExato::formatar(qint64 valor, int escala, QChar separadorDecimal)
{
    const bool negativo = valor < 0;
    // Negating as unsigned keeps qint64's minimum representable.
    const quint64 magnitude = negativo ? quint64(0) - quint64(valor) : quint64(valor);
    QString digitos = QString::number(magnitude);
    if (escala > 0) {
        // Short values get leading zeros so one digit stays before the separator: 5 at scale 3
        // becomes "0005", then "0.005".
        if (digitos.size() <= escala)
            digitos.prepend(QString(escala - digitos.size() + 1, u'0'));
        digitos.insert(digitos.size() - escala, separadorDecimal);
    }
    if (negativo)
        digitos.prepend(u'-');
    return digitos;
}

bool DecimalExato::deDouble(double numero, int escala, qint64& valor)
{
    // numero != numero is true only for NaN.
    if (numero != numero || numero == std::numeric_limits<double>::infinity() ||
        numero == -std::numeric_limits<double>::infinity())
        return false;
    // Shortest text that reads back as the same double, in plain notation.
    QString texto = QString::number(numero, 'f', QLocale::FloatingPointShortest);
    // The shortest text of the double nearest 2.675 is "2.675", so scale 2 gives 268 even though
    // that double lies slightly below 2.675. Magnitudes above 2^64 − 1 fail through ler's overflow
    // check.
    return ler(texto, u'.', QChar(), escala, valor);
}

double DecimalExato::paraDouble(qint64 valor, int escala)
{
    // Through the exact text, so that 0.1 gives the double nearest to 0.1.
    return formatar(valor, escala, u'.').toDouble();
}

bool DecimalExato::reescalar(qint64 valor, int escala, int novaEscala, qint64& resultado)
{
    if (escala < 0 || novaEscala < 0 || escala > kMaximoDigitos || novaEscala > kMaximoDigitos)
        return false;
    // 12345 at scale 3 ("12.345") gives 1235 at scale 2. Growing the scale pads zeros and fails
    // only on overflow: 5 at scale 0 gives 5000 at scale 3.
    return ler(formatar(valor, escala, u'.'), u'.', QChar(), novaEscala, resultado);
}

} // namespace zelt
