/*
 * Drives the preview window and the report dialog window as a user would: toolbar actions found by
 * object name, signals waited on with QSignalSpy, and message and file dialogs answered by
 * DialogosGravados. Preparation runs on a separate thread, so each test waits for
 * preparacaoConcluida or paginaMostrada before reading pages. The last tests check that closing
 * the window stops preparation, both for a very large table and for a script that never ends.
 */
#include "RelatorioTeste.h"

#include "reportengine/JanelaDialogoRelatorio.h"
#include "reportengine/JanelaPrevia.h"
#include "reportengine/LeitorDefinicao.h"
#include "support/GravadorDialogos.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

// Many rows: the preparation outlasts the first page by far.
Relatorio::Instantaneo vendasGrandes(int linhas)
{
    auto t = std::make_shared<TabelaMemoria>(QStringList{"MES", "CLIENTE", "VALOR", "DATA"});
    // MES changes every 500 rows, so 20000 rows make 40 groups.
    for (int i = 0; i < linhas; ++i)
        t->adicionar(QVariantList{QString("M%1").arg(i / 500), QString("Cliente %1").arg(i),
                                  i * 1.0, QDate(2024, 1, 1)});
    Relatorio r;
    r.carregar(definicaoVendas());
    r.definirDados("vendas", t);
    r.adicionarVariavel("TITULO_RELATORIO", "Grande");
    return r.instantaneo();
}

void esperarPreparacao(JanelaPrevia& p)
{
    // Returns at once when preparation has already finished, since a spy made afterwards would
    // never see the signal.
    if (!p.preparando() && p.paginas()->concluida())
        return;
    QSignalSpy pronta(&p, &JanelaPrevia::preparacaoConcluida);
    // An ASSERT in a void helper only leaves the helper; the calling test carries on.
    ASSERT_TRUE(pronta.wait(60000));
}

} // namespace

TEST(JanelaPrevia, ZoomNavegacaoLocalizarSalvarEExportar)
{
    DialogosGravados dialogos;
    // The second option is false and the third empty; the title "Vendas" is set.
    JanelaPrevia p(relatorioVendas().instantaneo(), JanelaPrevia::Opcoes{"Vendas", false, {}});
    p.show();
    esperarPreparacao(p);
    EXPECT_DOUBLE_EQ(p.zoom(), 1.0);
    const int n = p.quantidadePaginas();
    ASSERT_GE(n, 3);
    EXPECT_EQ(p.findChild<QLabel*>("lbEstado")->text(), QStringLiteral("Página 1 de %1").arg(n));
    p.findChild<QAction*>("acUltima")->trigger();
    EXPECT_EQ(p.paginaAtual(), n - 1);
    p.findChild<QAction*>("acAnterior")->trigger();
    EXPECT_EQ(p.paginaAtual(), n - 2);
    p.findChild<QAction*>("acPrimeira")->trigger();
    // Going back from the first page keeps page 0.
    p.findChild<QAction*>("acAnterior")->trigger();
    EXPECT_EQ(p.paginaAtual(), 0);
    // The spin box counts from 1, so the value 2 is page index 1.
    p.findChild<QSpinBox*>("edPagina")->setValue(2);
    EXPECT_EQ(p.paginaAtual(), 1);
    p.findChild<QAction*>("acZoomMais")->trigger();
    // One step takes the zoom from 1.0 to 1.25, shown as a percentage.
    EXPECT_DOUBLE_EQ(p.zoom(), 1.25);
    EXPECT_EQ(p.findChild<QLabel*>("lbZoom")->text(), "125%");

    // Find goes to the page of the text.
    p.findChild<QAction*>("acPrimeira")->trigger();
    EXPECT_TRUE(p.localizar("Itens no mês: 7"));
    EXPECT_GT(p.paginaAtual(), 0);
    // The search text is lower case while the report has "Cliente Ação 1", so the search ignores
    // case.
    EXPECT_TRUE(p.localizar("cliente ação 1"));
    EXPECT_FALSE(p.localizar("não existe em lugar nenhum"));
    p.findChild<QLineEdit*>("edLocalizar")->setText("zzz");
    p.findChild<QAction*>("acLocalizar")->trigger();
    ASSERT_FALSE(dialogos->gravados.isEmpty());
    // The toolbar search reports a miss through a message dialog, which the recorder keeps.
    EXPECT_EQ(dialogos->gravados.last().texto, "Texto \"zzz\" não encontrado.");

    // Save, then open the prepared report again.
    QTemporaryDir pasta;
    // Each file dialog takes the next queued answer, so a path is queued before every action that
    // asks for one.
    dialogos->respostasArquivo.enqueue(pasta.filePath("vendas.zrp"));
    p.findChild<QAction*>("acSalvar")->trigger();
    dialogos->respostasArquivo.enqueue(pasta.filePath("vendas.zrp"));
    p.findChild<QAction*>("acAbrir")->trigger();
    EXPECT_EQ(p.quantidadePaginas(), n);
    // Opening a saved report shows its first page, whatever page was shown before.
    EXPECT_EQ(p.paginaAtual(), 0);

    // Export from the menu, on a worker thread; the extension is added.
    dialogos->respostasArquivo.enqueue(pasta.filePath("vendas"));
    QSignalSpy exportada(&p, &JanelaPrevia::exportacaoConcluida);
    p.findChild<QAction*>("acExportarXlsx")->trigger();
    ASSERT_TRUE(exportada.wait(30000));
    // The signal carries an error text; empty means the export succeeded.
    EXPECT_EQ(exportada.first().first().toString(), "");
    EXPECT_TRUE(QFile::exists(pasta.filePath("vendas.xlsx")));

    // Printing without a default printer says so.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        p.findChild<QAction*>("acImprimir")->trigger();
        EXPECT_EQ(dialogos->gravados.last().texto,
                  "Nenhuma impressora padrão configurada no sistema.");
    }
}

