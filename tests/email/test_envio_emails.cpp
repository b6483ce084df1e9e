// A whole send, one message per recipient, against real peers on loopback: the SMTP server
// (aiosmtpd), the system's mail interface (msmtp pointed at that server) and a Gmail API peer.
#include "email/EnvioEmails.h"

#include "ServidorSmtpTeste.h"
#include "support/PastaInstalacaoTeste.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

// Written as logo.png; the received image part is compared with these bytes through their hex
// form.
const QByteArray kPng =
    QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489");

class EnvioEmailsTeste : public ::testing::Test
{
protected:
    // Built once for the whole suite, since it takes four openssl runs, and shared by every test,
    // each of which asserts ok first.
    static inline std::unique_ptr<CertificadosTeste> s_certificados;
    static void SetUpTestSuite() { s_certificados = std::make_unique<CertificadosTeste>(); }
    static void TearDownTestSuite() { s_certificados.reset(); }

    // Per-test folder for the attachments and the sendmail program.
    QTemporaryDir m_dir;
    // Every progress line the send passes to the log callback, in order.
    QStringList m_log;

    // Writes a file in m_dir and returns its path; a failed open is recorded as a test failure but
    // the path is still returned.
    QString criar(const QString& nome, const QByteArray& conteudo)
    {
        const QString caminho = QDir(m_dir.path()).filePath(nome);
        QFile arquivo(caminho);
        EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(conteudo);
        return caminho;
    }

    PedidoEnvioEmails pedidoSmtp(int porta)
    {
        PedidoEnvioEmails p;
        p.transporte = TransporteEmail::Smtp;
        p.assunto = QStringLiteral("Enviar Relatório");
        p.nomeRemetente = QStringLiteral("Acme Calçados");
        p.emailRemetente = QStringLiteral("vendas@acme.example.com");
        // The img tag points at logo.png by path; the first test expects it sent inline with
        // Content-ID <000001> and the HTML rewritten to cid:000001.
        p.html = QStringLiteral("<p>Relatório em Anexo...</p><img src=\"%1\">")
                     .arg(criar(QStringLiteral("logo.png"), kPng));
        // The path is wrapped in double quotes as a user might type it; the message must carry
        // export.pdf without them.
        p.anexo = QStringLiteral("\"%1\"").arg(criar(QStringLiteral("export.pdf"), "%PDF-1.4 teste"));
        p.smtp.host = QStringLiteral("127.0.0.1");
        p.smtp.porta = porta;
        p.smtp.usuario = QStringLiteral("vendas");
        p.smtp.senha = QStringLiteral("s3nha-do-smtp");
        p.smtp.autenticar = true;
        p.smtp.certificadosConfiaveis = s_certificados->ca;
        // Short limits so a silent server fails well within the 15 seconds the failure test
        // allows.
        p.smtp.tempoConexaoMs = 2000;
        p.smtp.tempoTotalMs = 20000;
        return p;
    }

    ResultadoEnvioEmails enviar(const PedidoEnvioEmails& pedido,
                                const std::atomic_bool* cancelado = nullptr)
    {
        // Runs the send on this thread and returns when it ends; cancelado may be null.
        return EnviarEmailsAgora(
            pedido, [this](const QString& linha) { m_log << linha; }, cancelado);
    }
};

} // namespace

