/*
 * Builds the ticket-entry window. It loads the signed-in user's requester name and e-mail through
 * a FonteSolicitante, finds the matching tracker user, and lets the user type a title, description
 * and attachments before sending. Each request goes through the TrabalhoFundo as a worker function
 * plus a completion callback that receives an error text, empty when the work succeeded. The
 * worker's busy signal drives ocupado(). Saving a requester with a new e-mail first needs a code
 * sent and confirmed in a second dialog. FormShow starts the chain, and sending works only after
 * NovaTarefa has opened a task.
 */
#include "tickets/TfrmCadRedmine.h"

#include "tickets/GradeAnexos.h"

#include "access/login/TdmIbAcesso.h"
#include "data/TCampo.h"
#include "data/TNvClientDataSet.h"
#include "framework/Mensagens.h"
#include "framework/ServicoDialogos.h"
#include "tickets/ApiRedmine.h"
#include "tickets/CapturaTela.h"
#include "tickets/ControlesTicket.h"
#include "tickets/ErroTicket.h"
#include "tickets/JsonTicket.h"
#include "tickets/ServicosNorvik.h"
#include "tickets/TrabalhoFundo.h"
#include "widgets/AplicacaoZelt.h"
#include "widgets/ImagensPadrao.h"
#include "widgets/TNvButton.h"
#include "widgets/TNvPanelForm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <memory>

