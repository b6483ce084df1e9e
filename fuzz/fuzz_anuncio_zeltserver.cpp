// The announcement parser on arbitrary datagrams: only tagged ones are announcements.
#include "access/servidor/AnuncioZeltServer.h"

#include <cstdint>
#include <cstdlib>

// Each input is taken whole as one datagram; the parser must accept exactly the ones starting with
// the tag, and an empty input must therefore come back empty.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho)
{
    const QByteArrayView datagrama(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    const auto enderecos = zelt::LerAnuncioZeltServer(datagrama);
    if (bool(enderecos) != datagrama.startsWith(QByteArrayView("ZELTSERVER")))
        std::abort();
    if (enderecos)
        for (const QString& endereco : *enderecos)
            if (endereco.contains(u'\r') || endereco.contains(u'\n'))
                std::abort();
    return 0;
}
