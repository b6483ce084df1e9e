/*
 * Runs the sign-in dialog. The constructor builds the frameless window with rounded corners, reads
 * the key options and the access-server host from Parametros.ini, and makes the access module.
 * Showing the window sizes it to the background picture and fills the company list from the
 * server. One event filter, installed on the window and its controls, sends keys and clicks to
 * FormKeyDown and EfetuarLogin. EfetuarLogin checks the fields, picks the server database, finds
 * the user through the access module, checks the password or the daily support code, and then lets
 * PrepararSessao point the session's connections at the chosen databases.
 */
#include "access/login/TForm_Acesso.h"

#include "access/CodigoDiario.h"
#include "access/SenhaUsuario.h"
#include "access/login/FigurasAcesso.h"
#include "access/login/SaidaProcesso.h"
#include "access/login/TdmIbAcesso.h"
#include "access/servidor/ClienteServidorGlobal.h"
#include "access/servidor/DescobertaZeltServer.h"
#include "access/servidor/TZeltConnection.h"
#include "config/ArquivoIni.h"
#include "config/Segredos.h"
#include "config/TNorvikApi.h"
#include "config/TSistema.h"
#include "config/UsuarioSuporte.h"
#include "data/TCRSQLConnection.h"
#include "data/TNvSQLQuery.h"
#include "framework/Erros.h"
#include "framework/Mensagens.h"
#include "framework/TextoUtil.h"
#include "platform/InfoComputador.h"
#include "platform/PastaPrograma.h"
#include "widgets/AplicacaoZelt.h"
#include "widgets/ValidadorMaiusculas.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QSqlRecord>
#include <filesystem>

namespace zelt {

namespace {

// Holds the access module that dmIbAcesso and every window share. QPointer becomes null by itself
// when the module is deleted, so each check here treats a deleted module as absent.
QPointer<TdmIbAcesso>& moduloGlobal()
{
    static QPointer<TdmIbAcesso> modulo;
    return modulo;
}

// Makes a bold grey caption at a fixed rectangle on the window. Callers keep only the company
// caption's pointer, because only that caption is ever shown or hidden later.
QLabel* rotuloCampo(QWidget* janela, const char* nome, const QString& texto, const QRect& onde)
{
    auto* rotulo = new QLabel(texto, janela);
    rotulo->setObjectName(QString::fromLatin1(nome));
    rotulo->setGeometry(onde);
    QFont fonte(QStringLiteral("DejaVu Sans"), 9, QFont::Bold);
    rotulo->setFont(fonte);
    rotulo->setStyleSheet(QStringLiteral("color: rgb(90,90,90); background: transparent;"));
    rotulo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return rotulo;
}

// Builds the window's clip region from a rounded rectangle of the given size. The path is turned
// into a polygon because QRegion takes polygons, not curves.
QRegion regiaoArredondada(const QSize& tamanho)
{
    QPainterPath contorno;
    contorno.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(tamanho)), LayoutAcesso::kRaioCantos,
                            LayoutAcesso::kRaioCantos);
    return QRegion(contorno.toFillPolygon().toPolygon());
}

// Gives the user and password fields the same flat look. The 10-character limit applies to both,
// so longer names or passwords cannot be typed.
void estiloCampo(QLineEdit* campo)
{
    campo->setFrame(false);
    campo->setMaxLength(10);
    QFont fonte(QStringLiteral("Arial Narrow"));
    fonte.setPixelSize(19);
    campo->setFont(fonte);
    QPalette paleta = campo->palette();
    paleta.setColor(QPalette::Base, QColor(234, 237, 242));
    paleta.setColor(QPalette::Text, QColor(96, 96, 96));
    campo->setPalette(paleta);
}

} // namespace

// Null before any window has made the module, and again after liberarModulo has run.
TdmIbAcesso* dmIbAcesso()
{
    return moduloGlobal().data();
}

