// The tool runner on its own: the real gbak, and stand-ins that misbehave on purpose.
#include "InstalacaoBackupTeste.h"

#include "backup/GbakRunner.h"
#include "backup/LocalizadorGbak.h"
#include "backup/ProcessoFerramenta.h"
#include "platform/ArquivoSeguro.h"
#include "support/BancoTeste.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

// Read and write bits for group and others. A backup's permissions ANDed with these must come to
// nothing, meaning owner-only.
const QFileDevice::Permissions kOutros = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                         QFileDevice::ReadOther | QFileDevice::WriteOther;

// Generous: a limit for a hung test, not a measure of speed.
constexpr int kLimiteMs = 120000;

// Runs the tool to its end through the runner's own wait; a tool still running after the limit
// is stopped and the test fails.
ResultadoGbak executar(GbakRunner& runner, OpcoesGbak opcoes,
                       const std::function<void(const QString&)>& aoReceber = {})
{
    // Forced on, so r.saida holds the whole output. TheWholeOutputIsKeptOnlyWhenAskedFor calls the
    // runner directly to see the opposite.
    opcoes.guardarSaida = true;
    int avisos = 0;
    // Counts terminado emissions. Every run must give exactly one: success, failure, cancel, or a
    // tool that never started.
    const auto contagem =
        QObject::connect(&runner, &GbakRunner::terminado, [&avisos] { ++avisos; });
    bool estourou = false;
    QTimer limite;
    limite.setSingleShot(true);
    // The timer can only fire while executarEAguardar processes events. When it fires, it cancels
    // the run and marks the overrun.
    QObject::connect(&limite, &QTimer::timeout, [&] {
        estourou = true;
        runner.cancelar();
    });
    limite.start(kLimiteMs);
    const ResultadoGbak resultado = runner.executarEAguardar(opcoes, aoReceber);
    // The lambda holds a reference to the local counter. Without the disconnect, a runner used
    // again, as in the real-gbak tests, would write to a dead variable.
    QObject::disconnect(contagem);
    EXPECT_FALSE(estourou) << "the tool did not end";
    EXPECT_EQ(avisos, 1);
    return resultado;
}

bool processoVivo(qint64 pid)
{
    // Signal 0 only probes. ESRCH means no such process, and 0 or less means no pid was read.
    // Other errors, such as EPERM, fall through and count as existing.
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
        return false;
    // A killed process whose new parent has not reaped it yet is a zombie: dead all the same.
    QFile estado(QStringLiteral("/proc/%1/stat").arg(pid));
    // No stat file means the process is gone.
    if (!estado.open(QIODevice::ReadOnly))
        return false;
    const QByteArray linha = estado.readAll();
    // The command name in stat is in parentheses and may itself contain ')' or spaces. So the
    // state is read two characters after the last ')': in ") Z 1", that gives 'Z'. A line with no
    // ')' counts as alive.
    const qsizetype fim = linha.lastIndexOf(')');
    return fim < 0 || linha.mid(fim + 2, 1) != "Z";
}

qint64 lerPid(const QString& pasta)
{
    QFile arquivo(QDir(pasta).filePath(QStringLiteral("gbak.pid")));
    if (!arquivo.open(QIODevice::ReadOnly))
        return 0;
    return arquivo.readAll().trimmed().toLongLong();
}

// Everything in the folder except the stand-in and its notes.
QStringList arquivosDeBackup(const QString& pasta)
{
    // The file names stay relative, so they compare directly with QFileInfo(...).fileName().
    QStringList nomes = QDir(pasta).entryList(QDir::Files);
    for (const char* nota : {"gbak", "gbak.pid", "linha_de_comando.txt", "ambiente.txt"})
        nomes.removeAll(QString::fromLatin1(nota));
    return nomes;
}

class RunnerTeste : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    // The space in the folder name checks that the path reaches the tool as one argument.
    QString m_pasta = QDir(m_dir.path()).filePath(QStringLiteral("pasta com espaço"));
    QString m_backup = QDir(m_pasta).filePath(QStringLiteral("ACMELTDA_050324_1407.fbk"));

    void SetUp() override { QDir().mkpath(m_pasta); }

    // The script is installed into m_pasta, and its returned path becomes the program. The
    // password is set so that it is passed on to the tool.
    OpcoesGbak opcoesFerramenta(const QString& script)
    {
        OpcoesGbak opcoes;
        opcoes.programa = instalarFerramenta(script, m_pasta);
        opcoes.banco = QStringLiteral("/dados/PRINCIPAL.FDB");
        opcoes.arquivoBackup = m_backup;
        opcoes.senha = QStringLiteral("segredo");
        return opcoes;
    }
};

} // namespace

