/*
 * Builds the "Enviar Email" window. It has a recipients tab backed by an in-memory dataset of
 * distinct addresses, a message tab, and a separate send dialog built on its own panel. Recipients
 * come from a search per kind, from every address of a kind's table, or from typing, and each must
 * pass address analysis first. EnviarEmails checks the inputs, prepararPedido assembles the
 * request and chooses Gmail, the desktop mail system or SMTP, and EnvioEmails runs it. The
 * worker's linha signal feeds the log, and terminado ends the send in envioTerminou, which
 * restores the buttons and reports. While a send runs, both the window and the dialog refuse to
 * close.
 */
#include "email/TfrmEnviarEmailPadrao.h"

#include "config/Segredos.h"
#include "config/TSistema.h"
#include "data/ModeloClientDataSet.h"
#include "data/TCampo.h"
#include "data/TFieldDefs.h"
#include "data/TNvClientDataSet.h"
#include "data/TNvSQLQuery.h"
#include "email/EditorHtml.h"
#include "email/EnderecoEmail.h"
#include "framework/Mensagens.h"
#include "framework/ServicoDialogos.h"
#include "widgets/ImagensPadrao.h"
#include "widgets/TNvButton.h"
#include "widgets/TNvPanelForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace zelt {

namespace {

// Kept as a constant because restaurarBotaoEnviar must put back the exact text that EnviarEmails
// replaces with "Aguarde...".
const QString kTextoEnviar = QStringLiteral("Enviar Emails");

// Maps a kind to a query whose single column is aliased EMAIL. An unknown kind gives an empty
// string, which AdicionarTodos takes as nothing to add. Blank values the query returns are skipped
// there.
QString consultaDoTipo(const QString& tipo)
{
    if (tipo == QStringLiteral("Cliente"))
        return QStringLiteral(
            "select EMAIL_CL EMAIL from CLIENTE where (EMAIL_CL is not null) or (EMAIL_CL <> '')");
    if (tipo == QStringLiteral("Fornecedor"))
        return QStringLiteral(
            "select E_MAIL EMAIL from FORNECEDOR where (E_MAIL is not null) or (E_MAIL <> '')");
    if (tipo == QStringLiteral("Representante"))
        return QStringLiteral("select EMAIL_RE EMAIL from REPRESENTANTE where (EMAIL_RE is not "
                              "null) or (EMAIL_RE <> '')");
    return {};
}

// The refresh token of the Gmail API: a credential, so it lives in Segredos.ini.
QString refreshTokenGmail()
{
    // Trimmed, so a value that holds only whitespace counts as no token, and the transport then
    // falls back to SMTP or the desktop mail system.
    return Segredos::valor(QStringLiteral("Gmail"), QStringLiteral("REFRESH_TOKEN")).trimmed();
}

} // namespace

