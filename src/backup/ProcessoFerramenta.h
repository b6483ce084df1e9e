#pragma once

class QProcess;

namespace zelt {

// How much lower than this program's the tools' CPU priority is (a nice increment).
constexpr int kReducaoPrioridadeFerramenta = 10;

// Sets a process up to run one of the server's tools (gbak, gfix) for this program: it dies with
// the program (PR_SET_PDEATHSIG), creates its files owner-only (umask 077: backups and scratch
// databases hold the users' password hashes), reads end-of-file on its input, as with nobody at
// the keyboard, and runs kReducaoPrioridadeFerramenta below the program's CPU priority. A tool
// keeps a processor busy for the whole run: at the same priority the window, woken ten times a
// second to show the progress, waited in line behind it for half of each refresh. On an idle
// machine the tool runs as fast as before; on a busy one, the people working come first.
void prepararProcessoFerramenta(QProcess& processo);

// The calling thread (Linux: only it) kReducaoPrioridadeFerramenta below its CPU priority, for a
// worker beside a tool (the backup's checksum).
void reduzirPrioridadeDestaThread();

} // namespace zelt
