#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace zelt::teste {

// A tiny HTTP/1.1 peer on loopback for the services that live outside this program: it records
// each request and answers with the status and body it was given. Runs on the caller's thread.
class ServidorHttpTeste : public QObject
{
    Q_OBJECT
public:
    struct Requisicao
    {
        QString metodo;
        QString caminho;
        QMap<QByteArray, QByteArray> cabecalhos; // names in lower case
        QByteArray corpo;
    };

    ServidorHttpTeste();
    ~ServidorHttpTeste() override;

    quint16 porta() const;
    QString hostPorta() const; // "127.0.0.1:<port>"

    int status = 200;
    QByteArray tipoConteudo = "application/json";
    QByteArray resposta;
    QList<Requisicao> recebidas;

private:
    void atender(QTcpSocket* socket);

    QTcpServer* m_servidor;
    QMap<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace zelt::teste