// Every control is a child of the dialog, so Qt deletes them with it. Both background pictures are
// made once here, and AplicarLayout switches between them.
TForm_Acesso::TForm_Acesso(QWidget* dono)
    : QDialog(dono, Qt::Dialog | Qt::FramelessWindowHint), m_imgLogin(new QLabel(this)),
      m_btLogin(new QLabel(this)), m_imgFechar(new QLabel(this)), m_edUsuario(new QLineEdit(this)),
      m_edSenha(new QLineEdit(this)), m_cbEmpresa(new QComboBox(this)),
      m_fundoPadrao(figuraFundoAcesso(false)), m_fundoServidor(figuraFundoAcesso(true))
{
    setObjectName(QStringLiteral("Form_Acesso"));
    setWindowTitle(QStringLiteral("Acesso"));

    m_imgLogin->setObjectName(QStringLiteral("imgLogin"));
    m_imgLogin->move(0, 0);
    m_btLogin->setObjectName(QStringLiteral("btLogin"));
    m_btLogin->setPixmap(figuraBotaoEntrar());
    // The button starts in the same rectangle as the company list (y 342). AplicarLayout moves it
    // to 395 when the server layout shows the list.
    m_btLogin->setGeometry(22, 342, 253, 39);
    m_btLogin->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so a click on this label, or on imgFechar, reaches eventFilter
    // as a mouse release.
    m_btLogin->installEventFilter(this);
    m_imgFechar->setObjectName(QStringLiteral("imgFechar"));
    m_imgFechar->setPixmap(figuraFecharAcesso());
    m_imgFechar->setGeometry(256, 27, 17, 22);
    m_imgFechar->setCursor(Qt::PointingHandCursor);
    m_imgFechar->setToolTip(QStringLiteral("Fechar"));
    m_imgFechar->installEventFilter(this);

    m_edUsuario->setObjectName(QStringLiteral("Ed_Usuario"));
    m_edUsuario->setGeometry(LayoutAcesso::kUsuario);
    estiloCampo(m_edUsuario);
    m_edUsuario->setValidator(new ValidadorMaiusculas(m_edUsuario));
    m_edSenha->setObjectName(QStringLiteral("Ed_Senha"));
    m_edSenha->setGeometry(LayoutAcesso::kSenha);
    estiloCampo(m_edSenha);
    m_edSenha->setEchoMode(QLineEdit::Password);
    m_cbEmpresa->setObjectName(QStringLiteral("cbEmpresa"));
    m_cbEmpresa->setGeometry(22, 342, 253, 30);
    m_cbEmpresa->setEditable(false);
    m_cbEmpresa->setStyleSheet(
        QStringLiteral("QComboBox { background: rgb(234,237,242); color: rgb(96,96,96); }"
                       "QComboBox QAbstractItemView::item { min-height: 24px; }"));
    m_lblEmpresa =
        rotuloCampo(this, "lblEmpresa", QStringLiteral("Empresa"), LayoutAcesso::kRotuloEmpresa);
    // Stays hidden until a server offers more than one company database.
    m_lblEmpresa->hide();
    rotuloCampo(this, "lblUsuario", QStringLiteral("Usuário"), LayoutAcesso::kRotuloUsuario);
    rotuloCampo(this, "lblSenha", QStringLiteral("Senha"), LayoutAcesso::kRotuloSenha);
    // The background's corners are rounded: what lies outside them must not show as a square.
    setAttribute(Qt::WA_TranslucentBackground);
    setTabOrder(m_edUsuario, m_edSenha);
    // The filter sits on the three fields and on the window itself, so Enter, Escape and F1 are
    // caught before the focused control uses them.
    for (QWidget* w : {static_cast<QWidget*>(m_edUsuario), static_cast<QWidget*>(m_edSenha),
                       static_cast<QWidget*>(m_cbEmpresa)})
        w->installEventFilter(this);
    installEventFilter(this);

    // Creation: outcome reset, the keys' settings, the access server, the access module.
    const ArquivoIni ini(TSistema::caminhoParametrosIni());
    // Only the exact text "S" turns an option on, so "s" or "Sim" reads as off. When the key is
    // missing, ALTERNATIVE_KEY1 counts as on and ACESSOENTER_KEY1 as off.
    m_teclaAlternativa = ini.lerTexto(QStringLiteral("ACESSO"), QStringLiteral("ALTERNATIVE_KEY1"),
                                      QStringLiteral("S")) == QStringLiteral("S");
    m_enterAlternativo = ini.lerTexto(QStringLiteral("ACESSO"), QStringLiteral("ACESSOENTER_KEY1"),
                                      QStringLiteral("N")) == QStringLiteral("S");
    // Runs before the module is made. With a host set, it lists the server's databases and can end
    // the process before the window is ever shown.
    ConfigurarServidor();
    // A module left by an earlier window is reused. Only a module made here has this window as
    // parent, and only such a module is deleted by liberarModulo.
    if (!moduloGlobal())
        moduloGlobal() = new TdmIbAcesso(this);
    m_edUsuario->setFocus();
}

