#pragma once

// What the e-mail transports set on every libcurl transfer, in one place.

#include <QString>

#include <curl/curl.h>

namespace zelt {

// curl_global_init, once per process.
void iniciarCurl();

// TLS 1.2 or later, the peer's certificate and name checked against the system's store or the
// given file; connection and whole-transfer time-outs; no signals (the transports run on worker
// threads).
void configurarTransferencia(CURL* curl, const QString& certificadosConfiaveis, int tempoConexaoMs,
                             int tempoTotalMs);

// Why a transfer failed: libcurl's detailed text when it gave one, else its code's text.
QString motivoCurl(CURLcode codigo, const char* detalhe);

} // namespace zelt
