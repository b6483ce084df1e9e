// The SMTP transport against a real SMTP server on loopback (Debian's aiosmtpd) with a test CA.
#include "email/EnvioSmtp.h"
#include "email/ErroEnvioEmail.h"
#include "email/MensagemMime.h"

#include "ServidorSmtpTeste.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace zelt;
using namespace zelt::teste;

namespace {

// Builds a full message for one recipient. The body holds a line that is a single dot between CR
// LF pairs, which SMTP data transfer must escape and the server must unescape. Byte equality later
// proves that round trip.
QByteArray mensagemPara(const QString& para)
{
    MensagemEmail m;
    m.nomeRemetente = QStringLiteral("Acme Indústria");
    m.emailRemetente = QStringLiteral("vendas@acme.com.br");
    m.para = para;
    m.assunto = QStringLiteral("Relatório de vendas");
    m.html = QStringLiteral("<p>Segue.</p>\r\n.\r\n<p>linha que começa com ponto</p>");
    return MontarMensagemMime(m);
}

// The fixture makes the certificates once for the whole suite and drops them afterwards.
// configuracao gives an authenticating setup for a given port that trusts the test CA.
class SmtpTeste : public ::testing::Test
{
protected:
    // Static, so the captureless lambdas in the refusal cases can still reach outraCa.
    static inline std::unique_ptr<CertificadosTeste> s_certificados;
    static void SetUpTestSuite() { s_certificados = std::make_unique<CertificadosTeste>(); }
    static void TearDownTestSuite() { s_certificados.reset(); }

    ConfiguracaoSmtp configuracao(int porta) const
    {
        ConfiguracaoSmtp c;
        c.host = QStringLiteral("127.0.0.1");
        c.porta = porta;
        c.usuario = QStringLiteral("vendas");
        c.senha = QStringLiteral("s3nha-do-smtp");
        c.autenticar = true;
        c.certificadosConfiaveis = s_certificados->ca;
        return c;
    }
};

} // namespace

TEST(ConfiguracaoSmtp, ImplicitTlsMovesTheSubmissionPortsTo465)
{
    const struct
    {
        bool ssl;
        int porta;
        const char* endereco;
    } casos[] = {{true, 25, "smtps://mail.acme:465"},
                 {true, 587, "smtps://mail.acme:465"},
                 {true, 2465, "smtps://mail.acme:2465"},
                 {false, 25, "smtp://mail.acme:25"},
                 {false, 587, "smtp://mail.acme:587"}};
    // With ssl on, the submission ports 25 and 587 turn into 465, while 2465 is kept as given.
    // With ssl off, the port is kept and the scheme is smtp.
    for (const auto& caso : casos) {
        ConfiguracaoSmtp c;
        // The padded host shows that the address is built from the trimmed name.
        c.host = QStringLiteral(" mail.acme ");
        c.ssl = caso.ssl;
        c.porta = caso.porta;
        EXPECT_EQ(c.endereco(), QString::fromLatin1(caso.endereco));
    }
}

TEST_F(SmtpTeste, StartTlsThenAuthenticationAndOneConnectionForEveryRecipient)
{
    ASSERT_TRUE(s_certificados->ok) << "openssl could not make the test certificates";
    // In this mode the test expects the session to end up encrypted, which the envelope's "tls"
    // flag checks below.
    ServidorSmtp servidor(*s_certificados, QStringLiteral("starttls"));
    ASSERT_GT(servidor.porta, 0) << "the SMTP server did not start";
    const QByteArray primeira = mensagemPara(QStringLiteral("a@exemplo.com"));
    const QByteArray segunda = mensagemPara(QStringLiteral("b@exemplo.com"));
    {
        // Both sends go through this one object, which lives only inside the block. The single
        // connection counted below shows they shared one session.
        EnvioSmtp envio(configuracao(servidor.porta));
        envio.enviar(QStringLiteral("vendas@acme.com.br"), QStringLiteral("a@exemplo.com"),
                     primeira);
        envio.enviar(QStringLiteral("vendas@acme.com.br"), QStringLiteral("b@exemplo.com"),
                     segunda);
    }
    // Files are numbered in arrival order, so 001 holds the first recipient's message.
    ASSERT_EQ(servidor.mensagens(),
              (QStringList{QStringLiteral("001.eml"), QStringLiteral("002.eml")}));
    // Byte for byte, the line that starts with a dot included.
    EXPECT_EQ(servidor.conteudo(QStringLiteral("001.eml")), primeira);
    EXPECT_EQ(servidor.conteudo(QStringLiteral("002.eml")), segunda);
    // The envelope records the SMTP-level sender and recipients, apart from the headers. It also
    // records whether the session was encrypted and authenticated.
    const QJsonObject envelope = servidor.envelope(QStringLiteral("002.eml"));
    EXPECT_EQ(envelope[QStringLiteral("de")].toString(), QStringLiteral("vendas@acme.com.br"));
    EXPECT_EQ(envelope[QStringLiteral("para")].toVariant().toStringList(),
              QStringList{QStringLiteral("b@exemplo.com")});
    EXPECT_TRUE(envelope[QStringLiteral("tls")].toBool());
    EXPECT_TRUE(envelope[QStringLiteral("autenticado")].toBool());
    EXPECT_EQ(servidor.conexoes(), 1) << "each recipient opened a connection of its own";
}

