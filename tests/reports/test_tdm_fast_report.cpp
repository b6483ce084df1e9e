/*
 * Exercises TdmFastReport, which lists the reports stored for a form, lets the user pick one,
 * prepares it over the form's datasets and shows a preview, with picker, preview, dialog and
 * program launch all injected through AmbienteRelatorios so the tests can drive them and record
 * what was shown. The Relatorios fixture stores definitions in REPORTS, JanelaTeste supplies a
 * form with a main client dataset, a master order dataset and a linked item detail, and ambiente
 * feeds queued codes to the picker until it returns 0. The cases cover the OP, TD and SO sort
 * modes, the ordering dialog's named controls, restoring index, record position and grid data
 * sources after a run, e-mail export and the report list window.
 */
#include "config/TSistema.h"
#include "data/TCRSQLConnection.h"
#include "data/TCampo.h"
#include "data/TDataSource.h"
#include "data/TNvClientDataSet.h"
#include "reportengine/JanelaDialogoRelatorio.h"
#include "reportengine/JanelaPrevia.h"
#include "reports/EmailRelatorio.h"
#include "reports/TdmFastReport.h"
#include "reports/TfrmFastRepSelec.h"
#include "reports/TfrxDBDataset.h"
#include "support/GravadorDialogos.h"
#include "support/SessaoTeste.h"

#include "widgets/TNvButton.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

// Definition whose dialog holds the named combo, lists, move and sort buttons and descending check
// box; the test using it reports TD mode and drives those controls by name.
const char* kComDialogoTD = R"(<relatorio modelo="qualquer.fr3">
  <dialogo nome="dpOrdenacao" titulo="Ordenação" largura="420" altura="300">
    <combo nome="cbListaDB" x="10" y="10" largura="190"/>
    <lista nome="listDisp" x="10" y="40" largura="190" altura="200"/>
    <lista nome="listSelec" x="210" y="40" largura="160" altura="200"/>
    <botaoRapido nome="sbUp" texto="Subir" x="380" y="40" largura="30"/>
    <botaoRapido nome="sbDown" texto="Descer" x="380" y="80" largura="30"/>
    <botaoRapido nome="sbOrdenarCamposDisp" texto="A-Z" x="380" y="120" largura="30"/>
    <caixa nome="cbOrdenarDecrescente" texto="Decrescente" x="10" y="250" largura="120"/>
    <botao nome="btOk" texto="OK" resultado="ok" x="250" y="260"/>
    <botao nome="btCancelar" texto="Cancelar" resultado="cancelar" x="330" y="260"/>
  </dialogo>
  <pagina><banda tipo="dadosMestre" nome="MasterData1" dados="frxDBDataset1" altura="5">
    <texto x="0" y="0" largura="80" altura="5">[frxDBDataset1.NOME_CL] [frxDBDataset1.COD_CL]</texto>
  </banda></pagina>
</relatorio>)";

// Dialog with only an OK button; paired with a stored ORDEM_RP, the run reports OP mode and sorts
// by that order.
const char* kComDialogoOP = R"(<relatorio>
  <dialogo nome="dpOrdenacao"><botao nome="btOk" texto="OK" resultado="ok"/></dialogo>
  <pagina><banda tipo="dadosMestre" nome="MasterData1" dados="frxDBDataset1" altura="5">
    <texto x="0" y="0" largura="80" altura="5">[frxDBDataset1.NOME_CL]</texto>
  </banda></pagina>
</relatorio>)";

// Definition without a dialog, which the runs report as SO mode; its one text joins the title and
// code variables, the client name and ExtensoMoeda of 1.10 with '|'.
const char* kSimples = R"(<relatorio modelo="pedido-por-um-nome-qualquer.fr3">
  <pagina><banda tipo="dadosMestre" nome="MasterData1" dados="frxDBDataset1" altura="5">
    <texto x="0" y="0" largura="120" altura="5">[TITULO_RELATORIO]|[CODIGO_RELATORIO]|[frxDBDataset1.NOME_CL]|[ExtensoMoeda(1.10)]</texto>
  </banda></pagina>