TEST_F(RunnerTeste, TheOutcomeOfStandInsThatEndOnTheirOwn)
{
    const struct
    {
        const char* script;
        bool sucesso;
        QProcess::ExitStatus status;
        // Bytes the runner counted on the error channel, including any beyond what it keeps.
        qint64 bytesErro;
        const char* falha; // part of the failure text when the error channel is silent
    } casos[] = {
        {"gbak_registra.sh", true, QProcess::NormalExit, 0, ""},
        {"gbak_sai_sem_aviso.sh", false, QProcess::NormalExit, 0, "código 3"},
        // Exit 0 and a silent error channel are not enough: the closing line must be there
        // and give the file's size.
        {"gbak_sem_linha_final.sh", false, QProcess::NormalExit, 0, "linha final"},
        {"gbak_tamanho_errado.sh", false, QProcess::NormalExit, 0, "informou 1024"},
        {"gbak_quebra.sh", false, QProcess::CrashExit, 0, "anormal"},
        // A flood of error output while the output channel is open: read to the end, no
        // deadlock, and only the first 4096 bytes kept for the operator.
        {"gbak_inunda_erro.sh", false, QProcess::NormalExit, 1048576, ""},
    };
    // The same folder serves every case. The backup is removed first so a previous success cannot
    // satisfy the next check.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.script);
        QFile::remove(m_backup);
        // A fresh runner per case, so no result carries over.
        GbakRunner runner;
        const ResultadoGbak r =
            executar(runner, opcoesFerramenta(QString::fromLatin1(caso.script)));
        EXPECT_TRUE(r.iniciado);
        EXPECT_FALSE(r.cancelado);
        EXPECT_EQ(r.sucesso, caso.sucesso);
        EXPECT_EQ(r.exitStatus, caso.status);
        EXPECT_EQ(r.bytesErro, caso.bytesErro);
        EXPECT_TRUE(r.falha.contains(QString::fromUtf8(caso.falha))) << r.falha.toStdString();
        if (caso.bytesErro > 0) {
            EXPECT_EQ(r.erro, QString(GbakRunner::kLimiteErro, u'E'));
            EXPECT_EQ(r.motivo(), r.erro); // the tool's words come first
        } else if (!caso.sucesso) {
            // With nothing on the error channel, motivo falls back to the runner's own failure
            // text.
            EXPECT_EQ(r.motivo(), r.falha);
        }
        // A failed run leaves nothing; a good one leaves exactly the backup file, owner-only.
        EXPECT_EQ(arquivosDeBackup(m_pasta),
                  caso.sucesso ? QStringList{QFileInfo(m_backup).fileName()} : QStringList{});
        if (caso.sucesso) {
            // Only checked on success; a failed run must leave no file at all.
            EXPECT_EQ(QFileInfo(m_backup).permissions() & kOutros, QFileDevice::Permissions{});
        }
    }
}

TEST_F(RunnerTeste, TheWholeOutputIsKeptOnlyWhenAskedFor)
{
    GbakRunner runner;
    QString recebido;
    // The runner is called directly, without guardarSaida, so the whole output is not kept.
    const ResultadoGbak& r =
        runner.executarEAguardar(opcoesFerramenta(QStringLiteral("gbak_registra.sh")),
                                 [&recebido](const QString& t) { recebido += t; });
    EXPECT_TRUE(r.sucesso) << r.motivo().toStdString();
    // Text still reaches the callback, and the byte count is still read from the closing line ("6
    // bytes written" gives 6), even though r.saida stays empty.
    EXPECT_TRUE(r.saida.isEmpty());
    EXPECT_TRUE(recebido.contains(QStringLiteral("bytes written")));
    EXPECT_EQ(r.bytesInformados, 6);
}

