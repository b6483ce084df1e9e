// A reference for the window benchmarks: a process of its own, held on one processor, that sleeps
// a fixed period in a loop and prints every gap longer than the threshold as "start end"
// (CLOCK_MONOTONIC, ms), until it is terminated. A gap it shares with the window's thread on the
// same processor was imposed by the machine (the host pausing that virtual processor), not by the
// program measured.
//
// The host also slows a processor without pausing it: then a sleeper still wakes on time, while
// a few microseconds of work take milliseconds, and the guest counts them as the running thread's
// CPU time and samples. So at every tick it also does a fixed piece of arithmetic (about 50 us
// here, measured at start) and prints the piece as a gap when it took longer than
// kLimiarPecaMs: the processor was not the guest's for that long.
//   tique_referencia PERIOD_MS THRESHOLD_MS [CPU]
#include <sched.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

volatile std::sig_atomic_t parar = 0;
volatile double sumidouro = 0;

// Longer than the guest's own doing can make a 50 us piece: the reference, a sleeper, wins the
// processor back from busy threads within a scheduler's slice or two (1.5 ms each on two
// processors).
constexpr double kLimiarPecaMs = 5.0;

void peca(long voltas)
{
    double x = 0;
    for (long i = 0; i < voltas; ++i)
        x += double(i) * 0.5;
    sumidouro = x;
}

// A stretch the reference could not run (or ran far too slowly), for the meter.
void informar(double de, double ate)
{
    std::printf("%.3f %.3f\n", de, ate);
    std::fflush(stdout);
}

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
    // About 50 us of arithmetic: the number of turns from the best of a few tries.
    long voltas = 10000;
    double melhor = 1e9;
    for (int i = 0; i < 50; ++i) {
        const double de = agoraMs();
        peca(voltas);
        melhor = std::min(melhor, agoraMs() - de);
    }
    voltas = std::max(1000L, long(double(voltas) * 0.05 / std::max(melhor, 1e-3)));
    std::printf("pronto\n");
    std::fflush(stdout);
    double ultimo = agoraMs();
    while (!parar) {
        nanosleep(&espera, nullptr);
        const double agora = agoraMs();
        if (agora - ultimo > limiar)
            informar(ultimo, agora);
        peca(voltas);
        ultimo = agoraMs();
        if (ultimo - agora > kLimiarPecaMs)
            informar(agora, ultimo);
    }
    return 0;
}