</relatorio>)";

// A window with a client list: a dataset, a data source its grid would show, and a second
// report dataset with a detail linked to the list.
struct JanelaTeste
{
    // Parent of every dataset, data source and report dataset created below, so they are freed
    // with it.
    QWidget janela;
    TNvClientDataSet* clientes;
    TDataSource* dsClientes;
    TNvClientDataSet* pedidos;
    TDataSource* dsPedidos;
    TNvClientDataSet* itens;

    // Clients are appended out of code order and then indexed by COD_CL, giving codes 1 to 4 with
    // two clients sharing a name; orders 11 to 13 belong to clients 1 to 3, and the item dataset
    // follows the current order through dsPedidos on NUM_PV.
    JanelaTeste()
    {
        janela.setObjectName("frmClientes");
        clientes = new TNvClientDataSet(&janela);
        clientes->setObjectName("cdsClientes");
        clientes->FieldDefs().Add("COD_CL", TipoCampo::Integer);
        clientes->FieldDefs().Add("NOME_CL", TipoCampo::String, 40);
        clientes->CreateDataSet();
        const QList<QPair<int, QString>> linhas = {
            {3, "Carla"}, {1, "Ana"}, {2, "Bruno"}, {4, "Ana"}};
        for (const auto& [cod, nome] : linhas) {
            clientes->Append();
            clientes->FieldByName("COD_CL")->SetAsInteger(cod);
            clientes->FieldByName("NOME_CL")->SetAsString(nome);
            clientes->Post();
        }
        clientes->SetIndexFieldNames("COD_CL");
        dsClientes = new TDataSource(&janela, clientes);
        dsClientes->setObjectName("dsClientes");

        pedidos = new TNvClientDataSet(&janela);
        pedidos->setObjectName("cdsPedidos");
        pedidos->FieldDefs().Add("NUM_PV", TipoCampo::Integer);
        pedidos->FieldDefs().Add("COD_CL", TipoCampo::Integer);
        pedidos->CreateDataSet();
        for (int i = 1; i <= 3; ++i) {
            pedidos->Append();
            pedidos->FieldByName("NUM_PV")->SetAsInteger(10 + i);
            pedidos->FieldByName("COD_CL")->SetAsInteger(i);
            pedidos->Post();
        }
        dsPedidos = new TDataSource(&janela, pedidos);
        dsPedidos->setObjectName("dsPedidos");
        // Registers the order dataset under the report name frxPedidos; the window, as parent, is
        // the only holder of the pointer.
        new TfrxDBDataset(&janela, "frxPedidos", pedidos);

        itens = new TNvClientDataSet(&janela);
        itens->setObjectName("cdsItens");
        itens->FieldDefs().Add("NUM_PV", TipoCampo::Integer);
        itens->CreateDataSet();
        itens->SetMasterSource(dsPedidos);
        itens->SetMasterFields("NUM_PV");
        // frxItens is a detail of a master dataset, which is why the TD dialog leaves it out of
        // its dataset combo.
        new TfrxDBDataset(&janela, "frxItens", itens);
    }
};

// Each test gets a fresh session database and a recorder of message dialogs, reachable as
// dialogos->gravados.
class Relatorios : public ::testing::Test
{
protected:
    SessaoTeste sessao;
    DialogosGravados dialogos;

    TCRSQLConnection& conexao() { return *sessao.sistema().ConexaoPrincipal; }