TEST_F(RunnerTeste, TheToolRunsBelowTheProgramsCpuPriority)
{
    GbakRunner runner;
    const ResultadoGbak r = executar(runner, opcoesFerramenta(QStringLiteral("gbak_prioridade.sh")));
    ASSERT_TRUE(r.sucesso) << r.motivo().toStdString();
    errno = 0;
    // getpriority may legitimately return -1. Clearing errno before the call and checking it after
    // is the only way to tell an error from a niceness of -1.
    const int propria = ::getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    // Niceness on Linux stops at 19, so the expected value is capped. For example, an own niceness
    // of 15 plus a reduction of 10 would give 25, which becomes 19.
    const int esperada = std::min(19, propria + kReducaoPrioridadeFerramenta);
    EXPECT_TRUE(r.saida.contains(QStringLiteral("gbak:nice %1\n").arg(esperada)))
        << r.saida.toStdString();
}

TEST_F(RunnerTeste, OutputArrivesInWholeLinesWithTheBackupsOwnName)
{
    GbakRunner runner;
    QStringList pedacos;
    const ResultadoGbak r =
        executar(runner, opcoesFerramenta(QStringLiteral("gbak_linha_partida.sh")),
                 [&pedacos](const QString& t) { pedacos << t; });
    EXPECT_TRUE(r.sucesso) << r.falha.toStdString();
    for (const QString& pedaco : pedacos)
        EXPECT_TRUE(pedaco.endsWith(u'\n')) << pedaco.toStdString();
    // The text names m_backup, not the temporary .parcial file the tool actually writes, which is
    // renamed only on success.
    EXPECT_EQ(
        pedacos.join(QString()),
        QStringLiteral("gbak:creating file ") + m_backup +
            QStringLiteral("\ngbak:writing tables\n"
                           "gbak:closing file, committing, and finishing. 6 bytes written\n"));
    EXPECT_FALSE(r.saida.contains(QStringLiteral(".parcial")));
    EXPECT_EQ(r.bytesInformados, 6);
}

TEST_F(RunnerTeste, OutputArrivesPieceByPieceAndWholeInTheResult)
{
    GbakRunner runner;
    QString recebido;
    const ResultadoGbak r =
        executar(runner, opcoesFerramenta(QStringLiteral("gbak_inunda_erro.sh")),
                 [&recebido](const QString& t) { recebido += t; });
    EXPECT_EQ(recebido, QStringLiteral("gbak:antes do erro\ngbak:depois do erro\n"));
    EXPECT_EQ(r.saida, recebido);
}

TEST_F(RunnerTeste, CancelStopsTheToolAndRemovesThePartialFile)
{
    GbakRunner runner;
    bool viuParcial = false;
    const ResultadoGbak r = executar(runner, opcoesFerramenta(QStringLiteral("gbak_lento.sh")),
                                     [&](const QString& trecho) {
                                         if (!trecho.contains(QStringLiteral("marcador")))
                                             return;
                                         // At that moment the partial file must exist; otherwise
                                         // the removal checked below would prove nothing.
                                         viuParcial = !arquivosDeBackup(m_pasta).isEmpty();
                                         runner.cancelar();
                                     });
    EXPECT_TRUE(viuParcial) << "the stand-in had written nothing before the cancel";
    EXPECT_TRUE(r.cancelado);
    EXPECT_FALSE(r.sucesso);
    EXPECT_FALSE(processoVivo(lerPid(m_pasta)));
    EXPECT_TRUE(arquivosDeBackup(m_pasta).isEmpty());
}

TEST_F(RunnerTeste, ARunnerDestroyedOrStoppedAtOnceLeavesNothingRunning)
{
    for (const bool destruir : {true, false}) {
        SCOPED_TRACE(destruir ? "destroyed" : "encerrarAgora");
        // A gbak.pid left over from the previous iteration would be read as this run's pid.
        QFile::remove(QDir(m_pasta).filePath(QStringLiteral("gbak.pid")));
        auto runner = std::make_unique<GbakRunner>();
        QEventLoop laco;
        // The loop ends on the marker, or after kLimiteMs through the single-shot timer.
        QObject::connect(runner.get(), &GbakRunner::saida, &laco, [&](const QString& trecho) {
            if (trecho.contains(QStringLiteral("marcador")))
                laco.quit();
        });
        bool terminou = false;
        QObject::connect(runner.get(), &GbakRunner::terminado, &laco, [&] { terminou = true; });
        QTimer::singleShot(kLimiteMs, &laco, &QEventLoop::quit);
        // iniciar returns at once; the tool runs while laco.exec() processes events.
        runner->iniciar(opcoesFerramenta(QStringLiteral("gbak_lento.sh")));
        laco.exec();
        const qint64 pid = lerPid(m_pasta);
        // The tool must be alive here, or the check for a dead tool further down would prove
        // nothing.
        ASSERT_TRUE(processoVivo(pid));
        if (destruir) {
            // Destroying the runner alone must stop the tool and remove its partial file.
            runner.reset();
        } else {
            runner->encerrarAgora();
            EXPECT_TRUE(terminou); // before it returned
            EXPECT_TRUE(runner->resultado().cancelado);
            EXPECT_FALSE(runner->emExecucao());
        }
        EXPECT_FALSE(processoVivo(pid));
        EXPECT_TRUE(arquivosDeBackup(m_pasta).isEmpty());
    }
}

