/*
 * Connects the report script to the program's functions: registrarFuncoesZelt declares six
 * functions to a FuncoesUsuario and installs frxReportUserFunction, which receives the upper-cased
 * name and the arguments and dispatches to the C++ implementations.
 */
#include "reports/FuncoesZelt.h"

#include "framework/ValorPorExtenso.h"
#include "reports/FuncoesRelatorio.h"

#include <QDateTime>

namespace zelt {

namespace {

// A Date argument: a date, a date-time, or the number of days since 30/12/1899 the script's
// dates are counted in.
QDate dataDe(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // A number is a day count with its fraction (the time of day) dropped, so 2.9 means two days
    // after the base; text that is no number is parsed as "dd/MM/yyyy", and anything else gives an
    // invalid date.
    bool ok = false;
    const double dias = v.toDouble(&ok);
    if (ok)
        return QDate(1899, 12, 30).addDays(qint64(std::floor(dias)));
    return QDate::fromString(v.toString(), QStringLiteral("dd/MM/yyyy"));
}

} // namespace

void registrarFuncoesZelt(FuncoesUsuario& f)
{
    const QString categoria = QString::fromUtf8(kCategoriaFuncoesZelt);
    f.registrar(QStringLiteral("function ExtensoMoeda(xValor: Currency): string"),
                QStringLiteral("Valor por Extenso - Moeda"), categoria);
    f.registrar(QStringLiteral("function Extenso(xValor: Currency): string"),
                QStringLiteral("Valor por Extenso"), categoria);
    f.registrar(QStringLiteral("function RemoveCaracterString(xValor, xCaracter: String): string"),
                QStringLiteral("Remove caractere de String"), categoria);
    f.registrar(
        QStringLiteral(
            "function SubstituiCaracterString(xValor, xCaracter, xSubstituto: String): string"),
        QStringLiteral("Substitui um caractere por outro caractere dentro da String"), categoria);
    f.registrar(QStringLiteral("function ProximoDiaUtil(xData: Date): Date"),
                QStringLiteral("Retorna o próximo dia útil da data informada"), categoria);
    f.registrar(QStringLiteral("function FormatarCpfCnpj(xCpfCnpj: String): string"),
                QStringLiteral("Formatar CPF/CNPJ"), categoria);
    // The declared names must match, upper-cased, the comparisons in frxReportUserFunction, or
    // calls fall through to an invalid result.
    f.definirTratador(&frxReportUserFunction);
}

QVariant frxReportUserFunction(const QString& nome, const QVariantList& a)
{
    // A missing argument is an invalid QVariant, read as 0 or an empty string; ValorPorExtenso
    // gets "M" for the currency form and an empty text for the plain one.
    if (nome == u"EXTENSO")
        return ValorPorExtenso(QString(), a.value(0).toDouble());
    if (nome == u"EXTENSOMOEDA")
        return ValorPorExtenso(QStringLiteral("M"), a.value(0).toDouble());
    if (nome == u"REMOVECARACTERSTRING")
        return RemoveCaracterString(a.value(0).toString(), a.value(1).toString());
    if (nome == u"SUBSTITUICARACTERSTRING")
        return SubstituiCaracterString(a.value(0).toString(), a.value(1).toString(),
                                       a.value(2).toString());
    if (nome == u"PROXIMODIAUTIL")
        return ProximoDiaUtil(dataDe(a.value(0)));
    if (nome == u"FORMATARCPFCNPJ")
        return FormatarCpfCnpj(a.value(0).toString());
    return QVariant();
}

} // namespace zelt
