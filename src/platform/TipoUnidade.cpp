/*
 * Classifies the drive that a file's folder sits on, using the Linux mount table and sysfs.
 * tipoUnidadeDoArquivo resolves the folder and reads /proc/self/mountinfo through
 * lerTabelaMontagens. It then finds the holding mount with montagemDoCaminho, looks up its whole
 * disk through discoDaMontagem and lets tipoUnidade decide. lerTabelaMontagens, montagemDoCaminho
 * and tipoUnidade take their inputs as arguments, so they can run on prepared text and tables
 * without touching the system. Only the mount that holds the folder gets a disk entry, keyed by
 * the same major:minor string that the mount carries.
 */
#include "platform/TipoUnidade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace zelt {

namespace {

// mountinfo writes blank, tab, newline and backslash in paths as "\ooo".
QString decodificarOctal(const QString& campo)
{
    // Without a backslash there is nothing to decode, so the field is returned as it is.
    if (!campo.contains(u'\\'))
        return campo;
    QString texto;
    texto.reserve(campo.size());
    auto octal = [](QChar c) { return c >= u'0' && c <= u'7'; };
    for (qsizetype i = 0; i < campo.size(); ++i) {
        // A backslash is an escape only when three octal digits follow it; any other backslash is
        // copied literally. Example: "My\040Disk" becomes "My Disk".
        if (campo[i] == u'\\' && i + 3 < campo.size() && octal(campo[i + 1]) &&
            octal(campo[i + 2]) && octal(campo[i + 3])) {
            texto += QChar(campo.mid(i + 1, 3).toInt(nullptr, 8));
            // Together with the loop increment, this moves past the backslash and all three
            // digits.
            i += 3;
            continue;
        }
        texto += campo[i];
    }
    return texto;
}

bool ehRede(const QString& tipo)
{
    // These filesystem types count as network drives. The lookup is exact, and tipoUnidade passes
    // the type in lower case.
    static const QSet<QString> tipos{
        QStringLiteral("nfs"),        QStringLiteral("nfs4"),  QStringLiteral("cifs"),
        QStringLiteral("smb3"),       QStringLiteral("smbfs"), QStringLiteral("sshfs"),
        QStringLiteral("fuse.sshfs"),
    };
    return tipos.contains(tipo);
}

QString lerAtributo(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    // Attribute files end with a newline, hence the trim. An unreadable file gives an empty
    // string, which tipoUnidade does not treat as removable.
    return QString::fromLatin1(arquivo.readAll()).trimmed();
}

// The disk behind a block device number, from the /sys/dev/block link: a partition's folder
// sits inside its disk's folder and holds a "partition" file.
std::optional<DiscoBloco> discoDoNumero(const QString& numero)
{
    // canonicalFilePath follows the symbolic link. It returns empty when the number has no entry,
    // and then no disk is reported.
    const QString pasta = QFileInfo(QStringLiteral("/sys/dev/block/") + numero).canonicalFilePath();
    if (pasta.isEmpty())
        return std::nullopt;
    QDir dispositivo(pasta);
    QString disco = dispositivo.dirName();
    // A whole disk has no partition file, so its own folder name is kept.
    if (QFileInfo::exists(dispositivo.filePath(QStringLiteral("partition"))) && dispositivo.cdUp())
        disco = dispositivo.dirName();
    return DiscoBloco{disco, lerAtributo(QStringLiteral("/sys/block/%1/removable").arg(disco))};
}

std::optional<DiscoBloco> discoDaMontagem(const Montagem& montagem)
{
    // The mount's own major:minor is tried first; the source device is consulted only when sysfs
    // knows nothing of that number.
    if (auto disco = discoDoNumero(montagem.dispositivo))
        return disco;
    // Filesystems such as btrfs report an anonymous device number; their source names the
    // block device.
    if (!montagem.origem.startsWith(QStringLiteral("/dev/")))
        return std::nullopt;
    struct stat dados
    {
    };
    // The source must exist and be a block device. Its device number, formatted as major:minor, is
    // then looked up the same way.
    if (::stat(QFile::encodeName(montagem.origem).constData(), &dados) != 0 ||
        !S_ISBLK(dados.st_mode))
        return std::nullopt;
    return discoDoNumero(
        QStringLiteral("%1:%2").arg(major(dados.st_rdev)).arg(minor(dados.st_rdev)));
}

} // namespace

