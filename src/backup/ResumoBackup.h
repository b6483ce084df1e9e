#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zelt {

// How each database fared in a run, for the summary that ends it (in the window's log and on
// the unattended run's output alike).
enum class Desfecho
{
    NaoExecutado,
    Concluido,
    Falhou,
    Cancelado,
    FalhouVerificacao, // the file was written but does not restore or does not validate
};

struct DesfechoBanco
{
    QString rotulo;
    Desfecho desfecho = Desfecho::NaoExecutado;
    QString motivo;
};

// "Resumo da cópia de segurança:" and one line per database ("  Principal: Concluído (...)").
QStringList linhasResumo(const QList<DesfechoBanco>& resumo);

// Whether a run went wholly well: every database that was to run (not unchecked or
// unconfigured) was backed up, and verified when verification was asked.
bool execucaoBemSucedida(const QList<DesfechoBanco>& resumo);

} // namespace zelt
