// Figures of the report engine for 100 000 rows, grouped:
//   bench_relatorios --pdf      (a) preparation + PDF against the floor of drawing the same strings
//                                   at the same positions with a bare QPainter on QPdfWriter;
//                               (c) peak resident memory of that run
//   bench_relatorios --previa   (b) first preview page on screen after the click, the rows coming
//                                   from a client dataset as the program gives them;
//                               (d) the longest stall of the window's thread while it prepares
// Build it in a release configuration (-DCMAKE_BUILD_TYPE=RelWithDebInfo, no sanitizers).

#include "MemoriaProcesso.h"
#include "data/TCampo.h"
#include "data/TNvClientDataSet.h"
#include "reportengine/DesenhoPagina.h"
#include "reportengine/Exportacao.h"
#include "reportengine/JanelaPrevia.h"
#include "reportengine/Relatorio.h"
#include "reportengine/TabelaMemoria.h"
#include "reports/CopiaDataSet.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>

#include <cstdio>

using namespace zelt;

namespace {

constexpr int kLinhas = 100000;

// Every placeholder names dataset d and one of the fields in kCampos. The same definition is
// loaded by both measurements, so their figures describe one report.
const char* kDefinicao = R"(<relatorio nome="Bench">
  <pagina largura="210" altura="297">
    <banda tipo="cabecalhoPagina" altura="10">
      <texto x="0" y="0" largura="120" altura="5" negrito="sim">Vendas por cliente</texto>
      <texto x="130" y="0" largura="60" altura="5" alinhamento="direita">Página [PAGINA] de [TOTAL_PAGINAS]</texto>
    </banda>
    <banda tipo="cabecalhoGrupo" altura="6" condicao="d.GRUPO">
      <texto x="0" y="0" largura="100" altura="5" negrito="sim">Grupo [d.GRUPO]</texto>
    </banda>
    <banda tipo="dadosMestre" dados="d" altura="4.5">
      <texto x="0" y="0" largura="20" altura="4.5" alinhamento="direita">[d.COD]</texto>
      <texto x="25" y="0" largura="80" altura="4.5">[d.NOME]</texto>
      <texto x="110" y="0" largura="30" altura="4.5" formato="data:dd/MM/yyyy">[d.DATA]</texto>
      <texto x="150" y="0" largura="40" altura="4.5" alinhamento="direita" formato="numero:2">[d.VALOR]</texto>
    </banda>
    <banda tipo="rodapeGrupo" altura="6">
      <texto x="0" y="0" largura="100" altura="5">Itens: [COUNT()]</texto>
      <texto x="150" y="0" largura="40" altura="5" alinhamento="direita" formato="numero:2">[SUM(d.VALOR)]</texto>
    </banda>
    <banda tipo="resumo" altura="6">
      <texto x="150" y="0" largura="40" altura="5" alinhamento="direita" formato="numero:2">[SUM(d.VALOR)]</texto>
    </banda>
  </pagina>
</relatorio>)";

// Row i holds COD i, a date 2024-01-01 plus i % 365 days, VALOR (i % 997) * 1.25 and GRUPO i /
// 250. For i = 1000 that is day 270, VALOR 3.75 and group 4, so each group spans 250 consecutive
// rows.
QVariantList linha(int i)
{
    return {i, QStringLiteral("Cliente número %1 da carteira").arg(i),
            QDate(2024, 1, 1).addDays(i % 365), (i % 997) * 1.25, i / 250};
}

// The order must match the values that linha returns, because both tables are filled by position.
const QStringList kCampos{"COD", "NOME", "DATA", "VALOR", "GRUPO"};

