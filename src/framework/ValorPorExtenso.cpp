/*
 * Spells a non-negative amount in Brazilian Portuguese words. formatar first turns the double into
 * decimal digit text rounded to cents. ValorPorExtenso then cuts the integer digits into groups of
 * three from the right, with the cents as group 0, and writes the groups from the highest down.
 * escreverDigitos writes the words inside one group. The loop appends each group's name, plus "de"
 * before Reais and a joining " e" where needed.
 */
#include "framework/ValorPorExtenso.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace zelt {

namespace {

// Eighteen integer digits fill six groups of three, up to the Quatrilhões group.
constexpr int kMaxDigitosInteiros = 18;
constexpr int kGrupos = 1 + kMaxDigitosInteiros / 3; // cents + six groups of three

using Palavras = std::array<const char16_t*, 10>;

constexpr Palavras kUnidades = {u"",      u"Um",   u"Dois", u"Três", u"Quatro",
                                u"Cinco", u"Seis", u"Sete", u"Oito", u"Nove"};
constexpr Palavras kDezenas = {u"",          u"Dez",      u"Vinte",   u"Trinta",  u"Quarenta",
                               u"Cinquenta", u"Sessenta", u"Setenta", u"Oitenta", u"Noventa"};
constexpr Palavras kCentenas = {
    u"",           u"Cento",      u"Duzentos",   u"Trezentos",  u"Quatrocentos",
    u"Quinhentos", u"Seiscentos", u"Setecentos", u"Oitocentos", u"Novecentos"};
constexpr Palavras kOnzeADezenove = {u"",         u"Onze",    u"Doze",      u"Treze",
                                     u"Quatorze", u"Quinze",  u"Dezesseis", u"Dezessete",
                                     u"Dezoito",  u"Dezenove"};

struct NomeGrupo
{
    const char16_t* m_plural;
    const char16_t* m_singular;
};

// Indexed by group number: 0 the cents, 1 the units, 2 the thousands, and so on by powers of a
// thousand.
constexpr std::array<NomeGrupo, kGrupos> kNomes = {{
    {u"Centavos", u"Centavo"},
    {u"Reais", u"Real"},
    {u"Mil", u"Mil"},
    {u"Milhões", u"Milhão"},
    {u"Bilhões", u"Bilhão"},
    {u"Trilhões", u"Trilhão"},
    {u"Quatrilhões", u"Quatrilhão"},
}};

struct Grupo
{
    int m_centena = 0;
    int m_dezena = 0;
    int m_unidade = 0;

    bool zero() const { return m_centena == 0 && m_dezena == 0 && m_unidade == 0; }
    bool um() const { return m_centena == 0 && m_dezena == 0 && m_unidade == 1; }
    // Marks 100, 200 ... 900 with nothing after the hundred; the group above such a group is
    // followed by " e".
    bool centenaRedonda() const { return m_centena != 0 && m_dezena == 0 && m_unidade == 0; }
};

// The amount as "##############0.00" writes it: integer digits without leading zeros (at least
// one) and two decimals.
struct ValorFormatado
{
    bool m_negativo = false;
    std::string m_inteiro;
    std::string m_centavos;

    QString texto() const
    {
        return QString::fromLatin1((m_negativo ? "-" : "") + m_inteiro + "," + m_centavos);
    }
};

// Rounds on the shortest decimal form of the double, so 1.005 (stored as 1.00499999...) rounds
// to 1.01 as the operator who typed it expects.
ValorFormatado formatar(double valor)
{
    if (!std::isfinite(valor)) {
        throw std::invalid_argument("Valor inválido para ser escrito por extenso");
    }
    ValorFormatado f;
    f.m_negativo = std::signbit(valor);
    // Large enough for any double in fixed notation (up to 309 integer digits or ~330 decimals).
    std::array<char, 512> buffer{};
    const auto [fim, erro] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                           std::fabs(valor), std::chars_format::fixed);
    if (erro != std::errc()) {
        throw std::invalid_argument("Valor inválido para ser escrito por extenso");
    }
    const std::string decimal(buffer.data(), fim);
    const auto ponto = decimal.find('.');
    std::string inteiro = decimal.substr(0, ponto);
    std::string fracao = ponto == std::string::npos ? std::string() : decimal.substr(ponto + 1);
    // Padded to at least three decimals so that fracao[2], the digit that decides the rounding,
    // always exists: 2.5 gives the fraction 500.
    fracao.resize(std::max<std::size_t>(fracao.size(), 3), '0');

    // The cents stay in the digit string so a carry can reach the integer part. 1.005 gives digits
    // 100 and a third decimal of 5, so 101, that is 1 and 01; 999.995 gives 99999, carried to
    // 100000, that is 1000 and 00.
    std::string digitos = inteiro + fracao.substr(0, 2);
    if (fracao[2] >= '5') {
        int i = static_cast<int>(digitos.size()) - 1;
        for (; i >= 0 && digitos[i] == '9'; --i) {
            digitos[i] = '0';
        }
        if (i < 0) {
            digitos.insert(digitos.begin(), '1');
        } else {
            ++digitos[i];
        }
    }
    f.m_centavos = digitos.substr(digitos.size() - 2);
    f.m_inteiro = digitos.substr(0, digitos.size() - 2);
    const auto primeiro = f.m_inteiro.find_first_not_of('0');
    // Leading zeros go, but a single 0 is kept, so a cents-only amount has the integer text "0".
    f.m_inteiro = primeiro == std::string::npos ? "0" : f.m_inteiro.substr(primeiro);
    // An amount that rounds to zero is zero, whatever its sign.
    if (f.m_inteiro == "0" && f.m_centavos == "00") {
        f.m_negativo = false;
    }
    return f;
}

