/*
 * Report script functions built on Qt dates and strings; the tax-id formatting is handed to
 * formataCGCCPF.
 */
#include "reports/FuncoesRelatorio.h"

#include "access/CpfCnpj.h"

namespace zelt {

QDate ProximoDiaUtil(const QDate& data)
{
    QDate dia = data;
    // Sunday is tested first: it moves to Monday, which the Saturday test then leaves alone. An
    // invalid date has dayOfWeek 0 and passes both tests unchanged.
    if (dia.dayOfWeek() == Qt::Sunday) {
        dia = dia.addDays(1);
    }
    if (dia.dayOfWeek() == Qt::Saturday) {
        dia = dia.addDays(2);
    }
    return dia;
}

QDate ProximoDiaUtil(const QDateTime& dataHora)
{
    return ProximoDiaUtil(dataHora.date());
}

QString RemoveCaracterString(const QString& valor, const QString& caracter)
{
    return SubstituiCaracterString(valor, caracter, QString());
}

QString SubstituiCaracterString(const QString& valor, const QString& caracter,
                                const QString& substituto)
{
    if (caracter.isEmpty()) {
        return valor;
    }
    QString resultado = valor;
    return resultado.replace(caracter, substituto, Qt::CaseSensitive);
}

QString FormatarCpfCnpj(const QString& cpfCnpj)
{
    return formataCGCCPF(cpfCnpj);
}

} // namespace zelt
