/*
 * Sends a new task to the Redmine tracker from inside the program, with a login dialog and a
 * dialog for putting an attachment's image into the description. The constructor builds all three
 * dialogs and captures a screenshot. The first FormShow then loads the team's users, and after
 * that either loads the tracker lists with the stored key and opens a new task, or asks for a
 * login. Login turns a name and password into a user id and API key, and reloads the lists when
 * the key changes. Sending uploads each attachment for a token and then creates the issue. Every
 * request runs through m_trabalho, whose busy signal drives which controls are enabled.
 */
#include "tickets/TfrmRedmineInterno.h"

#include "tickets/GradeAnexos.h"

#include "config/TSistema.h"
#include "framework/Mensagens.h"
#include "framework/ServicoDialogos.h"
#include "platform/InfoComputador.h"
#include "tickets/ApiRedmine.h"
#include "tickets/CapturaTela.h"
#include "tickets/ControlesTicket.h"
#include "tickets/ErroTicket.h"
#include "tickets/JsonTicket.h"
#include "tickets/ServicosNorvik.h"
#include "tickets/TrabalhoFundo.h"
#include "widgets/ImagensPadrao.h"
#include "widgets/TNvButton.h"
#include "widgets/TNvPanelForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>

#include <memory>

namespace zelt {

namespace {

// Every combo on the form has the same fixed height of 23; only its name, position and width vary.
QComboBox* combo(const char* nome, QWidget* pai, int x, int y, int largura)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QLatin1String(nome));
    c->setGeometry(x, y, largura, 23);
    return c;
}

// Stores each item's id as its data and selects the item whose id equals selecionado. When no item
// has that id, findData gives -1 and the combo is left with nothing selected.
void preencher(QComboBox* c, const QList<ItemLista>& itens, int selecionado)
{
    c->clear();
    for (const ItemLista& i : itens)
        c->addItem(i.desc, i.id);
    c->setCurrentIndex(c->findData(selecionado));
}

// Returns 0 when nothing is selected, and also when the data does not convert to int.
// EnviarTarefaInterna treats 0 as "not filled in".
int idDe(const QComboBox* c)
{
    return c->currentIndex() >= 0 ? c->currentData().toInt() : 0;
}

} // namespace

// Reads the current session each time it is called. It is a snapshot of the main database,
// password key, server version and local IP, not a live link.
ContextoBancoTarefa ContextoBancoTarefa::daSessao()
{
    TSistema& s = SistemaAtual();
    ContextoBancoTarefa c;
    c.bancoPrincipal = s.BancoPrincipal;
    c.chaveSenha = s.ChaveSenha;
    c.versaoFirebird = s.VersaoBancoServidor();
    c.ipLocal = zelt::ipLocal();
    return c;
}

// The order matters. ocupado touches buttons from both montarTela and montarLogin, so the busy
// signal is connected and habilitarTarefa is called only after both are built. The screenshot is
// taken here, before FormShow starts any loading.
TfrmRedmineInterno::TfrmRedmineInterno(QWidget* dono, const QString& classePrincipal,
                                       const QString& caminhoTela, ConfiguracaoTickets configuracao,
                                       QString chave,
                                       std::function<ContextoBancoTarefa()> contextoBanco)
    : TfMdiChild(dono, caminhoTela), m_classePrincipal(classePrincipal),
      m_configuracao(std::move(configuracao)), m_chave(std::move(chave)),
      m_contextoBanco(std::move(contextoBanco)), m_trabalho(new TrabalhoFundo(this))
{
    setObjectName(QStringLiteral("frmRedmineInterno"));
    setWindowTitle(QStringLiteral("Enviar Tarefa Redmine"));
    montarTela();
    montarLogin();
    montarAddImgTxt();
    connect(m_trabalho, &TrabalhoFundo::ocupadoMudou, this, &TfrmRedmineInterno::ocupado);
    habilitarTarefa(false);
    CapturarTelaPrincipal();
}

TfrmRedmineInterno::~TfrmRedmineInterno() = default;