    // Inserts a stored report flagged PADRAO_RP 1 for a form, with its definition, optional
    // ORDEM_RP and file name, commits so TdmFastReport can read it, and returns the CODIGO_RP the
    // insert reports back.
    int gravarRelatorio(const QString& formulario, const QString& descricao,
                        const QByteArray& definicao, const QString& ordem = QString(),
                        const QString& arquivo = QString())
    {
        QSqlQuery q = conexao().executar(
            "insert into REPORTS (CODIGO_RP, DESCRICAO_RP, PADRAO_RP, FORMULARIO_RP, "
            "NOMEARQUIVO_RP, ARQUIVO_RP, ORDEM_RP) "
            "values (0, :D, 1, :F, :N, :A, :O) returning CODIGO_RP",
            {{"D", descricao}, {"F", formulario}, {"N", arquivo}, {"A", definicao}, {"O", ordem}});
        EXPECT_TRUE(q.next());
        const int codigo = q.value(0).toInt();
        conexao().executar("commit");
        return codigo;
    }

    void gravarParametro(const QString& nome, const QString& valor)
    {
        sessao.sistema().GravarParametro("CONFIG_RELATORIOS", nome, valor);
    }
};

// selecionar counts each call in selecoes and hands out queued codes in order, then 0, which ends
// the pick loop; mostrarPrevia waits up to 20 seconds for preparation, expects no error, stores
// the texts of every page as one entry of textos and then lets olhar act on the preview;
// mostrarDialogo accepts unless a handler is given.
AmbienteRelatorios ambiente(QList<int>* codigos, QList<QStringList>* textos, int* selecoes,
                            std::function<void(JanelaPrevia&)> olhar = {},
                            std::function<bool(JanelaDialogoRelatorio&)> dialogo = {})
{
    AmbienteRelatorios a;
    a.selecionar = [codigos, selecoes](const QList<LinhaRelatorio>&) {
        ++*selecoes;
        return codigos->isEmpty() ? 0 : codigos->takeFirst();
    };
    a.mostrarPrevia = [textos, olhar](JanelaPrevia& p) {
        QSignalSpy pronta(&p, &JanelaPrevia::preparacaoConcluida);
        EXPECT_TRUE(pronta.wait(20000));
        EXPECT_TRUE(p.erroPreparacao().isEmpty()) << p.erroPreparacao().toStdString();
        QStringList t;
        for (int i = 0; i < p.quantidadePaginas(); ++i) {
            for (const ItemPreparado& it : p.paginas()->pagina(i).itens) {
                // textoFinal turns each stored item text into the text the preview shows, such as
                // the resolved page numbering.
                if (it.tipo == ItemPreparado::Tipo::Texto)
                    t << p.paginas()->textoFinal(it.texto);
            }
        }
        textos->append(t);
        if (olhar)
            olhar(p);
    };
    a.mostrarDialogo = dialogo ? dialogo : [](JanelaDialogoRelatorio&) { return true; };
    return a;
}

} // namespace

// With no report for the form, one warning names the form and neither picker nor preview runs; a
// blank form name gets its own message.
TEST_F(Relatorios, FormularioSemRelatoriosAvisaENaoImprime)
{
    JanelaTeste j;
    QList<int> codigos;
    QList<QStringList> textos;
    int selecoes = 0;
    TdmFastReport m(&j.janela, ambiente(&codigos, &textos, &selecoes));
    m.DataSet = j.clientes;
    m.Formulario = "frmSemNada";
    m.ExecutarRelatorio();
    ASSERT_EQ(dialogos->gravados.size(), 1);
    EXPECT_EQ(dialogos->gravados[0].tipo, TipoMensagem::Aviso);
    EXPECT_EQ(
        dialogos->gravados[0].texto,
        "DMFastReport: Não existe nenhum relatório configurado para o formulário \"frmSemNada\".");
    EXPECT_EQ(selecoes, 0);
    EXPECT_TRUE(textos.isEmpty());

    m.Formulario.clear();
    m.ExecutarRelatorio();
    EXPECT_EQ(dialogos->gravados.last().texto, "DMFastReport: Formulário de origem não informado");
}

