#pragma once

// Qt SQL driver on the Firebird client C API (libfbclient), used instead of Qt's QIBASE plugin.
//
// What it does differently from QIBASE:
//  - every transaction is READ COMMITTED, RECORD_VERSION, WAIT, READ WRITE;
//  - NUMERIC/DECIMAL are exact: the decimal text under QSql::HighPrecision, otherwise a double
//    parsed from that exact text;
//  - the connection character set is always UTF8, so text round-trips without loss.
//
// Outside an explicit transaction (QSqlDatabase::transaction()) each exec() runs in a
// transaction of its own that is committed before exec() returns: every row of a result is read
// into memory first, so size() is known and any row can be reached with seek().
//
// Streaming: a SELECT run by a forward-only QSqlQuery (setForwardOnly(true) before exec) keeps
// its cursor open and reads each row when next() asks for it, holding only the current row;
// size() is -1. Outside an explicit transaction the cursor has a transaction of its own that
// stays open until the last row has been read, the query is finished (finish()), run again,
// prepared again or destroyed, or the connection closes; it is then committed. Inside an
// explicit transaction the cursor uses it, and committing or rolling it back ends the cursor.
//
// When the QCoreApplication object is destroyed, the client library is shut down (fb_shutdown):
// the embedded engine's threads end then, not while the process runs its exit handlers, and
// connections still open at that point are ended.
//
// Values read: SMALLINT/INTEGER int, BIGINT qlonglong, FLOAT/DOUBLE double (FLOAT as the
// shortest decimal of the float), DATE QDate, TIME QTime, TIMESTAMP QDateTime (local time, no
// time zone conversion, milliseconds kept), BOOLEAN bool, CHAR/VARCHAR QString (CHAR(n) keeps
// n characters) or QByteArray for CHARACTER SET OCTETS, text blob QString, other blobs
// QByteArray. NULL is a null QVariant of the column's metaType.
//
// Parameters (NamedPlaceholders is false, so Qt turns ":NAME" into positional ones): a null
// QVariant is NULL; a QString bound to a non-text parameter goes as text and Firebird converts
// it ("12/31/2026 23:59:58" for a TIMESTAMP, "-12.3456" for a NUMERIC, rounded half away from
// zero); a double bound to a NUMERIC goes as its shortest decimal text, so 1.005 becomes 1.01 in
// a NUMERIC(9,2); integers go as BIGINT and Firebird checks the range; texts longer than a
// parameter give Firebird's "string right truncation". The number of values must match the
// number of parameters.
//
// Lock waits: Firebird 3 ends a READ COMMITTED statement that waited for a row lock with "update
// conflicts with concurrent update" once the other transaction commits. The driver then runs
// the statement again (it was undone by Firebird), as Firebird 4 does: up to 10 times for a
// statement in its own transaction, once inside an explicit transaction (the same error also
// reports a real deadlock, which would otherwise be retried while our locks keep it alive).
//
// Metadata of the fields of QSqlRecords produced by this driver (query.record(),
// QSqlDatabase::record(table)):
//  - name: the column alias as Firebird reports it (upper case unless quoted);
//  - tableName: the relation the column comes from (empty for expressions);
//  - metaType: Int (SMALLINT, INTEGER), LongLong (BIGINT), Double (NUMERIC/DECIMAL with a scale,
//    FLOAT, DOUBLE PRECISION), QDate, QTime, QDateTime (TIMESTAMP), Bool, QString (CHAR,
//    VARCHAR, BLOB SUB_TYPE TEXT), QByteArray (CHARACTER SET OCTETS, binary BLOB);
//  - typeID() (QSqlField::sqlType): the Firebird sqltype without its null flag, see
//    zelt::firebird_tipo below;
//  - length: characters for CHAR/VARCHAR (bytes for OCTETS), digits for exact numbers (the most
//    the storage can hold: 4/9/18 with a scale, 5/10/19 without, since the declared precision is
//    not part of the statement description); 7/15 significant digits for FLOAT/DOUBLE; -1 else;
//  - precision: number of decimals of exact numbers (0 for integers), -1 else;
//  - requiredStatus: Required when Firebird reports the column as NOT NULL;
//  - defaultValue: only for BLOB fields, the blob sub type as an int (Firebird does not report
//    column defaults in a statement description, so the slot is free); read it through
//    firebirdSubTipo().

#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <QString>

