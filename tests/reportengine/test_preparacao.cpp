/*
 * Tests that preparing a report turns a loaded definition plus TabelaMemoria tables into numbered
 * pages of positioned text items, read back through the text helpers on PaginasPreparadas. Most
 * cases build a Relatorio from the sales fixture or an inline XML definition, attach tables with
 * definirDados and register program functions, and only then call preparar. Layout options,
 * master-detail links, functions, stretched text, saving and reloading, and background or
 * cancelled preparation are each checked against the produced texts. Faulty definitions and
 * failing scripts are expected to surface as an ErroRelatorio whose mensagem carries a
 * recognisable fragment.
 */
#include "RelatorioTeste.h"

#include "reportengine/ErroRelatorio.h"
#include "reportengine/PreparacaoAssincrona.h"
#include "reportengine/Preparador.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zelt;
using namespace zelt::teste;

// The sales fixture yields three month groups of 20, 45 and 7 rows over at least three pages, so
// group footers, currency and date formatting, the grand total and page numbering are all seen
// across page breaks.
TEST(Preparacao, GruposTotaisENumeracaoDePaginas)
{
    const Relatorio r = relatorioVendas();
    const auto p = r.preparar();
    ASSERT_GE(p->quantidade(), 3);
    const QStringList t = todosOsTextos(*p);
    EXPECT_TRUE(t.contains("Mês 2024-01"));
    EXPECT_TRUE(t.contains("Itens no mês: 20"));
    EXPECT_TRUE(t.contains("Itens no mês: 45"));
    EXPECT_TRUE(t.contains("Itens no mês: 7"));
    // 1..20 plus 0,5 each: 210 + 10
    EXPECT_TRUE(t.contains("220,00"));
    // 72 is 20 + 45 + 7 rows, and the mean 37 is 2664 / 72 exactly, so no rounding is involved.
    EXPECT_TRUE(t.contains("Total geral: 72 itens, média 37"));
    EXPECT_TRUE(t.contains("2.664,00")); // 72*73/2 + 36
    EXPECT_TRUE(t.contains("01/01/2024"));
    const QString n = QString::number(p->quantidade());
    // The second text item of the first page is its numbering, and it must already name the final
    // page count of the finished result.
    EXPECT_EQ(textosDaPagina(*p, 0).at(1), "Página 1 de " + n);
    // The same %1 marker appears twice, so arg(n) fills both: with 4 pages the last page must read
    // 'Página 4 de 4'.
    EXPECT_TRUE(
        textosDaPagina(*p, p->quantidade() - 1).contains(QStringLiteral("Página %1 de %1").arg(n)));
    // The column header repeats at the top of every page.
    for (int i = 0; i < p->quantidade(); ++i)
        EXPECT_TRUE(textosDaPagina(*p, i).contains("Cliente")) << i;
}

// Adding every 'Soma da página' footer across all pages must give the grand total, so no row may
// be counted on two pages or skipped at a break.
TEST(Preparacao, SomaDaPaginaContaSoAsLinhasDaPagina)
{
    const auto p = relatorioVendas().preparar();
    double total = 0;
    for (int i = 0; i < p->quantidade(); ++i) {
        for (const QString& s : textosDaPagina(*p, i)) {
            if (s.startsWith("Soma da página: "))
                total += s.mid(16).replace(',', '.').toDouble();
        }
    }
    EXPECT_DOUBLE_EQ(total, 2664.0);
}

TEST(Preparacao, ManterJuntoLevaOGrupoInteiroParaAProximaPagina)
{
    // Without keep-together the 7-row group starts at the foot of a page; with it the group
    // header and its footer land on the same page.
    auto paginaDe = [](const PaginasPreparadas& p, const QString& texto) {
        // paginaDe scans from the first page and returns the index of the first page holding the
        // exact text, or -1 when no page has it.
        for (int i = 0; i < p.quantidade(); ++i) {
            if (textosDaPagina(p, i).contains(texto))
                return i;
        }
        return -1;
    };
    const auto junto = relatorioVendas("manterJunto=\"sim\"").preparar();
    // Equal page indexes for the third month's header and its 7-row footer show the group was
    // moved whole.
    EXPECT_EQ(paginaDe(*junto, "Mês 2024-03"), paginaDe(*junto, "Itens no mês: 7"));
    // A group longer than a page stays where it starts: the first page is not left empty.
    EXPECT_EQ(paginaDe(*junto, "Mês 2024-01"), 0);
}