TEST_F(EnvioEmailsTeste, OneMessagePerRecipientAndADroppedOneDoesNotStopTheOthers)
{
    ASSERT_TRUE(s_certificados->ok);
    ServidorSmtp servidor(*s_certificados, QStringLiteral("starttls"), QStringLiteral("b@exemplo.com"));
    ASSERT_GT(servidor.porta, 0);
    PedidoEnvioEmails pedido = pedidoSmtp(servidor.porta);
    pedido.destinatarios = {QStringLiteral("a@exemplo.com"), QStringLiteral("b@exemplo.com"),
                            QStringLiteral("c@exemplo.com")};
    const ResultadoEnvioEmails r = enviar(pedido);

    // a and c go through and b is a per-recipient failure, which leaves the send-wide erro empty.
    EXPECT_EQ(r.enviados, 2);
    EXPECT_EQ(r.falhas, QStringList{QStringLiteral("b@exemplo.com")});
    EXPECT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
    // Seven lines: an attempt line and an outcome line per recipient plus the ERRO line for b at
    // index 4; index 5 is the attempt line for c.
    ASSERT_EQ(m_log.size(), 7) << m_log.join(u'\n').toStdString();
    EXPECT_EQ(m_log.at(0), QStringLiteral("   Enviando email para a@exemplo.com"));
    EXPECT_EQ(m_log.at(1), QStringLiteral("   Email enviado com sucesso para a@exemplo.com"));
    EXPECT_EQ(m_log.at(2), QStringLiteral("   Enviando email para b@exemplo.com"));
    EXPECT_EQ(m_log.at(3), QStringLiteral("   Falha no envio para b@exemplo.com"));
    EXPECT_TRUE(m_log.at(4).startsWith(QStringLiteral("   ERRO: "))) << m_log.at(4).toStdString();
    EXPECT_EQ(m_log.at(6), QStringLiteral("   Email enviado com sucesso para c@exemplo.com"));

    // What arrived is whole: recipient, subject with accents, the picture inline, the PDF.
    ASSERT_EQ(servidor.mensagens().size(), 2);
    // The .json beside each message holds its envelope; "para" lists the recipients given to the
    // server.
    EXPECT_EQ(servidor.envelope(QStringLiteral("002.eml"))[QStringLiteral("para")].toArray().at(0).toString(),
              QStringLiteral("c@exemplo.com"));
    const QJsonObject lida = lerMensagemComPython(servidor.conteudo(QStringLiteral("002.eml")));
    EXPECT_EQ(lida[QStringLiteral("assunto")].toString(), QStringLiteral("Enviar Relatório"));
    EXPECT_EQ(lida[QStringLiteral("para")].toString(), QStringLiteral("c@exemplo.com"));
    // Python's parser found no defects in the message structure.
    EXPECT_TRUE(lida[QStringLiteral("defeitos")].toArray().isEmpty());
    bool imagem = false, anexo = false;
    for (const QJsonValue& v : lida[QStringLiteral("partes")].toArray()) {
        const QJsonObject parte = v.toObject();
        if (parte[QStringLiteral("tipo")].toString() == QStringLiteral("image/png")) {
            // The image counts only with Content-ID <000001> and bytes equal to kPng.
            imagem = parte[QStringLiteral("id")].toString() == QStringLiteral("<000001>") &&
                     parte[QStringLiteral("bytes")].toString() == QString::fromLatin1(kPng.toHex());
        }
        if (parte[QStringLiteral("nome")].toString() == QStringLiteral("export.pdf"))
            anexo = parte[QStringLiteral("bytes")].toString() ==
                    QString::fromLatin1(QByteArray("%PDF-1.4 teste").toHex());
        if (parte[QStringLiteral("tipo")].toString() == QStringLiteral("text/html")) {
            EXPECT_TRUE(
                parte[QStringLiteral("texto")].toString().contains(QStringLiteral("cid:000001")));
        }
    }
    EXPECT_TRUE(imagem);
    EXPECT_TRUE(anexo) << "the attachment typed between double quotes is attached without them";
}

