#pragma once

#include <QString>

namespace zelt {

// The maker's support user: signs in with the daily code, sees every menu option and every
// window's support tools. The maker's own installation carries the same name as company.
QString usuarioSuporte();
bool ehUsuarioSuporte(const QString& usuario);
bool ehInstalacaoNorvik(const QString& nomeEmpresa);

} // namespace zelt
