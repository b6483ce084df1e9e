#pragma once

#include <QByteArray>
#include <QString>

namespace zelt {

// Where the Gmail API and its OAuth 2.0 token endpoint are, and the program's OAuth client.
struct ConfiguracaoGmail
{
    QString urlToken = QStringLiteral("https://oauth2.googleapis.com/token");
    QString urlApi = QStringLiteral("https://gmail.googleapis.com");
    QString clienteId;
    QString segredoCliente;
    QString certificadosConfiaveis; // empty: the system's
    int tempoConexaoMs = 10000;
    int tempoTotalMs = 120000;

    // The addresses from Parametros.ini [GMAIL] URL_TOKEN and URL_API (the defaults above when
    // absent), the client from Segredos.ini [Gmail] CLIENTE_ID and SEGREDO_CLIENTE: never the
    // source.
    static ConfiguracaoGmail dosArquivos();
};

// The Gmail API transport: a fresh access token from the stored refresh token, then each
// message posted as base64url "raw". HTTPS only, certificates checked. Synchronous: run it off
// the window's thread.
class EnvioGmail
{
public:
    explicit EnvioGmail(ConfiguracaoGmail configuracao);

    // The access token the endpoint gives for refreshToken; raises ErroEnvioEmail with
    // "Erro ao obter o token de acesso." and the reply otherwise.
    QString RenovarTokenAcesso(const QString& refreshToken);

    // Sends one message; returns "E-mail enviado com sucesso" only on the API's 2xx with the new
    // message's id, raises ErroEnvioEmail with the reply otherwise.
    QString EnviarMensagemGmail(const QString& tokenAcesso, const QByteArray& mensagemMime);

private:
    struct Resposta
    {
        long status = 0;
        QByteArray corpo;
    };
    Resposta postar(const QString& url, const QByteArray& corpo, const QByteArray& tipo,
                    const QByteArray& autorizacao);

    ConfiguracaoGmail m_configuracao;
};

} // namespace zelt
