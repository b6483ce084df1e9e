#include "platform/TipoUnidade.h"

#include <gtest/gtest.h>

using namespace zelt;

namespace {

// A workstation's mount table: a fixed disk (sda) with / and /home, a CD in sr0 (its label has a
// blank, escaped as mountinfo writes it), a USB DVD writer with a UDF disc, a pen drive (sdb) with
// a tmpfs mounted inside it, a USB hard disk that says it is not removable, network shares,
// memory filesystems, kernel filesystems, and a point where a tmpfs hides an earlier mount.
const char* const kMountinfo =
    "22 28 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:5 - proc proc rw\n"
    "28 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
    "30 28 8:3 / /home rw,relatime shared:2 - ext4 /dev/sda3 rw\n"
    "31 28 0:40 / /tmp rw,nosuid,nodev shared:3 - tmpfs tmpfs rw,size=8g\n"
    "40 28 11:0 / /media/operador/BACKUP\\040CD ro,nosuid,nodev,relatime shared:10 master:2 - "
    "iso9660 /dev/sr0 ro,nojoliet,check=s,map=n,blocksize=2048\n"
    "41 28 8:17 / /media/operador/PENDRIVE rw,nosuid,nodev,relatime shared:11 - vfat /dev/sdb1 "
    "rw,fmask=0022\n"
    "42 28 0:50 / /mnt/servidor rw,relatime shared:12 - nfs4 srv:/export/backup rw,vers=4.2\n"
    "43 28 0:51 / /mnt/windows rw,relatime - cifs //srv/backups rw,vers=3.1.1\n"
    "44 28 0:52 / /mnt/ram rw - ramfs ramfs rw\n"
    "45 28 11:1 / /media/operador/DVD ro,relatime - udf /dev/sr1 ro\n"
    "46 28 0:60 / /mnt/remoto rw,nosuid,nodev - fuse.sshfs operador@srv:/dados rw\n"
    "47 28 8:49 / /media/operador/HD_EXTERNO rw,relatime - ext4 /dev/sdd1 rw\n"
    "48 28 0:70 / /var/lib/docker/overlay2/abc/merged rw - overlay overlay rw,lowerdir=/x\n"
    "49 41 0:80 / /media/operador/PENDRIVE/temporario rw - tmpfs tmpfs rw\n"
    "50 28 0:90 /@home /mnt/btrfs rw,relatime - btrfs /dev/nvme0n1p2 rw,subvol=/@home\n"
    "51 28 8:18 / /mnt/sobreposto rw - ext4 /dev/sdb2 rw\n"
    "52 51 0:41 / /mnt/sobreposto rw - tmpfs tmpfs rw\n"
    "this line is not a mount\n"
    "53 28 8:19 / /mnt/incompleta rw -\n";

TabelaDiscos discosDaEstacao()
{
    // The CD drives report removable media too: the file system type must win.
    return {
        {QStringLiteral("8:2"), {QStringLiteral("sda"), QStringLiteral("0")}},
        {QStringLiteral("8:3"), {QStringLiteral("sda"), QStringLiteral("0")}},
        {QStringLiteral("11:0"), {QStringLiteral("sr0"), QStringLiteral("1")}},
        {QStringLiteral("11:1"), {QStringLiteral("sr1"), QStringLiteral("1")}},
        {QStringLiteral("8:17"), {QStringLiteral("sdb"), QStringLiteral("1\n")}},
        {QStringLiteral("8:18"), {QStringLiteral("sdb"), QStringLiteral("1")}},
        {QStringLiteral("8:49"), {QStringLiteral("sdd"), QStringLiteral("0")}},
        // btrfs mounts carry an anonymous number; the reader files the disk under it.
        {QStringLiteral("0:90"), {QStringLiteral("nvme0n1"), QStringLiteral("0")}},
    };
}

struct CasoUnidade
{
    const char* pasta;
    TipoUnidade esperado;
};

} // namespace