namespace zelt {

// Both lambdas open a fresh TdmIbAcesso on every call and go through the NOME_COMPLETO_US and
// EMAIL_US fields of the user's row. Reading an unknown user yields empty data, while writing one
// throws ErroTicket.
FonteSolicitante FonteSolicitante::bancoAcesso()
{
    FonteSolicitante f;
    f.ler = [](const QString& usuario) {
        TdmIbAcesso modulo;
        modulo.AbrirUsuario(usuario);
        DadosSolicitante d;
        // An unknown user leaves both fields empty, and FormShow then sends the user to the
        // requester dialog instead of opening a task.
        if (!modulo.cdsUsu()->IsEmpty()) {
            d.nomeCompleto =
                modulo.cdsUsu()->FieldByName(QStringLiteral("NOME_COMPLETO_US"))->AsString();
            d.email = modulo.cdsUsu()->FieldByName(QStringLiteral("EMAIL_US"))->AsString();
        }
        return d;
    };
    f.gravar = [](const QString& usuario, const DadosSolicitante& d) {
        TdmIbAcesso modulo;
        modulo.AbrirUsuario(usuario);
        TNvClientDataSet* cds = modulo.cdsUsu();
        // The thrown ErroTicket is caught in GravarSolicitante, which reports it and hands false
        // to its callback, so the dialog stays open.
        if (cds->IsEmpty())
            throw ErroTicket(QStringLiteral("Usuário \"%1\" não encontrado.").arg(usuario));
        cds->Edit();
        cds->FieldByName(QStringLiteral("NOME_COMPLETO_US"))->SetAsString(d.nomeCompleto);
        cds->FieldByName(QStringLiteral("EMAIL_US"))->SetAsString(d.email);
        cds->Post();
        // When Post leaves no pending change, ApplyUpdates is skipped and false tells
        // GravarSolicitante that the tracker need not be contacted.
        if (cds->ChangeCount() == 0)
            return false;
        cds->ApplyUpdates(0);
        return true;
    };
    return f;
}

// Builds the main layout and both dialogs, wires the busy signal, and starts with no open task.
// The screen picture is taken here, so a later send with the box ticked attaches this capture
// rather than a new one.
TfrmCadRedmine::TfrmCadRedmine(QWidget* dono, const QString& nomeEmpresa, const QString& usuario,
                               const QString& classePrincipal, const QString& caminhoTela,
                               ConfiguracaoTickets configuracao, FonteSolicitante fonte)
    : TfMdiChild(dono, caminhoTela), m_nomeEmpresa(nomeEmpresa), m_usuario(usuario),
      m_classePrincipal(classePrincipal), m_configuracao(std::move(configuracao)),
      m_fonte(std::move(fonte)), m_trabalho(new TrabalhoFundo(this))
{
    setObjectName(QStringLiteral("frmCadRedmine"));
    setWindowTitle(QStringLiteral("Cadastro de Ticket"));
    montarTela();
    montarDadosUsuario();
    montarValidarEmail();
    connect(m_trabalho, &TrabalhoFundo::ocupadoMudou, this, &TfrmCadRedmine::ocupado);
    // With no open task only the requester buttons stay enabled; the send and attachment buttons
    // wait for NovaTarefa.
    habilitarEnvio(false);
    CapturarTela();
}

TfrmCadRedmine::~TfrmCadRedmine() = default;

void TfrmCadRedmine::montarTela()
{
    // Every child is placed with absolute geometry inside a fixed size, so moving one widget means
    // adjusting its neighbours by hand.
    setFixedSize(825, 483);
    grpSolicitante = new QGroupBox(QStringLiteral(" Solicitante "), this);
    grpSolicitante->setObjectName(QStringLiteral("grpSolicitante"));
    grpSolicitante->setGeometry(8, 4, 809, 56);
    rotuloTicket(QStringLiteral("Nome "), grpSolicitante, 10, 26);
    edNomeCompleto = edicaoTicket("edNomeCompleto", grpSolicitante, 50, 22, 300);
    // The requester is shown read-only here and changes only through the "Atualizar Cadastro"
    // dialog.
    edNomeCompleto->setReadOnly(true);
    rotuloTicket(QStringLiteral("Email "), grpSolicitante, 362, 26);
    edEmailUsuario = edicaoTicket("edEmailUsuario", grpSolicitante, 400, 22, 250);
    edEmailUsuario->setReadOnly(true);
    btAtuCadSolicitante = botaoTicket("btAtuCadSolicitante", QStringLiteral("Atualizar Cadastro"),
                                      grpSolicitante, 660, 21, 140);

    rotuloTicket(QStringLiteral("Assunto"), this, 16, 66);
    dbTitulo = edicaoTicket("dbTitulo", this, 16, 84, 728);
    dbTitulo->setMaxLength(255);
    rotuloTicket(QStringLiteral("Descrição"), this, 16, 112);
    dbDescricao = new QPlainTextEdit(this);
    dbDescricao->setObjectName(QStringLiteral("dbDescricao"));
    dbDescricao->setGeometry(16, 130, 728, 200);
    rotuloTicket(QStringLiteral("Anexo"), this, 16, 334);
    dbgAnexo = new QTableWidget(0, 2, this);
    dbgAnexo->setObjectName(QStringLiteral("dbgAnexo"));
    dbgAnexo->setGeometry(16, 352, 728, 103 - 24);
    dbgAnexo->setHorizontalHeaderLabels(
        {QStringLiteral("Arquivo"), QStringLiteral("Nome Arquivo")});
    dbgAnexo->setColumnWidth(0, 383);
    dbgAnexo->setColumnWidth(1, 327);
    // The grid only displays rows; the attachment list itself is m_anexos, changed through
    // GradeAnexos by the + and - buttons.
    dbgAnexo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgAnexo->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgAnexo->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgAnexo->verticalHeader()->hide();
    btAddAnexo = botaoTicket("btAddAnexo", QStringLiteral("+"), this, 752, 352, 30);
    btAddAnexo->setToolTip(QStringLiteral("Adicionar Arquivo"));
    btExcluirAnexo = botaoTicket("btExcluirAnexo", QStringLiteral("-"), this, 752, 382, 30);
    btExcluirAnexo->setToolTip(QStringLiteral("Remover Arquivo"));
    cbEnviarImgTela = new QCheckBox(QStringLiteral("Enviar Imagem da Tela"), this);
    cbEnviarImgTela->setObjectName(QStringLiteral("cbEnviarImgTela"));
    cbEnviarImgTela->setGeometry(16, 434, 200, 20);
    pbEnvio = new BarraProgresso(this);
    pbEnvio->setObjectName(QStringLiteral("pbEnvio"));
    pbEnvio->setGeometry(230, 434, 300, 18);
    pbEnvio->setRange(0, 100);
    // The bar appears only in EnviarTarefa, and ocupado(false) hides it again when any background
    // work ends.
    pbEnvio->hide();
    lbSituacao = new QLabel(this);
    lbSituacao->setObjectName(QStringLiteral("lbSituacao"));
    lbSituacao->setGeometry(230, 455, 300, 20);

    bitFechar = botaoImagemTicket("bitFechar", QStringLiteral("Fechar"), QStringLiteral("FECHAR"),
                                  this, 560, 450, 90);
    btAddTarefaRedmine =
        botaoImagemTicket("btAddTarefaRedmine", QStringLiteral("Enviar Tarefa Redmine"),
                          QStringLiteral("GRAVAR"), this, 655, 450, 162);

    connect(bitFechar, &QPushButton::clicked, this,
            [this] { protegido([this] { bitFecharClick(); }); });
    connect(btAddTarefaRedmine, &QPushButton::clicked, this,
            [this] { protegido([this] { btAddTarefaRedmineClick(); }); });
    connect(btAddAnexo, &QPushButton::clicked, this,
            [this] { protegido([this] { btAddAnexoClick(); }); });
    connect(btExcluirAnexo, &QPushButton::clicked, this,
            [this] { protegido([this] { btExcluirAnexoClick(); }); });
    connect(btAtuCadSolicitante, &QPushButton::clicked, this,
            [this] { protegido([this] { btAtuCadSolicitanteClick(); }); });
}

void TfrmCadRedmine::montarDadosUsuario()
{
    // Builds the requester dialog with separate name and surname fields, so each can be checked on
    // its own; they are joined with one space when saved.
    auto* painel = new QWidget;
    painel->resize(444, 136);
    rotuloTicket(QStringLiteral("Nome "), painel, 10, 14);
    edNomeSolicitante = edicaoTicket("edNomeSolicitante", painel, 90, 10, 340);
    rotuloTicket(QStringLiteral("Sobrenome"), painel, 10, 44);
    edSobrenomeSolicitante = edicaoTicket("edSobrenomeSolicitante", painel, 90, 40, 340);
    rotuloTicket(QStringLiteral("Email"), painel, 10, 74);
    edEmailSolicitante = edicaoTicket("edEmailSolicitante", painel, 90, 70, 340);
    btGravarDadosSolicitante =
        botaoTicket("btGravarDadosSolicitante", QStringLiteral("Gravar Dados Solicitante"), painel,
                    150, 102, 180);
    btFecharCadSolicitante =
        botaoTicket("btFecharCadSolicitante", QStringLiteral("Fechar"), painel, 340, 102, 90);
    pfDadosUsuario =
        dialogoTicket("pfDadosUsuario", painel, QStringLiteral("Dados Solicitante"), this);
    // Each opening refills the fields from m_email and m_nomeCompleto, so edits abandoned in an
    // earlier opening are discarded.
    pfDadosUsuario->OnShow = [this] { pfDadosUsuarioShow(); };
    // Not while the address is being proven or saved.
    pfDadosUsuario->OnCloseQuery = [this] { return !m_trabalho->ocupado(); };
    connect(btGravarDadosSolicitante, &QPushButton::clicked, this,
            [this] { protegido([this] { btGravarDadosSolicitanteClick(); }); });
    connect(btFecharCadSolicitante, &QPushButton::clicked, this,
            [this] { protegido([this] { btFecharCadSolicitanteClick(); }); });
}

// Builds the code dialog. Enter in the code field and the button both run btValidarEmailClick,
// which ignores a second call while one is running.
void TfrmCadRedmine::montarValidarEmail()
{
    auto* painel = new QWidget;
    painel->resize(598, 171);
    auto* l =
        rotuloTicket(QStringLiteral("Informe o Código de Validação que foi enviado para o Email:"),
                     painel, 14, 12);
    l->setObjectName(QStringLiteral("lbInformeCodigo"));
    lbEmailValidar = new QLabel(painel);
    lbEmailValidar->setObjectName(QStringLiteral("lbEmailValidar"));
    lbEmailValidar->setGeometry(14, 40, 570, 20);
    lbEmailValidar->setAlignment(Qt::AlignCenter);
    edCodValidacaoEmail = edicaoTicket("edCodValidacaoEmail", painel, 199, 72, 200);
    btValidarEmail =
        botaoTicket("btValidarEmail", QStringLiteral("Validar Email"), painel, 199, 120, 120);
    btFecharValidarEmail =
        botaoTicket("btFecharValidarEmail", QStringLiteral("Fechar"), painel, 329, 120, 90);
    pfValidarEmail = dialogoTicket("pfValidarEmail", painel, QStringLiteral("Validar Email"), this);
    pfValidarEmail->OnShow = [this] { pfValidarEmailShow(); };
    // Closing is refused while a request runs, so the dialog cannot be dismissed while the code is
    // being checked.
    pfValidarEmail->OnCloseQuery = [this] { return !m_trabalho->ocupado(); };
    connect(edCodValidacaoEmail, &QLineEdit::returnPressed, this,
            [this] { protegido([this] { btValidarEmailClick(); }); });
    connect(btValidarEmail, &QPushButton::clicked, this,
            [this] { protegido([this] { btValidarEmailClick(); }); });
    connect(btFecharValidarEmail, &QPushButton::clicked, this,
            [this] { protegido([this] { btFecharValidarEmailClick(); }); });
}

void TfrmCadRedmine::CapturarTela()
{
    // The capture target is the parent's top-level window, or nullptr without a parent. An empty
    // path here later makes EnviarTarefa refuse to send while the picture box is ticked.
    QWidget* alvo = parentWidget() ? parentWidget()->window() : nullptr;
    m_caminhoImagem = CapturarJanela(alvo);
}

void TfrmCadRedmine::ocupado(bool sim)
{
    // Task controls need both an open task and an idle worker, while requester controls need only
    // an idle worker. Example: with m_tarefaAberta true and sim true everything is disabled; when
    // the work ends (sim false) send, add and remove come back.
    const bool tarefa = m_tarefaAberta && !sim;
    btAddTarefaRedmine->setEnabled(tarefa);
    btAddAnexo->setEnabled(tarefa);
    btExcluirAnexo->setEnabled(tarefa);
    btAtuCadSolicitante->setEnabled(!sim);
    btGravarDadosSolicitante->setEnabled(!sim);
    btValidarEmail->setEnabled(!sim);
    // Only the end of work clears the progress bar and the status. Starting work keeps the status
    // text the caller set just before executar.
    if (!sim) {
        pbEnvio->hide();
        lbSituacao->clear();
    }
}

void TfrmCadRedmine::habilitarEnvio(bool habilitar)
{
    // Stores the flag and reapplies the current busy state at once, so the buttons match without
    // waiting for the next signal.
    m_tarefaAberta = habilitar;
    ocupado(m_trabalho->ocupado());
}

void TfrmCadRedmine::FormShow()
{
    TfMdiChild::FormShow();
    // Shown again (after a dialog of its own, say), it keeps what it has.
    if (m_mostrada)
        return;
    m_mostrada = true;
    // Strips every '&' from the window path before DescricaoTicket copies it into the ticket.
    CaminhoTela.remove(QLatin1Char('&'));
    // When the tracker lookup finishes, a requester missing a name or e-mail goes to the
    // registration dialog; otherwise a blank task opens straight away. On failure the window
    // closes and this continuation never runs.
    CarregarSolicitante([this] {
        if (m_nomeCompleto.isEmpty() || m_email.isEmpty())
            btAtuCadSolicitanteClick();
        else
            NovaTarefa();
    });
}

void TfrmCadRedmine::CarregarSolicitante(std::function<void()> depois)
{
    DadosSolicitante d;
    try {
        // A source without a reader gives an empty requester. A throwing reader is reported and
        // the window closes.
        d = m_fonte.ler ? m_fonte.ler(m_usuario) : DadosSolicitante();
    } catch (const std::exception& e) {
        relatarErro(e);
        close();
        return;
    }
    m_nomeCompleto = d.nomeCompleto;
    m_email = d.email;
    edNomeCompleto->setText(m_nomeCompleto);
    edEmailUsuario->setText(m_email);
    // An e-mail already stored counts as validated, so saving the dialog with the same address
    // skips the code step.
    m_emailValidado = !m_email.isEmpty();
    lbSituacao->setText(QStringLiteral("Consultando o solicitante..."));
    // The id lives in a shared_ptr copied into both lambdas, so the worker's result outlives this
    // call. The worker gets copies of servicos and the address, so it never reads window members.
    auto id = std::make_shared<int>(0);
    const ServicosNorvik servicos(m_configuracao);
    const QString email = m_email;
    m_trabalho->executar([servicos, email, id] { *id = servicos.IdUsuarioRedmine(email); },
                         [this, id, depois](const QString& erro) {
                             if (!erro.isEmpty()) {
                                 // The showing of the window ends with the error.
                                 relatarErroTicket(erro);
                                 close();
                                 return;
                             }
                             // m_idRedmine changes only on success. A positive id later makes the
                             // requester a watcher of the ticket sent.
                             m_idRedmine = *id;
                             if (depois)
                                 depois();
                         });
}

void TfrmCadRedmine::NovaTarefa()
{
    // Clears title, description and attachments and opens the task. Callers are FormShow, the
    // requester button after its dialog, and the save callback when no task is open yet.
    dbTitulo->clear();
    dbDescricao->clear();
    m_anexos.clear();
    mostrarAnexos();
    habilitarEnvio(true);
}

void TfrmCadRedmine::mostrarAnexos()
{
    // Each call wraps the grid and m_anexos in a short-lived GradeAnexos, so the list's state
    // lives only in m_anexos and the grid.
    GradeAnexos(dbgAnexo, m_anexos).mostrar();
}

void TfrmCadRedmine::AdicionarAnexo(const QString& caminho)
{
    GradeAnexos(dbgAnexo, m_anexos).adicionar(caminho);
}

void TfrmCadRedmine::btAddAnexoClick()
{
    GradeAnexos(dbgAnexo, m_anexos).escolherEAdicionar();
}

void TfrmCadRedmine::btExcluirAnexoClick()
{
    GradeAnexos(dbgAnexo, m_anexos).excluirSelecionado();
}

void TfrmCadRedmine::btAtuCadSolicitanteClick()
{
    // Both FormShow's continuation and the button can open the dialog, so a request while it is
    // visible returns at once.
    if (pfDadosUsuario->Form()->isVisible())
        return;
    pfDadosUsuario->Executar();
    // After the dialog returns, a task opens when the requester is complete and none is open. The
    // save callback runs the same check, so whichever path runs first opens the task and the other
    // finds m_tarefaAberta already set.
    if (!m_nomeCompleto.isEmpty() && !m_email.isEmpty() && !m_tarefaAberta)
        NovaTarefa();
}

void TfrmCadRedmine::pfDadosUsuarioShow()
{
    edEmailSolicitante->setText(m_email);
    edNomeSolicitante->clear();
    edSobrenomeSolicitante->clear();
    if (!m_nomeCompleto.isEmpty()) {
        // The first word of the stored full name goes to Nome and the rest to Sobrenome. Example:
        // "Ana  Maria Souza" gives "Ana" and "Maria Souza", with the empty part between the double
        // space skipped.
        QStringList palavras = m_nomeCompleto.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!palavras.isEmpty()) {
            edNomeSolicitante->setText(palavras.takeFirst());
            edSobrenomeSolicitante->setText(palavras.join(QLatin1Char(' ')));
        }
    }
}