void TfrmRedmineInterno::montarTela()
{
    // Every child below is placed with absolute coordinates inside this fixed 616x524 area.
    setFixedSize(616, 524);
    rotuloTicket(QStringLiteral("Usuário"), this, 10, 6);
    cbUsuario = combo("cbUsuario", this, 10, 22, 290);
    // The user shown here changes only through the login dialog, never by picking from the combo.
    cbUsuario->setEnabled(false);
    btAlterarUsuario =
        botaoTicket("btAlterarUsuario", QStringLiteral("Alterar Usuário"), this, 310, 21, 120);
    rotuloTicket(QStringLiteral("Ticket"), this, 440, 6);
    edTicket = edicaoTicket("edTicket", this, 440, 22, 166);
    // At most 9 digits are accepted, so the largest value, 999,999,999, still fits in an int.
    edTicket->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,9}")), edTicket));
    rotuloTicket(QStringLiteral("Projeto"), this, 10, 50);
    cbProjeto = combo("cbProjeto", this, 10, 66, 290);
    rotuloTicket(QStringLiteral("Tipo"), this, 310, 50);
    cbTipo = combo("cbTipo", this, 310, 66, 140);
    rotuloTicket(QStringLiteral("Situação"), this, 460, 50);
    cbSituacao = combo("cbSituacao", this, 460, 66, 146);
    rotuloTicket(QStringLiteral("Prioridade"), this, 10, 94);
    cbPrioridade = combo("cbPrioridade", this, 10, 110, 290);
    rotuloTicket(QStringLiteral("Atribuído para"), this, 310, 94);
    cbAtribuido = combo("cbAtribuido", this, 310, 110, 296);
    rotuloTicket(QStringLiteral("Título"), this, 10, 138);
    dbTitulo = edicaoTicket("dbTitulo", this, 10, 154, 596);
    dbTitulo->setMaxLength(255);
    rotuloTicket(QStringLiteral("Descrição"), this, 10, 182);
    dbDescricao = new QPlainTextEdit(this);
    dbDescricao->setObjectName(QStringLiteral("dbDescricao"));
    dbDescricao->setGeometry(10, 198, 596, 130);
    rotuloTicket(QStringLiteral("Caminho Tela"), this, 10, 334);
    edCaminhoTela = edicaoTicket("edCaminhoTela", this, 10, 350, 596);
    cbAddImgTela = new QCheckBox(QStringLiteral("Adicionar Imagem da Tela na Tarefa"), this);
    cbAddImgTela->setObjectName(QStringLiteral("cbAddImgTela"));
    cbAddImgTela->setGeometry(10, 378, 300, 20);
    // NovaTarefaInterna checks this box again for each new task.
    cbAddImgTela->setChecked(true);
    dbgAnexo = gradeTicket("dbgAnexo", this,
                           {QStringLiteral("Arquivo"), QStringLiteral("Nome Arquivo")}, {383, 91});
    dbgAnexo->setGeometry(10, 402, 560, 80);
    btAddAnexo = botaoTicket("btAddAnexo", QStringLiteral("+"), this, 576, 402, 30);
    btAddAnexo->setToolTip(QStringLiteral("Adicionar Arquivo"));
    btExcluirAnexo = botaoTicket("btExcluirAnexo", QStringLiteral("-"), this, 576, 430, 30);
    btExcluirAnexo->setToolTip(QStringLiteral("Remover Arquivo"));
    btAddImgTxt = botaoTicket("btAddImgTxt", QStringLiteral("!"), this, 576, 458, 30);
    btAddImgTxt->setToolTip(QStringLiteral("Adicionar Imagem na Descrição"));
    bitFechar = botaoImagemTicket("bitFechar", QStringLiteral("Fechar"), QStringLiteral("FECHAR"),
                                  this, 350, 490, 90);
    btAddTarefaRedmine =
        botaoImagemTicket("btAddTarefaRedmine", QStringLiteral("Enviar Tarefa Redmine"),
                          QStringLiteral("GRAVAR"), this, 444, 490, 162);

    // Every button handler is called through protegido, in the same way as the dialogs below.
    connect(bitFechar, &QPushButton::clicked, this,
            [this] { protegido([this] { bitFecharClick(); }); });
    connect(btAddTarefaRedmine, &QPushButton::clicked, this,
            [this] { protegido([this] { btAddTarefaRedmineClick(); }); });
    connect(btAddAnexo, &QPushButton::clicked, this,
            [this] { protegido([this] { btAddAnexoClick(); }); });
    connect(btExcluirAnexo, &QPushButton::clicked, this,
            [this] { protegido([this] { btExcluirAnexoClick(); }); });
    connect(btAddImgTxt, &QPushButton::clicked, this,
            [this] { protegido([this] { btAddImgTxtClick(); }); });
    connect(btAlterarUsuario, &QPushButton::clicked, this,
            [this] { protegido([this] { btAlterarUsuarioClick(); }); });
}

