/*
 * Talks to the access server over HTTP for one client. Properties set by the caller live in a
 * shared state guarded by m_dados. Each request copies what it needs into an Envio, sends it
 * through CanalHttp without holding m_dados, and then decodes the answer. All five request methods
 * first take m_pedido, so the caller's requests and the refresh worker's RefreshAccess run one at
 * a time, and m_pedido is always taken before m_dados. ListDatabases fills the company list and
 * clears Offline. Login, Access and RefreshAccess also need a CurrentDatabase, while GetVersion
 * needs only the credentials.
 */
#include "access/servidor/TZeltConnection.h"

#include "access/servidor/CanalHttp.h"
#include "access/servidor/DecodeResponse.h"
#include "access/servidor/ListaEmpresas.h"
#include "access/servidor/TZeltConnectionThread.h"
#include "access/servidor/UnescapeUnicode.h"
#include "framework/Cp1252.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QUrl>

namespace zelt {

namespace {

// Used when the host text carries no port, or carries a port that does not read as a number.
constexpr int kPortaPadrao = 8080;
const QString kRaizRest = QStringLiteral("/services/rest/TAccessMethods/");
// What GetVersion answers whenever it cannot get a version from the server.
const QString kVersaoDesconhecida = QStringLiteral("1.0.0");

DialogoSelecaoBanco& dialogoSelecao()
{
    // Function-local static, so the one dialog installed by definirDialogoSelecao is shared by
    // every client and is created on first use.
    static DialogoSelecaoBanco dialogo;
    return dialogo;
}

// The workstation's name stands in for the Windows COMPUTERNAME.
QString nomeComputador()
{
    return QSysInfo::machineHostName();
}

// Names go into the path as one segment each, whatever characters they hold.
QString segmento(const QString& texto)
{
    // Example: "ana maria" becomes "ana%20maria" and "a/b" becomes "a%2Fb", so a slash in a user
    // name cannot add a path level.
    return QString::fromLatin1(QUrl::toPercentEncoding(texto));
}

QByteArray json(const QJsonObject& objeto)
{
    return QJsonDocument(objeto).toJson(QJsonDocument::Compact);
}

std::optional<QJsonObject> objetoJson(const std::optional<QByteArray>& texto)
{
    // No text (a failed request) and text that is not a JSON object, such as an array or a parse
    // error, both give nothing, so callers test a single optional.
    if (!texto)
        return std::nullopt;
    QJsonParseError erro{};
    const QJsonDocument documento = QJsonDocument::fromJson(*texto, &erro);
    if (erro.error != QJsonParseError::NoError || !documento.isObject())
        return std::nullopt;
    return documento.object();
}

} // namespace

int SystemCode(SistemaZelt sistema)
{
    // Maps each system to the number sent in the "system" field of Login and RefreshAccess.
    switch (sistema) {
    case SistemaZelt::Zelt:
        return 5;
    case SistemaZelt::Folha:
        return 8;
    case SistemaZelt::PagamentoEscritural:
        return 7;
    case SistemaZelt::CobrancaEscritural:
        return 6;
    }
    // Reached only by a value outside the four enumerators, which is then treated like Zelt.
    return 5;
}

struct TZeltConnection::Estado
{
    // Starts true, so Login, Access and RefreshAccess send nothing until a ListDatabases succeeds.
    bool offline = true;
    QString host;
    QString parteHost;
    int port = kPortaPadrao;
    SistemaZelt sistema = SistemaZelt::Zelt;
    QString authUser;
    QString authPassword;
    ConfiguracaoProxy proxy;
    bool encrypt = true;
    TInfoList companies;
    // Meant to point at an entry of the client's lists; those are owned through m_todasEmpresas
    // and are never freed before the client is.
    const TDatabaseInfo* currentDatabase = nullptr;
    TZeltLogin currentLogin;

