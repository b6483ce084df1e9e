// The four items of the validation and the file-name parts they read: pure rules, by tables.
#include "backup/NomesBackup.h"
#include "framework/Erros.h"
#include "validation/ItensValidacao.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zelt;

namespace {

// Expected problem for a network drive that is not special when the answer callback yields a null
// string. The list of media has no PEN DRIVE, as in the table's semPen rows.
const QString kRedeSemPenDrive =
    QStringLiteral("- Mídia utilizada (Unidade de rede) não atende as exigências. A Mídia deve ser "
                   "CD-R,CD-RW, DVD-R ou DVD-RW.");

// Every test time falls in the same year and month, so only day and time vary. em(5, 14, 7) is day
// 5 at 14:07:00, because the seconds default to zero.
QDateTime em(int dia, int hora, int minuto, int segundo = 0)
{
    return QDateTime(QDate(2024, 3, dia), QTime(hora, minuto, segundo));
}

} // namespace

// Going by these rows, EmpresaArquivo takes the text after the last '/' up to the first dot after
// it, drops the stamp that follows the company and upper-cases the rest, accented letters
// included. A part that does not end in that stamp yields empty: ACME.LTDA cut at its dot leaves
// ACME. Only '/' counts as a separator, so a bare name or a backslash path yields empty. A name
// with no dot after the separator also yields empty.
TEST(ItensValidacao, CompanyPartOfTheFileName)
{
    const struct
    {
        const char* arquivo;
        const char* empresa;
    } casos[] = {
        {"/media/cdrom/ACMELTDA_050324_1407.fbk", "ACMELTDA"},
        {"/media/cdrom/ACMELTDA_ACESSO_050324_1407.fbk", "ACMELTDA_ACESSO"},
        {"/media/cdrom/acmeltda_050324_1407.FBK", "ACMELTDA"},
        {"/media/cdrom/Calçados_050324_1407.fbk", "CALÇADOS"},
        // The first dot after the last separator ends the part.
        {"/media/cdrom/ACMELTDA_050324_1407.fbk.zip", "ACMELTDA"},
        {"/media/cd.rom/ACMELTDA_050324_1407.fbk", "ACMELTDA"},
        {"/ACMELTDA_050324_1407.fbk", "ACMELTDA"},
        // Nothing left once the stamp is gone.
        {"/media/cdrom/_050324_1407.fbk", ""},
        {"/media/cdrom/ACME.LTDA_050324_1407.fbk", ""},
        // No separator, or no dot after it.
        {"ACMELTDA_050324_1407.fbk", ""},
        {"D:\\ACMELTDA_050324_1407.fbk", ""},
        {"/media/cdrom/ACMELTDA_050324_1407", ""},
        {"/media/cd.rom/ACMELTDA_050324_1407", ""},
        {"", ""},
    };
    // Streaming the input after the assertion names the failing row in the report.
    for (const auto& caso : casos)
        EXPECT_EQ(EmpresaArquivo(QString::fromUtf8(caso.arquivo)), QString::fromUtf8(caso.empresa))
            << caso.arquivo;
}

