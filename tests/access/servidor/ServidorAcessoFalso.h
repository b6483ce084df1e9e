#pragma once

#include "access/servidor/DecodeResponse.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <mutex>

class QThread;

namespace zelt::teste {

class ServicoHttpFalso;

struct PedidoRecebido
{
    QByteArray metodo;
    QByteArray alvo;  // request target as sent (absolute form when it came through a proxy)
    QString operacao; // first path segment under the REST root: "Login", "version", ...
    QString resto;    // the rest of the path after the operation and its "/", decoded
    QByteArray autorizacao;
    QByteArray autorizacaoProxy;
    QByteArray tipoConteudo;
    QByteArray corpo;

    bool viaProxy() const { return alvo.startsWith("http://"); }
    QJsonObject json() const;
};

struct RespostaFalsa
{
    enum class Forma
    {
        Empacotada, // the text packed as the real server packs it
        Plana,      // the text as it is (client with Encrypt false)
        Bruta,      // the text is the whole body, sent as it is (malformed packings)
        Silencio    // the request is read and never answered
    };
    Forma forma = Forma::Empacotada;
    int status = 200;
    QByteArray texto;  // UTF-8; sent in code page 1252 except in the Bruta form
    qint32 inicio = 0; // start index of the packing
};

// A stand-in access server on 127.0.0.1, on its own thread (the client blocks its caller while
// it waits, so the server cannot share the test's thread). Speaks HTTP/1.1 with keep-alive, insists
// on basic authentication with the given credentials (401 with a Basic challenge otherwise), serves
// the REST operations under "/services/rest/TAccessMethods/" with defaults that a test can replace,
// packs answers with the given key table, and records every request. Requests in absolute form are
// taken as coming through a proxy, which can be made to insist on its own credentials (407).
class ServidorAcessoFalso
{
public:
    ServidorAcessoFalso(QString usuario, QString senha, const TabelaChaves& tabela);
    ~ServidorAcessoFalso();

    quint16 porta() const { return m_porta; }
    QString host() const; // "127.0.0.1:<port>", the form TZeltConnection::setHost takes

    // Answer for one operation ("ListDatabases", "Login", "Access", "RefreshAccess", "version").
    void definir(const QString& operacao, const RespostaFalsa& resposta);
    void definirJson(const QString& operacao, const QByteArray& json);
    void exigirProxy(const QString& usuario, const QString& senha);

    QList<PedidoRecebido> pedidos() const;
    QList<PedidoRecebido> pedidos(const QString& operacao) const;
    int contar(const QString& operacao) const { return int(pedidos(operacao).size()); }
    void limpar();

    // Called on the server's thread.
    struct Decisao
    {
        QByteArray bytes; // empty: stay silent
    };
    Decisao atender(const PedidoRecebido& pedido);

private:
    const QByteArray m_autorizacao;
    const TabelaChaves m_tabela;
    std::unique_ptr<QThread> m_thread;
    ServicoHttpFalso* m_servico = nullptr;
    quint16 m_porta = 0;

    mutable std::mutex m_mutex;
    QHash<QString, RespostaFalsa> m_respostas;
    QByteArray m_autorizacaoProxy;
    QList<PedidoRecebido> m_pedidos;
};

} // namespace zelt::teste
