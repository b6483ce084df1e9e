/*
 * Implements the parameter collections and the templated query. Name lookups in TStringParams,
 * TCriteria and TParams are case-insensitive linear scans that return the first match. SetSQL
 * stores the template, registers its "[NAME]" tokens and redefines Params from its ":NAME"
 * occurrences. BuildSQL substitutes the tokens and splices the enabled criteria, joined by AND,
 * after a WHERE line, then redefines Params from the result. executar runs that statement on the
 * connection, binding each parameter by name; Open keeps the result and ExecSQL returns the
 * affected row count.
 */
#include "data/TNvSQLQuery.h"

#include "data/TCRSQLConnection.h"
#include "framework/Erros.h"

#include <QRegularExpression>
#include <QSqlError>

namespace zelt {

// --- collections ---

QString TStringParam::DisplayName(int indice) const
{
    return Name.isEmpty() ? QStringLiteral("Item %1").arg(indice) : Name;
}

TStringParam* TStringParams::Find(const QString& nome)
{
    for (TStringParam& item : Items)
        if (item.Name.compare(nome, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

const TStringParam* TStringParams::Find(const QString& nome) const
{
    // The const overload reuses the non-const search, which only reads.
    return const_cast<TStringParams*>(this)->Find(nome);
}

TStringParam& TStringParams::Add(const QString& nome, const QString& valor)
{
    Items.append({nome, valor});
    // The reference points into Items, so it stays valid only until Items changes again.
    return Items.last();
}

TCriterionItem::TCriterionItem(const QString& nome, const QString& criterio, bool habilitado)
    : Enabled(habilitado), Criterion(criterio), m_name(nome.trimmed())
{
}

QString TCriterionItem::DisplayName(int indice) const
{
    return m_name.isEmpty() ? QStringLiteral("Item %1").arg(indice) : m_name;
}

TCriterionItem* TCriteria::Find(const QString& nome)
{
    for (TCriterionItem& item : Items)
        if (item.Name().compare(nome, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

const TCriterionItem* TCriteria::Find(const QString& nome) const
{
    return const_cast<TCriteria*>(this)->Find(nome);
}

TCriterionItem& TCriteria::Add(const QString& nome, const QString& criterio, bool habilitado)
{
    Items.append(TCriterionItem(nome, criterio, habilitado));
    return Items.last();
}

TParam* TParams::FindParam(const QString& nome)
{
    for (TParam& item : Items)
        if (item.Name.compare(nome, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

const TParam* TParams::FindParam(const QString& nome) const
{
    return const_cast<TParams*>(this)->FindParam(nome);
}

TParam& TParams::ParamByName(const QString& nome)
{
    if (TParam* achado = FindParam(nome))
        return *achado;
    throw EDatabaseError(QStringLiteral("Parâmetro '%1' não encontrado").arg(nome));
}

const TParam& TParams::ParamByName(const QString& nome) const
{
    return const_cast<TParams*>(this)->ParamByName(nome);
}

// Example: "SELECT * FROM T WHERE A = :id AND B = ':x' -- :y" yields only "id". ":ID" followed
// later by ":id" yields just "ID", because repeats are compared without regard to case.
QStringList TParams::NomesNoTexto(const QString& sql)
{
    QStringList nomes;
    const qsizetype n = sql.size();
    auto identificador = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') { // literals and quoted identifiers hold no parameters
            const qsizetype fim = sql.indexOf(c, i + 1);
            // An unclosed quote ignores the rest of the text.
            i = fim < 0 ? n : fim;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype fim = sql.indexOf(u'\n', i);
            // i lands on the newline, and the loop's ++i steps past it.
            i = fim < 0 ? n : fim;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype fim = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = fim < 0 ? n : fim + 1;
        } else if (c == u':' && i + 1 < n && identificador(sql.at(i + 1))) {
            qsizetype fim = i + 1;
            while (fim < n && identificador(sql.at(fim)))
                ++fim;
            const QString nome = sql.mid(i + 1, fim - i - 1);
            bool repetido = false;
            for (const QString& existente : nomes)
                repetido = repetido || existente.compare(nome, Qt::CaseInsensitive) == 0;
            if (!repetido)
                nomes << nome;
            // The loop's ++i then resumes at the first character after the name.
            i = fim - 1;
        }
    }
    return nomes;
}

void TParams::Definir(const QStringList& nomes)
{
    QList<TParam> novos;
    for (const QString& nome : nomes) {
        const TParam* antigo = FindParam(nome);
        // A value carries over when an old name matches case-insensitively, but the spelling comes
        // from the new list.
        novos.append({nome, antigo ? antigo->Value : QVariant()});
    }
    Items = novos;
}

// --- query ---

namespace {

QStringList dividirLinhas(const QString& texto)
{
    static const QRegularExpression quebra(QStringLiteral("\r\n|\n|\r"));
    // Example: "a\r\nb\n" splits into "a", "b", "" before the trailing empty line is dropped.
    QStringList linhas = texto.split(quebra);
    // A text that ends with a line break does not have an extra empty line.
    if (!linhas.isEmpty() && linhas.last().isEmpty() &&
        (texto.endsWith(u'\n') || texto.endsWith(u'\r')))
        linhas.removeLast();
    return linhas;
}

QString juntar(const QStringList& linhas)
{
    return linhas.join(u'\n');
}

void procurarTokens(const QString& texto, TStringParams& params)
{
    qsizetype inicio = texto.indexOf(u'[');
    while (inicio >= 0) {
        const qsizetype fim = texto.indexOf(u']', inicio + 1);
        if (fim < 0)
            break; // an unclosed "[" is plain text
        const QString nome = texto.mid(inicio + 1, fim - inicio - 1);
        bool existe = false;
        for (const TStringParam& item : params.Items)
            existe = existe || item.Name == nome;
        if (!existe)
            params.Add(nome);
        inicio = texto.indexOf(u'[', fim + 1);
    }
}

QString substituirTokens(QString texto, const TStringParams& params)
{
    for (const TStringParam& item : params.Items)
        texto.replace(u'[' + item.Name + u']', item.Value, Qt::CaseSensitive);
    return texto;
}

int primeiraLinhaCom(const QStringList& linhas, const QString& trecho)
{
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas[i].contains(trecho, Qt::CaseInsensitive))
            return i;
    return -1;
}

QString quebrarAntesDe(QString texto, const QString& trecho)
{
    const qsizetype posicao = texto.indexOf(trecho, 0, Qt::CaseSensitive);
    if (posicao >= 0)
        texto.insert(posicao, QStringLiteral("\r\n"));
    return texto;
}

} // namespace

TNvSQLQuery::TNvSQLQuery(QObject* dono) : QObject(dono)
{
}

TNvSQLQuery::~TNvSQLQuery() = default;

void TNvSQLQuery::SetSQL(const QStringList& linhas)
{
    // The open result is discarded only when the text really changes.
    if (juntar(linhas) != juntar(m_sql))
        Close();
    m_sql = linhas;
    // StringParams values are lost here; the scan re-adds every name with an empty value.
    m_stringParams.Clear();
    ScanStringParams();
    m_params.Definir(TParams::NomesNoTexto(juntar(m_sql)));
}

void TNvSQLQuery::SetSQL(const QString& texto)
{
    SetSQL(dividirLinhas(texto));
}

void TNvSQLQuery::SetCriteria(const TCriteria& criterios)
{
    m_criteria = criterios;
}

void TNvSQLQuery::ScanStringParams()
{
    procurarTokens(juntar(m_sql), m_stringParams);
    // Criteria texts are scanned too, so tokens used only inside a condition are registered.
    for (const TCriterionItem& criterio : m_criteria.Items)
        procurarTokens(criterio.Criterion, m_stringParams);
}

TCriteria TNvSQLQuery::EnabledCriteria() const
{
    TCriteria habilitados;
    for (const TCriterionItem& criterio : m_criteria.Items)
        if (criterio.Enabled)
            habilitados.Items.append(criterio);
    return habilitados;
}

void TNvSQLQuery::BuildSQL()
{
    ScanStringParams();
    const TCriteria habilitados = EnabledCriteria();
    // This first substitution lets tokens produce the GROUP BY, ORDER BY and WHERE words searched
    // for below.
    QString texto = substituirTokens(juntar(m_sql), m_stringParams);

    if (habilitados.Count() > 0) {
        texto = quebrarAntesDe(texto, QStringLiteral("GROUP BY"));
        texto = quebrarAntesDe(texto, QStringLiteral("ORDER BY"));

        static const QString marcador = QStringLiteral("\u00B4WHERE\u00B4");
        QStringList linhas;
        int insercao = 0;
        // The marker (WHERE between acute accents) picks the spot. It gets its own line, criteria
        // go right after that line, and the marker becomes a plain WHERE.
        if (texto.contains(marcador, Qt::CaseSensitive)) {
            texto = quebrarAntesDe(texto, marcador);
            linhas = dividirLinhas(texto);
            insercao = primeiraLinhaCom(linhas, marcador) + 1;
            for (QString& linha : linhas)
                linha.replace(marcador, QStringLiteral("WHERE"), Qt::CaseInsensitive);
        } else if (texto.contains(QStringLiteral("WHERE"), Qt::CaseSensitive)) {
            linhas = dividirLinhas(texto);
            insercao = primeiraLinhaCom(linhas, QStringLiteral("WHERE")) + 1;
        } else {
            linhas = dividirLinhas(texto);
            int alvo = primeiraLinhaCom(linhas, QStringLiteral("GROUP BY"));
            if (alvo < 0)
                alvo = primeiraLinhaCom(linhas, QStringLiteral("ORDER BY"));
            if (alvo < 0)
                alvo = int(linhas.size());
            linhas.insert(alvo, QStringLiteral("WHERE"));
            insercao = alvo + 1;
        }
        // Example: criteria "X = 1" and "Y = 2" become "       X = 1 AND " and "       Y = 2" on
        // consecutive lines.
        for (int i = 0; i < habilitados.Count(); ++i) {
            QString linha = QStringLiteral("       ") + habilitados.Items[i].Criterion;
            if (i < habilitados.Count() - 1)
                linha += QStringLiteral(" AND ");
            linhas.insert(insercao + i, linha);
        }
        // Substituted again for the tokens that came in with the criteria.
        texto = substituirTokens(juntar(linhas), m_stringParams);
    }
    // Re-splitting and joining turns every line break, including the inserted "\r\n", into "\n".
    m_textoExecutavel = juntar(dividirLinhas(texto));
    // Params now follow the executable text, so criterion parameters appear; Definir keeps the
    // values already set.
    m_params.Definir(TParams::NomesNoTexto(m_textoExecutavel));
}

void TNvSQLQuery::SetSQLConnection(TCRSQLConnection* conexao)
{
    // Switching to another connection drops the current result.
    if (conexao != m_conexao)
        Close();
    m_conexao = conexao;
}

QSqlQuery TNvSQLQuery::executar(bool forwardOnly)
{
    // With criteria present, the text that runs is the one left by the last explicit BuildSQL.
    if (m_criteria.Count() == 0)
        BuildSQL();
    if (!m_conexao)
        throw EDatabaseError(QStringLiteral("A consulta não tem conexão com o banco de dados."));
    if (m_textoExecutavel.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("A consulta não tem instrução SQL montada."));
    // The connection is opened on every run, so the first run need not open it beforehand.
    m_conexao->Open();
    QSqlQuery consulta(m_conexao->banco());
    consulta.setForwardOnly(forwardOnly);
    // High precision keeps decimal values from being rounded to double.
    consulta.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!consulta.prepare(m_textoExecutavel))
        throw EDatabaseError(textoErro(consulta.lastError()));
    for (const TParam& parametro : m_params.Items)
        consulta.bindValue(u':' + parametro.Name, parametro.Value);
    if (!consulta.exec())
        throw EDatabaseError(textoErro(consulta.lastError()));
    return consulta;
}

void TNvSQLQuery::Open(bool forwardOnly)
{
    Close();
    // The previous result is released before the new one is produced.
    m_consulta.emplace(executar(forwardOnly));
}

void TNvSQLQuery::Close()
{
    m_consulta.reset();
}

int TNvSQLQuery::ExecSQL()
{
    Close();
    // The result is local and discarded on return, so Active stays false after ExecSQL.
    QSqlQuery consulta = executar(false); // no rows to stream
    return consulta.numRowsAffected();
}

QSqlQuery& TNvSQLQuery::Consulta()
{
    if (!m_consulta)
        throw EDatabaseError(QStringLiteral("A consulta não está aberta."));
    return *m_consulta;
}

} // namespace zelt
