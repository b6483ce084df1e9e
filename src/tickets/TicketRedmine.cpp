/*
 * Turns the tracker's JSON for one issue into a TicketRedmine and builds the search query from the
 * window's filters. PreencherTicket copies the plain fields, reads the nested id/name objects
 * through par, timestamps through LerDataRedmine and four custom fields by id. It then merges
 * journals and attachments into the ticket's lists, skipping ids already held and sorting by id,
 * so filling the same ticket again from a fuller answer adds only what is new. consultaPesquisa
 * turns FiltrosTickets into query pairs, and situacoesPesquisa lists the captions whose values go
 * into FiltrosTickets::situacao.
 */
#include "tickets/TicketRedmine.h"

#include "tickets/DocumentoTicket.h"
#include "tickets/JsonTicket.h"

#include <QTimeZone>

#include <algorithm>

namespace zelt {

namespace {

void par(const QJsonObject& issue, const char* nome, int& id, QString& desc)
{
    // When the key is missing or not an object, id and desc keep what they held, so a fresh ticket
    // without an assignee keeps 0 and an empty name.
    const QJsonValue v = issue.value(QLatin1String(nome));
    if (!v.isObject())
        return;
    id = idJson(v.toObject().value(QStringLiteral("id")));
    desc = textoJson(v.toObject().value(QStringLiteral("name")));
}

QString semImagemTela(QString descricao)
{
    // Only the first block made of the caption, one line ending and the Markdown image of
    // kImagemTela is cut, trying CRLF, then LF, then CR; a reference with other spacing stays in
    // the text.
    const QString marca = QStringLiteral("![](") + QLatin1String(kImagemTela) + QLatin1Char(')');
    for (const char* fim : {"\r\n", "\n", "\r"}) {
        const QString alvo = QStringLiteral("Imagem da Tela:") + QLatin1String(fim) + marca;
        const qsizetype i = descricao.indexOf(alvo);
        if (i >= 0) {
            descricao.remove(i, alvo.size());
            break;
        }
    }
    return descricao.trimmed();
}

} // namespace

QDateTime LerDataRedmine(const QString& texto)
{
    const QString t = texto.trimmed();
    // Under ten characters is invalid; exactly ten is a date alone at local midnight; 11 to 18 is
    // rejected because the time needs eight characters from position 11, as in "14:07:09".
    if (t.size() < 10)
        return {};
    const QDate dia = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!dia.isValid())
        return {};
    if (t.size() <= 10)
        return QDateTime(dia, QTime(0, 0));
    if (t.size() < 19)
        return {};
    const QTime hora = QTime::fromString(t.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!hora.isValid())
        return {};
    // Only a trailing Z marks UTC; any other suffix is ignored and the time is read as local.
    if (t.endsWith(QLatin1Char('Z')))
        return QDateTime(dia, hora, QTimeZone::utc()).toLocalTime();
    return QDateTime(dia, hora);
}

