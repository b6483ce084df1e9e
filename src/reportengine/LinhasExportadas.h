#pragma once

#include "reportengine/PaginasPreparadas.h"

#include <atomic>
#include <functional>
#include <vector>

namespace zelt {

// The texts of a prepared report as lines of cells, for the table-like exports: items whose top
// edges lie within half a millimetre form one line, ordered left to right.
struct CelulaExportada
{
    double x = 0;
    double largura = 0;
    const ItemPreparado* item = nullptr;
    QString texto;
};

// soCorpoRepetido: page headers only from the first page, page footers only from the last.
void percorrerLinhas(
    const PaginasPreparadas& paginas, bool soCorpoRepetido, const std::atomic<bool>* cancelado,
    const std::function<void(int pagina, const std::vector<CelulaExportada>& linha)>& aoLer);

void conferirCancelamentoExportacao(const std::atomic<bool>* cancelado);

} // namespace zelt
