/*
 * Provides the ticket search window. The filters in the top controls go to PesquisarTickets in the
 * background, the results fill a colour-coded grid, and the grid's current row picks the ticket
 * that the details, notes and attachments dialogs show. Opening a ticket, saving a note or
 * uploading a file re-reads that ticket through AtualizarTicket, which merges it into m_tickets,
 * re-sorts the list and selects it again. Every request runs through a TrabalhoFundo whose busy
 * signal disables the action buttons, with a fresh ApiRedmine copied into each worker.
 */
#include "tickets/TfrmPesqRedmine.h"

#include "framework/Mensagens.h"
#include "framework/ServicoDialogos.h"
#include "tickets/ApiRedmine.h"
#include "tickets/ControlesTicket.h"
#include "tickets/DocumentoTicket.h"
#include "tickets/ErroTicket.h"
#include "tickets/TrabalhoFundo.h"
#include "widgets/AplicacaoZelt.h"
#include "widgets/ImagensPadrao.h"
#include "widgets/TNvButton.h"
#include "widgets/TNvPanelForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTableWidget>

#include <memory>

namespace zelt {

namespace {

// Each date field's minimum value; it is shown blank, and Filtros treats it as no bound.
const QDate kSemData(1900, 1, 1);

QDateEdit* campoData(const char* nome, QWidget* pai, int x, int y)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(QLatin1String(nome));
    d->setGeometry(x, y, 110, 23);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    // The first date stands for "none".
    d->setMinimumDate(kSemData);
    // QDateEdit shows the special text only when the date is at its minimum, and an empty text
    // turns the feature off, so a single space is what makes that date look blank.
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDate(kSemData);
    return d;
}

QString dataTexto(const QDateTime& d)
{
    // An invalid date gives an empty cell or field instead of a formatted text.
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

// Maps four status ids to fixed background colours. Any other id yields an invalid QColor, which
// mostrarLista reads as "keep the default look".
QColor corSituacao(int statusId)
{
    switch (statusId) {
    case 6:
        return QColor(251, 197, 187);
    case 5:
        return QColor(225, 225, 225);
    case 7:
        return QColor(255, 255, 196);
    case 3:
        return QColor(185, 255, 183);
    default:
        return {};
    }
}

// Passes an empty window path to the base, then builds the main layout and the three dialogs
// before wiring the busy signal.
TfrmPesqRedmine::TfrmPesqRedmine(QWidget* dono, const QString& nomeEmpresa, const QString& usuario,
                                 ConfiguracaoTickets configuracao)
    : TfMdiChild(dono, QString()), m_nomeEmpresa(nomeEmpresa), m_usuario(usuario),
      m_configuracao(std::move(configuracao)), m_trabalho(new TrabalhoFundo(this))
{
    setObjectName(QStringLiteral("frmPesqRedmine"));
    setWindowTitle(QStringLiteral("Consultar Ticket"));
    montarTela();
    montarDadosRedmine();
    montarAddNotas();
    montarAnexos();
    connect(m_trabalho, &TrabalhoFundo::ocupadoMudou, this, &TfrmPesqRedmine::ocupado);
}

TfrmPesqRedmine::~TfrmPesqRedmine() = default;

// Built by value on every call, so callers copy it into worker lambdas and the worker never reads
// the window's configuration.
ApiRedmine TfrmPesqRedmine::api() const
{
    return ApiRedmine(m_configuracao.urlRedmine, m_configuracao.chaveApi, m_configuracao.http);
}

void TfrmPesqRedmine::montarTela()
{
    setFixedSize(931, 387);
    grpFiltros = new QGroupBox(QStringLiteral(" Filtros "), this);
    grpFiltros->setObjectName(QStringLiteral("grpFiltros"));
    grpFiltros->setGeometry(8, 4, 915, 64);
    rotuloTicket(QStringLiteral("Ticket"), grpFiltros, 10, 16);
    ceIdRedmine = edicaoTicket("ceIdRedmine", grpFiltros, 10, 32, 70);
    // Only digits are accepted, up to nine, so toInt in Filtros stays within int range, and an
    // empty field gives 0.
    ceIdRedmine->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,9}")), ceIdRedmine));
    rotuloTicket(QStringLiteral("Data Criação Inicial"), grpFiltros, 90, 16);
    dtCriacaoIni = campoData("dtCriacaoIni", grpFiltros, 90, 32);
    dtCriacaoIni->setFixedWidth(120);
    rotuloTicket(QStringLiteral("Final"), grpFiltros, 220, 16);
    dtCriacaoFim = campoData("dtCriacaoFim", grpFiltros, 220, 32);
    rotuloTicket(QStringLiteral("Situação"), grpFiltros, 340, 16);
    cbSituacoes = new QComboBox(grpFiltros);
    cbSituacoes->setObjectName(QStringLiteral("cbSituacoes"));
    cbSituacoes->setGeometry(340, 32, 120, 23);
    // Each item keeps its label as text and its filter value as item data, which Filtros reads
    // back with currentData.
    for (const auto& [texto, valor] : situacoesPesquisa())
        cbSituacoes->addItem(texto, valor);
    cbAssuntoDescricao = new QComboBox(grpFiltros);
    cbAssuntoDescricao->setObjectName(QStringLiteral("cbAssuntoDescricao"));
    cbAssuntoDescricao->setGeometry(468, 32, 100, 23);
    // Index 1, "Descrição", makes Filtros search the description; index 0 searches the subject.
    cbAssuntoDescricao->addItems({QStringLiteral("Assunto"), QStringLiteral("Descrição")});
    edAssuntoDescricao = edicaoTicket("edAssuntoDescricao", grpFiltros, 574, 32, 242);
    btPesq = botaoTicket("btPesq", QStringLiteral("Pesquisar"), grpFiltros, 824, 31, 82);

    dbgRedmine = gradeTicket("dbgRedmine", this,
                             {QStringLiteral("Ticket"), QStringLiteral("Assunto"),
                              QStringLiteral("Status"), QStringLiteral("Data Criação"),
                              QStringLiteral("Data Atualização"), QStringLiteral("Sistema")},
                             {48, 395, 140, 92, 92, 107});
    dbgRedmine->setGeometry(8, 74, 915, 270);
    lbSituacao = new QLabel(this);
    lbSituacao->setObjectName(QStringLiteral("lbSituacao"));
    lbSituacao->setGeometry(8, 354, 500, 20);
    bitFechar = botaoImagemTicket("bitFechar", QStringLiteral("Fechar"), QStringLiteral("FECHAR"),
                                  this, 680, 352, 90);
    btAbrirDadosRedmine =
        botaoImagemTicket("btAbrirDadosRedmine", QStringLiteral("Abrir Dados Ticket"),
                          QStringLiteral("PESQUISAR"), this, 775, 352, 148);

    // Enter in the ticket field searches just like the button.
    connect(btPesq, &QPushButton::clicked, this, [this] { protegido([this] { btPesqClick(); }); });
    connect(ceIdRedmine, &QLineEdit::returnPressed, this,
            [this] { protegido([this] { btPesqClick(); }); });
    connect(bitFechar, &QPushButton::clicked, this,
            [this] { protegido([this] { bitFecharClick(); }); });
    connect(btAbrirDadosRedmine, &QPushButton::clicked, this,
            [this] { protegido([this] { btAbrirDadosRedmineClick(); }); });
    // A double-click on any cell opens the ticket of the grid's current row.
    connect(dbgRedmine, &QTableWidget::cellDoubleClicked, this,
            [this] { protegido([this] { dbgRedmineDblClick(); }); });
}

void TfrmPesqRedmine::montarDadosRedmine()
{
    auto* painel = new QWidget;
    painel->resize(897, 538);
    rotuloTicket(QStringLiteral("Ticket"), painel, 10, 8);
    edTicket = edicaoTicket("edTicket", painel, 10, 24, 80, true);
    rotuloTicket(QStringLiteral("Data Criação"), painel, 100, 8);
    edDataCriacao = edicaoTicket("edDataCriacao", painel, 100, 24, 100, true);
    rotuloTicket(QStringLiteral("Status"), painel, 210, 8);
    edStatus = edicaoTicket("edStatus", painel, 210, 24, 160, true);
    rotuloTicket(QStringLiteral("Sistema"), painel, 380, 8);
    edSistema = edicaoTicket("edSistema", painel, 380, 24, 120, true);
    rotuloTicket(QStringLiteral("Data Atualização"), painel, 510, 8);
    edDataAtualizacao = edicaoTicket("edDataAtualizacao", painel, 510, 24, 100, true);
    rotuloTicket(QStringLiteral("Assunto"), painel, 10, 52);
    edAssunto = edicaoTicket("edAssunto", painel, 10, 68, 877, true);
    rotuloTicket(QStringLiteral("Descrição"), painel, 10, 96);
    mmDescricao = new QPlainTextEdit(painel);
    mmDescricao->setObjectName(QStringLiteral("mmDescricao"));
    mmDescricao->setGeometry(10, 112, 877, 170);
    mmDescricao->setReadOnly(true);
    auto* grupo = new QGroupBox(QStringLiteral(" Mensagens / Observações "), painel);
    grupo->setObjectName(QStringLiteral("grpMensagens"));
    grupo->setGeometry(10, 288, 877, 206);
    dbgNotas = gradeTicket("dbgNotas", grupo,
                           {QStringLiteral("Usuário"), QStringLiteral("Data Criação")}, {150, 116});
    dbgNotas->setGeometry(8, 20, 290, 146);
    mmNota = new QPlainTextEdit(grupo);
    mmNota->setObjectName(QStringLiteral("mmNota"));
    mmNota->setGeometry(306, 20, 562, 146);
    mmNota->setReadOnly(true);
    btAddNotas = botaoTicket("btAddNotas", QStringLiteral("Adicionar Mensagem / Observação"), grupo,
                             8, 172, 260);
    btAnexos = botaoTicket("btAnexos", QStringLiteral("Anexos"), painel, 700, 504, 90);
    btFecharDadosRedmine =
        botaoTicket("btFecharDadosRedmine", QStringLiteral("Fechar"), painel, 797, 504, 90);
    pfDadosRedmine = dialogoTicket("pfDadosRedmine", painel, QStringLiteral("Dados Ticket"), this);
    // Each opening refills the details from the ticket of the current row.
    pfDadosRedmine->OnShow = [this] { mostrarTicket(); };
    // Moving to another note row shows that note's text in the pane beside it.
    connect(dbgNotas, &QTableWidget::currentCellChanged, this, [this] { mostrarNota(); });
    connect(btAddNotas, &QPushButton::clicked, this,
            [this] { protegido([this] { btAddNotasClick(); }); });
    connect(btAnexos, &QPushButton::clicked, this,
            [this] { protegido([this] { btAnexosClick(); }); });
    connect(btFecharDadosRedmine, &QPushButton::clicked, this,
            [this] { protegido([this] { btFecharDadosRedmineClick(); }); });
}

void TfrmPesqRedmine::montarAddNotas()
{
    auto* painel = new QWidget;
    painel->resize(757, 264);
    mmAddNotas = new QPlainTextEdit(painel);
    mmAddNotas->setObjectName(QStringLiteral("mmAddNotas"));
    mmAddNotas->setGeometry(10, 10, 737, 210);
    btGravarNota = botaoTicket("btGravarNota", QStringLiteral("Gravar Nota"), painel, 560, 230, 90);
    btFecharAddNotas =
        botaoTicket("btFecharAddNotas", QStringLiteral("Fechar"), painel, 657, 230, 90);
    pfAddNotas = dialogoTicket("pfAddNotas", painel, QStringLiteral("Adicionar Notas"), this);
    pfAddNotas->OnShow = [this] { pfAddNotasShow(); };
    // Closing is refused while a note is being saved, so the text stays in place until the outcome
    // is known.
    pfAddNotas->OnCloseQuery = [this] { return !m_trabalho->ocupado(); };
    connect(btGravarNota, &QPushButton::clicked, this,
            [this] { protegido([this] { btGravarNotaClick(); }); });
    connect(btFecharAddNotas, &QPushButton::clicked, this,
            [this] { protegido([this] { btFecharAddNotasClick(); }); });
}

void TfrmPesqRedmine::montarAnexos()
{
    auto* painel = new QWidget;
    painel->resize(585, 270);
    auto* grupo = new QGroupBox(QStringLiteral(" Anexos "), painel);
    grupo->setObjectName(QStringLiteral("grpAnexos"));
    grupo->setGeometry(10, 6, 565, 220);
    dbgAnexos = gradeTicket("dbgAnexos", grupo, {QStringLiteral("Nome Arquivo")}, {507});
    dbgAnexos->setGeometry(8, 20, 549, 192);
    btBaixarAnexo =
        botaoTicket("btBaixarAnexo", QStringLiteral("Download Arquivo"), painel, 250, 236, 130);
    btAddAnexo =
        botaoTicket("btAddAnexo", QStringLiteral("Adicionar Arquivo"), painel, 385, 236, 120);
    btFecharAnexos = botaoTicket("btFecharAnexos", QStringLiteral("Fechar"), painel, 510, 236, 65);
    pfAnexos = dialogoTicket("pfAnexos", painel, QStringLiteral("Anexos"), this);
    // Opening the attachments dialog also runs mostrarTicket, so its list matches the current row.
    pfAnexos->OnShow = [this] { mostrarTicket(); };
    pfAnexos->OnCloseQuery = [this] { return !m_trabalho->ocupado(); };
    connect(btBaixarAnexo, &QPushButton::clicked, this,
            [this] { protegido([this] { btBaixarAnexoClick(); }); });
    connect(btAddAnexo, &QPushButton::clicked, this,
            [this] { protegido([this] { btAddAnexoClick(); }); });
    connect(btFecharAnexos, &QPushButton::clicked, this,
            [this] { protegido([this] { btFecharAnexosClick(); }); });
}

void TfrmPesqRedmine::ocupado(bool sim)
{
    // One list enables or disables every action button together. The close buttons are not in it,
    // and each dialog's OnCloseQuery blocks closing while busy. The cast gives the braced list a
    // single pointer type.
    for (QPushButton* b : {btPesq, static_cast<QPushButton*>(btAbrirDadosRedmine), btAddNotas,
                           btGravarNota, btBaixarAnexo, btAddAnexo, btAnexos})
        b->setEnabled(!sim);
    if (!sim)
        lbSituacao->clear();
}

void TfrmPesqRedmine::FormShow()
{
    TfMdiChild::FormShow();
    // Later showings skip the reset and keep the chosen filters.
    if (m_mostrada)
        return;
    m_mostrada = true;
    // The base clears the fields when shown: the choices go back to their first items.
    cbSituacoes->setCurrentIndex(0);
    cbAssuntoDescricao->setCurrentIndex(0);
}

FiltrosTickets TfrmPesqRedmine::Filtros() const
{
    FiltrosTickets f;
    f.empresa = m_nomeEmpresa;
    f.usuario = m_usuario;
    // An empty field gives 0.
    f.ticket = ceIdRedmine->text().toInt();
    f.porDescricao = cbAssuntoDescricao->currentIndex() == 1;
    f.texto = edAssuntoDescricao->text();
    // A date bound is set only when the field was moved off kSemData; otherwise the filter has no
    // bound on that side.
    if (dtCriacaoIni->date() != kSemData)
        f.criacaoInicial = dtCriacaoIni->date();
    if (dtCriacaoFim->date() != kSemData)
        f.criacaoFinal = dtCriacaoFim->date();
    f.situacao = cbSituacoes->currentData().toString();
    return f;
}

const TicketRedmine* TfrmPesqRedmine::TicketAtual() const
{
    // The grid row indexes m_tickets directly, which holds because mostrarLista writes rows in
    // list order. The result is null with no current row or a row outside the list.
    const int linha = dbgRedmine->currentRow();
    return linha >= 0 && linha < m_tickets.size() ? &m_tickets.at(linha) : nullptr;
}

void TfrmPesqRedmine::btPesqClick()
{
    PesquisarTickets();
}

void TfrmPesqRedmine::PesquisarTickets()
{
    if (m_trabalho->ocupado())
        return;
    lbSituacao->setText(QStringLiteral("Pesquisando..."));
    auto resultado = std::make_shared<QList<TicketRedmine>>();
    const ApiRedmine a = api();
    const FiltrosTickets f = Filtros();
    // The result lives in a shared_ptr, so the worker fills it and the callback swaps it into
    // m_tickets only on success.
    m_trabalho->executar([a, f, resultado] { *resultado = zelt::PesquisarTickets(a, f); },
                         [this, resultado](const QString& erro) {
                             if (!erro.isEmpty()) {
                                 // The list of the last search that worked stays.
                                 relatarErroTicket(erro);
                                 return;
                             }
                             m_tickets = *resultado;
                             // After a new search the first ticket is selected, or nothing when
                             // the list is empty.
                             mostrarLista(m_tickets.isEmpty() ? 0 : m_tickets.first().id);
                         });
}

void TfrmPesqRedmine::mostrarLista(int idAtual)
{
    // One repaint for the whole list, not one per cell.
    dbgRedmine->setUpdatesEnabled(false);
    // The guard turns painting back on at every exit, even if a step throws.
    const auto religar = qScopeGuard([this] { dbgRedmine->setUpdatesEnabled(true); });
    // Resizing to the list drops the leftover rows of a longer earlier result; every cell then
    // gets a fresh item.
    dbgRedmine->setRowCount(int(m_tickets.size()));
    int atual = -1;
    for (int i = 0; i < m_tickets.size(); ++i) {
        const TicketRedmine& t = m_tickets.at(i);
        const QStringList valores{
            QString::number(t.id),    t.titulo,       t.statusDesc, dataTexto(t.criacao),
            dataTexto(t.atualizacao), t.cfSistemaDesc};
        const QColor fundo = corSituacao(t.statusId);
        for (int c = 0; c < valores.size(); ++c) {
            auto* item = new QTableWidgetItem(valores.at(c));
            // Coloured rows also get black text, whatever the palette's text colour is.
            if (fundo.isValid()) {
                item->setBackground(fundo);
                item->setForeground(Qt::black);
            }
            dbgRedmine->setItem(i, c, item);
        }
        // The row whose id equals idAtual is selected; without a match no row is selected here.
        if (t.id == idAtual)
            atual = i;
    }
    if (atual >= 0)
        dbgRedmine->selectRow(atual);
}

void TfrmPesqRedmine::dbgRedmineDblClick()
{
    btAbrirDadosRedmineClick();
}

void TfrmPesqRedmine::btAbrirDadosRedmineClick()
{
    const TicketRedmine* t = TicketAtual();
    // Without a current row, or while busy, the click is ignored.
    if (!t || m_trabalho->ocupado())
        return;
    // Notes and attachments are read when a ticket is opened.
    AtualizarTicket(t->id, [this] { pfDadosRedmine->Executar(); });
}

// Reads a single ticket with its details. It replaces every entry with that id or appends it,
// re-sorts, redraws with that ticket selected, refreshes the dialogs and only then runs depois.
// Example: with A (updated 10) before B (updated 12), reading A with update 15 gives B, A and
// selects row 1.
void TfrmPesqRedmine::AtualizarTicket(int id, std::function<void()> depois)
{
    lbSituacao->setText(QStringLiteral("Lendo o ticket %1...").arg(id));
    auto lido = std::make_shared<TicketRedmine>();
    const ApiRedmine a = api();
    m_trabalho->executar([a, id, lido] { *lido = LerTicket(a, id); },
                         [this, id, lido, depois](const QString& erro) {
                             // On error the list stays as it was and depois does not run, so the
                             // details dialog does not open.
                             if (!erro.isEmpty()) {
                                 relatarErroTicket(erro);
                                 return;
                             }
                             bool achou = false;
                             for (TicketRedmine& t : m_tickets)
                                 if (t.id == id) {
                                     t = *lido;
                                     achou = true;
                                 }
                             if (!achou)
                                 m_tickets.append(*lido);
                             // The stable sort by update time, then by id, places a ticket whose
                             // time changed, or one just appended, in order.
                             std::stable_sort(m_tickets.begin(), m_tickets.end(),
                                              [](const TicketRedmine& x, const TicketRedmine& y) {
                                                  return x.atualizacao != y.atualizacao
                                                             ? x.atualizacao < y.atualizacao
                                                             : x.id < y.id;
                                              });
                             mostrarLista(id);
                             mostrarTicket();
                             if (depois)
                                 depois();
                         });
}

void TfrmPesqRedmine::mostrarTicket()
{
    const TicketRedmine* t = TicketAtual();
    if (!t)
        return;
    edTicket->setText(QString::number(t->id));
    edDataCriacao->setText(dataTexto(t->criacao));
    edStatus->setText(t->statusDesc);
    edSistema->setText(t->cfSistemaDesc);
    edDataAtualizacao->setText(dataTexto(t->atualizacao));
    edAssunto->setText(t->titulo);
    mmDescricao->setPlainText(t->descricao);
    dbgNotas->setRowCount(int(t->notas.size()));
    for (int i = 0; i < t->notas.size(); ++i) {
        dbgNotas->setItem(i, 0, new QTableWidgetItem(t->notas.at(i).usuarioNome));
        dbgNotas->setItem(i, 1,
                          new QTableWidgetItem(t->notas.at(i).criacao.toString(
                              QStringLiteral("dd/MM/yyyy hh:mm:ss"))));
    }
    // The last note row is selected. mostrarNota is then called directly, so the pane is right
    // even when there are no notes and no selection signal fires.
    if (!t->notas.isEmpty())
        dbgNotas->selectRow(int(t->notas.size()) - 1);
    mostrarNota();
    dbgAnexos->setRowCount(int(t->anexos.size()));
    for (int i = 0; i < t->anexos.size(); ++i)
        dbgAnexos->setItem(i, 0, new QTableWidgetItem(t->anexos.at(i).nome));
    if (!t->anexos.isEmpty())
        dbgAnexos->selectRow(0);
}

void TfrmPesqRedmine::mostrarNota()
{
    const TicketRedmine* t = TicketAtual();
    const int linha = dbgNotas->currentRow();
    // A missing ticket or an out-of-range row leaves the pane empty.
    mmNota->setPlainText(t && linha >= 0 && linha < t->notas.size() ? t->notas.at(linha).descricao
                                                                    : QString());
}

void TfrmPesqRedmine::btFecharDadosRedmineClick()
{
    pfDadosRedmine->Fechar();
}

void TfrmPesqRedmine::btAddNotasClick()
{
    pfAddNotas->Executar();
}

void TfrmPesqRedmine::pfAddNotasShow()
{
    mmAddNotas->clear();
    mmAddNotas->setFocus();
}

void TfrmPesqRedmine::btGravarNotaClick()
{
    if (m_trabalho->ocupado())
        return;
    const TicketRedmine* t = TicketAtual();
    // The current grid row decides which ticket receives the note.
    if (!t) {
        Alerta(QStringLiteral("Pesquise o Ticket antes de Adicionar as Notas."));
        return;
    }
    if (mmAddNotas->toPlainText().trimmed().isEmpty()) {
        Alerta(QStringLiteral("Informe a Descrição da Nota."));
        return;
    }
    const int id = t->id;
    // The request body is built on the window's thread from the dialog text before the worker
    // starts.
    const QByteArray documento = montarDocumentoNota(mmAddNotas->toPlainText());
    const ApiRedmine a = api();
    lbSituacao->setText(QStringLiteral("Gravando a nota..."));
    m_trabalho->executar(
        [a, id, documento] { a.alterar(QStringLiteral("/issues/%1.json").arg(id), documento); },
        [this, id](const QString& erro) {
            if (!erro.isEmpty()) {
                // Said, not swallowed; the dialog keeps the text.
                relatarErroTicket(erro);
                return;
            }
            // Success closes the dialog and re-reads the ticket, so the new note appears in the
            // details.
            pfAddNotas->Fechar();
            AtualizarTicket(id);
        });
}

void TfrmPesqRedmine::btFecharAddNotasClick()
{
    pfAddNotas->Fechar();
}

void TfrmPesqRedmine::btAnexosClick()
{
    pfAnexos->Executar();
}

void TfrmPesqRedmine::btBaixarAnexoClick()
{
    const TicketRedmine* t = TicketAtual();
    const int linha = dbgAnexos->currentRow();
    if (!t || linha < 0 || linha >= t->anexos.size() || m_trabalho->ocupado())
        return;
    const AnexoTicket anexo = t->anexos.at(linha);
    PedidoArquivo pedido;
    pedido.titulo = QStringLiteral("Salvar Anexo");
    pedido.salvar = true;
    // The attachment's name goes in as the dialog's starting path, so it is offered as the file
    // name.
    pedido.pastaInicial = anexo.nome;
    const QString destino = ServicoDialogos::atual().escolherArquivo(pedido);
    // An empty path means the user cancelled, and nothing is downloaded.
    if (destino.isEmpty())
        return;
    const ApiRedmine a = api();
    lbSituacao->setText(QStringLiteral("Baixando %1...").arg(anexo.nome));
    m_trabalho->executar(
        [a, anexo, destino] {
            const QByteArray bytes = a.baixar(anexo.url, QStringLiteral("Download Arquivo"));
            QSaveFile f(destino);
            // QSaveFile writes to a temporary file and replaces the target only on commit, so an
            // open failure, a short write or a failed commit leaves any existing file untouched.
            // It throws ErroTicket with the file's error text, which the callback reports.
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
                throw ErroTicket(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                     .arg(destino, f.errorString()));
        },
        [destino](const QString& erro) {
            if (!erro.isEmpty())
                relatarErroTicket(erro);
            else
                Informacao(QStringLiteral("Arquivo salvo em \"%1\".").arg(destino));
        });
}

void TfrmPesqRedmine::btAddAnexoClick()
{
    const TicketRedmine* t = TicketAtual();
    if (!t || m_trabalho->ocupado())
        return;
    PedidoArquivo pedido;
    pedido.titulo = QStringLiteral("Adicionar Arquivo");
    const QString caminho = ServicoDialogos::atual().escolherArquivo(pedido);
    if (caminho.isEmpty())
        return;
    const QString nome = NomeAnexo(caminho);
    // A name already present among the ticket's attachments, compared exactly, stops the upload
    // before any request.
    for (const AnexoTicket& a : t->anexos)
        if (a.nome == nome) {
            Alerta(QStringLiteral("Já existe um Anexo com esse Nome de Arquivo."));
            return;
        }
    const int id = t->id;
    const ApiRedmine a = api();
    lbSituacao->setText(QStringLiteral("Enviando %1...").arg(nome));
    m_trabalho->executar(
        [a, id, caminho, nome] {
            // Upload and attachment run in the same worker. If either fails, the error is reported
            // and the ticket is not re-read.
            AnexoEnvio anexo{caminho, nome, a.enviarArquivo(caminho, nome)};
            a.alterar(QStringLiteral("/issues/%1.json").arg(id), montarDocumentoAnexos({anexo}));
        },
        [this, id](const QString& erro) {
            if (!erro.isEmpty()) {
                relatarErroTicket(erro);
                return;
            }
            // Re-reading the ticket brings the new file into the attachments list.
            AtualizarTicket(id);
        });
}

void TfrmPesqRedmine::btFecharAnexosClick()
{
    pfAnexos->Fechar();
}

void TfrmPesqRedmine::bitFecharClick()
{
    close();
}

} // namespace zelt
