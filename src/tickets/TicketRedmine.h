#pragma once

#include "tickets/ApiRedmine.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace zelt {

struct NotaTicket
{
    int id = 0;
    int usuarioId = 0;
    QString usuarioNome;
    QString descricao;
    QDateTime criacao;
};

struct AnexoTicket
{
    int id = 0;
    QString nome;
    QString url;
};

// One ticket as the search window shows it (a row of cdsRedmine with its nested lists).
struct TicketRedmine
{
    int id = 0;
    int projetoId = 0, tipoId = 0, statusId = 0, prioridadeId = 0, autorId = 0, atribuidoId = 0;
    QString projetoDesc, tipoDesc, statusDesc, prioridadeDesc, autorDesc, atribuidoDesc;
    QString titulo;
    QString descricao;
    QDate dataInicio;
    QDateTime criacao;
    QDateTime atualizacao;
    int cfChaveId = 0, cfUsuarioId = 0, cfEmailId = 0, cfSistemaId = 0;
    QString cfChaveDesc, cfUsuarioDesc, cfEmailDesc, cfSistemaDesc;
    QList<NotaTicket> notas;
    QList<AnexoTicket> anexos;
    bool detalhado = false; // journals and attachments read
};

// A tracker timestamp ("2024-03-05T14:07:09Z" or "2024-03-05") as local time: a "Z" time is
// UTC and is converted. Anything else gives an invalid value.
QDateTime LerDataRedmine(const QString& texto);

// Copies an "issue" object into the ticket: fields, custom fields 4 to 7, the notes that are
// not blank and the attachments other than the screenshot, each once by id. The screenshot
// reference is taken out of the description.
void PreencherTicket(TicketRedmine& ticket, const QJsonObject& issue);

struct FiltrosTickets
{
    QString empresa;
    QString usuario;
    int ticket = 0;
    bool porDescricao = false;
    QString texto;
    QDate criacaoInicial;
    QDate criacaoFinal;
    QString situacao; // empty: every status
};

// The search's query, in the order the filters are read.
ConsultaHttp consultaPesquisa(const FiltrosTickets& filtros);

// Every ticket that matches (all pages), ordered by the date of the last update, oldest first.
QList<TicketRedmine> PesquisarTickets(const ApiRedmine& api, const FiltrosTickets& filtros,
                                      int* requisicoes = nullptr);
// One ticket with its notes and attachments.
TicketRedmine LerTicket(const ApiRedmine& api, int id);

// The statuses of the search's list, in its order: caption and value (empty for "Todas").
QList<QPair<QString, QString>> situacoesPesquisa();

} // namespace zelt
