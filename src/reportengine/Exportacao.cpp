/*
 * Writes a prepared report as PDF, CSV, plain text, XLSX or HTML. PDF and XLSX are written to a
 * hidden temporary name beside the target, then moved into place by substituir. CSV, text and the
 * HTML page go through QSaveFile, which replaces the target only on commit. CSV, text and XLSX
 * take their rows from percorrerLinhas, while PDF and HTML walk each page's items directly. Every
 * failure ends in ErroRelatorio through falhaGravacao, and cancelado is handed on to each page or
 * row loop.
 */
#include "reportengine/Exportacao.h"

#include "framework/Cp1252.h"
#include "reportengine/CodigoBarras.h"
#include "reportengine/DesenhoPagina.h"
#include "reportengine/ErroRelatorio.h"
#include "reportengine/LinhasExportadas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <cmath>
#include <map>
#include <set>

namespace zelt {

namespace {

// Every write failure uses this one message shape, which names the path and the reason.
[[noreturn]] void falhaGravacao(const QString& caminho, const QString& motivo)
{
    throw ErroRelatorio(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(caminho, motivo));
}

// For "/tmp/r.pdf" and process id 4321 this gives "/tmp/.r.pdf.4321.parcial". Keeping the same
// folder means the final rename stays on one file system, and the pid keeps two processes from
// sharing a temporary.
QString nomeTemporario(const QString& caminho)
{
    const QFileInfo fi(caminho);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() +
           QStringLiteral(".%1.parcial").arg(QCoreApplication::applicationPid());
}

// The target is removed first because QFile::rename does not overwrite an existing file. If the
// rename then fails, the temporary is deleted as well before the error is raised.
void substituir(const QString& temporario, const QString& caminho)
{
    QFile::remove(caminho);
    if (!QFile::rename(temporario, caminho)) {
        QFile::remove(temporario);
        falhaGravacao(caminho, QStringLiteral("não foi possível renomear o arquivo temporário"));
    }
}

void gravarTudo(const QString& caminho, const QByteArray& bytes)
{
    // QSaveFile writes to its own temporary file. A failed open, a short write or a failed commit
    // leaves the existing file at caminho untouched.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        falhaGravacao(caminho, f.errorString());
}

// A field is quoted only when it holds the separator, a quote or a line break, and inner quotes
// are doubled. For example, a;"b becomes "a;""b".
QString campoCsv(const QString& texto)
{
    if (!texto.contains(u';') && !texto.contains(u'"') && !texto.contains(u'\n') &&
        !texto.contains(u'\r'))
        return texto;
    QString t = texto;
    t.replace(u'"', QStringLiteral("\"\""));
    return u'"' + t + u'"';
}

QString escaparHtml(const QString& t)
{
    return t.toHtmlEscaped();
}

} // namespace

void exportarPdf(const PaginasPreparadas& paginas, const QString& caminho, const OpcoesPdf& opcoes,
                 const std::atomic<bool>* cancelado)
{
    const int n = paginas.quantidade();
    // An empty report is refused before any file is created.
    if (n == 0)
        throw ErroRelatorio(QStringLiteral("O relatório não tem páginas para exportar"));
    const QString temporario = nomeTemporario(caminho);
    {
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(temporario);
        impressora.setFontEmbeddingEnabled(opcoes.embutirFontes);
        // Full page with zero margins, so the page's millimetre coordinates map straight onto the
        // paper size taken from each prepared page.
        impressora.setFullPage(true);
        impressora.setDocName(opcoes.titulo);
        impressora.setCreator(QStringLiteral("Zelt"));
        PaginaPreparada primeira = paginas.pagina(0);
        impressora.setPageSize(
            QPageSize(QSizeF(primeira.largura, primeira.altura), QPageSize::Millimeter));
        impressora.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        QPainter pintor;
        if (!pintor.begin(&impressora))
            falhaGravacao(caminho, QStringLiteral("o gerador de PDF não abriu o arquivo"));
        // Device units per millimetre; for example, at 1200 dpi k is about 47.24.
        const double k = impressora.resolution() / 25.4;
        try {
            for (int p = 0; p < n; ++p) {
                conferirCancelamentoExportacao(cancelado);
                // The first page is reused instead of being fetched again. Each later page sets
                // its own size before newPage is requested, so pages of different sizes keep their
                // dimensions.
                const PaginaPreparada pagina = p == 0 ? primeira : paginas.pagina(p);
                if (p > 0) {
                    impressora.setPageSize(
                        QPageSize(QSizeF(pagina.largura, pagina.altura), QPageSize::Millimeter));
                    if (!impressora.newPage())
                        falhaGravacao(caminho, QStringLiteral("nova página recusada"));
                }
                desenharPagina(pintor, pagina, paginas, k);
            }
        } catch (...) {
            pintor.end();
            QFile::remove(temporario);
            throw;
        }
        if (!pintor.end()) {
            QFile::remove(temporario);
            falhaGravacao(caminho, QStringLiteral("o gerador de PDF não concluiu o arquivo"));
        }
    }
    // An output of zero bytes is refused before it can replace the target.
    if (QFileInfo(temporario).size() <= 0)
        falhaGravacao(caminho, QStringLiteral("arquivo vazio"));
    substituir(temporario, caminho);
}

void exportarCsv(const PaginasPreparadas& paginas, const QString& caminho,
                 const std::atomic<bool>* cancelado)
{
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        falhaGravacao(caminho, f.errorString());
    bool ok = true;
    // CSV and XLSX pass true here, while the text export, which keeps every page's layout, passes
    // false.
    percorrerLinhas(paginas, true, cancelado, [&](int, const std::vector<CelulaExportada>& linha) {
        QString t;
        for (size_t i = 0; i < linha.size(); ++i) {
            if (i > 0)
                t += u';';
            t += campoCsv(linha[i].texto);
        }
        t += QStringLiteral("\r\n");
        const QByteArray b = paraCp1252(t);
        // ok keeps the first short write. When it is false, commit is never called, so QSaveFile
        // discards everything written.
        ok = ok && f.write(b) == b.size();
    });
    if (!ok || !f.commit())
        falhaGravacao(caminho, f.errorString());
}

void exportarTexto(const PaginasPreparadas& paginas, const QString& caminho,
                   const std::atomic<bool>* cancelado)
{
    // Each character stands for 2 mm of page width. A value at x = 31 mm lands in column 16,
    // because 31 / 2 = 15.5 rounds to 16.
    constexpr double kMmPorCaractere = 2.0;
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        falhaGravacao(caminho, f.errorString());
    bool ok = true;
    int paginaAtual = 0;
    percorrerLinhas(
        paginas, false, cancelado, [&](int pagina, const std::vector<CelulaExportada>& linha) {
            QString t;
            // paginaAtual starts at 0, so rows of page 0 get no form feed. Every later change of
            // page puts \f before the line.
            if (pagina != paginaAtual) {
                t += u'\f';
                paginaAtual = pagina;
            }
            QString l;
            for (const CelulaExportada& c : linha) {
                // Line breaks inside a value become spaces, so each printed line stays a single
                // text line.
                const QString texto = QString(c.texto).replace(u'\n', u' ').replace(u'\r', u' ');
                int coluna = int(std::lround(c.x / kMmPorCaractere));
                const int largura = int(std::lround(c.largura / kMmPorCaractere));
                const Alinhamento a = Alinhamento(c.item->alinhamento);
                // With right alignment, a 5-character value in a 10-column field starts 5 columns
                // later. With centre alignment it starts (10 - 5) / 2 = 2 columns later, using
                // integer division.
                if (a == Alinhamento::Direita)
                    coluna += std::max(0, largura - int(texto.size()));
                else if (a == Alinhamento::Centro)
                    coluna += std::max(0, (largura - int(texto.size())) / 2);
                // A value that would start at or before the end of the text already on the line
                // moves to one past that end. That way the padding below adds exactly one space
                // between the two values.
                if (l.size() > 0 && coluna <= l.size())
                    coluna = int(l.size()) + 1; // never glue two values together
                l += QString(coluna - l.size(), u' ');
                l += texto;
            }
            t += l + u'\n';
            const QByteArray b = t.toUtf8();
            ok = ok && f.write(b) == b.size();
        });
    if (!ok || !f.commit())
        falhaGravacao(caminho, f.errorString());
}

void exportarXlsx(const PaginasPreparadas& paginas, const QString& caminho,
                  const std::atomic<bool>* cancelado)
{
    // Columns: the left edges of the texts, merged within a millimetre.
    std::set<long> bordas;
    percorrerLinhas(paginas, true, cancelado, [&](int, const std::vector<CelulaExportada>& linha) {
        for (const CelulaExportada& c : linha)
            bordas.insert(std::lround(c.x));
    });
    // Sorted edges 10, 11, 12 and 20 give columns 0, 0, 0 and 1. An edge within 1 mm of the
    // previous edge joins its column, so a chain of close edges can stretch one column.
    std::map<long, int> coluna;
    std::vector<double> larguras;
    long anterior = -100;
    for (long b : bordas) {
        if (b - anterior > 1 || larguras.empty()) {
            larguras.push_back(0);
        }
        coluna[b] = int(larguras.size()) - 1;
        anterior = b;
    }

    const QString temporario = nomeTemporario(caminho);
    const QByteArray caminhoBytes = QFile::encodeName(temporario);
    const QByteArray pastaTemp = QFile::encodeName(QDir::tempPath());
    // In constant-memory mode libxlsxwriter writes rows out in order as it goes. For this reason
    // the column edges were gathered in a separate first pass over the lines. Its temporary files
    // go to the system temp folder.
    lxw_workbook_options opcoes{};
    opcoes.constant_memory = LXW_TRUE;
    opcoes.tmpdir = const_cast<char*>(pastaTemp.constData());
    lxw_workbook* livro = workbook_new_opt(caminhoBytes.constData(), &opcoes);
    if (!livro)
        falhaGravacao(caminho, QStringLiteral("não foi possível criar a planilha"));
    lxw_worksheet* folha = workbook_add_worksheet(livro, "Relatório");
    lxw_format* formatoDecimal = workbook_add_format(livro);
    format_set_num_format(formatoDecimal, "#,##0.00");
    lxw_format* formatoInteiro = workbook_add_format(livro);
    format_set_num_format(formatoInteiro, "0");
    lxw_format* negrito = workbook_add_format(livro);
    format_set_bold(negrito);

    lxw_row_t linhaPlanilha = 0;
    bool ok = true;
    try {
        percorrerLinhas(
            paginas, true, cancelado, [&](int, const std::vector<CelulaExportada>& linha) {
                for (const CelulaExportada& c : linha) {
                    // The key is rounded with the same lround as in the first pass, so every edge
                    // met here already has a column.
                    const int col = coluna[std::lround(c.x)];
                    larguras[size_t(col)] = std::max(larguras[size_t(col)], double(c.texto.size()));
                    lxw_error e;
                    // Numeric items are written as numbers. A whole value with no comma in its
                    // displayed text, such as 42, gets the format "0". A value like 42.5, or one
                    // displayed as "1.234,00", gets "#,##0.00".
                    if (c.item->numerico) {
                        e = worksheet_write_number(
                            folha, linhaPlanilha, lxw_col_t(col), c.item->numero,
                            std::floor(c.item->numero) == c.item->numero && !c.texto.contains(u',')
                                ? formatoInteiro
                                : formatoDecimal);
                    } else {
                        const QByteArray utf8 = c.texto.toUtf8();
                        e = worksheet_write_string(folha, linhaPlanilha, lxw_col_t(col),
                                                   utf8.constData(), nullptr);
                    }
                    // ok keeps the first cell error. Writing continues, and the failure is
                    // reported only after the workbook is closed.
                    ok = ok && e == LXW_NO_ERROR;
                }
                ++linhaPlanilha;
                // Throwing inside the callback reaches the catch below, which closes the workbook
                // and deletes the temporary.
                if (linhaPlanilha >= LXW_ROW_MAX)
                    throw ErroRelatorio(
                        QStringLiteral("O relatório tem linhas demais para uma planilha"));
            });
    } catch (...) {
        // workbook_close frees the workbook, so it runs on failure too. The file it leaves behind
        // is then removed.
        workbook_close(livro);
        QFile::remove(temporario);
        throw;
    }
    (void)negrito;
    // Column widths cannot follow rows in constant-memory mode; they were set from the first pass.
    const lxw_error fechamento = workbook_close(livro);
    // The error message comes from the close result.
    if (!ok || fechamento != LXW_NO_ERROR) {
        QFile::remove(temporario);
        falhaGravacao(caminho, QString::fromLatin1(lxw_strerror(fechamento)));
    }
    substituir(temporario, caminho);
}

void exportarHtml(const PaginasPreparadas& paginas, const QString& caminho,
                  const std::atomic<bool>* cancelado)
{
    constexpr double k = 96.0 / 25.4; // CSS pixels per millimetre
    const QFileInfo fi(caminho);
    // For "/out/vendas.html", pictures go to "/out/vendas_arquivos", and the page refers to them
    // by relative paths such as "vendas_arquivos/figura1.png".
    const QString nomePasta = fi.completeBaseName() + QStringLiteral("_arquivos");
    const QString pasta = fi.absolutePath() + u'/' + nomePasta;
    int figuras = 0;
    // The folder is created only when the first picture is written, so a report with no pictures
    // or bar codes creates no folder. Pictures are numbered figura1, figura2 and so on across all
    // pages.
    auto gravarPng = [&](const QImage& img) {
        if (figuras == 0 && !QDir().mkpath(pasta))
            falhaGravacao(pasta, QStringLiteral("não foi possível criar a pasta"));
        const QString nome = QStringLiteral("figura%1.png").arg(++figuras);
        if (!img.save(pasta + u'/' + nome, "PNG"))
            falhaGravacao(pasta + u'/' + nome, QStringLiteral("PNG não gravado"));
        return nomePasta + u'/' + nome;
    };

    // The whole HTML document is built in memory and written once at the end. The PNG files, by
    // contrast, are written as the pages are walked.
    QString h;
    h += QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Relatório</title>\n"
        "<style>body{background:#888;margin:0;padding:8px}"
        ".p{position:relative;background:#fff;margin:0 auto 8px auto;overflow:hidden}"
        ".t{position:absolute;overflow:hidden;white-space:pre;line-height:1.15}"
        ".w{white-space:pre-wrap}"
        "svg{position:absolute;left:0;top:0}</style></head><body>\n");
    const int n = paginas.quantidade();
    for (int p = 0; p < n; ++p) {
        conferirCancelamentoExportacao(cancelado);
        const PaginaPreparada pg = paginas.pagina(p);
        // A 210 x 297 mm page becomes about 794 x 1123 CSS pixels.
        const double w = pg.largura * k, ht = pg.altura * k;
        h += QStringLiteral("<div class=\"p\" style=\"width:%1px;height:%2px\">\n")
                 .arg(w, 0, 'f', 0)
                 .arg(ht, 0, 'f', 0);
        // Lines and rectangles are gathered into one SVG per page. It is appended after the page's
        // texts and pictures and placed at the page's top-left corner.
        QString svg;
        for (const ItemPreparado& i : pg.itens) {
            const QRectF r(i.retangulo.x() * k, i.retangulo.y() * k, i.retangulo.width() * k,
                           i.retangulo.height() * k);
            const QString cor = QColor::fromRgba(i.cor).name();
            switch (i.tipo) {
            case ItemPreparado::Tipo::Texto: {
                const FonteRelatorio f = paginas.fonte(i.fonte);
                // alinhamento holds the enum's position: 1 is Centro, 2 is Direita, and anything
                // else is treated as left.
                const char* alinh = i.alinhamento == 1   ? "center"
                                    : i.alinhamento == 2 ? "right"
                                                         : "left";
                QString estilo =
                    QStringLiteral("left:%1px;top:%2px;width:%3px;height:%4px;font-family:'%5';"
                                   "font-size:%6pt;color:%7;text-align:%8")
                        .arg(r.x(), 0, 'f', 1)
                        .arg(r.y(), 0, 'f', 1)
                        .arg(r.width(), 0, 'f', 1)
                        .arg(r.height(), 0, 'f', 1)
                        .arg(escaparHtml(f.familia))
                        .arg(f.tamanho)
                        .arg(cor)
                        .arg(QLatin1String(alinh));
                if (f.negrito)
                    estilo += QStringLiteral(";font-weight:bold");
                if (f.italico)
                    estilo += QStringLiteral(";font-style:italic");
                if (f.sublinhado)
                    estilo += QStringLiteral(";text-decoration:underline");
                // Background and border are added only when set. The border is a fixed 1 px inside
                // the box, not the scaled thickness used for lines.
                if (qAlpha(i.corFundo))
                    estilo +=
                        QStringLiteral(";background:%1").arg(QColor::fromRgba(i.corFundo).name());
                if (i.borda)
                    estilo += QStringLiteral(";box-sizing:border-box;border:1px solid %1").arg(cor);
                // The text is HTML-escaped, and only items that wrap get the extra class w, which
                // allows wrapping.
                h += QStringLiteral("<div class=\"t%1\" style=\"%2\">%3</div>\n")
                         .arg(i.quebrarLinhas ? QStringLiteral(" w") : QString(), estilo,
                              escaparHtml(paginas.textoFinal(i.texto)));
                break;
            }
            case ItemPreparado::Tipo::Linha:
                svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" "
                                      "stroke-width=\"%6\"/>")
                           .arg(i.retangulo.left() * k)
                           .arg(i.retangulo.top() * k)
                           .arg(i.retangulo.right() * k)
                           .arg(i.retangulo.bottom() * k)
                           .arg(cor)
                           .arg(std::max(1.0, double(i.espessura) * k));
                break;
            case ItemPreparado::Tipo::Retangulo:
                svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                                      "stroke=\"%5\" stroke-width=\"%6\" fill=\"%7\"/>")
                           .arg(r.x())
                           .arg(r.y())
                           .arg(r.width())
                           .arg(r.height())
                           .arg(cor)
                           .arg(i.espessura > 0 ? std::max(1.0, double(i.espessura) * k) : 0.0)
                           .arg(qAlpha(i.corFundo) ? QColor::fromRgba(i.corFundo).name()
                                                   : QStringLiteral("none"));
                break;
            case ItemPreparado::Tipo::Imagem:
            case ItemPreparado::Tipo::CodigoBarras: {
                QImage img;
                if (i.tipo == ItemPreparado::Tipo::Imagem) {
                    img = paginas.imagem(i.imagem);
                } else {
                    // Bar codes at four times the screen's resolution, so scanners still read them.
                    img = QImage(std::max(1, int(r.width() * 4)), std::max(1, int(r.height() * 4)),
                                 QImage::Format_ARGB32);
                    img.fill(Qt::white);
                    QPainter pintor(&img);
                    desenharCodigoBarras(pintor, QRectF(0, 0, img.width(), img.height()),
                                         i.simbologia, i.texto, QColor::fromRgba(i.cor));
                }
                // A picture that yields a null QImage is left out of the page.
                if (img.isNull())
                    break;
                h += QStringLiteral(
                         "<img src=\"%1\" "
                         "style=\"position:absolute;left:%2px;top:%3px;width:%4px;height:%5px\">\n")
                         .arg(escaparHtml(gravarPng(img)))
                         .arg(r.x(), 0, 'f', 1)
                         .arg(r.y(), 0, 'f', 1)
                         .arg(r.width(), 0, 'f', 1)
                         .arg(r.height(), 0, 'f', 1);
                break;
            }
            }
        }
        if (!svg.isEmpty()) {
            h += QStringLiteral("<svg width=\"%1\" height=\"%2\">%3</svg>\n")
                     .arg(w, 0, 'f', 0)
                     .arg(ht, 0, 'f', 0)
                     .arg(svg);
        }
        h += QStringLiteral("</div>\n");
    }
    h += QStringLiteral("</body></html>\n");
    // Written through QSaveFile, so the HTML file appears only once it is complete.
    gravarTudo(caminho, h.toUtf8());
}

} // namespace zelt