TEST_F(SmtpTeste, ImplicitTlsFromTheFirstByte)
{
    ASSERT_TRUE(s_certificados->ok);
    ServidorSmtp servidor(*s_certificados, QStringLiteral("implicito"));
    ASSERT_GT(servidor.porta, 0);
    ConfiguracaoSmtp c = configuracao(servidor.porta);
    // With ssl on, TLS starts at connect instead of after a plain greeting.
    c.ssl = true;
    EnvioSmtp(c).enviar(QStringLiteral("vendas@acme.com.br"), QStringLiteral("a@exemplo.com"),
                        mensagemPara(QStringLiteral("a@exemplo.com")));
    ASSERT_EQ(servidor.mensagens().size(), 1);
    EXPECT_TRUE(servidor.envelope(QStringLiteral("001.eml"))[QStringLiteral("tls")].toBool());
}

TEST_F(SmtpTeste, RefusalsAreFailuresWithTheirReason)
{
    ASSERT_TRUE(s_certificados->ok);
    ServidorSmtp servidor(*s_certificados, QStringLiteral("starttls"));
    ASSERT_GT(servidor.porta, 0);
    // Each case changes one setting of a working configuration. The send must then throw
    // ErroEnvioEmail with the fragment in its text.
    const struct
    {
        const char* nome;
        std::function<void(ConfiguracaoSmtp&)> mudar;
        const char* motivo; // part of the error text
    } casos[] = {
        {"wrong password", [](ConfiguracaoSmtp& c) { c.senha = QStringLiteral("errada"); }, "535"},
        {"a certificate nobody here trusts",
         [](ConfiguracaoSmtp& c) { c.certificadosConfiaveis = s_certificados->outraCa; },
         "certificate"},
        {"nobody listening",
         [](ConfiguracaoSmtp& c) {
             c.porta = 1; // nothing listens on port 1 here
         },
         "127.0.0.1"},
    };
    // 535 is the SMTP reply for rejected credentials, and "certificate" comes from the TLS check.
    // When nobody listens, the error is expected to name the host.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A fresh configuration for each case, so one case's change never carries into the next.
        ConfiguracaoSmtp c = configuracao(servidor.porta);
        caso.mudar(c);
        try {
            EnvioSmtp(c).enviar(QStringLiteral("vendas@acme.com.br"),
                                QStringLiteral("a@exemplo.com"),
                                mensagemPara(QStringLiteral("a@exemplo.com")));
            ADD_FAILURE() << "sent";
        } catch (const ErroEnvioEmail& erro) {
            EXPECT_TRUE(
                erro.mensagem().contains(QString::fromLatin1(caso.motivo), Qt::CaseInsensitive))
                << erro.what();
            // Only a prefix of the password is searched, so even a partial echo of it fails the
            // check.
            EXPECT_FALSE(erro.mensagem().contains(QStringLiteral("s3nha"))) << erro.what();
        }
    }
    // No case got as far as delivering a message.
    EXPECT_TRUE(servidor.mensagens().isEmpty());
}