namespace zelt {

class FirebirdResult;

// Values of QSqlField::typeID() for fields of this driver (Firebird's SQL_* constants from
// ibase.h, repeated here so users need not include ibase.h).
namespace firebird_tipo {
inline constexpr int Varchar = 448;
inline constexpr int Char = 452;
inline constexpr int DoublePrecision = 480;
inline constexpr int Float = 482;
inline constexpr int Integer = 496;
inline constexpr int Smallint = 500;
inline constexpr int Timestamp = 510;
inline constexpr int Blob = 520;
inline constexpr int DFloat = 530;
inline constexpr int Array = 540;
inline constexpr int Time = 560;
inline constexpr int Date = 570;
inline constexpr int Bigint = 580;
inline constexpr int Boolean = 32764;
inline constexpr int Null = 32766;
} // namespace firebird_tipo

// Blob sub types returned by firebirdSubTipo().
inline constexpr int kFirebirdBlobBinario = 0;
inline constexpr int kFirebirdBlobTexto = 1;

class FirebirdDriver : public QSqlDriver
{
    Q_OBJECT

public:
    // Firebird's FB_API_HANDLE (checked against ibase.h in the .cpp).
    using Handle = unsigned int;

    explicit FirebirdDriver(QObject* parent = nullptr);
    ~FirebirdDriver() override;

    bool hasFeature(DriverFeature feature) const override;

    // db goes to isc_attach_database as given when host is empty ("/abs/x.fdb" opens the
    // embedded engine, "server:/abs/x.fdb" a server); with a host it becomes
    // "host[/port]:db". Options, separated by ';':
    //   ISC_DPB_SQL_ROLE_NAME=<role>      role of the attachment;
    //   ISC_DPB_CONNECT_TIMEOUT=<seconds> limit for reaching a server;
    // any other option is ignored with a warning.
    bool open(const QString& db, const QString& user, const QString& password, const QString& host,
              int port, const QString& options) override;
    // Rolls back an open transaction, frees the statements of every live result and detaches.
    void close() override;
    QSqlResult* createResult() const override;

    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    // Like beginTransaction(), but SNAPSHOT: every statement until the commit sees the database
    // as it was at the start (rows others commit later stay invisible, also to UPDATE and
    // DELETE), and a row lock held by another transaction is waited for at most esperaSegundos.
    // Changing a row that another transaction changed and committed after the start fails.
    bool iniciarTransacaoInstantanea(int esperaSegundos);
    // True between beginTransaction() and its commit or rollback.
    bool emTransacao() const { return m_transacao != 0; }

    QStringList tables(QSql::TableType tipo) const override;
    // Names not in double quotes are taken in upper case, as Firebird stores them.
    QSqlRecord record(const QString& tabela) const override;
    QString formatValue(const QSqlField& campo, bool trimStrings = false) const override;
    QString escapeIdentifier(const QString& identificador, IdentifierType tipo) const override;
    // The attachment handle (isc_db_handle) as an unsigned int; 0 when closed.
    QVariant handle() const override;

private:
    friend class FirebirdResult;

    void encerrarCursoresDaTransacao();
    void registrarResultado(FirebirdResult* resultado) const;
    void esquecerResultado(FirebirdResult* resultado) const;

    Handle m_banco = 0;
    Handle m_transacao = 0;
    // Live results: their statement handles must be freed before the attachment goes away.
    mutable QSet<FirebirdResult*> m_resultados;
};

// QSqlDatabase::addDatabase(new FirebirdDriver, nomeConexao).
QSqlDatabase criarConexaoFirebird(const QString& nomeConexao);

// The connection's FirebirdDriver::iniciarTransacaoInstantanea; false (with the reason in
// db.lastError()) when it fails or the connection is not one of this driver.
bool iniciarTransacaoInstantanea(QSqlDatabase& db, int esperaSegundos);

// Firebird's SQLCODE of an error this driver reported (its nativeErrorCode): -913 for a deadlock
// or an update conflict, -901 for a lock conflict or a lock time-out among others.
bool ehConflitoDeBloqueio(const QSqlError& erro);

// Version text of the loaded client library (isc_get_client_version), e.g. "LI-V3.0.11.33637
// Firebird 3.0".
QString versaoClienteFirebird();
int versaoClienteFirebirdMaior();
int versaoClienteFirebirdMenor();

// Blob sub type of a field produced by this driver (kFirebirdBlobTexto, kFirebirdBlobBinario or
// another sub type); -1 when the field is not a blob.
int firebirdSubTipo(const QSqlField& campo);

} // namespace zelt
