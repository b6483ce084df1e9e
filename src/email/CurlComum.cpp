#include "email/CurlComum.h"

#include <mutex>

namespace zelt {

void iniciarCurl()
{
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void configurarTransferencia(CURL* curl, const QString& certificadosConfiaveis, int tempoConexaoMs,
                             int tempoTotalMs)
{
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Unset, libcurl uses the system's store (a NULL here would switch that off). libcurl keeps
    // its own copy of string options.
    if (!certificadosConfiaveis.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, certificadosConfiaveis.toLocal8Bit().constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(tempoConexaoMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(tempoTotalMs));
    // A peer that stops answering halfway is given up after half a minute of silence, not only
    // at the end of the whole transfer's time.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 30L);
}

QString motivoCurl(CURLcode codigo, const char* detalhe)
{
    const QString texto = QString::fromUtf8(detalhe ? detalhe : "").trimmed();
    return texto.isEmpty() ? QString::fromUtf8(curl_easy_strerror(codigo)) : texto;
}

} // namespace zelt
