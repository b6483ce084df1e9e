#pragma once

#include <QObject>
#include <QString>

namespace zelt {

class TCRSQLConnection;
class TNvSQLQuery;

// Writes one change-log entry with a connection and a user name of its own; the parameter store
// creates one for each changed parameter it saves and frees it right after.
class TdmLog : public QObject
{
    Q_OBJECT
public:
    TdmLog(QObject* dono, const QString& usuario, TCRSQLConnection* conexao);
    ~TdmLog() override;

    // One LOG entry through GRAVALOG, stamped with the server's clock. The table and field names
    // go as given; the other texts are cut to what LOG keeps.
    void GravarLog(const QString& chave, const QString& tabela, const QString& campo,
                   const QString& valorAntes, const QString& valorDepois);

private:
    QString m_usuario;
    TCRSQLConnection* m_conexao;
    TNvSQLQuery* m_sqlDataServidor;
    TNvSQLQuery* m_stpGravarLog;
};

} // namespace zelt
