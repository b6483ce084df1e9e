// The "Dias Sem Backup" counter: working days, their text and the picture that goes with them.
#include "validation/DiasSemBackup.h"
#include "validation/FigurasDiasSemBackup.h"

#include <gtest/gtest.h>

using namespace zelt;

namespace {

QDateTime em(int ano, int mes, int dia, int hora, int minuto = 0)
{
    return QDateTime(QDate(ano, mes, dia), QTime(hora, minuto));
}

} // namespace

TEST(DiasSemBackup, WorkingDaysSinceTheLastValidatedBackup)
{
    // 8 March 2024 is a Friday.
    const struct
    {
        QDateTime ultimo;
        QDateTime agora;
        int dias;
    } casos[] = {
        // No validation yet: counted from the zero of the suite's dates.
        {em(1899, 12, 30, 0), em(2024, 3, 5, 14, 7), 32396},
        {em(2024, 3, 9, 10), em(2024, 3, 10, 12), -1}, // Saturday to Sunday
        {em(2024, 3, 8, 18), em(2024, 3, 11, 9), 0},   // Friday evening to Monday morning
        {em(2024, 3, 8, 18), em(2024, 3, 11, 19), 1},
        {em(2024, 3, 8, 18), em(2024, 3, 15, 12), 4},
        {em(2024, 3, 8, 18), em(2024, 3, 15, 19), 5},
        {em(2024, 3, 8, 18), em(2024, 3, 19, 19), 7},  // the Tuesday after the next Friday
        {em(2024, 3, 11, 10), em(2024, 3, 18, 10), 5}, // a week to the minute
        {em(2024, 3, 11, 10), em(2024, 3, 11, 10), 0}, // the same moment on a weekday
        {em(2024, 3, 9, 10), em(2024, 3, 9, 10), -1},  // the same moment on a Saturday
        {em(2024, 3, 11, 10), em(2024, 3, 11, 9), 0},  // last later than now
        {em(2024, 3, 20, 10), em(2024, 3, 5, 9), 0},
        // Across a year end and a leap day.
        {em(2023, 12, 29, 8), em(2024, 1, 2, 8), 2},
        {em(2024, 2, 28, 12), em(2024, 3, 1, 11, 59), 1},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(ContarDiasUteis(caso.agora, caso.ultimo), caso.dias)
            << caso.ultimo.toString(Qt::ISODate).toStdString() << " -> "
            << caso.agora.toString(Qt::ISODate).toStdString();
}

TEST(DiasSemBackup, TextHasTwoDigitsAndGroupsThousands)
{
    const struct
    {
        int dias;
        const char* texto;
    } casos[] = {
        {0, "00"},    {7, "07"},       {12, "12"},        {-1, "-01"},       {100, "100"},
        {999, "999"}, {1000, "1.000"}, {32396, "32.396"}, {-1234, "-1.234"}, {1234567, "1.234.567"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(FormatarDiasSemBackup(caso.dias), QString::fromLatin1(caso.texto)) << caso.dias;
}

TEST(DiasSemBackup, PictureGrowsWithTheCountAndAnythingOddIsAlarming)
{
    const struct
    {
        int dias;
        int figura;
    } casos[] = {
        {0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {32396, 6}, {-1, 6},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(IndiceFiguraDias(caso.dias), caso.figura) << caso.dias;
}

TEST(DiasSemBackup, SevenDistinctPicturesOfTheListSize)
{
    const QList<QImage> figuras = FigurasDiasSemBackup();
    ASSERT_EQ(figuras.size(), kQuantidadeFigurasDias);
    for (int i = 0; i < figuras.size(); ++i) {
        EXPECT_EQ(figuras[i].size(), QSize(73, 233)) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_NE(figuras[i], figuras[j]) << i << " vs " << j;
    }
    // Calm is green, alarming is red: the column's colour at the bulb tells them apart.
    const QColor calmo = figuras.first().pixelColor(36, 206);
    const QColor alarmante = figuras.last().pixelColor(36, 206);
    EXPECT_GT(calmo.green(), calmo.red());
    EXPECT_GT(alarmante.red(), alarmante.green());
}
