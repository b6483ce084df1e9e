/*
 * Hands one composed message to the system's sendmail-style program, whose path comes from the
 * parameters file. The message is written to the program's standard input.
 */
#include "email/EnvioSendmail.h"

#include "config/ArquivoIni.h"
#include "config/TSistema.h"
#include "email/ErroEnvioEmail.h"

#include <QProcess>

namespace zelt {

ConfiguracaoSendmail ConfiguracaoSendmail::dosArquivos()
{
    ConfiguracaoSendmail c;
    const ArquivoIni ini(TSistema::caminhoParametrosIni());
    c.programa = ini.lerTexto(QStringLiteral("EMAIL"), QStringLiteral("SENDMAIL"), c.programa);
    return c;
}

void enviarPorSendmail(const ConfiguracaoSendmail& configuracao, const QString& remetente,
                       const QString& destinatario, const QByteArray& mensagem)
{
    QProcess processo;
    processo.setProcessChannelMode(QProcess::MergedChannels);
    // "--" ends the options: an address can never be read as one.
    QStringList argumentos{QStringLiteral("-i")};
    if (!remetente.trimmed().isEmpty())
        argumentos << QStringLiteral("-f") << remetente.trimmed();
    argumentos << QStringLiteral("--") << destinatario.trimmed();
    processo.start(configuracao.programa, argumentos);
    if (!processo.waitForStarted(10000))
        throw ErroEnvioEmail(QStringLiteral("Não foi possível executar o programa de e-mail do "
                                            "sistema \"%1\": %2")
                                 .arg(configuracao.programa, processo.errorString()),
                             true);
    // The whole message is written, then the write channel is closed so the program sees the end
    // of its input.
    processo.write(mensagem);
    processo.closeWriteChannel();
    if (!processo.waitForFinished(configuracao.tempoMs)) {
        // The process is killed and waited on briefly so none is left running. With tempoMs at
        // 60000, the message says 60 seconds.
        processo.kill();
        processo.waitForFinished(5000);
        throw ErroEnvioEmail(
            QStringLiteral("O programa de e-mail do sistema não terminou em %1 segundos.")
                .arg(configuracao.tempoMs / 1000));
    }
    // Because the channels are merged, stderr is quoted here too.
    const QString saida = QString::fromLocal8Bit(processo.readAll()).trimmed();
    if (processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0)
        throw ErroEnvioEmail(
            QStringLiteral("O programa de e-mail do sistema recusou a mensagem (código %1)%2")
                .arg(processo.exitCode())
                .arg(saida.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + saida));
}

} // namespace zelt
