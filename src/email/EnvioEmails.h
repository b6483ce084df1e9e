#pragma once

#include "email/EnvioGmail.h"
#include "email/EnvioSendmail.h"
#include "email/EnvioSmtp.h"
#include "email/TOleOutLook.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>

namespace zelt {

enum class TransporteEmail
{
    Gmail,   // the Gmail API with the stored refresh token
    Smtp,    // the SMTP group's server
    Sendmail // the desktop mail's outbox, through the system's mail interface
};

// Everything a send needs, gathered on the window's thread (parameters, secrets, the body):
// the worker touches neither the session nor the window.
struct PedidoEnvioEmails
{
    TransporteEmail transporte = TransporteEmail::Smtp;
    QStringList destinatarios; // one message each, in this order
    QString assunto;
    QString html;  // the editor's body; pictures are embedded per message
    QString anexo; // the attachment field as typed (Gmail, SMTP): double quotes dropped
    QString nomeRemetente;
    QString emailRemetente;
    ConfiguracaoSmtp smtp;
    ConfiguracaoGmail gmail;
    QString refreshToken;
    ConfiguracaoSendmail sendmail;
    QList<LinhaCaixaSaida> caixaSaida; // Sendmail: the outbox rows (destinatarios unused)
};

struct ResultadoEnvioEmails
{
    int enviados = 0;        // messages the peer accepted (2xx, 250, exit 0)
    QStringList falhas;      // addresses whose message did not go
    QStringList naoTentados; // addresses left when the send stopped or was cancelled
    QString erro;            // why the whole send stopped, when it did
    bool cancelado = false;
};

// Sends one message per recipient, logging each step in the window's words ("   Enviando email
// para ...", "   Email enviado com sucesso para ...", "   Falha no envio para ..." and
// "   ERRO: ..."). A failure of one message is logged and the next recipient follows; a failure
// of the whole send (token refused, no connection, credentials refused) stops it with erro.
// cancelado is looked at between recipients. Synchronous: run it off the window's thread.
ResultadoEnvioEmails EnviarEmailsAgora(const PedidoEnvioEmails& pedido,
                                       const std::function<void(const QString&)>& registrar,
                                       const std::atomic_bool* cancelado = nullptr);

// EnviarEmailsAgora on a thread of its own; the log lines and the end come back on the
// caller's thread, in order.
class EnvioEmails : public QObject
{
    Q_OBJECT
public:
    explicit EnvioEmails(QObject* dono = nullptr);
    // Waits for a send under way (it stops at the next recipient).
    ~EnvioEmails() override;

    void iniciar(PedidoEnvioEmails pedido);
    // Stops before the next recipient; a message already on its way is finished.
    void cancelar() { m_cancelado = true; }
    bool emExecucao() const { return m_emExecucao; }

signals:
    void linha(const QString& texto);
    void terminado(const zelt::ResultadoEnvioEmails& resultado);

private:
    std::thread m_trabalhador;
    std::atomic_bool m_cancelado{false};
    bool m_emExecucao = false;
};

} // namespace zelt

Q_DECLARE_METATYPE(zelt::ResultadoEnvioEmails)
