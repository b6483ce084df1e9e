#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

namespace zelt {

class TNvClientDataSet;
class TNvSQLQuery;

// Keeps the change-log table LOG in bounds after a backup of the main database: its oldest rows
// go into a client-dataset file beside the backups, then the database's EXCLUIR_REG_TAB_LOG
// deletes the old ones among them. Also writes the LOG_BACKUP row of a successful backup.
//
// Owns the three data components the backup window binds to the main connection (cdsLog,
// sqlExcluirRegTabLog, sqlLogBkp); progress lines for the window's log come out of linha.
class ArquivoTabelaLog : public QObject
{
    Q_OBJECT
public:
    // The archive takes its rows in the order in which EXCLUIR_REG_TAB_LOG walks them (DATA_LG,
    // then ID_LG): with DATA_LG alone, rows of equal time could be archived in one order and
    // purged in another, and the purge could delete a row the archive never took.
    static inline const QString kSqlArquivo =
        QStringLiteral("select first :QTDE_REG * from LOG order by DATA_LG, ID_LG");
    static inline const QString kSqlExcluir =
        QStringLiteral("execute procedure EXCLUIR_REG_TAB_LOG(:QTDE_REG_EXCLUSAO, :DATA_LIMITE)");
    static inline const QString kSqlLogBackup =
        QStringLiteral("INSERT INTO LOG_BACKUP (ID_LB, TIPO_LB, DATA_LB, USUARIO_LB)\n"
                       "VALUES (0, :TIPO, :DATA, :USUARIO);");

    explicit ArquivoTabelaLog(QObject* dono = nullptr);
    ~ArquivoTabelaLog() override;

    TNvClientDataSet* cdsLog() const { return m_cdsLog; }
    TNvSQLQuery* sqlExcluirRegTabLog() const { return m_sqlExcluirRegTabLog; }
    TNvSQLQuery* sqlLogBkp() const { return m_sqlLogBkp; }

    // Saves the qtde oldest LOG rows (all of them when there are fewer) into arquivo, replacing
    // a file of that name, and reads the file back. Returns how many rows it holds. Raises
    // EArquivoError when the file does not read back with exactly the rows fetched, and the
    // database's or the file's error otherwise; in every such case nothing may be purged.
    int Salvar(const QString& arquivo, int qtde);

    // Asks EXCLUIR_REG_TAB_LOG to delete, among the first qtde rows in archive order, those
    // older than dataLimite.
    void Excluir(int qtde, const QDateTime& dataLimite);

    // One LOG_BACKUP row.
    void GravarLogBackup(const QString& tipo, const QString& usuario, const QDateTime& dataHora);

    // The server's date at midnight minus dias days.
    static QDateTime dataLimite(const QDate& dataServidor, int dias);

signals:
    void linha(const QString& texto);

private:
    void emitirComHora(const QString& rotulo);

    TNvClientDataSet* m_cdsLog;
    TNvSQLQuery* m_sqlExcluirRegTabLog;
    TNvSQLQuery* m_sqlLogBkp;
};

} // namespace zelt
