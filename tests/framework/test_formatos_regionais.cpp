#include "framework/Erros.h"
#include "framework/FormatosRegionais.h"

#include <gtest/gtest.h>

using namespace zelt;

TEST(FormatosRegionais, DatesAreDayMonthYearWithSlashes)
{
    const QDateTime momento(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(formatarData(momento.date()), QStringLiteral("05/03/2024"));
    EXPECT_EQ(formatarDataHora(momento), QStringLiteral("05/03/2024 14:07:09"));
    // Texts sent to the database put the month first.
    EXPECT_EQ(formatarDataHoraBanco(momento), QStringLiteral("03/05/2024 14:07:09"));
    EXPECT_EQ(lerData(QStringLiteral("05/03/2024")), QDate(2024, 3, 5));
    EXPECT_EQ(lerDataHora(QStringLiteral("05/03/2024 14:07:09")), momento);
    EXPECT_EQ(lerDataHora(QStringLiteral("05/03/2024")), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
}

TEST(FormatosRegionais, InvalidDatesRaiseConversionErrors)
{
    for (const char* texto : {"", "31/02/2024", "2024-03-05", "05/03/2024 25:00", "ontem"})
        EXPECT_THROW(lerDataHora(QString::fromUtf8(texto)), EConvertError) << texto;
}

TEST(FormatosRegionais, NumbersUseDotForThousandsAndCommaForDecimals)
{
    struct Caso
    {
        double valor;
        int casas;
        bool milhares;
        const char* esperado;
    };
    const Caso casos[] = {
        {1234567.891, 2, true, "1.234.567,89"},
        {1234567.891, 2, false, "1234567,89"},
        {0.125, 2, true, "0,13"},
        {-1000.5, 1, true, "-1.000,5"},
        {999.999, 2, true, "1.000,00"},
        {0, 2, true, "0,00"},
        {-0.001, 2, true, "0,00"},
        {42, 0, true, "42"},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(formatarNumero(caso.valor, caso.casas, caso.milhares),
                  QString::fromUtf8(caso.esperado))
            << caso.valor;
}

TEST(FormatosRegionais, ReadingNumbersAndIntegers)
{
    EXPECT_DOUBLE_EQ(lerNumero(QStringLiteral("1.234,5")), 1234.5);
    EXPECT_DOUBLE_EQ(lerNumero(QStringLiteral("-0,75")), -0.75);
    EXPECT_DOUBLE_EQ(lerNumero(QStringLiteral("10")), 10.0);
    for (const char* invalido : {"", "abc", "1,2,3", "1.2", ","})
        EXPECT_THROW(lerNumero(QString::fromUtf8(invalido)), EConvertError) << invalido;

    EXPECT_EQ(lerInteiro(QStringLiteral("  15")), 15);
    EXPECT_EQ(lerInteiro(QStringLiteral("-7")), -7);
    for (const char* invalido : {"", " ", "15 ", "1.5", "x1", "99999999999"})
        EXPECT_THROW(lerInteiro(QString::fromUtf8(invalido)), EConvertError) << invalido;
    EXPECT_EQ(lerInteiroOuPadrao(QStringLiteral("abc"), 180), 180);
    try {
        lerInteiro(QStringLiteral("abc"));
    } catch (const EConvertError& erro) {
        EXPECT_EQ(erro.mensagem(), QStringLiteral("'abc' não é um valor inteiro válido"));
    }
}
