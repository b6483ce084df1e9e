#include "platform/PastaPrograma.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zelt {

QString pastaPrograma()
{
    const QByteArray home = qgetenv("ZELT_HOME");
    if (!home.isEmpty())
        return QDir(QString::fromLocal8Bit(home)).absolutePath();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object the executable's link still tells where we live.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

QString arquivoNaPastaPrograma(const QString& nome)
{
    return QDir(pastaPrograma()).filePath(nome);
}

} // namespace zelt