TForm_Acesso::~TForm_Acesso()
{
    liberarModulo();
}

void TForm_Acesso::liberarModulo()
{
    // Deletes the module only when this window owns it. The shared pointer is cleared either way,
    // so after this dmIbAcesso returns null.
    if (moduloGlobal() && moduloGlobal()->parent() == this)
        delete moduloGlobal().data();
    moduloGlobal() = nullptr;
}

void TForm_Acesso::ConfigurarServidor()
{
    QString host = ArquivoIni(TSistema::caminhoParametrosIni())
                       .lerTexto(QStringLiteral("ZELTSERVER"), QStringLiteral("HOST"), QString());
    // An empty HOST means no access server. The client keeps an empty host, and EfetuarLogin later
    // checks that to skip every server step.
    if (host.isEmpty()) {
        AplicarLayout(false);
        return;
    }
    try {
        if (DescobertaZeltServer::HostPedeDescoberta(host)) {
            executarDescobertaServidor();
            // The discovery writes the chosen host into the INI, so the file is read again to pick
            // it up.
            host = ArquivoIni(TSistema::caminhoParametrosIni())
                       .lerTexto(QStringLiteral("ZELTSERVER"), QStringLiteral("HOST"), QString());
            // However the search ended, "?" is no address to sign in through.
            if (DescobertaZeltServer::HostPedeDescoberta(host))
                throw ErroZelt(
                    QStringLiteral("Nenhum ZeltServer foi escolhido na procura pela rede."));
        }
        // ProblemaConfiguracao is checked right after the host is set, so a bad configuration
        // fails before any request reaches the server.
        TZeltConnection& cliente = ClienteGlobal();
        cliente.setHost(host);
        if (!cliente.ProblemaConfiguracao().isEmpty())
            throw ErroZelt(cliente.ProblemaConfiguracao());
        // The databases are listed before the layout switches. Setting the current database to
        // null leaves none chosen until the operator signs in.
        cliente.ListDatabases();
        AplicarLayout(true);
        cliente.setCurrentDatabase(nullptr);
    } catch (const std::exception& erro) {
        // Any failure here shows the message and ends the process with code 0: a configuration
        // problem, a discovery error, no server chosen, or a listing that fails.
        DialogoPadrao(TipoMensagem::Erro, QStringLiteral("Falha ao conectar."),
                      mensagemDeErro(erro));
        encerrarProcesso(0);
    }
}

void TForm_Acesso::AplicarLayout(bool servidor)
{
    m_cbEmpresa->setVisible(servidor);
    m_lblEmpresa->setVisible(servidor);
    // The server layout uses the taller background, which fits the company list. lower keeps the
    // picture beneath every other child.
    m_imgLogin->setPixmap(servidor ? m_fundoServidor : m_fundoPadrao);
    m_imgLogin->resize(m_imgLogin->pixmap().size());
    m_btLogin->move(22, servidor ? 395 : 342);
    m_imgLogin->lower();
}

// Each company adds its dkG databases. The item holds the TDatabaseInfo pointer itself, and
// EfetuarLogin casts it back, so those entries must still belong to the client when the operator
// signs in.
void TForm_Acesso::preencherEmpresas()
{
    m_cbEmpresa->clear();
    TZeltConnection& cliente = ClienteGlobal();
    for (int i = 0; i < cliente.CompanyCount(); ++i)
        for (const TDatabaseInfo* entrada :
             TZeltConnection::FindDatabases(cliente.CompanyAt(i), TDatabaseKind::dkG, 0))
            m_cbEmpresa->addItem(entrada->Description,
                                 QVariant::fromValue(static_cast<const void*>(entrada)));
    if (m_cbEmpresa->count() > 0)
        m_cbEmpresa->setCurrentIndex(0);
    // With exactly one database, the list stays hidden but that database is selected, so
    // EfetuarLogin still uses it. With none, the list and its caption both stay hidden.
    m_cbEmpresa->setVisible(m_cbEmpresa->count() > 1);
    m_lblEmpresa->setVisible(m_cbEmpresa->count() > 1);
}

