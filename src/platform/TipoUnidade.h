#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace zelt {

// The kind of drive a folder lies on. The values are those of the Windows drive-type query that
// the suite's messages were written for, so that their names stay in one table.
enum class TipoUnidade
{
    Indeterminado = 0,
    NaoExiste = 1,
    Removivel = 2,
    Fixo = 3,
    Rede = 4,
    CdRom = 5,
    RamDisk = 6,
};

// One line of /proc/self/mountinfo, with the octal escapes of its paths decoded.
struct Montagem
{
    QString dispositivo;   // "major:minor" of the mounted filesystem
    QString pontoMontagem; // where it is mounted
    QString tipo;          // filesystem type ("ext4", "iso9660", "nfs4", ...)
    QString origem;        // mount source ("/dev/sdb1", "server:/export", "//srv/share")
};

// What sysfs tells about the block device behind a mount.
struct DiscoBloco
{
    QString disco;     // the whole disk ("sdb" also for the partition sdb1)
    QString removivel; // content of /sys/block/<disco>/removable ("1": removable)
};

// Block devices keyed by the "major:minor" of the mount they stand behind. A mount without an
// entry is not on a block device.
using TabelaDiscos = QHash<QString, DiscoBloco>;

// Reads the text of a mountinfo file; lines it cannot understand are skipped.
QList<Montagem> lerTabelaMontagens(const QString& texto);

// The mount that holds an absolute path: the longest mount point that is the path or one of its
// parents; of two mounts on the same point the later one hides the earlier. Null when none.
const Montagem* montagemDoCaminho(const QString& caminho, const QList<Montagem>& montagens);

// The drive type of a folder given as an absolute path with symbolic links resolved; an empty
// path stands for a folder that does not exist.
TipoUnidade tipoUnidade(const QString& pasta, const QList<Montagem>& montagens,
                        const TabelaDiscos& discos);

// The drive type of the folder that holds the file (the file itself need not exist), from this
// machine's mount table and sysfs. A relative path names no place on a drive: NaoExiste.
TipoUnidade tipoUnidadeDoArquivo(const QString& arquivo);

} // namespace zelt
