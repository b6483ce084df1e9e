#pragma once

#include <QByteArray>
#include <QString>

namespace zelt {

// The system's mail interface (sendmail, or msmtp, Postfix, Exim... under that name): the
// stand-in for the desktop mail program's outbox.
struct ConfiguracaoSendmail
{
    QString programa = QStringLiteral("/usr/sbin/sendmail");
    int tempoMs = 120000;

    // Parametros.ini [EMAIL] SENDMAIL, the default above when absent.
    static ConfiguracaoSendmail dosArquivos();
};

// Hands one message to the system's mail interface as "programa -i -f remetente -- destinatario"
// (an argument vector, never a shell line), the message on its standard input. Returns when the
// program took it (exit 0); raises ErroEnvioEmail with the program's own words otherwise, or when
// it cannot be started or does not finish in time.
void enviarPorSendmail(const ConfiguracaoSendmail& configuracao, const QString& remetente,
                       const QString& destinatario, const QByteArray& mensagem);

} // namespace zelt
