// The backup on a database of 200 MB and more (LOG of 250 000 rows plus a bulk table):
//
//   (a) wall time of EfetuarBackup of the main database against "gbak -v" run by hand on the
//       same database, alternating, in one run (target: ratio <= 1.05);
//   (b) the longest gap between two ticks of a 10 ms timer of the window's event loop during
//       those backups and across one whole run of "Iniciar Backup" (backup, LOG archive and
//       purge) (target: <= 50 ms), raw and less what an independent reference process was made
//       to wait at the same time (PausasJanela.h);
//   (c) the LOG archive and purge of 250 000 rows (ArquivoTabelaLog::Arquivar: lock, read,
//       file written and read back, set-based delete, commit) against a bare forward-only read
//       of the same rows plus a bare set-based delete of the same rows on another copy
//       (target: <= 1.1 x (read + delete)), and the peak resident memory of the process that
//       archives (target: < 400 MB). Each measure runs in a child process of its own, on a
//       fresh copy of the database (the purge deletes what it measures).
//
// With --verificacao, the verified and unattended backups instead (no archive and purge):
//
//   (a) VerificacaoRestauracao of the backup file against a bare "gbak -c" plus a bare
//       "gfix -v -full" of the same file, alternating, in one run (target: ratio <= 1.1);
//   (b) the unattended run (zelt_backup --backup-automatico, its own process) against the
//       window's "Iniciar Backup" of the same database, both verifying, alternating, both
//       beside the meter's reference sleepers (target: ratio <= 1.05);
//   (c) on the second run of the window, the percentage the bar shows at the half-way time of
//       the backup and of the verification against 50 (target: within 10 points); with N
//       rounds, N + 1 window runs, each read against the one before it;
//   (d) the longest gap between two 10 ms ticks of the window's event loop over those window
//       runs (target: <= 50 ms), raw and less what the reference process shared.
//
//   With --janela-de-controle, a bare window in a process of its own is refreshed beside every
//   window run and measured the same way (JanelaDeControle.h): what the machine does to any
//   window at that moment.
//
//   bench_backup [--rodadas N] [--pasta DIR] [--so-backup | --so-arquivo | --verificacao
//                [--janela-de-controle]]
//
// The database is built once into DIR (default /tmp/zelt-bench-backup) and reused.

#include "../MemoriaProcesso.h"
#include "../Mediana.h"
#include "JanelaDeControle.h"
#include "PausasJanela.h"
#include "backup/ArquivoTabelaLog.h"
#include "backup/EstimativaProgresso.h"
#include "backup/TfrmBackup.h"
#include "backup/VerificacaoRestauracao.h"
#include "config/TSistema.h"
#include "data/CriadorBanco.h"
#include "data/TCRSQLConnection.h"
#include "data/TNvClientDataSet.h"
#include "data/TNvSQLQuery.h"
#include "framework/FormatosRegionais.h"
#include "framework/ServicoDialogos.h"
#include "widgets/VisaoDoLog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include <unistd.h>

using namespace zelt;
using zelt::bench::mediana;
using zelt::bench::memoria;

namespace {

constexpr int kLinhasLog = 250000;
constexpr double kMiB = 1024.0 * 1024.0;

// Dialogs answer themselves: nobody is at the keyboard.
class DialogosMudos : public ServicoDialogos
{
public:
    BotaoMensagem mensagem(const PedidoMensagem& pedido) override { return pedido.padrao; }
    std::optional<QString> entradaTexto(const QString&, const QString&, const QString&,
                                        bool) override
    {
        return std::nullopt;
    }
    QString escolherArquivo(const PedidoArquivo&) override { return {}; }
    QString escolherPasta(const QString&, const QString&) override { return {}; }
};

void escrever(const QString& caminho, const QByteArray& conteudo)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + caminho.toStdString());
    arquivo.write(conteudo);
}

// A program folder whose Parametros.ini points at banco; the session reads it on first use.
TSistema& abrirSessao(const QString& pastaPrograma, const QString& banco)
{
    QDir().mkpath(pastaPrograma);
    qputenv("ZELT_HOME", pastaPrograma.toLocal8Bit());
    escrever(QDir(pastaPrograma).filePath(QStringLiteral("Parametros.ini")),
             "[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n[Paths]\nDB=" + banco.toUtf8() +
                 "\n");
    escrever(QDir(pastaPrograma).filePath(QStringLiteral("Segredos.ini")),
             "[Banco]\nSENHA1=bench\n");
    TSistema::descartarAtual();
    TSistema& sistema = SistemaAtual();
    sistema.Usuario = QStringLiteral("BENCH");
    sistema.NomeEmpresa = QStringLiteral("Bench Ltda");
    sistema.CriarConexoes();
    sistema.ConfigurarConexoes();
    return sistema;
}

void executarBloco(TCRSQLConnection& conexao, const QString& bloco)
{
    QSqlQuery consulta(conexao.banco());
    if (!consulta.exec(bloco))
        throw std::runtime_error("block failed");
}

