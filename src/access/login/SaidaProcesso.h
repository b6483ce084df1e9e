#pragma once

#include <functional>

namespace zelt {

// Ends the whole process at once with the exit code (the sign-in's unrecoverable cases). Tests
// replace it so that they can observe the request.
void encerrarProcesso(int codigo);
void definirEncerramentoProcesso(std::function<void(int)> encerrar);

// The access-server discovery the login runs when [ZELTSERVER] HOST is "?"; it ends with the
// chosen host written to Parametros.ini (or ends the process). Installed by the discovery window.
void executarDescobertaServidor();
void definirDescobertaServidor(std::function<void()> descobrir);

} // namespace zelt
