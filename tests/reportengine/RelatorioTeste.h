/*
 * Shared fixtures for the report engine tests: an in-memory sales table, the XML of a grouped
 * sales report that reads it, and helpers that collect the texts placed on prepared pages.
 * relatorioVendas loads the definition, binds the table under the name "vendas" and sets the title
 * variable, giving a report ready to prepare. Several expected totals in the export tests follow
 * from the numbers built here.
 */
#pragma once

#include "reportengine/PaginasPreparadas.h"
#include "reportengine/Relatorio.h"
#include "reportengine/TabelaMemoria.h"

#include <QDate>
#include <QStringList>

#include <memory>

namespace zelt::teste {

// Rows of sales: month, customer, amount; three months with 20, 45 and 7 rows.
inline std::shared_ptr<TabelaMemoria> vendasDeTeste()
{
    auto t = std::make_shared<TabelaMemoria>(QStringList{"MES", "CLIENTE", "VALOR", "DATA"});
    // 72 rows in all; n counts across months, so the first row of the second month is number 21.
    const int porMes[] = {20, 45, 7};
    int n = 0;
    for (int m = 0; m < 3; ++m) {
        for (int i = 0; i < porMes[m]; ++i) {
            ++n;
            // Each value is n + 0.5: the first month sums 1..20 plus 20 halves, 210 + 10 = 220,
            // and all 72 rows give 2628 + 36 = 2664. The day of the month is 1 + i % 28, so the
            // third row falls on day 3.
            t->adicionar(QVariantList{QStringLiteral("2024-0%1").arg(m + 1),
                                      QStringLiteral("Cliente Ação %1").arg(n), double(n) + 0.5,
                                      QDate(2024, m + 1, 1 + i % 28)});
        }
    }
    return t;
}

// The texts of one prepared page, in the order they were placed.
inline QStringList textosDaPagina(const PaginasPreparadas& p, int pagina)
{
    QStringList t;
    // Only text items count; texto holds what was placed, and textoFinal gives what is printed
    // once late values such as the total page count are filled in.
    for (const ItemPreparado& i : p.pagina(pagina).itens) {
        if (i.tipo == ItemPreparado::Tipo::Texto)
            t << p.textoFinal(i.texto);
    }
    return t;
}

inline QStringList todosOsTextos(const PaginasPreparadas& p)
{
    QStringList t;
    // Pages are concatenated in page order, so a caller can count repeats across the whole report.
    for (int i = 0; i < p.quantidade(); ++i)
        t << textosDaPagina(p, i);
    return t;
}

// A grouped sales report: page header with page x of y, column header repeated, group by
// month with a count and a sum, summary with the grand total.
inline QByteArray definicaoVendas(const QString& extraGrupo = QString())
{
    // The %1 lands inside the group header tag, so a caller can add an attribute such as
    // manterJunto without another copy of the XML. [TOTAL_PAGINAS] is known only after the last
    // page, and the page footer sums just the rows on its own page.
    return QStringLiteral(R"(<relatorio nome="Vendas">
  <pagina largura="210" altura="148" margemSuperior="10" margemInferior="10">
    <banda tipo="cabecalhoPagina" nome="PageHeader1" altura="10">
      <texto x="0" y="0" largura="120" altura="5" negrito="sim">[TITULO_RELATORIO]</texto>
      <texto x="130" y="0" largura="60" altura="5" alinhamento="direita">Página [PAGINA] de [TOTAL_PAGINAS]</texto>
    </banda>
    <banda tipo="cabecalhoDados" nome="Colunas" altura="6" repetir="sim">
      <texto x="0" y="0" largura="60" altura="5">Cliente</texto>
      <texto x="100" y="0" largura="40" altura="5" alinhamento="direita">Valor</texto>
    </banda>
    <banda tipo="cabecalhoGrupo" nome="GrupoMes" altura="6" condicao="vendas.MES" %1>
      <texto x="0" y="0" largura="80" altura="5">Mês [vendas.MES]</texto>
    </banda>
    <banda tipo="dadosMestre" nome="MasterData1" dados="vendas" altura="5">
      <texto x="0" y="0" largura="60" altura="5">[vendas.CLIENTE]</texto>
      <texto x="100" y="0" largura="40" altura="5" alinhamento="direita" formato="numero:2">[vendas.VALOR]</texto>
      <texto x="150" y="0" largura="30" altura="5">[vendas.DATA]</texto>
    </banda>
    <banda tipo="rodapeGrupo" nome="RodapeMes" altura="6">
      <texto x="0" y="0" largura="80" altura="5">Itens no mês: [COUNT()]</texto>
      <texto x="100" y="0" largura="40" altura="5" alinhamento="direita" formato="numero:2">[SUM(vendas.VALOR)]</texto>
    </banda>
    <banda tipo="resumo" nome="Resumo" altura="6">
      <texto x="0" y="0" largura="80" altura="5">Total geral: [COUNT()] itens, média [AVG(vendas.VALOR)]</texto>
      <texto x="100" y="0" largura="40" altura="5" alinhamento="direita" formato="numero:2">[SUM(vendas.VALOR)]</texto>
    </banda>
    <banda tipo="rodapePagina" nome="PageFooter1" altura="6">
      <texto x="0" y="0" largura="80" altura="5">Soma da página: [SUM(vendas.VALOR)]</texto>
    </banda>
  </pagina>
</relatorio>)")
        .arg(extraGrupo)
        .toUtf8();
}

inline Relatorio relatorioVendas(const QString& extraGrupo = QString())
{
    Relatorio r;
    r.carregar(definicaoVendas(extraGrupo));
    r.definirDados("vendas", vendasDeTeste());
    // The variable fills [TITULO_RELATORIO] in the page header.
    r.adicionarVariavel("TITULO_RELATORIO", QStringLiteral("Vendas por mês"));
    return r;
}

} // namespace zelt::teste
