#pragma once

#include "access/servidor/TDatabaseInfo.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace zelt {

class TZeltConnection;

enum class ResultadoModal
{
    OK,
    Cancel
};

// What the database selection dialog gives back: OK or Cancel (also the close button) and the
// index of the selected item, -1 when none.
struct EscolhaSelecao
{
    ResultadoModal resultado = ResultadoModal::Cancel;
    int indice = -1;
};

// The dialog itself: shows the items (descriptions, in order) with the given one preselected
// (-1: none) and returns the operator's choice. The window layer installs it.
using DialogoSelecaoBanco =
    std::function<EscolhaSelecao(const QStringList& itens, int indicePreselecionado)>;

// Data side of the database selection: the entries of one kind of every company of a client,
// company by company in the server's order, the very first preselected; and the rule that only
// OK with an item selected changes the client's current database.
class SelecaoBanco
{
public:
    SelecaoBanco(const TZeltConnection& cliente, TDatabaseKind kind);

    const TDatabaseInfoArray& entradas() const { return m_entradas; }
    QStringList itens() const;
    int indicePreselecionado() const { return m_entradas.isEmpty() ? -1 : 0; }

    // Applies the dialog's outcome to the client and returns the modal result.
    ResultadoModal concluir(TZeltConnection& cliente, const EscolhaSelecao& escolha) const;

private:
    TDatabaseInfoArray m_entradas;
};

} // namespace zelt