TEST(TipoUnidade, ParserReadsFieldsAroundOptionalOnesAndDecodesEscapes)
{
    const QList<Montagem> montagens = lerTabelaMontagens(QString::fromUtf8(kMountinfo));
    // The prose line and the line cut after its separator are skipped.
    ASSERT_EQ(montagens.size(), 17);
    const Montagem& cd = montagens[4];
    EXPECT_EQ(cd.dispositivo, QStringLiteral("11:0"));
    EXPECT_EQ(cd.pontoMontagem, QStringLiteral("/media/operador/BACKUP CD"));
    EXPECT_EQ(cd.tipo, QStringLiteral("iso9660"));
    EXPECT_EQ(cd.origem, QStringLiteral("/dev/sr0"));
    const Montagem& rede = montagens[6];
    EXPECT_EQ(rede.tipo, QStringLiteral("nfs4"));
    EXPECT_EQ(rede.origem, QStringLiteral("srv:/export/backup"));

    const QList<Montagem> escapes = lerTabelaMontagens(
        QStringLiteral("1 0 8:1 / /mnt/a\\011b\\134c\\040 rw - ext4 /dev/sda1 rw\n"
                       "2 0 8:1 / /mnt/fim\\04 rw - ext4 /dev/sda1 rw"));
    ASSERT_EQ(escapes.size(), 2);
    EXPECT_EQ(escapes[0].pontoMontagem, QStringLiteral("/mnt/a\tb\\c "));
    // An escape cut short is kept as written.
    EXPECT_EQ(escapes[1].pontoMontagem, QStringLiteral("/mnt/fim\\04"));
}

TEST(TipoUnidade, EachFolderGetsTheTypeOfTheMountThatHoldsIt)
{
    const QList<Montagem> montagens = lerTabelaMontagens(QString::fromUtf8(kMountinfo));
    const TabelaDiscos discos = discosDaEstacao();
    const CasoUnidade casos[] = {
        {"/media/operador/BACKUP CD", TipoUnidade::CdRom},
        {"/media/operador/BACKUP CD/2024/marco", TipoUnidade::CdRom},
        {"/media/operador/DVD", TipoUnidade::CdRom},
        {"/media/operador/PENDRIVE", TipoUnidade::Removivel},
        {"/media/operador/PENDRIVE/backups", TipoUnidade::Removivel},
        // A mount inside the stick decides for its own folders.
        {"/media/operador/PENDRIVE/temporario/x", TipoUnidade::RamDisk},
        // A sibling whose name only begins like the stick's mount point is on the root disk.
        {"/media/operador/PENDRIVE2", TipoUnidade::Fixo},
        {"/media/operador/HD_EXTERNO/bkp", TipoUnidade::Fixo},
        {"/", TipoUnidade::Fixo},
        {"/home/operador", TipoUnidade::Fixo},
        {"/mnt/btrfs/operador", TipoUnidade::Fixo},
        {"/mnt/servidor/backups", TipoUnidade::Rede},
        {"/mnt/windows", TipoUnidade::Rede},
        {"/mnt/remoto/dados", TipoUnidade::Rede},
        {"/tmp", TipoUnidade::RamDisk},
        {"/mnt/ram/a", TipoUnidade::RamDisk},
        // The tmpfs mounted later over the same point hides the stick's partition.
        {"/mnt/sobreposto", TipoUnidade::RamDisk},
        {"/proc/self", TipoUnidade::Indeterminado},
        {"/var/lib/docker/overlay2/abc/merged/dados", TipoUnidade::Indeterminado},
        // No folder: the location does not exist.
        {"", TipoUnidade::NaoExiste},
    };
    for (const CasoUnidade& caso : casos)
        EXPECT_EQ(tipoUnidade(QString::fromUtf8(caso.pasta), montagens, discos), caso.esperado)
            << caso.pasta;
}

TEST(TipoUnidade, WithoutSysfsInformationOnlyTheMountTableDecides)
{
    const QList<Montagem> montagens = lerTabelaMontagens(QString::fromUtf8(kMountinfo));
    // A CD is still recognised by its file system and its device name; a partition that is not
    // known as a block device is no fixed disk.
    EXPECT_EQ(tipoUnidade(QStringLiteral("/media/operador/BACKUP CD"), montagens, {}),
              TipoUnidade::CdRom);
    EXPECT_EQ(tipoUnidade(QStringLiteral("/media/operador/PENDRIVE"), montagens, {}),
              TipoUnidade::Indeterminado);
    // An empty table holds no folder at all.
    EXPECT_EQ(tipoUnidade(QStringLiteral("/home"), {}, {}), TipoUnidade::Indeterminado);
}

TEST(TipoUnidade, ReaderOfThisMachine)
{
    EXPECT_EQ(tipoUnidadeDoArquivo(QStringLiteral("/pasta/que/nao/existe/ACMELTDA.fbk")),
              TipoUnidade::NaoExiste);
    // A name without a folder points at no place on a drive.
    EXPECT_EQ(tipoUnidadeDoArquivo(QStringLiteral("ACMELTDA_050324_1407.fbk")),
              TipoUnidade::NaoExiste);
    EXPECT_EQ(tipoUnidadeDoArquivo(QString()), TipoUnidade::NaoExiste);
    // The file need not exist, its folder must; /proc is a kernel file system.
    EXPECT_EQ(tipoUnidadeDoArquivo(QStringLiteral("/proc/self/ACMELTDA_050324_1407.fbk")),
              TipoUnidade::Indeterminado);
}
