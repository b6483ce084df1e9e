#pragma once

#include <QString>
#include <QStringList>

namespace zelt {

// Where the backup tool is looked for, in order: the program folder, the program folder's bkp/
// and then each folder of PATH. Never the backup's destination: that is often a stick or a
// network share, and the tool runs with the SYSDBA password in its environment. For the same
// reason a candidate counts only when it is an executable file that neither it nor its folder
// can be written by others (group or world) and both belong to root or to this user.
class LocalizadorGbak
{
public:
    static inline const QString kNome = QStringLiteral("gbak");

    // Every folder searched, in order (the program's two, then PATH's).
    static QStringList pastasProcuradas(const QString& pastaPrograma);

    // Full path of the tool, or empty text when it is nowhere.
    static QString localizar(const QString& pastaPrograma);
    // The same places and rules for another of the server's tools ("gfix").
    static QString localizar(const QString& pastaPrograma, const QString& nome);

    // Whether a file found is trusted to run (see the class comment); motivo says why not.
    static bool confiavel(const QString& caminho, QString* motivo = nullptr);
};

} // namespace zelt
