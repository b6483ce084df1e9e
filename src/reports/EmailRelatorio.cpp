#include "reports/EmailRelatorio.h"

#include "email/EmailDesktop.h"

#include "reportengine/ErroRelatorio.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace zelt {

namespace {

AbrirComposerEmail& composer()
{
    static AbrirComposerEmail c;
    return c;
}

} // namespace

void definirComposerEmail(AbrirComposerEmail abrir)
{
    composer() = std::move(abrir);
}

const AbrirComposerEmail& composerEmail()
{
    return composer();
}

QStringList argumentosXdgEmail(const QString& corpoHtml, const QString& caminhoAnexo)
{
    // The mail program takes a text body: it would show HTML's tags as they are.
    return argumentosEmailDesktop({}, textoDoHtml(corpoHtml), {caminhoAnexo});
}

QString pastaNovaParaEmail()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    base += QStringLiteral("/relatorios-email");
    if (!QDir().mkpath(base))
        throw ErroRelatorio(QStringLiteral("Não foi possível criar a pasta \"%1\"").arg(base));
    QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QTemporaryDir pasta(base + QStringLiteral("/envio-XXXXXX"));
    if (!pasta.isValid())
        throw ErroRelatorio(QStringLiteral("Não foi possível criar uma pasta em \"%1\": %2")
                                .arg(base, pasta.errorString()));
    // The mail program reads the files after we return: the folder stays.
    pasta.setAutoRemove(false);
    QFile::setPermissions(pasta.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return pasta.path();
}

} // namespace zelt
