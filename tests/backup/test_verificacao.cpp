// The restore verification with the real gbak and gfix: a good backup, a backup damaged after it
// was written, a database with a corrupt page; its record beside the file; retention and the
// progress estimate that build on it.
#include "InstalacaoBackupTeste.h"

#include "backup/EstimativaProgresso.h"
#include "backup/RegistroVerificacao.h"
#include "backup/RetencaoBackups.h"
#include "backup/VerificacaoRestauracao.h"
#include "framework/Erros.h"
#include "platform/ArquivoSeguro.h"
#include "support/BancoTeste.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

using namespace zelt;
using namespace zelt::teste;

namespace {

// One limit of 120 000 ms bounds every wait on isql, gbak and sha256sum, and the watchdog in
// verificar. A tool that hangs then fails the test instead of blocking it.
constexpr int kLimiteMs = 120000;
// This page size is passed to create database, and corromperPaginaDeDados uses it as the stride
// when it walks the file. The two uses must stay equal, or the scan would read page starts at the
// wrong offsets.
constexpr int kPagina = 8192;

// Builds the absolute path of a tool under /usr/bin. A missing tool is recorded as a non-fatal
// failure, but the path is still returned. The test goes on and fails later with the tool's own
// error.
QString programa(const char* nome)
{
    const QString caminho = QStringLiteral("/usr/bin/") + QString::fromLatin1(nome);
    EXPECT_TRUE(QFileInfo::exists(caminho)) << nome;
    return caminho;
}

// A database with one table T of 20 000 rows over many data pages.
QString criarBancoComDados(const QString& pasta, const QString& nome = QStringLiteral("T.FDB"))
{
    const QString caminho = QDir(pasta).filePath(nome);
    QProcess isql;
    // isql is given the whole script on standard input, and -q keeps it quiet.
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
    // The execute block inserts rows 0 to 19 999, each with a 150-character B. With 8192-byte
    // pages the table spans many data pages, which corromperPaginaDeDados needs: it asserts more
    // than ten. set term switches the terminator to ^ so that the semicolons inside the block do
    // not end the statement early.
    isql.write(QStringLiteral(
                   "create database '%1' page_size %2;\n"
                   "create table T (A integer, B varchar(200));\ncommit;\n"
                   "set term ^;\nexecute block as declare i integer = 0; begin while (i < 20000) "
                   "do begin insert into T values (:i, lpad('x', 150, 'y')); i = i + 1; end end^\n"
                   "set term ;^\ncommit;\n")
                   .arg(caminho)
                   .arg(kPagina)
                   .toUtf8());
    // Closing the write channel is what lets isql see the end of its input and exit. Without it,
    // waitForFinished would wait out the whole limit.
    isql.closeWriteChannel();
    EXPECT_TRUE(isql.waitForFinished(kLimiteMs));
    EXPECT_EQ(isql.exitCode(), 0) << isql.readAllStandardError().toStdString();
    return caminho;
}

QString backupComGbak(const QString& banco, const QString& arquivo)
{
    QProcess gbak;
    // gbak -b writes a backup of banco into arquivo. The path is returned unchanged so the call
    // can nest inside the expression that names the file.
    gbak.start(QStringLiteral("gbak"), {QStringLiteral("-b"), banco, arquivo});
    EXPECT_TRUE(gbak.waitForFinished(kLimiteMs));
    EXPECT_EQ(gbak.exitCode(), 0) << gbak.readAllStandardError().toStdString();
    return arquivo;
}

// The SHA-256 of a file as coreutils computes it, not as the code under test does.
QString sha256sum(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("sha256sum"), {arquivo});
    EXPECT_TRUE(p.waitForFinished(kLimiteMs));
    // sha256sum prints the 64 hex digits and then the file name. left(64) keeps only the digest,
    // so it can be compared with the record's sha256 field.
    return QString::fromLatin1(p.readAllStandardOutput().left(64));
}

// Overwrites quantos bytes, starting at posicao, with the same byte, in place. The ASSERTs here
// only return from this helper, not from the calling test.
void estragar(const QString& arquivo, qint64 posicao, int quantos, char byte = char(0xAB))
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(posicao));
    f.write(QByteArray(quantos, byte));
}

