/*
 * Runs HTTP requests that block the caller, on a dedicated thread that owns the network objects.
 * CanalHttp::executar posts the request to ExecutorHttp through a queued call and waits on a
 * future, which the executor fulfils when the reply finishes or fails. m_ativas maps each reply to
 * its Contexto, the state that the readyRead, finished and authentication handlers share. A shared
 * atomic flag lets cancelar stop new requests at once, while aborting the requests in flight is
 * posted to the executor's thread.
 */
#include "access/servidor/CanalHttp.h"

#include <QAuthenticator>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <future>

namespace zelt {

namespace {

// Only erro is set; the other fields keep their defaults.
RespostaHttp falha(const QString& erro)
{
    RespostaHttp resposta;
    resposta.erro = erro;
    return resposta;
}

QNetworkProxy proxyDe(const ConfiguracaoProxy& configuracao)
{
    if (configuracao.Servidor.isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, configuracao.Servidor,
                         quint16(configuracao.Porta));
}

} // namespace

// Lives on the channel's thread; everything in it runs there.
class ExecutorHttp : public QObject
{
public:
    using Promessa = std::shared_ptr<std::promise<RespostaHttp>>;

    ExecutorHttp(int tempoLeituraMs, qint64 limiteCorpo,
                 std::shared_ptr<std::atomic<bool>> cancelado)
        : m_tempoLeituraMs(tempoLeituraMs), m_limiteCorpo(limiteCorpo),
          m_cancelado(std::move(cancelado))
    {
    }

    void iniciar(const PedidoHttp& pedido, const Promessa& promessa)
    {
        if (m_cancelado->load()) {
            promessa->set_value(falha(QStringLiteral("pedido cancelado")));
            return;
        }
        if (!pedido.url.isValid() || pedido.url.host().isEmpty()) {
            promessa->set_value(falha(QStringLiteral("endereço inválido")));
            return;
        }
        QNetworkAccessManager& nam = gerenciador();
        // The proxy is set again on every request, so a request without a proxy does not inherit
        // the previous request's proxy.
        nam.setProxy(proxyDe(pedido.proxy));

        QNetworkRequest requisicao(pedido.url);
        // Sends Basic credentials with the first request, as "user:password" in UTF-8 and then
        // base64, without waiting for a challenge.
        requisicao.setRawHeader(
            "Authorization", "Basic " + (pedido.usuario + u':' + pedido.senha).toUtf8().toBase64());
        // Redirects are not followed: a 3xx reaches concluir and fails the status check there.
        requisicao.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);
        // The reply is aborted when no data moves for this many milliseconds. This bounds pauses,
        // not the total time.
        requisicao.setTransferTimeout(m_tempoLeituraMs);
        if (pedido.metodo != "GET")
            requisicao.setHeader(QNetworkRequest::ContentTypeHeader,
                                 QByteArrayLiteral("application/json"));

        auto contexto = std::make_shared<Contexto>();
        contexto->promessa = promessa;
        contexto->usuario = pedido.usuario;
        contexto->senha = pedido.senha;
        contexto->proxyUsuario = pedido.proxy.Usuario;
        contexto->proxySenha = pedido.proxy.Senha;
        QNetworkReply* resposta =
            pedido.metodo == "GET"
                ? nam.sendCustomRequest(requisicao, pedido.metodo)
                : nam.sendCustomRequest(requisicao, pedido.metodo, pedido.corpoJson);
        m_ativas.insert(resposta, contexto);

        // The body is gathered as it arrives. The first time it passes the limit the reply is
        // aborted, and excedeu makes concluir report the limit rather than the abort error.
        QObject::connect(resposta, &QNetworkReply::readyRead, this, [this, resposta, contexto] {
            contexto->corpo += resposta->readAll();
            if (contexto->corpo.size() > m_limiteCorpo && !contexto->excedeu) {
                contexto->excedeu = true;
                resposta->abort();
            }
        });
        QObject::connect(resposta, &QNetworkReply::finished, this,
                         [this, resposta, contexto] { concluir(resposta, *contexto); });
    }

    void abortarTodas()
    {
        const auto respostas = m_ativas.keys();
        for (QNetworkReply* resposta : respostas)
            resposta->abort();
    }

private:
    struct Contexto
    {
        Promessa promessa;
        QByteArray corpo;
        bool excedeu = false;
        bool concluido = false;
        int desafios = 0;
        int desafiosProxy = 0;
        QString usuario;
        QString senha;
        QString proxyUsuario;
        QString proxySenha;
    };