void TfrmRedmineInterno::montarLogin()
{
    // The panel is built without a parent and handed to dialogoTicket, which shows it as the
    // "Login Redmine" dialog.
    auto* painel = new QWidget;
    painel->resize(272, 124);
    rotuloTicket(QStringLiteral("Usuário"), painel, 10, 14);
    edUsuario = edicaoTicket("edUsuario", painel, 70, 10, 190);
    rotuloTicket(QStringLiteral("Senha"), painel, 10, 44);
    edSenha = edicaoTicket("edSenha", painel, 70, 40, 190);
    edSenha->setEchoMode(QLineEdit::Password);
    btLogar = botaoTicket("btLogar", QStringLiteral("Logar"), painel, 90, 86, 80);
    btFecharLogin = botaoTicket("btFecharLogin", QStringLiteral("Fechar"), painel, 180, 86, 80);
    pfLogin = dialogoTicket("pfLogin", painel, QStringLiteral("Login Redmine"), this);
    pfLogin->OnShow = [this] { pfLoginShow(); };
    // Returns false while a request is running, so the login dialog stays open until the login
    // reply has been handled.
    pfLogin->OnCloseQuery = [this] { return !m_trabalho->ocupado(); };
    // Pressing Enter in the password field does the same as clicking Logar.
    connect(edSenha, &QLineEdit::returnPressed, this,
            [this] { protegido([this] { btLogarClick(); }); });
    connect(btLogar, &QPushButton::clicked, this,
            [this] { protegido([this] { btLogarClick(); }); });
    connect(btFecharLogin, &QPushButton::clicked, this,
            [this] { protegido([this] { btFecharLoginClick(); }); });
}

void TfrmRedmineInterno::montarAddImgTxt()
{
    // Panel for the dialog that lists the attachment names to choose an image from.
    auto* painel = new QWidget;
    painel->resize(336, 159);
    dbgImgTxt = gradeTicket("dbgImgTxt", painel, {QStringLiteral("Nome Arquivo")}, {281});
    dbgImgTxt->setGeometry(10, 10, 316, 105);
    btSelecImgTxt =
        botaoTicket("btSelecImgTxt", QStringLiteral("Selecionar Imagem"), painel, 120, 124, 120);
    btFecharAddImgTxt =
        botaoTicket("btFecharAddImgTxt", QStringLiteral("Fechar"), painel, 246, 124, 80);
    pfAddImgTxt =
        dialogoTicket("pfAddImgTxt", painel, QStringLiteral("Adicionar Imagem na Descrição"), this);
    pfAddImgTxt->OnShow = [this] { pfAddImgTxtShow(); };
    connect(btSelecImgTxt, &QPushButton::clicked, this,
            [this] { protegido([this] { btSelecImgTxtClick(); }); });
    connect(btFecharAddImgTxt, &QPushButton::clicked, this,
            [this] { protegido([this] { btFecharAddImgTxtClick(); }); });
}

// Keeps the last visible top-level window whose class name equals m_classePrincipal or ends with
// "::" plus it. For example, "zelt::TfrmPrincipal" matches "TfrmPrincipal". An empty
// m_classePrincipal matches nothing, and then the window of the parent widget is used. The result
// is the path later offered as an attachment.
void TfrmRedmineInterno::CapturarTelaPrincipal()
{
    // The program's main window (by its class), else the window this one was opened from.
    QWidget* alvo = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const QString classe = QString::fromLatin1(w->metaObject()->className());
        if (!m_classePrincipal.isEmpty() && w->isVisible() &&
            (classe == m_classePrincipal ||
             classe.endsWith(QStringLiteral("::") + m_classePrincipal)))
            alvo = w;
    }
    if (!alvo && parentWidget())
        alvo = parentWidget()->window();
    m_caminhoImagem = CapturarJanela(alvo);
}

