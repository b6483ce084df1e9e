/*
 * Exports the prepared sales report to PDF, CSV, XLSX, plain text and HTML, then reads each file
 * back to check values, totals, page count and encoding. PDF and XLSX are read by outside programs
 * run through rodar, so those tests need the poppler tools and Python with openpyxl installed. The
 * last test checks that a failed or cancelled export throws ErroRelatorio and leaves no file
 * behind.
 */
#include "RelatorioTeste.h"

#include "framework/Cp1252.h"
#include "reportengine/ErroRelatorio.h"
#include "reportengine/Exportacao.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

QString rodar(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    // waitForFinished also returns false when the program cannot be started, so a missing tool is
    // reported here with its stderr instead of hanging.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << programa.toStdString()
                      << " falhou: " << p.readAllStandardError().toStdString();
        // An empty result makes the caller's contains checks fail cleanly.
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

std::shared_ptr<PaginasPreparadas> vendasPreparadas()
{
    // Keeps each month group together on a page, which changes where pages break and so the page
    // count the tests compare against.
    return relatorioVendas("manterJunto=\"sim\"").preparar();
}

// A 2x2 red PNG.
QByteArray pngPequeno()
{
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    // Saved as PNG bytes so the HTML test can embed them as base64 inside an image element.
    img.save(&buf, "PNG");
    return b;
}

} // namespace

TEST(Exportacao, PdfComValoresCabecalhosTotaisEPaginas)
{
    const auto p = vendasPreparadas();
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath("vendas.pdf");
    exportarPdf(*p, pdf, OpcoesPdf{true, "Vendas"});
    const QString texto = rodar("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(texto.contains("Vendas por mês"));
    EXPECT_TRUE(texto.contains("Cliente Ação 1"));
    EXPECT_TRUE(texto.contains("Itens no mês: 45"));
    // The grand total 2664 from the fixture rows, printed with two decimals and the comma and dot
    // of Brazilian number format.
    EXPECT_TRUE(texto.contains("2.664,00"));
    const QString n = QString::number(p->quantidade());
    EXPECT_TRUE(texto.contains("Página 1 de " + n));
    // With both numbers equal to the page count, this is the footer text of the last page.
    EXPECT_TRUE(texto.contains(QStringLiteral("Página %1 de %1").arg(n)));
    // pdftotext ends every page with a form feed, so the count equals the number of pages.
    EXPECT_EQ(texto.count(u'\f'), p->quantidade());
    // Fonts embedded on request. Without it Qt's writer still keeps the text readable.
    EXPECT_TRUE(rodar("pdffonts", {pdf}).contains(" yes "));
    const QString semFontes = pasta.filePath("sem-fontes.pdf");
    exportarPdf(*p, semFontes, OpcoesPdf{false, "Vendas"});
    EXPECT_TRUE(rodar("pdftotext", {semFontes, "-"}).contains("Itens no mês: 45"));
    // The first page as a picture (the closing note shows it).
    rodar("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", pdf, pasta.filePath("pagina")});
    EXPECT_FALSE(QDir(pasta.path()).entryList({"pagina*.png"}).isEmpty());
}

TEST(Exportacao, CsvEmCp1252ComPontoEVirgula)
{
    const auto p = vendasPreparadas();
    QTemporaryDir pasta;
    const QString csv = pasta.filePath("vendas.csv");
    exportarCsv(*p, csv);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Accents appear as single CP1252 bytes; values use a comma decimal and fields are separated
    // by semicolons with CRLF line ends. Row 3 has value 3.5 and day 3 in the first month.
    EXPECT_TRUE(bytes.contains("Cliente A\xE7\xE3o 3;3,50;03/01/2024\r\n"))
        << bytes.left(400).toStdString();
    // The first month's footer: 20 rows summing 220.
    EXPECT_TRUE(bytes.contains("Itens no m\xEAs: 20;220,00"));
    // The page header once, the column header once per page as printed.
    EXPECT_EQ(bytes.count("Vendas por m\xEAs"), 1);
    // A lead byte of a two-byte UTF-8 accent here would mean some text skipped the conversion.
    EXPECT_FALSE(bytes.contains("\xC3")); // no UTF-8 left
}