TEST(Preparacao, CabecalhoDeGrupoRepetidoENovaPagina)
{
    // With repetir the group header is printed again on each page its rows continue onto, and with
    // novaPagina every group begins a fresh page.
    const auto p = relatorioVendas("repetir=\"sim\" novaPagina=\"sim\"").preparar();
    // Each month starts a page; the 45-row month spans pages and every one of its pages
    // carries its header again.
    for (int i = 0; i < p->quantidade(); ++i) {
        const QStringList t = textosDaPagina(*p, i);
        // A row text is 'Cliente Ação ' (13 characters) followed by its running number, so mid(13)
        // reads that number; numbers 21 to 65 are the second month's rows, after the 20 of the
        // first.
        const bool temLinhaFev = std::any_of(t.begin(), t.end(), [](const QString& s) {
            return s.startsWith("Cliente Ação ") && s.mid(13).toInt() > 20 &&
                   s.mid(13).toInt() <= 65;
        });
        if (temLinhaFev) {
            EXPECT_TRUE(t.contains("Mês 2024-02")) << i;
        }
        // Because every month begins its own page, no page may show two month headers.
        EXPECT_LE(t.filter("Mês 2024-").size(), 1) << i;
    }
}

// The detail band links to its master through ligacao='PEDIDO=COD': under each order row only the
// item rows whose PEDIDO equals the current COD are printed, and LINHA counts them from 1 again
// under each master.
TEST(Preparacao, DetalhesPorLigacaoEFuncoesDoPrograma)
{
    auto pedidos = std::make_shared<TabelaMemoria>(QStringList{"COD", "CLIENTE"});
    pedidos->adicionar(QVariantList{1, "Ana"});
    pedidos->adicionar(QVariantList{2, "Bruno"});
    // Item rows are stored out of order; the expected text shows they are grouped under their
    // master while keeping table order within it.
    auto itens = std::make_shared<TabelaMemoria>(QStringList{"PEDIDO", "PRODUTO", "VALOR"});
    itens->adicionar(QVariantList{2, "Parafuso", 3.5});
    itens->adicionar(QVariantList{1, "Porca", 1.25});
    itens->adicionar(QVariantList{2, "Arruela", 0.1});
    Relatorio r;
    r.carregar(R"(<relatorio><pagina>
      <banda tipo="dadosMestre" nome="MasterData1" dados="ped" altura="5">
        <texto x="0" y="0" largura="50" altura="5">Pedido [ped.COD] [UPPER(ped.CLIENTE)]</texto>
      </banda>
      <banda tipo="dadosDetalhe" nome="Itens" dados="it" mestre="MasterData1" ligacao="PEDIDO=COD" altura="5">
        <texto x="10" y="0" largura="80" altura="5">[LINHA]. [it.PRODUTO] [Dobro(it.VALOR)]</texto>
      </banda>
    </pagina></relatorio>)");
    r.definirDados("ped", pedidos);
    r.definirDados("it", itens);
    r.funcoes().registrar("function Dobro(x: Currency): Currency", "O dobro", "Teste");
    r.funcoes().registrar("function UPPER(x: String): string", "Maiúsculas", "Teste");
    // One handler serves every registered function; it receives the name in uppercase, as the
    // DOBRO comparison for the function registered as Dobro shows, and answers an empty QVariant
    // for any other name.
    r.funcoes().definirTratador([](const QString& nome, const QVariantList& a) -> QVariant {
        if (nome == "DOBRO")
            return a.value(0).toDouble() * 2;
        if (nome == "UPPER")
            return a.value(0).toString().toUpper();
        return QVariant();
    });
    const QStringList t = todosOsTextos(*r.preparar());
    // Worked values: Dobro(1.25) gives 2,5, Dobro(3.5) gives 7 and Dobro(0.1) gives 0,2, printed
    // with a decimal comma and no trailing zeros.
    EXPECT_EQ(t, (QStringList{"Pedido 1 ANA", "1. Porca 2,5", "Pedido 2 BRUNO", "1. Parafuso 7",
                              "2. Arruela 0,2"}));
}