    QNetworkAccessManager& gerenciador()
    {
        if (!m_nam) {
            m_nam = new QNetworkAccessManager(this);
            QObject::connect(m_nam, &QNetworkAccessManager::authenticationRequired, this,
                             [this](QNetworkReply* resposta, QAuthenticator* autenticador) {
                                 // Replies not in m_ativas get no credentials.
                                 const auto contexto = m_ativas.value(resposta);
                                 // One answer to the challenge; a second one means refused.
                                 if (!contexto || contexto->desafios++ > 0)
                                     return;
                                 autenticador->setUser(contexto->usuario);
                                 autenticador->setPassword(contexto->senha);
                             });
            // Qt does not answer a proxy's challenge from the proxy's own settings, and the
            // signal names no reply; requests of one client never overlap, so the one in
            // flight is the one asking.
            QObject::connect(m_nam, &QNetworkAccessManager::proxyAuthenticationRequired, this,
                             [this](const QNetworkProxy&, QAuthenticator* autenticador) {
                                 for (const auto& contexto : std::as_const(m_ativas)) {
                                     // Each context answers one proxy challenge at most, and only
                                     // when it has a proxy user. A repeated challenge is left
                                     // unanswered, and the request fails.
                                     if (contexto->desafiosProxy++ > 0 ||
                                         contexto->proxyUsuario.isEmpty())
                                         continue;
                                     autenticador->setUser(contexto->proxyUsuario);
                                     autenticador->setPassword(contexto->proxySenha);
                                     return;
                                 }
                             });
        }
        return *m_nam;
    }

    void concluir(QNetworkReply* resposta, Contexto& contexto)
    {
        // concluido ensures the promise is set only once; a second set_value on the same promise
        // would throw.
        if (contexto.concluido)
            return;
        contexto.concluido = true;
        m_ativas.remove(resposta);
        resposta->deleteLater();

        RespostaHttp resultado;
        // The status is 0 when no HTTP response arrived, for example after a connection error.
        resultado.status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (contexto.excedeu) {
            resultado.erro = QStringLiteral("resposta maior que o limite");
        } else if (resposta->error() != QNetworkReply::NoError) {
            resultado.erro = resposta->errorString();
        } else if (resultado.status < 200 || resultado.status > 299) {
            resultado.erro = QStringLiteral("situação HTTP %1").arg(resultado.status);
        } else {
            // Reads any data that readyRead had not yet collected. The limit is checked again on
            // the complete body.
            contexto.corpo += resposta->readAll();
            if (contexto.corpo.size() > m_limiteCorpo) {
                resultado.erro = QStringLiteral("resposta maior que o limite");
            } else {
                resultado.ok = true;
                resultado.corpo = std::move(contexto.corpo);
            }
        }
        // Fulfilling the promise wakes futuro.get() in executar on the caller's thread.
        contexto.promessa->set_value(std::move(resultado));
    }

    int m_tempoLeituraMs;
    qint64 m_limiteCorpo;
    std::shared_ptr<std::atomic<bool>> m_cancelado;
    QNetworkAccessManager* m_nam = nullptr;
    QHash<QNetworkReply*, std::shared_ptr<Contexto>> m_ativas;
};

CanalHttp::CanalHttp(int tempoLeituraMs, qint64 limiteCorpo)
    : m_thread(std::make_unique<QThread>()), m_cancelado(std::make_shared<std::atomic<bool>>(false))
{
    m_thread->setObjectName(QStringLiteral("CanalHttp"));
    // The executor has no parent, so it can be moved to the thread; the destructor deletes it on
    // that thread.
    m_executor = new ExecutorHttp(tempoLeituraMs, limiteCorpo, m_cancelado);
    m_executor->moveToThread(m_thread.get());
    m_thread->start();
}

CanalHttp::~CanalHttp()
{
    // Setting the flag first makes queued iniciar calls answer "pedido cancelado" instead of
    // starting a request.
    cancelar();
    ExecutorHttp* executor = m_executor;
    // Blocks until the executor is deleted on its own thread, before the thread is stopped.
    QMetaObject::invokeMethod(
        executor,
        [executor] {
            executor->abortarTodas();
            delete executor;
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

RespostaHttp CanalHttp::executar(const PedidoHttp& pedido)
{
    if (m_cancelado->load())
        return falha(QStringLiteral("pedido cancelado"));
    auto promessa = std::make_shared<std::promise<RespostaHttp>>();
    std::future<RespostaHttp> futuro = promessa->get_future();
    ExecutorHttp* executor = m_executor;
    // The request and promise are copied into the lambda. If the lambda is destroyed without
    // running, the promise is broken and get() throws std::future_error.
    QMetaObject::invokeMethod(
        executor, [executor, pedido, promessa] { executor->iniciar(pedido, promessa); },
        Qt::QueuedConnection);
    try {
        return futuro.get();
    } catch (const std::future_error&) {
        // The channel went away with the request still queued.
        return falha(QStringLiteral("pedido cancelado"));
    }
}

void CanalHttp::cancelar()
{
    // The flag is never cleared, so every later executar fails at once. The aborts themselves run
    // later, on the executor's thread.
    m_cancelado->store(true);
    ExecutorHttp* executor = m_executor;
    QMetaObject::invokeMethod(
        executor, [executor] { executor->abortarTodas(); }, Qt::QueuedConnection);
}

} // namespace zelt