void PreencherTicket(TicketRedmine& t, const QJsonObject& issue)
{
    t.id = idJson(issue.value(QStringLiteral("id")));
    t.titulo = textoJson(issue.value(QStringLiteral("subject")));
    t.descricao = semImagemTela(textoJson(issue.value(QStringLiteral("description"))));
    t.dataInicio = LerDataRedmine(textoJson(issue.value(QStringLiteral("start_date")))).date();
    t.criacao = LerDataRedmine(textoJson(issue.value(QStringLiteral("created_on"))));
    t.atualizacao = LerDataRedmine(textoJson(issue.value(QStringLiteral("updated_on"))));
    par(issue, "project", t.projetoId, t.projetoDesc);
    par(issue, "tracker", t.tipoId, t.tipoDesc);
    par(issue, "status", t.statusId, t.statusDesc);
    par(issue, "priority", t.prioridadeId, t.prioridadeDesc);
    par(issue, "author", t.autorId, t.autorDesc);
    par(issue, "assigned_to", t.atribuidoId, t.atribuidoDesc);
    // Only the ids kCampoEmpresa, kCampoUsuario, kCampoEmail and kCampoSistema are kept, and each
    // stored id is the matched constant, so a field absent from the answer leaves its id at 0.
    for (const QJsonValue& v : listaJson(issue.value(QStringLiteral("custom_fields")))) {
        const QJsonObject cf = objetoJson(v);
        const int id = idJson(cf.value(QStringLiteral("id")));
        const QString valor = textoJson(cf.value(QStringLiteral("value")));
        switch (id) {
        case kCampoEmpresa:
            t.cfChaveId = id;
            t.cfChaveDesc = valor;
            break;
        case kCampoUsuario:
            t.cfUsuarioId = id;
            t.cfUsuarioDesc = valor;
            break;
        case kCampoEmail:
            t.cfEmailId = id;
            t.cfEmailDesc = valor;
            break;
        case kCampoSistema:
            t.cfSistemaId = id;
            t.cfSistemaDesc = valor;
            break;
        default:
            break;
        }
    }
    // detalhado only ever turns true here, so a later answer without these keys does not clear it.
    if (issue.contains(QStringLiteral("journals")) || issue.contains(QStringLiteral("attachments")))
        t.detalhado = true;
    for (const QJsonValue& v : listaJson(issue.value(QStringLiteral("journals")))) {
        const QJsonObject j = objetoJson(v);
        const QString notas = textoJson(j.value(QStringLiteral("notes")));
        const int id = idJson(j.value(QStringLiteral("id")));
        // Blank notes and ids already in t.notas are skipped before the rest of the entry is read.
        if (notas.trimmed().isEmpty() ||
            std::any_of(t.notas.cbegin(), t.notas.cend(),
                        [&](const NotaTicket& n) { return n.id == id; }))
            continue;
        NotaTicket n;
        n.id = id;
        const QJsonObject usuario = objetoJson(j.value(QStringLiteral("user")));
        n.usuarioId = idJson(usuario.value(QStringLiteral("id")));
        n.usuarioNome = textoJson(usuario.value(QStringLiteral("name")));
        n.descricao = notas;
        n.criacao = LerDataRedmine(textoJson(j.value(QStringLiteral("created_on"))));
        t.notas.append(n);
    }
    std::sort(t.notas.begin(), t.notas.end(),
              [](const NotaTicket& a, const NotaTicket& b) { return a.id < b.id; });
    for (const QJsonValue& v : listaJson(issue.value(QStringLiteral("attachments")))) {
        const QJsonObject a = objetoJson(v);
        const QString nome = textoJson(a.value(QStringLiteral("filename")));
        const int id = idJson(a.value(QStringLiteral("id")));
        // The screenshot is matched by its exact file name, the same name whose reference
        // semImagemTela cuts from the description.
        if (nome == QLatin1String(kImagemTela) ||
            std::any_of(t.anexos.cbegin(), t.anexos.cend(),
                        [&](const AnexoTicket& x) { return x.id == id; }))
            continue;
        t.anexos.append({id, nome, textoJson(a.value(QStringLiteral("content_url")))});
    }
    std::sort(t.anexos.begin(), t.anexos.end(),
              [](const AnexoTicket& a, const AnexoTicket& b) { return a.id < b.id; });
}

ConsultaHttp consultaPesquisa(const FiltrosTickets& f)
{
    // empresa and usuario are sent even when empty, always ahead of the optional filters.
    ConsultaHttp c{{QStringLiteral("project_id"), QString::number(kProjetoTickets)},
                   {QStringLiteral("cf_%1").arg(kCampoEmpresa), f.empresa},
                   {QStringLiteral("cf_%1").arg(kCampoUsuario), f.usuario}};
    if (f.ticket > 0)
        c.emplace_back(QStringLiteral("issue_id"), QString::number(f.ticket));
    // The ~ prefix asks for a "contains" match; porDescricao picks which field is searched.
    if (!f.texto.trimmed().isEmpty())
        c.emplace_back(f.porDescricao ? QStringLiteral("description") : QStringLiteral("subject"),
                       QLatin1Char('~') + f.texto);
    // The >< range needs both dates; with only one set, no creation filter is sent.
    if (f.criacaoInicial.isValid() && f.criacaoFinal.isValid())
        c.emplace_back(
            QStringLiteral("created_on"),
            QStringLiteral("><") + f.criacaoInicial.toString(QStringLiteral("yyyy-MM-dd")) +
                QLatin1Char('|') + f.criacaoFinal.toString(QStringLiteral("yyyy-MM-dd")));
    // An empty situacao becomes *, every status.
    c.emplace_back(QStringLiteral("status_id"),
                   f.situacao.isEmpty() ? QStringLiteral("*") : f.situacao);
    return c;
}

QList<QPair<QString, QString>> situacoesPesquisa()
{
    return {{QStringLiteral("Todas"), {}},
            {QStringLiteral("Nova"), QStringLiteral("1")},
            {QStringLiteral("Em andamento"), QStringLiteral("2")},
            {QStringLiteral("Pendente"), QStringLiteral("7")},
            {QStringLiteral("Resolvida"), QStringLiteral("3")},
            {QStringLiteral("Fechada"), QStringLiteral("5")},
            {QStringLiteral("Rejeitada"), QStringLiteral("6")},
            {QStringLiteral("Pausada"), QStringLiteral("8")}};
}

} // namespace zelt