TEST_F(RunnerTeste, TheToolDiesWithTheProgramAndTheNextRunRemovesItsPartialFile)
{
    QProcess programa;
    programa.start(QStringLiteral(ZELT_GBAK_ORFAO),
                   {instalarFerramenta(QStringLiteral("gbak_lento.sh"), m_pasta), m_backup});
    ASSERT_TRUE(programa.waitForStarted(kLimiteMs));
    QByteArray dito;
    while (!dito.contains("pronto") && programa.waitForReadyRead(kLimiteMs))
        dito += programa.readAllStandardOutput();
    ASSERT_TRUE(dito.contains("pronto")) << programa.readAllStandardError().toStdString();
    const qint64 pidFerramenta = lerPid(m_pasta);
    ASSERT_TRUE(processoVivo(pidFerramenta));
    const qint64 pidPrograma = programa.processId();
    // The partial name is derived from the backup and the pid of the program that owns the run.
    const QString parcial = GbakRunner::arquivoParcial(m_backup, pidPrograma);
    ASSERT_TRUE(QFileInfo::exists(parcial));

    // A file of a live process of this host and one of another workstation stay.
    const QString vivo = GbakRunner::arquivoParcial(QDir(m_pasta).filePath(QStringLiteral("B.fbk")),
                                                    QCoreApplication::applicationPid());
    // A partial file marked as another workstation's. It stays, like the one of this live test
    // process.
    const QString outraEstacao =
        QDir(m_pasta).filePath(QStringLiteral("C.fbk.outra-estacao.1.parcial"));
    for (const QString& arquivo : {vivo, outraEstacao}) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    ::kill(pid_t(pidPrograma), SIGKILL);
    programa.waitForFinished(kLimiteMs);
    // The kernel ends the tool on its parent's death; give it the time it takes.
    for (int i = 0; i < 200 && processoVivo(pidFerramenta); ++i)
        QThread::msleep(50);
    EXPECT_FALSE(processoVivo(pidFerramenta)) << "the tool outlived the program";

    // An archive's temporary file the dead program was writing goes too.
    const QString temporario =
        QDir(m_pasta).filePath(QStringLiteral("ACME_TAB_LOG.CDS.") + marcaProcesso(pidPrograma) +
                               QStringLiteral(".aB3xYz.tmp"));
    {
        QFile f(temporario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Returns the removed names in this order: the partial, then the temporary. The two files of
    // live or foreign owners are not touched.
    EXPECT_EQ(GbakRunner::removerParciaisAbandonados(m_pasta),
              (QStringList{QFileInfo(parcial).fileName(), QFileInfo(temporario).fileName()}));
    EXPECT_FALSE(QFileInfo::exists(temporario));
    EXPECT_FALSE(QFileInfo::exists(parcial));
    EXPECT_TRUE(QFileInfo::exists(vivo));
    EXPECT_TRUE(QFileInfo::exists(outraEstacao));
}

TEST_F(RunnerTeste, AToolThatCannotStartSaysWhy)
{
    const QString naoExecutavel = QDir(m_pasta).filePath(QStringLiteral("gbak"));
    // A newly created file has no execute bit, and its content is not a program, so the start must
    // fail.
    QFile arquivo(naoExecutavel);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("not a program");
    arquivo.close();
    OpcoesGbak opcoes;
    opcoes.programa = naoExecutavel;
    opcoes.banco = QStringLiteral("/x.fdb");
    opcoes.arquivoBackup = m_backup;
    GbakRunner runner;
    // Even without a start, executar still requires exactly one terminado.
    const ResultadoGbak r = executar(runner, opcoes);
    EXPECT_FALSE(r.iniciado);
    EXPECT_FALSE(r.sucesso);
    EXPECT_FALSE(r.falha.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_backup));
}

TEST_F(RunnerTeste, RealGbakBacksUpADatabaseWhosePathHasBlanks)
{
    BancoTeste bancos;
    const QString origem = bancos.criarPrincipal(QStringLiteral("ORIGEM.FDB"), true);
    // Both the database folder and the backup folder contain blanks.
    const QString pastaBanco = QDir(bancos.pasta()).filePath(QStringLiteral("dados da empresa"));
    QDir().mkpath(pastaBanco);
    const QString banco = QDir(pastaBanco).filePath(QStringLiteral("PRINCIPAL COM ESPAÇO.FDB"));
    ASSERT_TRUE(QFile::copy(origem, banco));

    OpcoesGbak opcoes;
    // Localised with an empty program folder; the failure message assumes gbak is then looked up
    // on PATH.
    opcoes.programa = LocalizadorGbak::localizar(QString());
    ASSERT_FALSE(opcoes.programa.isEmpty()) << "gbak is not on PATH";
    opcoes.banco = banco;
    opcoes.arquivoBackup = m_backup;
    GbakRunner runner;
    const ResultadoGbak r = executar(runner, opcoes);
    EXPECT_TRUE(r.sucesso) << r.erro.toStdString() << r.falha.toStdString();
    EXPECT_TRUE(r.saida.contains(QStringLiteral("gbak:")));
    EXPECT_EQ(arquivosDeBackup(m_pasta), QStringList{QFileInfo(m_backup).fileName()});
    EXPECT_EQ(QFileInfo(m_backup).permissions() & kOutros, QFileDevice::Permissions{});
    // The size the tool reported must equal the file actually left.
    EXPECT_EQ(r.bytesInformados, QFileInfo(m_backup).size());
    EXPECT_TRUE(r.saida.contains(m_backup));
    // A restore that ends with 0 shows the backup can be used, not merely that it exists.
    EXPECT_EQ(restaurarComGbak(m_backup, QDir(bancos.pasta()).filePath(QStringLiteral("R.FDB"))),
              0);

    // A database that does not exist: the tool's own message, and no backup file.
    QFile::remove(m_backup);
    opcoes.banco = QDir(pastaBanco).filePath(QStringLiteral("NAO EXISTE.FDB"));
    // The same runner is used again, which must work after a completed run.
    const ResultadoGbak falha = executar(runner, opcoes);
    EXPECT_TRUE(falha.iniciado);
    EXPECT_FALSE(falha.sucesso);
    EXPECT_NE(falha.exitCode, 0);
    EXPECT_TRUE(falha.erro.contains(QStringLiteral("NAO EXISTE.FDB"))) << falha.erro.toStdString();
    EXPECT_TRUE(arquivosDeBackup(m_pasta).isEmpty());
}

TEST_F(RunnerTeste, RealGbakThroughTheLoopbackServerTakesThePasswordFromItsEnvironment)
{
    const ServidorFirebirdTeste servidor = ServidorFirebirdTeste::doAmbiente();
    if (!servidor.disponivel())
        GTEST_SKIP() << "ZELT_TEST_FB_SERVER not set: no loopback Firebird server to test against";
    BancoTeste bancos;
    const QString banco = bancos.criarPrincipal(QStringLiteral("SERVIDOR.FDB"), true);
    // liberarParaServidor is called before the server is asked to open the file.
    liberarParaServidor(banco);

    OpcoesGbak opcoes;
    opcoes.programa = LocalizadorGbak::localizar(QString());
    // A host-prefixed name sends gbak through the server instead of opening the file directly.
    opcoes.banco = servidor.host + u':' + banco;
    opcoes.arquivoBackup = m_backup;
    opcoes.senha = servidor.senha;
    GbakRunner runner;
    const ResultadoGbak r = executar(runner, opcoes);
    EXPECT_TRUE(r.sucesso) << r.erro.toStdString() << r.falha.toStdString();
    // The password must not appear anywhere in the tool's output.
    EXPECT_FALSE(r.saida.contains(servidor.senha));
    EXPECT_EQ(restaurarComGbak(m_backup, QDir(bancos.pasta()).filePath(QStringLiteral("R.FDB"))),
              0);

    QFile::remove(m_backup);
    // The wrong password must be refused, must mention the password in the error, and must leave
    // no file.
    opcoes.senha = servidor.senha + QStringLiteral("-errada");
    const ResultadoGbak recusado = executar(runner, opcoes);
    EXPECT_FALSE(recusado.sucesso);
    EXPECT_TRUE(recusado.erro.contains(QStringLiteral("password"), Qt::CaseInsensitive))
        << recusado.erro.toStdString();
    EXPECT_TRUE(arquivosDeBackup(m_pasta).isEmpty());
}

TEST(LocalizadorGbak, SearchOrderAndWhatCounts)
{
    QTemporaryDir dir;
    const QString destino = QDir(dir.path()).filePath(QStringLiteral("destino com espaço"));
    const QString programa = QDir(dir.path()).filePath(QStringLiteral("programa"));
    const QString bkp = QDir(programa).filePath(QStringLiteral("bkp"));
    const QString noPath = QDir(dir.path()).filePath(QStringLiteral("no_path"));
    const QString aberta = QDir(dir.path()).filePath(QStringLiteral("aberta"));
    const QString vazia = QDir(dir.path()).filePath(QStringLiteral("vazia"));
    for (const QString& p : {destino, programa, bkp, noPath, aberta, vazia})
        QDir().mkpath(p);
    // A folder any user may write to: a tool found there could have been put there by anyone.
    QFile::setPermissions(aberta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    // PATH and the current folder belong to the whole process. Both are restored at the end so
    // later tests see them unchanged.
    const QByteArray pathAntigo = qgetenv("PATH");

    const auto colocar = [](const QString& pasta, bool executavel) {
        const QString caminho = instalarFerramenta(QStringLiteral("gbak_registra.sh"), pasta);
        if (!executavel)
            QFile::setPermissions(caminho, QFile::ReadOwner | QFile::WriteOwner);
    };
    // vazia never receives a tool, so it is not cleaned.
    const auto limpar = [&] {
        for (const QString& p : {destino, programa, bkp, noPath, aberta})
            QFile::remove(QDir(p).filePath(QStringLiteral("gbak")));
    };
    struct Caso
    {
        const char* nome;
        std::function<void()> preparar;
        QString esperado; // folder of the tool found; empty: none
    };
    const QList<Caso> casos = {
        {"program folder first",
         [&] {
             colocar(programa, true);
             colocar(bkp, true);
         },
         programa},
        {"program bkp folder",
         [&] {
             colocar(bkp, true);
             colocar(noPath, true);
         },
         bkp},
        {"then PATH", [&] { colocar(noPath, true); }, noPath},
        {"never the destination (backup media)", [&] { colocar(destino, true); }, QString()},
        {"a file that cannot run does not count",
         [&] {
             colocar(programa, false);
             colocar(noPath, true);
         },
         noPath},
        {"a file others can change does not count",
         [&] {
             colocar(programa, true);
             QFile::setPermissions(QDir(programa).filePath(QStringLiteral("gbak")),
                                   QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                       QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup);
             colocar(noPath, true);
         },
         noPath},
        {"nor a file in a folder others can write to",
         [&] {
             colocar(aberta, true);
             colocar(noPath, true);
         },
         noPath},
        {"nowhere", [] {}, QString()},
    };
    // The search order is aberta, noPath, an empty entry, ".", then vazia. The empty entry and "."
    // are relative entries.
    qputenv("PATH", (aberta + u':' + noPath + QStringLiteral("::.:") + vazia).toLocal8Bit());
    const QString pastaAntiga = QDir::currentPath();
    // With destino as the current folder, honouring a relative PATH entry would find destino's
    // tool, which "never the destination" rules out.
    QDir::setCurrent(destino); // where a relative "gbak" would be found
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        limpar();
        caso.preparar();
        // Only the folder of the tool found is compared, made absolute on both sides.
        const QString achado = LocalizadorGbak::localizar(programa);
        EXPECT_EQ(achado.isEmpty() ? QString() : QFileInfo(achado).absolutePath(),
                  caso.esperado.isEmpty() ? QString()
                                          : QFileInfo(caso.esperado).absoluteFilePath());
    }
    // The folders named to the operator when nothing is found: no relative PATH entries.
    EXPECT_EQ(LocalizadorGbak::pastasProcuradas(programa),
              (QStringList{programa, bkp, aberta, noPath, vazia}));
    // The current folder and PATH are restored without early exits, since the loop uses no ASSERT.
    QDir::setCurrent(pastaAntiga);
    qputenv("PATH", pathAntigo);
}