void TForm_Acesso::showEvent(QShowEvent* evento)
{
    // The window takes the background's size and keeps it fixed. It is centred on the primary
    // screen's free area, and the company list is filled again each time it is shown.
    resize(m_imgLogin->pixmap().size());
    setFixedSize(size());
    // Without a compositor translucency does nothing; the mask cuts the corners all the same.
    setMask(regiaoArredondada(size()));
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
    preencherEmpresas();
    QDialog::showEvent(evento);
    m_edUsuario->setFocus();
}

void TForm_Acesso::closeEvent(QCloseEvent* evento)
{
    QDialog::closeEvent(evento);
}

void TForm_Acesso::done(int resultado)
{
    // Frees the module on accept and on reject. EfetuarLogin's failed-session path calls
    // QDialog::done directly and skips this, so there the module lives until the destructor.
    liberarModulo();
    QDialog::done(resultado);
}

bool TForm_Acesso::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (FormKeyDown(tecla->key(), tecla->modifiers()))
            return true;
    } else if (evento->type() == QEvent::MouseButtonRelease) {
        // Acts on mouse release, not press, and returns true so the label does nothing further
        // with the event.
        if (objeto == m_btLogin) {
            EfetuarLogin();
            return true;
        }
        if (objeto == m_imgFechar) {
            FecharSemLogin();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

bool TForm_Acesso::FormKeyDown(int tecla, Qt::KeyboardModifiers modificadores)
{
    // The keypad flag is removed, so Ctrl with the keypad Enter counts as Ctrl+Enter. soCtrl,
    // soShift and soAlt are true only when that one modifier is held alone.
    const Qt::KeyboardModifiers mods = modificadores & ~Qt::KeypadModifier;
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    const bool soCtrl = mods == Qt::ControlModifier;
    const bool soShift = mods == Qt::ShiftModifier;
    const bool soAlt = mods == Qt::AltModifier;
    // When ACESSOENTER_KEY1 is on, F1 and Enter with a modifier are swallowed and do nothing, and
    // plain Enter always asks for the alternative sign-in (see below).
    if (m_enterAlternativo && (tecla == Qt::Key_F1 || (enter && (soCtrl || soShift || soAlt))))
        return true;
    if (tecla == Qt::Key_F1 && m_teclaAlternativa) {
        m_acessoAlternativo = true;
        EfetuarLogin();
        return true;
    }
    if (tecla == Qt::Key_Escape) {
        FecharSemLogin();
        return true;
    }
    if (enter) {
        // Examples: Ctrl+Enter in the password field sets the alternative flag and signs in.
        // Alt+Enter with the option off signs in normally. Enter in the user field only moves the
        // focus, but it still sets the flag.
        m_acessoAlternativo = soCtrl || soShift || m_enterAlternativo;
        if (focusWidget() == m_edUsuario)
            m_edSenha->setFocus();
        else
            EfetuarLogin();
        return true;
    }
    return false;
}

void TForm_Acesso::FecharSemLogin()
{
    // Result 0 tells start-up that no sign-in happened.
    m_resultadoLogin = 0;
    reject();
}

void TForm_Acesso::falhar(const QString& texto, QWidget* foco)
{
    DialogoPadrao(TipoMensagem::Erro, QStringLiteral("Erro"), texto);
    foco->setFocus();
    // The alternative flag is cleared, so a retry after a failure needs the alternative key again.
    m_acessoAlternativo = false;
}

void TForm_Acesso::EfetuarLogin()
{
    // The destructor brings the normal cursor back on every exit from this method, including
    // returns after a failure and thrown errors.
    struct Ampulheta
    {
        Ampulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~Ampulheta() { QApplication::restoreOverrideCursor(); }
    } ampulheta;

    // Reset first, so any attempt that fails reports 0.
    m_resultadoLogin = 0;
    const QString usuario = m_edUsuario->text().toUpper();
    const QString senha = m_edSenha->text();
    if (usuario.isEmpty())
        return falhar(QStringLiteral("Informe o usuário"), m_edUsuario);
    if (senha.isEmpty())
        return falhar(QStringLiteral("Informe a senha"), m_edSenha);

    TZeltConnection& cliente = ClienteGlobal();
    if (!cliente.Host().isEmpty()) {
        // The databases are listed again, so a server that stopped after the window opened is
        // caught here. The errors thrown below leave this method and go to its caller.
        cliente.ListDatabases();
        if (cliente.Offline()) {
            QString texto = QStringLiteral(
                "Falha ao conectar com o servidor. Verifique se o ZeltServer esta executando.");
            if (!cliente.ProblemaConfiguracao().isEmpty())
                texto += u'\n' + cliente.ProblemaConfiguracao();
            throw ErroZelt(texto);
        }
        if (m_cbEmpresa->count() == 0) {
            // The server had nothing to offer when the window was shown. What it lists now goes
            // into the list for the operator to see and pick; this attempt does not choose for
            // them.
            preencherEmpresas();
            throw ErroZelt(QStringLiteral("O ZeltServer não foi ativado."));
        }
    } else {
        cliente.StopRefresh();
    }

    if (m_cbEmpresa->count() > 0) {
        TSistema& sistema = SistemaAtual();
        if (m_cbEmpresa->currentIndex() < 0)
            throw ErroZelt(QStringLiteral("O ZeltServer não foi ativado."));
        const auto* entrada = static_cast<const TDatabaseInfo*>(
            m_cbEmpresa->itemData(m_cbEmpresa->currentIndex()).value<const void*>());
        cliente.setCurrentDatabase(entrada);
        const TCompanyInfo* empresa = cliente.CurrentCompany();
        // For the alternative sign-in, the chosen entry's own host and password are used.
        // Otherwise the password comes from the same company's dkO database with the entry's Id,
        // or is empty when there is none.
        if (m_acessoAlternativo) {
            m_bancoAlternativo = entrada->Host;
            sistema.SenhaBanco = entrada->Password;
        } else {
            const TDatabaseInfo* usuarios =
                TZeltConnection::FindDatabase(empresa, TDatabaseKind::dkO, entrada->Id, true);
            sistema.SenhaBanco = usuarios ? usuarios->Password : QString();
        }
        // A refused server login shows the server's message and keeps the focus and the
        // alternative flag as they are.
        const TBooleanEvent resposta = cliente.Login(usuario, senha);
        if (!resposta.Success) {
            DialogoPadrao(TipoMensagem::Erro, QStringLiteral("Erro"), resposta.Message);
            return;
        }
    }

    TdmIbAcesso* modulo = dmIbAcesso();
    // The module may be gone if it was deleted elsewhere. A new one is made here and owned by this
    // window.
    if (!modulo)
        modulo = moduloGlobal() = new TdmIbAcesso(this);
    // The connections are pointed at the server's databases first. Close and then Open makes the
    // login connection start again with those settings.
    modulo->ConfigurarConexoesServidor();
    modulo->connLogin()->Close();
    modulo->connLogin()->Open();

    TNvSQLQuery* sqlUsu = modulo->sqlUsu();
    sqlUsu->Close();
    // The name goes in as a bound parameter. When the user is missing, the session's Grupos and
    // Usuario are left empty before the failure is shown.
    sqlUsu->SetSQL(QStringList{QStringLiteral("Select * from USUARIOS"),
                               QStringLiteral("where NOME_US=:NOME")});
    sqlUsu->Params().ParamByName(QStringLiteral("NOME")).Value = usuario;
    sqlUsu->Open();
    TSistema& sistema = SistemaAtual();
    const bool achou = sqlUsu->Consulta().next();
    const QSqlRecord registro = sqlUsu->Consulta().record();
    sistema.Grupos =
        achou ? sqlUsu->Consulta().value(registro.indexOf(QStringLiteral("GRUPOS_US"))).toString()
              : QString();
    sistema.Usuario =
        achou ? sqlUsu->Consulta().value(registro.indexOf(QStringLiteral("NOME_US"))).toString()
              : QString();
    sqlUsu->Close();
    if (!achou)
        return falhar(QStringLiteral("Usuário não cadastrado"), m_edUsuario);

    bool senhaCerta = false;
    // The support user must type the code generated for today, not a stored password. Any other
    // user's stored value is compared with FormatarSenha(user, password).
    if (ehUsuarioSuporte(usuario)) {
        if (Segredos::chaveCodigoDiario().isEmpty())
            return falhar(
                QStringLiteral(
                    "O código diário do suporte não pode ser conferido: a chave do código "
                    "diário não está configurada em %1.")
                    .arg(Segredos::caminhoArquivo()),
                m_edSenha);
        senhaCerta = senha == CodigoDiario();
    } else {
        // Read apart from the row above: how SENHA_US comes back depends on its character set.
        senhaCerta = modulo->SenhaArmazenada(usuario) == FormatarSenha(usuario, senha);
    }
    if (!senhaCerta)
        return falhar(QStringLiteral("Senha inválida"), m_edSenha);

    // Reached only after the password is confirmed, so the stored support password is brought up
    // to date only by a successful sign-in.
    NorvikApi().Senha = senha;
    modulo->AtualizarSenhaSuporte(sistema.NomeEmpresa);

    // A database error while the session is set up gives result 2 and query-only mode, and closes
    // the window as rejected.
    if (!PrepararSessao()) {
        m_resultadoLogin = 2;
        sistema.ModoConsulta = true;
        setResult(QDialog::Rejected);
        m_acessoAlternativo = false;
        QDialog::done(QDialog::Rejected);
        return;
    }
    // The sign-in stands from here: an error while it is recorded or reported is shown, and the
    // window still closes with the session.
    m_resultadoLogin = 1;
    sistema.ModoConsulta = false;
    setResult(QDialog::Accepted);
    try {
        // Without a server, the alternative database is read from BD_PRINCIPAL only when the
        // alternative sign-in was asked for. Privilege "F" is recorded when an alternative
        // database is known, and "E" otherwise.
        if (m_acessoAlternativo && cliente.Host().isEmpty())
            m_bancoAlternativo = modulo->LerBancoAlternativo();
        const QString privilegio =
            m_bancoAlternativo.isEmpty() ? QStringLiteral("E") : QStringLiteral("F");
        const InfoComputador info = lerInfoComputador();
        modulo->RegistrarLogin(usuario, privilegio, info.ip, info.computador);
        cliente.Access(usuario, sistema.Grupos, QString::fromUtf8(DescricaoComputador()));
    } catch (const std::exception& erro) {
        relatarErro(erro);
    }
    accept();
}

// Builds the workstation description as one compact JSON object, which EfetuarLogin sends to the
// server as UTF-8 text.
QByteArray TForm_Acesso::DescricaoComputador()
{
    const InfoComputador info = lerInfoComputador();
    QJsonObject objeto;
    objeto.insert(QStringLiteral("cpu"), info.cpu);
    objeto.insert(QStringLiteral("cpu_freq"), info.cpuFreq);
    objeto.insert(QStringLiteral("ip"), info.ip);
    objeto.insert(QStringLiteral("computer"), info.computador);
    objeto.insert(QStringLiteral("workgroup"), info.grupoTrabalho);
    objeto.insert(QStringLiteral("identification"), info.identificacao);
    objeto.insert(QStringLiteral("memory"), double(info.memoria));
    objeto.insert(QStringLiteral("os"), info.sistema);
    objeto.insert(QStringLiteral("resolution"), info.resolucao);
    return QJsonDocument(objeto).toJson(QJsonDocument::Compact);
}

// With a server and a chosen database, the main database is that database for the alternative
// sign-in, or otherwise the company's dkO database with the same Id. The INI fallback is always
// the dkO one. Only a database error (EDatabaseError) returns false; any other exception goes on
// to the caller.
bool TForm_Acesso::PrepararSessao()
{
    TdmIbAcesso* modulo = dmIbAcesso();
    TSistema& sistema = SistemaAtual();
    if (!modulo->TabelaMenuExiste()) {
        DialogoPadrao(TipoMensagem::Erro, QStringLiteral("Zelt"),
                      QStringLiteral("Não foi possível encontrar a tabela MENU, entre em contato "
                                     "com o suporte técnico."));
        m_terminar = true;
        // quit does not return out of this method, so setup carries on. The caller learns of the
        // request through TerminarAplicacao.
        QCoreApplication::quit();
    }
    try {
        TZeltConnection& cliente = ClienteGlobal();
        if (cliente.CompanyCount() >= 1 && cliente.CurrentDatabase()) {
            const TDatabaseInfo* atual = cliente.CurrentDatabase();
            const TCompanyInfo* empresa = cliente.CurrentCompany();
            const TDatabaseInfo* usuarios =
                TZeltConnection::FindDatabase(empresa, TDatabaseKind::dkO, atual->Id, true);
            if (m_acessoAlternativo) {
                sistema.BancoPrincipal = atual->Host;
                sistema.SenhaBanco = atual->Password;
            } else {
                sistema.BancoPrincipal = usuarios ? usuarios->Host : QString();
                sistema.SenhaBanco = usuarios ? usuarios->Password : QString();
            }
            sistema.BancoPrincipalIni = usuarios ? usuarios->Host : QString();
            const TDatabaseInfo* catalogo =
                TZeltConnection::FindDatabase(empresa, TDatabaseKind::dkC, atual->Id, false);
            sistema.BancoCatalogo = catalogo ? catalogo->Host : QString();
        } else {
            // Without a server, the stored alternative text is unscrambled into the main database
            // only when the alternative sign-in was asked for.
            const QString alternativo = modulo->LerBancoAlternativo();
            if (!alternativo.isEmpty() && m_acessoAlternativo) {
                const Segredos::Embaralhamento tripla = Segredos::embaralhamento();
                sistema.BancoPrincipal = DesembaralharTexto(alternativo, tripla.chaveInicial,
                                                            tripla.multiplicador, tripla.soma);
            }
        }
        // Old connections are closed before new ones are made and configured. The last
        // FecharConexoes leaves them closed for the main program to open.
        sistema.FecharConexoes();
        sistema.CriarConexoes();
        sistema.ConfigurarConexoes();
        try {
            sistema.CarregarNomeEmpresa();
        } catch (const std::exception&) {
            // The configured main database cannot be read: fall back to the one of the INI.
            sistema.BancoPrincipal = sistema.BancoPrincipalIni;
            sistema.FecharConexoes();
            sistema.ConfigurarConexoes();
        }
        sistema.CriarDataModules();
        // A main connection that failed ends the program only when there is no server. With a
        // server, setup goes on.
        if (cliente.Host().isEmpty() && !sistema.ConexaoPrincipal->Connected()) {
            DialogoPadrao(TipoMensagem::Erro, QStringLiteral("Login"),
                          QStringLiteral("Falha ao conectar com o servidor."));
            m_terminar = true;
            QCoreApplication::quit();
        }
        sistema.FecharConexoes();
        return true;
    } catch (const EDatabaseError&) {
        sistema.FecharConexoes();
        return false;
    }
}

void TForm_Acesso::MigrarDriverBanco()
{
    // Only the exact value "FireBird" is rewritten. A missing key reads as "ERRO" and nothing
    // happens. Once rewritten, the check no longer matches, so the copy runs at most once.
    ArquivoIni ini(TSistema::caminhoParametrosIni());
    if (ini.lerTexto(QStringLiteral("Banco"), QStringLiteral("Banco"), QStringLiteral("ERRO")) ==
        QStringLiteral("FireBird")) {
        ini.gravarTexto(QStringLiteral("Banco"), QStringLiteral("Banco"),
                        QStringLiteral("DevartFireBird"));
        CopiarArquivosLauncher();
    }
}

// Uses the first section of loadzelt.ini whose ORIGEM contains ZELT_FAT2.EXE in any letter case.
// It copies both files from that folder into DESTINO's folder, then stops.
void TForm_Acesso::CopiarArquivosLauncher()
{
    try {
        const ArquivoIni launcher(arquivoNaPastaPrograma(QStringLiteral("loadzelt.ini")));
        for (const QString& secao : launcher.secoes()) {
            const QString origem =
                launcher.lerTexto(secao, QStringLiteral("ORIGEM"), QStringLiteral("ERRO"));
            const QString destino =
                launcher.lerTexto(secao, QStringLiteral("DESTINO"), QStringLiteral("ERRO"));
            if (!origem.toUpper().contains(QStringLiteral("ZELT_FAT2.EXE")))
                continue;
            auto pasta = [](const QString& caminho) {
                // Accepts either slash. "C:\a\zelt_fat2.exe" gives "C:\a\". A path with no slash
                // gives index -1, so left(0) is empty and the file names stay relative.
                const qsizetype barra = qMax(caminho.lastIndexOf(u'/'), caminho.lastIndexOf(u'\\'));
                return caminho.left(barra + 1);
            };
            for (const char* arquivo : {"zelt_fat2.exe", "borlndmm.dll"}) {
                const QString de = pasta(origem) + QString::fromLatin1(arquivo);
                const QString para = pasta(destino) + QString::fromLatin1(arquivo);
                // A copy that fails leaves the destination as it was; nothing is reported.
                const QString temporario = para + QStringLiteral(".copiando");
                QFile::remove(temporario);
                std::error_code erro;
                if (QFile::copy(de, temporario))
                    std::filesystem::rename(temporario.toStdString(), para.toStdString(), erro);
                if (erro)
                    QFile::remove(temporario);
            }
            return;
        }
    } catch (const std::exception&) {
        // A launcher file that cannot be read means there is nothing to copy.
    }
}

} // namespace zelt
