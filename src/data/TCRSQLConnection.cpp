/*
 * Each object owns one named Qt SQL connection and fills it from its Params lines. The name comes
 * from a process-wide counter. Construction records the object and its creating thread in a
 * mutex-guarded list, which daThreadAtual reads. Open runs the AntesDeConectar hook, then creates
 * the Qt connection through criarConexaoFirebird the first time and reuses it after that. Close
 * only closes it; the destructor unregisters, closes and removes it. executar opens on demand and
 * turns any prepare or exec failure into EDatabaseError carrying textoErro.
 */
#include "data/TCRSQLConnection.h"

#include "data/firebird/FirebirdDriver.h"
#include "framework/Erros.h"

#include <QAtomicInt>
#include <QSqlError>

#include <QThread>
#include <mutex>

namespace zelt {

namespace {
// The atomic counter keeps names distinct across threads; fetchAndAdd returns the old value, so
// the first name ends in 1.
QString proximoNomeQt()
{
    static QAtomicInt contador;
    return QStringLiteral("zelt_conexao_%1").arg(contador.fetchAndAddRelaxed(1) + 1);
}

} // namespace

QString textoErro(const QSqlError& erro)
{
    QString texto = erro.databaseText().trimmed();
    if (texto.isEmpty())
        texto = erro.driverText().trimmed();
    return texto;
}

namespace {
struct Vivas
{
    std::mutex trava;
    QList<std::pair<TCRSQLConnection*, QThread*>> conexoes; // with the thread that made each
};

// A function-local static is built on first use, and C++ makes that construction thread-safe.
Vivas& vivas()
{
    static Vivas v;
    return v;
}
} // namespace

// The thread recorded is the one that constructs the object.
TCRSQLConnection::TCRSQLConnection(QObject* dono) : QObject(dono), m_nomeQt(proximoNomeQt())
{
    const std::lock_guard trava(vivas().trava);
    vivas().conexoes.append({this, QThread::currentThread()});
}

// Unregistering first means daThreadAtual stops returning an object that is being destroyed. The
// Qt connection is removed only after Close.
TCRSQLConnection::~TCRSQLConnection()
{
    {
        const std::lock_guard trava(vivas().trava);
        vivas().conexoes.removeIf([this](const auto& par) { return par.first == this; });
    }
    Close();
    if (QSqlDatabase::contains(m_nomeQt))
        QSqlDatabase::removeDatabase(m_nomeQt);
}

// A line "database=/dados/base.fdb" matches "Database" and gives "/dados/base.fdb"; no matching
// line gives an empty string.
QString TCRSQLConnection::valorParametro(const QString& nome) const
{
    const QString prefixo = nome + u'=';
    for (const QString& linha : Params)
        if (linha.startsWith(prefixo, Qt::CaseInsensitive))
            return linha.mid(prefixo.size());
    return {};
}

// A name that was never registered counts as disconnected without asking Qt for it.
bool TCRSQLConnection::Connected() const
{
    return QSqlDatabase::contains(m_nomeQt) && QSqlDatabase::database(m_nomeQt, false).isOpen();
}

void TCRSQLConnection::SetConnected(bool conectar)
{
    if (conectar)
        Open();
    else
        Close();
}

// An open connection returns at once, without running AntesDeConectar. The hook runs before the
// configuration check, so it can still fill DriverName and Params.
void TCRSQLConnection::Open()
{
    if (Connected())
        return;
    if (AntesDeConectar)
        AntesDeConectar(*this);
    if (DriverName.isEmpty() || Params.isEmpty())
        throw EDatabaseError(
            QStringLiteral("A conexão %1 não está configurada: nenhum driver de banco de dados "
                           "foi definido para o tipo de banco informado em Parametros.ini.")
                .arg(objectName().isEmpty() ? ConnectionName : objectName()));
    // Reopening reuses the existing Qt connection and sets its credentials again from the current
    // Params.
    QSqlDatabase db = QSqlDatabase::contains(m_nomeQt) ? QSqlDatabase::database(m_nomeQt, false)
                                                       : criarConexaoFirebird(m_nomeQt);
    db.setDatabaseName(valorParametro(QStringLiteral("Database")));
    db.setUserName(valorParametro(QStringLiteral("User_Name")));
    db.setPassword(valorParametro(QStringLiteral("Password")));
    const QString papel = valorParametro(QStringLiteral("RoleName"));
    // No role is passed when the line is missing, empty, or holds the literal text RoleName.
    db.setConnectOptions(papel.isEmpty() || papel == QStringLiteral("RoleName")
                             ? QString()
                             : QStringLiteral("ISC_DPB_SQL_ROLE_NAME=") + papel);
    if (!db.open())
        throw EDatabaseError(textoErro(db.lastError()));
}

void TCRSQLConnection::Close()
{
    if (QSqlDatabase::contains(m_nomeQt)) {
        QSqlDatabase db = QSqlDatabase::database(m_nomeQt, false);
        if (db.isOpen())
            db.close();
    }
}

QSqlQuery TCRSQLConnection::executar(const QString& sql, const QVariantMap& parametros)
{
    Open();
    QSqlQuery consulta(banco());
    if (!consulta.prepare(sql))
        throw EDatabaseError(textoErro(consulta.lastError()));
    // Each key gets a leading colon, so {"ID": 5} binds :ID.
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        consulta.bindValue(u':' + it.key(), it.value());
    if (!consulta.exec())
        throw EDatabaseError(textoErro(consulta.lastError()));
    return consulta;
}

// Copies the matching entries while holding the lock, so the caller can use the list after it is
// released.
QList<TCRSQLConnection*> TCRSQLConnection::daThreadAtual()
{
    QList<TCRSQLConnection*> daThread;
    const std::lock_guard trava(vivas().trava);
    for (const auto& [conexao, thread] : vivas().conexoes)
        if (thread == QThread::currentThread())
            daThread.append(conexao);
    return daThread;
}

// false asks Qt not to open the connection when fetching it.
QSqlDatabase TCRSQLConnection::banco() const
{
    return QSqlDatabase::database(m_nomeQt, false);
}

} // namespace zelt
