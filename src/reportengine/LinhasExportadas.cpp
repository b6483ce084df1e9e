/*
 * Turns the text items of prepared pages into lines of cells for the table-like exports. Page by
 * page, texts are sorted by top edge, grouped into lines and ordered left to right, then each line
 * is handed to aoLer with its page index. Cancellation is checked before each page.
 */
#include "reportengine/LinhasExportadas.h"

#include "reportengine/Definicao.h"
#include "reportengine/ErroRelatorio.h"

#include <algorithm>

namespace zelt {

void conferirCancelamentoExportacao(const std::atomic<bool>* cancelado)
{
    if (cancelado && cancelado->load())
        throw ErroRelatorio(QStringLiteral("Exportação cancelada"));
}

void percorrerLinhas(const PaginasPreparadas& paginas, bool soCorpoRepetido,
                     const std::atomic<bool>* cancelado,
                     const std::function<void(int, const std::vector<CelulaExportada>&)>& aoLer)
{
    const int n = paginas.quantidade();
    for (int p = 0; p < n; ++p) {
        conferirCancelamentoExportacao(cancelado);
        const PaginaPreparada pagina = paginas.pagina(p);
        std::vector<const ItemPreparado*> textos;
        for (const ItemPreparado& i : pagina.itens) {
            if (i.tipo != ItemPreparado::Tipo::Texto)
                continue;
            if (soCorpoRepetido) {
                // With soCorpoRepetido, a header kept on page 0 and a footer kept on the last page
                // appear once in the output.
                if (i.banda == quint8(TipoBanda::CabecalhoPagina) && p > 0)
                    continue;
                if (i.banda == quint8(TipoBanda::RodapePagina) && p < n - 1)
                    continue;
            }
            textos.push_back(&i);
        }
        // The stable sort keeps the stored order for items with equal tops.
        std::stable_sort(textos.begin(), textos.end(),
                         [](const ItemPreparado* a, const ItemPreparado* b) {
                             return a->retangulo.top() < b->retangulo.top();
                         });
        size_t i = 0;
        while (i < textos.size()) {
            const double topo = textos[i]->retangulo.top();
            std::vector<CelulaExportada> linha;
            // Tolerance is measured from the line's first item. Tops 10.0, 10.3 and 10.6 give one
            // line {10.0, 10.3}, and 10.6 starts the next line, since 10.6 − 10.0 ≥ 0.5.
            while (i < textos.size() && textos[i]->retangulo.top() - topo < 0.5) {
                const ItemPreparado* it = textos[i];
                // textoFinal replaces the total-pages mark with the page count at this moment.
                linha.push_back(CelulaExportada{it->retangulo.left(), it->retangulo.width(), it,
                                                paginas.textoFinal(it->texto)});
                ++i;
            }
            std::stable_sort(
                linha.begin(), linha.end(),
                [](const CelulaExportada& a, const CelulaExportada& b) { return a.x < b.x; });
            aoLer(p, linha);
        }
    }
}

} // namespace zelt
