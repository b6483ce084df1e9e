/*
 * Turns tracker answers into the program's lists. PesquisarTickets gathers every page of a
 * filtered search into ticket records without repeats, and LerTicket reads one issue with its
 * journals and attachments. CarregarListas fills the ListasTarefa choices from projects, the
 * current user's memberships, fixed states and types, the support project's members and the
 * priorities. Each choice list is sorted by description, and any call may raise ErroTicket from
 * ApiRedmine.
 */
#include "tickets/ListasTarefa.h"
#include "tickets/TicketRedmine.h"

#include "tickets/JsonTicket.h"

#include <algorithm>

namespace zelt {

namespace {

void ordenarPorDesc(QList<ItemLista>& lista)
{
    // stable_sort keeps entries with equal descriptions in the order they arrived.
    std::stable_sort(lista.begin(), lista.end(),
                     [](const ItemLista& a, const ItemLista& b) { return a.desc < b.desc; });
}

} // namespace

QList<TicketRedmine> PesquisarTickets(const ApiRedmine& api, const FiltrosTickets& filtros,
                                      int* requisicoes)
{
    const QJsonArray issues =
        api.obterTodos(QStringLiteral("/issues.json"), consultaPesquisa(filtros),
                       QStringLiteral("issues"), QStringLiteral("Pesquisa Tickets"), requisicoes);
    QList<TicketRedmine> lista;
    for (const QJsonValue& v : issues) {
        const QJsonObject issue = objetoJson(v);
        const int id = idJson(issue.value(QStringLiteral("id")));
        // Ids of 0 or less are skipped; the duplicate search is linear, so n issues cost up to
        // about n²/2 comparisons.
        if (id <= 0 || std::any_of(lista.cbegin(), lista.cend(),
                                   [&](const TicketRedmine& t) { return t.id == id; }))
            continue; // a ticket that moved between pages comes once
        TicketRedmine t;
        PreencherTicket(t, issue);
        lista.append(t);
    }
    // Oldest update first; two issues updated in the same second, numbers 12 and 7, come out as 7
    // then 12.
    std::stable_sort(
        lista.begin(), lista.end(), [](const TicketRedmine& a, const TicketRedmine& b) {
            // The tracker counts seconds: tickets of the same second go by number.
            return a.atualizacao != b.atualizacao ? a.atualizacao < b.atualizacao : a.id < b.id;
        });
    return lista;
}

TicketRedmine LerTicket(const ApiRedmine& api, int id)
{
    const QJsonObject o =
        api.obter(QStringLiteral("/issues/%1.json").arg(id),
                  {{QStringLiteral("include"), QStringLiteral("journals,attachments")}},
                  QStringLiteral("Pesquisa Ticket \"%1\"").arg(id));
    TicketRedmine t;
    PreencherTicket(t, objetoJson(o.value(QStringLiteral("issue"))));
    // Marks the record as read in full, unlike the search results.
    t.detalhado = true;
    return t;
}

ListasTarefa CarregarListas(const ApiRedmine& api, const QList<ItemLista>& usuariosApi)
{
    ListasTarefa l;
    // All projects come in, over every page; projetosDoUsuario then narrows them to those in the
    // current user's memberships.
    l.projetos =
        lerProjetos(api.obterTodos(QStringLiteral("/projects.json"), {}, QStringLiteral("projects"),
                                   QStringLiteral("Projetos")));
    const QJsonObject atual =
        objetoJson(api.obter(QStringLiteral("/users/current.json"),
                             {{QStringLiteral("include"), QStringLiteral("memberships,groups")}},
                             QStringLiteral("Projetos"))
                       .value(QStringLiteral("user")));
    l.usuarioAtual = idJson(atual.value(QStringLiteral("id")));
    l.projetosUsuario =
        projetosDoUsuario(l.projetos, listaJson(atual.value(QStringLiteral("memberships"))));
    // States and types are fixed lists here and are not asked of the server.
    l.situacoes = {{1, QStringLiteral("Nova")}, {2, QStringLiteral("Em andamento")}};
    ordenarPorDesc(l.situacoes);
    l.tipos = {{kTipoSuporte, QStringLiteral("Suporte")},
               {kTipoBacklog, QStringLiteral("Backlog")}};
    ordenarPorDesc(l.tipos);
    const QJsonArray membros =
        api.obterTodos(QStringLiteral("/projects/%1/memberships.json").arg(kProjetoSuporte), {},
                       QStringLiteral("memberships"), QStringLiteral("Usuários do Projeto"));
    for (const QJsonValue& v : membros) {
        const QJsonObject m = objetoJson(v);
        // Memberships without a user entry are skipped.
        if (!m.contains(QStringLiteral("user")))
            continue;
        const QJsonObject u = objetoJson(m.value(QStringLiteral("user")));
        const int id = idJson(u.value(QStringLiteral("id")));
        // Only members who are also in usuariosApi are offered, each one once.
        if (contem(usuariosApi, id) && !contem(l.usuariosProjeto, id))
            l.usuariosProjeto.append({id, textoJson(u.value(QStringLiteral("name")))});
    }
    ordenarPorDesc(l.usuariosProjeto);
    const QJsonArray prioridades =
        api.obterTodos(QStringLiteral("/enumerations/issue_priorities.json"), {},
                       QStringLiteral("issue_priorities"), QStringLiteral("Prioridades"));
    for (const QJsonValue& v : prioridades) {
        const QJsonObject p = objetoJson(v);
        const int id = idJson(p.value(QStringLiteral("id")));
        // Ids of 0 or less and repeated ids are dropped.
        if (id > 0 && !contem(l.prioridades, id))
            l.prioridades.append({id, textoJson(p.value(QStringLiteral("name")))});
    }
    ordenarPorDesc(l.prioridades);
    return l;
}

} // namespace zelt