TEST(Exportacao, XlsxLidoDeVoltaComOsMesmosValores)
{
    const auto p = vendasPreparadas();
    QTemporaryDir pasta;
    const QString xlsx = pasta.filePath("vendas.xlsx");
    exportarXlsx(*p, xlsx);
    // The script prints each row with cells joined by '|', empty cells as nothing and floats
    // through repr, so a numeric cell and a text cell print differently.
    const QString saida = rodar("/usr/bin/python3", {"-c", R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for row in ws.iter_rows(values_only=True):
    print('|'.join('' if v is None else (repr(v) if isinstance(v, float) else str(v)) for v in row))
)",
                                                     xlsx});
    // 3.5 arrives as a float; the empty cell between the value and the date columns shows as ||.
    EXPECT_TRUE(saida.contains("Cliente Ação 3|3.5||03/01/2024")) << saida.left(600).toStdString();
    EXPECT_TRUE(saida.contains("Itens no mês: 20|220||"))
        << saida.toStdString(); // a number, not the text "220,00"
    // The grand total 2664, printed with no decimal part and so read back as a number.
    EXPECT_TRUE(saida.contains("|2664||"));
    EXPECT_EQ(saida.count("Vendas por mês"), 1);
}

TEST(Exportacao, TextoEmColunas)
{
    const auto p = vendasPreparadas();
    QTemporaryDir pasta;
    const QString txt = pasta.filePath("vendas.txt");
    exportarTexto(*p, txt);
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString t = QString::fromUtf8(f.readAll());
    // Form feeds only separate pages, so there is one fewer than the page count.
    EXPECT_EQ(t.count(u'\f'), p->quantidade() - 1);
    const QStringList linhas = t.split(u'\n');
    const auto linha = std::find_if(linhas.begin(), linhas.end(), [](const QString& l) {
        return l.trimmed().startsWith("Cliente Ação 3 ");
    });
    ASSERT_NE(linha, linhas.end());
    // "3,50" right-aligned in its box (x 10 + 100, width 40, two millimetres a column: ends at 75).
    EXPECT_EQ(linha->indexOf("3,50") + 4, 75) << linha->toStdString();
    // "Cliente" sits at x 0 plus a 10 mm left margin; at two millimetres a column that is column
    // 5.
    EXPECT_EQ(linha->indexOf("Cliente"), 5);
}

TEST(Exportacao, HtmlDeLarguraFixaComFigurasPng)
{
    Relatorio r;
    // One summary band holding a text with escaped angle brackets, the 2x2 PNG, a code128 barcode
    // and a horizontal line.
    r.carregar(QStringLiteral(R"(<relatorio><pagina>
      <banda tipo="resumo" altura="40">
        <texto x="0" y="0" largura="80" altura="5">Olá &lt;mundo&gt;</texto>
        <imagem x="0" y="10" largura="10" altura="10">%1</imagem>
        <codigoBarras x="20" y="10" largura="40" altura="15" tipo="code128">ZELT-123</codigoBarras>
        <linha x="0" y="30" largura="100" altura="0"/>
      </banda></pagina></relatorio>)")
                   .arg(QString::fromLatin1(pngPequeno().toBase64()))
                   .toUtf8());
    const auto p = r.preparar();
    QTemporaryDir pasta;
    const QString html = pasta.filePath("rel.html");
    exportarHtml(*p, html);
    QFile f(html);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString t = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(t.contains("Olá &lt;mundo&gt;"));
    EXPECT_TRUE(t.contains("width:794px")); // 210 mm at 96 dpi
    // Pictures are written as numbered PNG files in a folder named after the HTML file; two are
    // expected from this page.
    EXPECT_TRUE(t.contains("src=\"rel_arquivos/figura1.png\""));
    EXPECT_TRUE(t.contains("src=\"rel_arquivos/figura2.png\""));
    // The line is drawn as a vector element, not as a picture file.
    EXPECT_TRUE(t.contains("<line "));
    EXPECT_FALSE(QImage(pasta.filePath("rel_arquivos/figura2.png")).isNull());
}

TEST(Exportacao, FalhaDeGravacaoNaoDeixaArquivoPelaMetade)
{
    const auto p = vendasPreparadas();
    QTemporaryDir pasta;
    const QString destino = pasta.filePath("nao/existe/vendas.pdf");
    // The destination folder does not exist, so each format must fail on writing and report it as
    // ErroRelatorio.
    EXPECT_THROW(exportarPdf(*p, destino, OpcoesPdf{}), ErroRelatorio);
    EXPECT_THROW(exportarCsv(*p, pasta.filePath("nao/existe/vendas.csv")), ErroRelatorio);
    EXPECT_THROW(exportarXlsx(*p, pasta.filePath("nao/existe/vendas.xlsx")), ErroRelatorio);
    // Set before the call, so the export sees the cancellation at once.
    std::atomic<bool> cancelado{true};
    EXPECT_THROW(exportarPdf(*p, pasta.filePath("cancelado.pdf"), OpcoesPdf{}, &cancelado),
                 ErroRelatorio);
    // Hidden files are counted too, so no temporary file may remain from any of the four failures.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}
