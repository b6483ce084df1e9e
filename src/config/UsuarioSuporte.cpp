#include "config/UsuarioSuporte.h"

namespace zelt {

// The only place the name is written: the sign-in, the permissions and the windows ask here.
QString usuarioSuporte()
{
    return QStringLiteral("NORVIK");
}

bool ehUsuarioSuporte(const QString& usuario)
{
    return usuario == usuarioSuporte();
}

bool ehInstalacaoNorvik(const QString& nomeEmpresa)
{
    return nomeEmpresa == usuarioSuporte();
}

} // namespace zelt
