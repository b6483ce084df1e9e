// DecodeResponse on arbitrary bodies, and a round trip on bodies packed here from the input so
// that the start index, the count and the XOR are reached past the zlib check.
#include "access/servidor/DecodeResponse.h"

#include <cstdint>
#include <cstdlib>
#include <zlib.h>

namespace {

const zelt::TabelaChaves& tabela()
{
    static const zelt::TabelaChaves valores = [] {
        zelt::TabelaChaves t;
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = std::uint8_t(i * 131 + (i >> 4) * 7 + 13);
        return t;
    }();
    return valores;
}

void verificar(bool condicao)
{
    if (!condicao)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho)
{
    if (tamanho == 0)
        return 0;
    const auto* texto = reinterpret_cast<const char*>(dados);
    if ((dados[0] & 1) == 0) {
        const auto resultado =
            zelt::DecodeResponse(QByteArrayView(texto + 1, qsizetype(tamanho - 1)), tabela());
        verificar(!resultado || resultado->size() <= zelt::kLimiteTextoDecodificado);
        return 0;
    }
    if (tamanho < 5)
        return 0;
    // Start index and count from the input (small, so that both edges are reached), then the
    // rest as the inflated bytes.
    const qint32 inicio = qint32(dados[1] | (dados[2] << 8)) - 64;
    const qint32 quantidade = qint32(dados[3] | (dados[4] << 8)) % 2048 - 16;
    const QByteArray inflado(texto + 5, qsizetype(tamanho - 5));
    uLongf tamanhoComprimido = compressBound(uLong(inflado.size()));
    QByteArray corpo(8 + qsizetype(tamanhoComprimido), '\0');
    for (int i = 0; i < 4; ++i) {
        corpo[i] = char((quint32(inicio) >> (8 * i)) & 0xFF);
        corpo[4 + i] = char((quint32(quantidade) >> (8 * i)) & 0xFF);
    }
    if (compress2(reinterpret_cast<Bytef*>(corpo.data() + 8), &tamanhoComprimido,
                  reinterpret_cast<const Bytef*>(inflado.constData()), uLong(inflado.size()),
                  1) != Z_OK)
        return 0;
    corpo.resize(8 + qsizetype(tamanhoComprimido));

    const auto resultado = zelt::DecodeResponse(corpo, tabela());
    const bool valido =
        inicio >= 0 && inicio < 4096 && quantidade >= 0 && quantidade <= inflado.size();
    verificar(bool(resultado) == valido);
    if (!resultado)
        return 0;
    verificar(resultado->size() == quantidade);
    for (qsizetype k = 0; k < quantidade; ++k)
        verificar(quint8((*resultado)[k]) ==
                  quint8(quint8(inflado[k]) ^ tabela()[std::size_t(inicio + k) % 4096]));
    return 0;
}
