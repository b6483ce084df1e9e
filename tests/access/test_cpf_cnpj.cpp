/*
 * These tests check the C++ tax-id helpers directly. desFormataCGCCPF keeps only the ASCII digits,
 * formataCGCCPF applies the CPF or CNPJ mask by digit count, and CgcCpfValido checks the length
 * and the check digits. Each test walks a table of input and expected result, and puts the input
 * in the failure message so the failing case is named.
 */
#include "access/CpfCnpj.h"

#include <gtest/gtest.h>

#include <string>

using namespace zelt;

namespace {

// QString is converted to std::string so EXPECT_EQ can compare it with a const char* and print
// both sides readably.
std::string s(const QString& texto)
{
    return texto.toStdString();
}

} // namespace

// Only '0' to '9' count as digits, kept in their original order. Arabic-Indic and fullwidth digits
// are dropped like any other character, so "1²3 ١٢ ４5" gives "135". A null QString gives "".
TEST(CpfCnpj, DesFormataGuardaSoOsDigitosAsciiEmOrdem)
{
    const struct
    {
        QString m_entrada;
        const char* m_esperado;
    } casos[] = {
        {QStringLiteral("11.222.333/0001-81"), "11222333000181"},
        {QStringLiteral(" a1 b2-3/4.5 "), "12345"},
        {QString(), ""},
        {QStringLiteral("abc"), ""},
        // Other Unicode digits are not digits here ("²" is a cp1252 character).
        {QStringLiteral(u"1²3 ١٢ ４5"), "135"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(s(desFormataCGCCPF(c.m_entrada)), c.m_esperado) << s(c.m_entrada);
    }
}

// The digits are extracted first, so input that is already masked, or punctuated oddly, is masked
// again the same way. Digit counts other than 11 or 14 come back as bare digits, e.g.
// "123.456.789-012" gives "123456789012".
TEST(CpfCnpj, FormataPelaQuantidadeDeDigitos)
{
    const struct
    {
        const char* m_entrada;
        const char* m_esperado;
    } casos[] = {
        {"11144477735", "111.444.777-35"},
        {"111.444.777-35", "111.444.777-35"},
        {"1.1.1.4.4.4.7.7.7-3/5", "111.444.777-35"},
        {"11222333000181", "11.222.333/0001-81"},
        {"11.222.333/0001-81", "11.222.333/0001-81"},
        {"1234567890", "1234567890"},
        {"123.456.789-012", "123456789012"},
        {"1234567890123", "1234567890123"},
        {"123456789012345", "123456789012345"},
        {"", ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(s(formataCGCCPF(QString::fromLatin1(c.m_entrada))), c.m_esperado) << c.m_entrada;
    }
}

// Only 11 or 14 digits with matching check digits pass. Runs of one repeated digit, zeros
// included, are accepted. A leading zero on a valid CNPJ makes 15 digits and fails.
TEST(CpfCnpj, ValidoPelosDigitosVerificadores)
{
    const struct
    {
        const char* m_entrada;
        bool m_valido;
    } casos[] = {
        {"111.444.777-35", true},       {"11144477735", true},    {" 111.444.777-35 ", true},
        {"11.222.333/0001-81", true},   {"11111111111", true}, // repeated digits are not rejected
        {"00000000000", true},          {"00000000000000", true}, {"111.444.777-53", false},
        {"11.222.333/0001-18", false},  {"12345678", false},      {"", false},
        {"111444777", false},  // nine digits: a CPF without check digits
        {"1114447773", false}, // ten
        {"111444777350", false},        {"1122233300018", false}, {"112223330001810", false},
        {"011.222.333/0001-81", false},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(CgcCpfValido(QString::fromLatin1(c.m_entrada)), c.m_valido) << c.m_entrada;
    }
}

// By the standard CPF rule, 100.000.028 gives a first sum of 1×10+2×3+8×2=32, and 32×10 mod 11 =
// 1, which matches the "1" in "-10". The second sum is 11+2×4+8×3+1×2=45, and 450 mod 11 = 10, so
// the second digit is 0.
TEST(CpfCnpj, CpfComRestoDez)
{
    // 123.456.789: the first remainder is 10, so the first check digit is 0 and the second sum
    // takes the extra 9. 100.000.028: the second remainder is 10, so the second check digit is 0.
    const struct
    {
        const char* m_entrada;
        bool m_valido;
    } casos[] = {
        {"123.456.789-09", true}, {"123.456.789-00", false}, {"123.456.789-19", false},
        {"100.000.028-10", true}, {"100.000.028-11", false},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(CgcCpfValido(QString::fromLatin1(c.m_entrada)), c.m_valido) << c.m_entrada;
    }
}

// Any single digit of the two valid samples is replaced by each other digit, and the check digits
// must reject every one of these substitutions.
TEST(CpfCnpj, QualquerDigitoTrocadoInvalida)
{
    for (const QString& valido :
         {QStringLiteral("11144477735"), QStringLiteral("11222333000181")}) {
        ASSERT_TRUE(CgcCpfValido(valido));
        for (qsizetype i = 0; i < valido.size(); ++i) {
            for (char16_t d = u'0'; d <= u'9'; ++d) {
                // Putting the same digit back would leave the number unchanged and still valid, so
                // that case is skipped.
                if (valido.at(i) == QChar(d)) {
                    continue;
                }
                QString trocado = valido;
                trocado[i] = QChar(d);
                EXPECT_FALSE(CgcCpfValido(trocado)) << s(trocado);
            }
        }
    }
}