// An exception thrown by the C++ handler must leave preparar as an ErroRelatorio naming both the
// failing expression and the exception's text, while inside the script the same failure is an
// ordinary catchable error.
TEST(Preparacao, ErroDeFuncaoViraErroDeScriptComMensagem)
{
    auto dados = std::make_shared<TabelaMemoria>(QStringList{"V"});
    dados->adicionar(QVariantList{-5.0});
    // montar builds a fresh report around one bracketed expression; the expression is HTML-escaped
    // because it lands in XML text, where quotes, ampersands or angle brackets would break the
    // definition. The table is captured by reference and shared by every report built.
    auto montar = [&](const QString& expressao) {
        Relatorio r;
        r.carregar(
            QStringLiteral(R"(<relatorio><pagina><banda tipo="dadosMestre" dados="d" altura="5">
            <texto x="0" y="0" largura="80" altura="5">[%1]</texto></banda></pagina></relatorio>)")
                .arg(expressao.toHtmlEscaped())
                .toUtf8());
        r.definirDados("d", dados);
        r.funcoes().registrar("function Extenso(xValor: Currency): string", "Valor por Extenso",
                              "Zelt");
        // The handler ignores the name and fails only for negative input, and the single row holds
        // -5, so every preparation reaches the throw.
        r.funcoes().definirTratador([](const QString&, const QVariantList& a) -> QVariant {
            if (a.value(0).toDouble() < 0)
                throw std::invalid_argument("valor negativo não pode ser escrito por extenso");
            return QStringLiteral("ok");
        });
        return r;
    };
    try {
        montar("Extenso(d.V)").preparar();
        ADD_FAILURE() << "preparou";
    } catch (const ErroRelatorio& e) {
        EXPECT_TRUE(e.mensagem().contains("Extenso(d.V)")) << e.mensagem().toStdString();
        EXPECT_TRUE(e.mensagem().contains("valor negativo não pode ser escrito por extenso"))
            << e.mensagem().toStdString();
    }
    // The script may catch it itself.
    const auto p =
        montar("(function(){ try { return EXTENSO(d.V); } catch (e) { return 'sem extenso'; } })()")
            .preparar();
    // The script calls EXTENSO in uppercase and still reaches the function registered as Extenso;
    // its catch swaps the thrown error for the fallback text, so preparation succeeds with that
    // one text.
    EXPECT_EQ(todosOsTextos(*p), QStringList{"sem extenso"});
}

// Each case loads a page with one faulty band and expects preparar to throw an ErroRelatorio whose
// message contains the fragment; a case that prepares is recorded as a failure and the loop goes
// on.
TEST(Preparacao, ErrosDeDefinicaoNaPreparacao)
{
    struct Caso
    {
        const char* nome;
        const char* banda;
        const char* trecho;
    };
    const Caso casos[] = {
        {"campo inexistente",
         R"(<banda tipo="dadosMestre" dados="d"><texto>[d.NADA]</texto></banda>)",
         "o campo NADA não existe em d"},
        {"dados não fornecidos", R"(<banda tipo="dadosMestre" dados="outro"/>)",
         "\"outro\" não foram fornecidos"},
        {"sintaxe", R"(<banda tipo="resumo"><texto>[1 +* 2]</texto></banda>)", "Erro no script"},
        {"agregado fora de rodapé",
         R"(<banda tipo="dadosMestre" dados="d"><texto>[SUM(d.V)]</texto></banda>)",
         "só pode ser usado"},
        {"colchete aberto", R"(<banda tipo="resumo"><texto>[1 + 2</texto></banda>)",
         "Colchete não fechado"},
        {"formato", R"(<banda tipo="resumo"><texto formato="romano">x</texto></banda>)",
         "Formato de exibição desconhecido"},
        {"exceção do script",
         R"(<banda tipo="resumo"><texto>[(function(){ throw new Error('falhou aqui') })()]</texto></banda>)",
         "falhou aqui"},
    };
    // Table d has one column V and one row, so bands bound to d print once and the only errors
    // left are the planted ones; the 'dados não fornecidos' case binds to 'outro', which is never
    // given.
    auto dados = std::make_shared<TabelaMemoria>(QStringList{"V"});
    dados->adicionar(QVariantList{1});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Relatorio r;
        r.carregar(QStringLiteral("<relatorio><pagina>%1</pagina></relatorio>")
                       .arg(QString::fromUtf8(c.banda))
                       .toUtf8());
        r.definirDados("d", dados);
        try {
            r.preparar();
            ADD_FAILURE() << "preparou";
        } catch (const ErroRelatorio& e) {
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.trecho)))
                << e.mensagem().toStdString();
        }
    }
}

// Replacing the sales table with one of the same columns but no rows must give a single page with
// only the summary band: no column header, a count of zero and an average printed as nothing.
TEST(Preparacao, SemLinhasImprimeSoOResumo)
{
    Relatorio r = relatorioVendas();
    r.definirDados("vendas",
                   std::make_shared<TabelaMemoria>(QStringList{"MES", "CLIENTE", "VALOR", "DATA"}));
    const auto p = r.preparar();
    ASSERT_EQ(p->quantidade(), 1);
    const QStringList t = textosDaPagina(*p, 0);
    EXPECT_FALSE(t.contains("Cliente"));
    // QStringList::contains compares whole items, so the text after 'média ' must be exactly
    // empty.
    EXPECT_TRUE(t.contains("Total geral: 0 itens, média ")) << t.join("|").toStdString();
}

