/*
 * Builds the tracker settings from two files: addresses and the CA file from the REDMINE section
 * of the parameters INI, and keys and credentials from the secrets store. Addresses are trimmed
 * and lose their trailing slashes so paths such as "/issues.json" can be appended directly.
 */
#include "tickets/ConfiguracaoTickets.h"

#include "config/ArquivoIni.h"
#include "config/Segredos.h"
#include "config/TSistema.h"

namespace zelt {

namespace {

QString semBarraFinal(QString url)
{
    url = url.trimmed();
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

} // namespace

ConfiguracaoTickets ConfiguracaoTickets::dosArquivos()
{
    ConfiguracaoTickets c;
    const ArquivoIni ini(TSistema::caminhoParametrosIni());
    const QString secao = QStringLiteral("REDMINE");
    c.urlRedmine = semBarraFinal(ini.lerTexto(secao, QStringLiteral("URL"), {}));
    c.urlApiNorvik = semBarraFinal(ini.lerTexto(secao, QStringLiteral("URL_API"), {}));
    c.urlEmail = semBarraFinal(ini.lerTexto(secao, QStringLiteral("URL_EMAIL"), {}));
    c.http.certificadosConfiaveis = ini.lerTexto(secao, QStringLiteral("CERTIFICADOS"), {});
    c.chaveApi = Segredos::valor(QStringLiteral("Redmine"), QStringLiteral("CHAVE_API"));
    const QString api = QStringLiteral("ApiNorvik");
    c.clienteId = Segredos::valor(api, QStringLiteral("CLIENTE_ID"));
    c.segredoCliente = Segredos::valor(api, QStringLiteral("SEGREDO_CLIENTE"));
    c.senhaInicial = Segredos::valor(api, QStringLiteral("SENHA_INICIAL"));
    c.palavraConta = Segredos::valor(api, QStringLiteral("PALAVRA_CONTA"));
    c.palavraServico = Segredos::valor(api, QStringLiteral("PALAVRA_SERVICO"));
    return c;
}

// Read from the secrets store on each call, separately from dosArquivos.
QString chaveInternaSalva()
{
    return Segredos::valor(QStringLiteral("Redmine"), QStringLiteral("CHAVE_INTERNA"));
}

} // namespace zelt
