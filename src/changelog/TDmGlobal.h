#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace zelt {

class TNvClientDataSet;
class TNvImageList;
class TNvSQLQuery;

// The global data module: one per process, created at start-up after the main window. Here it
// carries the change-log writers that the business windows use; its queries are bound to the
// session's main connection when it is created.
class TDmGlobal : public QObject
{
    Q_OBJECT
public:
    explicit TDmGlobal(QObject* dono = nullptr);
    ~TDmGlobal() override;

    // The shared picture list of the action buttons.
    TNvImageList& imPadrao() const;

    // One LOG entry: the session's user and the server's clock; every text cut to what LOG keeps.
    void GravarLog(const QString& chave, const QString& tabela, const QString& campo,
                   const QString& valorAntes, const QString& valorDepois);

    // Turns the posted but not yet applied changes of the dataset into LOG entries. Writes
    // nothing when the dataset has no change set; other errors propagate (entries written
    // before stay written).
    void GravarLogDataSet(const QString& tabela, TNvClientDataSet& dataSet);

    // Appends the key fields of the table: the fixed map, else the primary key in the database
    // catalogue, else the dataset's index fields.
    void CamposChaveTabela(TNvClientDataSet& dataSet, QStringList& campos, const QString& tabela);

    // Appends the primary-key fields of the table from the database catalogue, in key order.
    void CamposChavePrimaria(const QString& tabela, QStringList& campos);

private:
    TNvSQLQuery* m_stpGravarLog;
    TNvSQLQuery* m_sqlCampoChavePrimaria;
};

// The process's global data module, or null before start-up created it.
TDmGlobal* DmGlobal();

} // namespace zelt
