#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <thread>

namespace zelt {

// What one backup needs: the tool, the database as the tool opens it, the file to end up with
// and the credentials.
struct OpcoesGbak
{
    QString programa;      // full path of the tool
    QString banco;         // path or host:path
    QString arquivoBackup; // the backup file the run must leave behind
    QString usuario = QStringLiteral("SYSDBA");
    QString senha;
    bool guardarSaida = false; // keep the whole output in the result (tests, diagnostics)
};

struct ResultadoGbak
{
    bool iniciado = false; // false: the process could not be started (falha says why)
    bool sucesso = false;
    bool cancelado = false;
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    QString saida;               // everything the tool wrote on its output channel, in whole lines
    qint64 bytesInformados = -1; // N of the tool's closing line "... N bytes written"; -1: none
    QString erro;                // the start of its error output (at most kLimiteErro bytes)
    qint64 bytesErro = 0;        // all it wrote on its error channel
    QString falha;               // why the run failed when the error channel does not say it

    // Why the run failed, for the operator: the tool's own words when it wrote any, else ours.
    QString motivo() const { return (erro.trimmed().isEmpty() ? falha : erro).trimmed(); }
};

// Runs the backup tool for one database as a child process.
//
// Both channels are read as they arrive (QProcess signals on the caller's thread), so a tool
// that floods one of them never stalls, and the output is handed on at once in whole lines
// (saida), with the temporary file's name shown as the backup file's. The tool writes into a
// temporary name beside the backup file; only a run that ends normally with exit code 0,
// nothing on the error channel and the tool's closing line "... N bytes written" with N the
// size of the file (N > 0) has its file flushed to disk and renamed to the backup file. Any
// other end (error output, non-zero exit, crash, cancel, a short or missing file) removes that
// file, so a backup file that exists is always complete. Flushing hundreds of megabytes can
// take a while, so it happens on a thread of its own and the caller's event loop keeps running.
//
// The tool dies with this program (PR_SET_PDEATHSIG) and creates its file owner-only (umask
// 077): a backup holds the users' password hashes. A temporary file carries the host name and
// the process id of the program that wrote it, so that a later run can remove what a dead run
// left behind (removerParciaisAbandonados).
class GbakRunner : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype kLimiteErro = 4096;
    // How long a cancelled tool has to end after SIGTERM before it is killed.
    static constexpr int kPrazoEncerramentoMs = 3000;

    // The tool's arguments: a verbose backup of the database into arquivoEscrito. The password
    // is never among them (any user of the machine can read a command line).
    static QStringList argumentos(const QString& banco, const QString& arquivoEscrito);
    // base plus ISC_USER and ISC_PASSWORD, from which the tool takes its credentials.
    static QProcessEnvironment ambiente(const OpcoesGbak& opcoes, QProcessEnvironment base);
    // The temporary name the tool writes to, in the backup file's folder:
    // "<backup>.<host>.<pid>.parcial".
    static QString arquivoParcial(const QString& arquivoBackup, qint64 pid);
    // Removes the temporary files in pasta written by a process of this host that is gone.
    // Returns their names.
    static QStringList removerParciaisAbandonados(const QString& pasta);
    // N of the closing line "gbak:closing file, committing, and finishing. N bytes written";
    // -1 when the text has no such line.
    static qint64 bytesDaLinhaFinal(const QString& saida);

    explicit GbakRunner(QObject* dono = nullptr);
    // A tool still running is killed and waited for, and its partial file removed.
    ~GbakRunner() override;

    // Starts the tool; terminado follows once, also when it cannot be started.
    void iniciar(const OpcoesGbak& opcoes);
    // Starts the tool and waits for its end in a local event loop (the caller's window keeps
    // painting and taking clicks); aoReceber sees each piece of output. When the application
    // quits meanwhile, the tool is stopped here.
    const ResultadoGbak&
    executarEAguardar(const OpcoesGbak& opcoes,
                      const std::function<void(const QString&)>& aoReceber = {});
    // Stops the tool (SIGTERM, then SIGKILL after kPrazoEncerramentoMs); terminado follows with
    // cancelado set.
    void cancelar();
    // Kills the tool and waits for it here, for when the event loop can no longer run (the
    // application is quitting). terminado is emitted before it returns.
    void encerrarAgora();

    bool emExecucao() const { return m_processo != nullptr; }
    qint64 pidFerramenta() const;
    const ResultadoGbak& resultado() const { return m_resultado; }

signals:
    void saida(const QString& trecho);
    void terminado(const zelt::ResultadoGbak& resultado);

private:
    void lerSaida();
    void entregar(QString texto);
    void lerErro();
    void aoTerminar(int exitCode, QProcess::ExitStatus status);
    void aoErro(QProcess::ProcessError erro);
    void aoTornarDefinitivo();
    void concluir();

    OpcoesGbak m_opcoes;
    QString m_parcial;
    QProcess* m_processo = nullptr;
    ResultadoGbak m_resultado;
    QByteArray m_inicioErro;
    QStringDecoder m_decodificadorSaida{QStringDecoder::System};
    QString m_linhaIncompleta; // the output after the last line break
    bool m_cancelando = false;
    QTimer m_prazo;
    // Flush and rename of a good backup, off the caller's thread.
    std::thread m_definitivo;
    bool m_tornandoDefinitivo = false;
    QString m_falhaDefinitivo; // written by that thread before it hands back
};

} // namespace zelt
