// A reference for the window benchmarks: a process of its own, held on one processor, that sleeps
// a short period in a loop and keeps every gap longer than the threshold; when it is terminated it
// prints them as "start end" (CLOCK_MONOTONIC, ms). A gap it shares with the window's thread on
// the same processor was imposed by the machine (the host holding that virtual processor), not by
// the program measured.
//
// The host holds a processor in stretches of a few milliseconds as well as in long ones: a thread
// that works through such stretches looks slowed, and the guest counts the held time as that
// thread's CPU time. A sleeper with a 10 ms period still woke within its 20 ms threshold then and
// saw nothing; with a period of 1 ms and a threshold of 3 ms it is held with the worker. The
// threshold stays above what the guest's own scheduler can make a sleeper wait behind a busy
// thread (a slice, 1.5 ms on two processors): measured with a busy piece of 35 ms on the same
// processor, the reference's gaps never covered more of it than the host had taken.
//
// The gaps wait in memory: a pipe that filled during a run would hold the reference too.
//   tique_referencia PERIOD_MS THRESHOLD_MS [CPU]   (fractions of a millisecond allowed)
#include <sched.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

namespace {

volatile std::sig_atomic_t parar = 0;

double agoraMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: tique_referencia PERIOD_MS THRESHOLD_MS [CPU]\n");
        return 2;
    }
    if (argc == 4) {
        cpu_set_t processadores;
        CPU_ZERO(&processadores);
        CPU_SET(std::atoi(argv[3]), &processadores);
        if (sched_setaffinity(0, sizeof processadores, &processadores) != 0) {
            std::perror("tique_referencia: sched_setaffinity");
            return 1;
        }
    }
    const double periodoMs = std::atof(argv[1]);
    const double limiar = std::atof(argv[2]);
    if (periodoMs <= 0 || limiar <= periodoMs) {
        std::fprintf(stderr, "tique_referencia: the threshold must exceed a positive period\n");
        return 2;
    }
    std::signal(SIGTERM, [](int) { parar = 1; });
    const long periodoNs = long(periodoMs * 1e6);
    const timespec espera{periodoNs / 1000000000L, periodoNs % 1000000000L};
    std::vector<std::pair<double, double>> lacunas;
    lacunas.reserve(1 << 16); // growing it during a run would be a stretch of the reference's own
    std::printf("pronto\n");
    std::fflush(stdout);
    double ultimo = agoraMs();
    while (!parar) {
        nanosleep(&espera, nullptr);
        const double agora = agoraMs();
        if (agora - ultimo > limiar)
            lacunas.emplace_back(ultimo, agora);
        ultimo = agora;
    }
    for (const auto& [de, ate] : lacunas)
        std::printf("%.3f %.3f\n", de, ate);
    return 0;
}