// Writes garbage over the middle of a data page (page type 5) of a copy of the database.
void corromperPaginaDeDados(const QString& banco)
{
    QFile f(banco);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole database is read into memory so that each page's first byte can be checked.
    const QByteArray dados = f.readAll();
    f.close();
    QList<qint64> paginas;
    // Checks the start of every page: offsets 0, 8192, 16384 and so on. A page whose first byte is
    // 5 is kept as a data page.
    for (qint64 p = 0; p * kPagina < dados.size(); ++p)
        if (dados.at(p * kPagina) == 5)
            paginas << p;
    ASSERT_GT(paginas.size(), 10);
    // Takes the middle data page found; with 40 such pages that is index 20. It writes 4000 bytes
    // starting 100 bytes into that page. The first 100 bytes, where the type byte was read, are
    // left as they are. Because 100 + 4000 is less than 8192, the damage stays inside the one
    // page.
    estragar(banco, paginas[paginas.size() / 2] * kPagina + 100, 4000);
}

// Holds what one run left behind: the result, every non-empty output line the callback received,
// and how many times terminado was emitted. The tests expect it to be emitted exactly once.
struct Execucao
{
    ResultadoVerificacao resultado;
    QStringList linhas;
    int avisos = 0;
};

// Runs one verification and waits for it through executarEAguardar. durante, if given, is called
// once, on the first chunk of output, so a test can act while the tools are still running.
Execucao verificar(const OpcoesVerificacao& opcoes,
                   std::function<void(VerificacaoRestauracao&)> durante = {})
{
    Execucao e;
    VerificacaoRestauracao verificacao;
    QObject::connect(&verificacao, &VerificacaoRestauracao::terminado, [&e] { ++e.avisos; });
    // The watchdog can only fire while events are processed during the wait. limite is declared
    // after verificacao, so it is destroyed first, and its lambda never touches a destroyed
    // object.
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the verification did not end";
        verificacao.cancelar();
    });
    limite.start(kLimiteMs);
    bool chamado = false;
    // A chunk may carry several lines. It is split on newlines and empty pieces are dropped.
    // chamado makes sure durante runs only once however many chunks arrive.
    e.resultado = verificacao.executarEAguardar(opcoes, [&](const QString& linhas) {
        e.linhas += linhas.split(u'\n', Qt::SkipEmptyParts);
        if (durante && !chamado) {
            chamado = true;
            durante(verificacao);
        }
    });
    return e;
}

// Both temporary folders are deleted after each test. m_pasta holds the databases, backups and
// records. m_rascunho is given as pastaTemporaria, so a test can check that the verification left
// nothing in it.
class VerificacaoTeste : public ::testing::Test
{
protected:
    QTemporaryDir m_pasta;
    QTemporaryDir m_rascunho; // where the scratch folders go, to see them removed
    QString pasta() const { return m_pasta.path(); }

    // Real gbak and gfix, plus a fixed server version that the good-backup test expects to be
    // copied unchanged into the record.
    OpcoesVerificacao opcoes(const QString& backup) const
    {
        OpcoesVerificacao o;
        o.gbak = programa("gbak");
        o.gfix = programa("gfix");
        o.arquivoBackup = backup;
        o.versaoServidor = QStringLiteral("3.0.11");
        o.pastaTemporaria = m_rascunho.path();
        return o;
    }
    // Hidden entries count too, so a leftover dot-file would also make the folder non-empty.
    bool rascunhoVazio() const
    {
        return QDir(m_rascunho.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
            .isEmpty();
    }
};

} // namespace