TEST(JanelaPrevia, ConfigurarPaginaPreparaDeNovoNoPapelEscolhido)
{
    JanelaPrevia p(relatorioVendas().instantaneo(), JanelaPrevia::Opcoes{});
    esperarPreparacao(p);
    const int retrato = p.quantidadePaginas();
    // The spy is made before the layout change so the signal from the new preparation is not
    // missed.
    QSignalSpy pronta(&p, &JanelaPrevia::preparacaoConcluida);
    p.aplicarLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
    ASSERT_TRUE(pronta.wait(30000));
    const PaginaPreparada primeira = p.paginas()->pagina(0);
    EXPECT_NEAR(primeira.largura, 297, 0.5);
    EXPECT_NEAR(primeira.altura, 210, 0.5);
    // The definition's page is 210 by 148 mm; landscape A4 is 297 by 210 mm, so the rows spread
    // over a different number of pages.
    EXPECT_NE(p.quantidadePaginas(), retrato);
}

TEST(JanelaPrevia, ArquivoPreparadoInvalidoDizPorque)
{
    DialogosGravados dialogos;
    QTemporaryDir pasta;
    QFile f(pasta.filePath("ruim.zrp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A file that starts like a prepared report but carries nothing valid after that.
    f.write("ZELTRP01 e mais nada");
    f.close();
    JanelaPrevia p(relatorioVendas().instantaneo(), JanelaPrevia::Opcoes{});
    esperarPreparacao(p);
    const int n = p.quantidadePaginas();
    p.abrirPreparado(f.fileName());
    EXPECT_EQ(dialogos->gravados.last().tipo, TipoMensagem::Erro);
    EXPECT_TRUE(dialogos->gravados.last().texto.contains("inválido"));
    // A failed open leaves the current pages in place.
    EXPECT_EQ(p.quantidadePaginas(), n); // the pages shown stay
}

TEST(JanelaPrevia, PrimeiraPaginaAntesDoFimEFecharCancela)
{
    auto p = std::make_unique<JanelaPrevia>(vendasGrandes(20000), JanelaPrevia::Opcoes{});
    QSignalSpy mostrada(p.get(), &JanelaPrevia::paginaMostrada);
    p->show();
    ASSERT_TRUE(mostrada.wait(30000));
    // The first page is shown while the 20000 rows are still being prepared.
    EXPECT_TRUE(p->preparando()); // the first page is there long before the last
    p->reject();
    QElapsedTimer relogio;
    relogio.start();
    p.reset(); // waits for the preparing thread, which stops at the next rows
    // Closing must stop preparation quickly instead of running through the remaining rows.
    EXPECT_LT(relogio.elapsed(), 5000);
}

TEST(JanelaPrevia, ScriptSemFimParaAoFechar)
{
    auto t = std::make_shared<TabelaMemoria>(QStringList{"V"});
    t->adicionar(QVariantList{1});
    Relatorio r;
    // The bracketed expression runs a script function that never returns, so preparation cannot
    // end on its own.
    r.carregar(R"(<relatorio><pagina><banda tipo="dadosMestre" dados="d">
        <texto>[(function () { while (true) {} })()]</texto></banda></pagina></relatorio>)");
    r.definirDados("d", t);
    auto p = std::make_unique<JanelaPrevia>(r.instantaneo(), JanelaPrevia::Opcoes{});
    p->show();
    QTest::qWait(200);
    // After 200 ms the script is still running.
    EXPECT_TRUE(p->preparando());
    p->reject();
    QElapsedTimer relogio;
    relogio.start();
    p.reset();
    // Destroying the window has to interrupt the script; five seconds bounds the wait.
    EXPECT_LT(relogio.elapsed(), 5000);
}

TEST(JanelaDialogoRelatorio, ControlesPorNomeEEventos)
{
    DefinicaoRelatorio d = lerDefinicao(R"(<relatorio><dialogo nome="dp" titulo="Escolha">
      <lista nome="lista"><item>a</item><item>b</item></lista>
      <combo nome="combo"><item>x</item><item>y</item></combo>
      <caixa nome="caixa" texto="Marcar"/>
      <edicao nome="edicao"/>
      <botaoRapido nome="rapido" texto="!"/>
      <botao nome="ok" texto="OK" resultado="ok"/>
    </dialogo></relatorio>)");
    PaginaDialogo& pagina = *d.dialogo("dp");
    QStringList eventos;
    // The callback gets the control name and the event name, and is called for each of them in
    // order.
    JanelaDialogoRelatorio j(pagina, [&](const QString& c, const QString& e) {
        eventos << c + ":" + e;
        if (c == "rapido")
            pagina.controle("lista")->itens << "c";
    });
    EXPECT_EQ(j.windowTitle(), "Escolha");
    j.findChild<QComboBox*>("combo")->setCurrentIndex(1);
    // Widget changes are written back into the page definition, the combo's text and the check
    // box's marcado.
    EXPECT_EQ(pagina.controle("combo")->texto, "y");
    j.findChild<QCheckBox*>("caixa")->setChecked(true);
    EXPECT_TRUE(pagina.controle("caixa")->marcado);
    j.findChild<QToolButton*>("rapido")->click();
    EXPECT_EQ(j.findChild<QListWidget*>("lista")->count(), 3);
    j.findChild<QPushButton*>("ok")->click();
    // The button with resultado="ok" closes the dialog as accepted.
    EXPECT_EQ(j.result(), QDialog::Accepted);
    EXPECT_EQ(eventos,
              (QStringList{"combo:alteracao", "caixa:clique", "rapido:clique", "ok:clique"}));
}
