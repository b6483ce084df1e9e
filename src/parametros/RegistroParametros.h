#pragma once

namespace zelt {

class TParametrosSistema;

// Fills the catalogue with every parameter group this program knows, one step per group.
void registrarParametros(TParametrosSistema& catalogo);

} // namespace zelt
