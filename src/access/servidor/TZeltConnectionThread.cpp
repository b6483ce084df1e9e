/*
 * Runs the client's RefreshAccess in a loop on its own thread. The first call is immediate, and
 * each later pause of m_intervalo ends early when pedirParada sets m_parar and signals the
 * condition. The destructor stops the thread and joins it.
 */
#include "access/servidor/TZeltConnectionThread.h"

#include "access/servidor/TZeltConnection.h"

namespace zelt {

TZeltConnectionThread::TZeltConnectionThread(TZeltConnection& cliente,
                                             std::chrono::milliseconds intervalo)
    : m_cliente(cliente), m_intervalo(intervalo)
{
    setObjectName(QStringLiteral("TZeltConnectionThread"));
}

TZeltConnectionThread::~TZeltConnectionThread()
{
    pedirParada();
    wait();
}

void TZeltConnectionThread::pedirParada()
{
    {
        const std::lock_guard trava(m_mutex);
        m_parar = true;
    }
    m_condicao.notify_all();
}

void TZeltConnectionThread::run()
{
    for (;;) {
        {
            const std::lock_guard trava(m_mutex);
            if (m_parar)
                return;
        }
        m_cliente.RefreshAccess();
        std::unique_lock trava(m_mutex);
        // The predicate also catches a stop requested during RefreshAccess, before this wait
        // began.
        if (m_condicao.wait_for(trava, m_intervalo, [this] { return m_parar; }))
            return;
    }
}

} // namespace zelt