QList<Montagem> lerTabelaMontagens(const QString& texto)
{
    QList<Montagem> montagens;
    // Empty lines are dropped. Splitting each line on blanks works because blanks inside paths
    // arrive escaped.
    const QStringList linhas = texto.split(u'\n', Qt::SkipEmptyParts);
    for (const QString& linha : linhas) {
        // id parent major:minor root mount-point options [optional fields...] - type source ...
        const QStringList campos = linha.split(u' ', Qt::SkipEmptyParts);
        // The number of optional fields varies, so the separator is searched from field 6 onward.
        // A line without a separator, or with nothing after it, is skipped.
        const qsizetype separador = campos.indexOf(QStringLiteral("-"), 6);
        if (separador < 0 || separador + 1 >= campos.size())
            continue;
        Montagem montagem;
        montagem.dispositivo = campos[2];
        montagem.pontoMontagem = decodificarOctal(campos[4]);
        montagem.tipo = campos[separador + 1];
        // A line that ends right after the type keeps an empty origem.
        if (separador + 2 < campos.size())
            montagem.origem = decodificarOctal(campos[separador + 2]);
        montagens.append(montagem);
    }
    return montagens;
}

const Montagem* montagemDoCaminho(const QString& caminho, const QList<Montagem>& montagens)
{
    // cleanPath removes doubled and trailing slashes, so "/mnt/usb/" matches the mount point
    // "/mnt/usb".
    const QString limpo = QDir::cleanPath(caminho);
    const Montagem* escolhida = nullptr;
    for (const Montagem& montagem : montagens) {
        const QString& ponto = montagem.pontoMontagem;
        // The root mount contains every path. Any other mount point must equal the path or be
        // followed in it by a slash, so "/mnt/usb2" is not taken to lie under "/mnt/usb".
        const bool contem =
            ponto == QStringLiteral("/") || limpo == ponto || limpo.startsWith(ponto + u'/');
        // The longer mount point wins. Because the test is ">=", a later line on the same point
        // replaces an earlier one.
        if (contem && (!escolhida || ponto.size() >= escolhida->pontoMontagem.size()))
            escolhida = &montagem;
    }
    return escolhida;
}

TipoUnidade tipoUnidade(const QString& pasta, const QList<Montagem>& montagens,
                        const TabelaDiscos& discos)
{
    if (pasta.isEmpty())
        return TipoUnidade::NaoExiste;
    const Montagem* montagem = montagemDoCaminho(pasta, montagens);
    if (!montagem)
        return TipoUnidade::Indeterminado;
    // The type is folded to lower case once, so every comparison below, ehRede included, sees
    // lower case.
    const QString tipo = montagem->tipo.toLower();
    const auto disco = discos.constFind(montagem->dispositivo);
    // An entry in the disk table is what marks the mount as backed by a block device.
    const bool bloco = disco != discos.constEnd();

    // Optical media are tested first, so a CD drive that sysfs reports as removable still comes
    // out as CdRom.
    if (tipo == QStringLiteral("iso9660") || tipo == QStringLiteral("udf") ||
        montagem->origem.startsWith(QStringLiteral("/dev/sr")) ||
        (bloco && disco->disco.startsWith(QStringLiteral("sr"))))
        return TipoUnidade::CdRom;
    // Only the exact attribute "1" counts. An empty or unread attribute falls through to the
    // remaining tests.
    if (bloco && disco->removivel.trimmed() == QStringLiteral("1"))
        return TipoUnidade::Removivel;
    if (ehRede(tipo))
        return TipoUnidade::Rede;
    if (tipo == QStringLiteral("tmpfs") || tipo == QStringLiteral("ramfs"))
        return TipoUnidade::RamDisk;
    // A block device that matched none of the tests above, such as an ext4 partition on an
    // internal disk, is Fixo.
    if (bloco)
        return TipoUnidade::Fixo;
    return TipoUnidade::Indeterminado;
}

TipoUnidade tipoUnidadeDoArquivo(const QString& arquivo)
{
    if (!QDir::isAbsolutePath(arquivo))
        return TipoUnidade::NaoExiste;
    // Only the containing folder is examined, so the file itself may be missing. The folder must
    // exist, and canonicalFilePath resolves its symbolic links as tipoUnidade requires.
    const QFileInfo local(QFileInfo(arquivo).absolutePath());
    const QString pasta = local.isDir() ? local.canonicalFilePath() : QString();
    if (pasta.isEmpty())
        return TipoUnidade::NaoExiste;

    QFile tabela(QStringLiteral("/proc/self/mountinfo"));
    // An unreadable mount table gives Indeterminado, which is kept apart from a folder that does
    // not exist.
    if (!tabela.open(QIODevice::ReadOnly))
        return TipoUnidade::Indeterminado;
    const QList<Montagem> montagens = lerTabelaMontagens(QString::fromLocal8Bit(tabela.readAll()));

    TabelaDiscos discos;
    // sysfs is queried only for the mount that holds the folder. The entry is keyed by that
    // mount's device number, which is the key tipoUnidade looks up.
    if (const Montagem* montagem = montagemDoCaminho(pasta, montagens))
        if (auto disco = discoDaMontagem(*montagem))
            discos.insert(montagem->dispositivo, *disco);
    return tipoUnidade(pasta, montagens, discos);
}

} // namespace zelt