int digito(const std::string& texto, std::size_t posicaoDoFim)
{
    // Counts from the right and reads past the front as 0: in "1234" position 0 is 4, position 3
    // is 1 and position 4 is 0.
    return posicaoDoFim < texto.size() ? texto[texto.size() - 1 - posicaoDoFim] - '0' : 0;
}

void acrescentarE(QString& resultado)
{
    // The trimmed test keeps " e" off the very first word. Otherwise it joins words inside a group
    // and across groups, as in 1.001: Um Mil e Um.
    if (!resultado.trimmed().isEmpty()) {
        resultado += u" e";
    }
}

void escreverDigitos(const Grupo& grupo, QString& resultado)
{
    // Exactly one hundred is Cem; 101 to 199 use Cento, as in Cento e Um.
    if (grupo.m_centena == 1 && grupo.m_dezena == 0 && grupo.m_unidade == 0) {
        resultado += u" Cem";
    } else if (grupo.m_centena != 0) {
        resultado += u' ';
        resultado += QString::fromUtf16(kCentenas[grupo.m_centena]);
    }
    // Eleven to nineteen are one word and end the group; ten itself falls to kDezenas below.
    if (grupo.m_dezena == 1 && grupo.m_unidade != 0) {
        acrescentarE(resultado);
        resultado += u' ';
        resultado += QString::fromUtf16(kOnzeADezenove[grupo.m_unidade]);
        return;
    }
    if (grupo.m_dezena != 0) {
        acrescentarE(resultado);
        resultado += u' ';
        resultado += QString::fromUtf16(kDezenas[grupo.m_dezena]);
    }
    if (grupo.m_unidade != 0) {
        acrescentarE(resultado);
        resultado += u' ';
        resultado += QString::fromUtf16(kUnidades[grupo.m_unidade]);
    }
}

} // namespace

QString ValorPorExtenso(const QString& modo, double valor)
{
    const ValorFormatado f = formatar(valor);
    if (f.m_negativo) {
        throw std::invalid_argument(
            QStringLiteral("Valor negativo não pode ser escrito por extenso: %1")
                .arg(f.texto())
                .toStdString());
    }
    if (f.m_inteiro.size() > static_cast<std::size_t>(kMaxDigitosInteiros)) {
        throw std::invalid_argument(
            QStringLiteral("Valor grande demais para ser escrito por extenso: %1")
                .arg(f.texto())
                .toStdString());
    }

    std::array<Grupo, kGrupos> grupos{};
    grupos[0].m_dezena = f.m_centavos[0] - '0';
    grupos[0].m_unidade = f.m_centavos[1] - '0';
    for (std::size_t g = 1; g < grupos.size(); ++g) {
        // Group g takes the integer digits 3(g-1) to 3(g-1)+2, counted from the right, so group 1
        // holds the last three.
        const std::size_t base = (g - 1) * 3;
        grupos[g].m_unidade = digito(f.m_inteiro, base);
        grupos[g].m_dezena = digito(f.m_inteiro, base + 1);
        grupos[g].m_centena = digito(f.m_inteiro, base + 2);
    }
    // Positions above the integer part read as zero, which writes nothing, so the top group is
    // simply the highest one that received a digit.
    const int topo = static_cast<int>((f.m_inteiro.size() + 2) / 3);
    const bool inteiroZero = f.m_inteiro == "0";
    // Only the exact text "M" writes currency names; "m" is plain mode.
    const bool moeda = modo == u"M";

    QString resultado;
    for (int g = topo; g >= 0; --g) {
        const Grupo& grupo = grupos[g];
        escreverDigitos(grupo, resultado);

        // "Reais" is still written after round thousands, millions...: "Um Milhão de Reais".
        bool de = false;
        if (grupo.zero()) {
            // Zero groups are skipped, except the units group of a non-zero integer, which must
            // still write Reais, or in plain mode its blank.
            if (g != 1 || inteiroZero) {
                continue;
            }
            // de is written only when the thousands group is zero too: 1.000.000 gives Um Milhão
            // de Reais, while 2.000 gives Dois Mil Reais.
            de = moeda && grupos[2].zero();
        }
        // 1.200 gives Um Mil e Duzentos Reais. The " e" after Mil is added here because
        // escreverDigitos puts none before a hundreds word.
        const bool juntar = g >= 2 && grupos[g - 1].centenaRedonda();
        const NomeGrupo& nome = kNomes[g];

        if (de) {
            resultado += u" de";
        }
        resultado += u' ';
        // Units and cents are named only in currency mode, yet still get the blank above. For 1.5
        // in plain mode this gives " Um  e Cinquenta ": the trailing blank and the two blanks
        // before the cents' " e".
        if (moeda || g >= 2) {
            resultado += QString::fromUtf16(grupo.um() ? nome.m_singular : nome.m_plural);
        }
        if (juntar) {
            resultado += u" e";
        }
    }
    return resultado;
}

} // namespace zelt
