/*
 * Turns the window's per-database choices into the run's plan: one row for each database in the
 * run's order, including those that will not run, each with its file name and decision.
 */
#include "backup/PlanoBackup.h"

namespace zelt {

QList<ItemPlanoBackup> planoBackup(const EscolhasBackup& selecao, const QString& pasta,
                                   const QString& prefixo, const QString& carimbo)
{
    QList<ItemPlanoBackup> plano;
    for (const DescricaoBancoBackup& descricao : bancosNaOrdemDaExecucao()) {
        // EscolhasBackup is indexed by the enum's value, so the table's order does not have to
        // match it.
        const EscolhaBackup& escolha = selecao[size_t(descricao.banco)];
        ItemPlanoBackup item;
        item.banco = descricao.banco;
        item.rotulo = QString::fromUtf8(descricao.rotulo);
        item.caminho = escolha.caminho;
        item.arquivo = nomeArquivoBackup(pasta, prefixo, descricao.banco, carimbo);
        // An unchecked box wins: a database that is both unchecked and unconfigured is reported as
        // Desmarcado. Rows that do not run still carry their file name.
        item.decisao = !escolha.marcado            ? DecisaoBanco::Desmarcado
                       : escolha.caminho.isEmpty() ? DecisaoBanco::NaoConfigurado
                                                   : DecisaoBanco::Executar;
        item.arquivaLog = descricao.banco == BancoBackup::Principal;
        plano.append(item);
    }
    return plano;
}

} // namespace zelt