// Task controls are enabled only while a task is open and no request is running. Login and
// change-user are blocked only by a running request. Both the busy signal and habilitarTarefa call
// this, so the two conditions are always combined.
void TfrmRedmineInterno::ocupado(bool sim)
{
    const bool tarefa = m_tarefaAberta && !sim;
    for (QWidget* w : {static_cast<QWidget*>(btAddTarefaRedmine), static_cast<QWidget*>(btAddAnexo),
                       static_cast<QWidget*>(btExcluirAnexo), static_cast<QWidget*>(btAddImgTxt),
                       static_cast<QWidget*>(cbAddImgTela)})
        w->setEnabled(tarefa);
    btAlterarUsuario->setEnabled(!sim);
    btLogar->setEnabled(!sim);
}

// Records whether a task is open, then reapplies the enabled states with the current busy flag.
void TfrmRedmineInterno::habilitarTarefa(bool habilitar)
{
    m_tarefaAberta = habilitar;
    ocupado(m_trabalho->ocupado());
}

// The base FormShow runs on every show, but the loading chain runs only the first time because of
// m_mostrada.
void TfrmRedmineInterno::FormShow()
{
    TfMdiChild::FormShow();
    if (m_mostrada)
        return;
    m_mostrada = true;
    // Removes every '&' from CaminhoTela, so "&Cadastros" becomes "Cadastros".
    edCaminhoTela->setText(QString(CaminhoTela).remove(QLatin1Char('&')));
    // Users are loaded first because both CarregarListas and the login check read m_usuariosApi.
    // With no stored key, the login dialog opens instead of a new task.
    CarregarUsuariosApi([this] {
        if (!m_chave.isEmpty())
            CarregarListas([this] { NovaTarefaInterna(); });
        else
            btAlterarUsuarioClick();
    });
}

// The worker writes only into the shared list, and the completion handler copies it into
// m_usuariosApi. An empty list counts as an error. On any error the whole window closes, since
// neither the login nor the lists can work without users.
void TfrmRedmineInterno::CarregarUsuariosApi(std::function<void()> depois)
{
    auto usuarios = std::make_shared<QList<ItemLista>>();
    const ServicosNorvik servicos(m_configuracao);
    m_trabalho->executar(
        [servicos, usuarios] {
            *usuarios = lerUsuariosApi(servicos.ListarUsuarios(QStringLiteral("Usuários")));
            if (usuarios->isEmpty())
                throw ErroTicket(
                    QStringLiteral("Erro na consulta da listagem dos usuários do Redmine."));
        },
        [this, usuarios, depois](const QString& erro) {
            if (!erro.isEmpty()) {
                relatarErroTicket(erro);
                close();
                return;
            }
            m_usuariosApi = *usuarios;
            if (depois)
                depois();
        });
}

// m_usuariosApi is copied before the worker starts, so the worker never reads the member. On error
// the window stays open and depois is not called.
void TfrmRedmineInterno::CarregarListas(std::function<void()> depois)
{
    auto listas = std::make_shared<ListasTarefa>();
    const ApiRedmine api(m_configuracao.urlRedmine, m_chave, m_configuracao.http);
    const QList<ItemLista> usuarios = m_usuariosApi;
    m_trabalho->executar([api, usuarios, listas] { *listas = zelt::CarregarListas(api, usuarios); },
                         [this, listas, depois](const QString& erro) {
                             if (!erro.isEmpty()) {
                                 relatarErroTicket(erro);
                                 return;
                             }
                             m_listas = *listas;
                             mostrarListas();
                             if (depois)
                                 depois();
                         });
}

// Each combo defaults to its support or new or normal id. Passing 0 for cbAtribuido leaves it
// empty unless some item has id 0.
void TfrmRedmineInterno::mostrarListas()
{
    preencher(cbUsuario, m_usuariosApi, m_listas.usuarioAtual);
    preencher(cbProjeto, m_listas.projetosUsuario, kProjetoSuporte);
    preencher(cbTipo, m_listas.tipos, kTipoSuporte);
    preencher(cbSituacao, m_listas.situacoes, kSituacaoNova);
    preencher(cbPrioridade, m_listas.prioridades, kPrioridadeNormal);
    preencher(cbAtribuido, m_listas.usuariosProjeto, 0);
}