TfrmEnviarEmailPadrao::TfrmEnviarEmailPadrao(QWidget* dono, const QString& caminhoTela)
    : TfMdiChild(dono, caminhoTela), m_cdsEnderecos(new TNvClientDataSet(this)),
      m_cdsOutlook(new TNvClientDataSet(this)), m_envio(new EnvioEmails(this))
{
    setObjectName(QStringLiteral("frmEnviarEmailPadrao"));
    setWindowTitle(QStringLiteral("Enviar Email"));
    resize(680, 520);

    m_cdsEnderecos->setObjectName(QStringLiteral("cdsEnderecos"));
    // ENDERECO is the key that both adding paths check with Locate before each Append, which keeps
    // each address in the list at most once.
    m_cdsEnderecos->FieldDefs().Add(QStringLiteral("ENDERECO"), TipoCampo::String, 100);
    m_cdsEnderecos->FieldDefs().Add(QStringLiteral("TIPO"), TipoCampo::String, 50);
    m_cdsEnderecos->CreateDataSet();
    // The grid's selection handler maps grid row r to record r+1, so the model and the dataset
    // have to present the records in the same order, here the order of this index.
    m_cdsEnderecos->SetIndexFieldNames(QStringLiteral("ENDERECO"));
    m_cdsEnderecos->FieldByName(QStringLiteral("ENDERECO"))
        ->SetDisplayLabel(QStringLiteral("Endereço"));
    m_cdsEnderecos->FieldByName(QStringLiteral("TIPO"))->SetDisplayLabel(QStringLiteral("Tipo"));

    m_cdsOutlook->setObjectName(QStringLiteral("cdsOutlook"));
    // Refilled by prepararPedido for each desktop-mail send, one row per recipient; these field
    // names are the ones TOleOutLook is told to read.
    m_cdsOutlook->FieldDefs().Add(QStringLiteral("DESTINO"), TipoCampo::String, 255);
    m_cdsOutlook->FieldDefs().Add(QStringLiteral("ASSUNTO"), TipoCampo::String, 255);
    m_cdsOutlook->FieldDefs().Add(QStringLiteral("MENSAGEM"), TipoCampo::Memo);
    m_cdsOutlook->FieldDefs().Add(QStringLiteral("ANEXO"), TipoCampo::String, 255);
    m_cdsOutlook->CreateDataSet();

    // The default search dialog works on the main connection. clicarBotaoTipo adds an address only
    // when this returns a value, and tests can replace the function.
    pesquisar = [this](const DefinicaoPesquisa& definicao) -> std::optional<QString> {
        PesquisaEmail pesquisa(definicao, SistemaAtual().ConexaoPrincipal, this);
        return pesquisa.escolher();
    };

    pcPrincipal = new QTabWidget(this);
    pcPrincipal->setObjectName(QStringLiteral("pcPrincipal"));
    auto* abaPara = new QWidget(pcPrincipal);
    abaPara->setObjectName(QStringLiteral("tsEnviarPara"));
    auto* abaEmail = new QWidget(pcPrincipal);
    abaEmail->setObjectName(QStringLiteral("tsEmail"));
    montarAbaEnviarPara(abaPara);
    montarAbaEmail(abaEmail);
    pcPrincipal->addTab(abaPara, QStringLiteral("Enviar Para"));
    pcPrincipal->addTab(abaEmail, QStringLiteral("Email"));
    pcPrincipal->setCurrentIndex(0);

    btFechar = new TNvButton(QStringLiteral("Fechar"), &imPadrao(), QStringLiteral("FECHAR"), this);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    connect(btFechar, &QPushButton::clicked, this, [this] { FecharComResultado(0); });

    auto* rodape = new QHBoxLayout;
    rodape->addStretch(1);
    rodape->addWidget(btFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcPrincipal, 1);
    layout->addLayout(rodape);

    // Built after the main layout. The panel is first parented to this window and is then handed
    // to pfEnvio, which shows it as a dialog.
    montarPainelEnvio();

    // Each log line the worker emits is appended as it arrives; terminado closes the send in
    // envioTerminou.
    connect(m_envio, &EnvioEmails::linha, this, &TfrmEnviarEmailPadrao::RegistrarLog);
    connect(m_envio, &EnvioEmails::terminado, this, &TfrmEnviarEmailPadrao::envioTerminou);
}

TfrmEnviarEmailPadrao::~TfrmEnviarEmailPadrao()
{
    // The panel lives in the panel form's own dialog; it goes with it.
    delete pfEnvio;
}