TEST_F(VerificacaoTeste, AGoodBackupVerifiesAndItsRecordMatchesTheFile)
{
    const QString banco = criarBancoComDados(pasta());
    const QString backup =
        backupComGbak(banco, QDir(pasta()).filePath(QStringLiteral("ACMELTDA_050324_1407.fbk")));

    const Execucao e = verificar(opcoes(backup));
    // terminado must come exactly once, even on success.
    EXPECT_EQ(e.avisos, 1);
    ASSERT_TRUE(e.resultado.verificado()) << e.resultado.motivo().toStdString();
    EXPECT_TRUE(e.resultado.falhaRegistro.isEmpty());
    EXPECT_TRUE(rascunhoVazio()) << "the scratch copy must go";

    const RegistroVerificacao& r = e.resultado.registro;
    // Size and hash are checked against the file itself. The hash comes from coreutils, not from
    // the code under test.
    EXPECT_EQ(r.tamanho, QFileInfo(backup).size());
    EXPECT_EQ(r.sha256, sha256sum(backup));
    // One table with 20 000 rows, matching what criarBancoComDados created.
    EXPECT_EQ(r.tabelas, 1);
    EXPECT_EQ(r.registros, 20000);
    EXPECT_TRUE(r.versaoGbak.contains(QStringLiteral("Firebird"))) << r.versaoGbak.toStdString();
    EXPECT_EQ(r.versaoServidor, QStringLiteral("3.0.11"));
    EXPECT_GT(r.msRestauracao, 0);

    // The record beside the file: owner-only, and it reads back as what was found.
    const QString sidecar = backup + QStringLiteral(".verificacao");
    ASSERT_TRUE(QFileInfo::exists(sidecar));
    // Masks the group and other read/write bits. An empty result means only the owner may read or
    // write the record.
    EXPECT_EQ(QFileInfo(sidecar).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                   QFileDevice::WriteOther),
              QFileDevice::Permissions());
    RegistroVerificacao lido;
    ASSERT_TRUE(RegistroVerificacao::ler(backup, lido));
    EXPECT_EQ(lido.sha256, r.sha256);
    EXPECT_EQ(lido.tamanho, r.tamanho);
    EXPECT_EQ(lido.registros, 20000);
    EXPECT_TRUE(lido.verificado);
    // Comparing whole seconds lets the stored time drop milliseconds without failing the test.
    EXPECT_EQ(lido.inicio.toSecsSinceEpoch(), r.inicio.toSecsSinceEpoch());
    // No temporary file of the record stays beside it.
    EXPECT_EQ(QDir(pasta()).entryList(QDir::Files).size(), 3); // database, backup, record
}

