#pragma once

#include "tickets/ConfiguracaoTickets.h"

#include <QDate>
#include <QJsonArray>
#include <QString>

namespace zelt {

// The token the maker's services expect for a subject on a day: MD5 (32 lower-case hex digits)
// of year + subject + month + the service word + day.
QString TokenServico(const QString& assunto, const QString& palavraServico, const QDate& dia);

struct RespostaServico
{
    bool sucesso = false;
    QString mensagem;
};

// The maker's user and mail services. Every call blocks; windows call them from a worker.
class ServicosNorvik
{
public:
    explicit ServicosNorvik(ConfiguracaoTickets configuracao);

    // The requester's tracker id by e-mail (0 when the service lists none or several).
    int IdUsuarioRedmine(const QString& email) const;
    // Creates the requester's tracker account through the maker's user service.
    void CriarUsuarioRedmine(const QString& nome, const QString& sobrenome,
                             const QString& email) const;
    // The staff users known to the maker's user service ("users" of the answer).
    QJsonArray ListarUsuarios(const QString& legenda) const;
    // Asks the mail service to send a code to the address / checks the code typed.
    RespostaServico SolicitarCodigo(const QString& email, const QString& nome) const;
    RespostaServico ConfirmarCodigo(const QString& email, const QString& codigo) const;

private:
    QJsonObject obterApi(const QString& caminho, const QList<QPair<QString, QString>>& consulta,
                         const QString& legenda) const;
    RespostaServico obterEmail(const QString& caminho,
                               const QList<QPair<QString, QString>>& consulta,
                               const QString& legenda) const;

    ConfiguracaoTickets m_c;
};

} // namespace zelt
