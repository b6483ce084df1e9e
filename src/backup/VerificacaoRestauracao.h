#pragma once

#include "backup/EstimativaProgresso.h"
#include "backup/RegistroVerificacao.h"

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringDecoder>

#include <atomic>
#include <functional>
#include <thread>

namespace zelt {

// What a restore verification needs: the two tools, the backup file, and what the record says of
// the server.
struct OpcoesVerificacao
{
    QString gbak;
    QString gfix;
    QString arquivoBackup;
    QString versaoServidor;
    // Where the private scratch folder is made; empty: the system's temporary folder.
    QString pastaTemporaria;
    // Records the backup run counted ("N records written"); -1 when unknown (a file picked by the
    // operator). A restore that brings back fewer is a failed verification.
    qint64 registrosEsperados = -1;
    // Write "<file>.verificacao" when the verification ran to its end (verified or not).
    bool gravarRegistro = true;
};

struct ResultadoVerificacao
{
    bool concluida = false; // ran to its end: registro tells verified or failed
    bool cancelado = false;
    RegistroVerificacao registro;
    QString falha;         // why it could not run
    QString falhaRegistro; // the verification ran, but its record could not be written

    bool verificado() const { return concluida && registro.verificado && falha.isEmpty(); }
    // Why it is not verified, for the operator: the tools' words first.
    QString motivo() const { return !registro.motivo.isEmpty() ? registro.motivo : falha; }
};

// Proves that a backup restores: the real `gbak -c` puts it into a scratch database in a private
// folder (owner-only), the engine's full validation (`gfix -v -full`) reads every page of the
// copy, and the copy goes. Meanwhile the file's SHA-256 is taken on a thread of its own, and at
// the end the record is written beside the backup. A restore or a validation that reports
// anything is a failed verification, with the tools' own words.
//
// Runs on the caller's event loop (the tools are child processes, the hashing and the clean-up
// threads), so a window keeps painting; saida hands on the restore's output in whole lines (for
// the log and the progress estimate), terminado follows once.
class VerificacaoRestauracao : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPrazoEncerramentoMs = 3000;
    static inline const QString kNomeCopia = QStringLiteral("verificacao.fdb");

    // The private folders are "zelt-verificacao.<host>.<pid>.XXXXXX" in the temporary folder; a
    // verification removes those of processes of this host that are gone (a copy of a database
    // left by a program that died). Returns their names.
    static QStringList removerCopiasAbandonadas(const QString& base);

    explicit VerificacaoRestauracao(QObject* dono = nullptr);
    // A tool still running is killed and the scratch folder removed.
    ~VerificacaoRestauracao() override;

    void iniciar(const OpcoesVerificacao& opcoes);
    // Starts and waits in a local event loop (see GbakRunner::executarEAguardar).
    const ResultadoVerificacao&
    executarEAguardar(const OpcoesVerificacao& opcoes,
                      const std::function<void(const QString&)>& aoReceber = {});
    void cancelar();
    bool emExecucao() const { return m_etapa != Etapa::Parada; }
    const ResultadoVerificacao& resultado() const { return m_resultado; }

signals:
    // Whole lines of the restore's and the validation's output.
    void saida(const QString& linhas);
    // "Validando" once the restore is done.
    void validando();
    void terminado(const zelt::ResultadoVerificacao& resultado);

private:
    enum class Etapa
    {
        Parada,
        Restaurando,
        Validando,
        Concluindo,
    };
    void iniciarProcesso(const QString& programa, const QStringList& argumentos);
    void lerSaida();
    void aoTerminarProcesso(int exitCode, QProcess::ExitStatus status);
    void aoErroProcesso(QProcess::ProcessError erro);
    void falhar(const QString& motivo);
    void concluir();
    void aoConcluir();
    void aoHash();

    OpcoesVerificacao m_opcoes;
    Etapa m_etapa = Etapa::Parada;
    ResultadoVerificacao m_resultado;
    QString m_pasta;
    QProcess* m_processo = nullptr;
    QStringDecoder m_decodificador{QStringDecoder::System};
    QString m_linhaIncompleta;
    QString m_saidaProcesso;         // the current tool's whole output (the validation's report)
    QStringList m_avisosRestauracao; // lines where gbak skipped something and went on
    QByteArray m_erroProcesso;
    ContagemRegistros m_contagem;
    QElapsedTimer m_relogio;
    bool m_cancelando = false;
    std::atomic_bool m_cancelarHash{false};
    std::thread m_hash;
    bool m_hashPronto = false;
    bool m_esperandoHash = false;
    QString m_sha256;
    QString m_falhaHash;
    std::thread m_conclusao;
    QString m_falhaConclusao;
};

} // namespace zelt
