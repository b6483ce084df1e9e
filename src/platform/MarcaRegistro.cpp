/*
 * Writes the value "N" under "Today" in the per-user native settings of the Backup application,
 * then flushes it.
 */
#include "platform/MarcaRegistro.h"

#include <QSettings>

namespace zelt {

void GravarMarcaBackup()
{
    QSettings marca(QSettings::NativeFormat, QSettings::UserScope,
                    QStringLiteral("NORVIK_INFORMATICA"), QStringLiteral("Backup"));
    marca.setValue(QStringLiteral("Today"), QStringLiteral("N"));
    marca.sync();
}

} // namespace zelt
