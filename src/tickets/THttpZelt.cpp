/*
 * Obtains client-credentials bearer tokens from the maker's API and caches one in AccessToken,
 * with its local expiry time in Expira. ObterToken is the entry point: it calls GerarToken only
 * when the cached token is missing or expired, and it turns GerarToken's error text into
 * ErroTicket. Every failed request clears AccessToken, so the next ObterToken call asks again.
 */
#include "tickets/THttpZelt.h"

#include "platform/Relogio.h"
#include "tickets/ApiRedmine.h"
#include "tickets/ErroTicket.h"
#include "tickets/JsonTicket.h"

#include <QJsonDocument>
#include <QUrl>

namespace zelt {

namespace {

QByteArray campo(const char* nome, const QString& valor)
{
    return QByteArray(nome) + '=' + QUrl::toPercentEncoding(valor);
}

} // namespace

// The secret comes first among the arguments but is stored after ClientId; both are sent exactly
// as given.
THttpZelt::THttpZelt(QString clientSecret, QString clientId, QString urlApi, ConfiguracaoHttp http)
    : ClientId(std::move(clientId)), ClientSecret(std::move(clientSecret)),
      m_urlApi(std::move(urlApi)), m_http(std::move(http))
{
}

QString THttpZelt::ObterToken()
{
    // An invalid Expira, as on a new object, forces a request. With expires_in 3600 the token is
    // reused for an hour; a missing expires_in gives 0, so the token counts as expired once the
    // clock passes the moment it was stored.
    if (AccessToken.isEmpty() || !Expira.isValid() || agoraLocal() > Expira) {
        const QString erro = GerarToken();
        if (!erro.isEmpty())
            throw ErroTicket(erro);
    }
    return AccessToken;
}

QString THttpZelt::GerarToken()
{
    const QString prefixo = QStringLiteral("Erro ao gerar o Token da Norvik Sistemas\r\r");
    exigirHttps(m_urlApi, QStringLiteral("API Norvik"));
    PedidoHttp p;
    p.metodo = "POST";
    p.url = m_urlApi + QStringLiteral("/v1/index.php/auth/token");
    p.cabecalhos = {{"Accept", "application/json"},
                    {"Content-Type", "application/x-www-form-urlencoded"}};
    p.corpo = QByteArray("grant_type=client_credentials") + '&' + campo("client_id", ClientId) +
              '&' + campo("client_secret", ClientSecret);
    // Counted before sending, so failed attempts are included.
    ++m_requisicoes;
    const RespostaHttp r = executarHttp(p, m_http);
    // With status 0 the body is not read at all.
    if (r.status == 0) {
        AccessToken.clear();
        return prefixo + motivoFalha(r);
    }
    const QJsonDocument doc = QJsonDocument::fromJson(r.corpo);
    const QJsonObject o = doc.object();
    // An "error" member decides the outcome even when error_description is absent, which yields
    // the prefix followed by empty text.
    if (o.contains(QStringLiteral("error"))) {
        AccessToken.clear();
        return prefixo + textoJson(o.value(QStringLiteral("error_description")));
    }
    if (o.contains(QStringLiteral("message"))) {
        AccessToken.clear();
        return prefixo + textoJson(o.value(QStringLiteral("message")));
    }
    // A body that is not an object reads as an empty object and ends at the next check with no
    // token.
    const QString token = textoJson(o.value(QStringLiteral("access_token")));
    if (!r.sucesso() || token.isEmpty()) {
        // An answer without a token is no token, whatever its status says.
        AccessToken.clear();
        return prefixo + motivoFalha(r);
    }
    AccessToken = token;
    Expira = agoraLocal().addSecs(inteiroJson(o.value(QStringLiteral("expires_in"))));
    return {};
}

} // namespace zelt
