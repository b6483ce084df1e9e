#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace zelt {

// Tables and records counted in gbak's verbose output ("writing data for table X",
// "restoring data for table X", "N records written/restored": a big table is counted every
// 10 000 records and once more at its end).
struct ContagemRegistros
{
    int tabelas = 0;
    qint64 registros = 0; // of the tables already done
    qint64 registrosTabelaAtual = 0;
    void linha(const QString& linha);
    qint64 total() const { return registros + registrosTabelaAtual; }
};

// How far a run of the tool has come, estimated from the previous run of the same database: that
// run's curve says when each line of output came, so the lines seen now tell the share done
// (a run's lines are nearly the same from one run to the next, while the time they take is not).
// Without a previous run only the elapsed time and the records are known.
class EstimativaProgresso
{
public:
    // (line number, elapsed ms) of a run, in order; the last point is its end.
    using Curva = QList<QPair<qint64, qint64>>;
    static constexpr int kPontosGuardados = 400;
    // How much of the previous run's time its pace counts for, against this run's own so far.
    static constexpr double kPesoRitmoAnterior = 0.1;

    explicit EstimativaProgresso(Curva anterior = {});

    // Lines of output seen at msDecorridos.
    void linhas(const QString& texto, qint64 msDecorridos);
    // The run ended at msDecorridos: its curve is complete.
    void terminar(qint64 msDecorridos);

    struct Estado
    {
        qint64 decorridoMs = 0;
        int percentual = -1;    // -1: no previous run to compare with
        qint64 restanteMs = -1; // -1: unknown
        qint64 registros = 0;
    };
    Estado estado(qint64 msDecorridos) const;

    bool temAnterior() const { return m_totalAnterior > 0; }
    // This run's curve, thinned to at most kPontosGuardados points, for the next run.
    Curva curva() const;

    // "Tempo decorrido: 01:05 / restante: 02:10 (33%) - 120.000 registros"
    static QString texto(const Estado& estado);

private:
    // Elapsed ms of the previous run at line n (interpolated).
    double anteriorEm(double linha) const;

    Curva m_anterior;
    qint64 m_totalAnterior = 0;
    Curva m_atual;
    qint64 m_linhas = 0;
    qint64 m_msUltimaLinha = 0;
    ContagemRegistros m_contagem;
};

// The curves of earlier runs, one per database and kind of run ("backup:<database>",
// "verificacao:<database>"), kept in a small file beside Parametros.ini.
class HistoricoProgresso
{
public:
    static inline const QString kNomeArquivo = QStringLiteral("ProgressoBackup.json");

    // The file in the program folder (Parametros.ini's).
    static QString arquivoPadrao();
    // The curve of chave; empty when there is none (or the file is unreadable: an estimate is
    // not worth stopping a backup for).
    static EstimativaProgresso::Curva ler(const QString& arquivo, const QString& chave);
    // Replaces the curve of chave, writing the file safely. Returns an empty text or the reason
    // it could not be written.
    static QString gravar(const QString& arquivo, const QString& chave,
                          const EstimativaProgresso::Curva& curva);
};

} // namespace zelt
