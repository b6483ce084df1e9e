#pragma once

#include "tickets/ClienteHttp.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace zelt {

using ConsultaHttp = QList<QPair<QString, QString>>;

// base + path + "?" + name=value pairs, each name and value percent-encoded on its own (a
// company "ACME & FILHOS" or a "+" in a search stays one value).
QString montarUrl(const QString& base, const QString& caminho, const ConsultaHttp& consulta = {});

// Raises ErroTicket unless the address is an https one with a host: keys and passwords go
// nowhere in clear.
void exigirHttps(const QString& base, const QString& servico);

// Why a request failed, for the operator: the transport's reason, or the status with the
// server's own error texts.
QString motivoFalha(const RespostaHttp& resposta);

// The tracker's REST interface, with the key in the X-Redmine-API-Key header (never in an
// address). Every call blocks the calling thread; windows call it from a worker.
class ApiRedmine
{
public:
    ApiRedmine(QString urlBase, QString chave, ConfiguracaoHttp http);

    // GET; an error status raises "Erro na Requisição - " + caption + CR + reason.
    QJsonObject obter(const QString& caminho, const ConsultaHttp& consulta,
                      const QString& legenda) const;
    // GET page after page (offset/limit 100) until total_count, joining the arrays `membro`.
    QJsonArray obterTodos(const QString& caminho, ConsultaHttp consulta, const QString& membro,
                          const QString& legenda, int* requisicoes = nullptr) const;
    // POST of a JSON document: any 2xx is success and gives the answer (an empty object when
    // the answer cannot be read); otherwise "Erro na Requisição." + CR + reason.
    QJsonObject criar(const QString& caminho, const QByteArray& documento) const;
    // PUT of a JSON document, same rules.
    void alterar(const QString& caminho, const QByteArray& documento) const;
    // POST of a file's bytes to /uploads.json; gives the upload token.
    QString enviarArquivo(const QString& arquivo, const QString& nome,
                          const std::function<void(qint64, qint64)>& progresso = {}) const;
    // The bytes at an address of the tracker's own host (attachments); raises for any other.
    QByteArray baixar(const QString& url, const QString& legenda) const;

    // GET /users/current.json with HTTP basic authentication (the staff login).
    static QJsonObject usuarioAtual(const QString& urlBase, const QString& usuario,
                                    const QString& senha, const ConfiguracaoHttp& http);

    const QString& urlBase() const { return m_base; }

private:
    RespostaHttp executar(PedidoHttp pedido) const;
    // A JSON document sent with metodo; a refusal raises ErroTicket with the tracker's words.
    RespostaHttp enviarJson(const QByteArray& metodo, const QString& caminho,
                            const QByteArray& documento) const;

    QString m_base;
    QString m_chave;
    ConfiguracaoHttp m_http;
};

} // namespace zelt