void TfrmEnviarEmailPadrao::montarAbaEnviarPara(QWidget* aba)
{
    const auto botao = [aba](const QString& nome, const QString& texto) {
        auto* b = new QPushButton(texto, aba);
        b->setObjectName(nome);
        return b;
    };
    btCliente = botao(QStringLiteral("btCliente"), QStringLiteral("Cliente"));
    btFornecedor = botao(QStringLiteral("btFornecedor"), QStringLiteral("Fornecedor"));
    btRepresentante = botao(QStringLiteral("btRepresentante"), QStringLiteral("Representante"));
    btManual = botao(QStringLiteral("btManual"), QStringLiteral("Manual"));
    btExcluirEndereco = botao(QStringLiteral("btExcluirEndereco"), QStringLiteral("Remover Endereço"));
    cbSomenteComEmail = new QCheckBox(QStringLiteral("Selecionar Todos com Endereço de Email"), aba);
    cbSomenteComEmail->setObjectName(QStringLiteral("cbSomenteComEmail"));

    m_modeloEnderecos = new ModeloClientDataSet(m_cdsEnderecos, this);
    DBGrid1 = new QTableView(aba);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_modeloEnderecos);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    // The widths follow the field order: column 0 is ENDERECO and column 1 is TIPO.
    DBGrid1->setColumnWidth(0, 479);
    DBGrid1->setColumnWidth(1, 114);
    // Keeps the dataset's current record on the highlighted grid row, so "Remover Endereço"
    // deletes what the user sees selected. Grid rows start at 0 while record numbers start at 1.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) {
                if (atual.isValid())
                    m_cdsEnderecos->SetRecNo(atual.row() + 1);
            });

    // The three kind buttons share clicarBotaoTipo, which adds every address of the kind or opens
    // that kind's search, depending on the checkbox.
    connect(btCliente, &QPushButton::clicked, this,
            [this] { protegido([this] { clicarBotaoTipo(QStringLiteral("Cliente")); }); });
    connect(btFornecedor, &QPushButton::clicked, this,
            [this] { protegido([this] { clicarBotaoTipo(QStringLiteral("Fornecedor")); }); });
    connect(btRepresentante, &QPushButton::clicked, this,
            [this] { protegido([this] { clicarBotaoTipo(QStringLiteral("Representante")); }); });
    connect(btManual, &QPushButton::clicked, this, [this] { protegido([this] { btManualClick(); }); });
    connect(btExcluirEndereco, &QPushButton::clicked, this,
            [this] { protegido([this] { btExcluirEnderecoClick(); }); });

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btCliente);
    botoes->addWidget(btFornecedor);
    botoes->addWidget(btRepresentante);
    botoes->addWidget(btManual);
    botoes->addStretch(1);
    botoes->addWidget(btExcluirEndereco);
    auto* layout = new QVBoxLayout(aba);
    layout->addLayout(botoes);
    layout->addWidget(cbSomenteComEmail);
    layout->addWidget(DBGrid1, 1);
}

void TfrmEnviarEmailPadrao::montarAbaEmail(QWidget* aba)
{
    edAssunto = new QLineEdit(aba);
    edAssunto->setObjectName(QStringLiteral("edAssunto"));
    editor = new EditorHtml(aba);
    editor->setObjectName(QStringLiteral("editor"));

    auto* grupoAnexo = new QGroupBox(QStringLiteral("Anexo"), aba);
    feArquivo = new QLineEdit(grupoAnexo);
    feArquivo->setObjectName(QStringLiteral("feArquivo"));
    QAction* procurar = feArquivo->addAction(QIcon(QStringLiteral(":/widgets/imagens/anexo.png")),
                                             QLineEdit::TrailingPosition);
    procurar->setToolTip(QStringLiteral("Escolher o arquivo anexo"));
    connect(procurar, &QAction::triggered, this, [this] {
        PedidoArquivo pedido;
        pedido.titulo = QStringLiteral("Anexo");
        // Quotes are stripped so that a quoted path still gives its folder as the dialog's
        // starting point. An empty answer from the dialog leaves the field unchanged.
        pedido.pastaInicial = QFileInfo(feArquivo->text().remove(u'"')).absolutePath();
        const QString arquivo = ServicoDialogos::atual().escolherArquivo(pedido);
        if (!arquivo.isEmpty())
            feArquivo->setText(arquivo);
    });
    (new QHBoxLayout(grupoAnexo))->addWidget(feArquivo);

    btEnviarEmail = new QPushButton(QStringLiteral("Enviar Email"), aba);
    btEnviarEmail->setObjectName(QStringLiteral("btEnviarEmail"));
    // Only opens the send dialog; sending starts from that dialog's own button.
    connect(btEnviarEmail, &QPushButton::clicked, this, [this] { MostrarEnvio(); });

    auto* layout = new QVBoxLayout(aba);
    layout->addWidget(new QLabel(QStringLiteral("Assunto"), aba));
    layout->addWidget(edAssunto);
    layout->addWidget(new QLabel(QStringLiteral("Mensagem:"), aba));
    layout->addWidget(editor, 1);
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(grupoAnexo, 1);
    baixo->addWidget(btEnviarEmail, 0, Qt::AlignBottom);
    layout->addLayout(baixo);
}