// The main database with 250 000 LOG rows, all older than any purge limit, and bulk rows
// until the file passes 200 MB. Texts carry uuids so that record compression cannot shrink
// them away.
QString prepararBanco(const QString& pasta)
{
    const QString banco = QDir(pasta).filePath(QStringLiteral("MODELO.FDB"));
    if (QFileInfo(banco).size() > 200 * kMiB)
        return banco;
    QFile::remove(banco);
    QDir().mkpath(pasta);
    std::printf("building %s ...\n", qPrintable(banco));
    std::fflush(stdout);
    criarBancoDeScripts(banco, {QStringLiteral(ZELT_DB_DIR "/principal.sql"),
                                QStringLiteral(ZELT_DB_DIR "/demo_principal.sql")});
    TSistema& sistema = abrirSessao(QDir(pasta).filePath(QStringLiteral("programa")), banco);
    TCRSQLConnection& conexao = *sistema.ConexaoPrincipal;
    conexao.Open();
    executarBloco(
        conexao,
        QStringLiteral("execute block as\n"
                       "declare i integer = 0;\n"
                       "begin\n"
                       "  while (i < %1) do begin\n"
                       "    insert into LOG (ID_LG, CHAVE_LG, ARQUIVO_LG, CAMPO_LG,\n"
                       "      USUARIO_LG, DATA_LG, VRANT_LG, VRATU_LG)\n"
                       "    values (:i + 1000, 'CHAVE ' || :i, 'CLIENTES', 'NOME_CL',\n"
                       "      'OPERADOR', dateadd(:i second to timestamp '2022-01-01 "
                       "08:00:00'),\n"
                       "      'antes ' || uuid_to_char(gen_uuid()) || uuid_to_char(gen_uuid()),\n"
                       "      'depois ' || uuid_to_char(gen_uuid()) || uuid_to_char(gen_uuid()));\n"
                       "    i = i + 1;\n"
                       "  end\n"
                       "end")
            .arg(kLinhasLog));
    conexao.executar(QStringLiteral("create table BULK (ID integer not null primary key, "
                                    "TXT varchar(1000))"));
    for (int lote = 0; QFileInfo(banco).size() < 215 * kMiB && lote < 40; ++lote)
        executarBloco(conexao, QStringLiteral("execute block as\n"
                                              "declare i integer = 0;\n"
                                              "declare t varchar(1000);\n"
                                              "begin\n"
                                              "  while (i < 20000) do begin\n"
                                              "    t = '';\n"
                                              "    while (char_length(t) < 940) do\n"
                                              "      t = t || uuid_to_char(gen_uuid());\n"
                                              "    insert into BULK values (%1 * 20000 + :i, :t);\n"
                                              "    i = i + 1;\n"
                                              "  end\n"
                                              "end")
                                   .arg(lote));
    sistema.FecharConexoes();
    TSistema::descartarAtual();
    return banco;
}

// --- (a) and (b) ---

using bench::PausasJanela;

QString textoPausa(const PausasJanela::Resumo& p)
{
    return QStringLiteral("own %1 ms (of a %2 ms gap ending %3 s in, %7 ms of it on the window's "
                          "CPU, %9 ms waiting for a processor), raw %4 ms, reference process "
                          "%5 ms%6, sampled %8 ms")
        .arg(p.maiorPropria, 0, 'f', 0)
        .arg(p.brutaDaPropria, 0, 'f', 0)
        .arg(p.fimDaPropria / 1000.0, 0, 'f', 2)
        .arg(p.maiorBruta, 0, 'f', 0)
        .arg(p.maiorReferencia, 0, 'f', 0)
        .arg(p.referenciaOk ? QString() : QStringLiteral(" (no reference: own = raw)"))
        .arg(p.cpuDaPropria, 0, 'f', 0)
        .arg(p.maiorAmostrada, 0, 'f', 0)
        .arg(p.filaDaPropria, 0, 'f', 0);
}

// The state a click leaves the window in for a run, for the runs of EfetuarBackup on its own:
// the folder's box shut, so no caret blinks in it.
void comoNoClique(TfrmBackup& janela)
{
    janela.GroupBox1->setEnabled(false);
}