TEST_F(VerificacaoTeste, FailuresAreReportedWithTheToolsWords)
{
    const QString banco = criarBancoComDados(pasta());
    const QString bom = backupComGbak(banco, QDir(pasta()).filePath(QStringLiteral("BOM.fbk")));
    const QString danificado = QDir(pasta()).filePath(QStringLiteral("DANIFICADO.fbk"));
    ASSERT_TRUE(QFile::copy(bom, danificado));
    // Over the records' attribute bytes too: a flip inside text alone would restore as other text.
    estragar(danificado, QFileInfo(danificado).size() / 2, 4096, char(0xFF));
    const QString corrompido = QDir(pasta()).filePath(QStringLiteral("CORROMPIDO.FDB"));
    ASSERT_TRUE(QFile::copy(banco, corrompido));
    corromperPaginaDeDados(corrompido);
    // A script is installed in place of gbak for the second case. The environment variable set
    // next names the corrupted database.
    const QString copiador = instalarFerramenta(QStringLiteral("gbak_restaura_copia.sh"),
                                                QDir(pasta()).filePath(QStringLiteral("copia")));
    qputenv("ZELT_TESTE_BANCO", corrompido.toUtf8());

    struct Caso
    {
        const char* nome;
        QString backup;
        QString gbak;
        QString gfix;
        const char* esperado; // in the reason
        // All three cases are expected to write a record, because each verification reaches its
        // end.
        bool registro;        // a record is written (the verification ran to its end)
    } casos[] = {
        // gbak skips the records it cannot read, says so, and ends with exit code 0.
        {"bytes flipped in the backup: the restore fails", danificado, programa("gbak"),
         programa("gfix"),
         "A restauração (gbak -c) não leu o backup inteiro: gbak:do not recognize", true},
        {"a corrupt data page: the validation reports it", bom, copiador, programa("gfix"),
         "Number of data page errors", true},
        {"a validation tool that cannot start", bom, programa("gbak"),
         QDir(pasta()).filePath(QStringLiteral("nao-existe/gfix")), "Não foi possível executar",
         true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Removes any record left by an earlier case. Cases two and three share the good backup,
        // so without this the read below could find the previous case's record.
        QFile::remove(caso.backup + QStringLiteral(".verificacao"));
        OpcoesVerificacao o = opcoes(caso.backup);
        o.gbak = caso.gbak;
        o.gfix = caso.gfix;
        const Execucao e = verificar(o);
        EXPECT_EQ(e.avisos, 1);
        EXPECT_FALSE(e.resultado.verificado());
        // concluida set while verificado is false is how a run that ended and found a problem
        // differs from a cancelled one.
        EXPECT_TRUE(e.resultado.concluida);
        EXPECT_TRUE(e.resultado.motivo().contains(QString::fromUtf8(caso.esperado)))
            << e.resultado.motivo().toStdString();
        EXPECT_TRUE(rascunhoVazio());
        RegistroVerificacao lido;
        // Even on failure a record is written. It is not marked verified, and its sha256 still
        // matches the file.
        ASSERT_EQ(RegistroVerificacao::ler(caso.backup, lido), caso.registro);
        EXPECT_FALSE(lido.verificado);
        EXPECT_EQ(lido.sha256, sha256sum(caso.backup));
    }
    // Clears the variable so later tests in the same process do not see it.
    qunsetenv("ZELT_TESTE_BANCO");
}

TEST_F(VerificacaoTeste, ACancelledVerificationLeavesNoRecordAndNoCopy)
{
    const QString lento = instalarFerramenta(QStringLiteral("gbak_restaura_lento.sh"),
                                             QDir(pasta()).filePath(QStringLiteral("lento")));
    // The backup is a six-byte file, not one gbak wrote.
    const QString backup = QDir(pasta()).filePath(QStringLiteral("X.fbk"));
    QFile f(backup);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("backup");
    f.close();
    OpcoesVerificacao o = opcoes(backup);
    o.gbak = lento;
    // On the first output line, cancelar is scheduled 50 ms later. v is the timer's context, so
    // the call is dropped if v is destroyed first. The test then expects cancelado, no record
    // beside the file, and an empty scratch folder.
    const Execucao e = verificar(
        o, [](VerificacaoRestauracao& v) { QTimer::singleShot(50, &v, [&v] { v.cancelar(); }); });
    EXPECT_EQ(e.avisos, 1);
    EXPECT_TRUE(e.resultado.cancelado);
    EXPECT_FALSE(e.resultado.verificado());
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral(".verificacao")));
    EXPECT_TRUE(rascunhoVazio());
}

TEST(RegistroVerificacao, ARecordThatIsNotOneIsRefused)
{
    // Each text must throw EArquivoError. The five are: an empty text, text that is not JSON, a
    // JSON array instead of an object, a three-character sha256, and a 64-character sha256 with an
    // unknown resultado.
    const char* textos[] = {
        "",
        "not json",
        "[]",
        "{\"tamanho\": 1, \"sha256\": \"abc\", \"resultado\": \"verificado\"}",
        "{\"tamanho\": 1, \"sha256\": "
        "\"0000000000000000000000000000000000000000000000000000000000000000\", \"resultado\": "
        "\"talvez\"}",
    };
    for (const char* texto : textos) {
        SCOPED_TRACE(texto);
        EXPECT_THROW(RegistroVerificacao::deJson(QByteArray(texto)), EArquivoError);
    }
}

// --- retention ---

