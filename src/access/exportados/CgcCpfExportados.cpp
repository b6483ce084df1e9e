// The tax-id routines exported by name for the suite's other modules (libzelt_cgccpf.so).
//
// Only these four C symbols are exported: the library is compiled with hidden visibility and
// linked with a version script that hides whatever the static libraries bring in.
//
// The Windows library exported every name twice (two ordinals, same routine). ELF has no
// ordinals and a name can be defined only once, so each routine is exported once. There is no
// stdcall on x86-64 Linux either: these use the platform's C calling convention.
//
// Texts are zero-terminated code page 1252 strings. The text results point into a buffer owned
// by the calling thread, valid until that thread's next call of any of these routines; copy it if
// it must live longer. Nothing is to be freed by the caller. A null argument gives an empty text.

#include "access/CpfCnpj.h"
#include "framework/Cp1252.h"

#include <QByteArray>

#define ZELT_EXPORTA extern "C" __attribute__((visibility("default")))

namespace {

QString textoDe(const char* texto)
{
    return texto == nullptr ? QString() : zelt::deCp1252(QByteArray(texto));
}

const char* resultado(const QString& texto)
{
    thread_local QByteArray buffer;
    buffer = zelt::paraCp1252(texto);
    // constData() of a QByteArray is always zero-terminated, also when empty.
    return buffer.constData();
}

} // namespace

// Rewrites the buffer in place with its digits only; the result is never longer than the input,
// so any caller's buffer suffices. Returns the same buffer (null for null).
ZELT_EXPORTA char* des(char* buffer)
{
    if (buffer == nullptr) {
        return nullptr;
    }
    char* destino = buffer;
    for (const char* origem = buffer; *origem != '\0'; ++origem) {
        if (*origem >= '0' && *origem <= '9') {
            *destino++ = *origem;
        }
    }
    *destino = '\0';
    return buffer;
}

ZELT_EXPORTA const char* desFormataCGCCPF(const char* texto)
{
    return resultado(zelt::desFormataCGCCPF(textoDe(texto)));
}

ZELT_EXPORTA const char* formataCGCCPF(const char* texto)
{
    return resultado(zelt::formataCGCCPF(textoDe(texto)));
}

ZELT_EXPORTA int CgcCpfValido(const char* texto)
{
    return zelt::CgcCpfValido(textoDe(texto)) ? 1 : 0;
}
