/*
 * Runs a fake HTTP access server for the client tests. The constructor sets default answers, moves
 * a ServicoHttpFalso onto a private QThread and blocks until it listens on a system-chosen
 * localhost port. Bytes from each socket pile up in a per-socket buffer; extrair cuts complete
 * requests out of it into PedidoRecebido values. atender records each request and decides the
 * reply: proxy credentials, then basic credentials, then the configured answer in its chosen form.
 * The answers, the proxy credentials and the record are shared between the test's thread and the
 * server's thread behind one mutex.
 */
#include "ServidorAcessoFalso.h"

#include "EmpacotamentoTeste.h"
#include "framework/Cp1252.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <optional>
#include <stdexcept>

namespace zelt::teste {

namespace {

const QByteArray kRaiz = "/services/rest/TAccessMethods/";

// Any extra header text must end in its own CRLF, because it goes just before the blank line. For
// example, respostaHttp(404, {}) yields "HTTP/1.1 404 Not Found\r\nContent-Length:
// 0\r\nConnection: keep-alive\r\n\r\n". Codes missing from the table get the reason "Status".
QByteArray respostaHttp(int status, const QByteArray& corpo, const QByteArray& extra = {})
{
    static const QHash<int, QByteArray> razoes{{200, "OK"},
                                               {401, "Unauthorized"},
                                               {404, "Not Found"},
                                               {407, "Proxy Authentication Required"},
                                               {500, "Internal Server Error"}};
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + razoes.value(status, "Status") +
           "\r\nContent-Length: " + QByteArray::number(corpo.size()) +
           "\r\nConnection: keep-alive\r\n" + extra + "\r\n" + corpo;
}

QByteArray basico(const QString& usuario, const QString& senha)
{
    // atender compares the header value byte for byte, so the client must encode the same user and
    // password as UTF-8 for the check to pass.
    return "Basic " + (usuario + u':' + senha).toUtf8().toBase64();
}

} // namespace

QJsonObject PedidoRecebido::json() const
{
    // A body that is not a JSON object yields an empty object.
    return QJsonDocument::fromJson(corpo).object();
}

// The TCP side, on the server's thread.
class ServicoHttpFalso : public QObject
{
public:
    explicit ServicoHttpFalso(ServidorAcessoFalso& dono) : m_dono(dono) {}