// Project, type, status and ticket are reset to the support defaults and then locked. If a default
// id is missing from its list, that combo stays at -1, and sending stops at the matching check.
// cbAtribuido is cleared on purpose, so the user must choose someone before sending.
void TfrmRedmineInterno::NovaTarefaInterna()
{
    m_anexos.clear();
    mostrarAnexos();
    dbTitulo->clear();
    dbDescricao->clear();
    // Every task goes to the support project as a new support task.
    cbProjeto->setCurrentIndex(cbProjeto->findData(kProjetoSuporte));
    cbTipo->setCurrentIndex(cbTipo->findData(kTipoSuporte));
    cbSituacao->setCurrentIndex(cbSituacao->findData(kSituacaoNova));
    cbPrioridade->setCurrentIndex(cbPrioridade->findData(kPrioridadeNormal));
    cbAtribuido->setCurrentIndex(-1);
    for (QWidget* w : {static_cast<QWidget*>(cbProjeto), static_cast<QWidget*>(cbTipo),
                       static_cast<QWidget*>(cbSituacao), static_cast<QWidget*>(edTicket)})
        w->setEnabled(false);
    cbAddImgTela->setChecked(true);
    habilitarTarefa(true);
    // While a request is running habilitarTarefa leaves the combo disabled, so focus is moved only
    // when it can take it.
    if (cbAtribuido->isEnabled())
        cbAtribuido->setFocus();
}

void TfrmRedmineInterno::btAlterarUsuarioClick()
{
    // Does nothing if the login dialog is already open, so it is never opened twice.
    if (pfLogin->Form()->isVisible())
        return;
    pfLogin->Executar();
}

void TfrmRedmineInterno::pfLoginShow()
{
    edUsuario->clear();
    edSenha->clear();
    edUsuario->setFocus();
}

// Ignored while a request runs. A password made only of spaces is rejected, but a valid password
// is sent exactly as typed, without trimming.
void TfrmRedmineInterno::btLogarClick()
{
    if (m_trabalho->ocupado())
        return;
    if (edUsuario->text().trimmed().isEmpty()) {
        Alerta(QStringLiteral("Informe o Usuário."));
        edUsuario->setFocus();
        return;
    }
    if (edSenha->text().trimmed().isEmpty()) {
        Alerta(QStringLiteral("Informe a Senha."));
        edSenha->setFocus();
        return;
    }
    LoginRedmine(edUsuario->text().trimmed(), edSenha->text());
}

// The worker only fetches the tracker's current user. Everything else happens in the completion
// handler.
void TfrmRedmineInterno::LoginRedmine(const QString& usuario, const QString& senha)
{
    auto resposta = std::make_shared<QJsonObject>();
    const QString url = m_configuracao.urlRedmine;
    const ConfiguracaoHttp http = m_configuracao.http;
    m_trabalho->executar(
        [url, usuario, senha, http, resposta] {
            *resposta = ApiRedmine::usuarioAtual(url, usuario, senha, http);
        },
        [this, resposta](const QString& erro) {
            if (!erro.isEmpty()) {
                Erro(erro);
                return;
            }
            const QJsonObject u = objetoJson(resposta->value(QStringLiteral("user")));
            const int id = int(inteiroJson(u.value(QStringLiteral("id"))));
            const QString chave = textoJson(u.value(QStringLiteral("api_key")));
            const bool daEquipe = std::any_of(m_usuariosApi.cbegin(), m_usuariosApi.cend(),
                                              [id](const ItemLista& i) { return i.id == id; });
            // A correct password is still refused when the id is 0 or less, or when the user is
            // not among the team users loaded earlier.
            if (!daEquipe || id <= 0) {
                Erro(QStringLiteral("Usuário e/ou Senha Inválidos."));
                return;
            }
            // The lists are reloaded only when a non-empty key differs from the stored one. For
            // example, logging in as the same user again just resets the task. An empty key never
            // replaces the stored one.
            const bool nova = !chave.isEmpty() && chave != m_chave;
            m_listas.usuarioAtual = id;
            if (!chave.isEmpty())
                m_chave = chave;
            // The login dialog closes only after the new task is ready. If reloading the lists
            // fails, terminar never runs and the dialog stays open.
            auto terminar = [this] {
                NovaTarefaInterna();
                pfLogin->Fechar();
            };
            if (nova)
                CarregarListas(terminar);
            else
                terminar();
        });
}

