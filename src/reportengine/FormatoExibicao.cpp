/*
 * Turns report values into display text according to a format string, and checks format strings.
 * formatarValor picks the format by prefix or exact name and reads decimal places through casasDe.
 * It turns values into numbers with valorNumerico, and uses textoPadrao for the empty format, for
 * non-date values under "data:" and for "maiusculas". Malformed or unknown formats raise
 * ErroRelatorio before the value affects anything, which is what lets conferirFormato test a
 * format with a dummy value.
 */
#include "reportengine/FormatoExibicao.h"

#include "framework/FormatosRegionais.h"
#include "reportengine/ErroRelatorio.h"

#include <QDateTime>

#include <cmath>

namespace zelt {

namespace {

// Reads the decimal count that follows the prefix: "numero:2" read from index 7 gives 2. A count
// that is empty, not a number, or outside 0 to 10 raises ErroRelatorio.
int casasDe(const QString& formato, int inicio)
{
    bool ok = false;
    const int casas = formato.mid(inicio).toInt(&ok);
    if (!ok || casas < 0 || casas > 10)
        throw ErroRelatorio(QStringLiteral("Formato de exibição inválido \"%1\"").arg(formato));
    return casas;
}

QString textoPadrao(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return formatarData(v.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at exactly midnight is shown as a date only.
        return dt.time() == QTime(0, 0) ? formatarData(dt.date()) : formatarDataHora(dt);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return QString::number(d);
        // Up to 15 significant digits with no thousands grouping; only the decimal point is
        // swapped for kSeparadorDecimal, and infinity or NaN skip the swap.
        QString t = QString::number(d, 'g', 15);
        return t.replace(u'.', kSeparadorDecimal);
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    default:
        return v.toString();
    }
}

} // namespace

// Only integer and floating types count, so numeric text never does. *numero is written even for
// an infinite or NaN value, but the result is then false.
bool valorNumerico(const QVariant& valor, double* numero)
{
    switch (valor.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        *numero = valor.toDouble();
        return std::isfinite(*numero);
    default:
        return false;
    }
}

// Throws for exactly the formats formatarValor rejects, because each rejection there happens
// before the value can change the outcome.
void conferirFormato(const QString& formato)
{
    formatarValor(QVariant(0), formato);
}

QString formatarValor(const QVariant& valor, const QString& formato)
{
    if (formato.isEmpty())
        return valor.isNull() ? QString() : textoPadrao(valor);
    if (formato.startsWith(u"numero:") || formato.startsWith(u"decimal:")) {
        const bool milhares = formato.startsWith(u"numero:");
        const int casas = casasDe(formato, milhares ? 7 : 8);
        if (valor.isNull())
            return QString();
        double n = 0;
        // Text is parsed with a comma read as a decimal point: "12,5" gives 12.5. Text that still
        // fails to parse, such as "1.234,5", is returned unchanged.
        if (!valorNumerico(valor, &n)) {
            bool ok = false;
            n = valor.toString().replace(u',', u'.').toDouble(&ok);
            if (!ok)
                return valor.toString();
        }
        return formatarNumero(n, casas, milhares);
    }
    if (formato == u"moeda") {
        if (valor.isNull())
            return QString();
        double n = 0;
        // Unlike numero and decimal, text is not parsed here and comes back as it is.
        if (!valorNumerico(valor, &n))
            return valor.toString();
        return QStringLiteral("R$ ") + formatarNumero(n, 2, true);
    }
    if (formato.startsWith(u"data:")) {
        const QString padrao = formato.mid(5);
        if (padrao.isEmpty())
            throw ErroRelatorio(QStringLiteral("Formato de exibição inválido \"%1\"").arg(formato));
        if (valor.typeId() == QMetaType::QDate)
            return valor.toDate().toString(padrao);
        if (valor.typeId() == QMetaType::QDateTime)
            return valor.toDateTime().toString(padrao);
        // Values that are neither dates nor date-times ignore the pattern.
        return valor.isNull() ? QString() : textoPadrao(valor);
    }
    if (formato == u"maiusculas")
        return valor.isNull() ? QString() : textoPadrao(valor).toUpper();
    throw ErroRelatorio(QStringLiteral("Formato de exibição desconhecido \"%1\"").arg(formato));
}

} // namespace zelt
