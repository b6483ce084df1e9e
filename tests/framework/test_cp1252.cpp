/*
 * Checks the two-way mapping between QString and code page 1252 bytes done by deCp1252 and
 * paraCp1252. Every byte round-trips to its own character, chosen bytes map to fixed code points,
 * characters with no byte become '?', and empty input gives empty output.
 */
#include "framework/Cp1252.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace zelt;

TEST(Cp1252, CadaByteSobreviveIdaEVolta)
{
    QByteArray todos;
    for (int b = 0; b < 256; ++b) {
        todos.append(static_cast<char>(b));
    }
    const QString texto = deCp1252(todos);
    ASSERT_EQ(texto.size(), 256);
    // Distinct characters prove that no two bytes decode alike, so encoding back can recover each
    // byte.
    EXPECT_EQ(QSet<QChar>(texto.begin(), texto.end()).size(), 256) << "two bytes share a character";
    EXPECT_EQ(paraCp1252(texto).toHex().toStdString(), todos.toHex().toStdString());
}

TEST(Cp1252, TabelaDaFaixa80a9FELatin1)
{
    struct Caso
    {
        unsigned char m_byte;
        char16_t m_caractere;
    };
    // Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D decode to the control character of the same value, so
    // they still survive the round trip, while 0x80, 0x8A, 0x96 and 0x9F decode to other code
    // points.
    const Caso casos[] = {
        {0x00, u'\0'},     {0x41, u'A'},      {0x7F, u'\x7F'},   {0x80, u'\u20AC'},
        {0x81, u'\u0081'}, {0x8A, u'\u0160'}, {0x8D, u'\u008D'}, {0x8F, u'\u008F'},
        {0x90, u'\u0090'}, {0x96, u'\u2013'}, {0x9D, u'\u009D'}, {0x9F, u'\u0178'},
        {0xA0, u'\u00A0'}, {0xA7, u'\u00A7'}, {0xC3, u'\u00C3'}, {0xE7, u'\u00E7'},
        {0xFF, u'\u00FF'},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int(c.m_byte));
        const QByteArray byte(1, static_cast<char>(c.m_byte));
        EXPECT_EQ(deCp1252(byte), QString(QChar(c.m_caractere)));
        EXPECT_EQ(paraCp1252(QString(QChar(c.m_caractere))), byte);
    }
}

TEST(Cp1252, CaractereForaDaPaginaViraInterrogacao)
{
    const struct
    {
        QString m_texto;
        QByteArray m_esperado;
    } casos[] = {
        {QString(QChar(u'\u0080')), "?"}, // C1 control that the code page replaces by the euro
        {QString(QChar(u'\u009E')), "?"},
        {QStringLiteral(u"\u0100x"), "?x"},
        {QStringLiteral(u"a\u4E2Db"), "a?b"},
        {QStringLiteral(u"a\U0001F600b"), "a?b"}, // one character, two UTF-16 units
        {QString(QChar(u'\xD800')) + u'z', "?z"}, // lone surrogate
    };
    for (const auto& c : casos) {
        // Each character with no byte becomes exactly one '?', even one made of two UTF-16 units.
        EXPECT_EQ(paraCp1252(c.m_texto), c.m_esperado) << c.m_texto.toStdString();
    }
}

TEST(Cp1252, TextoVazio)
{
    EXPECT_TRUE(paraCp1252(QString()).isEmpty());
    EXPECT_TRUE(deCp1252(QByteArray()).isEmpty());
}
