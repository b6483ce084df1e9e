#pragma once

// Samples of one thread's running time: the kernel's CPU clock, once per millisecond the thread
// runs. A sample is taken only while the thread runs on a processor that runs. The thread's
// own CPU clock, on a virtual machine, goes on while the host holds the processor, so a gap
// the host imposed can look busy; a long pause of the host takes one sample at most. The host
// also holds a processor for a few milliseconds at a time, over and over, and the sample due in
// such a hold is taken as soon as it ends: a thread that works through many of them gathers about
// a sample per hold. So the count of samples in a stretch is an upper bound of how long the
// thread's code ran in it (to a millisecond).

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace zelt::bench {

class AmostrasDaThread
{
public:
    static constexpr double kPeriodoMs = 1.0;

    AmostrasDaThread() = default;
    AmostrasDaThread(const AmostrasDaThread&) = delete;
    AmostrasDaThread& operator=(const AmostrasDaThread&) = delete;
    ~AmostrasDaThread() { fechar(); }

    // Starts sampling the calling thread; false when the kernel does not allow it.
    bool iniciar()
    {
        fechar();
        perf_event_attr a{};
        a.size = sizeof a;
        a.type = PERF_TYPE_SOFTWARE;
        a.config = PERF_COUNT_SW_CPU_CLOCK;
        a.sample_period = uint64_t(kPeriodoMs * 1e6);
        a.sample_type = PERF_SAMPLE_TIME;
        a.use_clockid = 1;
        a.clockid = CLOCK_MONOTONIC; // the clock of the stall meter's ticks
        a.exclude_hv = 1;
        // Kernel time too where allowed (the window's system calls are its work); user time
        // alone is what an unprivileged process may sample.
        for (int soUsuario = 0; soUsuario <= 1 && fd_ < 0; ++soUsuario) {
            a.exclude_kernel = uint64_t(soUsuario);
            fd_ = int(syscall(SYS_perf_event_open, &a, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
        }
        if (fd_ < 0)
            return false;
        tamanho_ = size_t(sysconf(_SC_PAGESIZE)) * (1 + kPaginas);
        mapa_ = mmap(nullptr, tamanho_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (mapa_ == MAP_FAILED) {
            mapa_ = nullptr;
            fechar();
            return false;
        }
        return true;
    }

    // The times (ms, monotonic clock) of the samples since iniciar(), in order; perdidas gets
    // the samples the buffer could not hold (half a minute of running time fits).
    std::vector<double> parar(uint64_t& perdidas)
    {
        std::vector<double> tempos;
        perdidas = 0;
        if (!mapa_)
            return tempos;
        ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
        const auto* pagina = static_cast<const perf_event_mmap_page*>(mapa_);
        const uint64_t cabeca = __atomic_load_n(&pagina->data_head, __ATOMIC_ACQUIRE);
        const auto* dados = static_cast<const unsigned char*>(mapa_) + pagina->data_offset;
        const uint64_t tamanhoDados = pagina->data_size;
        for (uint64_t pos = pagina->data_tail; pos < cabeca;) {
            perf_event_header cabecalho{};
            copiar(dados, tamanhoDados, pos, &cabecalho, sizeof cabecalho);
            if (cabecalho.size == 0)
                break;
            if (cabecalho.type == PERF_RECORD_SAMPLE) {
                uint64_t ns = 0;
                copiar(dados, tamanhoDados, pos + sizeof cabecalho, &ns, sizeof ns);
                tempos.push_back(double(ns) / 1e6);
            } else if (cabecalho.type == PERF_RECORD_LOST) {
                uint64_t idEPerdidas[2] = {0, 0};
                copiar(dados, tamanhoDados, pos + sizeof cabecalho, idEPerdidas,
                       sizeof idEPerdidas);
                perdidas += idEPerdidas[1];
            }
            pos += cabecalho.size;
        }
        fechar();
        return tempos;
    }

private:
    static constexpr size_t kPaginas = 128; // a power of two, as the kernel asks

    // Records may wrap around the end of the ring.
    static void copiar(const unsigned char* dados, uint64_t tamanho, uint64_t pos, void* destino,
                       size_t n)
    {
        auto* d = static_cast<unsigned char*>(destino);
        for (size_t i = 0; i < n; ++i)
            d[i] = dados[(pos + i) % tamanho];
    }

    void fechar()
    {
        if (mapa_)
            munmap(mapa_, tamanho_);
        mapa_ = nullptr;
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
    void* mapa_ = nullptr;
    size_t tamanho_ = 0;
};

} // namespace zelt::bench