int medirBackup(const QString& pasta, const QString& modelo, int rodadas)
{
    const QString banco = QDir(pasta).filePath(QStringLiteral("PRINCIPAL.FDB"));
    QFile::remove(banco);
    QFile::copy(modelo, banco);
    const QString destino = QDir(pasta).filePath(QStringLiteral("destino com espaço"));
    QDir().mkpath(destino);
    TSistema& sistema = abrirSessao(QDir(pasta).filePath(QStringLiteral("programa")), banco);
    ServicoDialogos::instalar(std::make_unique<DialogosMudos>());
    // These figures are of the backup alone; --verificacao measures the verified run.
    sistema.GravarParametro(QStringLiteral("BACKUP"), QStringLiteral("VERIFICAR_BACKUP"),
                            QStringLiteral("N"));

    TfrmBackup janela;
    janela.show();
    QCoreApplication::processEvents();
    const QString arquivo = QDir(destino).filePath(QStringLiteral("BENCH_010124_0800.fbk"));
    const QString manual = QDir(destino).filePath(QStringLiteral("MANUAL.fbk"));

    std::vector<double> tJanela, tManual, gaps;
    std::vector<PausasJanela::Resumo> pausas;
    qint64 linhasMemo = 0;
    for (int r = 0; r < rodadas; ++r) {
        QFile::remove(arquivo);
        PausasJanela medidor(10);
        comoNoClique(janela);
        medidor.iniciar();
        QElapsedTimer t;
        t.start();
        const bool ok = janela.EfetuarBackup(arquivo, banco, QStringLiteral("Principal"));
        tJanela.push_back(t.elapsed() / 1000.0);
        pausas.push_back(medidor.parar());
        gaps.push_back(pausas.back().maiorPropria);
        linhasMemo = janela.mmBkp->quantidadeLinhas();
        if (!ok || !QFileInfo::exists(arquivo)) {
            std::printf("EfetuarBackup failed:\n%s\n",
                        qPrintable(janela.mmBkp->toPlainText().right(2000)));
            return 1;
        }
        janela.mmBkp->clear();

        // By hand: the same tool, the same database, output to /dev/null.
        sistema.FecharConexoes(); // the embedded engine holds the file for one process
        QFile::remove(manual);
        t.restart();
        const QString comando = QStringLiteral("gbak -v '%1' '%2' > /dev/null").arg(banco, manual);
        const int rc = std::system(comando.toLocal8Bit().constData());
        tManual.push_back(t.elapsed() / 1000.0);
        if (rc != 0) {
            std::printf("manual gbak failed (%d)\n", rc);
            return 1;
        }
        std::printf("round %d: EfetuarBackup %.2f s, gbak by hand %.2f s, longest tick gap: %s\n",
                    r + 1, tJanela.back(), tManual.back(), qPrintable(textoPausa(pausas.back())));
        std::fflush(stdout);
    }
    const double razao = mediana(tJanela) / mediana(tManual);
    std::printf(
        "(a) backup of %.0f MB (file %.0f MB, memo %lld lines): EfetuarBackup median %.2f s, "
        "by hand median %.2f s, ratio %.3f (target <= 1.05) %s\n",
        QFileInfo(banco).size() / kMiB, QFileInfo(arquivo).size() / kMiB, (long long)linhasMemo,
        mediana(tJanela), mediana(tManual), razao, razao <= 1.05 ? "MET" : "NOT MET");
    const double maior = *std::max_element(gaps.begin(), gaps.end());
    double maiorBruta = 0, maiorReferencia = 0;
    for (const PausasJanela::Resumo& p : pausas) {
        maiorBruta = std::max(maiorBruta, p.maiorBruta);
        maiorReferencia = std::max(maiorReferencia, p.maiorReferencia);
    }
    std::printf("(b) longest own gap between 10 ms ticks during the backups: %.0f ms (target <= 50) "
                "%s; raw %.0f ms, the reference process meanwhile %.0f ms\n",
                maior, maior <= 50 ? "MET" : "NOT MET", maiorBruta, maiorReferencia);

    // One whole run as the operator starts it: the backup, then the archive and purge of the
    // 250 000 LOG rows, on a fresh copy.
    sistema.FecharConexoes();
    QFile::remove(banco);
    QFile::copy(modelo, banco);
    janela.dedDestino->setText(destino);
    janela.mmBkp->clear();
    {
        PausasJanela medidor(10);
        medidor.iniciar();
        QElapsedTimer t;
        t.start();
        janela.btBackupClick();
        const double total = t.elapsed() / 1000.0;
        const PausasJanela::Resumo pausa = medidor.parar();
        const bool arquivou =
            janela.mmBkp->toPlainText().contains(QStringLiteral("Tabela LOG: Concluído"));
        std::printf("(b) whole run (backup, archive and purge of the LOG rows) %.2f s: longest gap "
                    "between 10 ms ticks: %s (target <= 50) %s%s\n",
                    total, qPrintable(textoPausa(pausa)),
                    pausa.maiorPropria <= 50 ? "MET" : "NOT MET",
                    arquivou ? "" : " -- the archive did not complete, see the log below");
        if (!arquivou)
            std::printf("%s\n", qPrintable(janela.mmBkp->toPlainText().right(3000)));
        for (const QString& nome : QDir(destino).entryList(QDir::Files))
            QFile::remove(QDir(destino).filePath(nome));
    }
    QFile::remove(arquivo);
    QFile::remove(manual);
    QFile::remove(banco);
    janela.close();
    sistema.FecharConexoes();
    return 0;
}

// --- (c), in a child process ---

