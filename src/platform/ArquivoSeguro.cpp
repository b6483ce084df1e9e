/*
 * Writes files so that a reader never sees a half-written one. abrirTemporarioAoLado creates the
 * temporary, gravarTudo fills it, sincronizarEFechar flushes and closes it, and publicarArquivo
 * gives it its final name; gravarArquivoInteiro runs these steps in that order. Each temporary
 * name carries "<host>.<pid>", so a later run can match leftovers with padraoTemporario and have
 * removerDeProcessosMortos delete those of dead processes. Every step returns 0 or an errno value,
 * which motivoFalhaArquivo turns into text.
 */
#include "platform/ArquivoSeguro.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
// The flag value for headers that lack it. The call at publicarSemSubstituir goes through
// syscall(), so only the kernel has to support it.
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace zelt {

QString motivoFalhaArquivo(int codigoErro)
{
    switch (codigoErro) {
    case ENOSPC:
        return QStringLiteral("o disco está cheio");
    case EDQUOT:
        return QStringLiteral("a cota de disco do usuário foi excedida");
    case EROFS:
        return QStringLiteral("a mídia é somente leitura");
    case EACCES:
    case EPERM:
        return QStringLiteral("sem permissão de gravação na pasta");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("a pasta não existe");
    case EEXIST:
        return QStringLiteral("já existe um arquivo com esse nome");
    case EFBIG:
        return QStringLiteral("o arquivo excede o tamanho máximo aceito pela unidade");
    case EIO:
        return QStringLiteral("erro de leitura ou gravação no dispositivo");
    case ENAMETOOLONG:
        return QStringLiteral("o nome do arquivo é longo demais");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("arquivos abertos demais no sistema");
    case ENODEV:
    case ENXIO:
        return QStringLiteral("a unidade não está disponível");
    // Unlisted codes keep their number and the C library's own text, so no failure comes back
    // without a reason.
    default:
        return QStringLiteral("erro do sistema %1 (%2)")
            .arg(codigoErro)
            .arg(QString::fromLocal8Bit(std::strerror(codigoErro)));
    }
}

namespace {

// The host name reduced to characters safe in a file name.
QString hostParaNome()
{
    QString host = QSysInfo::machineHostName();
    // Dots are replaced as well, so "pc.local" becomes "pc_local". The dot separates the parts of
    // a temporary name, and the host group of padraoTemporario accepts no dot.
    static const QRegularExpression fora(QStringLiteral("[^A-Za-z0-9_-]"));
    host.replace(fora, QStringLiteral("_"));
    return host.isEmpty() ? QStringLiteral("host") : host;
}

} // namespace

QString marcaProcesso(qint64 pid)
{
    // With host "pc-01" and pid 4321 the result is "pc-01.4321".
    return hostParaNome() + u'.' + QString::number(pid);
}

QStringList removerDeProcessosMortos(const QString& pasta, const QRegularExpression& padrao)
{
    QStringList removidos;
    if (pasta.trimmed().isEmpty())
        return removidos;
    const QString meuHost = hostParaNome();
    const QDir dir(pasta);
    for (const QString& nome : dir.entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch achado = padrao.match(nome);
        // A pid only means something on the machine that issued it, so files from other hosts are
        // skipped.
        if (!achado.hasMatch() || achado.captured(QStringLiteral("host")) != meuHost)
            continue;
        bool ok = false;
        const qint64 pid = achado.captured(QStringLiteral("pid")).toLongLong(&ok);
        // kill with signal 0 sends nothing and only checks the pid. EPERM means the process exists
        // under another user, so only ESRCH counts as gone. A pid since reused by another process
        // also keeps the file.
        if (!ok || pid <= 0 || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue; // alive, or not ours to judge
        if (QFile::remove(dir.filePath(nome)))
            removidos << nome;
    }
    return removidos;
}

const QRegularExpression& padraoTemporario()
{
    // A name such as "backup.db.pc1.4321.a1B2c3.tmp" gives host "pc1" and pid "4321"; the six
    // characters are those mkostemps put in place of XXXXXX.
    static const QRegularExpression padrao(
        QStringLiteral("^.+\\.(?<host>[A-Za-z0-9_-]+)\\.(?<pid>\\d+)\\.[A-Za-z0-9]{6}\\.tmp$"));
    return padrao;
}

int abrirTemporarioAoLado(const QString& destino, QString& temporario)
{
    QByteArray modelo = QFile::encodeName(destino) + '.' +
                        marcaProcesso(QCoreApplication::applicationPid()).toUtf8() + ".XXXXXX.tmp";
    // mkstemps creates the file 0600 with O_EXCL.
    const int fd = ::mkostemps(modelo.data(), 4, O_CLOEXEC);
    // errno is left as mkostemps set it; gravarArquivoInteiro reads it right after this returns.
    if (fd < 0)
        return -1;
    ::fchmod(fd, S_IRUSR | S_IWUSR); // whatever the folder's default
    temporario = QFile::decodeName(modelo);
    return fd;
}

int gravarTudo(int fd, const char* dados, size_t tamanho)
{
    // Short writes advance the pointer: a 10000-byte buffer written 4096 bytes at a time takes
    // three calls. A call interrupted by a signal is repeated.
    while (tamanho > 0) {
        const ssize_t escritos = ::write(fd, dados, tamanho);
        if (escritos < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (escritos == 0)
            return ENOSPC; // a device that takes nothing more
        dados += escritos;
        tamanho -= size_t(escritos);
    }
    return 0;
}

int sincronizarEFechar(int fd)
{
    // An fsync error takes precedence over a close error, and close runs in every case, so the
    // descriptor is never left open.
    int erro = ::fsync(fd) == 0 ? 0 : errno;
    // Some file systems (network shares) report a deferred write error only here.
    if (::close(fd) != 0 && erro == 0 && errno != EINTR)
        erro = errno;
    return erro;
}

namespace {

void sincronizarPasta(const QString& arquivo)
{
    const QByteArray pasta = QFile::encodeName(QFileInfo(arquivo).absolutePath());
    // Flushing the folder makes the new name durable, not just the file's contents.
    const int fd = ::open(pasta.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // a folder that refuses keeps the rename anyway
        ::close(fd);
    }
}

int publicarSemSubstituir(const QByteArray& origem, const QByteArray& alvo)
{
    if (::syscall(SYS_renameat2, AT_FDCWD, origem.constData(), AT_FDCWD, alvo.constData(),
                  RENAME_NOREPLACE) == 0)
        return 0;
    // Any error other than "not supported", EEXIST included, is returned as it is.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // File systems without renameat2 (older network shares): a hard link fails on an existing
    // name just as atomically.
    if (::link(origem.constData(), alvo.constData()) == 0) {
        ::unlink(origem.constData());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    // No links either (FAT/exFAT sticks): the check and the rename are two steps there.
    struct stat info;
    // lstat does not follow links, so even a broken symbolic link at destino counts as existing.
    if (::lstat(alvo.constData(), &info) == 0)
        return EEXIST;
    return std::rename(origem.constData(), alvo.constData()) == 0 ? 0 : errno;
}

} // namespace

int publicarArquivo(const QString& temporario, const QString& destino, bool substituir)
{
    const QByteArray origem = QFile::encodeName(temporario);
    const QByteArray alvo = QFile::encodeName(destino);
    // rename replaces an existing destino in a single step.
    const int erro = substituir
                         ? (std::rename(origem.constData(), alvo.constData()) == 0 ? 0 : errno)
                         : publicarSemSubstituir(origem, alvo);
    // The folder is flushed only after a successful publish.
    if (erro == 0)
        sincronizarPasta(destino);
    return erro;
}

int gravarArquivoInteiro(const QString& destino, const QByteArray& dados, bool substituir)
{
    QString temporario;
    const int fd = abrirTemporarioAoLado(destino, temporario);
    // errno is read at once, before any other call can change it.
    if (fd < 0)
        return errno;
    int erro = gravarTudo(fd, dados.constData(), size_t(dados.size()));
    const int erroSync = sincronizarEFechar(fd);
    // A write error wins over a flush error, but the flush and close still ran, so the descriptor
    // is closed.
    if (erro == 0)
        erro = erroSync;
    if (erro == 0)
        erro = publicarArquivo(temporario, destino, substituir);
    if (erro != 0)
        QFile::remove(temporario);
    return erro;
}

} // namespace zelt