TEST_F(EnvioEmailsTeste, FailuresOfTheWholeSendStopItWithAClearReasonAndNoHang)
{
    ASSERT_TRUE(s_certificados->ok);
    // mudo is a server that accepts connections but never answers, used by the timeout case.
    ServidorSmtp servidor(*s_certificados, QStringLiteral("starttls"));
    ServidorSmtp mudo(*s_certificados, QStringLiteral("mudo"));
    ASSERT_GT(servidor.porta, 0);
    ASSERT_GT(mudo.porta, 0);
    const struct
    {
        const char* nome;
        std::function<void(PedidoEnvioEmails&)> mudar;
        const char* motivo;
    } casos[] = {
        {"wrong password", [](PedidoEnvioEmails& p) { p.smtp.senha = QStringLiteral("errada"); },
         "usuário ou senha"},
        {"untrusted certificate",
         [](PedidoEnvioEmails& p) { p.smtp.certificadosConfiaveis = s_certificados->outraCa; },
         "certificate"},
        {"a server that never answers",
         [&](PedidoEnvioEmails& p) { p.smtp.porta = mudo.porta; }, "timed out"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        m_log.clear();
        PedidoEnvioEmails pedido = pedidoSmtp(servidor.porta);
        pedido.destinatarios = {QStringLiteral("a@exemplo.com"), QStringLiteral("b@exemplo.com"),
                                QStringLiteral("c@exemplo.com")};
        caso.mudar(pedido);
        QElapsedTimer relogio;
        relogio.start();
        const ResultadoEnvioEmails r = enviar(pedido);
        // Under 15 seconds: a send-wide failure gives up after the first recipient, not one wait
        // per recipient.
        EXPECT_LT(relogio.elapsed(), 15000) << "one wait, not one per recipient";
        EXPECT_EQ(r.enviados, 0);
        // Only the first recipient is counted as failed; the others are listed as never tried.
        EXPECT_EQ(r.falhas, QStringList{QStringLiteral("a@exemplo.com")});
        EXPECT_EQ(r.naoTentados,
                  (QStringList{QStringLiteral("b@exemplo.com"), QStringLiteral("c@exemplo.com")}));
        EXPECT_TRUE(r.erro.contains(QString::fromUtf8(caso.motivo), Qt::CaseInsensitive))
            << r.erro.toStdString();
        // The SMTP password must never appear in the log.
        EXPECT_FALSE(m_log.join(u'\n').contains(QStringLiteral("s3nha")));
    }
    // No case delivered anything to the working server.
    EXPECT_TRUE(servidor.mensagens().isEmpty());
}

TEST_F(EnvioEmailsTeste, ACancelStopsBeforeTheNextRecipient)
{
    ASSERT_TRUE(s_certificados->ok);
    ServidorSmtp servidor(*s_certificados, QStringLiteral("starttls"));
    ASSERT_GT(servidor.porta, 0);
    PedidoEnvioEmails pedido = pedidoSmtp(servidor.porta);
    pedido.destinatarios = {QStringLiteral("a@exemplo.com"), QStringLiteral("b@exemplo.com")};
    std::atomic_bool cancelado{false};
    // The callback raises cancelado on the first success line; the sender checks it before the
    // next recipient, so b is never tried.
    const ResultadoEnvioEmails r = EnviarEmailsAgora(
        pedido,
        [&](const QString& linha) {
            m_log << linha;
            if (linha.startsWith(QStringLiteral("   Email enviado")))
                cancelado = true;
        },
        &cancelado);
    EXPECT_TRUE(r.cancelado);
    EXPECT_EQ(r.enviados, 1);
    EXPECT_EQ(r.naoTentados, QStringList{QStringLiteral("b@exemplo.com")});
    EXPECT_EQ(servidor.mensagens().size(), 1);
}

TEST_F(EnvioEmailsTeste, TheWorkerReportsEachLineOnTheCallersThreadInOrder)
{
    ASSERT_TRUE(s_certificados->ok);
    ServidorSmtp servidor(*s_certificados, QStringLiteral("starttls"));
    ASSERT_GT(servidor.porta, 0);
    PedidoEnvioEmails pedido = pedidoSmtp(servidor.porta);
    pedido.destinatarios = {QStringLiteral("a@exemplo.com"), QStringLiteral("b@exemplo.com")};
    // EnvioEmails runs the send on another thread: emExecucao is already true right after iniciar
    // returns.
    EnvioEmails envio;
    QStringList linhas;
    QObject::connect(&envio, &EnvioEmails::linha, [&](const QString& l) {
        // Each linha signal must arrive on the application's main thread.
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        linhas << l;
    });
    QSignalSpy fim(&envio, &EnvioEmails::terminado);
    envio.iniciar(pedido);
    EXPECT_TRUE(envio.emExecucao());
    // QSignalSpy::wait runs the event loop, which delivers the queued signals while waiting.
    ASSERT_TRUE(fim.wait(30000));
    EXPECT_FALSE(envio.emExecucao());
    // Four lines: an attempt line and a success line for each of the two recipients.
    EXPECT_EQ(linhas.size(), 4);
    // terminado carries the ResultadoEnvioEmails as its first argument.
    EXPECT_EQ(fim.at(0).at(0).value<ResultadoEnvioEmails>().enviados, 2);
}

TEST_F(EnvioEmailsTeste, TheSystemMailInterfaceDeliversAndCountsOnlyWhatWent)
{
    ASSERT_TRUE(s_certificados->ok);
    ServidorSmtp servidor(*s_certificados, QStringLiteral("starttls"), QStringLiteral("b@exemplo.com"));
    ASSERT_GT(servidor.porta, 0);
    // msmtp as the system's sendmail, pointed at the loopback server with the test CA.
    const QString programa = sendmailDeTeste(m_dir.path(), *s_certificados, servidor.porta);

    PedidoEnvioEmails pedido;
    pedido.transporte = TransporteEmail::Sendmail;
    pedido.sendmail.programa = programa;
    pedido.nomeRemetente = QStringLiteral("Acme Calçados");
    pedido.emailRemetente = QStringLiteral("vendas@acme.example.com");
    const QString pdf = criar(QStringLiteral("export.pdf"), "%PDF-1.4 teste");
    // With the Sendmail transport each message comes from a caixaSaida line (recipient, subject,
    // HTML, attachments), not from destinatarios.
    for (const char* destino : {"a@exemplo.com", "b@exemplo.com"})
        pedido.caixaSaida << LinhaCaixaSaida{QString::fromLatin1(destino),
                                             QStringLiteral("Enviar Relatório"),
                                             QStringLiteral("<p>Relatório em Anexo...</p>"),
                                             {pdf}};
    const ResultadoEnvioEmails r = enviar(pedido);
    // The dropped connection for b makes the program fail, so only a counts as sent.
    EXPECT_EQ(r.enviados, 1);
    EXPECT_EQ(r.falhas, QStringList{QStringLiteral("b@exemplo.com")});
    ASSERT_EQ(servidor.mensagens().size(), 1);
    const QJsonObject lida = lerMensagemComPython(servidor.conteudo(QStringLiteral("001.eml")));
    EXPECT_EQ(lida[QStringLiteral("assunto")].toString(), QStringLiteral("Enviar Relatório"));
    EXPECT_EQ(lida[QStringLiteral("de_nome")].toString(), QStringLiteral("Acme Calçados"));

    // A program that is not there fails the send as a whole, with its name.
    m_log.clear();
    // A program that cannot be run fails the send as a whole: a, the recipient being sent, is not
    // counted as sent, b is never tried, and erro names the program.
    pedido.sendmail.programa = QDir(m_dir.path()).filePath(QStringLiteral("nao-existe"));
    const ResultadoEnvioEmails falha = enviar(pedido);
    EXPECT_EQ(falha.enviados, 0);
    EXPECT_TRUE(falha.erro.contains(QStringLiteral("nao-existe"))) << falha.erro.toStdString();
    EXPECT_EQ(falha.naoTentados, QStringList{QStringLiteral("b@exemplo.com")});
}

TEST_F(EnvioEmailsTeste, ErrosEmailListsTheAddressesThatFailedOneALine)
{
    PastaInstalacaoTeste instalacao;
    // An empty list writes no file and returns an empty path.
    EXPECT_TRUE(TOleOutLook::GravarErros({}).isEmpty());
    const QString arquivo =
        TOleOutLook::GravarErros({QStringLiteral("b@exemplo.com"), QStringLiteral("c@exemplo.com")});
    EXPECT_EQ(arquivo, instalacao.arquivo(QStringLiteral("ErrosEmail.txt")));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One address per line, each followed by a newline.
    EXPECT_EQ(f.readAll(), QByteArray("b@exemplo.com\nc@exemplo.com\n"));
    f.close();
    TOleOutLook::GravarErros({QStringLiteral("d@exemplo.com")});
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The second call overwrites the file instead of appending.
    EXPECT_EQ(f.readAll(), QByteArray("d@exemplo.com\n")) << "an earlier file is replaced";
}

TEST_F(EnvioEmailsTeste, TheGmailApiTokenRefusedStopsTheSendBeforeAnyMessage)
{
    ASSERT_TRUE(s_certificados->ok);
    // The Gmail API peer serves HTTPS with the test certificate; both the token and API addresses
    // below point at it and trust the test CA.
    PontaPython gmail(QStringLiteral(ZELT_SERVIDOR_GMAIL),
                      {s_certificados->certificado, s_certificados->chave});
    ASSERT_GT(gmail.porta, 0);
    PedidoEnvioEmails pedido;
    pedido.transporte = TransporteEmail::Gmail;
    pedido.destinatarios = {QStringLiteral("a@exemplo.com")};
    pedido.assunto = QStringLiteral("Teste");
    pedido.gmail.urlToken = QStringLiteral("https://127.0.0.1:%1/token").arg(gmail.porta);
    pedido.gmail.urlApi = QStringLiteral("https://127.0.0.1:%1").arg(gmail.porta);
    pedido.gmail.certificadosConfiaveis = s_certificados->ca;
    pedido.gmail.clienteId = QStringLiteral("cliente");
    pedido.gmail.segredoCliente = QStringLiteral("segredo");
    // A refresh token the peer does not accept, so the token request fails.
    pedido.refreshToken = QStringLiteral("token-que-o-peer-nao-conhece");
    const ResultadoEnvioEmails r = enviar(pedido);
    EXPECT_EQ(r.enviados, 0);
    EXPECT_TRUE(r.erro.startsWith(QStringLiteral("Erro ao obter o token de acesso."))) << r.erro.toStdString();
    EXPECT_EQ(r.naoTentados, QStringList{QStringLiteral("a@exemplo.com")});
    // No log line at all: the send stops before the first recipient's attempt line.
    EXPECT_TRUE(m_log.isEmpty());
}
