/*
 * Accepts loopback connections on a port chosen by the system. It buffers each socket's bytes
 * until a whole request has arrived, parses the request into a Requisicao appended to recebidas,
 * and sends one reply with the current status, tipoConteudo and resposta. It then closes the
 * connection.
 */
#include "support/ServidorHttpTeste.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace zelt::teste {

ServidorHttpTeste::ServidorHttpTeste() : m_servidor(new QTcpServer(this))
{
    // Port 0 asks the system for any free port, and porta() reports the one it picked.
    m_servidor->listen(QHostAddress::LocalHost, 0);
    connect(m_servidor, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_servidor->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { atender(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

ServidorHttpTeste::~ServidorHttpTeste() = default;

quint16 ServidorHttpTeste::porta() const
{
    return m_servidor->serverPort();
}

QString ServidorHttpTeste::hostPorta() const
{
    return QStringLiteral("127.0.0.1:%1").arg(porta());
}

void ServidorHttpTeste::atender(QTcpSocket* socket)
{
    // A request can arrive across several readyRead calls, so bytes build up per socket until the
    // headers and the declared body are complete.
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype fimCabecalho = buffer.indexOf("\r\n\r\n");
    if (fimCabecalho < 0)
        return;
    Requisicao req;
    const QList<QByteArray> linhas = buffer.left(fimCabecalho).split('\n');
    const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
    req.metodo = QString::fromLatin1(primeira.value(0));
    req.caminho = QString::fromLatin1(primeira.value(1));
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const qsizetype doisPontos = linhas[i].indexOf(':');
        // Lines with no colon, or with a colon as the first character, are skipped.
        if (doisPontos > 0)
            req.cabecalhos.insert(linhas[i].left(doisPontos).trimmed().toLower(),
                                  linhas[i].mid(doisPontos + 1).trimmed());
    }
    // With no Content-Length, or one that does not parse as a number, the body is taken as empty.
    const qsizetype tamanho = req.cabecalhos.value("content-length", "0").toLongLong();
    if (buffer.size() - fimCabecalho - 4 < tamanho)
        return; // the body is still coming
    req.corpo = buffer.mid(fimCabecalho + 4, tamanho);
    // The entry is removed only after corpo has been copied, because buffer is a reference into
    // it.
    m_buffers.remove(socket);
    recebidas.append(req);

    QByteArray saida = "HTTP/1.1 " + QByteArray::number(status) + " Teste\r\n";
    saida += "Content-Type: " + tipoConteudo + "\r\n";
    saida += "Content-Length: " + QByteArray::number(resposta.size()) + "\r\n";
    saida += "Connection: close\r\n\r\n";
    saida += resposta;
    socket->write(saida);
    socket->flush();
    socket->disconnectFromHost();
}

} // namespace zelt::teste
