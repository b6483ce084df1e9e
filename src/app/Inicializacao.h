#pragma once

namespace zelt {

// The program's start-up: regional formats and title, the sign-in, the session, the main window
// and the global data module, then the message loop. Returns the process exit code.
int executarPrograma();

} // namespace zelt
