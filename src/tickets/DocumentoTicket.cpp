/*
 * Builds the tracker's JSON request bodies by hand, along with the plain-text descriptions of
 * customer tickets and internal tasks. The anonymous helpers produce "name":value fragments and
 * the uploads array. montarDocumentoIssue, montarDocumentoNota and montarDocumentoAnexos wrap
 * these in {"issue":{...}}, and every string value goes through literalJson so it arrives quoted
 * and escaped. The descriptions join their lines with CR alone, and each may end with a reference
 * to kImagemTela.
 */
#include "tickets/DocumentoTicket.h"

#include "framework/TextoUtil.h"
#include "tickets/JsonTicket.h"

#include <QMimeDatabase>

namespace zelt {

namespace {

// Line separator of the descriptions: a lone carriage return with no line feed.
const QChar CR(13);

QByteArray numero(int n)
{
    return QByteArray::number(n);
}

// Writes "nome":valor where valor is already JSON text; the name itself is not escaped, so only
// literal member names are passed here.
QByteArray membro(const char* nome, const QByteArray& valor)
{
    return QByteArray("\"") + nome + "\":" + valor;
}

// One {token, filename, content_type} object per attachment, in list order, with commas only
// between them; an empty list gives []. The content type is looked up from the file at caminho,
// not from the name sent as filename.
QByteArray listaUploads(const QList<AnexoEnvio>& anexos)
{
    QByteArray lista = "[";
    for (int i = 0; i < anexos.size(); ++i) {
        const AnexoEnvio& a = anexos.at(i);
        if (i > 0)
            lista += ',';
        lista += '{' + membro("token", literalJson(a.token)) + ',' +
                 membro("filename", literalJson(a.nome)) + ',' +
                 membro("content_type", literalJson(tipoConteudo(a.caminho))) + '}';
    }
    return lista + ']';
}

} // namespace

// Members are collected in a list and joined rather than put in a QJsonObject, because QJsonObject
// keeps its keys sorted and this order must stay as written.
QByteArray montarDocumentoIssue(const DocumentoIssue& d)
{
    QList<QByteArray> m;
    m << membro("project_id", numero(d.projeto)) << membro("tracker_id", numero(d.tipo))
      << membro("status_id", numero(d.situacao)) << membro("priority_id", numero(d.prioridade));
    // assigned_to_id is sent whenever atribuidoSempre is set, even as 0; otherwise it is sent only
    // for a positive id.
    if (d.atribuidoSempre || d.atribuido > 0)
        m << membro("assigned_to_id", numero(d.atribuido));
    m << membro("subject", literalJson(d.titulo))
      << membro("description", literalJson(d.descricao));
    // Watchers and custom fields are left out when empty, while uploads is always present, as []
    // when there are no attachments.
    if (!d.observadores.isEmpty()) {
        QList<QByteArray> ids;
        for (int id : d.observadores)
            ids << numero(id);
        m << membro("watcher_user_ids", '[' + ids.join(',') + ']');
    }
    m << membro("uploads", listaUploads(d.anexos));
    if (!d.camposPersonalizados.isEmpty()) {
        QList<QByteArray> campos;
        // Each pair becomes {"id":n,"value":"text"}, so every value is sent as a string.
        for (const auto& [id, valor] : d.camposPersonalizados)
            campos << '{' + membro("id", numero(id)) + ',' + membro("value", literalJson(valor)) +
                          '}';
        m << membro("custom_fields", '[' + campos.join(',') + ']');
    }
    return "{\"issue\":{" + m.join(',') + "}}";
}

QByteArray montarDocumentoNota(const QString& nota)
{
    return "{\"issue\":{" + membro("notes", literalJson(nota)) + "}}";
}

QByteArray montarDocumentoAnexos(const QList<AnexoEnvio>& anexos)
{
    return "{\"issue\":{" + membro("uploads", listaUploads(anexos)) + "}}";
}

QString tipoConteudo(const QString& caminho)
{
    // Built on first use and shared by every later call.
    static const QMimeDatabase banco;
    return banco.mimeTypeForFile(caminho).name();
}

QString NomeAnexo(const QString& caminho)
{
    // lastIndexOf gives -1 for an absent separator, so with neither present barra is -1 and mid(0)
    // keeps the whole text; in "a/b\c.txt" the later backslash wins, leaving "c.txt".
    const qsizetype barra =
        std::max(caminho.lastIndexOf(QLatin1Char('/')), caminho.lastIndexOf(QLatin1Char('\\')));
    QString nome = caminho.mid(barra + 1);
    QString semControle;
    for (const QChar c : nome)
        if (c.unicode() >= 32)
            semControle += c;
    QString resultado;
    // Characters still above 126 after accent removal become spaces, and every space is then
    // dropped, so "meu arquivo.pdf" comes out as "meuarquivo.pdf".
    for (QChar c : RemoverAcentos(semControle)) {
        if (c.unicode() > 126)
            c = QLatin1Char(' ');
        if (c != QLatin1Char(' '))
            resultado += c;
    }
    return resultado;
}

QString DescricaoTicket(const ContextoTicket& c, const QString& texto)
{
    QString d = QStringLiteral("Solicitante: ") + c.nomeSolicitante + CR + CR;
    // The screen block (path, form, program time as dd/MM/yyyy - hh:mm, and version) appears only
    // when the screen path holds more than blanks.
    if (!c.caminhoTela.trimmed().isEmpty())
        d += QStringLiteral("Caminho da Tela: ") + c.caminhoTela + CR +
             QStringLiteral("Formulário: ") + c.formulario + CR +
             QStringLiteral("Versão Sistema: ") +
             c.programaModificado.toString(QStringLiteral("dd/MM/yyyy '-' hh:mm")) +
             QStringLiteral(" - ") + c.versaoPrograma + CR + CR;
    d += texto + CR + CR;
    // The image line has no trailing CR and is always the last part of the description.
    if (c.comImagemTela)
        d += QStringLiteral("Imagem da Tela:") + CR + QStringLiteral("![](") +
             QLatin1String(kImagemTela) + QLatin1Char(')');
    return d;
}

QString DescricaoTarefa(const ContextoTarefa& c, const QString& texto)
{
    QString d;
    if (!c.caminhoTela.trimmed().isEmpty())
        d = QStringLiteral("Caminho da Tela: ") + c.caminhoTela + CR +
            QStringLiteral("Formulário: ") + c.formulario + CR;
    // Only the first three characters of the Firebird version are kept, e.g. "3.0.10" gives "3.0".
    d += QStringLiteral("Banco Dados: ") + c.enderecoBanco + QStringLiteral(" Chave: ") +
         c.chaveSenha + QStringLiteral(" Versão Firebird: ") + c.versaoFirebird.left(3) + CR + CR;
    d += texto;
    // Unlike DescricaoTicket, the image reference also needs a screen path, and it starts with two
    // CRs because texto is appended without any.
    if (c.comImagemTela && !c.caminhoTela.trimmed().isEmpty())
        d += QString(CR) + CR + QStringLiteral("Imagem da Tela:") + CR + QStringLiteral("![](") +
             QLatin1String(kImagemTela) + QLatin1Char(')');
    return d;
}

QString EnderecoBanco(const QString& bancoPrincipal, const QString& ipLocal)
{
    // Lower-casing first lets "LocalHost" match, but it also lower-cases the rest, e.g.
    // "LOCALHOST:/Dados/X.FDB" becomes ipLocal followed by ":/dados/x.fdb".
    QString e = bancoPrincipal.toLower();
    e.replace(QStringLiteral("localhost"), ipLocal);
    return e;
}

} // namespace zelt
