#pragma once

#include <QEvent>
#include <QObject>

namespace zelt::teste {

// Counts the events of one type an object receives while installed as its event filter.
struct ContagemEventos : QObject
{
    explicit ContagemEventos(QEvent::Type tipo) : tipo(tipo) {}
    bool eventFilter(QObject*, QEvent* evento) override
    {
        if (evento->type() == tipo)
            ++vezes;
        return false;
    }
    QEvent::Type tipo;
    int vezes = 0;
};

} // namespace zelt::teste
