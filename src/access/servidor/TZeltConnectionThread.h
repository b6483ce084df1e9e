#pragma once

#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zelt {

class TZeltConnection;

// The refresh worker of one access-server client: RefreshAccess, then a pause, until asked to
// stop. The client owns it and joins it before any of the client's members go away, so the
// worker never touches a destroyed client. A stop request also cuts the pause short.
class TZeltConnectionThread : public QThread
{
public:
    TZeltConnectionThread(TZeltConnection& cliente, std::chrono::milliseconds intervalo);
    ~TZeltConnectionThread() override;

    void pedirParada();

protected:
    void run() override;

private:
    TZeltConnection& m_cliente;
    const std::chrono::milliseconds m_intervalo;
    std::mutex m_mutex;
    std::condition_variable m_condicao;
    bool m_parar = false;
};

} // namespace zelt
