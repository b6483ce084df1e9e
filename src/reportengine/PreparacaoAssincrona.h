#pragma once

#include "reportengine/PaginasPreparadas.h"
#include "reportengine/Preparador.h"
#include "reportengine/Relatorio.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

namespace zelt {

// Prepares a report on a thread of its own so that the window keeps answering. The pages are
// readable while they are added (paginas()); the signals arrive on the object's thread.
// Destroying the object cancels a preparation still running and waits for its thread.
class PreparacaoAssincrona : public QObject
{
    Q_OBJECT

public:
    explicit PreparacaoAssincrona(Relatorio::Instantaneo entrada, QObject* dono = nullptr);
    ~PreparacaoAssincrona() override;

    void iniciar();
    void cancelar();
    bool emAndamento() const;
    std::shared_ptr<PaginasPreparadas> paginas() const { return m_paginas; }

signals:
    void paginasProntas(int quantidade);
    void concluida();
    void falhou(const QString& mensagem);

private:
    Relatorio::Instantaneo m_entrada;
    std::shared_ptr<PaginasPreparadas> m_paginas;
    std::atomic<bool> m_cancelado{false};
    InterruptorPreparacao m_interruptor;
    QThread* m_thread = nullptr;
};

} // namespace zelt
