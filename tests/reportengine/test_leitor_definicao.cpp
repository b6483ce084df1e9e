/*
 * Parses report definitions from XML: bands, objects, data sets and dialogs, a base template named
 * by the modelo attribute, and a set of rejected documents. The base template is fetched through a
 * CarregadorModelo, here a lambda over an in-memory table of names and XML. Each rejected document
 * must raise ErroRelatorio whose message starts with "Relatório inválido" and contains a phrase
 * that points at the cause.
 */
#include "reportengine/ErroRelatorio.h"
#include "reportengine/LeitorDefinicao.h"

#include <gtest/gtest.h>

using namespace zelt;

namespace {

// The template defines a page header and a page footer and a 12 mm top margin for the child
// reports to inherit.
const char* kBase = R"(<relatorio nome="Base">
  <pagina largura="210" altura="297" margemSuperior="12">
    <banda tipo="cabecalhoPagina" nome="PageHeader1" altura="15">
      <texto x="0" y="0" largura="100" altura="5">[NOME_EMPRESA]</texto>
    </banda>
    <banda tipo="rodapePagina" nome="PageFooter1" altura="8">
      <texto x="150" y="0" largura="40" altura="5">Página [PAGINA] de [TOTAL_PAGINAS]</texto>
    </banda>
  </pagina>
</relatorio>)";

CarregadorModelo carregador(QHash<QString, QByteArray> modelos)
{
    // The hash is captured by value, so the loader stays valid after this function returns; an
    // unknown name yields an empty array.
    return [modelos](const QString& nome) { return modelos.value(nome); };
}

} // namespace

TEST(LeitorDefinicao, LeBandasObjetosEDialogos)
{
    const DefinicaoRelatorio d = lerDefinicao(R"(<relatorio nome="R">
      <dados nome="ds">select 1 from RDB$DATABASE</dados>
      <dialogo nome="dpOrdenacao" titulo="Ordem">
        <lista nome="listDisp"/><combo nome="cbListaDB"><item>a</item></combo>
        <botao nome="btOk" resultado="ok"/>
      </dialogo>
      <pagina largura="297" altura="210">
        <banda tipo="dadosMestre" nome="MasterData1" dados="ds" altura="6">
          <texto x="1.5" y="0" largura="20" altura="5" alinhamento="direita" formato="numero:2">[ds.V]</texto>
          <linha x="0" y="5" largura="100" altura="0"/>
          <codigoBarras x="30" y="0" largura="30" altura="6" tipo="qrcode">[ds.V]</codigoBarras>
        </banda>
      </pagina>
    </relatorio>)");
    EXPECT_EQ(d.nome, "R");
    ASSERT_EQ(d.dados.size(), 1u);
    // The text of <dados> is kept as the query as written.
    EXPECT_EQ(d.dados[0].sql, "select 1 from RDB$DATABASE");
    ASSERT_NE(d.dialogo("dpOrdenacao"), nullptr);
    EXPECT_EQ(d.dialogo("dpOrdenacao")->controle("cbListaDB")->itens, QStringList{"a"});
    ASSERT_EQ(d.paginas.size(), 1u);
    EXPECT_EQ(d.paginas[0].largura, 297);
    const BandaRelatorio* b = d.banda("MasterData1");
    ASSERT_NE(b, nullptr);
    // Objects keep document order: text, line, barcode.
    ASSERT_EQ(b->objetos.size(), 3u);
    // Coordinates keep fractions of a millimetre.
    EXPECT_EQ(b->objetos[0].x, 1.5);
    EXPECT_EQ(b->objetos[0].alinhamento, Alinhamento::Direita);
    // The barcode's tipo attribute is stored as its symbology.
    EXPECT_EQ(b->objetos[2].simbologia, "qrcode");
}

TEST(LeitorDefinicao, ModeloBaseHerdadoEBandaDeMesmoNomeSubstitui)
{
    const DefinicaoRelatorio d = lerDefinicao(R"(<relatorio nome="Filho" modelo="qualquer.fr3">
      <pagina>
        <banda tipo="rodapePagina" nome="Proprio" altura="4"/>
        <banda tipo="dadosMestre" nome="MasterData1" dados="ds"/>
      </pagina>
    </relatorio>)",
                                              carregador({{"qualquer.fr3", kBase}}));
    ASSERT_EQ(d.paginas.size(), 1u);
    const PaginaRelatorio& p = d.paginas[0];
    // The child's <pagina> sets no margins, so the template's top margin stays.
    EXPECT_EQ(p.margemSuperior, 12); // from the template
    ASSERT_NE(p.banda(TipoBanda::CabecalhoPagina), nullptr);
    EXPECT_EQ(p.banda(TipoBanda::CabecalhoPagina)->nome, "PageHeader1");
    // The child's footer has another name yet still takes the place of the template's footer band
    // of the same type.
    EXPECT_EQ(p.banda(TipoBanda::RodapePagina)->nome, "Proprio");
    // The replaced template band can no longer be found by its name.
    EXPECT_EQ(p.bandaPorNome("PageFooter1"), nullptr);
}

