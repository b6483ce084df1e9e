/*
 * Calls the maker's user API and mail service over blocking HTTP, after exigirHttps has checked
 * the configured base address. User API lookups carry a bearer token from a THttpZelt built for
 * that lookup. Account creation instead sends a Token header made by TokenServico. Mail calls send
 * only query parameters, with a day token added when a code is requested. Transport or status
 * failures become ErroTicket carrying the caption and motivoFalha's reason, and a body that is not
 * a JSON object fails in lerObjetoJson.
 */
#include "tickets/ServicosNorvik.h"

#include "access/SenhaUsuario.h"
#include "platform/Relogio.h"
#include "tickets/ApiRedmine.h"
#include "tickets/ErroTicket.h"
#include "tickets/JsonTicket.h"
#include "tickets/THttpZelt.h"

#include <QUrl>

namespace zelt {

namespace {

const QChar CR(13);

// A field of an x-www-form-urlencoded body; the value is percent-encoded and the name is used as
// given.
QByteArray campo(const char* nome, const QString& valor)
{
    return QByteArray(nome) + '=' + QUrl::toPercentEncoding(valor);
}

} // namespace

QString TokenServico(const QString& assunto, const QString& palavraServico, const QDate& dia)
{
    // The date parts use zero-padded formats, so a March date contributes "03" as the month and
    // the fifth day contributes "05".
    return HashMd5Hex(dia.toString(QStringLiteral("yyyy")) + assunto +
                      dia.toString(QStringLiteral("MM")) + palavraServico +
                      dia.toString(QStringLiteral("dd")));
}

ServicosNorvik::ServicosNorvik(ConfiguracaoTickets configuracao) : m_c(std::move(configuracao)) {}

QJsonObject ServicosNorvik::obterApi(const QString& caminho,
                                     const QList<QPair<QString, QString>>& consulta,
                                     const QString& legenda) const
{
    // Checked before the token client is built, so no token request is made to an address that
    // fails the check.
    exigirHttps(m_c.urlApiNorvik, QStringLiteral("API Norvik"));
    // Every lookup asks for a token of its own.
    THttpZelt tokens(m_c.segredoCliente, m_c.clienteId, m_c.urlApiNorvik, m_c.http);
    PedidoHttp p;
    p.url = montarUrl(m_c.urlApiNorvik, caminho, consulta);
    p.cabecalhos = {{"Authorization", "Bearer " + tokens.ObterToken().toUtf8()},
                    {"Accept", "application/json"}};
    const RespostaHttp r = executarHttp(p, m_c.http);
    if (!r.sucesso())
        throw ErroTicket(QStringLiteral("Erro na Requisição - ") + legenda + CR + motivoFalha(r));
    return lerObjetoJson(r.corpo, legenda);
}

int ServicosNorvik::IdUsuarioRedmine(const QString& email) const
{
    if (email.isEmpty())
        return 0;
    const QJsonObject o =
        obterApi(QStringLiteral("/v2/index.php/redmine/usuario/listar"),
                 {{QStringLiteral("name"), email}}, QStringLiteral("Pesquisa Usuário"));
    const QJsonArray usuarios = listaJson(o.value(QStringLiteral("users")));
    // Anything but exactly one match reads as unknown (0).
    if (usuarios.size() != 1)
        return 0;
    const QJsonObject u = objetoJson(usuarios.at(0));
    // The single match must also carry the e-mail as its login or mail, compared exactly, case
    // included.
    if (email != textoJson(u.value(QStringLiteral("login"))) &&
        email != textoJson(u.value(QStringLiteral("mail"))))
        return 0;
    const qint64 id = inteiroJson(u.value(QStringLiteral("id")));
    // Ids outside 1..INT_MAX read as 0, the same range idJson accepts.
    return id > 0 && id <= INT_MAX ? int(id) : 0;
}

void ServicosNorvik::CriarUsuarioRedmine(const QString& nome, const QString& sobrenome,
                                         const QString& email) const
{
    exigirHttps(m_c.urlApiNorvik, QStringLiteral("API Norvik"));
    PedidoHttp p;
    p.metodo = "POST";
    p.url = m_c.urlApiNorvik + QStringLiteral("/v2/index.php/redmine/usuario");
    // The login sent is the e-mail itself, and the password is the configured initial one.
    p.corpo = campo("nome", nome) + '&' + campo("sobrenome", sobrenome) + '&' +
              campo("email", email) + '&' + campo("usuario", email) + '&' +
              campo("senha", m_c.senhaInicial);
    p.cabecalhos = {
        {"Content-Type", "application/x-www-form-urlencoded"},
        {"Token", TokenServico(m_c.palavraConta, m_c.palavraServico, hojeLocal()).toUtf8()}};
    const RespostaHttp r = executarHttp(p, m_c.http);
    if (!r.sucesso())
        throw ErroTicket(QStringLiteral("Erro na Requisição.") + CR + motivoFalha(r));
}

QJsonArray ServicosNorvik::ListarUsuarios(const QString& legenda) const
{
    const QJsonObject o =
        obterApi(QStringLiteral("/v2/index.php/redmine/usuario/listar"), {}, legenda);
    // A missing or non-array "users" member gives an empty array.
    return listaJson(o.value(QStringLiteral("users")));
}

RespostaServico ServicosNorvik::obterEmail(const QString& caminho,
                                           const QList<QPair<QString, QString>>& consulta,
                                           const QString& legenda) const
{
    exigirHttps(m_c.urlEmail, QStringLiteral("Email Norvik"));
    PedidoHttp p;
    p.url = montarUrl(m_c.urlEmail, caminho, consulta);
    p.cabecalhos = {{"Accept", "application/json"}};
    const RespostaHttp r = executarHttp(p, m_c.http);
    if (!r.sucesso())
        throw ErroTicket(QStringLiteral("Erro na Requisição - ") + legenda + CR + motivoFalha(r));
    const QJsonObject o = lerObjetoJson(r.corpo, legenda);
    RespostaServico s;
    // Only a JSON true counts as success; a missing member, or "true" sent as text, reads as
    // false.
    s.sucesso = o.value(QStringLiteral("success")).toBool(false);
    s.mensagem = textoJson(o.value(QStringLiteral("message")));
    return s;
}

RespostaServico ServicosNorvik::SolicitarCodigo(const QString& email, const QString& nome) const
{
    // The token is made for the address being verified, with the local date at the time of the
    // call.
    return obterEmail(
        QStringLiteral("/mail/index.php/email/solicitar/codigo"),
        {{QStringLiteral("email"), email},
         {QStringLiteral("nome"), nome},
         {QStringLiteral("token"), TokenServico(email, m_c.palavraServico, hojeLocal())}},
        QStringLiteral("Validação Email"));
}

RespostaServico ServicosNorvik::ConfirmarCodigo(const QString& email, const QString& codigo) const
{
    // Confirmation sends no token, only the address and the code typed.
    return obterEmail(QStringLiteral("/mail/index.php/email/validar/codigo"),
                      {{QStringLiteral("email"), email}, {QStringLiteral("codigo"), codigo}},
                      QStringLiteral("Validar Código Ativação"));
}

} // namespace zelt
