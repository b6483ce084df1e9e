// The SMTP settings as the session's PARAM group holds them.
#include "config/TSistema.h"
#include "email/EnvioSmtp.h"
#include "framework/Erros.h"
#include "support/SessaoTeste.h"

#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

TEST(ConfigurarSmtp, TheGroupsValuesAndWhosePasswordIsUsed)
{
    SessaoTeste sessao;
    // Writes an [Email] section into this session's Segredos.ini: an account and its password,
    // used by the second group below.
    sessao.instalacao().escreverSegredos("[Email]\nCONTA_NORVIK=envio@norvik.com.br\n"
                                         "SENHA_CONTA_NORVIK=senha-da-conta\n");
    TSistema& sistema = sessao.sistema();
    // Stores each name/value pair as a parameter of the given group through the session.
    const auto gravar = [&](const QString& grupo,
                            const QList<std::pair<const char*, QString>>& valores) {
        for (const auto& [nome, valor] : valores)
            sistema.GravarParametro(grupo, QString::fromLatin1(nome), valor);
    };
    gravar(QStringLiteral("SMTP"), {{"HOST", QStringLiteral("mail.acme.com.br")},
                                    {"PORTA", QStringLiteral("587")},
                                    {"USUARIO", QStringLiteral("vendas@acme.com.br")},
                                    {"EMAIL_REMETENTE", QStringLiteral("vendas@acme.com.br")},
                                    {"NOME_REMETENTE", QStringLiteral("Acme Indústria")},
                                    {"SSL", QStringLiteral("N")},
                                    {"AUTENTICAR", QStringLiteral("1")}});
    // The second argument is the password the user typed; with no group named, the SMTP group is
    // read.
    ConfiguracaoSmtp c = ConfigurarSmtp(sistema, QStringLiteral("digitada"));
    EXPECT_EQ(c.host, QStringLiteral("mail.acme.com.br"));
    EXPECT_EQ(c.porta, 587);
    EXPECT_EQ(c.usuario, QStringLiteral("vendas@acme.com.br"));
    EXPECT_EQ(c.senha, QStringLiteral("digitada"));
    EXPECT_EQ(c.emailRemetente, QStringLiteral("vendas@acme.com.br"));
    EXPECT_EQ(c.nomeRemetente, QStringLiteral("Acme Indústria"));
    EXPECT_FALSE(c.ssl);
    EXPECT_TRUE(c.autenticar);
    EXPECT_EQ(c.endereco(), QStringLiteral("smtp://mail.acme.com.br:587"));

    // Another group; SSL "S" with port 25 goes to 465; AUTENTICAR 0; the maker's account (in any
    // letter case) takes its password from Segredos.ini, not the one typed.
    gravar(QStringLiteral("SMTP_FILIAL"), {{"HOST", QStringLiteral("smtp.norvik.com.br")},
                                           {"PORTA", QStringLiteral("25")},
                                           {"USUARIO", QStringLiteral("Envio@Norvik.com.br")},
                                           {"SSL", QStringLiteral("S")},
                                           {"AUTENTICAR", QStringLiteral("0")}});
    // USUARIO differs from the account in Segredos.ini only in letter case, and that account's
    // password replaces the typed one.
    c = ConfigurarSmtp(sistema, QStringLiteral("digitada"), QStringLiteral("SMTP_FILIAL"));
    EXPECT_EQ(c.senha, QStringLiteral("senha-da-conta"));
    EXPECT_FALSE(c.autenticar);
    // SSL "S" switches the scheme to smtps and port 25 is moved to 465.
    EXPECT_EQ(c.endereco(), QStringLiteral("smtps://smtp.norvik.com.br:465"));

    // A port or an authentication flag that is not a whole number stops the send.
    for (const char* nome : {"PORTA", "AUTENTICAR"}) {
        SCOPED_TRACE(nome);
        sistema.GravarParametro(QStringLiteral("SMTP"), QString::fromLatin1(nome),
                                QStringLiteral("vinte e cinco"));
        // A non-numeric value throws EConvertError instead of falling back to a default.
        EXPECT_THROW(ConfigurarSmtp(sistema, QStringLiteral("digitada")), EConvertError);
        sistema.GravarParametro(QStringLiteral("SMTP"), QString::fromLatin1(nome),
                                QStringLiteral("1"));
    }
}
