#include "access/servidor/UnescapeUnicode.h"

namespace zelt {

namespace {

int valorHex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<QByteArray> UnescapeUnicode(QByteArrayView texto)
{
    // One pass instead of searching the whole text again after every replacement. The output
    // never holds a "\u" (one is taken as soon as its "u" arrives), so the first "\u" of the text
    // as it stands always ends at the output's last character. The (at most two) characters a
    // replacement puts in go in front of the unread input, where they can still form the next
    // "\u" with what comes before or after them.
    QByteArray saida;
    saida.reserve(texto.size());
    char pendentes[2];
    int quantosPendentes = 0;
    int primeiroPendente = 0;
    qsizetype posicao = 0;

    const auto restam = [&] { return quantosPendentes + (texto.size() - posicao); };
    const auto proximo = [&]() -> char {
        if (quantosPendentes > 0) {
            --quantosPendentes;
            return pendentes[primeiroPendente++];
        }
        return texto[posicao++];
    };

    while (restam() > 0) {
        saida.append(proximo());
        const qsizetype n = saida.size();
        if (n < 2 || saida[n - 2] != '\\' || saida[n - 1] != 'u')
            continue;
        saida.chop(2);
        if (restam() < 4)
            return std::nullopt;
        char digitos[4];
        for (char& d : digitos)
            d = proximo();
        char inseridos[2];
        int quantosInseridos = 0;
        for (int par = 0; par < 2; ++par) {
            const int alto = valorHex(digitos[2 * par]);
            const int baixo = valorHex(digitos[2 * par + 1]);
            if (alto < 0 || baixo < 0)
                return std::nullopt;
            if (digitos[2 * par] == '0' && digitos[2 * par + 1] == '0')
                continue;
            inseridos[quantosInseridos++] = char(alto * 16 + baixo);
        }
        // The inserted characters come before whatever was still pending (none: four characters
        // were just taken, and at most two can be pending).
        for (int i = 0; i < quantosInseridos; ++i)
            pendentes[i] = inseridos[i];
        quantosPendentes = quantosInseridos;
        primeiroPendente = 0;
    }
    return saida;
}

} // namespace zelt
