#pragma once

#include "tickets/ClienteHttp.h"

#include <QDateTime>
#include <QString>

namespace zelt {

// Token client of the maker's API: bearer tokens for the program's client credentials, kept
// until they expire.
class THttpZelt
{
public:
    THttpZelt(QString clientSecret, QString clientId, QString urlApi, ConfiguracaoHttp http);

    QString ClientId;
    QString ClientSecret;
    QString AccessToken;
    QDateTime Expira;

    // The current token, asking for a new one when there is none or it has expired; raises
    // ErroTicket with the service's text when none can be had.
    QString ObterToken();
    // One token request; the error text, empty on success.
    QString GerarToken();

    int requisicoesFeitas() const { return m_requisicoes; }

private:
    QString m_urlApi;
    ConfiguracaoHttp m_http;
    int m_requisicoes = 0;
};

} // namespace zelt
