/*
 * Finds the server's backup tool by walking an ordered list of folders and taking the first
 * candidate that passes an ownership and permission check. pastasProcuradas builds the list,
 * localizar joins each folder with the tool's name, and confiavel rejects anything that is not an
 * executable file before protegido checks both the resolved file and the folder holding it.
 * Nothing is cached, so every call examines the file system again.
 */
#include "backup/LocalizadorGbak.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace zelt {

namespace {

// Owned by root or by us, and not writable by group or others.
bool protegido(const QString& caminho, QString* motivo, const QString& oQue)
{
    struct stat info;
    // stat follows links, and a path it cannot examine (gone, or a folder on the way not
    // searchable) is refused rather than let through.
    if (::stat(QFile::encodeName(caminho).constData(), &info) != 0) {
        if (motivo)
            *motivo = QStringLiteral("%1 não pode ser examinado").arg(oQue);
        return false;
    }
    // Root or the effective user, the one the tool will run as; a file of any other account is
    // refused even when its mode is strict.
    if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
        if (motivo)
            *motivo = QStringLiteral("%1 pertence a outro usuário").arg(oQue);
        return false;
    }
    // Only the group and world write bits matter here; the owner's own write bit is allowed
    // because the owner is already root or this user.
    if (info.st_mode & (S_IWGRP | S_IWOTH)) {
        if (motivo)
            *motivo = QStringLiteral("%1 pode ser alterado por outros usuários").arg(oQue);
        return false;
    }
    return true;
}

} // namespace

QStringList LocalizadorGbak::pastasProcuradas(const QString& pastaPrograma)
{
    QStringList pastas;
    // With no program folder the list holds only PATH's folders.
    if (!pastaPrograma.isEmpty())
        pastas << pastaPrograma << QDir(pastaPrograma).filePath(QStringLiteral("bkp"));
    const QString path = qEnvironmentVariable("PATH");
    // SkipEmptyParts drops the empty entries of "::" or of a leading or trailing ":". The
    // duplicate check compares text exactly, so "/usr/bin" and "/usr/bin/" both stay.
    for (const QString& pasta : path.split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(pasta) && !pastas.contains(pasta)) // "" or "." would be the cwd
            pastas << pasta;
    return pastas;
}

bool LocalizadorGbak::confiavel(const QString& caminho, QString* motivo)
{
    const QFileInfo arquivo(caminho);
    // QFileInfo follows a link here, so a link whose target is gone fails at this step.
    if (!arquivo.isFile() || !arquivo.isExecutable()) {
        if (motivo)
            *motivo = QStringLiteral("não é um programa executável");
        return false;
    }
    // A link is judged by what it points to, and so is that file's folder.
    const QString real = arquivo.canonicalFilePath();
    // The folder is examined only when the file passes, so motivo always holds the first reason
    // found.
    return protegido(real, motivo, QStringLiteral("o arquivo")) &&
           protegido(QFileInfo(real).absolutePath(), motivo, QStringLiteral("a pasta"));
}

QString LocalizadorGbak::localizar(const QString& pastaPrograma)
{
    return localizar(pastaPrograma, kNome);
}

QString LocalizadorGbak::localizar(const QString& pastaPrograma, const QString& nome)
{
    for (const QString& pasta : pastasProcuradas(pastaPrograma)) {
        const QString candidato = QDir(pasta).filePath(nome);
        // The existence check skips empty folders cheaply; confiavel is called without motivo, so
        // an untrusted copy is passed over silently and a later folder can still supply the tool.
        if (QFileInfo::exists(candidato) && confiavel(candidato))
            return QFileInfo(candidato).absoluteFilePath();
    }
    // Empty when no folder holds a trusted copy.
    return {};
}

} // namespace zelt
