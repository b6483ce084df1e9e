#pragma once

namespace zelt {

// Connects the access layer to the session context and the main window: the session's access
// data module (its user branches), the access-server branch of the session's creation and the
// menu permissions.
void registrarAcessoNaSessao();

} // namespace zelt