int medirArquivo(const QString& modo, const QString& pasta, const QString& banco)
{
    TSistema& sistema = abrirSessao(QDir(pasta).filePath(QStringLiteral("programa-filho")), banco);
    TCRSQLConnection& conexao = *sistema.ConexaoPrincipal;
    conexao.Open();
    const qint64 base = memoria("VmRSS");

    const auto lerTudo = [&conexao] {
        QSqlQuery consulta(conexao.banco());
        consulta.setForwardOnly(true);
        consulta.exec(
            QStringLiteral("select first %1 * from LOG order by DATA_LG, ID_LG").arg(kLinhasLog));
        qint64 n = 0;
        qint64 soma = 0;
        while (consulta.next()) {
            const int colunas = consulta.record().count();
            for (int c = 0; c < colunas; ++c)
                soma += consulta.value(c).isNull() ? 0 : 1;
            ++n;
        }
        return std::pair{n, soma};
    };
    lerTudo(); // the pages into the cache, as a backup just before would have left them
    QElapsedTimer t;
    t.start();
    const auto [lidas, soma] = lerTudo();
    const double tLeitura = t.elapsed() / 1000.0;

    if (modo == QStringLiteral("exclusao")) {
        // The floor of the purge: the same rows in one set-based delete, pages already cached
        // by the read above, as they are after the archive's read.
        QSqlQuery ultima = conexao.executar(
            QStringLiteral("select first 1 skip %1 DATA_LG, ID_LG from LOG order by DATA_LG, "
                           "ID_LG")
                .arg(kLinhasLog - 1));
        ultima.next();
        const QDateTime data = ultima.value(0).toDateTime();
        const qint64 id = ultima.value(1).toLongLong();
        ultima.finish();
        QSqlDatabase db = conexao.banco();
        t.restart();
        db.transaction();
        QSqlQuery exclusao(db);
        exclusao.prepare(
            QStringLiteral("delete from LOG where DATA_LG < ? or (DATA_LG = ? and ID_LG <= ?)"));
        exclusao.bindValue(0, data);
        exclusao.bindValue(1, data);
        exclusao.bindValue(2, id);
        const bool ok = exclusao.exec();
        const int removidas = exclusao.numRowsAffected();
        db.commit();
        const double tExclusao = t.elapsed() / 1000.0;
        std::printf("%lld %.3f %.3f %d %lld %lld\n", (long long)lidas, tLeitura, tExclusao,
                    ok ? removidas : -1, memoria("VmHWM"), base);
        sistema.FecharConexoes();
        return ok ? 0 : 1;
    }

    ArquivoTabelaLog arquivo;
    sistema.LigarComponentesForm(&arquivo);
    const QString cds = QDir(pasta).filePath(QStringLiteral("BENCH_TAB_LOG_010124_0800.CDS"));
    QFile::remove(cds);
    t.restart();
    const ResultadoArquivamento r = arquivo.Arquivar(
        cds, kLinhasLog, ArquivoTabelaLog::dataLimite(sistema.DataServidor(), 180));
    const double tArquivar = t.elapsed() / 1000.0;
    QSqlQuery restantes = conexao.executar(QStringLiteral("select count(*) from LOG"));
    restantes.next();
    std::printf("%lld %.3f %.3f %d %d %lld %lld %lld %lld\n", (long long)lidas, tLeitura, tArquivar,
                r.arquivo.quantidade, r.removidos, restantes.value(0).toLongLong(),
                QFileInfo(r.arquivo.caminho).size(), memoria("VmHWM"), base);
    (void)soma;
    QFile::remove(r.arquivo.caminho);
    sistema.FecharConexoes();
    return 0;
}

// One child process on a fresh copy: "arquivo" (the program's archive and purge) or "exclusao"
// (the bare delete). Its printed figures, or an empty list when it failed.
QList<QByteArray> medirEmFilho(const QString& modo, const QString& pasta, const QString& modelo)
{
    const QString banco = QDir(pasta).filePath(QStringLiteral("ARQUIVO.FDB"));
    QFile::remove(banco);
    QFile::copy(modelo, banco);
    QProcess filho;
    filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    filho.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--filho-arquivo"), modo, pasta, banco});
    filho.waitForFinished(-1);
    const QList<QByteArray> v = filho.readAllStandardOutput().trimmed().split(' ');
    QFile::remove(banco);
    if (filho.exitCode() != 0)
        return {};
    return v;
}

int medirArquivoEmFilhos(const QString& pasta, const QString& modelo, int rodadas)
{
    std::vector<double> razoes, tLeituras, tExclusoes, tTotais;
    qint64 pico = 0;
    for (int r = 0; r < rodadas; ++r) {
        const QList<QByteArray> e = medirEmFilho(QStringLiteral("exclusao"), pasta, modelo);
        const QList<QByteArray> v = medirEmFilho(QStringLiteral("arquivo"), pasta, modelo);
        if (e.size() < 6 || v.size() < 9) {
            std::printf("child failed\n");
            return 1;
        }
        // The read of the archive's own child is the reference read (same process, same cache).
        const double leitura = v[1].toDouble();
        const double exclusao = e[2].toDouble();
        const double total = v[2].toDouble();
        razoes.push_back(total / (leitura + exclusao));
        tLeituras.push_back(leitura);
        tExclusoes.push_back(exclusao);
        tTotais.push_back(total);
        pico = std::max(pico, v[7].toLongLong());
        std::printf("round %d: bare read of %s rows %.2f s, bare delete of %s rows %.2f s; "
                    "Arquivar %.2f s (ratio %.2f); archived %s, deleted %s, left in LOG %s, "
                    "archive %.1f MB, peak RSS %.0f MB (at start %.0f MB)\n",
                    r + 1, v[0].constData(), leitura, e[3].constData(), exclusao, total,
                    total / (leitura + exclusao), v[3].constData(), v[4].constData(),
                    v[5].constData(), v[6].toDouble() / kMiB, v[7].toDouble() / kMiB,
                    v[8].toDouble() / kMiB);
        std::fflush(stdout);
    }
    const double razao = mediana(razoes);
    std::printf("(c) archive + purge of %d rows: median %.2f s against a bare read of %.2f s plus "
                "a bare delete of %.2f s, ratio %.2f (target <= 1.1) %s; peak resident memory "
                "%.0f MB (target < 400) %s\n",
                kLinhasLog, mediana(tTotais), mediana(tLeituras), mediana(tExclusoes), razao,
                razao <= 1.1 ? "MET" : "NOT MET", pico / kMiB,
                pico < 400 * kMiB ? "MET" : "NOT MET");
    return 0;
}

