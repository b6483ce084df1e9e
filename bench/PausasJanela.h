#pragma once

// The window's stalls during a benchmark, told apart from the machine's own.
//
// A timer ticks on the window's thread; every gap between two ticks is kept with its start, its
// end and the processor the thread ran on before and after it. Beside it one reference process
// per processor (tique_referencia, held on that processor) sleeps 1 ms at a time and reports the
// gaps it could not run for. On the machines this runs on, an idle process already sees gaps of
// 50 to 160 ms, and many of a few milliseconds: the host holds one virtual processor at a time,
// and every process on it stops at the same moment while the other processor runs on. So the
// window's raw longest gap says more about the host than about the program. The part of a window
// gap that the reference on the window thread's processor shared was imposed by the host; what is
// left is the window's own stall. Both are reported, with the window thread's CPU time within its
// own longest gap.

#include "AmostrasDaThread.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

namespace zelt::bench {

class PausasJanela
{
public:
    struct Resumo
    {
        double maiorBruta = 0;      // the window's longest gap between ticks
        double maiorReferencia = 0; // the reference processes' longest gap meanwhile
        double maiorPropria = 0;    // the longest window gap less what the host took (the gap
                                    // of the reference on the window thread's processor)
        double brutaDaPropria = 0;  // the raw length of that gap
        double fimDaPropria = 0;    // when that gap ended, in ms from iniciar()
        double cpuDaPropria = 0;    // the window thread's own CPU time within that gap: near the
                                    // gap, the thread was busy; near zero, it was kept waiting
        double filaDaPropria = -1;  // the time the window's thread waited for a processor within
                                    // that gap (runnable, not running); the rest of the gap, less
                                    // the CPU time, it was blocked; -1: not available
        double maiorOcupada = 0;    // the most CPU time the window's thread was charged within
                                    // one gap; the guest charges a hold of the host to the
                                    // thread that was running, so it counts those holds too
        bool referenciaOk = false;  // false: a reference did not run, maiorPropria == maiorBruta
        double maiorAmostrada = -1; // the most the window thread's code ran within one gap,
                                    // from samples of its running time (AmostrasDaThread), an
                                    // upper bound; -1: not available
    };

    // The reference's period and the shortest gap it reports (see tique_referencia.cpp): fine
    // enough for the host's short holds, above what the guest's scheduler makes a sleeper wait.
    static constexpr double kPeriodoReferenciaMs = 1.0;
    static constexpr double kLimiarReferenciaMs = 3.0;

    explicit PausasJanela(int periodoMs = 5) : periodoMs_(periodoMs)
    {
        relogio_.setTimerType(Qt::PreciseTimer);
        relogio_.setInterval(periodoMs);
        QObject::connect(&relogio_, &QTimer::timeout, [this] {
            const double agora = agoraMs();
            const double cpu = cpuDaThreadMs();
            const double fila = filaDaThreadMs();
            const int processador = sched_getcpu();
            if (agora - ultimo_ > periodoMs_ * 2)
                lacunas_.push_back({ultimo_, agora, cpu - cpuUltimo_,
                                    fila < 0 || filaUltima_ < 0 ? -1.0 : fila - filaUltima_,
                                    processadorUltimo_, processador});
            maiorBruta_ = std::max(maiorBruta_, agora - ultimo_);
            ultimo_ = agora;
            cpuUltimo_ = cpu;
            filaUltima_ = fila;
            processadorUltimo_ = processador;
        });
    }

    ~PausasJanela()
    {
        if (schedstat_ >= 0)
            close(schedstat_);
    }
    PausasJanela(const PausasJanela&) = delete;
    PausasJanela& operator=(const PausasJanela&) = delete;

    void iniciar()
    {
        lacunas_.clear();
        maiorBruta_ = 0;
        referencias_.clear();
        referenciaOk_ = true;
        const long processadores = sysconf(_SC_NPROCESSORS_ONLN);
        for (long p = 0; p < processadores; ++p) {
            auto referencia = std::make_unique<QProcess>();
            referencia->start(QStringLiteral(ZELT_TIQUE_REFERENCIA),
                              {QString::number(kPeriodoReferenciaMs),
                               QString::number(kLimiarReferenciaMs), QString::number(p)});
            referenciaOk_ = referenciaOk_ && referencia->waitForReadyRead(5000) &&
                            referencia->readLine() == "pronto\n";
            referencias_.push_back(std::move(referencia));
        }
        amostragemOk_ = amostras_.iniciar();
        // The window's thread: this one. Kept open, read again at every tick.
        if (schedstat_ < 0)
            schedstat_ = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        ultimo_ = inicio_ = agoraMs();
        cpuUltimo_ = cpuDaThreadMs();
        filaUltima_ = filaDaThreadMs();
        processadorUltimo_ = sched_getcpu();
        relogio_.start();
    }

