/*
 * Turns the tracker's JSON arrays into ItemLista rows for the internal task window's lists.
 * lerProjetos comes first, because projetosDoUsuario takes its result to copy each membership
 * project's name, position and depth. Every reader skips entries without a positive id and repeats
 * of an id already taken, using contem.
 */
#include "tickets/ListasTarefa.h"

#include "tickets/JsonTicket.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace zelt {

QList<ItemLista> lerProjetos(const QJsonArray& projetos)
{
    QList<ItemLista> lista;
    for (int i = 0; i < projetos.size(); ++i) {
        const QJsonObject p = objetoJson(projetos.at(i));
        const int id = idJson(p.value(QStringLiteral("id")));
        if (id <= 0 || contem(lista, id))
            continue;
        ItemLista item;
        item.id = id;
        item.desc = textoJson(p.value(QStringLiteral("name")));
        // ordem is the position in the JSON array, counting skipped entries, so sorting by it
        // restores the tracker's order.
        item.ordem = i;
        item.pai =
            idJson(objetoJson(p.value(QStringLiteral("parent"))).value(QStringLiteral("id")));
        lista.append(item);
    }
    // Depths are computed only after all rows are read, so a parent listed after its child is
    // still found.
    QHash<int, int> paiDe;
    for (const ItemLista& i : lista)
        paiDe.insert(i.id, i.pai);
    for (ItemLista& item : lista) {
        // Walks up the parents, counting steps: with 1 at the top, 2 under 1 and 3 under 2, row 3
        // gets nivel 2. A parent missing from the list ends the walk, and vistos ends a cycle:
        // with 5 and 6 as each other's parent, both get nivel 1.
        QSet<int> vistos{item.id};
        int pai = item.pai;
        while (pai > 0 && paiDe.contains(pai) && !vistos.contains(pai)) {
            vistos.insert(pai);
            ++item.nivel;
            pai = paiDe.value(pai);
        }
    }
    return lista;
}

QList<ItemLista> projetosDoUsuario(const QList<ItemLista>& projetos, const QJsonArray& memberships)
{
    QList<ItemLista> lista;
    for (const QJsonValue& v : memberships) {
        const int id = idJson(
            objetoJson(objetoJson(v).value(QStringLiteral("project"))).value(QStringLiteral("id")));
        if (id <= 0 || contem(lista, id))
            continue;
        ItemLista item;
        item.id = id;
        const auto p = std::find_if(projetos.cbegin(), projetos.cend(),
                                    [id](const ItemLista& x) { return x.id == id; });
        // A membership project absent from projetos keeps empty text, ordem 0 and nivel 0, so it
        // sorts to the top.
        if (p != projetos.cend()) {
            // Three spaces per level, e.g. nivel 2 gives six leading spaces.
            item.desc = QStringLiteral("   ").repeated(p->nivel) + p->desc;
            item.ordem = p->ordem;
            item.nivel = p->nivel;
        }
        lista.append(item);
    }
    // stable_sort keeps the membership order among rows with equal ordem.
    std::stable_sort(lista.begin(), lista.end(),
                     [](const ItemLista& a, const ItemLista& b) { return a.ordem < b.ordem; });
    return lista;
}

QList<ItemLista> lerUsuariosApi(const QJsonArray& usuarios)
{
    QList<ItemLista> lista;
    for (const QJsonValue& v : usuarios) {
        const QJsonObject u = objetoJson(v);
        const int id = idJson(u.value(QStringLiteral("id")));
        if (id <= 0 || contem(lista, id))
            continue;
        // Missing names read as empty, so a user with neither name gives a single space.
        lista.append({id, textoJson(u.value(QStringLiteral("firstname"))) + QLatin1Char(' ') +
                              textoJson(u.value(QStringLiteral("lastname")))});
    }
    // Rows come out ordered by id, not by name.
    std::sort(lista.begin(), lista.end(),
              [](const ItemLista& a, const ItemLista& b) { return a.id < b.id; });
    return lista;
}

bool contem(const QList<ItemLista>& lista, int id)
{
    return std::any_of(lista.cbegin(), lista.cend(),
                       [id](const ItemLista& i) { return i.id == id; });
}

} // namespace zelt
