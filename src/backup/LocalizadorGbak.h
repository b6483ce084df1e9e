#pragma once

#include <QString>
#include <QStringList>

namespace zelt {

// Where the backup tool is looked for, in order: the destination folder, the program folder,
// the program folder's bkp/ and then PATH. Only an executable file counts.
class LocalizadorGbak
{
public:
    static inline const QString kNome = QStringLiteral("gbak");

    // The folders searched before PATH (an empty destination is not searched: it would mean
    // the current folder).
    static QStringList pastasProcuradas(const QString& pastaDestino, const QString& pastaPrograma);

    // Full path of the tool, or empty text when it is nowhere.
    static QString localizar(const QString& pastaDestino, const QString& pastaPrograma);
};

} // namespace zelt