void TfrmCadRedmine::btGravarDadosSolicitanteClick()
{
    if (m_trabalho->ocupado())
        return;
    const QString nome = edNomeSolicitante->text().trimmed();
    const QString sobrenome = edSobrenomeSolicitante->text().trimmed();
    const QString email = edEmailSolicitante->text().trimmed();
    // Checks run in order name, surname, e-mail on trimmed text, and the first empty field stops
    // the save with an alert.
    if (nome.isEmpty()) {
        Alerta(QStringLiteral("Informe o Nome do Solicitante."));
        return;
    }
    if (sobrenome.isEmpty()) {
        Alerta(QStringLiteral("Informe o Sobrenome do Solicitante."));
        return;
    }
    if (email.isEmpty()) {
        Alerta(QStringLiteral("Informe o Email do Solicitante."));
        return;
    }
    // gravar writes the requester. On success it closes the dialog and, when needed, opens the
    // task. On failure it returns and leaves the dialog open with its text.
    auto gravar = [this, email] {
        GravarSolicitante(email, [this](bool ok) {
            if (!ok)
                return;
            pfDadosUsuario->Fechar();
            // The ticket opens with the saved requester, whichever loop the dialog ran in.
            if (!m_tarefaAberta && !m_nomeCompleto.isEmpty() && !m_email.isEmpty())
                NovaTarefa();
        });
    };
    // The code step is skipped only for an address already validated and unchanged. Example: the
    // stored address is validated and the user types another one, so the flag resets, a code is
    // requested for the new address with "Nome Sobrenome", and gravar runs only if the code dialog
    // ends validated.
    if (m_emailValidado && email == m_email) {
        gravar();
        return;
    }
    m_emailValidado = false;
    SolicitarCodigo(email, nome + QLatin1Char(' ') + sobrenome, [gravar](bool validado) {
        if (validado)
            gravar();
    });
}