TEST_F(Relatorios, NomeDeFormularioComAspasVariaveisFuncoesEModeloBase)
{
    // Any template name loads RELATORIO_BASE: "2" reads as RelatorioBase2.fr3.
    gravarParametro("RELATORIO_BASE", "2");
    gravarParametro("NOME_EMPRESA", "Empresa dos Relatórios");
    // Form name and title carry both quote kinds, and the title a script-like concatenation; the
    // expected text shows the title reaching TITULO_RELATORIO unchanged.
    const int codigo = gravarRelatorio("frm'Clientes \"x\"", "Lista", kSimples);
    JanelaTeste j;
    QList<int> codigos{codigo};
    QList<QStringList> textos;
    int selecoes = 0;
    TdmFastReport m(&j.janela, ambiente(&codigos, &textos, &selecoes));
    m.DataSet = j.clientes;
    m.Formulario = "frm'Clientes \"x\"";
    m.Titulo = "Clientes \"ativos\" ' + 1 + '";
    m.ExecutarRelatorio();
    EXPECT_EQ(selecoes, 2); // the list comes back after the report
    ASSERT_EQ(textos.size(), 1);
    // The first dataset row supplies the client name, ExtensoMoeda(1.10) yields its spelled amount
    // after a leading space, and CODIGO_RELATORIO is the stored code.
    EXPECT_TRUE(textos[0].contains(
        QStringLiteral("Clientes \"ativos\" ' + 1 + '|%1|Ana| Um Real e Dez Centavos").arg(codigo)))
        << textos[0].join('\n').toStdString();
    // The base template's page header.
    EXPECT_TRUE(textos[0].contains("Empresa dos Relatórios"));
    EXPECT_TRUE(textos[0].contains("Página 1 de 1"));
}

TEST_F(Relatorios, CodigoInexistenteDizENaoMostraORelatorioAnterior)
{
    const int codigo = gravarRelatorio("frmClientes", "Lista", kSimples);
    JanelaTeste j;
    // The first code previews; 9999 is not stored and gets an error naming it without a second
    // preview; the third pick returns 0, so three picks and one text list.
    QList<int> codigos{codigo, 9999};
    QList<QStringList> textos;
    int selecoes = 0;
    TdmFastReport m(&j.janela, ambiente(&codigos, &textos, &selecoes));
    m.DataSet = j.clientes;
    m.Formulario = "frmClientes";
    m.ExecutarRelatorio();
    EXPECT_EQ(selecoes, 3);
    EXPECT_EQ(textos.size(), 1);
    ASSERT_FALSE(dialogos->gravados.isEmpty());
    EXPECT_EQ(dialogos->gravados.last().tipo, TipoMensagem::Erro);
    EXPECT_TRUE(dialogos->gravados.last().texto.contains("9999"));
}

TEST_F(Relatorios, OrdemOPDescendenteFicaDepoisDoRelatorio)
{
    // 'NOME_CL;COD_CL @DESC' sorts by name then code, descending, so the two same-name clients
    // come out code 4 before code 1; only names are printed, and the order becomes an index
    // definition named with the idxRelatorio_ prefix.
    const int codigo =
        gravarRelatorio("frmClientes", "Ordem", kComDialogoOP, "NOME_CL;COD_CL @DESC");
    JanelaTeste j;
    QList<int> codigos{codigo};
    QList<QStringList> textos;
    int selecoes = 0;
    TdmFastReport m(&j.janela, ambiente(&codigos, &textos, &selecoes));
    m.DataSet = j.clientes;
    m.Formulario = "frmClientes";
    m.ExecutarRelatorio();
    EXPECT_EQ(m.ModoOrdenacao(), "OP");
    ASSERT_EQ(textos.size(), 1);
    EXPECT_EQ(textos[0], (QStringList{"Carla", "Bruno", "Ana", "Ana"}));
    EXPECT_TRUE(j.clientes->IndexName().startsWith("idxRelatorio_"));
    const TIndexDef def = j.clientes->IndexDefs().last();
    EXPECT_EQ(def.Fields, "NOME_CL;COD_CL");
    EXPECT_TRUE(def.Descending);
    // One index definition however often the report runs.
    codigos = {codigo, codigo};
    m.ExecutarRelatorio();
    EXPECT_EQ(j.clientes->IndexDefs().size(), 1);
}