void TfrmEnviarEmailPadrao::montarPainelEnvio()
{
    pnEnvio = new QWidget(this);
    pnEnvio->setObjectName(QStringLiteral("pnEnvio"));
    auto* forma = new QGroupBox(QStringLiteral(" Forma de envio "), pnEnvio);
    rbSmtp = new QRadioButton(QStringLiteral("Enviar direto via SMTP"), forma);
    rbSmtp->setObjectName(QStringLiteral("rbSmtp"));
    // The choice matters only when no Gmail refresh token is stored, because prepararPedido checks
    // the token before it looks at the radio buttons.
    rbSmtp->setChecked(true);
    rbOutlook = new QRadioButton(QStringLiteral("Enviar para o Microsoft Outlook"), forma);
    rbOutlook->setObjectName(QStringLiteral("rbOutlook"));
    // In prepararPedido this option selects TransporteEmail::Sendmail and fills the outbox
    // dataset.
    rbOutlook->setToolTip(QStringLiteral("Entrega pelo programa de e-mail do sistema (sendmail)."));
    auto* layoutForma = new QVBoxLayout(forma);
    layoutForma->addWidget(rbSmtp);
    layoutForma->addWidget(rbOutlook);

    edSenha = new QLineEdit(pnEnvio);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setEchoMode(QLineEdit::Password);
    btnEnviar = new QPushButton(kTextoEnviar, pnEnvio);
    btnEnviar->setObjectName(QStringLiteral("btnEnviar"));
    btnCancelarEnvio = new QPushButton(QStringLiteral("Cancelar Envio"), pnEnvio);
    btnCancelarEnvio->setObjectName(QStringLiteral("btnCancelarEnvio"));
    btnCancelarEnvio->setEnabled(false);
    auto* grupoLog = new QGroupBox(QStringLiteral("Log"), pnEnvio);
    mmLog = new QPlainTextEdit(grupoLog);
    mmLog->setObjectName(QStringLiteral("mmLog"));
    mmLog->setReadOnly(true);
    (new QVBoxLayout(grupoLog))->addWidget(mmLog);
    btnFecharEnvio = new QPushButton(QStringLiteral("Fechar"), pnEnvio);
    btnFecharEnvio->setObjectName(QStringLiteral("btnFecharEnvio"));

    auto* senha = new QHBoxLayout;
    senha->addWidget(new QLabel(QStringLiteral("Senha do SMTP"), pnEnvio));
    senha->addWidget(edSenha, 1);
    auto* acoes = new QHBoxLayout;
    acoes->addWidget(btnEnviar);
    acoes->addWidget(btnCancelarEnvio);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch(1);
    rodape->addWidget(btnFecharEnvio);
    auto* layout = new QVBoxLayout(pnEnvio);
    layout->addWidget(forma);
    layout->addLayout(senha);
    layout->addLayout(acoes);
    layout->addWidget(grupoLog, 1);
    layout->addLayout(rodape);

    // Created without a parent, which is why the destructor deletes it.
    pfEnvio = new TNvPanelForm;
    pfEnvio->SetName(QStringLiteral("pfEnvio"));
    pfEnvio->FormConfig = TFormConfig::dialogoCentralizado(QStringLiteral("Envio de Email"));
    pfEnvio->FormWidth = 368;
    pfEnvio->FormHeight = 374;
    pfEnvio->SetPanel(pnEnvio);
    // A send under way is cancelled, and the dialog stays until it has stopped: closing it must
    // not leave messages going out unseen.
    pfEnvio->OnCloseQuery = [this] {
        if (!enviando())
            return true;
        // Confirming only asks the worker to stop; the dialog still refuses to close until
        // enviando() turns false.
        if (Confirmacao(QStringLiteral("Há um envio em andamento. Cancelar o envio?")))
            m_envio->cancelar();
        return false;
    };

    connect(btnEnviar, &QPushButton::clicked, this, [this] { protegido([this] { EnviarEmails(); }); });
    // Cancellation takes effect between recipients. The button is disabled at once so the request
    // is not repeated, and the log says the current e-mail still goes out.
    connect(btnCancelarEnvio, &QPushButton::clicked, this, [this] {
        m_envio->cancelar();
        btnCancelarEnvio->setEnabled(false);
        RegistrarLog(QStringLiteral("   Cancelando: o envio para depois do email em andamento."));
    });
    connect(btnFecharEnvio, &QPushButton::clicked, this, [this] { pfEnvio->Fechar(0); });
}

