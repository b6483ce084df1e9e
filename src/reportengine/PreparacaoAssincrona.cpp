/*
 * Runs Relatorio::preparar on a QThread created by the first iniciar call. The worker fills the
 * shared page set and reports progress, completion or failure through signals. cancelar sets the
 * atomic flag the preparation reads and trips the interruptor, so an expression evaluation that is
 * running can stop. The destructor cancels, then waits for the thread before deleting it.
 */
#include "reportengine/PreparacaoAssincrona.h"

#include "reportengine/ErroRelatorio.h"
#include "reportengine/Preparador.h"

namespace zelt {

PreparacaoAssincrona::PreparacaoAssincrona(Relatorio::Instantaneo entrada, QObject* dono)
    : QObject(dono), m_entrada(std::move(entrada)), m_paginas(std::make_shared<PaginasPreparadas>())
{
}

PreparacaoAssincrona::~PreparacaoAssincrona()
{
    cancelar();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void PreparacaoAssincrona::iniciar()
{
    // A second call does nothing, even after the thread has finished, so each object prepares only
    // once.
    if (m_thread)
        return;
    m_thread = QThread::create([this] {
        try {
            Relatorio::preparar(
                m_entrada, *m_paginas, &m_cancelado, [this](int n) { emit paginasProntas(n); },
                &m_interruptor);
            emit concluida();
        } catch (const PreparacaoCancelada&) {
            // the owner asked for it: nothing to report
        } catch (const ErroZelt& e) {
            // Errors raised after a cancel request are dropped, so falhou is emitted only by a
            // preparation that was not cancelled.
            if (!m_cancelado)
                emit falhou(e.mensagem());
        } catch (const std::exception& e) {
            if (!m_cancelado)
                emit falhou(QString::fromUtf8(e.what()));
        }
    });
    m_thread->start();
}

void PreparacaoAssincrona::cancelar()
{
    m_cancelado = true;
    m_interruptor.interromper();
}

bool PreparacaoAssincrona::emAndamento() const
{
    return m_thread && m_thread->isRunning();
}

} // namespace zelt
