// UnescapeUnicode on arbitrary text: it must end, never grow the text, and leave no "\u".
#include "access/servidor/UnescapeUnicode.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho)
{
    const QByteArrayView texto(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    const auto resultado = zelt::UnescapeUnicode(texto);
    if (resultado && (resultado->size() > texto.size() || resultado->contains("\\u")))
        std::abort();
    if (!texto.contains(QByteArrayView("\\u")) && resultado != texto.toByteArray())
        std::abort();
    return 0;
}