// An OP report with empty ORDEM_RP sorts by the order the dataset had when the list opened, here
// NOME_CL, and the SO report that follows prints its four rows without touching the index the
// first run left.
TEST_F(Relatorios, OrdemOPVaziaUsaAOrdemDoDataSetESOnaoMexe)
{
    const int op = gravarRelatorio("frmClientes", "A", kComDialogoOP);
    const int so = gravarRelatorio("frmClientes", "B", kSimples);
    JanelaTeste j;
    j.clientes->SetIndexFieldNames("NOME_CL");
    QList<int> codigos{op, so};
    QList<QStringList> textos;
    int selecoes = 0;
    TdmFastReport m(&j.janela, ambiente(&codigos, &textos, &selecoes));
    m.DataSet = j.clientes;
    m.Formulario = "frmClientes";
    m.ExecutarRelatorio();
    ASSERT_EQ(textos.size(), 2);
    // The order the dataset had when the list opened (name), applied as the report's index,
    // which the dataset keeps; the SO report after it changed nothing.
    EXPECT_EQ(textos[0], (QStringList{"Ana", "Ana", "Bruno", "Carla"}));
    // Each of the four SO rows carries '|' separators, so exactly four texts match.
    EXPECT_EQ(textos[1].filter("|").size(), 4);
    EXPECT_EQ(m.ModoOrdenacao(), "SO");
    EXPECT_EQ(j.clientes->IndexName(), "idxRelatorio_1");
    EXPECT_EQ(j.clientes->IndexDefs().last().Fields, "NOME_CL");
    // TextoEm(row, column) reads the dataset view; column 1 is NOME_CL, so the first and last rows
    // are checked in name order.
    EXPECT_EQ(j.clientes->TextoEm(0, 1), "Ana");
    EXPECT_EQ(j.clientes->TextoEm(3, 1), "Carla");
}

