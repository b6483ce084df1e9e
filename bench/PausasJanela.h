#pragma once

// The window's stalls during a benchmark, told apart from the machine's own.
//
// A timer ticks on the window's thread; every gap between two ticks is kept with its start and
// end. Beside it a reference process (tique_referencia) ticks with the same period and reports
// its own long gaps. On the machines this runs on, an idle process already sees gaps of 50 to
// 90 ms (the host pauses the virtual cores), so the window's raw longest gap says more about
// the host than about the program. The part of a window gap during which the reference was
// ticking normally is the window's own stall; the part it shares with a reference gap was
// imposed on every process. Both figures are reported.

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

namespace zelt::bench {

class PausasJanela
{
public:
    struct Resumo
    {
        double maiorBruta = 0;      // the window's longest gap between ticks
        double maiorReferencia = 0; // the reference process's longest gap meanwhile
        double maiorPropria = 0;    // the longest window gap less what the reference shared
        double brutaDaPropria = 0;  // the raw length of that gap
        double fimDaPropria = 0;    // when that gap ended, in ms from iniciar()
        double cpuDaPropria = 0;    // the window thread's own CPU time within that gap: near the
                                    // gap, the thread was busy; near zero, it was kept waiting
        bool referenciaOk = false;  // false: no reference ran, maiorPropria == maiorBruta
    };

    explicit PausasJanela(int periodoMs = 5) : periodoMs_(periodoMs)
    {
        relogio_.setTimerType(Qt::PreciseTimer);
        relogio_.setInterval(periodoMs);
        QObject::connect(&relogio_, &QTimer::timeout, [this] {
            const double agora = agoraMs();
            const double cpu = cpuDaThreadMs();
            if (agora - ultimo_ > periodoMs_ * 2)
                lacunas_.push_back({ultimo_, agora, cpu - cpuUltimo_});
            maiorBruta_ = std::max(maiorBruta_, agora - ultimo_);
            ultimo_ = agora;
            cpuUltimo_ = cpu;
        });
    }

    void iniciar()
    {
        lacunas_.clear();
        maiorBruta_ = 0;
        referencia_.start(QStringLiteral(ZELT_TIQUE_REFERENCIA),
                          {QString::number(periodoMs_), QString::number(periodoMs_ * 2)});
        referenciaOk_ = referencia_.waitForReadyRead(5000) && referencia_.readLine() == "pronto\n";
        ultimo_ = inicio_ = agoraMs();
        cpuUltimo_ = cpuDaThreadMs();
        relogio_.start();
    }

    Resumo parar()
    {
        relogio_.stop();
        std::vector<std::pair<double, double>> daReferencia;
        Resumo r;
        if (referenciaOk_) {
            referencia_.terminate();
            referencia_.waitForFinished(5000);
            for (const QByteArray& linha : referencia_.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> campos = linha.split(' ');
                if (campos.size() == 2)
                    daReferencia.emplace_back(campos[0].toDouble(), campos[1].toDouble());
            }
            r.referenciaOk = referencia_.exitStatus() == QProcess::NormalExit;
        }
        r.maiorBruta = maiorBruta_;
        for (const auto& [de, ate] : daReferencia)
            r.maiorReferencia = std::max(r.maiorReferencia, ate - de);
        for (const auto& [de, ate, cpu] : lacunas_) {
            double compartilhado = 0;
            for (const auto& [rde, rate] : daReferencia)
                compartilhado += std::max(0.0, std::min(ate, rate) - std::max(de, rde));
            const double propria = (ate - de) - compartilhado;
            if (propria > r.maiorPropria) {
                r.maiorPropria = propria;
                r.brutaDaPropria = ate - de;
                r.fimDaPropria = ate - inicio_;
                r.cpuDaPropria = cpu;
            }
        }
        r.maiorPropria = std::max(r.maiorPropria, r.referenciaOk ? 0.0 : maiorBruta_);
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

    struct Lacuna
    {
        double de, ate, cpu;
    };

    int periodoMs_;
    QTimer relogio_;
    QProcess referencia_;
    bool referenciaOk_ = false;
    double inicio_ = 0;
    double ultimo_ = 0;
    double cpuUltimo_ = 0;
    double maiorBruta_ = 0;
    std::vector<Lacuna> lacunas_;
};

} // namespace zelt::bench