TEST(RetencaoBackups, KeepsTheNewestVerifiedOfEachDatabaseOfThisCompanyOnly)
{
    QTemporaryDir pasta;
    // Writes a six-byte file. With a value, it also writes a record whose tamanho matches those
    // six bytes and whose verificado is that value. nullopt leaves the file with no record.
    const auto criar = [&pasta](const QString& nome, std::optional<bool> verificado) {
        const QString caminho = QDir(pasta.path()).filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("backup");
        f.close();
        if (verificado) {
            RegistroVerificacao r;
            r.tamanho = 6;
            r.sha256 = QString(64, u'0');
            r.verificado = *verificado;
            r.gravar(caminho);
        }
    };
    // Acme: four main backups (the newest not verified, one failed), two of Usuários.
    criar(QStringLiteral("ACMELTDA_010324_1000.fbk"), true);
    criar(QStringLiteral("ACMELTDA_020324_1000.fbk"), false);
    criar(QStringLiteral("ACMELTDA_030324_1000.fbk"), true);
    criar(QStringLiteral("ACMELTDA_040324_1000.fbk"), true);
    // The newest main backup has no record, so it is not counted as verified.
    criar(QStringLiteral("ACMELTDA_050324_1000.fbk"), std::nullopt);
    criar(QStringLiteral("ACMELTDA_ACESSO_010324_1000.fbk"), std::nullopt);
    criar(QStringLiteral("ACMELTDA_ACESSO_020324_1000.fbk"), true);
    // Another company in the same folder, older still, and a company whose name starts alike.
    criar(QStringLiteral("OUTRA_010120_1000.fbk"), true);
    criar(QStringLiteral("OUTRA_020120_1000.fbk"), true);
    // This name shares the company prefix but not the separator after it, so it must be treated as
    // another company.
    criar(QStringLiteral("ACMELTDA2_010120_1000.fbk"), true);
    // A file with the company prefix but another extension, which must stay.
    criar(QStringLiteral("ACMELTDA_TAB_LOG_010324_1000.CDS"), std::nullopt);

    // The main database has verified backups on the 01, 03 and 04 files; 02 failed. Keeping two
    // keeps 04 and 03. The older 02 and 01 are returned newest first, and their records go with
    // them. The unverified 05 is newer than those kept and stays.
    const QStringList removidos =
        RetencaoBackups::aplicar(pasta.path(), QStringLiteral("ACMELTDA"), 2);
    // Usuários has one verified backup only: fewer than two, so none of its files goes.
    EXPECT_EQ(removidos, (QStringList{QStringLiteral("ACMELTDA_020324_1000.fbk"),
                                      QStringLiteral("ACMELTDA_010324_1000.fbk")}));
    // Sorted by name. '2' (0x32) comes before '_' (0x5F), so the similarly named company lists
    // first.
    QStringList restantes = QDir(pasta.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(restantes, (QStringList{QStringLiteral("ACMELTDA2_010120_1000.fbk"),
                                      QStringLiteral("ACMELTDA2_010120_1000.fbk.verificacao"),
                                      QStringLiteral("ACMELTDA_030324_1000.fbk"),
                                      QStringLiteral("ACMELTDA_030324_1000.fbk.verificacao"),
                                      QStringLiteral("ACMELTDA_040324_1000.fbk"),
                                      QStringLiteral("ACMELTDA_040324_1000.fbk.verificacao"),
                                      QStringLiteral("ACMELTDA_050324_1000.fbk"),
                                      QStringLiteral("ACMELTDA_ACESSO_010324_1000.fbk"),
                                      QStringLiteral("ACMELTDA_ACESSO_020324_1000.fbk"),
                                      QStringLiteral("ACMELTDA_ACESSO_020324_1000.fbk.verificacao"),
                                      QStringLiteral("ACMELTDA_TAB_LOG_010324_1000.CDS"),
                                      QStringLiteral("OUTRA_010120_1000.fbk"),
                                      QStringLiteral("OUTRA_010120_1000.fbk.verificacao"),
                                      QStringLiteral("OUTRA_020120_1000.fbk"),
                                      QStringLiteral("OUTRA_020120_1000.fbk.verificacao")}));

    // The other company keeps one: its older file goes, never Acme's.
    EXPECT_EQ(RetencaoBackups::aplicar(pasta.path(), QStringLiteral("OUTRA"), 1),
              QStringList{QStringLiteral("OUTRA_010120_1000.fbk")});
}

TEST(RetencaoBackups, TheRuleOnItsOwn)
{
    using A = RetencaoBackups::Arquivo;
    // Gives a timestamp whose order follows dia, so the cases read in date order.
    const auto em = [](int dia) { return QDateTime(QDate(2024, 3, dia), QTime(10, 0)); };
    struct Caso
    {
        const char* nome;
        QList<A> arquivos;
        int manter;
        QStringList remover;
    } casos[] = {
        {"keep all", {{"a", em(1), true}, {"b", em(2), true}}, 0, {}},
        {"only verified one is never removed, an unverified newer stays",
         {{"a", em(1), true}, {"b", em(2), false}, {"c", em(3), false}},
         1,
         {}},
        {"fewer verified than asked: nothing goes",
         {{"a", em(1), false}, {"b", em(2), true}},
         2,
         {}},
        {"none verified: nothing goes", {{"a", em(1), false}, {"b", em(2), false}}, 1, {}},
        {"older than the kept verified ones go",
         {{"a", em(1), true}, {"b", em(2), true}, {"c", em(3), false}, {"d", em(4), true}},
         1,
         {QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Tracing the last case: verified a, b and d with manter 1 keeps only d. Then c, b and a,
        // all older than d and including the unverified c, are returned newest first. With manter
        // 0, nothing is removed.
        EXPECT_EQ(RetencaoBackups::aRemover(caso.arquivos, caso.manter), caso.remover);
    }
}

// --- progress ---

TEST(EstimativaProgresso, CountsTablesAndRecordsOfBothTools)
{
    // Two "writing data for table" lines and one "restoring data" line make three tables. Counts
    // within one table are running totals, so for A only 15000 counts, not 25000: 15000 + 3 + 7 =
    // 15010.
    ContagemRegistros c;
    for (const char* linha : {"gbak:    writing data for table A", "gbak:10000 records written",
                              "gbak:15000 records written", "gbak:    writing data for table B",
                              "gbak:3 records written", "gbak:restoring data for table C",
                              "gbak:   7 records restored"})
        c.linha(QString::fromLatin1(linha));
    EXPECT_EQ(c.tabelas, 3);
    EXPECT_EQ(c.total(), 15000 + 3 + 7);
}

TEST(EstimativaProgresso, FollowsThePreviousRunsCurve)
{
    // The previous run: 100 lines; line 51 came 8 s after line 50 (a big table in between).
    EstimativaProgresso::Curva anterior{{0, 0}, {50, 1000}, {51, 9000}, {100, 10000}, {101, 10000}};
    // linhas output lines arrive msLinhas after the start. The state is asked at agora, and the
    // expected percentage and remaining time are given.
    struct Caso
    {
        const char* nome;
        int linhas;
        qint64 msLinhas;
        qint64 agora;
        int percentual;
        qint64 restante;
    } casos[] = {
        {"same pace, at line 50", 50, 1000, 1000, 10, 9000},
        {"between lines the bar moves with time", 50, 1000, 5500, 55, 4500},
        {"twice as slow", 50, 2000, 2000, 10, 18000},
        // Line 50 came 300 ms late (the tool was slow to start); the long table after it runs
        // as before: half-way through it, the bar is not held back by the late start as if the
        // whole run were 30% slower (that gave 44%).
        {"a late start does not hold the bar back", 50, 1300, 5800, 49, 6005},
        {"never 100 before the end", 100, 10000, 20000, 99, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EstimativaProgresso e(anterior);
        QString linhas;
        // All the lines are passed as one chunk stamped with msLinhas.
        for (int i = 0; i < caso.linhas; ++i)
            linhas += QStringLiteral("gbak:linha\n");
        e.linhas(linhas, caso.msLinhas);
        const EstimativaProgresso::Estado estado = e.estado(caso.agora);
        EXPECT_EQ(estado.percentual, caso.percentual);
        // A tolerance of 2 ms absorbs rounding in the remaining time.
        EXPECT_NEAR(double(estado.restanteMs), double(caso.restante), 2.0);
    }
    // Without a previous run: time and records only.
    EstimativaProgresso primeiro;
    primeiro.linhas(QStringLiteral("gbak:12 records written\n"), 500);
    const EstimativaProgresso::Estado estado = primeiro.estado(1500);
    // With no previous curve, -1 means unknown. The text shows 1500 ms as 00:01 in whole seconds,
    // together with the 12 records counted.
    EXPECT_EQ(estado.percentual, -1);
    EXPECT_EQ(estado.restanteMs, -1);
    EXPECT_EQ(EstimativaProgresso::texto(estado),
              QStringLiteral("Tempo decorrido: 00:01 - 12 registros"));
}

TEST(EstimativaProgresso, TheCurveIsKeptPerDatabaseInTheStateFile)
{
    QTemporaryDir pasta;
    const QString arquivo = QDir(pasta.path()).filePath(HistoricoProgresso::kNomeArquivo);
    EstimativaProgresso e;
    // 1000 lines, 10 ms apart, then terminar at 10000 ms. The stored curve is thinned to at most
    // kPontosGuardados points and ends at the final time.
    for (int i = 0; i < 1000; ++i)
        e.linhas(QStringLiteral("gbak:x\n"), i * 10);
    e.terminar(10000);
    const EstimativaProgresso::Curva curva = e.curva();
    EXPECT_LE(curva.size(), EstimativaProgresso::kPontosGuardados);
    EXPECT_EQ(curva.last().second, 10000);
    // gravar returns an empty string on success. One file holds a curve per key, and a key never
    // written reads back empty.
    EXPECT_TRUE(HistoricoProgresso::gravar(arquivo, QStringLiteral("backup:A"), curva).isEmpty());
    EXPECT_TRUE(HistoricoProgresso::gravar(arquivo, QStringLiteral("backup:B"), {{0, 0}, {1, 5}})
                    .isEmpty());
    EXPECT_EQ(HistoricoProgresso::ler(arquivo, QStringLiteral("backup:A")), curva);
    EXPECT_EQ(HistoricoProgresso::ler(arquivo, QStringLiteral("backup:B")).size(), 2);
    EXPECT_TRUE(HistoricoProgresso::ler(arquivo, QStringLiteral("backup:C")).isEmpty());
    // A damaged state file only means no estimate.
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A curve whose line numbers run backwards, 5 then 2, is refused as a whole, and the read
    // gives an empty curve instead of an error.
    f.write("{\"backup:A\": [[5, 1], [2, 0]]}");
    f.close();
    EXPECT_TRUE(HistoricoProgresso::ler(arquivo, QStringLiteral("backup:A")).isEmpty());
}

TEST_F(VerificacaoTeste, ACopyLeftByAProgramThatDiedIsRemovedByTheNextVerification)
{
    QProcess morto;
    // true exits at once. Waiting for it to finish means pidMorto names a process that has ended.
    morto.start(QStringLiteral("true"));
    ASSERT_TRUE(morto.waitForStarted());
    const qint64 pidMorto = morto.processId();
    ASSERT_TRUE(morto.waitForFinished());
    // The host part of the scratch names is taken as everything before the last dot of
    // marcaProcesso(0).
    const QString host = marcaProcesso(0).section(u'.', 0, -2);
    const QDir rascunho(m_rascunho.path());
    // Three leftover folders are made: a dead pid on this host, this test's own live pid, and a
    // dead pid under another host name. Only the first is expected to be removed by the next
    // verification.
    const QString abandonada =
        QStringLiteral("zelt-verificacao.%1.%2.AbC123").arg(host).arg(pidMorto);
    const QString viva = QStringLiteral("zelt-verificacao.%1.%2.XyZ789")
                             .arg(host)
                             .arg(QCoreApplication::applicationPid());
    const QString outraEstacao =
        QStringLiteral("zelt-verificacao.outra-estacao.%1.QwE456").arg(pidMorto);
    for (const QString& nome : {abandonada, viva, outraEstacao}) {
        ASSERT_TRUE(rascunho.mkpath(nome));
        QFile copia(rascunho.filePath(nome + QStringLiteral("/verificacao.fdb")));
        ASSERT_TRUE(copia.open(QIODevice::WriteOnly));
        copia.write("copia");
    }

    const QString banco = criarBancoComDados(pasta());
    const QString backup =
        backupComGbak(banco, QDir(pasta()).filePath(QStringLiteral("ACMELTDA_050324_1407.fbk")));
    const Execucao e = verificar(opcoes(backup));
    ASSERT_TRUE(e.resultado.verificado()) << e.resultado.motivo().toStdString();

    EXPECT_FALSE(rascunho.exists(abandonada));
    EXPECT_TRUE(rascunho.exists(viva)); // a live process's copy is its own
    EXPECT_TRUE(rascunho.exists(outraEstacao));
}
