/*
 * Walks /proc/self/fd and sets FD_CLOEXEC on each descriptor above 2 that lacks it; when /proc
 * cannot be opened it marks nothing and returns 0.
 */
#include "platform/DescritoresHerdados.h"

#include <dirent.h>
#include <fcntl.h>

#include <cstdlib>

namespace zelt {

int naoHerdarDescritoresAbertos()
{
    DIR* pasta = ::opendir("/proc/self/fd");
    if (!pasta)
        return 0;
    const int daPasta = ::dirfd(pasta);
    int marcados = 0;
    while (const dirent* entrada = ::readdir(pasta)) {
        char* fim = nullptr;
        const long fd = std::strtol(entrada->d_name, &fim, 10);
        // Skips ".", "..", any non-numeric name, the standard streams and the listing's own
        // descriptor, which closedir closes.
        if (fim == entrada->d_name || *fim != '\0' || fd <= 2 || fd == daPasta)
            continue;
        const int bandeiras = ::fcntl(int(fd), F_GETFD);
        // A descriptor closed since the listing makes F_GETFD fail and is skipped; only successful
        // changes are counted.
        if (bandeiras >= 0 && !(bandeiras & FD_CLOEXEC) &&
            ::fcntl(int(fd), F_SETFD, bandeiras | FD_CLOEXEC) == 0)
            ++marcados;
    }
    ::closedir(pasta);
    return marcados;
}

} // namespace zelt