// The TD dialog is shown for real and driven through its named controls; the run must end in TD
// mode, sort by the choices made there and give back the dataset's index, position and grid link.
TEST_F(Relatorios, DialogoTDPorControlesNomeadosERestauracao)
{
    const int codigo = gravarRelatorio("frmClientes", "TD", kComDialogoTD);
    JanelaTeste j;
    j.clientes->First();
    QList<int> codigos{codigo};
    QList<QStringList> textos;
    int selecoes = 0;
    bool detalheOk = false, desligado = false;
    auto dialogo = [&](JanelaDialogoRelatorio& d) {
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        auto* combo = d.findChild<QComboBox*>("cbListaDB");
        EXPECT_NE(combo, nullptr);
        // frxItens is a detail: its master's dataset is remembered, not listed.
        QStringList itens;
        for (int i = 0; i < combo->count(); ++i)
            itens << combo->itemText(i);
        EXPECT_EQ(itens, (QStringList{"frxDBDataset1", "frxPedidos"}));
        auto* disp = d.findChild<QListWidget*>("listDisp");
        auto* selec = d.findChild<QListWidget*>("listSelec");
        // The dataset's own order comes in as the stored one.
        EXPECT_EQ(disp->count(), 1);
        EXPECT_EQ(selec->count(), 1);
        // duploClique selects the item and emits itemDoubleClicked directly, which moves the field
        // to the other list; its ASSERT_FALSE returns only from this lambda.
        auto duploClique = [](QListWidget* lista, const QString& texto) {
            auto itens = lista->findItems(texto, Qt::MatchExactly);
            ASSERT_FALSE(itens.isEmpty()) << texto.toStdString();
            lista->setCurrentItem(itens.first());
            emit lista->itemDoubleClicked(itens.first());
        };
        duploClique(selec, "COD_CL"); // back to the available fields
        EXPECT_EQ(disp->count(), 2);
        // Trace: from selected COD_CL and available NOME_CL, moving COD_CL back leaves two
        // available fields, A-Z sorts them with COD_CL first, and moving both gives selected
        // COD_CL then NOME_CL.
        d.findChild<QToolButton*>("sbOrdenarCamposDisp")->click();
        EXPECT_EQ(disp->item(0)->text(), "COD_CL");
        duploClique(disp, "COD_CL");
        duploClique(disp, "NOME_CL");
        EXPECT_EQ(selec->count(), 2);
        // sbUp on row 1 swaps it with row 0, so NOME_CL leads; on row 0 it does nothing.
        selec->setCurrentRow(1);
        d.findChild<QToolButton*>("sbUp")->click();
        EXPECT_EQ(selec->item(0)->text(), "NOME_CL");
        selec->setCurrentRow(0);
        d.findChild<QToolButton*>("sbUp")->click(); // already first: nothing
        EXPECT_EQ(selec->item(0)->text(), "NOME_CL");
        d.findChild<QCheckBox*>("cbOrdenarDecrescente")->setChecked(true);
        // Read while the dialog is open: the client grid's data source is detached, but the order
        // data source stays because its dataset is master of the item detail.
        desligado = j.dsClientes->DataSet() == nullptr;
        detalheOk = j.dsPedidos->DataSet() == j.pedidos; // a master of a detail stays attached
        d.findChild<QPushButton*>("btOk")->click();
        return d.result() == QDialog::Accepted;
    };
    TdmFastReport m(&j.janela, ambiente(&codigos, &textos, &selecoes, {}, dialogo));
    m.DataSet = j.clientes;
    m.Formulario = "frmClientes";
    m.ExecutarRelatorio();
    EXPECT_EQ(m.ModoOrdenacao(), "TD");
    EXPECT_TRUE(desligado);
    EXPECT_TRUE(detalheOk);
    EXPECT_TRUE(m.NomesMestres().contains("cdsPedidos"));
    ASSERT_EQ(textos.size(), 1);
    // The regex keeps only 'name digit' lines; NOME_CL then COD_CL descending puts the two
    // same-name clients with code 4 before code 1.
    EXPECT_EQ(textos[0].filter(QRegularExpression("^\\w+ \\d$")),
              (QStringList{"Carla 3", "Bruno 2", "Ana 4", "Ana 1"}));
    // Back as before, grids attached again, at the first record.
    EXPECT_EQ(j.clientes->IndexFieldNames(), "COD_CL");
    EXPECT_EQ(j.dsClientes->DataSet(), j.clientes);
    EXPECT_EQ(j.clientes->RecNo(), 1);
    EXPECT_EQ(j.dsPedidos->DataSet(), j.pedidos);
}

