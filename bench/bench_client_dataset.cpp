// Reading 250 000 LOG rows: a bare forward-only QSqlQuery loop against TNvClientDataSet, then
// the archive file written and read back. Each measured step runs in a child process of its
// own (a fresh engine and a fresh peak-memory counter); the parent builds the database once.
//
//   bench_client_dataset [--linhas N] [--pasta DIR] [--manter]
//
// Prints the times, rows/s, archive MB/s, archive size, baseline and peak resident memory, and
// whether each target is met: (b) <= 1.5 x (a); (c) >= 100 MB/s; peak of (b)+(c) <= 2.5 x archive
// size + 50 MB.

#include "MemoriaProcesso.h"
#include "data/ConfiguracaoConexao.h"
#include "data/CriadorBanco.h"
#include "data/TCRSQLConnection.h"
#include "data/TNvClientDataSet.h"
#include "framework/Erros.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace zelt;
using zelt::bench::memoria;

namespace {

const QString kSelecao = QStringLiteral("select first :QTDE_REG * from LOG order by DATA_LG");
constexpr double kMiB = 1024.0 * 1024.0;

void conectar(TCRSQLConnection& conexao, const QString& banco)
{
    // Connection settings come from the shared configuration helper, and Open follows at once, so
    // each caller gets a ready connection or an exception before any timing starts.
    ConfigurarConexaoDevart(conexao, banco, QString(), true);
    conexao.Open();
}

// Fills LOG with the given number of rows in one server-side execute block; the count is spliced
// into the text with arg(), not bound, because the block runs unprepared.
void preencherLog(const QString& banco, int linhas)
{
    TCRSQLConnection conexao;
    conectar(conexao, banco);
    QSqlQuery consulta(conexao.banco());
    // Run unprepared (":i" is a PSQL variable, not a Qt bind parameter). Server-side loop:
    // texts of 8 to 30 characters, values of 5 to 60, some accents, one second apart.
    const QString bloco =
        QStringLiteral(
            "execute block as\n"
            "declare i integer = 0;\n"
            "begin\n"
            "  while (i < %1) do begin\n"
            "    insert into LOG (ID_LG, CHAVE_LG, ARQUIVO_LG, CAMPO_LG, USUARIO_LG, DATA_LG,\n"
            "                     VRANT_LG, VRATU_LG)\n"
            "    values (:i + 1,\n"
            "            rpad(:i || '|' || mod(:i * 7, 1000), 8 + mod(:i, 23), '0'),\n"
            "            rpad('TABELA_' || mod(:i, 97), 8 + mod(:i * 3, 23), '_'),\n"
            "            rpad('CAMPO_' || mod(:i * 11, 113), 8 + mod(:i * 5, 23), 'X'),\n"
            "            rpad('USUÁRIO' || mod(:i, 13), 8 + mod(:i, 11), 'u'),\n"
            "            dateadd(:i second to timestamp '2023-01-01 00:00:00'),\n"
            "            rpad('Alteração ' || :i, 5 + mod(:i * 31, 56), 'x'),\n"
            "            rpad('valor novo ' || (:i * 3), 5 + mod(:i * 17, 56), 'y'));\n"
            "    i = i + 1;\n"
            "  end\n"
            "end")
            .arg(linhas);
    // A failed block becomes EDatabaseError, which main prints before exiting with 1; in the
    // parent this stops the run before any child is started.
    if (!consulta.exec(bloco))
        throw EDatabaseError(consulta.lastError().text());
}

// --- the steps, each run in a child process; they print "chave=valor" lines ---

void imprimir(const char* chave, double valor)
{
    // Each value goes on its own "key=value" line with six decimals; filho parses exactly this
    // shape, splitting at the first '='.
    std::printf("%s=%.6f\n", chave, valor);
}

// Step (a), the baseline: the same query read row by row with nothing kept, to compare against the
// dataset's Open.
int passoLeituraPura(const QString& banco, int linhas)
{
    TCRSQLConnection conexao;
    conectar(conexao, banco);
    // The base is read after connecting and before the query, so the connection's own memory
    // counts as base rather than as work.
    imprimir("rss_base", double(memoria("VmRSS")));
    QElapsedTimer relogio;
    relogio.start();
    QSqlQuery consulta(conexao.banco());
    // Forward-only lets the driver drop each row once passed, which keeps this loop as lean as a
    // bare read can be.
    consulta.setForwardOnly(true);
    // Asks the driver to keep numeric values at full precision instead of converting them to
    // double.
    consulta.setNumericalPrecisionPolicy(QSql::HighPrecision);
    consulta.prepare(kSelecao);
    consulta.bindValue(QStringLiteral(":QTDE_REG"), linhas);
    if (!consulta.exec())
        throw EDatabaseError(consulta.lastError().text());
    const int colunas = consulta.record().count();
    qint64 lidas = 0;
    qint64 validos = 0;
    // value() is called for every column so each value is really fetched and converted; counting
    // the valid ones gives the loop a printed result ("valores"), so the reads are not dead work.
    while (consulta.next()) {
        for (int i = 0; i < colunas; ++i)
            validos += consulta.value(i).isValid();
        ++lidas;
    }
    // The timer covers prepare, exec and the fetch loop, but not the connection, which happened
    // before start().
    imprimir("segundos", relogio.nsecsElapsed() / 1e9);
    imprimir("linhas", double(lidas));
    imprimir("valores", double(validos));
    // VmHWM is the process's peak resident memory; since this is a fresh child, the peak reflects
    // only this step.
    imprimir("rss_pico", double(memoria("VmHWM")));
    return 0;
}

// Steps (b) and (c) in one process: open the dataset, then write the archive, so the peak read at
// the end covers both.
int passoDataSetEArquivo(const QString& banco, const QString& arquivo, int linhas)
{
    TCRSQLConnection conexao;
    conectar(conexao, banco);
    imprimir("rss_base", double(memoria("VmRSS")));
    TNvClientDataSet log;
    log.SetSQLConnection(&conexao);
    log.SetSQL(kSelecao);
    // Sets the same :QTDE_REG parameter as the bare query, by name on the dataset's own parameter
    // list, so both read the same rows.
    log.Params().ParamByName(QStringLiteral("QTDE_REG")).Value = linhas;
    QElapsedTimer relogio;
    relogio.start();
    log.Open();
    // This is time (b), later divided by time (a) for the 1.5 x target.
    imprimir("segundos_abrir", relogio.nsecsElapsed() / 1e9);
    imprimir("linhas", double(log.RecordCount()));
    imprimir("bytes_memoria", double(log.BytesEmMemoria()));
    imprimir("rss_apos_abrir", double(memoria("VmRSS")));
    // Restarting here makes segundos_gravar measure SaveToFile alone, which is time (c).
    relogio.restart();
    log.SaveToFile(arquivo);
    imprimir("segundos_gravar", relogio.nsecsElapsed() / 1e9);
    imprimir("rss_pico", double(memoria("VmHWM")));
    return 0;
}

// Step (d) needs no database: it reads back the archive written by the last (b) child.
int passoCarregar(const QString& arquivo)
{
    imprimir("rss_base", double(memoria("VmRSS")));
    QElapsedTimer relogio;
    relogio.start();
    TNvClientDataSet log;
    log.LoadFromFile(arquivo);
    imprimir("segundos", relogio.nsecsElapsed() / 1e9);
    imprimir("linhas", double(log.RecordCount()));
    imprimir("rss_pico", double(memoria("VmHWM")));
    return 0;
}

// Runs this program again with the given step and returns what it printed.
std::map<QString, double> filho(const QStringList& argumentos)
{
    QProcess processo;
    // The child's stderr goes straight to this console so its error text stays visible; only
    // stdout is captured for parsing.
    processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processo.start(QCoreApplication::applicationFilePath(), argumentos);
    // No timeout (-1); a child that fails to finish or exits non-zero raises ErroZelt naming the
    // step and its arguments.
    if (!processo.waitForFinished(-1) || processo.exitCode() != 0)
        throw ErroZelt(QStringLiteral("O passo %1 falhou.").arg(argumentos.join(u' ')));
    std::map<QString, double> valores;
    // Lines with no '=' or starting with it (such as the empty trailing line) are skipped, a
    // repeated key keeps its last value, and unreadable text becomes 0.
    for (const QByteArray& linha : processo.readAllStandardOutput().split('\n')) {
        const qsizetype igual = linha.indexOf('=');
        if (igual > 0)
            valores[QString::fromLatin1(linha.left(igual))] = linha.mid(igual + 1).toDouble();
    }
    return valores;
}

const char* confere(bool ok)
{
    return ok ? "sim" : "NÃO";
}

// A --passo-* flag marks a child: it runs that one step and returns at once, ignoring any later
// options.
int principal(const QStringList& argumentos)
{
    int linhas = 250000;
    QString pastaEscolhida;
    bool manter = false;
    for (int i = 1; i < argumentos.size(); ++i) {
        const QString& a = argumentos[i];
        if (a == u"--passo-leitura")
            return passoLeituraPura(argumentos.value(i + 1), argumentos.value(i + 2).toInt());
        if (a == u"--passo-dataset")
            return passoDataSetEArquivo(argumentos.value(i + 1), argumentos.value(i + 2),
                                        argumentos.value(i + 3).toInt());
        if (a == u"--passo-carregar")
            return passoCarregar(argumentos.value(i + 1));
        if (a == u"--linhas")
            linhas = argumentos.value(++i).toInt();
        else if (a == u"--pasta")
            pastaEscolhida = argumentos.value(++i);
        else if (a == u"--manter")
            manter = true;
    }

    const QString modelo = QStringLiteral("/bench_cds_XXXXXX");
    // QTemporaryDir replaces the XXXXXX with random characters, giving a unique directory under
    // the system temp path or under --pasta.
    QTemporaryDir temporaria((pastaEscolhida.isEmpty() ? QDir::tempPath() : pastaEscolhida) +
                             modelo);
    // With --manter the directory, database and archive stay after exit for inspection.
    temporaria.setAutoRemove(!manter);
    const QString banco = temporaria.filePath(QStringLiteral("PRINCIPAL.FDB"));
    const QString arquivo = temporaria.filePath(QStringLiteral("ACMELTDA_TAB_LOG_050324_1407.CDS"));

    std::printf("Banco: %s\n", qPrintable(banco));
    QElapsedTimer relogio;
    relogio.start();
    // Builds the schema from principal.sql and fills LOG; this setup time is printed but plays no
    // part in the targets.
    criarBancoDeScripts(banco, {QStringLiteral(ZELT_DB_DIR "/principal.sql")});
    preencherLog(banco, linhas);
    std::printf("LOG preenchida com %d linhas em %.1f s\n\n", linhas, relogio.elapsed() / 1000.0);

    const QString n = QString::number(linhas);
    // Two rounds, alternating, so that neither side alone profits from a warm file cache.
    std::map<QString, double> a, b;
    // Large start values so the first round's times always become the best so far.
    double melhorA = 1e300, melhorB = 1e300, melhorC = 1e300;
    // E.g. round 1 gives (a) 0.80 s and round 2 0.75 s: melhorA ends at 0.75 and a holds round 2's
    // whole map, memory readings included.
    for (int rodada = 0; rodada < 2; ++rodada) {
        const auto ra = filho({QStringLiteral("--passo-leitura"), banco, n});
        const auto rb = filho({QStringLiteral("--passo-dataset"), banco, arquivo, n});
        std::printf("rodada %d: (a) %.3f s, (b) %.3f s, (c) %.3f s\n", rodada + 1,
                    ra.at(QStringLiteral("segundos")), rb.at(QStringLiteral("segundos_abrir")),
                    rb.at(QStringLiteral("segundos_gravar")));
        if (ra.at(QStringLiteral("segundos")) < melhorA) {
            melhorA = ra.at(QStringLiteral("segundos"));
            a = ra;
        }
        // Best (b) and (c) are kept independently and may come from different rounds, while b's
        // memory figures always come from the second round.
        melhorB = std::min(melhorB, rb.at(QStringLiteral("segundos_abrir")));
        if (rb.at(QStringLiteral("segundos_gravar")) < melhorC)
            melhorC = rb.at(QStringLiteral("segundos_gravar"));
        // Memory from the last round (same work each time).
        b = rb;
    }
    // Runs once, after both rounds, loading the archive that the second round's (b) step wrote.
    const auto d = filho({QStringLiteral("--passo-carregar"), arquivo});
    std::printf("\n");

    const double tamanho = double(QFileInfo(arquivo).size());
    const double mbArquivo = tamanho / kMiB;
    const double picoB = b.at(QStringLiteral("rss_pico")) / kMiB;
    const double baseB = b.at(QStringLiteral("rss_base")) / kMiB;
    // E.g. a 40 MB archive gives 2.5 x 40 + 50 = 150 MB as the limit for the (b)+(c) peak.
    const double limiteMemoria = 2.5 * mbArquivo + 50.0;
    // Uses the best save time: 40 MB in 0.25 s gives 160 MB/s, which meets the 100 MB/s target.
    const double mbPorSegundo = mbArquivo / melhorC;
    // Ratio of the best times: 1.2 s over 0.8 s gives 1.5, which still passes because the check is
    // <=.
    const double razao = melhorB / melhorA;

    std::printf("Linhas lidas: (a) %.0f, (b) %.0f, carregadas (d) %.0f\n",
                a.at(QStringLiteral("linhas")), b.at(QStringLiteral("linhas")),
                d.at(QStringLiteral("linhas")));
    std::printf("(a) QSqlQuery forward-only, value() de cada coluna: %8.3f s  %9.0f linhas/s\n",
                melhorA, linhas / melhorA);
    std::printf("(b) TNvClientDataSet.Open:                           %8.3f s  %9.0f linhas/s\n",
                melhorB, linhas / melhorB);
    std::printf("(c) SaveToFile:                                      %8.3f s  %9.1f MB/s\n",
                melhorC, mbPorSegundo);
    std::printf("(d) LoadFromFile:                                    %8.3f s  %9.0f linhas/s\n",
                d.at(QStringLiteral("segundos")), linhas / d.at(QStringLiteral("segundos")));
    std::printf("Arquivo: %.0f bytes (%.1f MB); registros em memória: %.1f MB\n", tamanho,
                mbArquivo, b.at(QStringLiteral("bytes_memoria")) / kMiB);
    std::printf("Memória residente (a): base %.1f MB, pico %.1f MB\n",
                a.at(QStringLiteral("rss_base")) / kMiB, a.at(QStringLiteral("rss_pico")) / kMiB);
    std::printf("Memória residente (b)+(c): base %.1f MB, após abrir %.1f MB, pico %.1f MB\n",
                baseB, b.at(QStringLiteral("rss_apos_abrir")) / kMiB, picoB);
    std::printf("Memória residente (d): base %.1f MB, pico %.1f MB\n\n",
                d.at(QStringLiteral("rss_base")) / kMiB, d.at(QStringLiteral("rss_pico")) / kMiB);
    std::printf("Meta (b) <= 1,5 x (a): %.2f x  -> %s\n", razao, confere(razao <= 1.5));
    std::printf("Meta (c) >= 100 MB/s: %.1f MB/s  -> %s\n", mbPorSegundo,
                confere(mbPorSegundo >= 100.0));
    // The peak compared is absolute VmHWM, base included, not growth over the base.
    std::printf("Meta pico (b)+(c) <= 2,5 x arquivo + 50 MB = %.1f MB: %.1f MB  -> %s\n",
                limiteMemoria, picoB, confere(picoB <= limiteMemoria));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The application object must exist before principal uses arguments() and
    // applicationFilePath() to relaunch itself.
    QCoreApplication aplicacao(argc, argv);
    try {
        return principal(aplicacao.arguments());
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "%s\n", erro.what());
        return 1;
    }
}
