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

namespace {

// Lowers task (a process, or on Linux one thread; 0: the calling thread) to
// kReducaoPrioridadeFerramenta below the calling thread. A lower priority is always allowed;
// failing to lower it changes nothing but the speed.
void reduzirPrioridade(id_t tarefa)
{
    errno = 0;
    const int propria = ::getpriority(PRIO_PROCESS, 0);
    if (errno == 0)
        (void)::setpriority(PRIO_PROCESS, tarefa,
                            std::min(19, propria + kReducaoPrioridadeFerramenta));
}

} // namespace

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
        if (const qint64 pid = processo.processId(); pid > 0)
            reduzirPrioridade(id_t(pid));
    });
}

void reduzirPrioridadeDestaThread()
{
    reduzirPrioridade(0);
}

} // namespace zelt
