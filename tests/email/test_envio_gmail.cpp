// The Gmail API transport against a loopback HTTPS peer that answers as the token endpoint and
// the API's send method do.
#include "email/EnvioGmail.h"
#include "email/ErroEnvioEmail.h"
#include "email/MensagemMime.h"

#include "CertificadosTeste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

// Runs the script named by ZELT_SERVIDOR_GMAIL through PontaPython with the test certificate and
// its key, so that a client trusting certificados.ca accepts the peer's HTTPS.
class PontaGmail : public PontaPython
{
public:
    explicit PontaGmail(const CertificadosTeste& certificados)
        : PontaPython(QStringLiteral(ZELT_SERVIDOR_GMAIL),
                      {certificados.certificado, certificados.chave})
    {
    }
};

} // namespace

TEST(EnvioGmail, TokenThenTheMessageAsRawAndEveryRefusalAsAFailure)
{
    CertificadosTeste certificados;
    ASSERT_TRUE(certificados.ok) << "openssl could not make the test certificates";
    PontaGmail ponta(certificados);
    // A port of zero or less means the peer never reported a listening port; every later step
    // would only fail to connect.
    ASSERT_GT(ponta.porta, 0) << "the HTTPS peer did not start";
    ConfiguracaoGmail c;
    // Both endpoints share one peer: the token URL is the base plus "/token", and the API URL is
    // the bare base.
    const QString base = QStringLiteral("https://127.0.0.1:%1").arg(ponta.porta);
    c.urlToken = base + QStringLiteral("/token");
    c.urlApi = base;
    c.clienteId = QStringLiteral("cliente-teste");
    c.segredoCliente = QStringLiteral("segredo-teste");
    c.certificadosConfiaveis = certificados.ca;

    // The refresh token holds "/", "+" and "&": each form value is encoded on its own.
    const QString token =
        EnvioGmail(c).RenovarTokenAcesso(QStringLiteral("1//refresh+token/teste&x"));
    // "acesso-123" is what the peer answers for this exact refresh token; the "outro" case below
    // shows that any other token is refused.
    EXPECT_EQ(token, QStringLiteral("acesso-123"));

    MensagemEmail m;
    m.nomeRemetente = QStringLiteral("Acme");
    m.emailRemetente = QStringLiteral("vendas@acme.com.br");
    m.para = QStringLiteral("cliente@exemplo.com");
    m.assunto = QStringLiteral("Relatório");
    m.html = QStringLiteral("<p>ok</p>");
    // The message is built once, so the copy the peer stores can be compared with these very
    // bytes.
    const QByteArray mime = MontarMensagemMime(m);
    EXPECT_EQ(EnvioGmail(c).EnviarMensagemGmail(token, mime),
              QStringLiteral("E-mail enviado com sucesso"));
    // The peer stores each accepted message as a numbered file, so exactly one file means exactly
    // one send reached it.
    ASSERT_EQ(ponta.mensagens(), QStringList{QStringLiteral("001.eml")});
    // Byte equality with the MIME shows the raw message passes through the API request unchanged.
    EXPECT_EQ(ponta.conteudo(QStringLiteral("001.eml")), mime);

    // Each case names itself and runs one call that must throw ErroEnvioEmail. It also gives a
    // fragment that the error text must contain, compared without regard to case.
    const struct
    {
        const char* nome;
        std::function<void()> acao;
        const char* motivo;
    } falhas[] = {
        {"a refresh token the endpoint refuses",
         [&] { EnvioGmail(c).RenovarTokenAcesso(QStringLiteral("outro")); },
         "Erro ao obter o token de acesso."},
        {"an access token the API refuses",
         [&] { EnvioGmail(c).EnviarMensagemGmail(QStringLiteral("velho"), mime); }, "401"},
        {"a certificate nobody here trusts",
         [&] {
             // The case works on a copy, so only it trusts the other CA and the shared
             // configuration stays intact for the later cases.
             ConfiguracaoGmail outra = c;
             outra.certificadosConfiaveis = certificados.outraCa;
             EnvioGmail(outra).RenovarTokenAcesso(QStringLiteral("1//refresh+token/teste&x"));
         },
         "certificate"},
        {"plain HTTP is never used for secrets",
         [&] {
             ConfiguracaoGmail outra = c;
             // Same port, but the http scheme; the expected error is the generic token failure.
             outra.urlToken = QStringLiteral("http://127.0.0.1:%1/token").arg(ponta.porta);
             EnvioGmail(outra).RenovarTokenAcesso(QStringLiteral("1//refresh+token/teste&x"));
         },
         "Erro ao obter o token de acesso."},
    };
    for (const auto& falha : falhas) {
        SCOPED_TRACE(falha.nome);
        try {
            falha.acao();
            // Reached only when the call returned normally, which counts as a failure of the case.
            ADD_FAILURE() << "accepted";
        } catch (const ErroEnvioEmail& erro) {
            EXPECT_TRUE(
                erro.mensagem().contains(QString::fromUtf8(falha.motivo), Qt::CaseInsensitive))
                << erro.what();
            // Whichever step failed, the client secret must never appear in the error text.
            EXPECT_FALSE(erro.mensagem().contains(QStringLiteral("segredo-teste")));
        }
    }
    // Still one stored message: none of the refused calls delivered anything.
    EXPECT_EQ(ponta.mensagens().size(), 1);
}
