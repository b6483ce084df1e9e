/*
 * Maps a "type" text to its database kind.
 */
#include "access/servidor/TDatabaseInfo.h"

namespace zelt {

TDatabaseKind TDatabaseKindDeTipo(const QString& tipo)
{
    static constexpr struct
    {
        char16_t letra;
        TDatabaseKind kind;
    } kLetras[] = {{u'G', TDatabaseKind::dkG}, {u'A', TDatabaseKind::dkA},
                   {u'O', TDatabaseKind::dkO}, {u'C', TDatabaseKind::dkC},
                   {u'F', TDatabaseKind::dkF}, {u'X', TDatabaseKind::dkX}};
    // Only one exact, case-sensitive letter matches: "C" gives dkC, while "c", "CC" or an empty
    // text fall through to dkG.
    if (tipo.size() == 1)
        for (const auto& par : kLetras)
            if (tipo[0] == par.letra)
                return par.kind;
    return TDatabaseKind::dkG;
}

} // namespace zelt
