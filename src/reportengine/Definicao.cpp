/*
 * Name and type lookups over the definition's vectors. Each one scans its vector in order and
 * returns a pointer to the first match, or null when nothing matches. The const overloads reuse
 * the non-const search through const_cast. DefinicaoRelatorio::banda checks the pages in order, so
 * the first page holding that band name wins.
 */
#include "reportengine/Definicao.h"

namespace zelt {

// Only the first band of a given type is reachable here; a later band of the same type is never
// returned.
const BandaRelatorio* PaginaRelatorio::banda(TipoBanda tipo) const
{
    for (const BandaRelatorio& b : bandas) {
        if (b.tipo == tipo)
            return &b;
    }
    return nullptr;
}

// The pointer refers to storage inside the std::vector, so adding or removing bands invalidates
// it.
BandaRelatorio* PaginaRelatorio::bandaPorNome(const QString& nome)
{
    for (BandaRelatorio& b : bandas) {
        if (b.nome == nome)
            return &b;
    }
    return nullptr;
}

const BandaRelatorio* PaginaRelatorio::bandaPorNome(const QString& nome) const
{
    return const_cast<PaginaRelatorio*>(this)->bandaPorNome(nome);
}

ControleDialogo* PaginaDialogo::controle(const QString& nome)
{
    for (ControleDialogo& c : controles) {
        if (c.nome == nome)
            return &c;
    }
    return nullptr;
}

const ControleDialogo* PaginaDialogo::controle(const QString& nome) const
{
    return const_cast<PaginaDialogo*>(this)->controle(nome);
}

PaginaDialogo* DefinicaoRelatorio::dialogo(const QString& nome)
{
    for (PaginaDialogo& d : dialogos) {
        if (d.nome == nome)
            return &d;
    }
    return nullptr;
}

const PaginaDialogo* DefinicaoRelatorio::dialogo(const QString& nome) const
{
    return const_cast<DefinicaoRelatorio*>(this)->dialogo(nome);
}

const BandaRelatorio* DefinicaoRelatorio::banda(const QString& nome) const
{
    for (const PaginaRelatorio& p : paginas) {
        if (const BandaRelatorio* b = p.bandaPorNome(nome))
            return b;
    }
    return nullptr;
}

} // namespace zelt
