#pragma once

#include "tickets/ClienteHttp.h"

#include <QString>

namespace zelt {

// Where the tracker and the maker's services are, and the values that must not live in the
// source. Addresses come from Parametros.ini [REDMINE] (URL, URL_API, URL_EMAIL and CERTIFICADOS,
// a file of trusted CAs; empty: the system's store); keys, client credentials, the initial
// password and the two service words from Segredos.ini [Redmine] and [ApiNorvik].
struct ConfiguracaoTickets
{
    QString urlRedmine;   // "https://host[:port]", no trailing slash
    QString urlApiNorvik; // token and user services
    QString urlEmail;     // mail service
    QString chaveApi;     // the program's tracker key (ticket windows)
    QString clienteId;
    QString segredoCliente;
    QString senhaInicial;   // accounts created for requesters
    QString palavraConta;   // the 10-letter service word (account creation)
    QString palavraServico; // the 6-letter service word
    ConfiguracaoHttp http;

    static ConfiguracaoTickets dosArquivos();
};

// The support staff's own tracker key of the internal task window, kept in Segredos.ini
// [Redmine] CHAVE_INTERNA (empty when absent).
QString chaveInternaSalva();

} // namespace zelt