void TfrmEnviarEmailPadrao::FormShow()
{
    // The stored password is reloaded on each show and replaces whatever was typed in the box
    // before.
    TfMdiChild::FormShow();
    // The stored SMTP password is shown (masked) in the password box.
    edSenha->setText(Segredos::valor(QStringLiteral("Email"), QStringLiteral("SENHA_SMTP")));
}

void TfrmEnviarEmailPadrao::closeEvent(QCloseEvent* evento)
{
    // The same rule as the send dialog, but here the window only warns and stays open; the send
    // itself is not cancelled.
    if (enviando()) {
        Alerta(QStringLiteral("Aguarde o fim do envio dos emails."));
        evento->ignore();
        return;
    }
    TfMdiChild::closeEvent(evento);
}

void TfrmEnviarEmailPadrao::DefinirCorpoHtml(const QString& html)
{
    editor->DefinirHtml(html);
}

QString TfrmEnviarEmailPadrao::ObterCorpoHtml() const
{
    return editor->CorpoHtml();
}

// Duplicates are detected on the analysed form, so two spellings that analyse to the same address
// are stored once. Only a refused address shows an alert; a blank or duplicate address returns
// false silently.
bool TfrmEnviarEmailPadrao::AdicionarEndereco(const QString& endereco, const QString& tipo)
{
    if (endereco.trimmed().isEmpty())
        return false;
    const EnderecoAnalisado analisado = analisarEnderecoEmail(endereco);
    if (!analisado.valido()) {
        Alerta(analisado.erro);
        return false;
    }
    if (m_cdsEnderecos->Locate(QStringLiteral("ENDERECO"), analisado.endereco))
        return false;
    m_cdsEnderecos->Append();
    m_cdsEnderecos->FieldByName(QStringLiteral("ENDERECO"))->SetAsString(analisado.endereco);
    m_cdsEnderecos->FieldByName(QStringLiteral("TIPO"))->SetAsString(tipo);
    m_cdsEnderecos->Post();
    return true;
}

