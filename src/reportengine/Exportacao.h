#pragma once

#include "reportengine/PaginasPreparadas.h"

#include <QString>

#include <atomic>

namespace zelt {

// Exports of a prepared report. Each writes to a temporary name beside the target and renames
// it only when complete, so a failed export never leaves a partial file under the chosen name.
// Errors raise ErroRelatorio. cancelado (optional) stops an export between pages.

struct OpcoesPdf
{
    bool embutirFontes = false;
    QString titulo;
};

void exportarPdf(const PaginasPreparadas& paginas, const QString& caminho, const OpcoesPdf& opcoes,
                 const std::atomic<bool>* cancelado = nullptr);
// One line per printed line of text, fields separated by ";", Windows-1252 bytes. Page headers
// come once (from the first page) and page footers once (from the last), so the rows read as one
// table.
void exportarCsv(const PaginasPreparadas& paginas, const QString& caminho,
                 const std::atomic<bool>* cancelado = nullptr);
// The pages as plain UTF-8 text in fixed columns, a form feed between pages.
void exportarTexto(const PaginasPreparadas& paginas, const QString& caminho,
                   const std::atomic<bool>* cancelado = nullptr);
// One worksheet, a row per printed line, a column per text position; numbers stay numbers.
void exportarXlsx(const PaginasPreparadas& paginas, const QString& caminho,
                  const std::atomic<bool>* cancelado = nullptr);
// Fixed-width pages; pictures and bar codes as PNG files in the folder "<name>_arquivos".
void exportarHtml(const PaginasPreparadas& paginas, const QString& caminho,
                  const std::atomic<bool>* cancelado = nullptr);

} // namespace zelt