// EMAIL_PADRAO S sends through the program's own composer hook and N starts xdg-email through
// iniciarPrograma; the preview's acExportarEmail action is triggered once under each value.
TEST_F(Relatorios, EmailComJanelaDoProgramaOuXdgEmail)
{
    const int codigo = gravarRelatorio("frmClientes", "Lista", kSimples);
    JanelaTeste j;
    struct Composer
    {
        QString assunto, corpo, anexo;
    };
    // The list is held by shared pointer, so the stored hook keeps its own handle to it; the hook
    // is cleared at the end of the test.
    auto composto = std::make_shared<QList<Composer>>();
    definirComposerEmail([composto](const QString& a, const QString& c, const QString& p) {
        composto->append({a, c, p});
    });
    QStringList programa;
    auto enviar = [&](JanelaPrevia& p) {
        auto* acao = p.findChild<QAction*>("acExportarEmail");
        ASSERT_NE(acao, nullptr);
        acao->trigger();
    };
    for (const char* padrao : {"S", "N"}) {
        SCOPED_TRACE(padrao);
        gravarParametro("EMAIL_PADRAO", padrao);
        QList<int> codigos{codigo};
        QList<QStringList> textos;
        int selecoes = 0;
        AmbienteRelatorios a = ambiente(&codigos, &textos, &selecoes, enviar);
        a.iniciarPrograma = [&](const QString& prog, const QStringList& args) {
            programa = QStringList{prog} + args;
            return true;
        };
        TdmFastReport m(&j.janela, a);
        m.DataSet = j.clientes;
        m.Formulario = "frmClientes";
        m.Titulo = "Relação de clientes";
        m.ExecutarRelatorio();
    }
    // Only the S run used the composer: subject and body are fixed, and the attachment is an
    // export.pdf with an export.html beside it.
    ASSERT_EQ(composto->size(), 1);
    EXPECT_EQ(composto->at(0).assunto, "Enviar Relatório");
    EXPECT_EQ(composto->at(0).corpo, "Relatório em Anexo...");
    EXPECT_TRUE(composto->at(0).anexo.endsWith("/export.pdf"));
    EXPECT_TRUE(QFileInfo::exists(composto->at(0).anexo));
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(composto->at(0).anexo).dir().filePath("export.html")));
    // A fresh owner-only folder per mailing, not a shared one in the program folder.
    EXPECT_FALSE(composto->at(0).anexo.startsWith(sessao.instalacao().pasta()));
    // The attachment folder must not be readable by group or others.
    EXPECT_EQ(QFileInfo(QFileInfo(composto->at(0).anexo).path()).permissions() &
                  (QFile::ReadOther | QFile::ReadGroup),
              0);
    // The N run's command line holds xdg-email, an --attach path in a folder other than the S
    // run's, and a --body with the title, accents included.
    ASSERT_GE(programa.size(), 5);
    EXPECT_EQ(programa[0], "xdg-email");
    EXPECT_TRUE(programa.contains("--attach"));
    const QString anexo = programa[programa.indexOf("--attach") + 1];
    EXPECT_TRUE(QFileInfo::exists(anexo));
    EXPECT_NE(QFileInfo(anexo).path(), QFileInfo(composto->at(0).anexo).path());
    const QString corpo = programa[programa.indexOf("--body") + 1];
    EXPECT_TRUE(corpo.contains("Relação de clientes")) << "accents kept";
    definirComposerEmail({});
}

// A script error in preview: the error names Extenso(-1), the client grid stays detached while the
// preview is open, and afterwards the data source and the COD_CL index return although ORDEM_RP
// asked for NOME_CL.
TEST_F(Relatorios, ErroDeScriptNaPreviaDevolveOsDadosAJanela)
{
    const int codigo = gravarRelatorio("frmClientes", "Ruim", R"(<relatorio>
      <dialogo nome="dpOrdenacao"><combo nome="cbListaDB"/><lista nome="listDisp"/><lista nome="listSelec"/>
        <botaoRapido nome="sbUp"/><botaoRapido nome="sbDown"/></dialogo>
      <pagina><banda tipo="dadosMestre" dados="frxDBDataset1"><texto>[Extenso(-1)]</texto></banda></pagina></relatorio>)",
                                       "NOME_CL");
    JanelaTeste j;
    QList<int> codigos{codigo};
    int selecoes = 0;
    QString erro;
    AmbienteRelatorios a;
    // Gives the code on the first pick and 0 from then on.
    a.selecionar = [&](const QList<LinhaRelatorio>&) { return selecoes++ == 0 ? codigo : 0; };
    a.mostrarDialogo = [](JanelaDialogoRelatorio&) { return true; };
    a.mostrarPrevia = [&](JanelaPrevia& p) {
        QSignalSpy pronta(&p, &JanelaPrevia::preparacaoConcluida);
        EXPECT_TRUE(pronta.wait(20000));
        erro = p.erroPreparacao();
        EXPECT_EQ(j.dsClientes->DataSet(), nullptr);
    };
    TdmFastReport m(&j.janela, a);
    m.DataSet = j.clientes;
    m.Formulario = "frmClientes";
    m.ExecutarRelatorio();
    EXPECT_TRUE(erro.contains("Extenso(-1)")) << erro.toStdString();
    EXPECT_EQ(j.dsClientes->DataSet(), j.clientes);
    EXPECT_EQ(j.clientes->IndexFieldNames(), "COD_CL");
}