// Unlike AdicionarEndereco, this does not alert for each invalid address. The invalid ones are
// gathered and reported once at the end, listing at most 20; for example, 25 invalid addresses
// give "25 endereço(s)..." followed by the first 20.
void TfrmEnviarEmailPadrao::AdicionarTodos(const QString& tipo)
{
    const QString sql = consultaDoTipo(tipo);
    if (sql.isEmpty())
        return;
    TNvSQLQuery consulta;
    consulta.SetSQLConnection(SistemaAtual().ConexaoPrincipal);
    consulta.SetSQL(sql);
    consulta.Open(true);
    QSqlQuery& q = consulta.Consulta();
    QStringList invalidos;
    while (q.next()) {
        const QString email = q.value(0).toString();
        // Blank values are skipped silently; they are neither added nor counted as invalid.
        if (email.trimmed().isEmpty())
            continue;
        const EnderecoAnalisado analisado = analisarEnderecoEmail(email);
        if (!analisado.valido()) {
            invalidos << email.trimmed();
            continue;
        }
        if (!m_cdsEnderecos->Locate(QStringLiteral("ENDERECO"), analisado.endereco)) {
            m_cdsEnderecos->Append();
            m_cdsEnderecos->FieldByName(QStringLiteral("ENDERECO"))->SetAsString(analisado.endereco);
            m_cdsEnderecos->FieldByName(QStringLiteral("TIPO"))->SetAsString(tipo);
            m_cdsEnderecos->Post();
        }
    }
    consulta.Close();
    // Returns the grid to the first record and unchecks the box, so the next kind button opens a
    // search unless the box is checked again.
    m_cdsEnderecos->First();
    cbSomenteComEmail->setChecked(false);
    if (!invalidos.isEmpty())
        Alerta(QStringLiteral("%1 endereço(s) de email inválido(s) não foram incluídos:\n%2")
                   .arg(invalidos.size())
                   .arg(invalidos.mid(0, 20).join(QStringLiteral("\n"))));
}

void TfrmEnviarEmailPadrao::clicarBotaoTipo(const QString& tipo)
{
    if (cbSomenteComEmail->isChecked()) {
        AdicionarTodos(tipo);
        return;
    }
    // Any kind other than "Cliente" or "Fornecedor" opens the representatives search.
    const DefinicaoPesquisa definicao = tipo == QStringLiteral("Cliente")
                                            ? DefinicaoPesquisa::clientes()
                                        : tipo == QStringLiteral("Fornecedor")
                                            ? DefinicaoPesquisa::fornecedores()
                                            : DefinicaoPesquisa::representantes();
    // With pesquisar unset, nothing is searched and nothing is added.
    const std::optional<QString> escolhido = pesquisar ? pesquisar(definicao) : std::nullopt;
    if (escolhido)
        AdicionarEndereco(*escolhido, tipo);
}

void TfrmEnviarEmailPadrao::btManualClick()
{
    const std::optional<QString> texto = ServicoDialogos::atual().entradaTexto(
        QStringLiteral("Digite o Email"), QStringLiteral("Email"), QString(), false);
    // A cancelled dialog or empty text adds nothing; a typed address is stored with the kind
    // "Manual".
    if (texto && !texto->isEmpty())
        AdicionarEndereco(*texto, QStringLiteral("Manual"));
}

void TfrmEnviarEmailPadrao::btExcluirEnderecoClick()
{
    // Deletes the current record, which the grid's selection handler keeps on the highlighted row;
    // an empty list is left alone.
    if (!m_cdsEnderecos->IsEmpty())
        m_cdsEnderecos->Delete();
}

void TfrmEnviarEmailPadrao::RegistrarLog(const QString& linha)
{
    mmLog->appendPlainText(linha);
}

bool TfrmEnviarEmailPadrao::enviando() const
{
    // Asks the worker whether it is running. Used to refuse a second send and to hold both the
    // window and the send dialog open.
    return m_envio->emExecucao();
}

void TfrmEnviarEmailPadrao::MostrarEnvio()
{
    pfEnvio->Executar();
}

int TfrmEnviarEmailPadrao::ExibirModal()
{
    return ShowModal();
}

