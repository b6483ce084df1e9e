#include "backup/LocalizadorGbak.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zelt {

QStringList LocalizadorGbak::pastasProcuradas(const QString& pastaDestino,
                                              const QString& pastaPrograma)
{
    QStringList pastas;
    if (!pastaDestino.trimmed().isEmpty())
        pastas << pastaDestino;
    if (!pastaPrograma.isEmpty())
        pastas << pastaPrograma << QDir(pastaPrograma).filePath(QStringLiteral("bkp"));
    return pastas;
}

QString LocalizadorGbak::localizar(const QString& pastaDestino, const QString& pastaPrograma)
{
    for (const QString& pasta : pastasProcuradas(pastaDestino, pastaPrograma)) {
        const QFileInfo candidato(QDir(pasta).filePath(kNome));
        if (candidato.isFile() && candidato.isExecutable())
            return candidato.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(kNome);
}

} // namespace zelt
