/*
 * Tests RemoverAcentos, which swaps a fixed list of accented letters and symbols for plain text
 * and leaves everything else as it is. Also tests the keyed pair EmbaralharTexto and
 * DesembaralharTexto. The scrambling tests pin known outputs and check that each function undoes
 * the other for several keys and lengths. They also show that only the first length-mod-256
 * characters are changed.
 */
#include "framework/Cp1252.h"
#include "framework/TextoUtil.h"

#include <gtest/gtest.h>

using namespace zelt;

TEST(RemoverAcentos, TrocaCadaCaractereDaLista)
{
    // Replacements can change the length: "§" becomes "Par.", and "º" and "°" both become "o".
    EXPECT_EQ(RemoverAcentos(QStringLiteral(u"Ação nº 5 § 2")).toStdString(), "Acao no 5 Par. 2");
    EXPECT_EQ(RemoverAcentos(QStringLiteral(u"°áÁâÂãÃàÀéÉêÊíÍóÓõÕôÔúÚüÜçÇºª§´")).toStdString(),
              "oaAaAaAaAeEeEiIoOoOoOuUuUcCoaPar.");
    // Each standalone acute accent is dropped, including two in a row.
    EXPECT_EQ(RemoverAcentos(QStringLiteral(u"a´b´´c")).toStdString(), "abc");
}

TEST(RemoverAcentos, DeixaOResto)
{
    // Letters outside the list stay, even accented ones: the suite's other programs keep them too.
    for (const QString& texto : {QString(), QStringLiteral("Texto simples 123 ./-"),
                                 QStringLiteral(u"Ñandu è ì ò ë ï ÿ")}) {
        EXPECT_EQ(RemoverAcentos(texto).toStdString(), texto.toStdString());
    }
}

namespace {

// Bundles the three integers the scrambling functions take, in the order they are passed.
struct Chave
{
    int m_inicial;
    int m_multiplicador;
    int m_soma;
};

// Triples of the tests only; the second makes the key wrap around 32 bits at every step.
constexpr Chave kChaveComum{52845, 22719, 1234567};
constexpr Chave kChaveQueTransborda{1000000007, 2147483647, 987654321};

// Both wrappers pass the triple in one fixed order, so no test can swap its parts by mistake.
QString embaralhar(const QString& texto, const Chave& c)
{
    return EmbaralharTexto(texto, c.m_inicial, c.m_multiplicador, c.m_soma);
}

QString desembaralhar(const QString& texto, const Chave& c)
{
    return DesembaralharTexto(texto, c.m_inicial, c.m_multiplicador, c.m_soma);
}

} // namespace

TEST(DesembaralharTexto, ValoresConhecidos)
{
    // Scrambled forms computed apart from this code, as code page 1252 bytes.
    const struct
    {
        QString m_claro;
        Chave m_chave;
        QByteArray m_embaralhadoHex;
    } casos[] = {
        {QStringLiteral(u"/dados/Gestão/ZELT.FDB"), kChaveComum,
         "e135a6e280e76a6fbb3bca78a203f7a737552ca527d6"},
        {QStringLiteral(u"C:\\Ações\\bd.fdb"), kChaveQueTransborda,
         "89a495df2e6baced95fcacb1aefbaa"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.m_claro.toStdString());
        // The expected bytes are decoded as code page 1252 before unscrambling, and the scrambled
        // output is encoded back before its hex is compared, so both directions are checked on
        // bytes.
        const QString embaralhado = deCp1252(QByteArray::fromHex(c.m_embaralhadoHex));
        EXPECT_EQ(desembaralhar(embaralhado, c.m_chave), c.m_claro);
        EXPECT_EQ(paraCp1252(embaralhar(c.m_claro, c.m_chave)).toHex(), c.m_embaralhadoHex);
    }
}

TEST(DesembaralharTexto, InversoDeEmbaralhar)
{
    const QString caminhos[] = {
        QStringLiteral(u"/srv/firebird/Ação Média/ZELT_ÇÃO.FDB"),
        QStringLiteral("servidor:/dados/zelt.fdb"),
        QStringLiteral(u"€ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ"),
        QString(255, QChar(u'x')),
    };
    // The third key has all-negative parts, so negative key values are covered too.
    for (const Chave& chave : {kChaveComum, kChaveQueTransborda, Chave{-7, -3, -1}}) {
        for (const QString& caminho : caminhos) {
            const QString embaralhado = embaralhar(caminho, chave);
            EXPECT_EQ(embaralhado.size(), caminho.size());
            // Every case must actually change, so an identity result would fail.
            EXPECT_NE(embaralhado, caminho);
            EXPECT_EQ(desembaralhar(embaralhado, chave), caminho);
        }
    }
}

TEST(DesembaralharTexto, ComprimentoPreservado)
{
    EXPECT_TRUE(desembaralhar(QString(), kChaveComum).isEmpty());
    EXPECT_TRUE(embaralhar(QString(), kChaveComum).isEmpty());
    // Lengths on either side of 256 and beyond it, since only length mod 256 characters are
    // converted.
    for (const int tamanho : {1, 2, 254, 255, 256, 257, 600}) {
        const QString texto(tamanho, QChar(u'a'));
        EXPECT_EQ(desembaralhar(texto, kChaveComum).size(), tamanho);
        EXPECT_EQ(embaralhar(texto, kChaveComum).size(), tamanho);
    }
}

TEST(DesembaralharTexto, SoOsPrimeirosComprimentoMod256SaoConvertidos)
{
    QString longo;
    for (int i = 0; i < 300; ++i) {
        longo.append(QChar(static_cast<char16_t>(u'a' + i % 26)));
    }
    // 256 characters count as 0 in 8 bits: nothing changes.
    EXPECT_EQ(desembaralhar(longo.left(256), kChaveComum), longo.left(256));

    // 300 count as 44: the head is converted as a 44-character text would be, the tail is copied.
    const QString resultado = desembaralhar(longo, kChaveComum);
    EXPECT_EQ(resultado.left(44), desembaralhar(longo.left(44), kChaveComum));
    EXPECT_NE(resultado.left(44), longo.left(44));
    EXPECT_EQ(resultado.mid(44), longo.mid(44));
    // Scrambling the result restores the original, so EmbaralharTexto also converts only the same
    // leading 44 characters.
    EXPECT_EQ(embaralhar(resultado, kChaveComum), longo);
}

TEST(DesembaralharTexto, CaractereForaDaPaginaViraInterrogacao)
{
    const QString embaralhado = embaralhar(QStringLiteral(u"a\u4E2Db"), kChaveComum);
    // The character with no code page 1252 byte comes back as '?', while its neighbours survive.
    EXPECT_EQ(desembaralhar(embaralhado, kChaveComum).toStdString(), "a?b");
}
