// The company list reader on arbitrary JSON text: every entry it keeps points at its company.
#include "access/servidor/ListaEmpresas.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho)
{
    const QByteArray json(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    const auto lista = zelt::LerListaEmpresas(json);
    if (!lista)
        return 0;
    for (const auto& empresa : *lista)
        for (const zelt::TDatabaseInfo* banco : empresa->Databases)
            if (banco->Company != empresa.get())
                std::abort();
    return 0;
}