// A text marked esticar grows with its content and its band with it: 60 repetitions of a word in a
// 40-unit-wide box need several lines, making the item taller than 20, and the next row's item
// must start at or below that bottom, within 0.01.
TEST(Preparacao, TextoEsticadoAumentaABanda)
{
    auto dados = std::make_shared<TabelaMemoria>(QStringList{"OBS"});
    dados->adicionar(QVariantList{QString("palavra ").repeated(60)});
    dados->adicionar(QVariantList{"curta"});
    Relatorio r;
    r.carregar(R"(<relatorio><pagina><banda tipo="dadosMestre" dados="d" altura="5">
        <texto x="0" y="0" largura="40" altura="5" esticar="sim">[d.OBS]</texto></banda></pagina></relatorio>)");
    r.definirDados("d", dados);
    const PaginaPreparada pg = r.preparar()->pagina(0);
    ASSERT_EQ(pg.itens.size(), 2u);
    EXPECT_GT(pg.itens[0].retangulo.height(), 20.0);
    EXPECT_GE(pg.itens[1].retangulo.top(), pg.itens[0].retangulo.bottom() - 0.01);
}

// Saving writes the prepared pages to a file and carregar rebuilds them with the same page count
// and texts; a file cut to half its size, or one holding arbitrary text, must be rejected with
// ErroRelatorio rather than yield partial pages.
TEST(Preparacao, PaginasSalvasECarregadasDeNovo)
{
    const auto p = relatorioVendas().preparar();
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("vendas.zrp");
    p->salvar(arquivo);
    const auto lido = PaginasPreparadas::carregar(arquivo);
    ASSERT_EQ(lido->quantidade(), p->quantidade());
    EXPECT_EQ(todosOsTextos(*lido), todosOsTextos(*p));

    // A damaged file is refused whole, with a message.
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray bytes = f.readAll();
    // resize truncates the file in place to half its bytes.
    f.resize(bytes.size() / 2);
    f.close();
    EXPECT_THROW(PaginasPreparadas::carregar(arquivo), ErroRelatorio);
    QFile outro(pasta.filePath("outro.zrp"));
    ASSERT_TRUE(outro.open(QIODevice::WriteOnly));
    outro.write("isto não é um relatório");
    outro.close();
    EXPECT_THROW(PaginasPreparadas::carregar(pasta.filePath("outro.zrp")), ErroRelatorio);
}

// The table is built with false, which keeps it open for more rows until concluir; the background
// preparation reads rows as they arrive, publishes pages through paginasProntas and may only
// signal concluida once the table is closed.
TEST(Preparacao, EmSegundoPlanoComPaginasLegiveisDuranteAPreparacao)
{
    // Rows arrive while the preparation already reads them.
    auto dados =
        std::make_shared<TabelaMemoria>(QStringList{"MES", "CLIENTE", "VALOR", "DATA"}, false);
    Relatorio r;
    r.carregar(definicaoVendas());
    r.definirDados("vendas", dados);
    r.adicionarVariavel("TITULO_RELATORIO", "Assíncrono");
    PreparacaoAssincrona prep(r.instantaneo());
    // Spies are attached before iniciar so that no early emission is missed.
    QSignalSpy prontas(&prep, &PreparacaoAssincrona::paginasProntas);
    QSignalSpy concluida(&prep, &PreparacaoAssincrona::concluida);
    prep.iniciar();
    // 300 rows of value 1.0 under three month labels M0 to M2 (i / 100) give a count of 300 and a
    // mean of 1.
    for (int i = 0; i < 300; ++i)
        dados->adicionar(QVariantList{QString("M%1").arg(i / 100), QString("C%1").arg(i), 1.0,
                                      QDate(2024, 1, 1)});
    EXPECT_TRUE(prontas.wait(5000));
    // Pages must be readable while the table is still open, and preparation cannot finish before
    // concluir.
    EXPECT_TRUE(concluida.isEmpty());
    dados->concluir();
    EXPECT_TRUE(concluida.wait(10000));
    EXPECT_TRUE(todosOsTextos(*prep.paginas()).contains("Total geral: 300 itens, média 1"));
}

TEST(Preparacao, CancelarParaAPreparacao)
{
    auto dados =
        std::make_shared<TabelaMemoria>(QStringList{"MES", "CLIENTE", "VALOR", "DATA"}, false);
    Relatorio r;
    r.carregar(definicaoVendas());
    r.definirDados("vendas", dados);
    r.adicionarVariavel("TITULO_RELATORIO", "Cancelado");
    // The flag is set before preparar starts and the table is closed with concluir, so preparar
    // must stop by throwing PreparacaoCancelada instead of returning pages.
    std::atomic<bool> cancelado{true};
    for (int i = 0; i < 100; ++i)
        dados->adicionar(QVariantList{"M", "C", 1.0, QDate(2024, 1, 1)});
    dados->concluir();
    EXPECT_THROW(r.preparar(&cancelado), PreparacaoCancelada);
}
