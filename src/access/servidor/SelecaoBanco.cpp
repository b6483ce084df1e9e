/*
 * Builds the flat list of entries of one kind across the client's companies and applies the
 * dialog's choice to the client.
 */
#include "access/servidor/SelecaoBanco.h"

#include "access/servidor/TZeltConnection.h"

namespace zelt {

SelecaoBanco::SelecaoBanco(const TZeltConnection& cliente, TDatabaseKind kind)
{
    for (const TCompanyInfo* empresa : cliente.Companies())
        m_entradas << TZeltConnection::FindDatabases(empresa, kind, -1);
}

QStringList SelecaoBanco::itens() const
{
    QStringList descricoes;
    // The descriptions keep the order of m_entradas, so the dialog's index points straight at an
    // entry.
    for (const TDatabaseInfo* banco : m_entradas)
        descricoes << banco->Description;
    return descricoes;
}

ResultadoModal SelecaoBanco::concluir(TZeltConnection& cliente, const EscolhaSelecao& escolha) const
{
    // Cancel, no selection or an out-of-range index leave the current database unchanged; the
    // result is returned all the same.
    if (escolha.resultado == ResultadoModal::OK && escolha.indice >= 0 &&
        escolha.indice < m_entradas.size())
        cliente.setCurrentDatabase(m_entradas[escolha.indice]);
    return escolha.resultado;
}

} // namespace zelt