// Returns nullopt, after an alert, when a header value is invalid or the attachment file is
// missing. Otherwise it returns a request holding the recipients in the list's order. The refresh
// token decides the transport first, then the desktop-mail radio button, and SMTP otherwise.
std::optional<PedidoEnvioEmails> TfrmEnviarEmailPadrao::prepararPedido()
{
    TSistema& sistema = SistemaAtual();
    PedidoEnvioEmails pedido;
    pedido.assunto = edAssunto->text();
    pedido.html = ObterCorpoHtml();
    pedido.anexo = feArquivo->text();
    pedido.refreshToken = refreshTokenGmail();

    // The sender's name and address come from the SMTP group whatever the transport.
    pedido.nomeRemetente = sistema.LerParametro(GrupoSmtp, QStringLiteral("NOME_REMETENTE"));
    pedido.emailRemetente = sistema.LerParametro(GrupoSmtp, QStringLiteral("EMAIL_REMETENTE"));
    // The first field that motivoCabecalhoInvalido reports stops the request with its reason; the
    // fields after it are not checked.
    for (const auto& [campo, valor] :
         {std::pair{QStringLiteral("Assunto"), pedido.assunto},
          std::pair{QStringLiteral("NOME_REMETENTE"), pedido.nomeRemetente},
          std::pair{QStringLiteral("EMAIL_REMETENTE"), pedido.emailRemetente}}) {
        const QString motivo = motivoCabecalhoInvalido(campo, valor);
        if (!motivo.isEmpty()) {
            Alerta(motivo);
            return std::nullopt;
        }
    }
    // Only a copy is cleaned for the check: pedido.anexo keeps the typed text. For example,
    // "\"/tmp/a b.pdf\"" is checked as /tmp/a b.pdf but is sent with its quotes.
    QString anexo = pedido.anexo;
    anexo.remove(u'"');
    anexo = anexo.trimmed();
    if (!anexo.isEmpty() && !QFileInfo(anexo).isFile()) {
        Alerta(QStringLiteral("O arquivo anexo não foi encontrado: %1").arg(anexo));
        return std::nullopt;
    }

    // The recipients are collected in the dataset's index order, which is by address.
    m_cdsEnderecos->First();
    while (!m_cdsEnderecos->Eof()) {
        pedido.destinatarios << m_cdsEnderecos->FieldByName(QStringLiteral("ENDERECO"))->AsString();
        m_cdsEnderecos->Next();
    }

    // A stored refresh token takes precedence over the radio buttons, so with a token either
    // option sends through Gmail.
    if (!pedido.refreshToken.isEmpty()) {
        pedido.transporte = TransporteEmail::Gmail;
        pedido.gmail = ConfiguracaoGmail::dosArquivos();
    } else if (rbOutlook->isChecked()) {
        pedido.transporte = TransporteEmail::Sendmail;
        pedido.sendmail = ConfiguracaoSendmail::dosArquivos();
        // Deleting from the first row until the dataset is empty clears the rows left by an
        // earlier send.
        while (!m_cdsOutlook->IsEmpty()) {
            m_cdsOutlook->First();
            m_cdsOutlook->Delete();
        }
        for (const QString& destino : pedido.destinatarios) {
            m_cdsOutlook->Append();
            m_cdsOutlook->FieldByName(QStringLiteral("DESTINO"))->SetAsString(destino);
            m_cdsOutlook->FieldByName(QStringLiteral("ASSUNTO"))->SetAsString(pedido.assunto);
            m_cdsOutlook->FieldByName(QStringLiteral("MENSAGEM"))->SetAsString(pedido.html);
            // ANEXO gets the raw text. TOleOutLook splits it on ";", and the loop below strips
            // quotes from each resulting path.
            m_cdsOutlook->FieldByName(QStringLiteral("ANEXO"))->SetAsString(pedido.anexo);
            m_cdsOutlook->Post();
        }
        TOleOutLook outlook;
        outlook.Lista = m_cdsOutlook;
        outlook.CampoDestinatario = QStringLiteral("DESTINO");
        outlook.CampoAssunto = QStringLiteral("ASSUNTO");
        outlook.CampoCorpo = QStringLiteral("MENSAGEM");
        outlook.CampoAnexo = QStringLiteral("ANEXO");
        // LerLista throws if a field is missing; EnviarEmails catches that only to restore the
        // send button, then rethrows.
        pedido.caixaSaida = outlook.LerLista();
        for (LinhaCaixaSaida& linha : pedido.caixaSaida)
            for (QString& caminho : linha.anexos)
                caminho.remove(u'"');
        m_linhasOutlook = int(pedido.caixaSaida.size());
    } else {
        pedido.transporte = TransporteEmail::Smtp;
        // SMTP is the only transport that uses the password box.
        pedido.smtp = ConfigurarSmtp(sistema, edSenha->text(), GrupoSmtp);
    }
    return pedido;
}

