#pragma once

#include "data/ComponenteLigavel.h"

#include <QList>
#include <QObject>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace zelt {

class TCRSQLConnection;

// A named text substitution of a query template: "[Name]" is replaced by Value.
struct TStringParam
{
    QString Name;
    QString Value;
    // "Item %d" with its index when the name is empty.
    QString DisplayName(int indice) const;
};

class TStringParams
{
public:
    QList<TStringParam> Items;
    // First item whose name equals the given one without regard to case; null when none.
    TStringParam* Find(const QString& nome);
    const TStringParam* Find(const QString& nome) const;
    int Count() const { return int(Items.size()); }
    TStringParam& Add(const QString& nome, const QString& valor = {});
    void Clear() { Items.clear(); }
};

// One optional WHERE condition that can be switched on and off.
struct TCriterionItem
{
    TCriterionItem() = default;
    TCriterionItem(const QString& nome, const QString& criterio, bool habilitado = true);
    QString Name() const { return m_name; }
    void SetName(const QString& nome) { m_name = nome.trimmed(); }
    bool Enabled = true;
    QString Criterion;
    QString DisplayName(int indice) const;

private:
    QString m_name;
};

class TCriteria
{
public:
    QList<TCriterionItem> Items;
    TCriterionItem* Find(const QString& nome);
    const TCriterionItem* Find(const QString& nome) const;
    int Count() const { return int(Items.size()); }
    TCriterionItem& Add(const QString& nome, const QString& criterio, bool habilitado = true);
    void Clear() { Items.clear(); }
};

// A bind parameter of a statement (":NAME" in the text).
struct TParam
{
    QString Name;
    QVariant Value; // a null QVariant binds NULL
};

class TParams
{
public:
    QList<TParam> Items;
    TParam* FindParam(const QString& nome);
    const TParam* FindParam(const QString& nome) const;
    // Like FindParam, but a missing parameter is an error (EDatabaseError).
    TParam& ParamByName(const QString& nome);
    const TParam& ParamByName(const QString& nome) const;
    int Count() const { return int(Items.size()); }
    void Clear() { Items.clear(); }
    // The parameter names of a statement, in order of first appearance (":NAME", not inside
    // quotes or comments); used to define Params from an SQL text.
    static QStringList NomesNoTexto(const QString& sql);
    // Keeps the values of names that stay, adds the new names with null values, drops the rest.
    void Definir(const QStringList& nomes);
};

// SQL query built from a template with text tokens ("[NAME]", StringParams) and switchable
// conditions (Criteria). BuildSQL produces the executable statement; Open/ExecSQL run it on the
// connection with the named parameters of Params.
class TNvSQLQuery : public QObject, public ComponenteLigavel
{
    Q_OBJECT
public:
    explicit TNvSQLQuery(QObject* dono = nullptr);
    ~TNvSQLQuery() override;

    // --- template and its parts ---
    const QStringList& SQL() const { return m_sql; }
    // Replaces the template (closing the query first when the text differs), empties
    // StringParams and scans again; Params are redefined from the template's parameter names.
    void SetSQL(const QStringList& linhas);
    void SetSQL(const QString& texto);

    TStringParams& StringParams() { return m_stringParams; }
    const TStringParams& StringParams() const { return m_stringParams; }
    TCriteria& Criteria() { return m_criteria; }
    const TCriteria& Criteria() const { return m_criteria; }
    void SetCriteria(const TCriteria& criterios);
    TParams& Params() { return m_params; }
    const TParams& Params() const { return m_params; }

    void ScanStringParams();
    TCriteria EnabledCriteria() const;
    TCriterionItem* FindCriterion(const QString& nome) { return m_criteria.Find(nome); }
    void BuildSQL();
    // The statement BuildSQL produced (what runs).
    const QString& TextoExecutavel() const { return m_textoExecutavel; }

    // --- running ---
    TCRSQLConnection* SQLConnection() const { return m_conexao; }
    void SetSQLConnection(TCRSQLConnection* conexao);

    // Runs the statement and keeps its result; with no criteria the statement is built first.
    // forwardOnly lets the driver stream rows instead of holding them all.
    void Open(bool forwardOnly = false);
    void Close();
    bool Active() const { return m_consulta.has_value(); }
    // Runs a statement that returns no rows; returns the rows affected (-1 when unknown).
    int ExecSQL();
    // The result of Open (valid while Active).
    QSqlQuery& Consulta();

    // --- ComponenteLigavel ---
    TipoComponenteDados tipoComponenteDados() const override { return TipoComponenteDados::Consulta; }
    void ligarConexao(TCRSQLConnection* conexao) override { SetSQLConnection(conexao); }

private:
    QSqlQuery executar(bool forwardOnly);

    QStringList m_sql;
    QString m_textoExecutavel;
    TStringParams m_stringParams;
    TCriteria m_criteria;
    TParams m_params;
    TCRSQLConnection* m_conexao = nullptr;
    std::optional<QSqlQuery> m_consulta;
};

} // namespace zelt
