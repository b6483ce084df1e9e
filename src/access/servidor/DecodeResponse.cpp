/*
 * Unpacks access-server answers by reading the two little-endian header fields, inflating the zlib
 * body under a size cap, then XORing the first "count" bytes with the key table from the given
 * index. inflar accepts only a stream that reaches its end, and DecodeResponse answers nothing for
 * any header or stream it cannot honour.
 */
#include "access/servidor/DecodeResponse.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace zelt {

namespace {

qint32 lerInt32(QByteArrayView bytes, qsizetype posicao)
{
    quint32 valor = 0;
    // Builds the value from the highest byte down, so bytes 01 00 00 00 give 1 and 00 00 00 01
    // give 16777216; the caller must guarantee four bytes from posicao.
    for (int i = 3; i >= 0; --i)
        valor = (valor << 8) | quint8(bytes[posicao + i]);
    return qint32(valor);
}

// The whole stream must inflate and end with a good checksum: a cut or damaged answer could
// otherwise pass as a shorter text.
std::optional<QByteArray> inflar(QByteArrayView dados)
{
    z_stream fluxo{};
    if (inflateInit(&fluxo) != Z_OK)
        return std::nullopt;

    QByteArray saida;
    constexpr qsizetype kBloco = 64 * 1024;
    const auto* entrada = reinterpret_cast<const Bytef*>(dados.data());
    qsizetype restante = dados.size();
    int estado = Z_OK;
    while (estado != Z_STREAM_END) {
        if (fluxo.avail_in == 0 && restante > 0) {
            // avail_in is a uInt, so input larger than UINT_MAX is handed to zlib in successive
            // slices as each one is consumed.
            const auto parte = static_cast<uInt>(std::min<qsizetype>(restante, UINT_MAX));
            fluxo.next_in = const_cast<Bytef*>(entrada);
            fluxo.avail_in = parte;
            entrada += parte;
            restante -= parte;
        }
        if (saida.size() >= kLimiteTextoDecodificado + 1)
            break;
        const qsizetype antes = saida.size();
        // Output grows in 64 KiB blocks but never past the cap plus one byte: after 128 full
        // blocks (8 MiB) the next block holds 1 byte, so any output beyond that marks the text as
        // too large.
        const qsizetype bloco = std::min(kBloco, kLimiteTextoDecodificado + 1 - antes);
        saida.resize(antes + bloco);
        fluxo.next_out = reinterpret_cast<Bytef*>(saida.data() + antes);
        fluxo.avail_out = static_cast<uInt>(bloco);
        estado = inflate(&fluxo, Z_NO_FLUSH);
        saida.resize(antes + bloco - fluxo.avail_out);
        if (estado == Z_BUF_ERROR && fluxo.avail_in == 0 && restante == 0)
            break; // the stream stops before its end
        if (estado != Z_OK && estado != Z_STREAM_END && estado != Z_BUF_ERROR)
            break;
    }
    inflateEnd(&fluxo);
    if (estado != Z_STREAM_END || saida.size() > kLimiteTextoDecodificado)
        return std::nullopt;
    return saida;
}

} // namespace

std::optional<QByteArray> DecodeResponse(QByteArrayView corpo, const TabelaChaves& tabela)
{
    if (corpo.size() < 8)
        return std::nullopt;
    const qint32 inicio = lerInt32(corpo, 0);
    const qint32 quantidade = lerInt32(corpo, 4);
    // The start index must lie in 0..4095, and the count is bounded by the same cap as the
    // inflated text.
    if (inicio < 0 || inicio >= qint32(tabela.size()) || quantidade < 0 ||
        quantidade > kLimiteTextoDecodificado)
        return std::nullopt;

    std::optional<QByteArray> inflado = inflar(corpo.sliced(8));
    if (!inflado || inflado->size() < quantidade)
        return std::nullopt;

    // Inflated bytes beyond the count are ignored.
    QByteArray texto = inflado->left(quantidade);
    std::size_t indice = std::size_t(inicio);
    // The key index wraps at the table's end: start 4094 with count 4 uses entries 4094, 4095, 0
    // and 1.
    for (char& c : texto) {
        c = char(quint8(c) ^ tabela[indice]);
        indice = (indice + 1) % tabela.size();
    }
    return texto;
}

} // namespace zelt
