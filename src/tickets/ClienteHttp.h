#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace zelt {

// One HTTP request as the ticket windows make it.
struct PedidoHttp
{
    QByteArray metodo = "GET";
    QString url;
    QList<QPair<QByteArray, QByteArray>> cabecalhos;
    QByteArray corpo;
    // Basic authentication (user, password); unused when the user is empty.
    QString usuario;
    QString senha;
    // Bytes sent so far and in all; called on the requesting thread, often.
    std::function<void(qint64 enviados, qint64 total)> progressoEnvio;
};

struct RespostaHttp
{
    int status = 0; // 0 when no answer came (transport failure)
    QByteArray corpo;
    QString falhaTransporte; // why no answer came; empty when one did
    bool sucesso() const { return status >= 200 && status < 300; }
};

struct ConfiguracaoHttp
{
    QString certificadosConfiaveis; // empty: the system's store
    int tempoConexaoMs = 10000;
    int tempoTotalMs = 120000;
    qint64 limiteResposta = 64LL * 1024 * 1024; // a peer that sends without end is cut off
};

// Makes one request through libcurl, blocking the calling thread (the windows call it from a
// worker): TLS 1.2 or later with the peer's certificate and name checked, connection and
// whole-transfer time-outs, no redirects followed.
RespostaHttp executarHttp(const PedidoHttp& pedido, const ConfiguracaoHttp& configuracao);

} // namespace zelt
