/*
 * Sends a batch of e-mails, one composed MIME message per recipient, over Gmail, SMTP or sendmail.
 * EnviarEmailsAgora turns the request into Items, sets the transport up once as the enviar
 * callable, then composes and sends each item with one shared file cache. It checks the cancel
 * flag before each item and stops early on a session-wide error. EnvioEmails runs that function on
 * a worker thread and posts the log lines and the result back as queued calls.
 */
#include "email/EnvioEmails.h"

#include "email/ErroEnvioEmail.h"
#include "email/MensagemMime.h"
#include "platform/PrioridadeThread.h"

#include <QMetaObject>

#include <memory>

namespace zelt {

namespace {

QStringList anexosDigitados(const QString& texto)
{
    // Double quotes are dropped and the rest is kept as a single path, e.g. "/tmp/a b.pdf" gives
    // /tmp/a b.pdf. Blank text means no attachment.
    QString limpo = texto;
    limpo.remove(u'"');
    limpo = limpo.trimmed();
    return limpo.isEmpty() ? QStringList{} : QStringList{limpo};
}

// Composes one message; the pictures of the body travel inside it.
QByteArray compor(const PedidoEnvioEmails& pedido, const QString& para, const QString& assunto,
                  const QString& html, const QStringList& anexos, CacheArquivosMime& cache)
{
    MensagemEmail m;
    m.nomeRemetente = pedido.nomeRemetente;
    m.emailRemetente = pedido.emailRemetente;
    m.para = para;
    m.assunto = assunto;
    // PrepararImagens fills m.imagens from the body and returns the HTML that goes into the
    // message.
    m.html = PrepararImagens(html, m.imagens);
    m.anexos = anexos;
    return MontarMensagemMime(m, &cache);
}

// One message to send, whichever source it came from, so the loop treats both sources the same
// way.
struct Item
{
    QString para;
    QString assunto;
    QString html;
    QStringList anexos;
};

} // namespace

ResultadoEnvioEmails EnviarEmailsAgora(const PedidoEnvioEmails& pedido,
                                       const std::function<void(const QString&)>& registrar,
                                       const std::atomic_bool* cancelado)
{
    ResultadoEnvioEmails resultado;
    QList<Item> itens;
    // Sendmail takes subject, body and attachments from each outbox row. The other transports send
    // the same subject, body and typed attachment to every address.
    if (pedido.transporte == TransporteEmail::Sendmail) {
        for (const LinhaCaixaSaida& linha : pedido.caixaSaida)
            itens << Item{linha.destino, linha.assunto, linha.mensagem, linha.anexos};
    } else {
        for (const QString& para : pedido.destinatarios)
            itens << Item{para, pedido.assunto, pedido.html, anexosDigitados(pedido.anexo)};
    }

    // The transport's one-time part: a token, a connection.
    std::function<void(const QString&, const QByteArray&)> enviar;
    std::unique_ptr<EnvioSmtp> smtp;
    std::unique_ptr<EnvioGmail> gmail;
    QString token;
    QString textoSucesso = QStringLiteral("   Email enviado com sucesso para ");
    try {
        switch (pedido.transporte) {
        case TransporteEmail::Gmail:
            gmail = std::make_unique<EnvioGmail>(pedido.gmail);
            token = gmail->RenovarTokenAcesso(pedido.refreshToken);
            // The lambdas capture gmail, smtp, token and pedido by reference; all of these outlive
            // the loop below.
            enviar = [&](const QString&, const QByteArray& mensagem) {
                gmail->EnviarMensagemGmail(token, mensagem);
            };
            textoSucesso = QStringLiteral("   EMail enviado com sucesso para ");
            break;
        case TransporteEmail::Smtp:
            smtp = std::make_unique<EnvioSmtp>(pedido.smtp);
            enviar = [&](const QString& para, const QByteArray& mensagem) {
                smtp->enviar(pedido.emailRemetente, para, mensagem);
            };
            break;
        case TransporteEmail::Sendmail:
            enviar = [&](const QString& para, const QByteArray& mensagem) {
                enviarPorSendmail(pedido.sendmail, pedido.emailRemetente, para, mensagem);
            };
            break;
        }
    } catch (const std::exception& erro) {
        // A setup failure, such as a refused token, sends nothing. Every address goes to
        // naoTentados and no log line is written.
        resultado.erro = QString::fromUtf8(erro.what());
        for (const Item& item : itens)
            resultado.naoTentados << item.para;
        return resultado;
    }

    // Attachments and pictures are read and encoded once for the whole send.
    CacheArquivosMime arquivos;
    for (qsizetype i = 0; i < itens.size(); ++i) {
        const Item& item = itens.at(i);
        // Checked before each item, the first one included. With 5 items and the flag seen at i =
        // 2, items 2 to 4 go to naoTentados and the log says 3.
        if (cancelado && *cancelado) {
            resultado.cancelado = true;
            for (qsizetype j = i; j < itens.size(); ++j)
                resultado.naoTentados << itens.at(j).para;
            registrar(QStringLiteral("   Envio cancelado: %1 email(s) não enviado(s).")
                          .arg(itens.size() - i));
            break;
        }
        registrar(QStringLiteral("   Enviando email para ") + item.para);
        try {
            enviar(item.para,
                   compor(pedido, item.para, item.assunto, item.html, item.anexos, arquivos));
            ++resultado.enviados;
            registrar(textoSucesso + item.para);
        } catch (const std::exception& erro) {
            resultado.falhas << item.para;
            registrar(QStringLiteral("   Falha no envio para ") + item.para);
            registrar(QStringLiteral("   ERRO: ") + QString::fromUtf8(erro.what()));
            // Only an ErroEnvioEmail whose daSessao() is true stops the loop. Failing at i = 1 of
            // 4 puts one address in falhas and the last two in naoTentados.
            const auto* doEnvio = dynamic_cast<const ErroEnvioEmail*>(&erro);
            if (doEnvio && doEnvio->daSessao()) {
                // Every other recipient would wait and fail the same way.
                resultado.erro = doEnvio->mensagem();
                for (qsizetype j = i + 1; j < itens.size(); ++j)
                    resultado.naoTentados << itens.at(j).para;
                break;
            }
        }
    }
    return resultado;
}

EnvioEmails::EnvioEmails(QObject* dono) : QObject(dono)
{
    // Registered so that ResultadoEnvioEmails can travel through the queued terminado signal.
    qRegisterMetaType<ResultadoEnvioEmails>();
}

EnvioEmails::~EnvioEmails()
{
    // Set before joining so the worker stops at its next recipient instead of running the whole
    // list.
    m_cancelado = true;
    if (m_trabalhador.joinable())
        m_trabalhador.join();
}

void EnvioEmails::iniciar(PedidoEnvioEmails pedido)
{
    // Waits for any earlier worker without cancelling it, so a send still under way is finished
    // first.
    if (m_trabalhador.joinable())
        m_trabalhador.join();
    m_cancelado = false;
    // Set on the caller's thread and cleared only by the queued call below, just before terminado
    // is emitted.
    m_emExecucao = true;
    m_trabalhador = std::thread([this, pedido = std::move(pedido)] {
        // Composing and encrypting a megabyte per recipient keeps a core busy: the window
        // comes first.
        reduzirPrioridadeDestaThread();
        // Queued to this object's thread: the lines keep their order and arrive while the
        // window paints; none arrives after the object is gone (the destructor joins first).
        const auto registrar = [this](const QString& texto) {
            QMetaObject::invokeMethod(
                this, [this, texto] { emit linha(texto); }, Qt::QueuedConnection);
        };
        const ResultadoEnvioEmails resultado = EnviarEmailsAgora(pedido, registrar, &m_cancelado);
        QMetaObject::invokeMethod(
            this,
            [this, resultado] {
                m_emExecucao = false;
                emit terminado(resultado);
            },
            Qt::QueuedConnection);
    });
}

} // namespace zelt
