// The report definition reader on arbitrary bytes: it returns a definition or raises its own
// error, never crashes or hangs. Every template request gets the same bytes back, so chains and
// loops of templates are exercised too.
#include "reportengine/ErroRelatorio.h"
#include "reportengine/LeitorDefinicao.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho)
{
    const QByteArray xml(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    try {
        const zelt::DefinicaoRelatorio d =
            zelt::lerDefinicao(xml, [&](const QString&) { return xml; });
        for (const zelt::PaginaRelatorio& p : d.paginas) {
            if (p.margemEsquerda + p.margemDireita >= p.largura)
                std::abort();
        }
    } catch (const zelt::ErroRelatorio&) {
    }
    return 0;
}
