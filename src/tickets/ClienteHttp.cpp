/*
 * Runs one HTTP request through a libcurl easy handle. It applies the shared transfer settings,
 * allows only http and https, and follows no redirects. It sends the request's headers plus an
 * empty Expect, the body for POST and PUT, optional basic authentication, and writes the answer
 * into a capped buffer. unique_ptr frees the handle and the header list on every return path. A
 * transport failure gives status 0, an empty body and a reason; otherwise the HTTP status is
 * returned whatever its value.
 */
#include "tickets/ClienteHttp.h"

#include "email/CurlComum.h"

#include <curl/curl.h>

#include <memory>

namespace zelt {

namespace {

// State handed to the write callback: the buffer to fill and the byte cap for it.
struct Recepcao
{
    QByteArray* destino;
    qint64 limite;
};

size_t receber(char* dados, size_t tamanho, size_t quantos, void* contexto)
{
    auto* r = static_cast<Recepcao*>(contexto);
    const qint64 n = qint64(tamanho * quantos);
    // Returning fewer bytes than offered makes libcurl stop with CURLE_WRITE_ERROR, which
    // executarHttp reports as an answer too large. For example, with a 64 MiB cap and 64 MiB minus
    // 10 bytes already held, a 100-byte chunk is refused.
    if (r->destino->size() + n > r->limite)
        return 0;
    r->destino->append(dados, qsizetype(n));
    return size_t(n);
}

int progresso(void* contexto, curl_off_t, curl_off_t, curl_off_t totalEnvio, curl_off_t enviados)
{
    const auto* pedido = static_cast<const PedidoHttp*>(contexto);
    // totalEnvio is 0 while libcurl does not know the upload size and during GETs, so the callback
    // is only called once a total exists; returning 0 lets the transfer continue.
    if (pedido->progressoEnvio && totalEnvio > 0)
        pedido->progressoEnvio(qint64(enviados), qint64(totalEnvio));
    return 0;
}

} // namespace

RespostaHttp executarHttp(const PedidoHttp& pedido, const ConfiguracaoHttp& configuracao)
{
    iniciarCurl();
    RespostaHttp resposta;
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   curl_easy_cleanup);
    if (!curl) {
        resposta.falhaTransporte = QStringLiteral("não foi possível iniciar a conexão");
        return resposta;
    }
    CURL* h = curl.get();
    configurarTransferencia(h, configuracao.certificadosConfiaveis, configuracao.tempoConexaoMs,
                            configuracao.tempoTotalMs);
    const QByteArray url = pedido.url.toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);

    curl_slist* lista = nullptr;
    for (const auto& [nome, valor] : pedido.cabecalhos)
        lista = curl_slist_append(lista, (nome + ": " + valor).constData());
    // libcurl would otherwise add "Expect: 100-continue" to large bodies and wait for it.
    lista = curl_slist_append(lista, "Expect:");
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> cabecalhos(
        lista, curl_slist_free_all);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, lista);

    if (pedido.metodo == "POST" || pedido.metodo == "PUT") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // libcurl does not copy POSTFIELDS data, so pedido.corpo must live until curl_easy_perform
        // returns, which it does because pedido is borrowed for the whole call.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, pedido.corpo.constData());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(pedido.corpo.size()));
        if (pedido.metodo == "PUT")
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PUT");
    } else if (pedido.metodo != "GET") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, pedido.metodo.constData());
    }

    const QByteArray usuario = pedido.usuario.toUtf8();
    const QByteArray senha = pedido.senha.toUtf8();
    if (!pedido.usuario.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(h, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, senha.constData());
    }

    Recepcao recepcao{&resposta.corpo, configuracao.limiteResposta};
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, receber);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &recepcao);
    if (pedido.progressoEnvio) {
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progresso);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &pedido);
    }

    char detalhe[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detalhe);
    const CURLcode codigo = curl_easy_perform(h);
    if (codigo != CURLE_OK) {
        resposta.status = 0;
        // The body is cleared so a partial download is never handed back together with a failure.
        resposta.corpo.clear();
        resposta.falhaTransporte = codigo == CURLE_WRITE_ERROR
                                       ? QStringLiteral("resposta grande demais")
                                       : motivoCurl(codigo, detalhe);
        return resposta;
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    resposta.status = int(status);
    return resposta;
}

} // namespace zelt