void TfrmCadRedmine::GravarSolicitante(const QString& email, std::function<void(bool)> depois)
{
    // Name and surname are read again from the dialog fields. The e-mail comes from the caller,
    // which is the address just checked.
    const QString nome = edNomeSolicitante->text().trimmed();
    const QString sobrenome = edSobrenomeSolicitante->text().trimmed();
    // The full name is stored as "nome sobrenome", which pfDadosUsuarioShow later splits back at
    // the first space.
    const DadosSolicitante d{nome + QLatin1Char(' ') + sobrenome, email};
    bool mudou = false;
    try {
        // A source without a writer counts as unchanged, so only the reload below runs.
        mudou = m_fonte.gravar && m_fonte.gravar(m_usuario, d);
    } catch (const std::exception& e) {
        relatarErro(e);
        if (depois)
            depois(false);
        return;
    }
    // concluir re-reads the requester and queries the tracker id again before reporting success,
    // so m_nomeCompleto, m_email and m_idRedmine show the saved data.
    auto concluir = [this, depois] {
        CarregarSolicitante([depois] {
            if (depois)
                depois(true);
        });
    };
    // When the access row did not change, the tracker is not asked to create a user.
    if (!mudou) {
        concluir();
        return;
    }
    lbSituacao->setText(QStringLiteral("Gravando o solicitante..."));
    const ServicosNorvik servicos(m_configuracao);
    m_trabalho->executar(
        [servicos, nome, sobrenome, email] {
            // A tracker user is created only when none matches the e-mail, so saving the same data
            // again creates no duplicate.
            if (servicos.IdUsuarioRedmine(email) == 0)
                servicos.CriarUsuarioRedmine(nome, sobrenome, email);
        },
        [this, concluir, depois](const QString& erro) {
            if (!erro.isEmpty()) {
                // The access database already holds the new data; the dialog stays open.
                relatarErroTicket(erro);
                // Reloading without a continuation refreshes the main window's fields with the
                // data already written, while depois(false) keeps the dialog open.
                CarregarSolicitante();
                if (depois)
                    depois(false);
                return;
            }
            concluir();
        });
}

