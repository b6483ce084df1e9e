#include "backup/ProcessoFerramenta.h"

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelt {

void prepararProcessoFerramenta(QProcess& processo)
{
    processo.setStandardInputFile(QProcess::nullDevice());
    const pid_t pai = ::getpid();
    processo.setChildProcessModifier([pai] {
        // In the child, before the tool starts: only async-signal-safe calls.
        ::umask(077);
        ::nice(kReducaoPrioridadeFerramenta);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != pai) // the program died before the line above took effect
            ::_exit(127);
    });
}

void reduzirPrioridadeDestaThread()
{
    // A lower priority is always allowed; failing to lower it changes nothing but the speed.
    (void)::nice(kReducaoPrioridadeFerramenta);
}

} // namespace zelt
