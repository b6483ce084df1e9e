#pragma once

#include "backup/ArquivoTabelaLog.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

namespace zelt {

class TCRSQLConnection;

// What the LOG archive and purge need, copied on the caller's thread: the worker must not touch
// the session's connection, so it opens its own with the same driver and parameters.
struct OpcoesArquivamentoLog
{
    QString driver;
    QStringList parametros; // "Database=...", "User_Name=...", ...
    QString arquivo;        // the name the archive should have
    int qtde = 0;
    QDateTime dataLimite;

    // The driver and parameters of conexao.
    static OpcoesArquivamentoLog daConexao(const TCRSQLConnection& conexao);
};

struct FimArquivamentoLog
{
    bool sucesso = false;
    ResultadoArquivamento resultado;
    QString erro; // why it failed (the database's or the file's words)
};

// Runs ArquivoTabelaLog::Arquivar on a thread of its own with a connection of its own, so the
// window keeps painting through a quarter of a million rows. Progress lines and the end come
// back on the caller's thread, in order (linha, then terminado once).
class ArquivamentoLog : public QObject
{
    Q_OBJECT
public:
    explicit ArquivamentoLog(QObject* dono = nullptr);
    // Waits for a worker still running (it cannot be stopped halfway through a transaction).
    ~ArquivamentoLog() override;

    void iniciar(const OpcoesArquivamentoLog& opcoes);
    // Ends a wait for another workstation's run; a run already under way finishes.
    void cancelar() { m_cancelado = true; }
    bool emExecucao() const { return m_emExecucao; }

signals:
    void linha(const QString& texto);
    void terminado(const zelt::FimArquivamentoLog& fim);

private:
    void trabalhar(OpcoesArquivamentoLog opcoes);

    std::thread m_trabalhador;
    std::atomic_bool m_cancelado{false};
    bool m_emExecucao = false;
};

} // namespace zelt