void TfrmCadRedmine::btFecharCadSolicitanteClick()
{
    pfDadosUsuario->Fechar();
}

void TfrmCadRedmine::SolicitarCodigo(const QString& email, const QString& nome,
                                     std::function<void(bool)> depois)
{
    // The service answers with a success flag and a message. A transport error or a refusal ends
    // with depois(false) and never opens the code dialog.
    lbSituacao->setText(QStringLiteral("Solicitando o código de validação..."));
    auto resposta = std::make_shared<RespostaServico>();
    const ServicosNorvik servicos(m_configuracao);
    m_trabalho->executar(
        [servicos, email, nome, resposta] { *resposta = servicos.SolicitarCodigo(email, nome); },
        [this, email, resposta, depois](const QString& erro) {
            if (!erro.isEmpty()) {
                relatarErroTicket(erro);
                depois(false);
                return;
            }
            if (!resposta->sucesso) {
                Erro(resposta->mensagem);
                depois(false);
                return;
            }
            // The address is recorded only after the service accepted it. The dialog shows this
            // address and btValidarEmailClick confirms it.
            m_emailEmValidacao = email;
            pfValidarEmail->Executar();
            // depois receives m_emailValidado as it stands when Executar returns. It is true only
            // if a code was confirmed, because btGravarDadosSolicitanteClick reset the flag before
            // asking, so closing the dialog without a code yields false.
            depois(m_emailValidado);
        });
}

