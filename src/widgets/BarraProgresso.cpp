#include "widgets/BarraProgresso.h"

namespace zelt {

void BarraProgresso::definirValor(int valor)
{
    // What setValue ignores (the same value, one outside a set range) schedules no paint either.
    const bool foraDaFaixa =
        (valor < minimum() || valor > maximum()) && (minimum() != 0 || maximum() != 0);
    if (valor == value() || foraDaFaixa)
        return;
    // With updates off, setValue only stores the value and signals it; turning them back on
    // schedules an ordinary update of the bar.
    const bool ativas = updatesEnabled();
    setUpdatesEnabled(false);
    setValue(valor);
    setUpdatesEnabled(ativas);
}

} // namespace zelt
