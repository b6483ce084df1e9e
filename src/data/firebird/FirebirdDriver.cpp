/*
 * Implements a QSqlDriver over the Firebird C client API. open() builds a DPB and attaches, the
 * driver then owns the attachment handle and at most one explicit transaction handle. Live results
 * are tracked in m_resultados through registrarResultado and esquecerResultado, so close() can
 * free their statements and commit or rollback can end their cursors before the client call. Free
 * functions wrap connection creation, lock-conflict detection, client version queries and reading
 * the blob sub type kept in a field's defaultValue.
 */
#include "FirebirdDriver.h"

#include "FirebirdResult.h"
#include "FirebirdStatus.h"
#include "FirebirdTransacao.h"

#include "platform/DescritoresHerdados.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QSqlRecord>
#include <QStringList>

#include <ibase.h>

#include <type_traits>

namespace zelt {

// The build fails if the header's alias differs from the client's handle type, so handles are
// never narrowed when stored in m_banco or m_transacao.
static_assert(std::is_same_v<FirebirdDriver::Handle, FB_API_HANDLE>,
              "FirebirdDriver::Handle must match the client's FB_API_HANDLE");

namespace {

// Appends one string item to a DPB; items carry a one-byte length.
bool adicionarItem(QByteArray& dpb, char item, const QByteArray& valor)
{
    // The length byte cannot exceed 255: the item is refused and dpb is left unchanged, and open()
    // checks the result.
    if (valor.size() > 255)
        return false;
    dpb.append(item);
    dpb.append(static_cast<char>(valor.size()));
    dpb.append(valor);
    return true;
}

void adicionarInteiro(QByteArray& dpb, char item, quint32 valor)
{
    dpb.append(item);
    dpb.append(static_cast<char>(4));
    for (int i = 0; i < 4; ++i)
        dpb.append(static_cast<char>((valor >> (8 * i)) & 0xFF)); // DPB integers are little endian
}

// Ends the Firebird client (and the embedded engine with it) while the application object goes
// away, so that its threads have finished before the process exits instead of racing
// the process's own exit handlers.
void encerrarClienteFirebird()
{
    fb_shutdown(0, fb_shutrsn_app_stopped);
}

} // namespace

FirebirdDriver::FirebirdDriver(QObject* parent) : QSqlDriver(parent)
{
    // A function-local static is initialised once per process, so the post routine is added only
    // once however many drivers are created.
    static const bool registrado = [] {
        qAddPostRoutine(encerrarClienteFirebird);
        return true;
    }();
    Q_UNUSED(registrado);
}

FirebirdDriver::~FirebirdDriver()
{
    // The destructor detaches and frees the statements of every live result.
    close();
}

bool FirebirdDriver::hasFeature(DriverFeature feature) const
{
    switch (feature) {
    case Transactions:
    case PreparedQueries:
    case PositionalPlaceholders:
    case Unicode:
    case BLOB:
    case QuerySize:
    case LowPrecisionNumbers:
        return true;
    default:
        // NamedPlaceholders false: QSqlResult then rewrites ":NAME" into "?" itself.
        return false;
    }
}

bool FirebirdDriver::open(const QString& db, const QString& user, const QString& password,
                          const QString& host, int port, const QString& options)
{
    // The old attachment is detached before a new one replaces m_banco.
    if (isOpen())
        close();

    QString papel;
    int tempoLimite = -1;
    // Empty parts are skipped, so " isc_dpb_sql_role_name = ADMIN ;;" yields the single key
    // "ISC_DPB_SQL_ROLE_NAME" with the value "ADMIN".
    const QStringList opcoes = options.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& opcao : opcoes) {
        const qsizetype igual = opcao.indexOf(QLatin1Char('='));
        // With no '=', igual is -1 and left(-1) returns the whole text as the key with an empty
        // value. Keys are compared in upper case, so the match ignores case.
        const QString chave = opcao.left(igual).trimmed().toUpper();
        const QString valor = igual < 0 ? QString() : opcao.mid(igual + 1).trimmed();
        if (chave.isEmpty())
            continue;
        if (chave == QLatin1String("ISC_DPB_SQL_ROLE_NAME")) {
            papel = valor;
        } else if (chave == QLatin1String("ISC_DPB_CONNECT_TIMEOUT")) {
            bool ok = false;
            tempoLimite = valor.toInt(&ok);
            // A non-numeric or negative timeout makes open() fail. The default of -1 means that no
            // timeout item is sent.
            if (!ok || tempoLimite < 0) {
                setLastError(QSqlError(tr("Opção de conexão inválida"),
                                       tr("Valor inválido para %1: %2").arg(chave, valor),
                                       QSqlError::ConnectionError));
                setOpenError(true);
                return false;
            }
        } else {
            // Tolerated so option texts written for Qt's QIBASE keep working; the character
            // set in particular is always UTF8 here.
            qWarning("FirebirdDriver: opção de conexão ignorada: %s", qPrintable(chave));
        }
    }