void TfrmEnviarEmailPadrao::EnviarEmails()
{
    if (enviando())
        return;
    // The password is required whenever no Gmail token is stored, even when the desktop-mail
    // option is chosen.
    if (refreshTokenGmail().isEmpty() && edSenha->text().trimmed().isEmpty()) {
        Alerta(QStringLiteral("Informe a Senha do SMTP."));
        return;
    }
    if (m_cdsEnderecos->IsEmpty()) {
        Alerta(QStringLiteral("O campo Enviar Para deve ser preenchido!"));
        return;
    }
    // Only an empty subject is refused here; a subject of spaces passes on to the header check in
    // prepararPedido.
    if (edAssunto->text().isEmpty()) {
        Alerta(QStringLiteral("O campo Assunto deve ser preenchido!"));
        return;
    }
    // The button is disabled before preparing and restored on every way out before iniciar,
    // whether by exception or by nullopt, so it cannot stay stuck on "Aguarde...".
    btnEnviar->setEnabled(false);
    btnEnviar->setText(QStringLiteral("Aguarde..."));
    std::optional<PedidoEnvioEmails> pedido;
    try {
        pedido = prepararPedido();
    } catch (...) {
        restaurarBotaoEnviar();
        throw;
    }
    if (!pedido) {
        restaurarBotaoEnviar();
        return;
    }
    // Remembered because envioTerminou needs the transport of the send that just finished.
    m_transporteAtual = pedido->transporte;
    m_ultimoResultado = {};
    btnCancelarEnvio->setEnabled(true);
    // iniciar returns at once; the outcome comes back through the terminado signal.
    m_envio->iniciar(std::move(*pedido));
}

void TfrmEnviarEmailPadrao::restaurarBotaoEnviar()
{
    btnEnviar->setEnabled(true);
    btnEnviar->setText(kTextoEnviar);
    btnCancelarEnvio->setEnabled(false);
}

void TfrmEnviarEmailPadrao::envioTerminou(const ResultadoEnvioEmails& resultado)
{
    // Stored first, so ultimoResultado is already current when envioTerminado is emitted. The
    // buttons are restored before any message box is shown.
    m_ultimoResultado = resultado;
    restaurarBotaoEnviar();
    protegido([&] {
        if (m_transporteAtual == TransporteEmail::Sendmail) {
            // For desktop-mail sends, both the failed addresses and those never tried, such as the
            // ones left after a cancel, go to ErrosEmail.txt; an empty list writes and logs
            // nothing.
            QStringList erros = resultado.falhas + resultado.naoTentados;
            const QString arquivo = TOleOutLook::GravarErros(erros);
            if (!arquivo.isEmpty())
                RegistrarLog(QStringLiteral("   Endereços com erro gravados em ") + arquivo);
            // Only what the mail system took counts as sent.
            Informacao(QString::number(resultado.enviados) + QStringLiteral(" E-mails enviados."));
        }
        // The overall error is shown for any transport, and after the count for desktop-mail
        // sends.
        if (!resultado.erro.isEmpty())
            Erro(resultado.erro);
    });
    // Emitted last, once ultimoResultado and the buttons have been updated.
    emit envioTerminado();
}

} // namespace zelt
