// A reference for the window benchmarks: a process of its own, held on one processor, that sleeps
// a fixed period in a loop and prints every gap longer than the threshold as "start end"
// (CLOCK_MONOTONIC, ms), until it is terminated. A gap it shares with the window's thread on the
// same processor was imposed by the machine (the host pausing that virtual processor), not by the
// program measured.
//   tique_referencia PERIOD_MS THRESHOLD_MS [CPU]
#include <sched.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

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
    const long periodo = std::atol(argv[1]);
    const double limiar = std::atof(argv[2]);
    std::signal(SIGTERM, [](int) { parar = 1; });
    const timespec espera{periodo / 1000, (periodo % 1000) * 1000000};
    std::printf("pronto\n");
    std::fflush(stdout);
    double ultimo = agoraMs();
    while (!parar) {
        nanosleep(&espera, nullptr);
        const double agora = agoraMs();
        if (agora - ultimo > limiar) {
            std::printf("%.3f %.3f\n", ultimo, agora);
            std::fflush(stdout);
        }
        ultimo = agora;
    }
    return 0;
}
