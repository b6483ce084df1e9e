#pragma once

#include "access/servidor/ConfiguracaoProxy.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <atomic>
#include <memory>

class QThread;

namespace zelt {

class ExecutorHttp;

struct PedidoHttp
{
    QByteArray metodo; // "GET", "POST", "PUT"
    QUrl url;
    QByteArray corpoJson; // sent with Content-Type application/json unless the method is GET
    QString usuario;      // basic authentication, sent with the request and on a challenge
    QString senha;
    ConfiguracaoProxy proxy;
};

struct RespostaHttp
{
    bool ok = false; // transport succeeded and the status is 2xx
    int status = 0;
    QByteArray corpo;
    QString erro; // for diagnostics; never holds credentials
};

// Blocking HTTP for the access-server client on a thread of its own.
//
// QNetworkAccessManager belongs to the thread that created it and needs that thread's event
// loop. The client's callers are the user-interface thread (which must not run a nested event
// loop while it waits: a timer or a click could start a second request in the middle of the
// first) and the refresh worker (which has no event loop). So one thread per channel owns the
// manager; executar() hands it the request and blocks the caller until the reply has finished,
// failed, stalled for the read time-out, or grown past the size cap.
class CanalHttp
{
public:
    CanalHttp(int tempoLeituraMs, qint64 limiteCorpo);
    ~CanalHttp();
    CanalHttp(const CanalHttp&) = delete;
    CanalHttp& operator=(const CanalHttp&) = delete;

    // Thread-safe; must not be called on the channel's own thread.
    RespostaHttp executar(const PedidoHttp& pedido);

    // Aborts the request in flight and fails every later one at once (used by the owner's
    // destruction so that no caller waits for a time-out).
    void cancelar();

private:
    std::unique_ptr<QThread> m_thread;
    ExecutorHttp* m_executor = nullptr; // lives on m_thread
    std::shared_ptr<std::atomic<bool>> m_cancelado;
};

} // namespace zelt