void TfrmRedmineInterno::btFecharLoginClick()
{
    pfLogin->Fechar();
}

// Each attachment action builds a GradeAnexos over dbgAnexo and m_anexos for that one call, and
// m_anexos holds the list between calls.
void TfrmRedmineInterno::mostrarAnexos()
{
    GradeAnexos(dbgAnexo, m_anexos).mostrar();
}

void TfrmRedmineInterno::AdicionarAnexo(const QString& caminho)
{
    GradeAnexos(dbgAnexo, m_anexos).adicionar(caminho);
}

void TfrmRedmineInterno::btAddAnexoClick()
{
    GradeAnexos(dbgAnexo, m_anexos).escolherEAdicionar();
}

void TfrmRedmineInterno::btExcluirAnexoClick()
{
    GradeAnexos(dbgAnexo, m_anexos).excluirSelecionado();
}

void TfrmRedmineInterno::btAddImgTxtClick()
{
    // The image dialog lists only attachment names, so it needs at least one attachment.
    if (m_anexos.isEmpty()) {
        Alerta(QStringLiteral("Não existe arquivos em Anexo."));
        return;
    }
    pfAddImgTxt->Executar();
}

void TfrmRedmineInterno::pfAddImgTxtShow()
{
    dbgImgTxt->setRowCount(int(m_anexos.size()));
    for (int i = 0; i < m_anexos.size(); ++i)
        dbgImgTxt->setItem(i, 0, new QTableWidgetItem(m_anexos.at(i).nome));
    // Row 0 always exists here, because the dialog opens only when m_anexos is not empty.
    dbgImgTxt->selectRow(0);
}

void TfrmRedmineInterno::btSelecImgTxtClick()
{
    // Appends a Markdown image reference to the end of the description, such as "![](tela.png)",
    // with no line break before it. The dialog closes even when no row is selected.
    const int linha = dbgImgTxt->currentRow();
    if (linha >= 0 && linha < m_anexos.size())
        dbDescricao->setPlainText(dbDescricao->toPlainText() + QStringLiteral("![](") +
                                  m_anexos.at(linha).nome + QLatin1Char(')'));
    pfAddImgTxt->Fechar();
}

void TfrmRedmineInterno::btFecharAddImgTxtClick()
{
    pfAddImgTxt->Fechar();
}

QString TfrmRedmineInterno::EnderecoBanco() const
{
    // Without a context callback a default ContextoBancoTarefa is used, so the address is built
    // from its default values.
    const ContextoBancoTarefa c = m_contextoBanco ? m_contextoBanco() : ContextoBancoTarefa();
    return zelt::EnderecoBanco(c.bancoPrincipal, c.ipLocal);
}

QString TfrmRedmineInterno::DescricaoTarefa(const QString& texto) const
{
    // The database context is fetched again on every call, so the description reflects the session
    // at the moment of sending.
    const ContextoBancoTarefa banco = m_contextoBanco ? m_contextoBanco() : ContextoBancoTarefa();
    ContextoTarefa c;
    c.caminhoTela = edCaminhoTela->text();
    // The parent widget's objectName is recorded as the form, or empty when there is no parent.
    c.formulario = parentWidget() ? parentWidget()->objectName() : QString();
    c.enderecoBanco = zelt::EnderecoBanco(banco.bancoPrincipal, banco.ipLocal);
    c.chaveSenha = banco.chaveSenha;
    c.versaoFirebird = banco.versaoFirebird;
    c.comImagemTela = cbAddImgTela->isChecked();
    return zelt::DescricaoTarefa(c, texto);
}

void TfrmRedmineInterno::btAddTarefaRedmineClick()
{
    EnviarTarefaInterna();
}

