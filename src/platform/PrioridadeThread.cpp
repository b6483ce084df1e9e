#include "platform/PrioridadeThread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zelt {

void reduzirPrioridadeDestaThread()
{
    // On Linux a thread's nice value is its own; failing to lower it is harmless.
    ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 10);
}

} // namespace zelt
