/*
 * Talks to the Gmail API over HTTPS through libcurl. RenovarTokenAcesso posts the refresh token as
 * a form to get an access token. EnviarMensagemGmail posts one base64url-encoded MIME message,
 * with that token in a Bearer header. Both go through postar, which opens a fresh curl handle per
 * request and collects the reply through guardar. postar returns the HTTP status and body and
 * leaves the status checks to its callers.
 */
#include "email/EnvioGmail.h"

#include "config/ArquivoIni.h"
#include "config/Segredos.h"
#include "config/TSistema.h"
#include "email/CurlComum.h"
#include "email/ErroEnvioEmail.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <curl/curl.h>

#include <memory>

namespace zelt {

namespace {

size_t guardar(char* dados, size_t tamanho, size_t quantos, void* contexto)
{
    auto* destino = static_cast<QByteArray*>(contexto);
    // A reply is small; a peer that sends without end is cut off.
    if (destino->size() > 4 * 1024 * 1024)
        return 0;
    destino->append(dados, qsizetype(tamanho * quantos));
    return tamanho * quantos;
}

QByteArray campo(const char* nome, const QString& valor)
{
    // Each value on its own: a refresh token holds "/" and may hold "+" or "&".
    return QByteArray(nome) + '=' + QUrl::toPercentEncoding(valor);
}

} // namespace

ConfiguracaoGmail ConfiguracaoGmail::dosArquivos()
{
    ConfiguracaoGmail c;
    const ArquivoIni ini(TSistema::caminhoParametrosIni());
    c.urlToken = ini.lerTexto(QStringLiteral("GMAIL"), QStringLiteral("URL_TOKEN"), c.urlToken);
    c.urlApi = ini.lerTexto(QStringLiteral("GMAIL"), QStringLiteral("URL_API"), c.urlApi);
    c.clienteId = Segredos::valor(QStringLiteral("Gmail"), QStringLiteral("CLIENTE_ID"));
    c.segredoCliente = Segredos::valor(QStringLiteral("Gmail"), QStringLiteral("SEGREDO_CLIENTE"));
    return c;
}

EnvioGmail::EnvioGmail(ConfiguracaoGmail configuracao) : m_configuracao(std::move(configuracao))
{
    iniciarCurl();
}

EnvioGmail::Resposta EnvioGmail::postar(const QString& url, const QByteArray& corpo,
                                        const QByteArray& tipo, const QByteArray& autorizacao)
{
    // One handle per request, freed by the unique_ptr on every exit, throws included. The header
    // list below is freed the same way.
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   curl_easy_cleanup);
    if (!curl)
        throw ErroEnvioEmail(
            QStringLiteral("Não foi possível preparar o envio pela API do Gmail."));
    const ConfiguracaoGmail& c = m_configuracao;
    const QByteArray endereco = url.toUtf8();
    curl_slist* cabecalhos = nullptr;
    cabecalhos = curl_slist_append(cabecalhos, ("Content-Type: " + tipo).constData());
    cabecalhos = curl_slist_append(cabecalhos, "Accept: application/json");
    if (!autorizacao.isEmpty())
        cabecalhos = curl_slist_append(cabecalhos, ("Authorization: " + autorizacao).constData());
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> liberar(cabecalhos,
                                                                              curl_slist_free_all);
    Resposta resposta;
    // curl writes its own error text here on failure; the text is passed along with the code to
    // motivoCurl.
    char erro[CURL_ERROR_SIZE] = {0};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, endereco.constData());
    // Secrets and tokens travel only over HTTPS.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erro);
    configurarTransferencia(h, c.certificadosConfiaveis, c.tempoConexaoMs, c.tempoTotalMs);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos);
    // POSTFIELDS does not copy the body, so corpo must live until curl_easy_perform returns. The
    // explicit size lets the body hold any bytes.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, corpo.constData());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(corpo.size()));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, guardar);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &resposta.corpo);
    const CURLcode resultado = curl_easy_perform(h);
    if (resultado != CURLE_OK) {
        throw ErroEnvioEmail(motivoCurl(resultado, erro));
    }
    // Read only after a completed transfer; a 4xx or 5xx status is returned to the caller, not
    // thrown.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &resposta.status);
    return resposta;
}

QString EnvioGmail::RenovarTokenAcesso(const QString& refreshToken)
{
    const QByteArray corpo = campo("client_id", m_configuracao.clienteId) + '&' +
                             campo("client_secret", m_configuracao.segredoCliente) + '&' +
                             campo("refresh_token", refreshToken) + "&grant_type=refresh_token";
    Resposta resposta;
    try {
        resposta = postar(m_configuracao.urlToken, corpo, "application/x-www-form-urlencoded", {});
    } catch (const ErroEnvioEmail& erro) {
        // Transport failures are rethrown with the same heading as a refused reply.
        throw ErroEnvioEmail(QStringLiteral("Erro ao obter o token de acesso.\r\n") +
                             erro.mensagem());
    }
    const QString token = QJsonDocument::fromJson(resposta.corpo)
                              .object()
                              .value(QStringLiteral("access_token"))
                              .toString();
    // Status 400 gives 400 / 100 = 4, which fails. A 200 whose body is not JSON or lacks
    // access_token also fails, because the token reads as empty. At most 2000 bytes of the reply
    // are quoted.
    if (resposta.status / 100 != 2 || token.isEmpty())
        throw ErroEnvioEmail(QStringLiteral("Erro ao obter o token de acesso.\r\n") +
                             QString::fromUtf8(resposta.corpo.left(2000)));
    return token;
}

QString EnvioGmail::EnviarMensagemGmail(const QString& tokenAcesso, const QByteArray& mensagemMime)
{
    QJsonObject corpo;
    // The whole MIME message goes base64url-encoded in the raw field of a compact JSON object.
    corpo.insert(QStringLiteral("raw"),
                 QString::fromLatin1(mensagemMime.toBase64(QByteArray::Base64UrlEncoding)));
    const Resposta resposta =
        postar(m_configuracao.urlApi + QStringLiteral("/gmail/v1/users/me/messages/send"),
               QJsonDocument(corpo).toJson(QJsonDocument::Compact), "application/json",
               "Bearer " + tokenAcesso.toUtf8());
    const QString id =
        QJsonDocument::fromJson(resposta.corpo).object().value(QStringLiteral("id")).toString();
    if (resposta.status / 100 != 2 || id.isEmpty())
        throw ErroEnvioEmail(
            QStringLiteral("A API do Gmail recusou a mensagem (situação HTTP %1): %2")
                .arg(resposta.status)
                .arg(QString::fromUtf8(resposta.corpo.left(2000))));
    // The returned text is fixed; success is signalled only by not throwing.
    return QStringLiteral("E-mail enviado com sucesso");
}

} // namespace zelt
