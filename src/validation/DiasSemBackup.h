#pragma once

#include <QDateTime>
#include <QString>

namespace zelt {

// The "Dias Sem Backup" counter: working days since the last validated backup.

// Counts the moments ultimo, ultimo + 1 day, ultimo + 2 days, ... not later than agora that fall
// on Monday to Friday, less one; 0 when ultimo is later than agora. A last backup on a weekend
// followed by no working day gives -1.
int ContarDiasUteis(const QDateTime& agora, const QDateTime& ultimo);

// At least two digits, thousands grouped with the regional separator: 00, 07, -01, 32.396.
QString FormatarDiasSemBackup(int dias);

// Which of the seven counter pictures (0 calm to 6 alarming) goes with a count.
int IndiceFiguraDias(int dias);

inline constexpr int kQuantidadeFigurasDias = 7;

} // namespace zelt
