#include "backup/ProcessoFerramenta.h"

#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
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
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != pai) // the program died before the line above took effect
            ::_exit(127);
    });
    // Lowered once it is the tool, not in the child before: QProcess::start waits until the
    // child has become the tool, and a child lowered before that waited behind the busy
    // processors (60 ms seen), and the window with it. The tool creates its threads later, from
    // its lowered main thread.
    QObject::connect(&processo, &QProcess::started, &processo, [&processo] {
        const auto pid = id_t(processo.processId());
        errno = 0;
        const int propria = ::getpriority(PRIO_PROCESS, 0);
        if (pid > 0 && errno == 0)
            (void)::setpriority(PRIO_PROCESS, pid,
                                std::min(19, propria + kReducaoPrioridadeFerramenta));
    });
}

void reduzirPrioridadeDestaThread()
{
    // A lower priority is always allowed; failing to lower it changes nothing but the speed.
    (void)::nice(kReducaoPrioridadeFerramenta);
}

} // namespace zelt