void TfrmCadRedmine::pfValidarEmailShow()
{
    lbEmailValidar->setText(m_emailEmValidacao);
    edCodValidacaoEmail->clear();
    edCodValidacaoEmail->setFocus();
}

void TfrmCadRedmine::btValidarEmailClick()
{
    // Enter in the field and the button both land here, so a second call during a running check is
    // ignored.
    if (m_trabalho->ocupado())
        return;
    lbSituacao->setText(QStringLiteral("Validando o código..."));
    auto resposta = std::make_shared<RespostaServico>();
    const ServicosNorvik servicos(m_configuracao);
    // The address and code are copied before the worker starts, so later typing cannot change the
    // request.
    const QString email = m_emailEmValidacao;
    const QString codigo = edCodValidacaoEmail->text();
    m_trabalho->executar([servicos, email, codigo,
                          resposta] { *resposta = servicos.ConfirmarCodigo(email, codigo); },
                         [this, resposta](const QString& erro) {
                             if (!erro.isEmpty())
                                 relatarErroTicket(erro);
                             else if (!resposta->sucesso)
                                 Erro(resposta->mensagem);
                             // The address counts as validated only with no transport error and a
                             // successful answer. Success closes the dialog; failure puts the
                             // focus back in the code field for another try.
                             m_emailValidado = erro.isEmpty() && resposta->sucesso;
                             if (m_emailValidado)
                                 pfValidarEmail->Fechar();
                             else
                                 edCodValidacaoEmail->setFocus();
                         });
}

