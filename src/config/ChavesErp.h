#pragma once

#include <QList>
#include <QString>

namespace zelt {

// How an ERP-only key of Parametros.ini is stored in the session context.
enum class TipoChaveErp
{
    Texto,             // as read
    Inteiro,           // integer; a text that is not one gives the default
    Numero,            // floating-point with the regional decimal comma; invalid gives the default
    Marca,             // true when the value is exactly "S"
    Byte,              // integer kept in one byte
    InteiroEstrito,    // integer; a text that is not one ends the session's creation
    InteiroSeInformado // like InteiroEstrito, but only when the value is not "INTERRO"
};

struct ChaveErp
{
    const char* secao;
    const char* chave;
    const char* padrao;
    TipoChaveErp tipo;
};

// The keys the suite's business modules read from Parametros.ini, in reading order. The session
// context reads and stores every one of them; nothing in the backup utility interprets them.
const QList<ChaveErp>& chavesErp();

// The sections the business modules take whole, as key=value lines.
const QList<const char*>& secoesErp();

} // namespace zelt
