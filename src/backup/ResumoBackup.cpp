/*
 * Turns the per-database outcomes of a run into the summary's text lines and judges whether the
 * run as a whole succeeded. Both functions walk the same list in order and leave it unchanged.
 */
#include "backup/ResumoBackup.h"

namespace zelt {

QStringList linhasResumo(const QList<DesfechoBanco>& resumo)
{
    QStringList linhas{QStringLiteral("Resumo da cópia de segurança:")};
    for (const DesfechoBanco& item : resumo) {
        QString texto;
        switch (item.desfecho) {
        case Desfecho::Concluido:
            texto = QStringLiteral("Concluído");
            break;
        case Desfecho::Falhou:
            texto = QStringLiteral("Falhou");
            break;
        case Desfecho::Cancelado:
            texto = QStringLiteral("Cancelado");
            break;
        case Desfecho::NaoExecutado:
            texto = QStringLiteral("Não executado");
            break;
        case Desfecho::FalhouVerificacao:
            texto = QStringLiteral("Falhou na verificação");
            break;
        }
        // A reason is appended in parentheses only when present, e.g. rotulo "Principal", Falhou
        // and motivo "gbak não localizado" give "  Principal: Falhou (gbak não localizado)".
        if (!item.motivo.isEmpty())
            texto += QStringLiteral(" (") + item.motivo + u')';
        linhas << QStringLiteral("  ") + item.rotulo + QStringLiteral(": ") + texto;
    }
    return linhas;
}

bool execucaoBemSucedida(const QList<DesfechoBanco>& resumo)
{
    // At least one Concluido is needed, so an empty list, or one of only NaoExecutado items, is
    // not a success.
    bool algum = false;
    for (const DesfechoBanco& item : resumo) {
        switch (item.desfecho) {
        case Desfecho::Concluido:
            algum = true;
            break;
        case Desfecho::NaoExecutado:
            break; // unchecked or not configured: not part of this run
        case Desfecho::Falhou:
        case Desfecho::Cancelado:
        case Desfecho::FalhouVerificacao:
            // The first failure, cancellation or failed verification decides at once; later items
            // are not looked at.
            return false;
        }
    }
    return algum;
}

} // namespace zelt
