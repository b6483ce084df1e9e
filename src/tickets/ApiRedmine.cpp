/*
 * Client for the tracker's JSON REST interface, built over the blocking executarHttp. Every
 * instance call goes through executar, which first requires an https base and then adds the key
 * and Accept headers. obter, enviarJson and baixar turn a non-2xx status into an ErroTicket whose
 * text comes from motivoFalha. obterTodos repeats obter with offset and limit until total_count is
 * reached. usuarioAtual is a static login check that uses basic authentication instead of the key.
 */
#include "tickets/ApiRedmine.h"

#include "tickets/ErroTicket.h"
#include "tickets/JsonTicket.h"

#include <QFile>
#include <QJsonDocument>
#include <QUrl>

namespace zelt {

namespace {

// Carriage return placed between a caption and the reason in every error text built here.
const QChar CR(13);

QString erroGet(const QString& legenda, const RespostaHttp& r)
{
    // Caption "Projetos" and a 404 with no server error texts give "Erro na Requisição -
    // Projetos", CR, "HTTP 404".
    return QStringLiteral("Erro na Requisição - ") + legenda + CR + motivoFalha(r);
}

} // namespace

QString montarUrl(const QString& base, const QString& caminho, const ConsultaHttp& consulta)
{
    QString url = base + caminho;
    // The first pair gets '?' and every later one '&': {("limit","100"),("offset","0")} after
    // "/issues.json" gives "/issues.json?limit=100&offset=0".
    QChar separador = QLatin1Char('?');
    for (const auto& [nome, valor] : consulta) {
        url += separador + QString::fromLatin1(QUrl::toPercentEncoding(nome)) + QLatin1Char('=') +
               QString::fromLatin1(QUrl::toPercentEncoding(valor));
        separador = QLatin1Char('&');
    }
    return url;
}

void exigirHttps(const QString& base, const QString& servico)
{
    const QUrl url(base);
    // The empty check comes first so a blank setting reports "not configured" rather than the
    // HTTPS message.
    if (base.trimmed().isEmpty())
        throw ErroTicket(
            QStringLiteral("Endereço do serviço \"%1\" não configurado.").arg(servico));
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        throw ErroTicket(
            QStringLiteral("O endereço do serviço \"%1\" deve usar HTTPS: %2").arg(servico, base));
}

QString motivoFalha(const RespostaHttp& r)
{
    // Status 0 means no answer came, so the body says nothing and the transport's reason is shown
    // instead.
    if (r.status == 0)
        return QStringLiteral("Falha de comunicação: ") + r.falhaTransporte;
    const QString erros = errosDoServidor(r.corpo);
    const QString codigo = QStringLiteral("HTTP %1").arg(r.status);
    return erros.isEmpty() ? codigo : codigo + CR + erros;
}

ApiRedmine::ApiRedmine(QString urlBase, QString chave, ConfiguracaoHttp http)
    : m_base(std::move(urlBase)), m_chave(std::move(chave)), m_http(std::move(http))
{
}

RespostaHttp ApiRedmine::executar(PedidoHttp pedido) const
{
    exigirHttps(m_base, QStringLiteral("Redmine"));
    // With an empty key the request goes out without the key header.
    if (!m_chave.isEmpty())
        pedido.cabecalhos.emplace_back("X-Redmine-API-Key", m_chave.toUtf8());
    pedido.cabecalhos.emplace_back("Accept", "application/json");
    return executarHttp(pedido, m_http);
}

QJsonObject ApiRedmine::obter(const QString& caminho, const ConsultaHttp& consulta,
                              const QString& legenda) const
{
    PedidoHttp p;
    p.url = montarUrl(m_base, caminho, consulta);
    const RespostaHttp r = executar(p);
    if (!r.sucesso())
        throw ErroTicket(erroGet(legenda, r));
    return lerObjetoJson(r.corpo, legenda);
}

QJsonArray ApiRedmine::obterTodos(const QString& caminho, ConsultaHttp consulta,
                                  const QString& membro, const QString& legenda,
                                  int* requisicoes) const
{
    // Redmine gives at most 100 per page.
    constexpr int porPagina = 100;
    consulta.emplace_back(QStringLiteral("limit"), QString::number(porPagina));
    QJsonArray todos;
    // -1 means "count not yet known", so the loop runs at least once; after each page total takes
    // the server's total_count.
    qint64 total = -1;
    int feitas = 0;
    while (total < 0 || todos.size() < total) {
        ConsultaHttp pagina = consulta;
        // The offset is the number of items already gathered: with total_count 250, the pages ask
        // offsets 0, 100 and 200, and the loop stops once 250 items are held.
        pagina.emplace_back(QStringLiteral("offset"), QString::number(todos.size()));
        const QJsonObject resposta = obter(caminho, pagina, legenda);
        ++feitas;
        const QJsonArray itens = listaJson(resposta.value(membro));
        for (const QJsonValue& item : itens)
            todos.append(item);
        // Without a count the answer is the whole list; a page that brings nothing ends it too,
        // so a count larger than what the server can give never loops.
        if (!resposta.contains(QStringLiteral("total_count")) || itens.isEmpty())
            break;
        total = inteiroJson(resposta.value(QStringLiteral("total_count")));
    }
    // The number of requests made is written only when the caller passed somewhere to put it.
    if (requisicoes)
        *requisicoes = feitas;
    return todos;
}

RespostaHttp ApiRedmine::enviarJson(const QByteArray& metodo, const QString& caminho,
                                    const QByteArray& documento) const
{
    PedidoHttp p;
    p.metodo = metodo;
    p.url = montarUrl(m_base, caminho);
    p.corpo = documento;
    p.cabecalhos.emplace_back("Content-Type", "application/json; charset=utf-8");
    const RespostaHttp r = executar(p);
    if (!r.sucesso())
        throw ErroTicket(QStringLiteral("Erro na Requisição.") + CR + motivoFalha(r));
    return r;
}

QJsonObject ApiRedmine::criar(const QString& caminho, const QByteArray& documento) const
{
    const RespostaHttp r = enviarJson("POST", caminho, documento);
    // A 2xx answer whose body is not a JSON object still counts as success and gives an empty
    // object.
    const QJsonDocument doc = QJsonDocument::fromJson(r.corpo);
    return doc.isObject() ? doc.object() : QJsonObject();
}

void ApiRedmine::alterar(const QString& caminho, const QByteArray& documento) const
{
    enviarJson("PUT", caminho, documento);
}

QString ApiRedmine::enviarArquivo(const QString& arquivo, const QString& nome,
                                  const std::function<void(qint64, qint64)>& progresso) const
{
    const QString prefixo = QStringLiteral("Erro ao gerar Token do arquivo ") + nome + CR;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroTicket(prefixo + QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                                       .arg(arquivo, f.errorString()));
    PedidoHttp p;
    p.metodo = "POST";
    // The name travels as the filename query value; the body is the whole file read into memory at
    // once.
    p.url =
        montarUrl(m_base, QStringLiteral("/uploads.json"), {{QStringLiteral("filename"), nome}});
    p.corpo = f.readAll();
    p.cabecalhos.emplace_back("Content-Type", "application/octet-stream");
    p.progressoEnvio = progresso;
    const RespostaHttp r = executar(p);
    if (!r.sucesso())
        throw ErroTicket(prefixo + motivoFalha(r));
    const QString token =
        textoJson(objetoJson(lerObjetoJson(r.corpo, QStringLiteral("Envio de Arquivo"))
                                 .value(QStringLiteral("upload")))
                      .value(QStringLiteral("token")));
    // A success answer without upload.token is still treated as an error, because the caller needs
    // the token.
    if (token.isEmpty())
        throw ErroTicket(prefixo + QStringLiteral("O servidor não informou o token do arquivo."));
    return token;
}

QByteArray ApiRedmine::baixar(const QString& url, const QString& legenda) const
{
    const QUrl alvo(url);
    const QUrl base(m_base);
    // Scheme, host and port are compared with the base, taking 443 when no port is written. An
    // explicit ":443" on one side therefore matches an unstated port on the other, while any other
    // host is refused before a request is made.
    if (alvo.scheme() != base.scheme() || alvo.host() != base.host() ||
        alvo.port(443) != base.port(443))
        throw ErroTicket(QStringLiteral("Erro na Requisição - ") + legenda + CR +
                         QStringLiteral("O endereço do anexo não é do servidor de tickets."));
    PedidoHttp p;
    p.url = url;
    const RespostaHttp r = executar(p);
    if (!r.sucesso())
        throw ErroTicket(erroGet(legenda, r));
    return r.corpo;
}

QJsonObject ApiRedmine::usuarioAtual(const QString& urlBase, const QString& usuario,
                                     const QString& senha, const ConfiguracaoHttp& http)
{
    // Static and keyless: it takes its own base and settings, so no ApiRedmine instance is needed.
    exigirHttps(urlBase, QStringLiteral("Redmine"));
    PedidoHttp p;
    p.url = montarUrl(urlBase, QStringLiteral("/users/current.json"));
    p.usuario = usuario;
    p.senha = senha;
    p.cabecalhos.emplace_back("Accept", "application/json");
    const RespostaHttp r = executarHttp(p, http);
    if (!r.sucesso())
        throw ErroTicket(QStringLiteral("Usuário e/ou Senha Inválidos.") + CR + motivoFalha(r));
    return lerObjetoJson(r.corpo, QStringLiteral("Login Redmine"));
}

} // namespace zelt
