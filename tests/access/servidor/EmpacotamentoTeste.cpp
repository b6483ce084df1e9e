/*
 * Builds answers the way the access server packs them, so the client's unpacking can be tested
 * against known bytes. A fixed pseudo-random key table is made here and also written,
 * base64-encoded, into the [ServidorAcesso] section of the test Segredos.ini, so client and test
 * share one table. empacotar XORs the text with that table from a start index, deflates it with
 * zlib and puts the 8-byte header in front. cabecalhoEmpacotado and comprimirZlib are exposed
 * separately so tests can build malformed packings by hand.
 */
#include "EmpacotamentoTeste.h"

#include <stdexcept>
#include <zlib.h>

namespace zelt::teste {

TabelaChaves tabelaChavesTeste()
{
    TabelaChaves tabela;
    // Linear congruential steps from a fixed seed, keeping the top byte of each state, so every
    // run produces the same table.
    quint32 estado = 0x2545F491u;
    for (std::size_t i = 0; i < tabela.size(); ++i) {
        estado = estado * 1664525u + 1013904223u;
        tabela[i] = quint8(estado >> 24);
    }
    return tabela;
}

QByteArray segredosServidorTeste()
{
    const TabelaChaves tabela = tabelaChavesTeste();
    // The table is raw bytes that may include line breaks or '=', so it goes into the INI line as
    // base64.
    const QByteArray bytes(reinterpret_cast<const char*>(tabela.data()), qsizetype(tabela.size()));
    return "[ServidorAcesso]\nUSUARIO=" + kUsuarioServidorTeste.toUtf8() +
           "\nSENHA=" + kSenhaServidorTeste.toUtf8() + "\nTABELA_CHAVES=" + bytes.toBase64() + "\n";
}

QByteArray cabecalhoEmpacotado(qint32 inicio, qint32 quantidade)
{
    QByteArray cabecalho;
    // Both fields are written little-endian, four bytes each. For example, inicio 1 and quantidade
    // 258 give 01 00 00 00 02 01 00 00. Negative values go out in their two's-complement form.
    for (const qint32 valor : {inicio, quantidade})
        for (int i = 0; i < 4; ++i)
            cabecalho.append(char((quint32(valor) >> (8 * i)) & 0xFF));
    return cabecalho;
}

QByteArray comprimirZlib(const QByteArray& dados)
{
    // compressBound is the worst-case size. compress2 overwrites tamanho with the real length,
    // which the resize below trims to.
    uLongf tamanho = compressBound(uLong(dados.size()));
    QByteArray saida(qsizetype(tamanho), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(saida.data()), &tamanho,
                  reinterpret_cast<const Bytef*>(dados.constData()), uLong(dados.size()),
                  Z_BEST_SPEED) != Z_OK)
        throw std::runtime_error("compress2 failed");
    saida.resize(qsizetype(tamanho));
    return saida;
}

QByteArray empacotar(const QByteArray& texto, qint32 inicio, const TabelaChaves& tabela,
                     std::optional<qint32> quantidade)
{
    QByteArray misturado = texto;
    // The key index wraps around the table. For example, starting at the table's last entry, the
    // first byte uses that entry and the second uses entry 0.
    std::size_t indice = std::size_t(inicio) % tabela.size();
    for (char& c : misturado) {
        c = char(quint8(c) ^ tabela[indice]);
        indice = (indice + 1) % tabela.size();
    }
    return cabecalhoEmpacotado(inicio, quantidade.value_or(qint32(texto.size()))) +
           comprimirZlib(misturado);
}

} // namespace zelt::teste
