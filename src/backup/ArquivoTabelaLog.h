#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <atomic>

namespace zelt {

class TNvClientDataSet;
class TNvSQLQuery;

// What one archive of LOG holds: its file, how many rows, and the last of them in archive order
// (DATA_LG, then ID_LG; a NULL DATA_LG sorts first). The purge is bounded by that key, so it
// can only delete rows that are in the file.
struct ArquivoLogSalvo
{
    QString caminho; // the name the file got (never an existing file's)
    int quantidade = 0;
    QDateTime ultimaData; // invalid: the last row has no date
    qint64 ultimoId = 0;
};

// How an archive and purge ended (Arquivar).
struct ResultadoArquivamento
{
    bool cancelado = false; // cancelled while waiting for another workstation's run
    ArquivoLogSalvo arquivo;
    int removidos = 0;
};

// Keeps the change-log table LOG in bounds after a backup of the main database: its oldest rows
// go into a client-dataset file beside the backups, then those of them older than the date
// limit are deleted. Also writes the LOG_BACKUP row of a successful backup.
//
// Arquivar runs the archive and the purge in one SNAPSHOT transaction that first takes the lock
// row of PARAM (BACKUP / ARQUIVAMENTO_LOG): another workstation's run waits for it, and the
// purge sees exactly the rows the archive read, never a row committed meanwhile. The suite's
// own writes to LOG take no part in that lock.
//
// Owns the three data components (cdsLog, sqlExcluirRegTabLog, sqlLogBkp), bound to the main
// database's connection; progress lines come out of linha. Not tied to a thread: the backup
// window runs Arquivar on a worker with a connection of its own.
class ArquivoTabelaLog : public QObject
{
    Q_OBJECT
public:
    // The archive takes its rows in the purge's order (DATA_LG, then ID_LG): with DATA_LG
    // alone, rows of equal time could be archived in one order and purged in another.
    static inline const QString kSqlArquivo =
        QStringLiteral("select first :QTDE_REG * from LOG order by DATA_LG, ID_LG");
    // The rows up to the archive's last key that are older than the limit, as three index
    // ranges: undated rows up to a key, rows before the cut, and the rows of the last archived
    // instant up to its key. A NULL parameter switches its range off.
    static inline const QString kSqlExcluir =
        QStringLiteral("delete from LOG\n"
                       "where (DATA_LG is null and ID_LG <= :ULTIMO_ID_SEM_DATA)\n"
                       "   or (DATA_LG < :CORTE)\n"
                       "   or (DATA_LG = :ULTIMA_DATA and ID_LG <= :ULTIMO_ID)");
    static inline const QString kSqlLogBackup =
        QStringLiteral("INSERT INTO LOG_BACKUP (ID_LB, TIPO_LB, DATA_LB, USUARIO_LB)\n"
                       "VALUES (0, :TIPO, :DATA, :USUARIO);");
    // Taken by updating it: only one archive and purge at a time on a database.
    static inline const QString kSqlTrava =
        QStringLiteral("update or insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA)\n"
                       "values ('BACKUP', 'ARQUIVAMENTO_LOG', :MARCA)\n"
                       "matching (GRUPO_PA, PARAM_PA)");
    // How long one attempt waits for the lock, and how long a run waits in all.
    static constexpr int kEsperaTravaSegundos = 2;
    static constexpr int kEsperaMaximaSegundos = 15 * 60;

    explicit ArquivoTabelaLog(QObject* dono = nullptr);
    ~ArquivoTabelaLog() override;

    TNvClientDataSet* cdsLog() const { return m_cdsLog; }
    TNvSQLQuery* sqlExcluirRegTabLog() const { return m_sqlExcluirRegTabLog; }
    TNvSQLQuery* sqlLogBkp() const { return m_sqlLogBkp; }

    // The archive and the purge under the lock, in one transaction (see the class comment).
    // Raises the database's or the file's error; then nothing was deleted, and a file already
    // written stays (it only repeats rows that are still in LOG). cancelado, when set while
    // waiting for the lock, ends the wait with nothing done.
    ResultadoArquivamento Arquivar(const QString& arquivo, int qtde, const QDateTime& dataLimite,
                                   const std::atomic_bool* cancelado = nullptr);

    // Saves the qtde oldest LOG rows (all of them when there are fewer) into arquivo, or into
    // the next free name beside it, and reads the file back. Raises EArquivoError when the file
    // does not read back with exactly the rows fetched, and the database's or the file's error
    // otherwise; in every such case nothing may be purged.
    ArquivoLogSalvo Salvar(const QString& arquivo, int qtde);

    // Deletes the rows of LOG older than dataLimite that come, in archive order, no later than
    // the archive's last row. Returns how many went.
    int Excluir(const ArquivoLogSalvo& salvo, const QDateTime& dataLimite);

    // One LOG_BACKUP row.
    void GravarLogBackup(const QString& tipo, const QString& usuario, const QDateTime& dataHora);
    // The same row through a connection of its own (driver and parameters of the main one), with
    // the server's time read there: for a worker thread, since the commit flushes the database to
    // disk, which right after a backup of hundreds of megabytes can take a while.
    static void GravarLogBackupEmConexaoPropria(const QString& driver,
                                                const QStringList& parametros, const QString& tipo,
                                                const QString& usuario);

    // The server's date at midnight minus dias days.
    static QDateTime dataLimite(const QDate& dataServidor, int dias);

signals:
    void linha(const QString& texto);

private:
    void emitirComHora(const QString& rotulo);
    // Starts the transaction and takes the lock; false when cancelled while waiting.
    bool travar(const std::atomic_bool* cancelado);

    TNvClientDataSet* m_cdsLog;
    TNvSQLQuery* m_sqlExcluirRegTabLog;
    TNvSQLQuery* m_sqlLogBkp;
};

} // namespace zelt
