/*
 * Exercises ArquivoIni against real files in a temporary folder. Each test writes raw bytes with
 * escrever and opens an ArquivoIni on the same path. It then checks what lerTexto, lerInteiro,
 * lerNumero and lerSecao return, or reads back with ler the exact bytes gravarTexto left on disk.
 * The read cases fix the reading rules: case-insensitive names, trimming, quote removal, comma
 * decimals, skipped stray lines, and a missing file read as empty. The write cases fix which bytes
 * a write keeps, and where a write changes the file, the bytes are checked only after the writing
 * object has gone out of scope.
 */
#include "config/ArquivoIni.h"
#include "framework/Cp1252.h"
#include "framework/Erros.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zelt;

namespace {

class ArquivoIniTeste : public ::testing::Test
{
protected:
    // QTemporaryDir deletes the folder and its contents when the fixture is destroyed, so every
    // test starts with no Parametros.ini.
    QTemporaryDir m_pasta;
    QString caminho() const
    {
        // This single path is shared by the helpers and by every ArquivoIni under test, and the
        // file need not exist yet.
        return QDir(m_pasta.path()).filePath(QStringLiteral("Parametros.ini"));
    }
    void escrever(const QByteArray& conteudo) const
    {
        QFile arquivo(caminho());
        // WriteOnly truncates any earlier content. An ASSERT inside a void helper only leaves the
        // helper, so the test goes on after a failed open.
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        // The QFile closes when it leaves scope, so the bytes are on disk before the test opens
        // its ArquivoIni.
        arquivo.write(conteudo);
    }
    QByteArray ler() const
    {
        QFile arquivo(caminho());
        // A missing or unreadable file gives an empty array, so byte comparisons fail instead of
        // throwing.
        return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(ArquivoIniTeste, MissingFileBehavesAsEmpty)
{
    // With no file, construction does not throw, and every reader returns the default it was
    // given.
    const ArquivoIni ini(caminho());
    EXPECT_EQ(
        ini.lerTexto(QStringLiteral("Banco"), QStringLiteral("Banco"), QStringLiteral("ERRO")),
        QStringLiteral("ERRO"));
    EXPECT_EQ(ini.lerInteiro(QStringLiteral("X"), QStringLiteral("Y"), 7), 7);
    EXPECT_TRUE(ini.lerSecao(QStringLiteral("TiposNSai")).isEmpty());
}

TEST_F(ArquivoIniTeste, SectionsAndKeysIgnoreLetterCase)
{
    // The section and key names here differ in case from the names the lookups below use.
    escrever("[banco]\nbanco=DevartFireBird\n[PATHS]\nDb=servidor:/dados/EMPRESA.FDB\n");
    const ArquivoIni ini(caminho());
    EXPECT_EQ(
        ini.lerTexto(QStringLiteral("Banco"), QStringLiteral("Banco"), QStringLiteral("ERRO")),
        QStringLiteral("DevartFireBird"));
    EXPECT_EQ(ini.lerTexto(QStringLiteral("Paths"), QStringLiteral("DB"), QString()),
              QStringLiteral("servidor:/dados/EMPRESA.FDB"));
}

TEST_F(ArquivoIniTeste, ValuesAreTrimmedAndQuotesRemoved)
{
    // The quotes around a single space are removed but the space stays. Spaces around both key and
    // value of the Nome line are dropped, while inner spaces are kept.
    escrever("[CabecPad]\nTituloRel=\" \"\n  Nome  =  ACME LTDA  \nVazio=\n");
    const ArquivoIni ini(caminho());
    EXPECT_EQ(ini.lerTexto(QStringLiteral("CabecPad"), QStringLiteral("TituloRel"), {}),
              QStringLiteral(" "));
    EXPECT_EQ(ini.lerTexto(QStringLiteral("CabecPad"), QStringLiteral("Nome"), {}),
              QStringLiteral("ACME LTDA"));
    // A key present with nothing after "=" is empty, not the default.
    EXPECT_EQ(
        ini.lerTexto(QStringLiteral("CabecPad"), QStringLiteral("Vazio"), QStringLiteral("d")),
        QString());
}

TEST_F(ArquivoIniTeste, NumbersFallBackToTheDefaultWhenInvalid)
{
    // A=15 reads as 15. B=abc is not a number, so the defaults 3 and 9.5 come back. C=2,5 reads
    // the comma as the decimal mark, giving 2.5. D=1.234,5 takes the dot as a thousands separator,
    // giving 1234.5.
    escrever("[N]\nA=15\nB=abc\nC=2,5\nD=1.234,5\n");
    const ArquivoIni ini(caminho());
    EXPECT_EQ(ini.lerInteiro(QStringLiteral("N"), QStringLiteral("A"), 0), 15);
    EXPECT_EQ(ini.lerInteiro(QStringLiteral("N"), QStringLiteral("B"), 3), 3);
    EXPECT_DOUBLE_EQ(ini.lerNumero(QStringLiteral("N"), QStringLiteral("C"), 0), 2.5);
    EXPECT_DOUBLE_EQ(ini.lerNumero(QStringLiteral("N"), QStringLiteral("D"), 0), 1234.5);
    EXPECT_DOUBLE_EQ(ini.lerNumero(QStringLiteral("N"), QStringLiteral("B"), 9.5), 9.5);
}

TEST_F(ArquivoIniTeste, WholeSectionKeepsFileOrder)
{
    // lerSecao returns the raw key=value lines in file order (Z before A, not sorted). It finds
    // the section by a lower-case name and stops at the next header.
    escrever("[TiposNSai]\nZ=1\nA=2\nM=tres\n[Outra]\nX=1\n");
    const ArquivoIni ini(caminho());
    EXPECT_EQ(
        ini.lerSecao(QStringLiteral("tiposnsai")),
        (QStringList{QStringLiteral("Z=1"), QStringLiteral("A=2"), QStringLiteral("M=tres")}));
}

TEST_F(ArquivoIniTeste, FilesThatAreNotIniGiveAClearError)
{
    // The first case gives its length explicitly, so the embedded zero bytes are kept. The second
    // is plain text with no section header at all.
    const QByteArray casos[] = {
        QByteArray("\x7f"
                   "ELF\x02\x01\x01\x00\x00\x00",
                   10),
        QByteArray("isto nao e um arquivo de configuracao\nnem tem secao\n"),
    };
    for (const QByteArray& conteudo : casos) {
        escrever(conteudo);
        try {
            // Construction itself must throw, with a message holding the fixed phrase and the full
            // path.
            ArquivoIni ini(caminho());
            ADD_FAILURE() << "accepted: " << conteudo.toStdString();
        } catch (const EArquivoError& erro) {
            EXPECT_TRUE(erro.mensagem().contains(QStringLiteral("não é um arquivo INI válido")))
                << erro.mensagem().toStdString();
            EXPECT_TRUE(erro.mensagem().contains(caminho()));
        }
    }
}

TEST_F(ArquivoIniTeste, StrayLinesAreSkippedAsWindowsDoes)
{
    // In each case the stray line sits where it could cut off Banco or Paths, and both values must
    // still be found.
    const struct
    {
        const char* caso;
        QByteArray conteudo;
    } casos[] = {
        {"a word between two keys",
         "[Banco]\nBanco=DevartFireBird\nlixo solto\n[Paths]\nDB=srv:/d/A.FDB\n"},
        {"a section without its bracket",
         "[Banco]\nBanco=DevartFireBird\n[Rascunho\n[Paths]\nDB=srv:/d/A.FDB\n"},
        {"text before the first section",
         "copiado do e-mail:\n[Banco]\nBanco=DevartFireBird\n[Paths]\nDB=srv:/d/A.FDB\n"},
        {"CRLF ends and a line of only =",
         "[Banco]\r\nBanco=DevartFireBird\r\n=\r\n[Paths]\r\nDB=srv:/d/A.FDB\r\n"},
    };
    for (const auto& caso : casos) {
        // SCOPED_TRACE labels any failure with the case description.
        SCOPED_TRACE(caso.caso);
        escrever(caso.conteudo);
        const ArquivoIni ini(caminho());
        EXPECT_EQ(
            ini.lerTexto(QStringLiteral("Banco"), QStringLiteral("Banco"), QStringLiteral("ERRO")),
            QStringLiteral("DevartFireBird"));
        EXPECT_EQ(ini.lerTexto(QStringLiteral("Paths"), QStringLiteral("DB"),
                               QStringLiteral("PATHERROR")),
                  QStringLiteral("srv:/d/A.FDB"));
    }
}

TEST_F(ArquivoIniTeste, WritingChangesOneLineAndKeepsEveryOtherByte)
{
    // Each case expects the exact bytes left by writing BACKUP/DIR. An existing line keeps its key
    // text and the spaces before "=", and its value is replaced. A new key goes after the
    // section's last key, ahead of blank lines and comments. A missing section is appended, using
    // the file's line ending. A missing file is created with LF ends.
    const struct
    {
        const char* caso;
        QByteArray antes;
        QByteArray depois;
    } casos[] = {
        {"existing key, CRLF, comments and a stray line",
         "; filial 2\r\n[Banco]\r\nBanco=FireBird\r\nanotacao do suporte\r\n\r\n[backup]\r\n"
         "Dir = C:\\Copias\r\n; fim\r\n",
         "; filial 2\r\n[Banco]\r\nBanco=FireBird\r\nanotacao do suporte\r\n\r\n[backup]\r\n"
         "Dir =/copias\r\n; fim\r\n"},
        {"new key goes after the section's last key",
         "[BACKUP]\nOUTRA=1\n\n; caminhos\n[Paths]\nDB=x\n",
         "[BACKUP]\nOUTRA=1\nDIR=/copias\n\n; caminhos\n[Paths]\nDB=x\n"},
        {"new section at the end of a CRLF file without a last line end",
         "[Banco]\r\nBanco=FireBird", "[Banco]\r\nBanco=FireBird\r\n[BACKUP]\r\nDIR=/copias\r\n"},
        {"empty section right after its header", "[BACKUP]\n[Paths]\nDB=x\n",
         "[BACKUP]\nDIR=/copias\n[Paths]\nDB=x\n"},
        {"byte order mark and a key of another section with the same name",
         "\xEF\xBB\xBF[Paths]\nDIR=/nao\n[BACKUP]\nDIR=/antes\n",
         "\xEF\xBB\xBF[Paths]\nDIR=/nao\n[BACKUP]\nDIR=/copias\n"},
        {"missing file", QByteArray(), "[BACKUP]\nDIR=/copias\n"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // Removing first lets the missing-file case start with no file; the other cases overwrite
        // it.
        QFile::remove(caminho());
        // A null QByteArray marks "no file", as distinct from an empty file.
        if (!caso.antes.isNull())
            escrever(caso.antes);
        {
            ArquivoIni ini(caminho());
            ini.gravarTexto(QStringLiteral("BACKUP"), QStringLiteral("DIR"),
                            QStringLiteral("/copias"));
            // The writing object returns the new value at once, without a reload.
            EXPECT_EQ(ini.lerTexto(QStringLiteral("BACKUP"), QStringLiteral("DIR"), {}),
                      QStringLiteral("/copias"));
        }
        EXPECT_EQ(ler(), caso.depois);
        // A fresh object using lower-case names confirms what was stored on disk.
        EXPECT_EQ(
            ArquivoIni(caminho()).lerTexto(QStringLiteral("backup"), QStringLiteral("dir"), {}),
            QStringLiteral("/copias"));
    }
}

TEST_F(ArquivoIniTeste, AFolderInPlaceOfTheFileIsRefused)
{
    // mkpath puts a folder where the file should be. Construction must refuse it rather than read
    // it as a missing file.
    ASSERT_TRUE(QDir().mkpath(caminho()));
    EXPECT_THROW(ArquivoIni ini(caminho()), EArquivoError);
}

TEST_F(ArquivoIniTeste, WritingKeepsCommentsOtherSectionsAndOrder)
{
    // The file holds comments and UTF-8 text. The two writes then touch an existing key, whose
    // names are given in other case, and a new section.
    escrever("; configuração da filial\n[Banco]\nBanco=FireBird\nCHAVE=2\n\n"
             "; caminhos\n[Paths]\nDB=srv:/d/A.FDB\n[Impressora]\nPadrao=3\n");
    {
        ArquivoIni ini(caminho());
        ini.gravarTexto(QStringLiteral("banco"), QStringLiteral("banco"),
                        QStringLiteral("DevartFireBird"));
        ini.gravarTexto(QStringLiteral("BACKUP"), QStringLiteral("DIR"), QStringLiteral("/copias"));
    }
    // The file is read back as UTF-8 because the original accented comment must survive unchanged.
    const QString texto = QString::fromUtf8(ler());
    EXPECT_TRUE(texto.contains(QStringLiteral("; configuração da filial")));
    EXPECT_TRUE(texto.contains(QStringLiteral("; caminhos")));
    EXPECT_LT(texto.indexOf(QStringLiteral("[Banco]")), texto.indexOf(QStringLiteral("[Paths]")));
    EXPECT_LT(texto.indexOf(QStringLiteral("[Paths]")),
              texto.indexOf(QStringLiteral("[Impressora]")));
    // The rewritten Banco line keeps its place before CHAVE=2, rather than moving to the end of
    // the section.
    EXPECT_LT(texto.indexOf(QStringLiteral("Banco=DevartFireBird")),
              texto.indexOf(QStringLiteral("CHAVE=2")));
    const ArquivoIni relido(caminho());
    EXPECT_EQ(relido.lerTexto(QStringLiteral("Banco"), QStringLiteral("Banco"), {}),
              QStringLiteral("DevartFireBird"));
    EXPECT_EQ(relido.lerTexto(QStringLiteral("BACKUP"), QStringLiteral("DIR"), {}),
              QStringLiteral("/copias"));
    EXPECT_EQ(relido.lerTexto(QStringLiteral("Impressora"), QStringLiteral("Padrao"), {}),
              QStringLiteral("3"));
}

TEST_F(ArquivoIniTeste, WindowsCodePageFilesStayInTheirEncoding)
{
    // paraCp1252 encodes into the Windows-1252 code page. Reading must decode it, and the new line
    // must be written in the same code page, as the raw byte checks show.
    escrever(paraCp1252(QStringLiteral("[CodigoDaEmpresa]\nCodEmpresa=CALÇADOS SÃO JOÃO\n")));
    {
        ArquivoIni ini(caminho());
        EXPECT_EQ(ini.lerTexto(QStringLiteral("CodigoDaEmpresa"), QStringLiteral("CodEmpresa"), {}),
                  QStringLiteral("CALÇADOS SÃO JOÃO"));
        ini.gravarTexto(QStringLiteral("BACKUP"), QStringLiteral("DIR"), QStringLiteral("/cópias"));
    }
    const QByteArray bruto = ler();
    EXPECT_TRUE(bruto.contains(paraCp1252(QStringLiteral("CALÇADOS SÃO JOÃO"))));
    EXPECT_TRUE(bruto.contains(paraCp1252(QStringLiteral("DIR=/cópias"))));
}

TEST_F(ArquivoIniTeste, LineBreaksInAValueAreRefusedAndNothingIsWritten)
{
    escrever("[BACKUP]\nDIR=/a\n");
    ArquivoIni ini(caminho());
    // The line breaks would smuggle a new section into the file, so the write throws and the
    // file's bytes stay as they were.
    EXPECT_THROW(ini.gravarTexto(QStringLiteral("BACKUP"), QStringLiteral("DIR"),
                                 QStringLiteral("/b\n[Banco]\nBanco=X")),
                 EArquivoError);
    EXPECT_EQ(ler(), QByteArray("[BACKUP]\nDIR=/a\n"));
}