// --- verified and unattended backups ---

double segundosDesde(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

int rodarComando(const QString& comando)
{
    return std::system(comando.toLocal8Bit().constData());
}

// The control's figures beside a window run's, when it ran.
QString textoControle(const std::optional<bench::JanelaDeControle::Resumo>& c)
{
    if (!c)
        return {};
    if (!c->ok)
        return QStringLiteral("; the control window failed");
    return QStringLiteral("; a bare control window meanwhile: own %1 ms (raw %2 ms, %3 ms of its "
                          "CPU, %5 ms waiting for a processor, sampled %4 ms)")
        .arg(c->propria, 0, 'f', 0)
        .arg(c->bruta, 0, 'f', 0)
        .arg(c->cpu, 0, 'f', 0)
        .arg(c->amostrada, 0, 'f', 0)
        .arg(c->fila, 0, 'f', 0);
}

int medirVerificacao(const QString& pasta, const QString& modelo, const QString& programa,
                     int rodadas, bool comControle)
{
    const QString banco = QDir(pasta).filePath(QStringLiteral("PRINCIPAL.FDB"));
    QFile::remove(banco);
    QFile::copy(modelo, banco);
    const QString destino = QDir(pasta).filePath(QStringLiteral("destino verificado"));
    QDir().mkpath(destino);
    const QString pastaPrograma = QDir(pasta).filePath(QStringLiteral("programa"));
    TSistema& sistema = abrirSessao(pastaPrograma, banco);
    // The company of CONFIG, as the unattended run reads it, so that both write the same names.
    sistema.CarregarNomeEmpresa();
    sistema.GravarParametro(QStringLiteral("BACKUP"), QStringLiteral("VERIFICAR_BACKUP"),
                            QStringLiteral("S"));
    sistema.GravarParametro(QStringLiteral("BACKUP"), QStringLiteral("APAGAR_REGISTROS_LOG"),
                            QStringLiteral("N"));
    ServicoDialogos::instalar(std::make_unique<DialogosMudos>());
    QFile::remove(QDir(pastaPrograma).filePath(HistoricoProgresso::kNomeArquivo));
    // Each timed run starts with the disk quiet, as a daily backup does: without it a run met
    // the previous one's hundreds of megabytes still being written back, which slowed its first
    // seconds and not the rest (the progress estimate read that as a slow run, the ratios as a
    // slow program).
    const auto discoQuieto = [] { ::sync(); };
    const auto limparDestino = [&destino, &discoQuieto] {
        for (const QString& nome : QDir(destino).entryList(QDir::Files))
            QFile::remove(QDir(destino).filePath(nome));
        discoQuieto();
    };

    TfrmBackup janela;
    janela.show();
    janela.dedDestino->setText(destino);
    QCoreApplication::processEvents();
    const QString arquivo = QDir(destino).filePath(QStringLiteral("BENCH_010124_0800.fbk"));

    // Window runs of EfetuarBackup (backup + verification), one more than the rounds: the first
    // leaves the curves, each later one is read against the run before it (its "second run").
    double maiorGap = 0, maiorBruta = 0, maiorReferencia = 0, maiorOcupada = 0,
           maiorAmostrada = 0, maiorControle = -1;
    int controlesQueFalharam = 0;
    // The control beside one measured stretch: started before the window's meter, stopped after.
    std::optional<bench::JanelaDeControle> controle;
    const auto iniciarControle = [&] {
        if (!comControle)
            return;
        controle.emplace();
        if (!controle->iniciar())
            std::printf("the control window did not start\n");
    };
    const auto pararControle = [&]() -> std::optional<bench::JanelaDeControle::Resumo> {
        if (!controle)
            return std::nullopt;
        const bench::JanelaDeControle::Resumo c = controle->parar();
        controle.reset();
        if (c.ok)
            maiorControle = std::max(maiorControle, c.propria);
        else
            ++controlesQueFalharam;
        return c;
    };
    const auto anotarPausa = [&](const PausasJanela::Resumo& p) {
        maiorGap = std::max(maiorGap, p.maiorPropria);
        maiorOcupada = std::max(maiorOcupada, p.maiorOcupada);
        maiorAmostrada = p.maiorAmostrada < 0 || maiorAmostrada < 0
                             ? -1
                             : std::max(maiorAmostrada, p.maiorAmostrada);
        maiorBruta = std::max(maiorBruta, p.maiorBruta);
        maiorReferencia = std::max(maiorReferencia, p.maiorReferencia);
    };
    int barrasNoAlvo = 0, barrasMedidas = 0;
    for (int r = 1; r <= std::max(2, rodadas + 1); ++r) {
        limparDestino();
        struct Amostra
        {
            double t;
            int percentual; // -1: no bar
        };
        std::vector<Amostra> amostras;
        double inicioVerificacao = -1;
        QElapsedTimer t;
        PausasJanela medidor(10);
        QTimer relogio;
        relogio.setTimerType(Qt::PreciseTimer);
        QObject::connect(&relogio, &QTimer::timeout, [&] {
            // A percentage only while the bar estimates (its label then gives the time left).
            const bool estimando = janela.pbProgresso->isVisible() &&
                                   janela.lblTempo->text().contains(QStringLiteral("restante"));
            amostras.push_back({segundosDesde(t), estimando ? janela.pbProgresso->value() : -1});
        });
        // The line comes alone; reading only the last one keeps the benchmark's own work on the
        // window's thread small (the whole log at every change grew with the log).
        const auto conexao = QObject::connect(janela.mmBkp, &VisaoDoLog::linhasAcrescentadas, [&] {
            if (inicioVerificacao < 0 &&
                janela.mmBkp->ultimaLinha().startsWith(
                    QStringLiteral("Verificando restauração")))
                inicioVerificacao = segundosDesde(t);
        });
        comoNoClique(janela);
        iniciarControle();
        t.start();
        medidor.iniciar();
        relogio.start(10);
        const bool ok = janela.EfetuarBackup(arquivo, banco, QStringLiteral("Principal"));
        const double fim = segundosDesde(t);
        relogio.stop();
        const PausasJanela::Resumo pausa = medidor.parar();
        const auto pausaControle = pararControle();
        QObject::disconnect(conexao);
        anotarPausa(pausa);
        const bool verificado =
            !janela.resumo().isEmpty() && janela.resumo().last().desfecho == Desfecho::Concluido;
        if (!ok || !verificado || inicioVerificacao < 0) {
            std::printf("the window's verified backup failed:\n%s\n",
                        qPrintable(janela.mmBkp->toPlainText().right(3000)));
            return 1;
        }
        std::printf("window run %d: backup %.2f s, verification %.2f s, longest tick gap: %s%s\n",
                    r, inicioVerificacao, fim - inicioVerificacao, qPrintable(textoPausa(pausa)),
                    qPrintable(textoControle(pausaControle)));
        // Each run's curves, for a reader comparing one run's shape with the next.
        const QString curvas = QDir(pastaPrograma).filePath(HistoricoProgresso::kNomeArquivo);
        const QString copiaCurvas = QDir(pasta).filePath(QStringLiteral("curvas-execucao-%1.json").arg(r));
        QFile::remove(copiaCurvas);
        QFile::copy(curvas, copiaCurvas);
        if (r >= 2) {
            // The bar's own stretches: the samples that showed an estimate before the log said
            // "Verificando restauração" (the backup), and after it (the verification); the truth
            // at the middle of each is 50%.
            std::vector<std::pair<size_t, size_t>> trechos;
            for (int fase = 0; fase < 2; ++fase) {
                std::optional<std::pair<size_t, size_t>> trecho;
                for (size_t i = 0; i < amostras.size(); ++i) {
                    const bool naFase = fase == 0 ? amostras[i].t < inicioVerificacao
                                                  : amostras[i].t >= inicioVerificacao;
                    if (!naFase || amostras[i].percentual < 0)
                        continue;
                    if (!trecho)
                        trecho = std::pair{i, i};
                    trecho->second = i;
                }
                if (trecho)
                    trechos.push_back(*trecho);
            }
            QStringList vistos;
            bool met = trechos.size() == 2;
            for (const auto& [de, ate] : trechos) {
                const double meio = (amostras[de].t + amostras[ate].t) / 2;
                size_t perto = de;
                for (size_t i = de; i <= ate; ++i)
                    if (std::abs(amostras[i].t - meio) < std::abs(amostras[perto].t - meio))
                        perto = i;
                // The whole stretch, a tenth at a time, for a reader who wants more than the
                // middle.
                QStringList decimos;
                for (int d = 1; d <= 9; ++d) {
                    const double quando =
                        amostras[de].t + (amostras[ate].t - amostras[de].t) * d / 10.0;
                    size_t i = de;
                    while (i < ate && amostras[i].t < quando)
                        ++i;
                    decimos << QString::number(amostras[i].percentual);
                }
                std::printf("    the bar at each tenth of a stretch: %s\n",
                            qPrintable(decimos.join(QLatin1Char(' '))));
                vistos << QStringLiteral("%1% at %2 s of %3 s")
                              .arg(amostras[perto].percentual)
                              .arg(amostras[perto].t - amostras[de].t, 0, 'f', 2)
                              .arg(amostras[ate].t - amostras[de].t, 0, 'f', 2);
                met = met && std::abs(amostras[perto].percentual - 50) <= 10;
            }
            std::printf("(c) run %d against run %d, the bar at the half-way time of its backup and "
                        "of its verification: %s (truth 50%%, target within 10 points) %s\n",
                        r, r - 1, qPrintable(vistos.join(QStringLiteral("; "))),
                        met ? "MET" : "NOT MET");
            barrasNoAlvo += met ? 1 : 0;
            ++barrasMedidas;
        }
        janela.mmBkp->clear();
    }

    // (a) the verification alone against the bare tools on the same file.
    std::vector<double> tVerificacao, tNua;
    const QString copia = QDir(pasta).filePath(QStringLiteral("RESTAURADO.FDB"));
    for (int r = 0; r < rodadas; ++r) {
        // Which goes first alternates: the one after meets the disk still writing back the other.
        const auto nua = [&]() -> bool {
            QFile::remove(copia);
            discoQuieto();
            QElapsedTimer t;
            t.start();
            const int rc = rodarComando(QStringLiteral("gbak -c '%1' '%2' > /dev/null && gfix -v "
                                                       "-full '%2' && rm -f '%2'")
                                            .arg(arquivo, copia));
            tNua.push_back(segundosDesde(t));
            if (rc != 0)
                std::printf("bare gbak -c + gfix failed (%d)\n", rc);
            return rc == 0;
        };
        if (r % 2 == 1 && !nua())
            return 1;
        VerificacaoRestauracao verificacao;
        OpcoesVerificacao opcoes;
        opcoes.gbak = QStringLiteral("/usr/bin/gbak");
        opcoes.gfix = QStringLiteral("/usr/bin/gfix");
        opcoes.arquivoBackup = arquivo;
        opcoes.pastaTemporaria = pasta;
        discoQuieto();
        QElapsedTimer t;
        t.start();
        const ResultadoVerificacao resultado = verificacao.executarEAguardar(opcoes);
        tVerificacao.push_back(segundosDesde(t));
        if (!resultado.verificado()) {
            std::printf("verification failed: %s\n", qPrintable(resultado.motivo()));
            return 1;
        }
        if (r % 2 == 0 && !nua())
            return 1;
        std::printf("round %d: VerificacaoRestauracao %.2f s (restore %.2f s, validation %.2f s), "
                    "bare gbak -c + gfix -v -full %.2f s\n",
                    r + 1, tVerificacao.back(), resultado.registro.msRestauracao / 1000.0,
                    resultado.registro.msValidacao / 1000.0, tNua.back());
        std::fflush(stdout);
    }
    const double razaoA = mediana(tVerificacao) / mediana(tNua);
    std::printf("(a) verification of a %.0f MB backup: median %.2f s against bare gbak -c + "
                "gfix -v -full %.2f s, ratio %.3f (target <= 1.1) %s\n",
                QFileInfo(arquivo).size() / kMiB, mediana(tVerificacao), mediana(tNua), razaoA,
                razaoA <= 1.1 ? "MET" : "NOT MET");

    // (b) the unattended run against the window's whole run of the same database.
    std::vector<double> tJanela, tAutomatico;
    for (int r = 0; r < rodadas; ++r) {
        PausasJanela::Resumo pausa;
        std::optional<bench::JanelaDeControle::Resumo> pausaControle;
        const auto pelaJanela = [&]() -> bool {
            limparDestino();
            janela.mmBkp->clear();
            PausasJanela medidor(10);
            iniciarControle();
            QElapsedTimer t;
            t.start();
            medidor.iniciar();
            janela.btBackupClick();
            tJanela.push_back(segundosDesde(t));
            pausa = medidor.parar();
            pausaControle = pararControle();
            anotarPausa(pausa);
            if (!janela.mmBkp->toPlainText().contains(QStringLiteral(", verificado)"))) {
                std::printf("the window's run did not verify:\n%s\n",
                            qPrintable(janela.mmBkp->toPlainText().right(3000)));
                return false;
            }
            return true;
        };
        const auto semJanela = [&]() -> bool {
            limparDestino();
            sistema.FecharConexoes(); // the embedded engine holds the file for one process
            QProcess automatico;
            QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
            ambiente.insert(QStringLiteral("ZELT_HOME"), pastaPrograma);
            ambiente.remove(QStringLiteral("DISPLAY"));
            ambiente.remove(QStringLiteral("QT_QPA_PLATFORM"));
            automatico.setProcessEnvironment(ambiente);
            automatico.setProcessChannelMode(QProcess::MergedChannels);
            // The window's run is timed with the meter running: its reference sleepers wake
            // every processor every millisecond, and on this kind of machine that alone made the
            // tools faster (a restore 2.49 s without them, 2.24 s with them). The unattended run
            // is timed beside the same meter, its figures unused, so that both meet the same
            // machine.
            PausasJanela mesmasCondicoes(10);
            mesmasCondicoes.iniciar();
            QEventLoop espera;
            QObject::connect(&automatico, &QProcess::finished, &espera, &QEventLoop::quit);
            QElapsedTimer t;
            t.start();
            automatico.start(programa,
                             {QStringLiteral("--backup-automatico"), QStringLiteral("--destino"),
                              destino, QStringLiteral("--bancos"), QStringLiteral("principal")});
            if (automatico.waitForStarted(-1))
                espera.exec();
            tAutomatico.push_back(segundosDesde(t));
            (void)mesmasCondicoes.parar();
            const QByteArray saida = automatico.readAll();
            if (automatico.exitCode() != 0) {
                std::printf("the unattended run failed (%d):\n%s\n", automatico.exitCode(),
                            saida.right(3000).constData());
                return false;
            }
            return true;
        };
        // Which goes first alternates, as in (a): the one after meets the disk still writing
        // back the other's backup and restored copy.
        const bool ok = r % 2 == 0 ? pelaJanela() && semJanela() : semJanela() && pelaJanela();
        if (!ok)
            return 1;
        std::printf("round %d (%s first): window run %.2f s (longest tick gap: %s%s), unattended "
                    "run %.2f s\n",
                    r + 1, r % 2 == 0 ? "window" : "unattended", tJanela.back(),
                    qPrintable(textoPausa(pausa)), qPrintable(textoControle(pausaControle)),
                    tAutomatico.back());
        std::fflush(stdout);
    }
    const double razaoB = mediana(tAutomatico) / mediana(tJanela);
    std::printf("(b) verified run of the main database: unattended median %.2f s against the "
                "window's %.2f s, ratio %.3f (target <= 1.05) %s\n",
                mediana(tAutomatico), mediana(tJanela), razaoB, razaoB <= 1.05 ? "MET" : "NOT MET");
    std::printf("(c) runs whose bar was within 10 points at both half-way times: %d of %d\n",
                barrasNoAlvo, barrasMedidas);
    std::printf("(d) longest own gap between 10 ms ticks over the window's verified runs: %.0f ms "
                "(target <= 50) %s; raw %.0f ms, the reference process meanwhile %.0f ms; the most "
                "CPU the window's thread used within one gap: %.0f ms; the most its code ran "
                "within one gap, sampled: %.0f ms (-1: no sampling)\n",
                maiorGap, maiorGap <= 50 ? "MET" : "NOT MET", maiorBruta, maiorReferencia,
                maiorOcupada, maiorAmostrada);
    if (comControle)
        std::printf("(d) beside it, a bare control window's longest own gap over the same runs: "
                    "%.0f ms%s\n",
                    maiorControle,
                    controlesQueFalharam == 0
                        ? ""
                        : qPrintable(QStringLiteral(" (%1 runs without it: it failed)")
                                         .arg(controlesQueFalharam)));
    limparDestino();
    janela.close();
    sistema.FecharConexoes();
    QFile::remove(banco);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    aplicarFormatosRegionais();
    QStringList argumentos;
    for (int i = 1; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    try {
        if (argumentos.value(0) == QLatin1String(bench::kArgumentoControle)) {
            QApplication app(argc, argv);
            return bench::rodarJanelaDeControle();
        }
        if (argumentos.value(0) == QStringLiteral("--filho-arquivo")) {
            QCoreApplication app(argc, argv);
            const int resultado =
                medirArquivo(argumentos.value(1), argumentos.value(2), argumentos.value(3));
            // The session's connections must go before Qt SQL's registry does at exit.
            TSistema::descartarAtual();
            return resultado;
        }
        QApplication app(argc, argv);
        int rodadas = 3;
        QString pasta = QStringLiteral("/tmp/zelt-bench-backup");
        const bool soBackup = argumentos.contains(QStringLiteral("--so-backup"));
        for (int i = 0; i + 1 < argumentos.size(); ++i) {
            if (argumentos[i] == QStringLiteral("--rodadas"))
                rodadas = argumentos[i + 1].toInt();
            else if (argumentos[i] == QStringLiteral("--pasta"))
                pasta = argumentos[i + 1];
        }
        const QString modelo = prepararBanco(pasta);
        std::printf("database %s: %.0f MB\n", qPrintable(modelo), QFileInfo(modelo).size() / kMiB);
        if (argumentos.contains(QStringLiteral("--verificacao"))) {
            QString programa = QStringLiteral(ZELT_PROGRAMA_BACKUP);
            const qsizetype i = argumentos.indexOf(QStringLiteral("--programa"));
            if (i >= 0)
                programa = argumentos.value(i + 1);
            const int resultado =
                medirVerificacao(pasta, modelo, programa, rodadas,
                                 argumentos.contains(QStringLiteral("--janela-de-controle")));
            TSistema::descartarAtual();
            return resultado;
        }
        const bool soArquivo = argumentos.contains(QStringLiteral("--so-arquivo"));
        int resultado = soArquivo ? 0 : medirBackup(pasta, modelo, rodadas);
        TSistema::descartarAtual();
        if (resultado == 0 && !soBackup)
            resultado = medirArquivoEmFilhos(pasta, modelo, rodadas);
        return resultado;
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "bench_backup: %s\n", erro.what());
        return 1;
    }
}