TEST(LeitorDefinicao, RecusaComMensagemClara)
{
    // a and b name each other, and proprio names itself, so following modelo would never end
    // without cycle detection.
    const QHash<QString, QByteArray> modelos = {
        {"a.fr3", R"(<relatorio modelo="b.fr3"><pagina/></relatorio>)"},
        {"b.fr3", R"(<relatorio modelo="a.fr3"><pagina/></relatorio>)"},
        {"proprio.fr3", R"(<relatorio modelo="proprio.fr3"/>)"},
    };
    struct Caso
    {
        const char* nome;
        QByteArray xml;
        const char* trecho;
    };
    const Caso casos[] = {
        {"vazio", "", "documento vazio"},
        {"xml quebrado", "<relatorio><pagina></relatorio>", "linha"},
        {"raiz errada", "<report/>", "<relatorio>"},
        {"objeto desconhecido",
         "<relatorio><pagina><banda tipo=\"resumo\"><circulo/></banda></pagina></relatorio>",
         "objeto desconhecido <circulo>"},
        {"elemento desconhecido", "<relatorio><script/></relatorio>",
         "objeto desconhecido <script>"},
        {"atributo desconhecido", "<relatorio><pagina largra=\"3\"/></relatorio>",
         "atributo desconhecido \"largra\""},
        {"tipo de banda", "<relatorio><pagina><banda tipo=\"meio\"/></pagina></relatorio>",
         "tipo de banda desconhecido"},
        {"número", "<relatorio><pagina largura=\"dez\"/></relatorio>", "valor inválido"},
        {"margens",
         "<relatorio><pagina largura=\"30\" margemEsquerda=\"20\" "
         "margemDireita=\"20\"/></relatorio>",
         "margens"},
        {"dados sem nome", "<relatorio><pagina><banda tipo=\"dadosMestre\"/></pagina></relatorio>",
         "sem o atributo dados"},
        {"detalhe sem mestre",
         "<relatorio><pagina><banda tipo=\"dadosDetalhe\" dados=\"d\" mestre=\"X\" "
         "ligacao=\"A=B\"/></pagina></relatorio>",
         "mestre \"X\" não existe"},
        {"dois mestres",
         "<relatorio><pagina><banda tipo=\"dadosMestre\" dados=\"a\"/><banda tipo=\"dadosMestre\" "
         "dados=\"b\"/></pagina></relatorio>",
         "mais de uma banda de dados mestre"},
        {"grupo sem condição",
         "<relatorio><pagina><banda tipo=\"cabecalhoGrupo\"/></pagina></relatorio>",
         "sem condicao"},
        {"código de barras",
         "<relatorio><pagina><banda tipo=\"resumo\"><codigoBarras "
         "tipo=\"x\"/></banda></pagina></relatorio>",
         "código de barras desconhecido"},
        {"modelo ausente", "<relatorio modelo=\"nenhum.fr3\"/>",
         "modelo base \"nenhum.fr3\" não encontrado"},
        {"modelos em ciclo", "<relatorio modelo=\"a.fr3\"/>", "modelos recursivos"},
        {"modelo de si mesmo", "<relatorio modelo=\"proprio.fr3\"/>", "modelos recursivos"},
        {"depois da raiz", "<relatorio/><relatorio/>", "linha"},
        {"botão sem resultado",
         "<relatorio><dialogo nome=\"d\"><botao nome=\"b\"/></dialogo></relatorio>",
         "sem resultado"},
    };
    for (const Caso& c : casos) {
        // Names the failing case in the output, since every case runs in the same test.
        SCOPED_TRACE(c.nome);
        try {
            lerDefinicao(c.xml, carregador(modelos));
            // Reached only if no exception was thrown.
            ADD_FAILURE() << "aceitou";
        } catch (const ErroRelatorio& e) {
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.trecho)))
                << e.mensagem().toStdString();
            // Every rejection uses the same opening, whatever the cause.
            EXPECT_TRUE(e.mensagem().startsWith("Relatório inválido"))
                << e.mensagem().toStdString();
        }
    }
}