    Resumo parar()
    {
        relogio_.stop();
        uint64_t perdidas = 0;
        const std::vector<double> amostras = amostras_.parar(perdidas);
        // The gaps of the reference held on each processor.
        std::vector<std::vector<std::pair<double, double>>> daReferencia(referencias_.size());
        Resumo r;
        r.referenciaOk = referenciaOk_;
        r.maiorAmostrada = amostragemOk_ && perdidas == 0 ? 0 : -1;
        for (size_t p = 0; p < referencias_.size(); ++p) {
            QProcess& referencia = *referencias_[p];
            referencia.terminate();
            referencia.waitForFinished(5000);
            r.referenciaOk = r.referenciaOk && referencia.exitStatus() == QProcess::NormalExit;
            for (const QByteArray& linha : referencia.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> campos = linha.split(' ');
                if (campos.size() == 2)
                    daReferencia[p].emplace_back(campos[0].toDouble(), campos[1].toDouble());
            }
        }
        r.maiorBruta = maiorBruta_;
        for (const auto& lacunas : daReferencia)
            for (const auto& [de, ate] : lacunas)
                r.maiorReferencia = std::max(r.maiorReferencia, ate - de);
        // How much of [de, ate] the reference on processor p spent in a gap of its own.
        const auto compartilhadoCom = [&daReferencia](int p, double de, double ate) {
            double tempo = 0;
            if (p >= 0 && size_t(p) < daReferencia.size())
                for (const auto& [rde, rate] : daReferencia[size_t(p)])
                    tempo += std::max(0.0, std::min(ate, rate) - std::max(de, rde));
            return tempo;
        };
        for (const Lacuna& l : lacunas_) {
            const auto [de, ate, cpu, fila, processadorAntes, processadorDepois] = l;
            // The thread's timer waited on the processor it slept on; it may have woken on
            // another. A pause of either delayed it.
            const double compartilhado =
                r.referenciaOk ? std::max(compartilhadoCom(processadorAntes, de, ate),
                                          compartilhadoCom(processadorDepois, de, ate))
                               : 0.0;
            const double propria = (ate - de) - compartilhado;
            r.maiorOcupada = std::max(r.maiorOcupada, cpu);
            if (amostragemOk_ && perdidas == 0) {
                const auto primeira = std::lower_bound(amostras.begin(), amostras.end(), de);
                const auto depois = std::upper_bound(primeira, amostras.end(), ate);
                r.maiorAmostrada = std::max(r.maiorAmostrada, double(depois - primeira) *
                                                                  AmostrasDaThread::kPeriodoMs);
            }
            if (propria > r.maiorPropria) {
                r.maiorPropria = propria;
                r.brutaDaPropria = ate - de;
                r.fimDaPropria = ate - inicio_;
                r.cpuDaPropria = cpu;
                r.filaDaPropria = fila;
            }
        }
        return r;
    }

private:
    static double agoraMs()
    {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

    static double cpuDaThreadMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

    // The thread's time spent runnable but not running, from the kernel's scheduler statistics
    // (its second field, in ns); -1 when they cannot be read.
    double filaDaThreadMs() const
    {
        char texto[96];
        const ssize_t lido = schedstat_ < 0 ? -1 : pread(schedstat_, texto, sizeof texto - 1, 0);
        if (lido <= 0)
            return -1;
        texto[lido] = '\0';
        unsigned long long rodando = 0, esperando = 0;
        if (std::sscanf(texto, "%llu %llu", &rodando, &esperando) != 2)
            return -1;
        return double(esperando) / 1e6;
    }

    struct Lacuna
    {
        double de, ate, cpu, fila;
        int processadorAntes, processadorDepois;
    };

    int periodoMs_;
    QTimer relogio_;
    std::vector<std::unique_ptr<QProcess>> referencias_;
    bool referenciaOk_ = false;
    AmostrasDaThread amostras_;
    bool amostragemOk_ = false;
    double inicio_ = 0;
    double ultimo_ = 0;
    double cpuUltimo_ = 0;
    double filaUltima_ = -1;
    int schedstat_ = -1;
    int processadorUltimo_ = -1;
    double maiorBruta_ = 0;
    std::vector<Lacuna> lacunas_;
};

} // namespace zelt::bench