void TfrmCadRedmine::btFecharValidarEmailClick()
{
    pfValidarEmail->Fechar();
}

QString TfrmCadRedmine::DescricaoTicket(const QString& texto) const
{
    ContextoTicket c;
    c.nomeSolicitante = m_nomeCompleto;
    c.caminhoTela = CaminhoTela;
    c.formulario = parentWidget() ? parentWidget()->objectName() : QString();
    c.programaModificado = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    c.versaoPrograma = QString::fromLatin1(ZELT_VERSAO).section(QLatin1Char('.'), 0, 2);
    c.comImagemTela = cbEnviarImgTela->isChecked();
    return zelt::DescricaoTicket(c, texto);
}

void TfrmCadRedmine::btAddTarefaRedmineClick()
{
    EnviarTarefa();
}

void TfrmCadRedmine::EnviarTarefa()
{
    // A busy worker or a closed task makes a send attempt do nothing, with no message.
    if (m_trabalho->ocupado() || !m_tarefaAberta)
        return;
    if (m_nomeCompleto.trimmed().isEmpty()) {
        Alerta(QStringLiteral("Informe o Nome do Solicitante"));
        return;
    }
    if (m_email.trimmed().isEmpty()) {
        Alerta(QStringLiteral("Informe o Email do Solicitante"));
        return;
    }
    if (dbTitulo->text().trimmed().isEmpty()) {
        Alerta(QStringLiteral("Informe o Título da Tarefa"));
        return;
    }
    if (dbDescricao->toPlainText().trimmed().isEmpty()) {
        Alerta(QStringLiteral("Informe a Descrição da Tarefa"));
        return;
    }
    // With the box ticked, the captured picture joins the attachment list before the list is
    // copied below. If no capture exists, the send stops.
    if (cbEnviarImgTela->isChecked()) {
        if (m_caminhoImagem.isEmpty()) {
            Alerta(QStringLiteral("Não foi possível capturar a imagem da tela."));
            return;
        }
        AdicionarAnexo(m_caminhoImagem);
    }

    DocumentoIssue d;
    d.projeto = kProjetoTickets;
    d.tipo = kTipoTicket;
    d.situacao = kSituacaoNova;
    d.prioridade = kPrioridadeNormal;
    d.titulo = dbTitulo->text();
    // The suite's tickets end their lines in CR.
    d.descricao =
        DescricaoTicket(dbDescricao->toPlainText().replace(QLatin1Char('\n'), QLatin1Char('\r')));
    // The requester becomes a watcher only when the tracker lookup found an id.
    if (m_idRedmine > 0)
        d.observadores = {m_idRedmine};
    d.camposPersonalizados = {{kCampoEmpresa, m_nomeEmpresa},
                              {kCampoUsuario, m_usuario},
                              {kCampoEmail, m_email},
                              {kCampoSistema, QLatin1String(kSistemaTicket)}};

    // The worker fills the tokens in as each file goes, so a failure keeps what was uploaded.
    struct Envio
    {
        // trava guards anexos, which the worker writes token by token and the completion callback
        // reads back. id, tipo and semResposta are written only by the worker before completion.
        QMutex trava;
        QList<AnexoEnvio> anexos;
        int id = 0;
        QString tipo;
        bool semResposta = false;
    };
    auto envio = std::make_shared<Envio>();
    // The worker uploads from this copy and never touches m_anexos.
    envio->anexos = m_anexos;
    const ApiRedmine api(m_configuracao.urlRedmine, m_configuracao.chaveApi, m_configuracao.http);
    pbEnvio->setValue(0);
    pbEnvio->show();
    // The worker holds the TrabalhoFundo pointer rather than this. It reaches the window only
    // inside naJanela callbacks, through the worker's parent, and skips the update when that
    // parent is not a TfrmCadRedmine.
    TrabalhoFundo* trabalho = m_trabalho;
    m_trabalho->executar(
        [api, envio, d, trabalho]() mutable {
            for (int i = 0; i < envio->anexos.size(); ++i) {
                AnexoEnvio a;
                {
                    QMutexLocker t(&envio->trava);
                    a = envio->anexos.at(i);
                }
                // A file that already has a token was uploaded by an earlier failed send. Its
                // token was copied back into m_anexos, so a retry does not upload it again.
                if (!a.token.isEmpty())
                    continue;
                const QString nome = a.nome;
                auto ultimo = std::make_shared<int>(-1);
                const QString token =
                    api.enviarArquivo(a.caminho, a.nome, [=](qint64 enviados, qint64 total) {
                        // The worker posts a progress update only when the whole percentage
                        // changes. Example: 512 of 2048 bytes gives 25, and later callbacks still
                        // at 25 post nothing. A total of 0 reports 0.
                        const int pct = total > 0 ? int(enviados * 100 / total) : 0;
                        if (pct == *ultimo)
                            return;
                        *ultimo = pct;
                        trabalho->naJanela([trabalho, nome, pct] {
                            auto* janela = qobject_cast<TfrmCadRedmine*>(trabalho->parent());
                            if (!janela)
                                return;
                            janela->lbSituacao->setText(QStringLiteral("Enviando %1...").arg(nome));
                            janela->pbEnvio->definirValor(pct);
                        });
                    });
                QMutexLocker t(&envio->trava);
                // Each token is stored as soon as its file is uploaded, so if a later upload or
                // the creation throws, the files already sent keep their tokens.
                envio->anexos[i].token = token;
            }
            {
                QMutexLocker t(&envio->trava);
                d.anexos = envio->anexos;
            }
            trabalho->naJanela([trabalho] {
                if (auto* janela = qobject_cast<TfrmCadRedmine*>(trabalho->parent()))
                    janela->lbSituacao->setText(QStringLiteral("Criando o ticket..."));
            });
            // The reply is expected to be an object with "issue". Its "id" and its tracker's
            // "name" are read for the final message.
            const QJsonObject resposta =
                api.criar(QStringLiteral("/issues.json"), montarDocumentoIssue(d));
            const QJsonObject issue = objetoJson(resposta.value(QStringLiteral("issue")));
            envio->id = int(inteiroJson(issue.value(QStringLiteral("id"))));
            envio->tipo = textoJson(
                objetoJson(issue.value(QStringLiteral("tracker"))).value(QStringLiteral("name")));
            // A missing or non-positive id is recorded as a reply that could not be read, not
            // thrown as an error.
            envio->semResposta = envio->id <= 0;
        },
        [this, envio](const QString& erro) {
            {
                QMutexLocker t(&envio->trava);
                // Tokens are copied back index by index, only where the path at that index still
                // matches, and before the error check, so a retry after a failure reuses every
                // file already uploaded.
                for (int i = 0; i < m_anexos.size() && i < envio->anexos.size(); ++i)
                    if (m_anexos.at(i).caminho == envio->anexos.at(i).caminho)
                        m_anexos[i].token = envio->anexos.at(i).token;
            }
            if (!erro.isEmpty()) {
                // Nothing was created: the buttons stay so the user can send again.
                relatarErroTicket(erro);
                return;
            }
            // Success closes the task: send and attachment buttons go off and the picture box is
            // disabled until NovaTarefa runs again.
            habilitarEnvio(false);
            cbEnviarImgTela->setEnabled(false);
            if (envio->semResposta) {
                // The tracker took it (2xx) but its answer could not be read: never "failed".
                m_ticketEnviado = -1;
                Informacao(QStringLiteral(
                    "Ticket criado com Sucesso (o servidor não informou o número)."));
                return;
            }
            // TicketEnviado thus reads 0 before any send, -1 after a creation without a number,
            // and the number otherwise. For example, tracker name "Suporte" and id 42 show
            // "Suporte #42 criado com Sucesso.".
            m_ticketEnviado = envio->id;
            Informacao(envio->tipo + QStringLiteral(" #") + QString::number(envio->id) +
                       QStringLiteral(" criado com Sucesso."));
        });
}

void TfrmCadRedmine::bitFecharClick()
{
    close();
}

} // namespace zelt
