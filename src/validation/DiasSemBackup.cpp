#include "validation/DiasSemBackup.h"

#include "framework/FormatosRegionais.h"

#include <cstdlib>

namespace zelt {

namespace {

// Monday to Friday among the dias consecutive dates from inicio on.
qint64 diasUteisAPartirDe(const QDate& inicio, qint64 dias)
{
    qint64 uteis = dias / 7 * 5;
    for (qint64 i = 0; i < dias % 7; ++i)
        if (inicio.addDays(i).dayOfWeek() <= 5)
            ++uteis;
    return uteis;
}

} // namespace

int ContarDiasUteis(const QDateTime& agora, const QDateTime& ultimo)
{
    if (ultimo > agora)
        return 0;
    // The moments keep the time of day of ultimo, so the one on agora's date counts only when
    // that time has come.
    qint64 ultimoPasso = ultimo.date().daysTo(agora.date());
    if (ultimo.time() > agora.time())
        --ultimoPasso;
    return int(diasUteisAPartirDe(ultimo.date(), ultimoPasso + 1) - 1);
}

QString FormatarDiasSemBackup(int dias)
{
    QString digitos = QString::number(std::llabs(qint64(dias))).rightJustified(2, u'0');
    for (qsizetype i = digitos.size() - 3; i > 0; i -= 3)
        digitos.insert(i, kSeparadorMilhares);
    return dias < 0 ? u'-' + digitos : digitos;
}

int IndiceFiguraDias(int dias)
{
    if (dias == 0 || dias == 1)
        return 0;
    if (dias >= 2 && dias <= 6)
        return dias - 1;
    return kQuantidadeFigurasDias - 1;
}

} // namespace zelt