double segundos(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

int medirPdf()
{
    // Filled before the timer starts, so building the rows is never part of the measured time.
    auto tabela = std::make_shared<TabelaMemoria>(kCampos);
    for (int i = 0; i < kLinhas; ++i)
        tabela->adicionar(linha(i));
    Relatorio r;
    r.carregar(kDefinicao);
    r.definirDados("d", tabela);
    const QString saida = QDir::temp().filePath("zelt-bench-relatorio.pdf");

    QElapsedTimer t;
    t.start();
    // preparo covers preparation alone. t is not restarted before the export, so motor is
    // preparation plus PDF.
    const auto paginas = r.preparar();
    const double preparo = segundos(t);
    exportarPdf(*paginas, saida, OpcoesPdf{true, "Bench"});
    const double motor = segundos(t);

    // The floor: the same strings at the same places, straight onto a PDF writer.
    t.restart();
    {
        QPdfWriter pdf(QDir::temp().filePath("zelt-bench-piso.pdf"));
        // At 1200 dpi, k = 1200 / 25.4 (about 47.24) scales the prepared rectangles as
        // millimetres. An item at x = 150 lands near 7087 device units.
        pdf.setResolution(1200);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&pdf);
        const double k = 1200 / 25.4;
        QFont normal(QStringLiteral("DejaVu Sans"));
        normal.setPointSizeF(9);
        for (int i = 0; i < paginas->quantidade(); ++i) {
            if (i > 0)
                pdf.newPage();
            const PaginaPreparada pg = paginas->pagina(i);
            for (const ItemPreparado& it : pg.itens) {
                // Each item's font is looked up in the prepared pages' own font table, so the
                // floor draws with the same fonts as the engine.
                p.setFont(fonteQt(paginas->fonte(it.fonte)));
                const QRectF& rr = it.retangulo;
                p.drawText(QRectF(rr.x() * k, rr.y() * k, rr.width() * k, rr.height() * k),
                           alinhamentoQt(it), it.texto);
            }
        }
    }
    const double piso = segundos(t);
    std::printf(
        "(a) %d linhas, %d páginas: preparação %.2f s, preparação + PDF %.2f s; piso (QPainter em "
        "QPdfWriter, mesmos textos) %.2f s; razão %.2f (meta <= 2)\n",
        kLinhas, paginas->quantidade(), preparo, motor, piso, motor / piso);
    // VmHWM is the process's high-water mark, so this peak covers the engine run and the floor run
    // together. The divisor turns the value into MB.
    std::printf("(c) pico de memória residente: %.0f MB (meta <= 300 MB)\n",
                double(bench::memoria("VmHWM")) / 1048576.0);
    QFile::remove(saida);
    QFile::remove(QDir::temp().filePath("zelt-bench-piso.pdf"));
    return 0;
}

int medirPrevia()
{
    // The rows as a window holds them: a client dataset in memory.
    TNvClientDataSet ds;
    // Defined in the same order as linha, because the rows below are copied with Fields(c) by
    // position.
    ds.FieldDefs().Add("COD", TipoCampo::Integer);
    ds.FieldDefs().Add("NOME", TipoCampo::String, 60);
    ds.FieldDefs().Add("DATA", TipoCampo::Date);
    ds.FieldDefs().Add("VALOR", TipoCampo::Float);
    ds.FieldDefs().Add("GRUPO", TipoCampo::Integer);
    ds.CreateDataSet();
    for (int i = 0; i < kLinhas; ++i) {
        const QVariantList l = linha(i);
        ds.Append();
        for (int c = 0; c < 5; ++c)
            ds.Fields(c)->SetValue(l[c]);
        ds.Post();
    }

    QElapsedTimer relogio;
    relogio.start();
    qint64 ultimo = 0, maiorPausa = 0;
    bool medindo = true;
    QTimer amostra;
    // Each tick records the gap since the previous one. Once medindo is false, later ticks only
    // move ultimo and can no longer raise the maximum.
    QObject::connect(&amostra, &QTimer::timeout, [&] {
        const qint64 agora = relogio.elapsed();
        if (medindo)
            maiorPausa = std::max(maiorPausa, agora - ultimo);
        ultimo = agora;
    });

    // The click: copy slices start, the preview opens and prepares.
    QElapsedTimer t;
    // Started before the copy object is built, so click-to-first-page includes setting up the copy
    // as well as preparation.
    t.start();
    CopiaDataSet copia(&ds);
    Relatorio r;
    r.carregar(kDefinicao);
    r.definirDados("d", copia.tabela());
    copia.iniciar();
    JanelaPrevia previa(r.instantaneo(), JanelaPrevia::Opcoes{});
    double primeira = -1, total = -1;
    QEventLoop espera;
    QObject::connect(&previa, &JanelaPrevia::paginaMostrada, [&] {
        // Only the first paginaMostrada is recorded; later pages leave primeira alone.
        if (primeira < 0)
            primeira = double(t.nsecsElapsed()) / 1e6;
    });
    QObject::connect(&previa, &JanelaPrevia::preparacaoConcluida, [&] {
        total = double(t.nsecsElapsed()) / 1e6;
        espera.quit();
    });
    previa.show();
    // ultimo is reset just before sampling starts, so the first gap does not include the setup
    // above.
    ultimo = relogio.elapsed();
    amostra.start(5);
    espera.exec();
    medindo = false;
    std::printf(
        "(b) primeira página na tela: %.0f ms depois do clique (meta <= 300 ms); preparação "
        "inteira: %.0f ms, %d páginas\n",
        primeira, total, previa.quantidadePaginas());
    std::printf(
        "(d) maior pausa da linha da janela durante a preparação: %lld ms (meta <= 50 ms)\n",
        static_cast<long long>(maiorPausa));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Falls back to offscreen only when there is no display and no platform was chosen, so a real
    // screen is used when one exists.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    // --previa is checked first: if both flags are given, only the preview is measured.
    if (a.contains("--previa"))
        return medirPrevia();
    if (a.contains("--pdf"))
        return medirPdf();
    std::fprintf(stderr, "uso: bench_relatorios --pdf | --previa\n");
    // Status 2 means bad usage, kept apart from the 0 the measurements return.
    return 2;
}
