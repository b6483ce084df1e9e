#pragma once

#include "tickets/ApiRedmine.h"

#include <QJsonArray>
#include <QList>
#include <QString>

namespace zelt {

// Fixed values of the internal tasks.
constexpr int kProjetoSuporte = 83;
constexpr int kTipoSuporte = 15;
constexpr int kTipoBacklog = 8;
constexpr int kObservadorSuporte = 17;

// A row of the internal task window's lists (ID, DESC and, for projects, ORDEM, PARENT, NIVEL).
struct ItemLista
{
    int id = 0;
    QString desc;
    int ordem = 0;
    int pai = 0;
    int nivel = 0;
};

// Whether the list holds a row with that id.
bool contem(const QList<ItemLista>& lista, int id);

// The "projects" array as rows: each id once, its position, its parent and how deep it sits
// (ancestors found through the list; a parent cycle ends the walk).
QList<ItemLista> lerProjetos(const QJsonArray& projetos);
// The projects of the memberships, indented by three spaces per level, in the projects' order.
QList<ItemLista> projetosDoUsuario(const QList<ItemLista>& projetos, const QJsonArray& memberships);
// (id, "firstname lastname") of the maker's staff users.
QList<ItemLista> lerUsuariosApi(const QJsonArray& usuarios);

// Everything the internal task window lists, read with the staff member's key.
struct ListasTarefa
{
    int usuarioAtual = 0;
    QList<ItemLista> projetos;
    QList<ItemLista> projetosUsuario;
    QList<ItemLista> situacoes;
    QList<ItemLista> tipos;
    QList<ItemLista> usuariosProjeto;
    QList<ItemLista> prioridades;
};
ListasTarefa CarregarListas(const ApiRedmine& api, const QList<ItemLista>& usuariosApi);

} // namespace zelt
