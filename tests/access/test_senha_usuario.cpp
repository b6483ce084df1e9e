/*
 * These tests cover the password routines. FormatarSenha turns a user name and password into a
 * 30-byte stored form, and is pinned by known outputs, by padding to ten characters, by ignoring
 * characters past the tenth, by case sensitivity, and by its exceptions on empty input. HashMd5Hex
 * hashes the code page 1252 bytes of a text. CodigoDiarioPara derives a ten-character hex code
 * from a key and a date.
 */
#include "access/SenhaUsuario.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <stdexcept>
#include <string>

using namespace zelt;

namespace {

// toHex gives lowercase hex, matching the literals in the tables.
std::string hex(const QByteArray& bytes)
{
    return bytes.toHex().toStdString();
}

// This returns the text of the std::invalid_argument, or "(no error)" when nothing is thrown.
// Other exception types propagate and fail the test.
std::string mensagemDe(const QString& usuario, const QString& senha)
{
    try {
        FormatarSenha(usuario, senha);
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

// The last case pins the conversion of non-ASCII characters to single code page 1252 bytes before
// they are combined. A UTF-8 encoding would change the bytes and so the hex.
TEST(FormatarSenha, FormasConhecidas)
{
    // Stored forms computed apart from this code. "A"/"B" pads to ABABABABAB and BABABABABA, so
    // each byte is 'A'+'A', 'A'+'B' or 'B'+'B' as the two interleavings pick them.
    const struct
    {
        QString m_usuario;
        QString m_senha;
        const char* m_formaHex;
    } casos[] = {
        {QStringLiteral("A"), QStringLiteral("B"),
         "838482838482848282838384838383838383838382838483838383848283"},
        {QStringLiteral("ABCDEFGHIJ"), QStringLiteral("0123456789"),
         "65866487668866886487658671916d916d91719186618661856587668667"},
        {QStringLiteral("ADMIN"), QStringLiteral("x"),
         "c68d8eb98d9b8d9b8eb9c68d918ab991b991918a8fb98db99191968d8f96"},
        // Code page 1252 bytes, including the euro sign (0x80).
        {QStringLiteral(u"JOÃO"), QStringLiteral(u"çé€1"),
         "369e1a33caaacaaa1a33369ed0cf127b127bd0cf31d09ed012b112ca317b"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(hex(FormatarSenha(c.m_usuario, c.m_senha)), c.m_formaHex)
            << c.m_usuario.toStdString() << " / " << c.m_senha.toStdString();
    }
}

// A short argument behaves exactly like its padded ten-character form. The user name cycles
// through the user name plus password ("ADMIN" and "x" give "ADMINxADMI"). The password cycles
// through itself plus that padded user name ("xADMINxADM").
TEST(FormatarSenha, CompletaAteDezCaracteres)
{
    EXPECT_EQ(FormatarSenha(QStringLiteral("A"), QStringLiteral("B")),
              FormatarSenha(QStringLiteral("ABABABABAB"), QStringLiteral("BABABABABA")));
    // The password is padded with the user name already padded.
    EXPECT_EQ(FormatarSenha(QStringLiteral("ADMIN"), QStringLiteral("x")),
              FormatarSenha(QStringLiteral("ADMINxADMI"), QStringLiteral("xADMINxADM")));
}

// The form is always 30 bytes. Characters past the tenth of either argument are ignored, but
// changing the tenth one changes the result.
TEST(FormatarSenha, SoOsDezPrimeirosContam)
{
    const QByteArray base =
        FormatarSenha(QStringLiteral("ABCDEFGHIJ"), QStringLiteral("0123456789"));
    EXPECT_EQ(base.size(), 30);
    EXPECT_EQ(FormatarSenha(QStringLiteral("ABCDEFGHIJKLMNOP"), QStringLiteral("0123456789")),
              base);
    EXPECT_EQ(FormatarSenha(QStringLiteral("ABCDEFGHIJ"), QStringLiteral("0123456789segredo")),
              base);
    EXPECT_NE(FormatarSenha(QStringLiteral("ABCDEFGHIX"), QStringLiteral("0123456789")), base);
    EXPECT_NE(FormatarSenha(QStringLiteral("ABCDEFGHIJ"), QStringLiteral("012345678X")), base);
}

// Case is kept: changing only the case of either argument changes the stored form.
TEST(FormatarSenha, DiferenciaMaiusculas)
{
    const QByteArray base = FormatarSenha(QStringLiteral("ADMIN"), QStringLiteral("Segredo"));
    EXPECT_NE(FormatarSenha(QStringLiteral("admin"), QStringLiteral("Segredo")), base);
    EXPECT_NE(FormatarSenha(QStringLiteral("ADMIN"), QStringLiteral("segredo")), base);
}

// The user name is checked first, so an empty user is reported even when the password is also
// empty. Messages are compared exactly.
TEST(FormatarSenha, ArgumentoVazioEhErro)
{
    EXPECT_EQ(mensagemDe(QString(), QStringLiteral("x")),
              "Usuário inválido para formatação da senha");
    EXPECT_EQ(mensagemDe(QString(), QString()), "Usuário inválido para formatação da senha");
    EXPECT_EQ(mensagemDe(QStringLiteral("ADMIN"), QString()),
              "Senha inválida para formatação da senha");
}

// The first two cases are the well-known MD5 digests of empty input and of "abc". The third pins
// that the digest is taken over code page 1252 bytes.
TEST(HashMd5Hex, DigestDosBytesCp1252)
{
    const struct
    {
        QString m_texto;
        const char* m_md5;
    } casos[] = {
        {QString(), "d41d8cd98f00b204e9800998ecf8427e"},
        {QStringLiteral("abc"), "900150983cd24fb0d6963f7d28e17f72"},
        // Of the bytes 41 E7 E3 6F, not of the UTF-8 form (369b1710...).
        {QStringLiteral(u"Ação"), "daf4aafc372034ac811a65ef08fb86e0"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(HashMd5Hex(c.m_texto).toStdString(), c.m_md5) << c.m_texto.toStdString();
    }
}

// The code changes between one day and the next and with the key. It is always ten lowercase hex
// characters.
TEST(CodigoDiario, MudaAMeiaNoite)
{
    // A key of the tests only.
    const QString chave = QStringLiteral("Ch@ve#Xy");
    const QString ontem = CodigoDiarioPara(chave, QDate(2024, 2, 29));
    const QString hoje = CodigoDiarioPara(chave, QDate(2024, 3, 1));

    // First and last five digits of MD5("Ch@ve#Xy20240229") and of MD5("Ch@ve#Xy20240301").
    EXPECT_EQ(ontem.toStdString(), "d59efcad16");
    EXPECT_EQ(hoje.toStdString(), "1b6eb5934d");
    const QRegularExpression formato(QStringLiteral("^[0-9a-f]{10}$"));
    EXPECT_TRUE(formato.match(ontem).hasMatch());
    EXPECT_TRUE(formato.match(hoje).hasMatch());
    EXPECT_NE(ontem, hoje);
    EXPECT_NE(CodigoDiarioPara(QStringLiteral("Outra#Ch"), QDate(2024, 3, 1)), hoje);
}