// ExtensaoArquivo upper-cases at most three characters after the last dot of the whole path. So
// ".fbkp" gives FBK, ".fbk.gz" gives GZ, and a trailing dot or no dot gives empty. In
// "/bkp.d/ACMELTDA" the last dot is in the folder, so the three characters after it, "d/A", become
// "D/A".
TEST(ItensValidacao, ExtensionIsAtMostThreeCharactersAfterTheLastDot)
{
    const struct
    {
        const char* arquivo;
        const char* extensao;
    } casos[] = {
        {"/bkp/ACMELTDA_050324_1407.fbk", "FBK"},
        {"/bkp/ACMELTDA_050324_1407.zip", "ZIP"},
        {"/bkp/ACMELTDA_050324_1407.fbk.gz", "GZ"},
        {"/bkp/ACMELTDA_050324_1407.fbkp", "FBK"},
        {"/bkp/ACMELTDA_050324_1407.", ""},
        {"/bkp/ACMELTDA_050324_1407", ""},
        {"/bkp.d/ACMELTDA", "D/A"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(ExtensaoArquivo(QString::fromUtf8(caso.arquivo)),
                  QString::fromUtf8(caso.extensao))
            << caso.arquivo;
}

// NomeTipoDrive maps 0 through 6 to the names below in list order, and any value outside that
// range, above or below, to "Erro".
TEST(ItensValidacao, DriveTypeNames)
{
    const QStringList nomes{QStringLiteral("Tipo indeterminado"),
                            QStringLiteral("Drive não existe"),
                            QStringLiteral("Disco removível"),
                            QStringLiteral("Disco Fixo"),
                            QStringLiteral("Unidade de rede"),
                            QStringLiteral("CD-ROM"),
                            QStringLiteral("RAM Disk")};
    // The list position is the drive type, so the loop checks the whole mapping.
    for (int tipo = 0; tipo < nomes.size(); ++tipo)
        EXPECT_EQ(NomeTipoDrive(tipo), nomes[tipo]) << tipo;
    EXPECT_EQ(NomeTipoDrive(7), QStringLiteral("Erro"));
    EXPECT_EQ(NomeTipoDrive(-1), QStringLiteral("Erro"));
}

// ValidarMidia takes the type name, whether the setup is special, and a callback that yields the
// "accept every medium" parameter. Per the rows, CD-ROM passes without asking, and a removable
// disk passes without asking only when special. Every other row asks once and passes only on an
// answer of exactly "S". A failure names the type, and its list adds PEN DRIVE only for a special
// setup on a type other than CD-ROM or removable disk.
TEST(ItensValidacao, MediaRule)
{
    const QString semPen = QStringLiteral("CD-R,CD-RW, DVD-R ou DVD-RW.");
    const QString comPen = QStringLiteral("PEN DRIVE,CD-R,CD-RW, DVD-R ou DVD-RW.");
    // Each row gives the type, the special flag and the callback's answer. It then gives the
    // expected pass, whether the callback must have been called once, and which media list the
    // problem text carries.
    const struct
    {
        const char* tipo;
        bool especial;
        const char* aceitarTodas;
        bool passa;
        bool perguntaParametro;
        bool textoComPen;
    } casos[] = {
        {"CD-ROM", false, "N", true, false, false},
        {"CD-ROM", true, "N", true, false, false},
        {"Disco removível", true, "N", true, false, false},
        {"Disco removível", false, "", false, true, false},
        {"Disco removível", false, "S", true, true, false},
        {"Disco Fixo", false, "", false, true, false},
        {"Disco Fixo", true, "N", false, true, true},
        {"Disco Fixo", false, "S", true, true, false},
        {"Unidade de rede", true, "S", true, true, false},
        // Only exactly "S" accepts every medium.
        {"Unidade de rede", false, "s", false, true, false},
        {"Unidade de rede", false, "S ", false, true, false},
        {"Drive não existe", false, "N", false, true, false},
        {"RAM Disk", true, "", false, true, true},
    };
    for (const auto& caso : casos) {
        // Counts callback calls, so the rows can require that the parameter is read only when the
        // type needs it.
        int perguntas = 0;
        const ItemValidado item =
            ValidarMidia(QString::fromUtf8(caso.tipo), caso.especial, [&perguntas, &caso] {
                ++perguntas;
                return QString::fromUtf8(caso.aceitarTodas);
            });
        SCOPED_TRACE(std::string(caso.tipo) + (caso.especial ? " especial" : ""));
        EXPECT_EQ(item.passou, caso.passa);
        EXPECT_EQ(perguntas, caso.perguntaParametro ? 1 : 0);
        // A passing item carries an empty problem. A failing one carries the fixed sentence filled
        // with the type and the matching list.
        if (caso.passa) {
            EXPECT_TRUE(item.problema.isEmpty());
        } else {
            EXPECT_EQ(item.problema,
                      QStringLiteral("- Mídia utilizada (%1) não atende as exigências. A Mídia "
                                     "deve ser %2")
                          .arg(QString::fromUtf8(caso.tipo), caso.textoComPen ? comPen : semPen));
        }
    }
    // A null answer counts like any answer other than "S".
    EXPECT_EQ(
        ValidarMidia(QStringLiteral("Unidade de rede"), false, [] { return QString(); }).problema,
        kRedeSemPenDrive);
}

// ValidarEmpresa compares the company part of the file name with the prefix the backup run derives
// through prefixoArquivo, so names with a slash, dot or space still match. A mismatch reports the
// extracted part and the current company name in parentheses.
TEST(ItensValidacao, CompanyRuleAcceptsOnlyTheMainBackupOfThisCompany)
{
    // Every file a backup run writes for Acme Ltda: only the main database's has the company
    // part alone.
    const QString prefixo = prefixoArquivo(QStringLiteral("Acme Ltda"));
    // One stamp serves every file, so the names differ only in the database part the run appends.
    const QString carimbo = carimboArquivo(em(5, 14, 7));
    // Loops over every database in run order, and expects a pass exactly for
    // BancoBackup::Principal.
    for (const DescricaoBancoBackup& banco : bancosNaOrdemDaExecucao()) {
        const QString arquivo =
            nomeArquivoBackup(QStringLiteral("/media/cdrom"), prefixo, banco.banco, carimbo);
        const ItemValidado item = ValidarEmpresa(arquivo, QStringLiteral("Acme Ltda"));
        EXPECT_EQ(item.passou, banco.banco == BancoBackup::Principal) << arquivo.toStdString();
    }
    EXPECT_EQ(ValidarEmpresa(QStringLiteral("/media/cdrom/ACMELTDA_ACESSO_050324_1407.fbk"),
                             QStringLiteral("Acme Ltda"))
                  .problema,
              QStringLiteral("- Backup de Dados da Empresa (ACMELTDA_ACESSO) diverge da Empresa "
                             "Atual no sistema (Acme Ltda)."));
    EXPECT_EQ(ValidarEmpresa(QStringLiteral("/media/cdrom/OUTRA_050324_1407.fbk"),
                             QStringLiteral("Acme Ltda"))
                  .problema,
              QStringLiteral("- Backup de Dados da Empresa (OUTRA) diverge da Empresa Atual no "
                             "sistema (Acme Ltda)."));

    // The prefix the backup run writes, also where the name needs more than upper case.
    EXPECT_TRUE(ValidarEmpresa(nomeArquivoBackup(QStringLiteral("/mnt"),
                                                 prefixoArquivo(QStringLiteral("Silva S/A")),
                                                 BancoBackup::Principal, carimbo),
                               QStringLiteral("Silva S/A"))
                    .passou);
    EXPECT_TRUE(ValidarEmpresa(nomeArquivoBackup(QStringLiteral("/mnt"),
                                                 prefixoArquivo(QStringLiteral("Acme Ind. Ltda")),
                                                 BancoBackup::Principal, carimbo),
                               QStringLiteral("Acme Ind. Ltda"))
                    .passou);
    // An empty company part matches a null current name, so two empty sides pass.
    EXPECT_TRUE(ValidarEmpresa(QStringLiteral("/mnt/_050324_1407.fbk"), QString()).passou);
    // A name without a folder has no company part.
    EXPECT_FALSE(
        ValidarEmpresa(QStringLiteral("ACMELTDA_050324_1407.fbk"), QStringLiteral("Acme Ltda"))
            .passou);
}

// ValidarTipo first requires the extension FBK in any letter case, and reports the extension it
// found, empty if there is none. Only then does it check the database. It reports ACESSO both when
// that part is in the file name and when it is in a folder of the path, as in bkp_acesso_.
TEST(ItensValidacao, TypeRule)
{
    const struct
    {
        const char* arquivo;
        const char* problema;
    } casos[] = {
        {"/mnt/ACMELTDA_050324_1407.fbk", ""},
        {"/mnt/ACMELTDA_050324_1407.FBK", ""},
        {"/mnt/ACMELTDA_050324_1407.zip",
         "- Tipo de Arquivo (ZIP) diverge do Tipo de Arquivo de Backup (FBK)."},
        {"/mnt/ACMELTDA_050324_1407",
         "- Tipo de Arquivo () diverge do Tipo de Arquivo de Backup (FBK)."},
        {"/mnt/ACMELTDA_ACESSO_050324_1407.fbk",
         "- Arquivo de Backup do Banco de Dados (ACESSO) diverge do Banco de Dados necessário "
         "(PRINCIPAL)."},
        {"/mnt/bkp_acesso_/ACMELTDA_050324_1407.fbk",
         "- Arquivo de Backup do Banco de Dados (ACESSO) diverge do Banco de Dados necessário "
         "(PRINCIPAL)."},
        // The extension is judged first.
        {"/mnt/ACMELTDA_ACESSO_050324_1407.zip",
         "- Tipo de Arquivo (ZIP) diverge do Tipo de Arquivo de Backup (FBK)."},
    };
    for (const auto& caso : casos) {
        const ItemValidado item = ValidarTipo(QString::fromUtf8(caso.arquivo));
        // A row is expected to pass exactly when its expected problem is the empty C string, that
        // is, when its first character is the terminator.
        EXPECT_EQ(item.passou, *caso.problema == 0) << caso.arquivo;
        EXPECT_EQ(item.problema, QString::fromUtf8(caso.problema)) << caso.arquivo;
    }
}

// ValidarAtualizacao passes when the file time is later than the last validated one and not later
// than the server's. A time equal to the server's passes, and one equal to the last validated time
// fails. Times print as dd/MM/yyyy HH:mm:ss. A file ahead of the server reports SUPERIOR even when
// it is also not newer than the last.
TEST(ItensValidacao, FreshnessRule)
{
    const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    const QString anterior = QStringLiteral("- Backup Atual (%1) é ANTERIOR/IGUAL ao Último Backup "
                                            "validado (%2).");
    const QString superior =
        QStringLiteral("- A data do Backup Atual (%1) é SUPERIOR a Data do Servidor (%2).");
    const struct
    {
        QDateTime arquivo;
        QDateTime ultimo;
        QDateTime servidor;
        QString problema;
    } casos[] = {
        {em(5, 14, 7, 8), em(4, 18, 0), em(5, 14, 7, 30), {}},
        {em(5, 14, 7, 30), em(4, 18, 0), em(5, 14, 7, 30), {}},
        // No validation yet.
        {em(5, 14, 7, 8), zero, em(5, 14, 7, 30), {}},
        {em(5, 14, 7, 8), em(5, 14, 7, 8), em(5, 14, 7, 30),
         anterior.arg(QStringLiteral("05/03/2024 14:07:08"),
                      QStringLiteral("05/03/2024 14:07:08"))},
        {em(4, 9, 0), em(5, 14, 7, 8), em(5, 14, 7, 30),
         anterior.arg(QStringLiteral("04/03/2024 09:00:00"),
                      QStringLiteral("05/03/2024 14:07:08"))},
        {em(5, 14, 7, 32), em(4, 18, 0), em(5, 14, 7, 30),
         superior.arg(QStringLiteral("05/03/2024 14:07:32"),
                      QStringLiteral("05/03/2024 14:07:30"))},
        // In the future and not newer either: the future is what is reported.
        {em(6, 10, 0), em(7, 10, 0), em(5, 14, 7, 30),
         superior.arg(QStringLiteral("06/03/2024 10:00:00"),
                      QStringLiteral("05/03/2024 14:07:30"))},
    };
    for (const auto& caso : casos) {
        // Each row carries its expected problem text, and a pass is expected exactly when that
        // text is empty.
        const ItemValidado item = ValidarAtualizacao(caso.arquivo, caso.ultimo, caso.servidor);
        EXPECT_EQ(item.passou, caso.problema.isEmpty()) << caso.problema.toStdString();
        EXPECT_EQ(item.problema, caso.problema);
    }
}

// TextoProblemas joins the heading and the problems with bare carriage returns. The heading ends
// in \r\r, and each problem comes after a space and is followed by \r\r, the last one included.
TEST(ItensValidacao, ProblemListText)
{
    EXPECT_EQ(TextoProblemas({QStringLiteral("- um."), QStringLiteral("- dois.")}),
              QStringLiteral("VALIDAÇÃO NÃO EFETUADA. Problema(s) Encontrado(s):\r\r - um.\r\r - "
                             "dois.\r\r"));
}

// DataArquivo returns the modification time with milliseconds dropped and an odd second rounded
// down to the even one: 09.700 reads as 08, 08.000 stays 08 and 59.999 reads as 58. It throws
// EArquivoError for a missing path or a folder. ArquivoExiste is false for those and for an empty
// path.
TEST(ItensValidacao, FileDateIsTheModificationTimeToTheEvenSecond)
{
    // The temporary folder and the file in it are removed when it goes out of scope.
    QTemporaryDir pasta;
    const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("ACMELTDA_050324_1407.fbk"));
    QFile f(arquivo);
    // QFileDevice::setFileTime acts on an open file, so the file is opened once and every row
    // stamps it in turn.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const struct
    {
        QTime gravada;
        QTime lida;
    } casos[] = {
        {QTime(14, 7, 9, 700), QTime(14, 7, 8)},
        {QTime(14, 7, 8, 0), QTime(14, 7, 8)},
        {QTime(23, 59, 59, 999), QTime(23, 59, 58)},
    };
    for (const auto& caso : casos) {
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2024, 3, 5), caso.gravada),
                                  QFileDevice::FileModificationTime));
        EXPECT_EQ(DataArquivo(arquivo), QDateTime(QDate(2024, 3, 5), caso.lida));
    }
    f.close();
    // Opening the file for writing created it, and it is still there after close.
    EXPECT_TRUE(ArquivoExiste(arquivo));

    EXPECT_FALSE(ArquivoExiste(QDir(pasta.path()).filePath(QStringLiteral("OUTRO.fbk"))));
    // A folder does not count as an existing file.
    EXPECT_FALSE(ArquivoExiste(pasta.path()));
    EXPECT_FALSE(ArquivoExiste(QString()));
    EXPECT_THROW(DataArquivo(QDir(pasta.path()).filePath(QStringLiteral("OUTRO.fbk"))),
                 EArquivoError);
    EXPECT_THROW(DataArquivo(pasta.path()), EArquivoError);
}