    QByteArray dpb;
    dpb.append(static_cast<char>(isc_dpb_version1));
    // Because of short-circuit evaluation, no item is appended after the first oversized one, and
    // the DPB is then discarded at the check below.
    bool cabe = true;
    if (!user.isEmpty())
        cabe = cabe && adicionarItem(dpb, isc_dpb_user_name, user.toUtf8());
    if (!password.isEmpty())
        cabe = cabe && adicionarItem(dpb, isc_dpb_password, password.toUtf8());
    cabe = cabe && adicionarItem(dpb, isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
    if (!papel.isEmpty())
        cabe = cabe && adicionarItem(dpb, isc_dpb_sql_role_name, papel.toUtf8());
    // A one-byte item holding the dialect, preceded by its length of 1.
    dpb.append(static_cast<char>(isc_dpb_sql_dialect));
    dpb.append(static_cast<char>(1));
    dpb.append(static_cast<char>(SQL_DIALECT_V6));
    // The file name below is UTF-8 whatever the process locale is.
    dpb.append(static_cast<char>(isc_dpb_utf8_filename));
    dpb.append(static_cast<char>(0));
    // Zero is passed through as given; only a missing option leaves out the item.
    if (tempoLimite >= 0)
        adicionarInteiro(dpb, isc_dpb_connect_timeout, static_cast<quint32>(tempoLimite));
    if (!cabe) {
        setLastError(QSqlError(tr("Não foi possível conectar ao banco de dados"),
                               tr("Usuário, senha ou papel com mais de 255 bytes"),
                               QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    }

    QString nome = db;
    // host "srv", port 3051 and db "/d/x.fdb" give "srv/3051:/d/x.fdb"; a port of 0 or less is
    // omitted.
    if (!host.isEmpty()) {
        QString servidor = host;
        if (port > 0)
            servidor += QLatin1Char('/') + QString::number(port);
        nome = servidor + QLatin1Char(':') + db;
    }
    const QByteArray nomeUtf8 = nome.toUtf8();

    FirebirdStatus status;
    // isc_attach_database needs a zero handle to fill in. On failure m_banco keeps its value of 0.
    isc_db_handle banco = 0;
    isc_attach_database(status.vetor(), 0, nomeUtf8.constData(), &banco,
                        static_cast<short>(dpb.size()), dpb.constData());
    if (status.falhou()) {
        setLastError(status.erro(tr("Não foi possível conectar ao banco de dados"),
                                 QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    }
    m_banco = banco;
    // The engine opened the database (and, on a first attachment, its lock files) without
    // close-on-exec; a program this process starts later must not hold them.
    naoHerdarDescritoresAbertos();
    setOpen(true);
    setOpenError(false);
    return true;
}

void FirebirdDriver::close()
{
    // When nothing is attached, close() only clears the open flag.
    if (!m_banco) {
        setOpen(false);
        return;
    }
    // Statement handles belong to the attachment: free them while it still exists.
    const QSet<FirebirdResult*> resultados = m_resultados;
    for (FirebirdResult* resultado : resultados)
        resultado->liberarInstrucao();

    FirebirdStatus status;
    // The results of the rollback and the detach are not examined, and the driver ends closed
    // either way.
    if (m_transacao) {
        isc_rollback_transaction(status.vetor(), &m_transacao);
        m_transacao = 0;
    }
    isc_detach_database(status.vetor(), &m_banco);
    m_banco = 0;
    setOpen(false);
    setOpenError(false);
}

QSqlResult* FirebirdDriver::createResult() const
{
    return new FirebirdResult(this);
}

bool FirebirdDriver::beginTransaction()
{
    if (!isOpen() || !m_banco) {
        setLastError(QSqlError(tr("Não foi possível iniciar a transação"),
                               tr("A conexão não está aberta"), QSqlError::TransactionError));
        return false;
    }
    // Only one explicit transaction can exist at a time. A second begin fails and leaves the
    // current transaction untouched.
    if (m_transacao) {
        setLastError(QSqlError(tr("Não foi possível iniciar a transação"),
                               tr("Já existe uma transação em andamento"),
                               QSqlError::TransactionError));
        return false;
    }
    FirebirdStatus status;
    // FirebirdTransacao receives the attachment and the slot that is to hold the new transaction
    // handle.
    if (!FirebirdTransacao::iniciar(&m_banco, &m_transacao, status)) {
        setLastError(
            status.erro(tr("Não foi possível iniciar a transação"), QSqlError::TransactionError));
        return false;
    }
    return true;
}

bool FirebirdDriver::iniciarTransacaoInstantanea(int esperaSegundos)
{
    // One combined check: the message tells an existing transaction apart from a closed
    // connection.
    if (!isOpen() || !m_banco || m_transacao) {
        setLastError(QSqlError(tr("Não foi possível iniciar a transação"),
                               m_transacao ? tr("Já existe uma transação em andamento")
                                           : tr("A conexão não está aberta"),
                               QSqlError::TransactionError));
        return false;
    }
    FirebirdStatus status;
    if (!FirebirdTransacao::iniciarInstantanea(&m_banco, &m_transacao, esperaSegundos, status)) {
        setLastError(
            status.erro(tr("Não foi possível iniciar a transação"), QSqlError::TransactionError));
        return false;
    }
    return true;
}

bool iniciarTransacaoInstantanea(QSqlDatabase& db, int esperaSegundos)
{
    auto* driver = qobject_cast<FirebirdDriver*>(db.driver());
    // Returns false without recording any error when the connection uses another driver.
    if (!driver)
        return false;
    return driver->iniciarTransacaoInstantanea(esperaSegundos);
}

bool ehConflitoDeBloqueio(const QSqlError& erro)
{
    // The SQLCODE arrives as text. Example: "-901" with "lock time-out on wait transaction" gives
    // true, while "-901" without "lock" gives false.
    const QString codigo = erro.nativeErrorCode();
    if (codigo == QStringLiteral("-913"))
        return true;
    // -901 is shared by many errors; the lock ones say so.
    return codigo == QStringLiteral("-901") &&
           erro.databaseText().contains(QStringLiteral("lock"), Qt::CaseInsensitive);
}

bool FirebirdDriver::commitTransaction()
{
    if (!m_transacao) {
        setLastError(QSqlError(tr("Não foi possível confirmar a transação"),
                               tr("Não há transação em andamento"), QSqlError::TransactionError));
        return false;
    }
    // Results must learn that their cursors end before the commit closes them inside Firebird.
    encerrarCursoresDaTransacao();
    FirebirdStatus status;
    isc_commit_transaction(status.vetor(), &m_transacao);
    if (status.falhou()) {
        // The transaction stays open (e.g. a deferred constraint failed): the caller decides
        // whether to roll it back.
        setLastError(
            status.erro(tr("Não foi possível confirmar a transação"), QSqlError::TransactionError));
        return false;
    }
    // The handle is cleared only on success, so a failed commit can still be rolled back.
    m_transacao = 0;
    return true;
}

bool FirebirdDriver::rollbackTransaction()
{
    if (!m_transacao) {
        setLastError(QSqlError(tr("Não foi possível desfazer a transação"),
                               tr("Não há transação em andamento"), QSqlError::TransactionError));
        return false;
    }
    encerrarCursoresDaTransacao();
    FirebirdStatus status;
    isc_rollback_transaction(status.vetor(), &m_transacao);
    if (status.falhou()) {
        setLastError(
            status.erro(tr("Não foi possível desfazer a transação"), QSqlError::TransactionError));
        // A transaction whose rollback failed cannot be used again; forget it.
        m_transacao = 0;
        return false;
    }
    m_transacao = 0;
    return true;
}

QStringList FirebirdDriver::tables(QSql::TableType tipo) const
{
    QStringList condicoes;
    // The flags combine: Tables|Views gives two conditions joined by " or ". No flag, or a closed
    // connection, gives an empty list.
    if (tipo & QSql::Tables)
        condicoes << QStringLiteral("(coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null)");
    if (tipo & QSql::Views)
        condicoes << QStringLiteral(
            "(coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is not null)");
    if (tipo & QSql::SystemTables)
        condicoes << QStringLiteral("(coalesce(rdb$system_flag, 0) <> 0)");
    QStringList nomes;
    if (condicoes.isEmpty() || !isOpen())
        return nomes;

    FirebirdResult resultado(this);
    // trim() removes the padding of the CHAR column rdb$relation_name. fetch(i) is called with
    // increasing indexes until it returns false.
    const QString sql = QStringLiteral("select trim(rdb$relation_name) from rdb$relations where ") +
                        condicoes.join(QStringLiteral(" or ")) + QStringLiteral(" order by 1");
    if (!resultado.reset(sql))
        return nomes;
    for (int i = 0; resultado.fetch(i); ++i)
        nomes << resultado.data(0).toString();
    return nomes;
}

QSqlRecord FirebirdDriver::record(const QString& tabela) const
{
    if (!isOpen() || tabela.isEmpty())
        return QSqlRecord();
    // "clientes" becomes "\"CLIENTES\"", while a name that is already quoted keeps its case.
    const QString nome = isIdentifierEscaped(tabela, TableName)
                             ? tabela
                             : escapeIdentifier(tabela.toUpper(), TableName);
    // Only prepared, never executed: the description is what is wanted.
    FirebirdResult resultado(this);
    if (!resultado.prepare(QStringLiteral("select * from ") + nome))
        return QSqlRecord();
    return resultado.record();
}

QString FirebirdDriver::formatValue(const QSqlField& campo, bool trimStrings) const
{
    if (campo.isNull())
        return QStringLiteral("NULL");
    const QVariant valor = campo.value();
    switch (valor.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dataHora = valor.toDateTime();
        if (!dataHora.isValid())
            return QStringLiteral("NULL");
        // An invalid date, time or date-time gives NULL rather than an empty literal.
        return QLatin1Char('\'') + dataHora.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) +
               QLatin1Char('\'');
    }
    case QMetaType::QDate: {
        const QDate data = valor.toDate();
        if (!data.isValid())
            return QStringLiteral("NULL");
        return QLatin1Char('\'') + data.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    }
    case QMetaType::QTime: {
        const QTime hora = valor.toTime();
        if (!hora.isValid())
            return QStringLiteral("NULL");
        return QLatin1Char('\'') + hora.toString(QStringLiteral("hh:mm:ss.zzz")) +
               QLatin1Char('\'');
    }
    case QMetaType::Bool:
        return valor.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QByteArray:
        // Binary string literal (Firebird 2.5+), so no byte is reinterpreted as text.
        return QStringLiteral("x'") + QString::fromLatin1(valor.toByteArray().toHex()) +
               QLatin1Char('\'');
    default:
        return QSqlDriver::formatValue(campo, trimStrings);
    }
}

QString FirebirdDriver::escapeIdentifier(const QString& identificador, IdentifierType tipo) const
{
    // Empty or already-quoted identifiers are returned as they are. Otherwise embedded quotes are
    // doubled: a"b becomes "a""b".
    if (identificador.isEmpty() || isIdentifierEscaped(identificador, tipo))
        return identificador;
    QString escapado = identificador;
    escapado.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escapado + QLatin1Char('"');
}

QVariant FirebirdDriver::handle() const
{
    return QVariant::fromValue(m_banco);
}

void FirebirdDriver::encerrarCursoresDaTransacao()
{
    // Ending the transaction closes their cursors inside Firebird; the results must know.
    const QSet<FirebirdResult*> resultados = m_resultados;
    for (FirebirdResult* resultado : resultados)
        resultado->encerrarFluxoNaTransacaoExplicita();
}

void FirebirdDriver::registrarResultado(FirebirdResult* resultado) const
{
    // The set is mutable, so const members such as createResult(), tables() and record() can still
    // register results.
    m_resultados.insert(resultado);
}

void FirebirdDriver::esquecerResultado(FirebirdResult* resultado) const
{
    m_resultados.remove(resultado);
}

QSqlDatabase criarConexaoFirebird(const QString& nomeConexao)
{
    // QSqlDatabase takes ownership of the driver passed to addDatabase.
    return QSqlDatabase::addDatabase(new FirebirdDriver, nomeConexao);
}

QString versaoClienteFirebird()
{
    char versao[256] = {};
    isc_get_client_version(versao);
    // Forcing the last byte to NUL keeps fromLatin1 within the buffer whatever the client writes.
    versao[sizeof(versao) - 1] = '\0';
    return QString::fromLatin1(versao);
}

int versaoClienteFirebirdMaior()
{
    return isc_get_client_major_version();
}

int versaoClienteFirebirdMenor()
{
    return isc_get_client_minor_version();
}

int firebirdSubTipo(const QSqlField& campo)
{
    // Only blob fields carry the sub type, and a defaultValue that is not an integer also gives
    // -1.
    if (campo.typeID() != firebird_tipo::Blob)
        return -1;
    bool ok = false;
    const int subTipo = campo.defaultValue().toInt(&ok);
    return ok ? subTipo : -1;
}

} // namespace zelt
