#pragma once

class QProcess;

namespace zelt {

// Sets a process up to run one of the server's tools (gbak, gfix) for this program: it dies with
// the program (PR_SET_PDEATHSIG), creates its files owner-only (umask 077: backups and scratch
// databases hold the users' password hashes) and reads end-of-file on its input, as with nobody
// at the keyboard.
void prepararProcessoFerramenta(QProcess& processo);

} // namespace zelt
