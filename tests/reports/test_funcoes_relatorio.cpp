/*
 * Tests ProximoDiaUtil, which moves a Saturday or Sunday to the next Monday, keeps weekdays and
 * drops any time of day, the two string helpers that substitute or remove a substring, and
 * FormatarCpfCnpj, which applies the CPF or CNPJ mask by digit count.
 */
#include "reports/FuncoesRelatorio.h"

#include <gtest/gtest.h>

#include <string>

using namespace zelt;

TEST(ProximoDiaUtil, FimDeSemanaVaiParaSegunda)
{
    const struct
    {
        QDate m_data;
        QDate m_esperado;
    } casos[] = {
        {QDate(2024, 3, 2), QDate(2024, 3, 4)}, // Saturday
        {QDate(2024, 3, 3), QDate(2024, 3, 4)}, // Sunday
        {QDate(2024, 3, 4), QDate(2024, 3, 4)}, // Monday to Friday stay
        {QDate(2024, 3, 5), QDate(2024, 3, 5)},     {QDate(2024, 3, 6), QDate(2024, 3, 6)},
        {QDate(2024, 3, 7), QDate(2024, 3, 7)},     {QDate(2024, 3, 8), QDate(2024, 3, 8)},
        {QDate(2022, 12, 31), QDate(2023, 1, 2)},   // Saturday at the turn of the year
        {QDate(2024, 2, 25), QDate(2024, 2, 26)},   // Sunday in a leap February
        {QDate(2024, 12, 25), QDate(2024, 12, 25)}, // holidays are not considered
    };
    // Weekends move forward two or one days, also across a year end and a leap February; holidays
    // stay as they are.
    for (const auto& c : casos) {
        EXPECT_EQ(ProximoDiaUtil(c.m_data), c.m_esperado)
            << c.m_data.toString(Qt::ISODate).toStdString();
    }
    // An invalid date comes back invalid rather than being moved.
    EXPECT_FALSE(ProximoDiaUtil(QDate()).isValid());
}

TEST(ProximoDiaUtil, DescartaAHora)
{
    // A date-time gives only its date; a late Saturday still moves to Monday, so the time never
    // pushes the result a day further.
    EXPECT_EQ(ProximoDiaUtil(QDateTime(QDate(2024, 3, 6), QTime(15, 30))), QDate(2024, 3, 6));
    EXPECT_EQ(ProximoDiaUtil(QDateTime(QDate(2024, 3, 2), QTime(23, 59, 59))), QDate(2024, 3, 4));
}

TEST(FuncoesRelatorio, RemoveESubstitui)
{
    const struct
    {
        const char* m_valor;
        const char* m_caracter;
        const char* m_substituto;
        const char* m_substituido;
        const char* m_removido;
    } casos[] = {
        {"12.345.678/0001-90", ".", "", "12345678/0001-90", "12345678/0001-90"},
        {"a-b-c", "-", "+", "a+b+c", "abc"},
        {"aaa", "aa", "b", "ba", "a"},      // left to right, no overlap
        {"a-b", "-", "--", "a--b", "ab"},   // the substitute is not searched again
        {"AbAb", "a", "x", "AbAb", "AbAb"}, // exact case
        {"R$ 1,00 R$", "R$", "BRL", "BRL 1,00 BRL", " 1,00 "},
        {"abc", "", "x", "abc", "abc"}, // nothing to search for
        {"", "a", "b", "", ""},
    };
    // Both helpers scan left to right for exact, case-sensitive, non-overlapping matches and never
    // rescan inserted text; an empty search text returns the input unchanged, and in every case
    // removal gives what substitution with an empty string gives.
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.m_valor << " / " << c.m_caracter);
        const QString valor = QString::fromUtf8(c.m_valor);
        const QString caracter = QString::fromUtf8(c.m_caracter);
        EXPECT_EQ(SubstituiCaracterString(valor, caracter, QString::fromUtf8(c.m_substituto))
                      .toStdString(),
                  c.m_substituido);
        EXPECT_EQ(RemoveCaracterString(valor, caracter).toStdString(), c.m_removido);
    }
    // Removal also works on a single non-ASCII character.
    EXPECT_EQ(
        RemoveCaracterString(QStringLiteral(u"São Paulo"), QStringLiteral(u"ã")).toStdString(),
        "So Paulo");
}

TEST(FuncoesRelatorio, FormatarCpfCnpj)
{
    const struct
    {
        const char* m_entrada;
        const char* m_esperado;
    } casos[] = {
        {"111.444.777-35", "111.444.777-35"},
        {"111-444.777..35", "111.444.777-35"},
        {"11222333000181", "11.222.333/0001-81"},
        {"112.223.330.001", "112223330001"},
        {"", ""},
    };
    // Separators are dropped and only digits count: 11 digits take the CPF mask, 14 the CNPJ mask,
    // and any other count, such as the 12 of the fourth case, comes back as bare digits.
    for (const auto& c : casos) {
        EXPECT_EQ(FormatarCpfCnpj(QString::fromLatin1(c.m_entrada)).toStdString(), c.m_esperado)
            << c.m_entrada;
    }
}