    QString baseUrl() const
    {
        return QStringLiteral("http://") + parteHost + u':' + QString::number(port);
    }
};

// What one request needs of the state, copied under the state's lock.
struct TZeltConnection::Envio
{
    QString baseUrl;
    QString usuario;
    QString senha;
    ConfiguracaoProxy proxy;
    bool encrypt = true;
    SistemaZelt sistema = SistemaZelt::Zelt;
    int idBanco = 0; // Id of CurrentDatabase, when there is one
    // Tells a missing database apart from one whose Id is 0; Login, Access and RefreshAccess send
    // nothing without it.
    bool temBanco = false;
};

TZeltConnection::TZeltConnection(QObject* owner) : TZeltConnection(OpcoesZeltConnection(), owner) {}

TZeltConnection::TZeltConnection(const OpcoesZeltConnection& opcoes, QObject* owner)
    : QObject(owner), m_opcoes(opcoes),
      m_canal(std::make_unique<CanalHttp>(opcoes.tempoLeituraMs, kLimiteTextoDecodificado)),
      m_estado(std::make_unique<Estado>()), m_segredos(SegredosServidorAcesso::carregar())
{
    // Runs before the worker starts, so the Zelt credentials from m_segredos are already in the
    // state for its first RefreshAccess.
    setSistema(SistemaZelt::Zelt);
    m_worker = std::make_unique<TZeltConnectionThread>(
        *this, std::chrono::milliseconds(opcoes.intervaloRefreshMs));
    // Started last, once every member it reads exists; its first RefreshAccess runs at once and
    // does nothing while the client is offline.
    m_worker->start();
}

TZeltConnection::~TZeltConnection()
{
    // Stop the worker first and cut its request short, then wait for it: only then can the
    // state it reads go away.
    m_worker->pedirParada();
    m_canal->cancelar();
    // Resetting the worker joins it, since its destructor waits; the channel is freed only after
    // that, because a RefreshAccess in progress may still be using it.
    m_worker.reset();
    m_canal.reset();
}

// --- properties ---

bool TZeltConnection::Offline() const
{
    const std::lock_guard trava(m_dados);
    return m_estado->offline;
}

QString TZeltConnection::Host() const
{
    const std::lock_guard trava(m_dados);
    return m_estado->host;
}

void TZeltConnection::setHost(const QString& host)
{
    const std::lock_guard trava(m_dados);
    m_estado->host = host;
    // Splits at the first colon. "srv" gives srv and 8080, and "srv:9090" gives srv and 9090.
    // "srv:" and "srv:abc" give srv and 8080, because toInt fails on them.
    const qsizetype doisPontos = host.indexOf(u':');
    if (doisPontos < 0) {
        m_estado->parteHost = host;
        m_estado->port = kPortaPadrao;
        return;
    }
    m_estado->parteHost = host.left(doisPontos);
    bool numero = false;
    const int porta = host.mid(doisPontos + 1).toInt(&numero);
    m_estado->port = numero ? porta : kPortaPadrao;
}

int TZeltConnection::Port() const
{
    const std::lock_guard trava(m_dados);
    return m_estado->port;
}

QString TZeltConnection::BaseUrl() const
{
    const std::lock_guard trava(m_dados);
    return m_estado->baseUrl();
}

SistemaZelt TZeltConnection::Sistema() const
{
    const std::lock_guard trava(m_dados);
    return m_estado->sistema;
}

void TZeltConnection::setSistema(SistemaZelt sistema)
{
    const std::lock_guard trava(m_dados);
    m_estado->sistema = sistema;
    // For the other two systems the credentials already in the state stay; the constructor's
    // setSistema(Zelt) loaded the suite's ones.
    if (sistema == SistemaZelt::Zelt || sistema == SistemaZelt::Folha) {
        m_estado->authUser = m_segredos.usuario;
        m_estado->authPassword = m_segredos.senha;
    }
}

ConfiguracaoProxy TZeltConnection::Proxy() const
{
    const std::lock_guard trava(m_dados);
    return m_estado->proxy;
}

void TZeltConnection::setProxy(const ConfiguracaoProxy& proxy)
{
    const std::lock_guard trava(m_dados);
    m_estado->proxy = proxy;
}

bool TZeltConnection::Encrypt() const
{
    const std::lock_guard trava(m_dados);
    return m_estado->encrypt;
}

void TZeltConnection::setEncrypt(bool encrypt)
{
    const std::lock_guard trava(m_dados);
    m_estado->encrypt = encrypt;
}

QString TZeltConnection::ProblemaConfiguracao() const
{
    const std::lock_guard trava(m_dados);
    QStringList problemas;
    // Checks the same two conditions as prepararEnvio, so an empty result here means requests can
    // be built.
    if (m_estado->authUser.isEmpty() || m_estado->authPassword.isEmpty())
        problemas << (m_segredos.problemaCredenciais.isEmpty()
                          ? QStringLiteral("O cliente do servidor de acesso não tem usuário e "
                                           "senha para este sistema.")
                          : m_segredos.problemaCredenciais);
    if (m_estado->encrypt && !m_segredos.tabela)
        problemas << m_segredos.problemaTabela;
    // Both checks may return the same text from the settings, and it is shown only once.
    problemas.removeDuplicates();
    return problemas.join(u'\n');
}

// --- server list ---

TInfoList TZeltConnection::Companies() const
{
    const std::lock_guard trava(m_dados);
    return m_estado->companies;
}

int TZeltConnection::CompanyCount() const
{
    const std::lock_guard trava(m_dados);
    return int(m_estado->companies.size());
}

const TCompanyInfo* TZeltConnection::CompanyAt(int index) const
{
    const std::lock_guard trava(m_dados);
    if (index < 0 || index >= m_estado->companies.size())
        return nullptr;
    return m_estado->companies[index];
}

const TDatabaseInfo* TZeltConnection::CurrentDatabase() const
{
    const std::lock_guard trava(m_dados);
    return m_estado->currentDatabase;
}

void TZeltConnection::setCurrentDatabase(const TDatabaseInfo* banco)
{
    const std::lock_guard trava(m_dados);
    m_estado->currentDatabase = banco;
}

const TCompanyInfo* TZeltConnection::CurrentCompany() const
{
    const std::lock_guard trava(m_dados);
    return m_estado->currentDatabase ? m_estado->currentDatabase->Company : nullptr;
}

TZeltLogin TZeltConnection::CurrentLogin() const
{
    const std::lock_guard trava(m_dados);
    return m_estado->currentLogin;
}

TDatabaseInfoArray TZeltConnection::FindDatabases(const TCompanyInfo* company, TDatabaseKind kind,
                                                  int parent)
{
    TDatabaseInfoArray encontrados;
    if (!company)
        return encontrados;
    for (const TDatabaseInfo* banco : company->Databases)
        if (banco->Kind == kind && (parent <= 0 || banco->Parent == parent))
            encontrados << banco;
    return encontrados;
}

const TDatabaseInfo* TZeltConnection::FindDatabase(const TCompanyInfo* company, TDatabaseKind kind,
                                                   int parent, bool fallBack)
{
    TDatabaseInfoArray encontrados = FindDatabases(company, kind, parent);
    if (encontrados.isEmpty() && fallBack)
        encontrados = FindDatabases(company, kind, -1);
    return encontrados.isEmpty() ? nullptr : encontrados.first();
}

// --- requests ---

std::optional<TZeltConnection::Envio> TZeltConnection::prepararEnvio(const Estado& estado) const
{
    // With no credentials, or with packed answers but no key table, no request is built at all.
    if (estado.authUser.isEmpty() || estado.authPassword.isEmpty())
        return std::nullopt;
    if (estado.encrypt && !m_segredos.tabela)
        return std::nullopt;
    // Everything is copied, so the request can run after m_dados is released and a concurrent
    // setter cannot change it midway.
    Envio envio;
    envio.baseUrl = estado.baseUrl();
    envio.usuario = estado.authUser;
    envio.senha = estado.authPassword;
    envio.proxy = estado.proxy;
    envio.encrypt = estado.encrypt;
    envio.sistema = estado.sistema;
    if (estado.currentDatabase) {
        envio.temBanco = true;
        envio.idBanco = estado.currentDatabase->Id;
    }
    return envio;
}

std::optional<QByteArray> TZeltConnection::enviar(const Envio& envio, const QByteArray& metodo,
                                                  const QString& caminho, const QByteArray& corpo,
                                                  bool respostaEscapada)
{
    PedidoHttp pedido;
    pedido.metodo = metodo;
    // StrictMode makes QUrl reject malformed text rather than repair it; the user-supplied parts
    // of caminho were already percent-encoded by segmento.
    pedido.url = QUrl(envio.baseUrl + kRaizRest + caminho, QUrl::StrictMode);
    pedido.corpoJson = corpo;
    pedido.usuario = envio.usuario;
    pedido.senha = envio.senha;
    pedido.proxy = envio.proxy;

    const RespostaHttp resposta = m_canal->executar(pedido);
    // Any response that CanalHttp reports as not ok gives nothing.
    if (!resposta.ok)
        return std::nullopt;

    QByteArray texto = resposta.corpo;
    if (envio.encrypt) {
        std::optional<QByteArray> decodificado = DecodeResponse(texto, *m_segredos.tabela);
        if (!decodificado)
            return std::nullopt;
        texto = std::move(*decodificado);
    }
    if (respostaEscapada) {
        std::optional<QByteArray> semEscapes = UnescapeUnicode(texto);
        if (!semEscapes)
            return std::nullopt;
        texto = std::move(*semEscapes);
    }
    // The server's texts are 8-bit (code page 1252); the JSON reader wants UTF-8.
    return deCp1252(texto).toUtf8();
}

void TZeltConnection::ListDatabases()
{
    const std::lock_guard pedido(m_pedido);
    std::optional<Envio> envio;
    {
        const std::lock_guard trava(m_dados);
        // Offline is set before the request and cleared only after a usable list arrives, so any
        // failure below leaves the client offline.
        m_estado->offline = true;
        envio = prepararEnvio(*m_estado);
    }
    std::optional<ListaEmpresas> lista;
    if (envio)
        if (const auto texto = enviar(*envio, "GET", QStringLiteral("ListDatabases"), {}, false))
            lista = LerListaEmpresas(*texto);

    const std::lock_guard trava(m_dados);
    // The old list is cleared even on failure, but its entries stay alive in m_todasEmpresas, so a
    // CurrentDatabase pointer that is still held remains valid.
    m_estado->companies.clear();
    // Only the Zelt system keeps the list; for the other three the answer is read but dropped, and
    // the client stays offline.
    if (!lista || envio->sistema != SistemaZelt::Zelt)
        return;
    for (auto& empresa : *lista) {
        m_estado->companies << empresa.get();
        // Ownership moves to m_todasEmpresas, which only grows, while companies keeps raw
        // pointers.
        m_todasEmpresas.push_back(std::move(empresa));
    }
    m_estado->offline = false;
}

TBooleanEvent TZeltConnection::Login(const QString& user, const QString& password)
{
    const std::lock_guard pedido(m_pedido);
    std::optional<Envio> envio;
    {
        const std::lock_guard trava(m_dados);
        // With no server, the login is answered locally from true and an empty message, and no
        // request is made.
        if (m_estado->offline)
            return {true, QString()};
        envio = prepararEnvio(*m_estado);
    }
    TBooleanEvent resultado;
    // Missing credentials or no CurrentDatabase return resultado as default-constructed.
    if (!envio || !envio->temBanco)
        return resultado;

    const QString idBanco = QString::number(envio->idBanco);
    QJsonObject corpo;
    corpo.insert(QStringLiteral("username"), user);
    corpo.insert(QStringLiteral("password"), password);
    corpo.insert(QStringLiteral("database"), idBanco);
    corpo.insert(QStringLiteral("computer"), nomeComputador());
    corpo.insert(QStringLiteral("system"), SystemCode(envio->sistema));
    const auto resposta =
        objetoJson(enviar(*envio, "POST", QStringLiteral("Login/") + idBanco, json(corpo), true));
    if (!resposta)
        return resultado;

    const QJsonValue mensagem = resposta->value(QLatin1StringView("message"));
    // A missing or non-text message makes the whole answer count as a failure.
    if (!mensagem.isString())
        return resultado;
    resultado.Message = mensagem.toString();
    const QJsonValue sucesso = resposta->value(QLatin1StringView("success"));
    // Accepts a JSON boolean or the exact strings "true" and "false"; anything else, such as "1",
    // leaves the default Success with Message already set.
    if (sucesso.isBool())
        resultado.Success = sucesso.toBool();
    else if (sucesso.isString() && (sucesso.toString() == QLatin1StringView("true") ||
                                    sucesso.toString() == QLatin1StringView("false")))
        resultado.Success = sucesso.toString() == QLatin1StringView("true");
    return resultado;
}

void TZeltConnection::Access(const QString& user, const QString& group, const QString& info)
{
    const std::lock_guard pedido(m_pedido);
    std::optional<Envio> envio;
    {
        const std::lock_guard trava(m_dados);
        if (m_estado->offline)
            return;
        // The login is recorded before the company check, so later RefreshAccess calls can use it
        // even when this call sends nothing.
        m_estado->currentLogin = TZeltLogin{user, group, info};
        if (m_estado->companies.isEmpty())
            return;
        envio = prepararEnvio(*m_estado);
    }
    if (!envio || !envio->temBanco)
        return;
    QJsonObject corpo;
    corpo.insert(QStringLiteral("username"), user);
    corpo.insert(QStringLiteral("group"), group);
    corpo.insert(QStringLiteral("database"), QString::number(envio->idBanco));
    corpo.insert(QStringLiteral("computer"), nomeComputador());
    corpo.insert(QStringLiteral("info"), info);
    // PUT answers are not escaped, hence false; the result is discarded, so errors are dropped.
    enviar(*envio, "PUT", QStringLiteral("Access/") + segmento(user), json(corpo), false);
}

void TZeltConnection::RefreshAccess()
{
    const std::lock_guard pedido(m_pedido);
    std::optional<Envio> envio;
    TZeltLogin login;
    {
        const std::lock_guard trava(m_dados);
        if (m_estado->offline || m_estado->companies.isEmpty() ||
            m_estado->currentLogin.Username.isEmpty())
            return;
        envio = prepararEnvio(*m_estado);
        login = m_estado->currentLogin;
    }
    if (!envio || !envio->temBanco)
        return;
    QJsonObject corpo;
    corpo.insert(QStringLiteral("username"), login.Username);
    corpo.insert(QStringLiteral("group"), login.Group);
    corpo.insert(QStringLiteral("database"), QString::number(envio->idBanco));
    corpo.insert(QStringLiteral("computer"), nomeComputador());
    corpo.insert(QStringLiteral("system"), SystemCode(envio->sistema));
    corpo.insert(QStringLiteral("info"), login.Info);
    // Sends the copy of currentLogin taken under the lock, so a concurrent Access cannot mix
    // fields of two logins; the answer is discarded.
    enviar(*envio, "POST", QStringLiteral("RefreshAccess/") + segmento(login.Username), json(corpo),
           true);
}

QString TZeltConnection::GetVersion(const QString& name)
{
    const std::lock_guard pedido(m_pedido);
    std::optional<Envio> envio;
    {
        const std::lock_guard trava(m_dados);
        // Offline is not checked, so the version can be asked with only credentials, before any
        // ListDatabases.
        envio = prepararEnvio(*m_estado);
    }
    if (!envio)
        return kVersaoDesconhecida;
    const auto resposta =
        objetoJson(enviar(*envio, "GET", QStringLiteral("version/") + segmento(name), {}, false));
    if (!resposta)
        return kVersaoDesconhecida;
    const QJsonValue sucesso = resposta->value(QLatin1StringView("success"));
    const QJsonValue versao = resposta->value(QLatin1StringView("version"));
    // Example: {"success":true,"version":"x"} gives "x"; success false, a string "true" or a
    // numeric version gives the fallback text.
    if (sucesso.isBool() && sucesso.toBool() && versao.isString())
        return versao.toString();
    return kVersaoDesconhecida;
}

ResultadoModal TZeltConnection::SelectDatabase(TDatabaseKind kind)
{
    // The selection is built from this client's lists, and concluir applies the dialog's answer
    // back to this client.
    const SelecaoBanco selecao(*this, kind);
    const DialogoSelecaoBanco& dialogo = dialogoSelecao();
    if (!dialogo)
        return ResultadoModal::Cancel;
    return selecao.concluir(*this, dialogo(selecao.itens(), selecao.indicePreselecionado()));
}

void TZeltConnection::definirDialogoSelecao(DialogoSelecaoBanco dialogo)
{
    dialogoSelecao() = std::move(dialogo);
}

void TZeltConnection::StopRefresh()
{
    // Only signals the worker and does not join it, so RefreshAtivo can stay true until its
    // current RefreshAccess returns.
    m_worker->pedirParada();
}

bool TZeltConnection::RefreshAtivo() const
{
    // Becomes false once run has returned after a stop request.
    return m_worker->isRunning();
}

} // namespace zelt