void TfrmRedmineInterno::EnviarTarefaInterna()
{
    if (m_trabalho->ocupado() || !m_tarefaAberta)
        return;
    // The checks run in order and only the first failure is shown. For example, with no key and no
    // title, only the key message appears.
    const struct
    {
        bool falta;
        const char* texto;
    } checagens[] = {
        {m_chave.isEmpty(), "Chave de acesso à API não informada."},
        {idDe(cbProjeto) == 0, "Informe o Projeto da Tarefa"},
        {idDe(cbTipo) == 0, "Informe o Tipo da Tarefa"},
        {idDe(cbSituacao) == 0, "Informe a Situação da Tarefa"},
        {idDe(cbPrioridade) == 0, "Informe a Prioridade da Tarefa"},
        {idDe(cbAtribuido) == 0, "Informe o Atribuído para da Tarefa"},
        {dbTitulo->text().trimmed().isEmpty(), "Informe o Título da Tarefa"},
        {dbDescricao->toPlainText().trimmed().isEmpty(), "Informe a Descrição da Tarefa"},
    };
    for (const auto& c : checagens)
        if (c.falta) {
            Alerta(QString::fromUtf8(c.texto));
            return;
        }
    // The screenshot is attached only when the box is checked, the screen path is not blank, and a
    // capture path exists.
    if (cbAddImgTela->isChecked() && !edCaminhoTela->text().trimmed().isEmpty() &&
        !m_caminhoImagem.isEmpty())
        AdicionarAnexo(m_caminhoImagem);

    DocumentoIssue d;
    d.projeto = idDe(cbProjeto);
    d.tipo = idDe(cbTipo);
    d.situacao = idDe(cbSituacao);
    d.prioridade = idDe(cbPrioridade);
    d.atribuido = idDe(cbAtribuido);
    d.atribuidoSempre = true;
    d.titulo = dbTitulo->text();
    d.descricao =
        DescricaoTarefa(dbDescricao->toPlainText().replace(QLatin1Char('\n'), QLatin1Char('\r')));
    // The support observer is added unless the current user is that observer.
    if (m_listas.usuarioAtual != kObservadorSuporte)
        d.observadores = {kObservadorSuporte};

    struct Envio
    {
        QList<AnexoEnvio> anexos;
        int id = 0;
        QString tipo;
    };
    // The worker works on its own list of attachments and writes each token into it. The window's
    // list is touched only in the completion handler.
    auto envio = std::make_shared<Envio>();
    envio->anexos = m_anexos;
    const ApiRedmine api(m_configuracao.urlRedmine, m_chave, m_configuracao.http);
    // Tokens are written as each file goes; the window reads them only after the worker ends.
    m_trabalho->executar(
        [api, envio, d]() mutable {
            // Only files without a token are uploaded. Tokens are copied back even when the
            // request fails, so trying again does not upload files that already went.
            for (AnexoEnvio& a : envio->anexos)
                if (a.token.isEmpty())
                    a.token = api.enviarArquivo(a.caminho, a.nome);
            d.anexos = envio->anexos;
            const QJsonObject issue =
                objetoJson(api.criar(QStringLiteral("/issues.json"), montarDocumentoIssue(d))
                               .value(QStringLiteral("issue")));
            envio->id = int(inteiroJson(issue.value(QStringLiteral("id"))));
            envio->tipo = textoJson(
                objetoJson(issue.value(QStringLiteral("tracker"))).value(QStringLiteral("name")));
        },
        [this, envio](const QString& erro) {
            // Tokens are copied back by position, and only where the paths still match, so a row
            // that moved never gets another file's token.
            for (int i = 0; i < m_anexos.size() && i < envio->anexos.size(); ++i)
                if (m_anexos.at(i).caminho == envio->anexos.at(i).caminho)
                    m_anexos[i].token = envio->anexos.at(i).token;
            if (!erro.isEmpty()) {
                relatarErroTicket(erro);
                return;
            }
            // The task is closed after any successful create, so the same task cannot be sent
            // twice.
            habilitarTarefa(false);
            // An issue created without a valid number leaves m_tarefaEnviada at -1 rather than an
            // id.
            if (envio->id <= 0) {
                m_tarefaEnviada = -1;
                Informacao(QStringLiteral(
                    "Tarefa criada com Sucesso (o servidor não informou o número)."));
                return;
            }
            m_tarefaEnviada = envio->id;
            // For a tracker named "Suporte" and id 1234, the clipboard gets "Suporte #1234".
            const QString texto = envio->tipo + QStringLiteral(" #") + QString::number(envio->id);
            QGuiApplication::clipboard()->setText(texto);
            Informacao(texto + QStringLiteral(" criado com Sucesso."));
        });
}

void TfrmRedmineInterno::bitFecharClick()
{
    close();
}

} // namespace zelt
