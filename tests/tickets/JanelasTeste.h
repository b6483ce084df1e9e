#pragma once

// Helpers of the ticket window tests: waiting on the window's thread for its work, and acting
// inside the panel dialogs that run their own modal loop.

#include "tickets/TrabalhoFundo.h"
#include "widgets/TNvPanelForm.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace zelt::teste {

// Processes events until the condition holds or the time is up; whether it held.
inline bool esperarAte(const std::function<bool()>& condicao, int limiteMs = 60000)
{
    QDeadlineTimer prazo(limiteMs);
    while (!condicao()) {
        if (prazo.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline bool esperarTrabalho(const TrabalhoFundo* trabalho, int limiteMs = 60000)
{
    return esperarAte([trabalho] { return !trabalho->ocupado(); }, limiteMs);
}

// Runs `acao` once the panel's dialog is on screen (from inside its modal loop).
inline void quandoVisivel(TNvPanelForm* painel, std::function<void()> acao)
{
    auto* relogio = new QTimer;
    QObject::connect(relogio, &QTimer::timeout, relogio,
                     [painel = QPointer<TNvPanelForm>(painel), relogio, acao] {
                         if (!painel) {
                             relogio->deleteLater();
                             return;
                         }
                         if (painel->Form() && painel->Form()->isVisible()) {
                             relogio->stop();
                             relogio->deleteLater();
                             acao();
                         }
                     });
    relogio->start(20);
}

} // namespace zelt::teste
