/*
 * Tests ValorPorExtenso, which writes an amount in Portuguese words. With mode "M" it adds
 * Real/Reais and Centavo/Centavos; with any other mode it writes only the numbers. The tables fix
 * the exact spacing and rounding to two places, half away from zero. They also fix the errors for
 * negative, too large, NaN and infinite amounts.
 */
#include "framework/ValorPorExtenso.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

using namespace zelt;

namespace {

std::string moeda(double valor)
{
    return ValorPorExtenso(QStringLiteral("M"), valor).toStdString();
}

// An empty mode gives the plain wording, as any mode other than "M" does.
std::string simples(double valor)
{
    return ValorPorExtenso(QString(), valor).toStdString();
}

} // namespace

// Reports print the result as it is, so every blank is part of the contract: a leading blank, a
// trailing blank in plain mode and two blanks before the cents' "e" in plain mode.
TEST(ValorPorExtenso, TabelaNosDoisModos)
{
    // Zero is an empty string in both modes. Each plain text equals the currency text with the
    // currency words taken out and their blanks left in place.
    const struct
    {
        double m_valor;
        const char* m_moeda;
        const char* m_simples;
    } casos[] = {
        {0.00, "", ""},
        {0.05, " Cinco Centavos", " Cinco "},
        {0.50, " Cinquenta Centavos", " Cinquenta "},
        {1.00, " Um Real", " Um "},
        {1.01, " Um Real e Um Centavo", " Um  e Um "},
        {1.10, " Um Real e Dez Centavos", " Um  e Dez "},
        {1.15, " Um Real e Quinze Centavos", " Um  e Quinze "},
        {21.00, " Vinte e Um Reais", " Vinte e Um "},
        {100.00, " Cem Reais", " Cem "},
        {101.00, " Cento e Um Reais", " Cento e Um "},
        {115.00, " Cento e Quinze Reais", " Cento e Quinze "},
        {999.99, " Novecentos e Noventa e Nove Reais e Noventa e Nove Centavos",
         " Novecentos e Noventa e Nove  e Noventa e Nove "},
        {1000.00, " Um Mil Reais", " Um Mil "},
        {1001.00, " Um Mil e Um Real", " Um Mil e Um "},
        {1100.00, " Um Mil e Cem Reais", " Um Mil e Cem "},
        {1250.00, " Um Mil Duzentos e Cinquenta Reais", " Um Mil Duzentos e Cinquenta "},
        {2015.00, " Dois Mil e Quinze Reais", " Dois Mil e Quinze "},
        {2501.00, " Dois Mil Quinhentos e Um Reais", " Dois Mil Quinhentos e Um "},
        {100000.00, " Cem Mil Reais", " Cem Mil "},
        {1000000.00, " Um Milhão de Reais", " Um Milhão "},
        {1000000.50, " Um Milhão de Reais e Cinquenta Centavos", " Um Milhão  e Cinquenta "},
        {1000200.00, " Um Milhão Duzentos Reais", " Um Milhão Duzentos "},
        {1200000.00, " Um Milhão e Duzentos Mil Reais", " Um Milhão e Duzentos Mil "},
        {3000000000.00, " Três Bilhões de Reais", " Três Bilhões "},
        {123456789.12,
         " Cento e Vinte e Três Milhões Quatrocentos e Cinquenta e Seis Mil Setecentos e Oitenta "
         "e Nove Reais e Doze Centavos",
         " Cento e Vinte e Três Milhões Quatrocentos e Cinquenta e Seis Mil Setecentos e Oitenta "
         "e Nove  e Doze "},
        // The top groups, beyond the amounts above.
        {1e12, " Um Trilhão de Reais", " Um Trilhão "},
        {2e15, " Dois Quatrilhões de Reais", " Dois Quatrilhões "},
        {900000000000000000.0, " Novecentos Quatrilhões de Reais", " Novecentos Quatrilhões "},
    };
    for (const auto& c : casos) {
        // std::fixed keeps large values such as 9e17 readable in the trace instead of exponent
        // form.
        SCOPED_TRACE(testing::Message() << std::fixed << c.m_valor);
        EXPECT_EQ(moeda(c.m_valor), c.m_moeda);
        EXPECT_EQ(simples(c.m_valor), c.m_simples);
    }
}

TEST(ValorPorExtenso, QualquerModoDiferenteDeMEhSimples)
{
    // Only the exact uppercase "M" selects the currency mode; lowercase and a longer string fall
    // back to plain.
    for (const QString& modo : {QStringLiteral("X"), QStringLiteral("m"), QStringLiteral("MM")}) {
        EXPECT_EQ(ValorPorExtenso(modo, 1.01).toStdString(), " Um  e Um ") << modo.toStdString();
    }
}

TEST(ValorPorExtenso, ArredondaDuasCasasMetadeParaLongeDoZero)
{
    // 0.995 and 999.995 show rounding carrying into the integer part, and 0.124999 shows that less
    // than half a cent does not round up.
    const struct
    {
        double m_valor;
        const char* m_moeda;
    } casos[] = {
        {0.125, " Treze Centavos"},
        {0.124999, " Doze Centavos"},
        {1.005, " Um Real e Um Centavo"}, // stored as 1.00499999..., typed as 1,005
        {2.675, " Dois Reais e Sessenta e Oito Centavos"},
        {0.995, " Um Real"},
        {999.995, " Um Mil Reais"},
        {0.004, ""},
        {-0.004, ""}, // rounds to zero, so it is not a negative amount
        {-0.0, ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(moeda(c.m_valor), c.m_moeda) << c.m_valor;
    }
}

TEST(ValorPorExtenso, ValoresQueNaoSePodemEscrever)
{
    try {
        moeda(-5);
        FAIL() << "a negative amount was written";
    } catch (const std::invalid_argument& e) {
        // The message repeats the value with a decimal comma and two decimals.
        EXPECT_EQ(std::string(e.what()), "Valor negativo não pode ser escrito por extenso: -5,00");
    }
    // Plain mode rejects negatives too, down to one cent.
    EXPECT_THROW(simples(-0.01), std::invalid_argument);
    // Integer parts of more than 18 digits have no group to go to.
    EXPECT_THROW(moeda(1e18), std::invalid_argument);
    // NaN and infinity are refused rather than written.
    EXPECT_THROW(moeda(std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
    EXPECT_THROW(moeda(std::numeric_limits<double>::infinity()), std::invalid_argument);
}
