/*
 * Runs stored reports for a calling window. ExecutarRelatorio alternates SelecionarRelatorio,
 * which reads the REPORTS rows for the form name and asks the environment for a code, with
 * executarUm. executarUm loads the definition, sets the variables, prepares the sort order, shows
 * the report's dialog pages, copies the datasets into the report and opens the preview, then
 * reattaches data sources and restores the order. The sort state is shared across calls: m_modo,
 * m_ordenacao, m_desligados and m_datasetNoDialogo. PrepararOrdenacao must run before
 * mostrarDialogos and RestaurarOrdenacao, because the other two read what it fills. The preview's
 * e-mail action exports PDF and HTML on a worker thread, then hands them to the program's composer
 * or to xdg-email.
 */
#include "reports/TdmFastReport.h"

#include "config/TSistema.h"
#include "data/TCRSQLConnection.h"
#include "data/TCampo.h"
#include "data/TDataSource.h"
#include "data/TNvClientDataSet.h"
#include "framework/Mensagens.h"
#include "reportengine/ErroRelatorio.h"
#include "reportengine/Exportacao.h"
#include "reportengine/JanelaDialogoRelatorio.h"
#include "reportengine/JanelaPrevia.h"
#include "reports/CatalogoRelatorios.h"
#include "reports/CopiaDataSet.h"
#include "reports/FuncoesZelt.h"
#include "reports/OrdemRelatorio.h"
#include "reports/TfrmFastRepSelec.h"
#include "reports/TfrxDBDataset.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QWidget>

