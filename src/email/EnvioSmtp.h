#pragma once

#include <QByteArray>
#include <QString>

namespace zelt {

class TSistema;

// Where and how mail goes out by SMTP (the parameter group SMTP, read by the caller).
struct ConfiguracaoSmtp
{
    QString host;
    int porta = 25;
    QString usuario;
    QString senha;
    bool ssl = false;        // "S": TLS from the first byte; a port of 25 or 587 becomes 465
    bool autenticar = false; // AUTENTICAR not 0
    // Certificates to trust instead of the system's (tests, a company's own CA); empty: system.
    QString certificadosConfiaveis;
    int tempoConexaoMs = 6000;
    int tempoTotalMs = 120000;
    // The sender, from the same group (From and Reply-To of every message).
    QString emailRemetente;
    QString nomeRemetente;

    // The address libcurl connects to: smtps://host:port or smtp://host:port.
    QString endereco() const;
};

// The settings of the parameter group (SMTP when empty) of the session's PARAM: HOST, PORTA,
// USUARIO, EMAIL_REMETENTE, NOME_REMETENTE, SSL, AUTENTICAR; the certificates to trust from
// Parametros.ini [EMAIL] CERTIFICADOS (empty: the system's store). The password is the one typed,
// except for the maker's own sending account (Segredos.ini [Email] CONTA_NORVIK), whose password
// comes from Segredos.ini [Email] SENHA_CONTA_NORVIK. VERSAO_SSL is not read: whatever it asks,
// TLS is 1.2 or later. Raises EConvertError when PORTA or AUTENTICAR is not a whole number.
ConfiguracaoSmtp ConfigurarSmtp(TSistema& sistema, const QString& senhaDigitada,
                                const QString& grupo = {});

// Sends messages through one SMTP connection, reused for every message of a send, with
// libcurl. Credentials never cross the network in clear: with authentication the server must
// take STARTTLS (or the connection is TLS from the start); TLS is 1.2 or later and the server's
// certificate and name are checked. Synchronous: run it off the window's thread.
class EnvioSmtp
{
public:
    explicit EnvioSmtp(ConfiguracaoSmtp configuracao);
    ~EnvioSmtp();
    EnvioSmtp(const EnvioSmtp&) = delete;
    EnvioSmtp& operator=(const EnvioSmtp&) = delete;

    // Sends mensagem (Internet format, CR LF) from remetente to destinatario. Returns only when
    // the server accepted it (250 after the data); raises ErroEnvioEmail with the reason
    // otherwise.
    void enviar(const QString& remetente, const QString& destinatario, const QByteArray& mensagem);

private:
    ConfiguracaoSmtp m_configuracao;
    void* m_curl; // CURL*, kept for the connection it holds
};

} // namespace zelt
