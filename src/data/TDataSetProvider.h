#pragma once

#include <QObject>
#include <QString>

namespace zelt {

class TCampo;
class TNvClientDataSet;
class TNvSQLQuery;

// The "internal" provider of a TNvClientDataSet: its dataset is the internal query, and it
// writes a change set (Delta) to the query's table.
//
// Target table: TableName when set, else the table the first field with one was read from.
// Fields written: those read from that table (with TableName set, also fields read from no
// table), not Hidden. INSERT sends the InUpdate fields that are not NULL (so column defaults
// and triggers fill the rest); UPDATE sets the InUpdate fields the row changed; UPDATE and
// DELETE find the row by the old values of the InKey fields or, when no field is InKey, of
// every InWhere field that is not a blob or a float (the platform's "where all"). NULL old
// values are matched with IS NULL. A row that is not found exactly once fails the whole set.
//
// Everything runs in one transaction on the query's connection (a savepoint when the
// connection already has one open): the first error undoes every row and is raised as
// EDatabaseError with the database's message.
class TDataSetProvider : public QObject
{
    Q_OBJECT

public:
    TDataSetProvider(TNvSQLQuery* consulta, QObject* dono);

    TNvSQLQuery* DataSet() const { return m_consulta; }
    const QString& TableName() const { return m_tableName; }
    void SetTableName(const QString& nome) { m_tableName = nome; }

    // Writes the change set; returns the number of errors (0: the first one raises).
    int ApplyUpdates(TNvClientDataSet& delta, int maxErros);

private:
    QString tabelaAlvo(const TNvClientDataSet& delta) const;
    bool escrito(const TCampo& campo, const QString& tabela) const;

    TNvSQLQuery* m_consulta;
    QString m_tableName;
};

} // namespace zelt
