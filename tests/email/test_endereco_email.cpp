// Addresses as the composer takes them, and header values that could carry a header of their own.
#include "email/EnderecoEmail.h"

#include <gtest/gtest.h>

using namespace zelt;

TEST(EnderecoEmail, OneAddressInLowerCaseOrTheReasonItIsNot)
{
    const struct
    {
        const char* texto;
        // A null endereco marks an expected refusal, and motivo is then a piece the reason must
        // contain.
        const char* endereco; // nullptr: refused
        const char* motivo;   // part of the reason
    } casos[] = {
        {"  Compras@Aurora.Example.COM ", "compras@aurora.example.com", nullptr},
        {"joão.silva+nf@empresa.com.br", "joão.silva+nf@empresa.com.br", nullptr},
        {"suporte@localhost", "suporte@localhost", nullptr},
        {"", nullptr, "vazio"},
        {"   ", nullptr, "vazio"},
        {"a@b.com\r\nBcc: todos@empresa.com", nullptr, "quebra de linha"},
        {"a@b.com\nX: y", nullptr, "quebra de linha"},
        {"a@b.com, c@d.com", nullptr, "espaço"},
        {"a@b.com;c@d.com", nullptr, "@"},
        {"a@b.com,c@d.com", nullptr, "@"},
        {"Fulano <a@b.com>", nullptr, "espaço"},
        {"<a@b.com>", nullptr, "<"},
        {"sem-arroba.com", nullptr, "@"},
        {"@b.com", nullptr, "antes do"},
        {"a@", nullptr, "domínio"},
        {"a@b..com", nullptr, "domínio"},
        {"a@-b.com", nullptr, "domínio"},
        {".a@b.com", nullptr, "antes do"},
        {"a..b@c.com", nullptr, "antes do"},
        {"a\"b@c.com", nullptr, "\""},
        {"-f@evil.com", "-f@evil.com", nullptr}, // a valid address; never read as an option
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        const EnderecoAnalisado r = analisarEnderecoEmail(QString::fromUtf8(caso.texto));
        if (caso.endereco) {
            EXPECT_TRUE(r.valido()) << r.erro.toStdString();
            EXPECT_EQ(r.endereco, QString::fromUtf8(caso.endereco));
        } else {
            EXPECT_FALSE(r.valido());
            EXPECT_TRUE(r.endereco.isEmpty());
            EXPECT_TRUE(r.erro.contains(QString::fromUtf8(caso.motivo))) << r.erro.toStdString();
            EXPECT_FALSE(r.erro.contains(u'\n')) << "the reason is one line";
        }
    }
    // A local part of 65 characters is refused.
    EXPECT_FALSE(analisarEnderecoEmail(QString(65, u'a') + QStringLiteral("@b.com")).valido());
    // A domain label of 64 characters is refused.
    EXPECT_FALSE(analisarEnderecoEmail(QStringLiteral("a@") + QString(64, u'b') + QStringLiteral(".com")).valido());
}

TEST(EnderecoEmail, HeaderValuesWithLineBreaksAreRefused)
{
    EXPECT_TRUE(motivoCabecalhoInvalido(QStringLiteral("Assunto"), QStringLiteral("Enviar Relatório")).isEmpty());
    // An empty value is accepted.
    EXPECT_TRUE(motivoCabecalhoInvalido(QStringLiteral("Assunto"), QString()).isEmpty());
    // CR, LF, CRLF, U+2028 and NUL are each refused, and the reason names the header.
    for (const QString& valor : {QStringLiteral("Oi\r\nBcc: x@y.com"), QStringLiteral("Oi\nX"),
                                 QStringLiteral("Oi\rX"), QStringLiteral("Oi") + QChar(0x2028) + QStringLiteral("X"),
                                 QStringLiteral("Oi") + QChar(0) + QStringLiteral("X")}) {
        const QString motivo = motivoCabecalhoInvalido(QStringLiteral("Assunto"), valor);
        EXPECT_TRUE(motivo.contains(QStringLiteral("Assunto"))) << motivo.toStdString();
    }
}