namespace zelt {

namespace {

// The report's name for the window's main DataSet; DataSetDoRelatorio answers it with DataSet
// itself instead of searching the window's children.
const QString kDataSetPrincipal = QStringLiteral("frxDBDataset1");
// A single fixed index name, so AplicarOrdem redefines the same index on every call.
const QString kIndiceRelatorio = QStringLiteral("idxRelatorio_1");

// RELATORIO_BASE holds a template's file name; the parameter catalogue allows just its number
// ("2"), which stands for the file RelatorioBase<N>.fr3.
QString nomeRelatorioBase(const QString& parametro)
{
    const QString v = parametro.trimmed();
    if (v.isEmpty())
        return QStringLiteral("RelatorioBase2.fr3");
    // toInt only tests whether the whole trimmed value is an integer: "2" gives
    // "RelatorioBase2.fr3", while "Modelo.fr3" is returned unchanged.
    bool numero = false;
    v.toInt(&numero);
    return numero ? QStringLiteral("RelatorioBase%1.fr3").arg(v) : v;
}

// Every database access here goes through this, so an unset main connection surfaces as
// ErroRelatorio at the first query rather than as a null dereference.
TCRSQLConnection& conexao()
{
    TCRSQLConnection* c = SistemaAtual().ConexaoPrincipal;
    if (!c)
        throw ErroRelatorio(QStringLiteral("Conexão com o banco principal não configurada"));
    return *c;
}

} // namespace

// The four CONFIG_RELATORIOS parameters are read once, so later changes are not seen by this
// instance; only the exact value "S" turns either flag on.
TdmFastReport::TdmFastReport(QWidget* dono, AmbienteRelatorios ambiente)
    : QObject(dono), m_dono(dono), m_ambiente(std::move(ambiente))
{
    setObjectName(QStringLiteral("dmFastReport"));
    TSistema& s = SistemaAtual();
    m_nomeEmpresa =
        s.LerParametro(QStringLiteral("CONFIG_RELATORIOS"), QStringLiteral("NOME_EMPRESA"));
    m_relatorioBase = nomeRelatorioBase(
        s.LerParametro(QStringLiteral("CONFIG_RELATORIOS"), QStringLiteral("RELATORIO_BASE")));
    m_emailProprio =
        s.LerParametro(QStringLiteral("CONFIG_RELATORIOS"), QStringLiteral("EMAIL_PADRAO")) == u"S";
    m_embutirFontes = s.LerParametro(QStringLiteral("CONFIG_RELATORIOS"),
                                     QStringLiteral("EMBUTIR_FONTES_PDF")) == u"S";
    // The program's functions are registered on the engine before any definition is loaded into
    // m_relatorio.
    registrarFuncoesZelt(m_relatorio.funcoes());
    // Each unset environment step gets its interactive default independently, so a caller can
    // replace just one of them.
    if (!m_ambiente.selecionar) {
        m_ambiente.selecionar = [this](const QList<LinhaRelatorio>& linhas) {
            TfrmFastRepSelec janela(linhas, m_dono);
            janela.exec();
            // A code below 1 is taken by SelecionarRelatorio as the list being closed.
            return janela.codigoEscolhido();
        };
    }
    if (!m_ambiente.mostrarDialogo)
        m_ambiente.mostrarDialogo = [](JanelaDialogoRelatorio& j) {
            return j.exec() == QDialog::Accepted;
        };
    if (!m_ambiente.mostrarPrevia)
        m_ambiente.mostrarPrevia = [](JanelaPrevia& j) { j.exec(); };
    if (!m_ambiente.iniciarPrograma) {
        m_ambiente.iniciarPrograma = [](const QString& programa, const QStringList& argumentos) {
            return QProcess::startDetached(programa, argumentos);
        };
    }
}

TdmFastReport::~TdmFastReport() = default;

// Compares the most-derived class name exactly, so null gives false; a class derived from
// TNvClientDataSet that declares its own meta-object also gives false.
bool TdmFastReport::ehClientDataSet(const TNvClientDataSet* ds) const
{
    return ds &&
           QLatin1String(ds->metaObject()->className()) == QLatin1String("zelt::TNvClientDataSet");
}

// Display text for PADRAO_RP. A value converting to 0 or 1, such as the string "1", gets a label.
// Null, invalid, non-numeric values and any other number give an empty string.
QString TdmFastReport::cdsRepFormPADRAO_RPGetText(const QVariant& valor)
{
    if (valor.isNull() || !valor.isValid())
        return QString();
    bool ok = false;
    const int v = valor.toInt(&ok);
    if (ok && v == 0)
        return QStringLiteral("0 - Não");
    if (ok && v == 1)
        return QStringLiteral("1 - Sim");
    return QString();
}

// The first TfrxDBDataset among all the owner's descendants whose UserName matches wins; without
// an owner only the main name resolves.
TNvClientDataSet* TdmFastReport::DataSetDoRelatorio(const QString& nome) const
{
    if (nome == kDataSetPrincipal)
        return DataSet;
    if (!m_dono)
        return nullptr;
    for (TfrxDBDataset* d : m_dono->findChildren<TfrxDBDataset*>()) {
        if (d->UserName == nome)
            return d->DataSet();
    }
    return nullptr;
}

void TdmFastReport::ExecutarRelatorio()
{
    // Each pass is one choice from the list; the loop ends when the list is closed or no report is
    // configured. Updates are turned off only if they were on, so re-enabling never overrides a
    // state the caller set.
    while (SelecionarRelatorio()) {
        // The calling window does not repaint half-sorted data; released whatever happens.
        const bool travar = m_dono && m_dono->updatesEnabled();
        if (travar)
            m_dono->setUpdatesEnabled(false);
        try {
            executarUm();
        } catch (...) {
            // Repaint comes back first. Reattaching and restoring are best-effort, with their own
            // errors swallowed so that the report's original exception is the one rethrown.
            if (travar && m_dono)
                m_dono->setUpdatesEnabled(true);
            // The window gets its data back also when the report failed.
            try {
                ReligarDataSources();
                RestaurarOrdenacao();
            } catch (...) {
            }
            throw;
        }
        if (travar && m_dono)
            m_dono->setUpdatesEnabled(true);
    }
}

void TdmFastReport::executarUm()
{
    try {
        // Only ErroRelatorio from loading is caught here. The pass ends quietly and the list is
        // shown again, while any other exception reaches ExecutarRelatorio.
        CarregarRelatorio(m_relatorio, m_codigo, QString());
    } catch (const ErroRelatorio& e) {
        // A missing or unreadable definition: say so and offer the list again, instead of
        // showing whatever was loaded before.
        Erro(e.mensagem());
        return;
    }
    // The order is the ORDEM_RP of the chosen row, the last matching row winning. It falls back to
    // the DataSet field order that SelecionarRelatorio saved.
    m_ordemAtual.clear();
    for (const LinhaRelatorio& l : m_linhas) {
        if (l.codigo == m_codigo)
            m_ordemAtual = l.ordem;
    }
    if (m_ordemAtual.isEmpty())
        m_ordemAtual = m_ordemSalva;
    // Variables, then sort preparation, which may detach data sources, then the dialog pages. A
    // cancelled page skips the preview, but reattaching and restoring below still run.
    DefinirVariaveis();
    PrepararOrdenacao();
    if (mostrarDialogos()) {
        // The preparation reads copies of the datasets, taken in slices while the preview opens.
        std::vector<std::unique_ptr<CopiaDataSet>> copias;
        // Data from the previous report is dropped first; copiar skips null datasets.
        m_relatorio.limparDados();
        auto copiar = [&](const QString& nome, TNvClientDataSet* ds) {
            if (!ds)
                return;
            copias.push_back(std::make_unique<CopiaDataSet>(ds));
            m_relatorio.definirDados(nome, copias.back()->tabela());
            copias.back()->iniciar();
        };
        copiar(kDataSetPrincipal, DataSet);
        if (m_dono) {
            for (TfrxDBDataset* d : m_dono->findChildren<TfrxDBDataset*>()) {
                // The main name is skipped so that a TfrxDBDataset called frxDBDataset1 cannot
                // replace the copy of DataSet.
                if (d->UserName != kDataSetPrincipal)
                    copiar(d->UserName, d->DataSet());
            }
        }
        // Datasets the window does not give come from the SQL the definition holds.
        for (const DadosDefinidos& d : m_relatorio.definicao().dados) {
            // Only names the window did not supply are read, each through its definition's SQL on
            // the main connection.
            if (!m_relatorio.dados(d.nome))
                m_relatorio.definirDados(d.nome, lerDadosDefinidos(conexao(), d));
        }
        JanelaPrevia::Opcoes opcoes;
        opcoes.titulo = Titulo;
        opcoes.embutirFontesPdf = m_embutirFontes;
        opcoes.enviarEmail = [this](const PaginasPreparadas& p) { EmailExportSendMail(p); };
        // The preview works on a snapshot of the report, not on m_relatorio itself.
        JanelaPrevia previa(m_relatorio.instantaneo(), opcoes, m_dono);
        m_ambiente.mostrarPrevia(previa);
    }
    ReligarDataSources();
    RestaurarOrdenacao();
}

bool TdmFastReport::SelecionarRelatorio()
{
    // Cleared so that a failed or cancelled selection leaves no code from the previous pass; the
    // saved order is taken before anything changes the index.
    m_codigo = 0;
    if (ehClientDataSet(DataSet))
        m_ordemSalva = DataSet->IndexFieldNames();
    if (Formulario.isEmpty()) {
        Alerta(QStringLiteral("DMFastReport: Formulário de origem não informado"));
        return false;
    }
    // The form name is bound, never spliced into the statement.
    QSqlQuery q = conexao().executar(
        QStringLiteral(
            "select CODIGO_RP, DESCRICAO_RP, PADRAO_RP, ORDEM_RP, USUARIO_RP from REPORTS\n"
            "where FORMULARIO_RP = :FORMULARIO\n"
            "order by DESCRICAO_RP"),
        {{QStringLiteral("FORMULARIO"), Formulario}});
    m_linhas.clear();
    while (q.next()) {
        LinhaRelatorio l;
        l.codigo = q.value(0).toInt();
        l.descricao = q.value(1).toString();
        l.padrao = q.value(2);
        l.ordem = q.value(3).toString();
        l.usuario = q.value(4).toString();
        m_linhas.append(l);
    }
    if (m_linhas.isEmpty()) {
        Alerta(QStringLiteral(
                   "DMFastReport: Não existe nenhum relatório configurado para o formulário \"") +
               Formulario + QStringLiteral("\"."));
        return false;
    }
    // Rows reach the selection window ordered by DESCRICAO_RP.
    m_codigo = m_ambiente.selecionar(m_linhas);
    return m_codigo >= 1;
}

void TdmFastReport::CarregarRelatorio(Relatorio& relatorio, int codigo, const QString& arquivo)
{
    // codigo >= 1 looks up by code and ignores arquivo; anything else looks up by name.
    const auto armazenado =
        codigo >= 1 ? relatorioPorCodigo(conexao(), codigo) : relatorioPorNome(conexao(), arquivo);
    if (!armazenado) {
        throw ErroRelatorio(
            codigo >= 1
                ? QStringLiteral("O relatório de código %1 não existe na tabela REPORTS.")
                      .arg(codigo)
                : QStringLiteral("O relatório \"%1\" não existe na tabela REPORTS.").arg(arquivo));
    }
    // Templates named by the definition are resolved through frxReportLoadTemplate.
    relatorio.carregar(armazenado->definicao,
                       [this](const QString& nome) { return frxReportLoadTemplate(nome); });
}

QByteArray TdmFastReport::frxReportLoadTemplate(const QString&)
{
    // The requested name is ignored: the row named by RELATORIO_BASE is always used, and an empty
    // array comes back when that row is absent.
    const auto modelo = relatorioPorNome(conexao(), m_relatorioBase);
    return modelo ? modelo->definicao : QByteArray();
}

void TdmFastReport::DefinirVariaveis()
{
    // Values, not script text: a title with quotes cannot change the report's script.
    m_relatorio.limparVariaveis();
    m_relatorio.adicionarVariavel(QStringLiteral("TITULO_RELATORIO"), Titulo);
    m_relatorio.adicionarVariavel(QStringLiteral("NOME_EMPRESA"), m_nomeEmpresa);
    m_relatorio.adicionarVariavel(QStringLiteral("COD_EMPRESA"), SistemaAtual().NomeEmpresa);
    m_relatorio.adicionarVariavel(QStringLiteral("CODIGO_RELATORIO"), m_codigo);
}

void TdmFastReport::AplicarOrdem(TNvClientDataSet* dataSet, const QString& ordem)
{
    if (!dataSet)
        return;
    // The named index is cleared first, so an empty order, or one with no fields, leaves the
    // dataset without a named index.
    dataSet->SetIndexName(QString());
    if (ordem.isEmpty())
        return;
    const OrdemRelatorio o = OrdemRelatorio::ler(ordem);
    if (o.campos.isEmpty())
        return;
    // One index definition per dataset, replaced on each call, instead of a new one every time.
    dataSet->AddIndexDef(kIndiceRelatorio, o.camposTexto(), o.descendente);
    dataSet->SetIndexName(kIndiceRelatorio);
}

void TdmFastReport::PrepararOrdenacao()
{
    const DefinicaoRelatorio& d = m_relatorio.definicao();
    const PaginaDialogo* dp = d.dialogo(QStringLiteral("dpOrdenacao"));
    const ControleDialogo* combo = dp ? dp->controle(QStringLiteral("cbListaDB")) : nullptr;
    m_modo = !dp ? QStringLiteral("SO")
                 : (combo && combo->tipo == TipoControle::Combo ? QStringLiteral("TD")
                                                                : QStringLiteral("OP"));
    // Reset every time so that nothing from the previous report's sort state survives.
    m_ordenacao.clear();
    m_mestres.clear();
    m_datasetNoDialogo.clear();
    if (m_modo == u"SO")
        return;
    if (m_modo == u"OP") {
        if (!m_ordemAtual.isEmpty())
            AplicarOrdem(DataSet, m_ordemAtual);
        else if (DataSet && DataSet->IndexName().isEmpty())
            DataSet->SetIndexFieldNames(QString());
        return;
    }

    PaginaDialogo* pagina = m_relatorio.definicao().dialogo(QStringLiteral("dpOrdenacao"));
    // In "TD" mode the page exists. These four controls are required because
    // PreencherListasDialogo and tratarEventoOrdenacao use them without null checks.
    for (const char* nome : {"listDisp", "listSelec", "sbUp", "sbDown"}) {
        if (!pagina->controle(QLatin1String(nome)))
            throw ErroRelatorio(
                QStringLiteral("O diálogo de ordenação do relatório não tem o controle \"%1\".")
                    .arg(QLatin1String(nome)));
    }

    // Stored orders for this report, one row per report dataset name.
    QSqlQuery q = conexao().executar(
        QStringLiteral("select *\nfrom REPORTS_ORDENACAO\nwhere COD_REPORTS_RO = :COD_REPORTS\n"
                       "order by FRX_USER_NAME_RO"),
        {{QStringLiteral("COD_REPORTS"), m_codigo}});
    while (q.next()) {
        LinhaOrdenacao l;
        l.id = q.value(QStringLiteral("ID_RO")).toInt();
        l.codigoRelatorio = q.value(QStringLiteral("COD_REPORTS_RO")).toInt();
        l.nomeDataset = q.value(QStringLiteral("FRX_USER_NAME_RO")).toString();
        l.ordenacao = q.value(QStringLiteral("ORDENACAO_RO")).toString();
        m_ordenacao.append(l);
    }

    // The combo lists DataSet first when it is a client dataset, then every other client dataset
    // without master fields. A detail dataset is not listed; its master's name is recorded so that
    // DesligarDataSources leaves the master attached.
    QStringList itens;
    if (ehClientDataSet(DataSet))
        itens << kDataSetPrincipal;
    if (m_dono) {
        for (TfrxDBDataset* d : m_dono->findChildren<TfrxDBDataset*>()) {
            TNvClientDataSet* ds = d->DataSet();
            if (!ehClientDataSet(ds))
                continue;
            if (ds->MasterFields().isEmpty())
                itens << d->UserName;
            else if (ds->MasterSource() && ds->MasterSource()->DataSet())
                m_mestres << ds->MasterSource()->DataSet()->objectName();
        }
    }
    ControleDialogo* cb = pagina->controle(QStringLiteral("cbListaDB"));
    cb->itens = itens;
    // The combo starts on the first item, or on -1 when there are no items.
    cb->indice = itens.isEmpty() ? -1 : 0;
    cb->texto = itens.value(0);

    QString ordemRelatorio;
    for (const LinhaRelatorio& l : m_linhas) {
        if (l.codigo == m_codigo)
            ordemRelatorio = l.ordem;
    }
    // A dataset with no stored row gets a new row with id 0. The main one takes the report's
    // ORDEM_RP when that is set, and every other one takes its current field order. Every listed
    // dataset also records its original index and fields for RestaurarOrdenacao.
    for (const QString& item : itens) {
        TNvClientDataSet* ds = DataSetDoRelatorio(item);
        auto it = std::find_if(m_ordenacao.begin(), m_ordenacao.end(),
                               [&](const LinhaOrdenacao& l) { return l.nomeDataset == item; });
        if (it == m_ordenacao.end()) {
            LinhaOrdenacao l;
            l.codigoRelatorio = m_codigo;
            l.nomeDataset = item;
            l.ordenacao = item == kDataSetPrincipal && !ordemRelatorio.isEmpty()
                              ? ordemRelatorio
                              : ds->IndexFieldNames();
            m_ordenacao.append(l);
            // Appending may reallocate, so the iterator is taken again from the end.
            it = m_ordenacao.end() - 1;
        }
        it->ordemOriginal = ds->IndexFieldNames();
        it->indiceOriginal = ds->IndexName();
    }

    if (!itens.isEmpty()) {
        // The window's data sources are unbound while the indexes change, and rebound by
        // ReligarDataSources.
        DesligarDataSources();
        for (const QString& item : itens) {
            TNvClientDataSet* ds = DataSetDoRelatorio(item);
            // Datasets with a blank object name are left with their current order.
            if (!ds || ds->objectName().trimmed().isEmpty())
                continue;
            auto it = std::find_if(m_ordenacao.begin(), m_ordenacao.end(),
                                   [&](const LinhaOrdenacao& l) { return l.nomeDataset == item; });
            try {
                if (!it->ordenacao.isEmpty())
                    AplicarOrdem(ds, it->ordenacao);
                else if (ds->IndexName().isEmpty())
                    ds->SetIndexFieldNames(QString());
            } catch (const std::exception&) {
                // The message appears only for datasets with a provider. The loop then stops, so
                // the datasets after the failing one keep whatever order they had.
                if (!ds->ProviderName().isEmpty() || ds->InternalProvider()) {
                    SistemaAtual().Erro(QStringLiteral("Erro ao ordernar os campos \"") +
                                        it->ordenacao + QStringLiteral("\" do \"") +
                                        ds->objectName() + QStringLiteral("\"."));
                }
                // The stored order of the dataset that failed is dropped, not the first one's.
                it->ordenacao.clear();
                ds->SetIndexFieldNames(QString());
                break;
            }
        }
    }
    // Lists start on the main dataset when it qualifies, otherwise on the first combo item.
    PreencherListasDialogo(ehClientDataSet(DataSet) ? kDataSetPrincipal : itens.value(0));
}

void TdmFastReport::PreencherListasDialogo(const QString& nomeDataset)
{
    PaginaDialogo* p = m_relatorio.definicao().dialogo(QStringLiteral("dpOrdenacao"));
    if (!p)
        return;
    ControleDialogo* disp = p->controle(QStringLiteral("listDisp"));
    ControleDialogo* selec = p->controle(QStringLiteral("listSelec"));
    ControleDialogo* desc = p->controle(QStringLiteral("cbOrdenarDecrescente"));
    disp->itens.clear();
    selec->itens.clear();
    disp->indice = selec->indice = -1;
    // Recorded even when no dataset is found, so gravarEscolhaDoDialogo still targets this name.
    m_datasetNoDialogo = nomeDataset;
    TNvClientDataSet* ds = DataSetDoRelatorio(nomeDataset);
    if (!ds)
        return;
    // listDisp gets every field. The stored order's fields then move to listSelec, and the order
    // is applied at once so the dataset matches the lists.
    for (TCampo* f : ds->Fields())
        disp->itens << f->FieldName();
    QString ordem;
    for (const LinhaOrdenacao& l : m_ordenacao) {
        if (l.nomeDataset == nomeDataset)
            ordem = l.ordenacao;
    }
    if (desc)
        desc->marcado = ordem.contains(QStringLiteral("@DESC"));
    if (!ordem.isEmpty()) {
        selec->itens = OrdemRelatorio::ler(ordem).campos;
        for (const QString& c : selec->itens)
            disp->itens.removeAll(c);
        AplicarOrdem(ds, ordem);
    } else if (ds->IndexName().isEmpty()) {
        ds->SetIndexFieldNames(QString());
    }
}

void TdmFastReport::gravarEscolhaDoDialogo()
{
    PaginaDialogo* p = m_relatorio.definicao().dialogo(QStringLiteral("dpOrdenacao"));
    if (!p || m_datasetNoDialogo.isEmpty())
        return;
    const ControleDialogo* desc = p->controle(QStringLiteral("cbOrdenarDecrescente"));
    OrdemRelatorio o;
    // The chosen fields and checkbox become order text, stored in every row for this dataset and
    // applied to it immediately.
    o.campos = p->controle(QStringLiteral("listSelec"))->itens;
    o.descendente = desc && desc->marcado;
    for (LinhaOrdenacao& l : m_ordenacao) {
        if (l.nomeDataset == m_datasetNoDialogo)
            l.ordenacao = o.texto();
    }
    AplicarOrdem(DataSetDoRelatorio(m_datasetNoDialogo), o.texto());
}

void TdmFastReport::tratarEventoOrdenacao(const QString& controle, const QString& evento)
{
    PaginaDialogo* p = m_relatorio.definicao().dialogo(QStringLiteral("dpOrdenacao"));
    ControleDialogo* disp = p->controle(QStringLiteral("listDisp"));
    ControleDialogo* selec = p->controle(QStringLiteral("listSelec"));
    // Moves the selected item to the end of the other list and clamps the index. With 3 items and
    // index 2, the index becomes 1; taking the only item gives -1.
    auto mover = [](ControleDialogo* de, ControleDialogo* para) {
        if (de->indice < 0 || de->indice >= de->itens.size())
            return;
        para->itens.append(de->itens.takeAt(de->indice));
        de->indice = std::min(de->indice, int(de->itens.size()) - 1);
    };
    if (controle == u"listDisp" && evento == u"duploClique") {
        mover(disp, selec);
    } else if (controle == u"listSelec" && evento == u"duploClique") {
        mover(selec, disp);
    } else if (controle == u"sbUp" && evento == u"clique") {
        // Up swaps with the previous item and follows it; it does nothing at the top or with no
        // selection.
        if (selec->indice > 0 && selec->indice < selec->itens.size()) {
            selec->itens.swapItemsAt(selec->indice, selec->indice - 1);
            --selec->indice;
        }
    } else if (controle == u"sbDown" && evento == u"clique") {
        // Down needs a following item, so the last item or no selection does nothing.
        if (selec->indice >= 0 && selec->indice < selec->itens.size() - 1) {
            selec->itens.swapItemsAt(selec->indice, selec->indice + 1);
            ++selec->indice;
        }
    } else if (controle == u"sbOrdenarCamposDisp" && evento == u"clique") {
        // Only the available fields are sorted, in locale order; the chosen order is untouched.
        std::sort(disp->itens.begin(), disp->itens.end(),
                  [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    } else if (controle == u"cbListaDB" && evento == u"alteracao") {
        // The choices made for the dataset shown so far are kept before the lists change.
        gravarEscolhaDoDialogo();
        PreencherListasDialogo(p->controle(QStringLiteral("cbListaDB"))->texto);
    }
}

bool TdmFastReport::mostrarDialogos()
{
    // Pages are shown in definition order. Cancelling any page returns false at once, skipping the
    // remaining pages and the preview.
    for (PaginaDialogo& p : m_relatorio.definicao().dialogos) {
        // Only dpOrdenacao in "TD" mode gets the event handler, and its choice is saved after it
        // is accepted.
        const bool ordenacao = p.nome == u"dpOrdenacao" && m_modo == u"TD";
        JanelaDialogoRelatorio::Tratador tratador;
        if (ordenacao) {
            tratador = [this](const QString& c, const QString& e) { tratarEventoOrdenacao(c, e); };
        }
        JanelaDialogoRelatorio janela(p, tratador, m_dono);
        if (!m_ambiente.mostrarDialogo(janela))
            return false;
        if (ordenacao)
            gravarEscolhaDoDialogo();
    }
    return true;
}

QObject* TdmFastReport::acharDono(const QString& nome) const
{
    // An empty name gives null, so unnamed objects never match.
    if (nome.isEmpty())
        return nullptr;
    // Searched in order: top-level widgets, the owner's window, then the application object. The
    // first root that has the name, itself or among its descendants, wins.
    QList<QObject*> raizes;
    for (QWidget* w : QApplication::topLevelWidgets())
        raizes << w;
    if (m_dono)
        raizes << m_dono->window();
    raizes << QCoreApplication::instance();
    for (QObject* r : raizes) {
        if (!r)
            continue;
        if (r->objectName() == nome)
            return r;
        if (QObject* o = r->findChild<QObject*>(nome))
            return o;
    }
    return nullptr;
}

void TdmFastReport::DesligarDataSources()
{
    m_desligados.clear();
    if (!m_dono)
        return;
    // Names rather than pointers are recorded, so reattaching looks the objects up again. A
    // dataset is skipped when it is a master, has no parent, or cannot be found again under a
    // parent with that name.
    for (TDataSource* fonte : m_dono->findChildren<TDataSource*>()) {
        TNvClientDataSet* ds = fonte->DataSet();
        if (!ehClientDataSet(ds) || m_mestres.contains(ds->objectName()) || !ds->parent())
            continue;
        QObject* dono = acharDono(ds->parent()->objectName());
        if (!dono || !dono->findChild<TNvClientDataSet*>(ds->objectName()))
            continue;
        m_desligados.append({fonte->objectName(), ds->objectName(), ds->parent()->objectName()});
        fonte->SetDataSet(nullptr);
    }
}

void TdmFastReport::ReligarDataSources()
{
    // Datasets no longer found by name stay detached. An active dataset left at its end is moved
    // to the first record before its source is rebound.
    for (const DataSourceDesligado& d : m_desligados) {
        QObject* dono = acharDono(d.nomeDono);
        TNvClientDataSet* ds =
            dono ? dono->findChild<TNvClientDataSet*>(d.nomeClientDataSet) : nullptr;
        if (!ds)
            continue;
        if (ds->Active() && ds->Eof())
            ds->First();
        if (m_dono) {
            if (TDataSource* fonte = m_dono->findChild<TDataSource*>(d.nomeDataSource))
                fonte->SetDataSet(ds);
        }
    }
    // Cleared so that a second call does nothing.
    m_desligados.clear();
}

void TdmFastReport::RestaurarOrdenacao()
{
    // "TD" puts each active dataset back to its original index name, or else its original field
    // list, ignoring a failure on any one dataset. "OP" restores the saved field order only when
    // no named index is in use, and "SO" does nothing.
    if (m_modo == u"TD") {
        for (const LinhaOrdenacao& l : m_ordenacao) {
            TNvClientDataSet* ds = DataSetDoRelatorio(l.nomeDataset);
            if (!ds || !ds->Active())
                continue;
            try {
                if (!l.indiceOriginal.isEmpty())
                    ds->SetIndexName(l.indiceOriginal);
                else
                    ds->SetIndexFieldNames(l.ordemOriginal);
            } catch (...) {
                // one dataset that cannot go back does not keep the others from it
            }
        }
    } else if (m_modo == u"OP") {
        if (ehClientDataSet(DataSet) && DataSet->IndexName().isEmpty())
            DataSet->SetIndexFieldNames(m_ordemSalva);
    }
}

QString TdmFastReport::ExportarParaEmail(const PaginasPreparadas& paginas)
{
    const QString pasta = pastaNovaParaEmail();
    const QString pdf = pasta + QStringLiteral("/export.pdf");
    const QString html = pasta + QStringLiteral("/export.html");
    const OpcoesPdf opcoes{m_embutirFontes, Titulo};
    QString erro;
    // Off the window's thread: a long report must not freeze it.
    QThread* t = QThread::create([&] {
        try {
            exportarPdf(paginas, pdf, opcoes);
            exportarHtml(paginas, html);
        } catch (const std::exception& e) {
            erro = mensagemDeErro(e);
        }
    });
    QEventLoop espera;
    connect(t, &QThread::finished, &espera, &QEventLoop::quit);
    t->start();
    // Non-input events keep being processed while waiting, and wait() makes sure the thread has
    // fully ended before it is deleted.
    espera.exec(QEventLoop::ExcludeUserInputEvents);
    t->wait();
    delete t;
    // An export error is carried back in erro and rethrown on the calling thread.
    if (!erro.isEmpty())
        throw ErroRelatorio(erro);
    return pasta;
}

void TdmFastReport::EmailExportSendMail(const PaginasPreparadas& paginas)
{
    const QString pasta = ExportarParaEmail(paginas);
    const QString pdf = pasta + QStringLiteral("/export.pdf");
    // The program's own composer gets only the PDF; the HTML export is used just for the desktop
    // mail body.
    if (m_emailProprio) {
        if (!composerEmail())
            throw ErroRelatorio(
                QStringLiteral("A janela de e-mail do programa não está disponível."));
        composerEmail()(QStringLiteral("Enviar Relatório"), QStringLiteral("Relatório em Anexo..."),
                        pdf);
        return;
    }
    QFile arquivo(pasta + QStringLiteral("/export.html"));
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ErroRelatorio(QStringLiteral("Não foi possível ler \"%1\": %2")
                                .arg(arquivo.fileName(), arquivo.errorString()));
    QString corpo = QString::fromUtf8(arquivo.readAll());
    // An argument of more than 128 KiB cannot be passed to a program; the PDF carries it all.
    if (corpo.toUtf8().size() > 100 * 1024)
        corpo = QStringLiteral("Relatório em Anexo...");
    // The launch goes through the environment step, and a false result becomes ErroRelatorio.
    if (!m_ambiente.iniciarPrograma(QStringLiteral("xdg-email"), argumentosXdgEmail(corpo, pdf)))
        throw ErroRelatorio(
            QStringLiteral("Não foi possível abrir o programa de e-mail (xdg-email)."));
}

} // namespace zelt