// The list window shows each LinhaRelatorio with its third column as '1 - Sim', '0 - Não' or empty
// for other values; Visualizar accepts with the selected row's code, and Desistir leaves the code
// at 0.
TEST(TfrmFastRepSelecTeste, ListaImprimeEFecha)
{
    QList<LinhaRelatorio> linhas{
        {7, "Clientes", 1, "", ""}, {9, "Pedidos", 0, "", ""}, {11, "Outro", 5, "", ""}};
    TfrmFastRepSelec janela(linhas);
    EXPECT_EQ(janela.windowTitle(), "Relatórios disponíveis");
    EXPECT_EQ(janela.size(), QSize(533, 232));
    auto* modelo = janela.dbgRepForm->model();
    EXPECT_EQ(modelo->headerData(1, Qt::Horizontal).toString(), "Relatórios");
    EXPECT_EQ(modelo->index(0, 2).data().toString(), "1 - Sim");
    EXPECT_EQ(modelo->index(1, 2).data().toString(), "0 - Não");
    EXPECT_EQ(modelo->index(2, 2).data().toString(), "");
    janela.dbgRepForm->selectRow(1);
    janela.btVisualizar->click();
    EXPECT_EQ(janela.codigoEscolhido(), 9);
    EXPECT_EQ(janela.result(), QDialog::Accepted);
    TfrmFastRepSelec outra(linhas);
    outra.btDesistir->click();
    EXPECT_EQ(outra.codigoEscolhido(), 0);
}

TEST_F(Relatorios, DialogoCanceladoNaoImprimeEDevolveTudo)
{
    // The stored REPORTS_ORDENACAO row for frxDBDataset1 orders by name descending, so while the
    // dialog is up the first row is the last name alphabetically and the descending box is ticked.
    const int codigo = gravarRelatorio("frmClientes", "TD", kComDialogoTD);
    // A stored order for the main dataset: applied while the dialog shows, undone after.
    conexao().executar(
        "insert into REPORTS_ORDENACAO (ID_RO, COD_REPORTS_RO, FRX_USER_NAME_RO, ORDENACAO_RO) "
        "values (0, :C, 'frxDBDataset1', 'NOME_CL @DESC')",
        {{"C", codigo}});
    conexao().executar("commit");
    JanelaTeste j;
    QList<int> codigos{codigo};
    QList<QStringList> textos;
    int selecoes = 0;
    QString ordemNoDialogo;
    auto dialogo = [&](JanelaDialogoRelatorio& d) {
        ordemNoDialogo = j.clientes->TextoEm(0, 1);
        EXPECT_TRUE(d.findChild<QCheckBox*>("cbOrdenarDecrescente")->isChecked());
        d.findChild<QPushButton*>("btCancelar")->click();
        return d.result() == QDialog::Accepted;
    };
    TdmFastReport m(&j.janela, ambiente(&codigos, &textos, &selecoes, {}, dialogo));
    m.DataSet = j.clientes;
    m.Formulario = "frmClientes";
    m.ExecutarRelatorio();
    EXPECT_EQ(ordemNoDialogo, "Carla");
    EXPECT_TRUE(textos.isEmpty());
    // Cancelling prints nothing and returns to the list, whose second pick returns 0.
    EXPECT_EQ(selecoes, 2);
    EXPECT_EQ(j.clientes->IndexFieldNames(), "COD_CL");
    EXPECT_EQ(j.dsClientes->DataSet(), j.clientes);
}
