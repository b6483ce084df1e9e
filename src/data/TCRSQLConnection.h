#pragma once

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace zelt {

// A database connection described the way the suite's configuration describes it: driver
// settings plus an ordered list of name=value parameters. Opening maps it onto a Firebird
// connection of our own driver: "Database=" gives the path (a plain path opens the embedded
// engine, host:path a server), "User_Name=" and "Password=" the credentials; dialect 3 and read
// committed transactions that wait on locks are what the driver always uses.
class TCRSQLConnection : public QObject
{
    Q_OBJECT
public:
    explicit TCRSQLConnection(QObject* dono = nullptr);
    ~TCRSQLConnection() override;

    QString ConnectionName;
    QString DriverName;
    QString GetDriverFunc;
    QString LibraryName;
    QString VendorLib;
    bool LoginPrompt = false;
    QStringList Params;
    // Runs before every connection is made (it may still change the parameters).
    std::function<void(TCRSQLConnection&)> AntesDeConectar;

    // Value of the parameter line "nome=..." (first match, name compared without case).
    QString valorParametro(const QString& nome) const;

    bool Connected() const;
    void SetConnected(bool conectar);
    void Open();
    void Close();

    // Runs one statement with named parameters (":NOME") and returns the positioned-before-first
    // query. Opens the connection when needed. Errors raise EDatabaseError with the server's text.
    QSqlQuery executar(const QString& sql, const QVariantMap& parametros = {});

    // The Qt connection behind this one (opened by Open()).
    QSqlDatabase banco() const;

    // Every connection object this thread made, in creation order (for the backup, which must
    // let go of an embedded database file before an outside tool can open it). Other threads'
    // connections are theirs to close.
    static QList<TCRSQLConnection*> daThreadAtual();

private:
    QString m_nomeQt;
};

// The text to show for a database error: the server's own words, or the driver's when the
// server said nothing.
QString textoErro(const QSqlError& erro);

} // namespace zelt
