/*
 * Tests the Brazilian-format helpers. Dates are written and read as day/month/year, with a
 * month-first variant for the database. Numbers use dot thousands, comma decimals and
 * half-away-from-zero rounding. Parsing is strict and throws EConvertError. The number table runs
 * twice, once under the process's starting locale and once under pt_BR.UTF-8 set up by
 * LocaleBrasil, so the output must not change with the C library locale.
 */
#include "framework/Erros.h"
#include "framework/FormatosRegionais.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <clocale>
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
    // A date without a time reads as midnight of that day.
    EXPECT_EQ(lerDataHora(QStringLiteral("05/03/2024")), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
}

TEST(FormatosRegionais, InvalidDatesRaiseConversionErrors)
{
    // 31/02 is rejected rather than rolled over, the ISO layout is refused, and an out-of-range
    // hour fails even though its date part is valid.
    for (const char* texto : {"", "31/02/2024", "2024-03-05", "05/03/2024 25:00", "ontem"})
        EXPECT_THROW(lerDataHora(QString::fromUtf8(texto)), EConvertError) << texto;
}

namespace {

struct CasoNumero
{
    double valor;
    int casas;
    bool milhares;
    const char* esperado;
};

// Rounding is on the decimal value as written, half away from zero.
const CasoNumero kCasosNumero[] = {
    {1234567.891, 2, true, "1.234.567,89"},
    {1234567.891, 2, false, "1234567,89"},
    {0.125, 2, true, "0,13"},
    {2.675, 2, true, "2,68"},   // stored as 2.67499999...
    {1.005, 2, true, "1,01"},   // stored as 1.00499999...
    {-2.675, 2, true, "-2,68"}, // away from zero on both sides
    {0.5, 0, true, "1"},
    {-0.5, 0, true, "-1"},
    {2.5, 0, false, "3"},
    {-1000.5, 1, true, "-1.000,5"},
    {999.999, 2, true, "1.000,00"},
    {999999.995, 2, true, "1.000.000,00"},
    {0.1, 4, true, "0,1000"},
    {0, 2, true, "0,00"},
    {-0.001, 2, true, "0,00"},
    {-0.005, 2, true, "-0,01"},
    {42, 0, true, "42"},
    {1e21, 0, true, "1.000.000.000.000.000.000.000"},
};

void conferirNumeros()
{
    // For example, -0.001 at two decimals rounds to zero and prints "0,00" with no sign, while
    // -0.005 rounds away from zero to "-0,01". 1e21 prints all its digits in groups, not in
    // exponent form.
    for (const CasoNumero& caso : kCasosNumero)
        EXPECT_EQ(formatarNumero(caso.valor, caso.casas, caso.milhares),
                  QString::fromUtf8(caso.esperado))
            << caso.valor << " with " << caso.casas << " decimals";
}

// Puts the whole process under pt_BR.UTF-8 for one test, as a Brazilian desktop does to the
// program, and back afterwards. A system without the compiled locale gets one made from glibc's
// sources in a folder of the test's own (LOCPATH), so the machine is left as it was.
class LocaleBrasil
{
public:
    // Saves the current locale name and LOCPATH before anything changes them. Only when
    // pt_BR.UTF-8 cannot be set directly does it compile one with localedef into the temporary
    // folder, point LOCPATH there and try again.
    LocaleBrasil() : m_anterior(std::setlocale(LC_ALL, nullptr)), m_locpath(qgetenv("LOCPATH"))
    {
        if (std::setlocale(LC_ALL, "pt_BR.UTF-8"))
            return;
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty() || !m_pasta.isValid()) {
            m_motivo = "localedef not found";
            return;
        }
        QProcess compilar;
        compilar.start(localedef, {QStringLiteral("-i"), QStringLiteral("pt_BR"),
                                   QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                   QDir(m_pasta.path()).filePath(QStringLiteral("pt_BR.UTF-8"))});
        // waitForFinished(-1) waits with no time limit. It also returns false when the program
        // could not start, which lands in this branch.
        if (!compilar.waitForFinished(-1) || compilar.exitCode() != 0) {
            m_motivo =
                "localedef could not build pt_BR.UTF-8 (is the locales package installed?): " +
                compilar.readAllStandardError().toStdString();
            return;
        }
        qputenv("LOCPATH", QFile::encodeName(m_pasta.path()));
        if (!std::setlocale(LC_ALL, "pt_BR.UTF-8"))
            m_motivo = "pt_BR.UTF-8 built but not accepted by setlocale";
    }
    // Runs before the members are destroyed, so the locale stops using the compiled folder before
    // QTemporaryDir removes it. A null LOCPATH means it was unset at the start, so it is unset
    // again rather than set to empty.
    ~LocaleBrasil()
    {
        std::setlocale(LC_ALL, m_anterior.c_str());
        if (m_locpath.isNull())
            qunsetenv("LOCPATH");
        else
            qputenv("LOCPATH", m_locpath);
    }
    // A copy would restore the locale and LOCPATH a second time when it was destroyed.
    LocaleBrasil(const LocaleBrasil&) = delete;
    LocaleBrasil& operator=(const LocaleBrasil&) = delete;

    // Empty when the process now runs under pt_BR.UTF-8.
    const std::string& motivo() const { return m_motivo; }

private:
    // Copied into a string because the pointer setlocale returns can be overwritten by the next
    // setlocale call.
    std::string m_anterior;
    QByteArray m_locpath;
    QTemporaryDir m_pasta;
    std::string m_motivo;
};

} // namespace

TEST(FormatosRegionais, NumbersUseDotForThousandsAndCommaForDecimals)
{
    conferirNumeros();
}

TEST(FormatosRegionais, NumbersRoundTheSameUnderTheBrazilianLocale)
{
    LocaleBrasil brasil;
    if (!brasil.motivo().empty())
        GTEST_SKIP() << brasil.motivo();
    // The C library now writes and reads numbers with a decimal comma.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    conferirNumeros();
}

TEST(FormatosRegionais, ReadingNumbersAndIntegers)
{
    EXPECT_DOUBLE_EQ(lerNumero(QStringLiteral("1.234,5")), 1234.5);
    EXPECT_DOUBLE_EQ(lerNumero(QStringLiteral("-0,75")), -0.75);
    EXPECT_DOUBLE_EQ(lerNumero(QStringLiteral("10")), 10.0);
    // "1.2" fails even though "1.234,5" is read, and a lone comma or two commas are not numbers.
    for (const char* invalido : {"", "abc", "1,2,3", "1.2", ","})
        EXPECT_THROW(lerNumero(QString::fromUtf8(invalido)), EConvertError) << invalido;

    EXPECT_EQ(lerInteiro(QStringLiteral("  15")), 15);
    EXPECT_EQ(lerInteiro(QStringLiteral("-7")), -7);
    // Leading blanks are skipped but a trailing one is an error, and an eleven-digit value is
    // rejected.
    for (const char* invalido : {"", " ", "15 ", "1.5", "x1", "99999999999"})
        EXPECT_THROW(lerInteiro(QString::fromUtf8(invalido)), EConvertError) << invalido;
    EXPECT_EQ(lerInteiroOuPadrao(QStringLiteral("abc"), 180), 180);
    try {
        lerInteiro(QStringLiteral("abc"));
    } catch (const EConvertError& erro) {
        // The message quotes the rejected text between single quotes.
        EXPECT_EQ(erro.mensagem(), QStringLiteral("'abc' não é um valor inteiro válido"));
    }
}