    // The constructor calls this through invokeMethod, so the QTcpServer is created in the
    // service's own thread, the thread its parent lives in. Port 0 lets the system pick the port.
    // A result of 0 means listening failed.
    quint16 escutar()
    {
        m_servidor = new QTcpServer(this);
        if (!m_servidor->listen(QHostAddress::LocalHost, 0))
            return 0;
        connect(m_servidor, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection per signal. Each socket's data is handled in this
            // object's thread, and the socket deletes itself once the client disconnects.
            while (QTcpSocket* socket = m_servidor->nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ler(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return m_servidor->serverPort();
    }

private:
    void ler(QTcpSocket* socket)
    {
        // Once a socket has drawn a silent answer, it swallows everything it is sent and never
        // replies again.
        if (socket->property("calado").toBool()) {
            socket->readAll();
            return;
        }
        // Partial requests survive between readyRead calls in the socket's "buffer" property.
        // Whatever is left over goes back there at the end.
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        // Several requests may come over one connection (keep-alive, or a resend after a
        // challenge); answer each in turn.
        while (std::optional<PedidoRecebido> pedido = extrair(buffer)) {
            const ServidorAcessoFalso::Decisao decisao = m_dono.atender(*pedido);
            // Returns without saving the buffer, since a silent socket never parses again.
            if (decisao.bytes.isEmpty()) {
                socket->setProperty("calado", true); // open until the client gives up
                return;
            }
            socket->write(decisao.bytes);
        }
        socket->setProperty("buffer", buffer);
    }

    // The first complete request of the buffer, which loses it; nothing while it is incomplete.
    static std::optional<PedidoRecebido> extrair(QByteArray& buffer)
    {
        const qsizetype fimCabecalho = buffer.indexOf("\r\n\r\n");
        if (fimCabecalho < 0)
            return std::nullopt;
        // Splitting on '\n' and trimming drops the '\r'. For example, "POST
        // /services/rest/TAccessMethods/Login HTTP/1.1" gives the method "POST" and the target
        // path.
        const QList<QByteArray> linhas = buffer.left(fimCabecalho).split('\n');
        const QList<QByteArray> partes = linhas.value(0).trimmed().split(' ');
        PedidoRecebido pedido;
        pedido.metodo = partes.value(0);
        pedido.alvo = partes.value(1);
        qsizetype tamanho = 0;
        // Header names are matched case-insensitively, and headers not listed are ignored. Without
        // Content-Length the body is taken as empty.
        for (qsizetype i = 1; i < linhas.size(); ++i) {
            const QByteArray linha = linhas[i].trimmed();
            const qsizetype doisPontos = linha.indexOf(':');
            if (doisPontos < 0)
                continue;
            const QByteArray nome = linha.left(doisPontos).trimmed().toLower();
            const QByteArray valor = linha.mid(doisPontos + 1).trimmed();
            if (nome == "content-length")
                tamanho = valor.toLongLong();
            else if (nome == "authorization")
                pedido.autorizacao = valor;
            else if (nome == "proxy-authorization")
                pedido.autorizacaoProxy = valor;
            else if (nome == "content-type")
                pedido.tipoConteudo = valor;
        }
        // Waits for the whole body. For example, a blank line found at offset 100 with
        // Content-Length 20 needs 124 bytes in the buffer.
        if (buffer.size() < fimCabecalho + 4 + tamanho)
            return std::nullopt;
        pedido.corpo = buffer.mid(fimCabecalho + 4, tamanho);
        buffer.remove(0, fimCabecalho + 4 + tamanho);

        QByteArray caminho = pedido.alvo;
        if (pedido.viaProxy())
            caminho = QUrl::fromEncoded(caminho).path(QUrl::FullyEncoded).toLatin1();
        // For example, "/services/rest/TAccessMethods/Login/a%20b" gives the operation "Login" and
        // the rest "a b". "/services/rest/TAccessMethods/version" gives the operation "version"
        // and an empty rest. Paths outside the root leave the operation empty.
        if (caminho.startsWith(kRaiz)) {
            const QByteArray depois = caminho.mid(kRaiz.size());
            const qsizetype barra = depois.indexOf('/');
            pedido.operacao = QString::fromLatin1(barra < 0 ? depois : depois.left(barra));
            if (barra >= 0)
                pedido.resto = QUrl::fromPercentEncoding(depois.mid(barra + 1));
        }
        return pedido;
    }

    ServidorAcessoFalso& m_dono;
    QTcpServer* m_servidor = nullptr;
};

// The default answers exist before the thread starts, so no request can arrive without them. The
// blocking call returns only after escutar has run, so m_porta is set before the constructor goes
// on.
ServidorAcessoFalso::ServidorAcessoFalso(QString usuario, QString senha, const TabelaChaves& tabela)
    : m_autorizacao(basico(usuario, senha)), m_tabela(tabela), m_thread(std::make_unique<QThread>())
{
    definirJson(QStringLiteral("ListDatabases"), "[]");
    definirJson(QStringLiteral("Login"), R"({"message":"","success":true})");
    definirJson(QStringLiteral("Access"), "{}");
    definirJson(QStringLiteral("RefreshAccess"), "{}");
    definirJson(QStringLiteral("version"), R"({"success":true,"version":"2.3.4"})");

    m_servico = new ServicoHttpFalso(*this);
    m_servico->moveToThread(m_thread.get());
    m_thread->start();
    ServicoHttpFalso* servico = m_servico;
    QMetaObject::invokeMethod(
        servico, [this, servico] { m_porta = servico->escutar(); }, Qt::BlockingQueuedConnection);
    if (m_porta == 0)
        throw std::runtime_error("the stand-in access server cannot listen");
}

ServidorAcessoFalso::~ServidorAcessoFalso()
{
    ServicoHttpFalso* servico = m_servico;
    // The service is deleted on its own thread, together with its QTcpServer child, while that
    // thread's event loop still runs to carry out the blocking call. Only then is the thread
    // stopped.
    QMetaObject::invokeMethod(
        servico, [servico] { delete servico; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

QString ServidorAcessoFalso::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_porta);
}

// Replaces any earlier answer for the operation. The lock is needed because atender reads the
// answers from the server's thread.
void ServidorAcessoFalso::definir(const QString& operacao, const RespostaFalsa& resposta)
{
    const std::lock_guard trava(m_mutex);
    m_respostas.insert(operacao, resposta);
}

void ServidorAcessoFalso::definirJson(const QString& operacao, const QByteArray& json)
{
    RespostaFalsa resposta;
    resposta.texto = json;
    definir(operacao, resposta);
}

// From now on, absolute-form requests need a matching Proxy-Authorization header. Direct requests
// are unaffected.
void ServidorAcessoFalso::exigirProxy(const QString& usuario, const QString& senha)
{
    const std::lock_guard trava(m_mutex);
    m_autorizacaoProxy = basico(usuario, senha);
}

QList<PedidoRecebido> ServidorAcessoFalso::pedidos() const
{
    // Returns a copy taken under the lock, so the test can walk it while the server keeps
    // appending.
    const std::lock_guard trava(m_mutex);
    return m_pedidos;
}

QList<PedidoRecebido> ServidorAcessoFalso::pedidos(const QString& operacao) const
{
    QList<PedidoRecebido> escolhidos;
    for (const PedidoRecebido& pedido : pedidos())
        if (pedido.operacao == operacao)
            escolhidos << pedido;
    return escolhidos;
}

// Clears only the record of requests. Answers and proxy credentials stay as they are.
void ServidorAcessoFalso::limpar()
{
    const std::lock_guard trava(m_mutex);
    m_pedidos.clear();
}

ServidorAcessoFalso::Decisao ServidorAcessoFalso::atender(const PedidoRecebido& pedido)
{
    const std::lock_guard trava(m_mutex);
    // Recorded before any check, so requests refused with 407, 401 or 404, and silent ones, are
    // all counted. For example, a proxied request with the right Authorization header but no proxy
    // credentials, while the proxy insists, still gets 407.
    m_pedidos << pedido;
    if (pedido.viaProxy() && !m_autorizacaoProxy.isEmpty() &&
        pedido.autorizacaoProxy != m_autorizacaoProxy)
        return {respostaHttp(407, {}, "Proxy-Authenticate: Basic realm=\"proxy\"\r\n")};
    if (pedido.autorizacao != m_autorizacao)
        return {respostaHttp(401, {}, "WWW-Authenticate: Basic realm=\"ZeltServer\"\r\n")};
    if (!m_respostas.contains(pedido.operacao))
        return {respostaHttp(404, {})};

    const RespostaFalsa& resposta = m_respostas[pedido.operacao];
    // The server's texts are 8-bit (code page 1252); the tests write them in UTF-8.
    const QByteArray texto8bits = paraCp1252(QString::fromUtf8(resposta.texto));
    switch (resposta.forma) {
    case RespostaFalsa::Forma::Silencio:
        return {};
    case RespostaFalsa::Forma::Empacotada:
        // The default count is the length of the 8-bit text, not of the UTF-8. For example, "ção"
        // is 5 bytes in UTF-8 but puts a count of 3 in the header.
        return {respostaHttp(resposta.status, empacotar(texto8bits, resposta.inicio, m_tabela))};
    case RespostaFalsa::Forma::Plana:
        return {respostaHttp(resposta.status, texto8bits)};
    case RespostaFalsa::Forma::Bruta:
        break;
    }
    // Only the Bruta form reaches here: the stored bytes become the body untouched.
    return {respostaHttp(resposta.status, resposta.texto)};
}

} // namespace zelt::teste
