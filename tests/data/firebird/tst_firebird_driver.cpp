// Tests of zelt::FirebirdDriver against real Firebird databases: each test gets a fresh embedded
// database created by isql-fb in a temporary folder (character set WIN1252, as the application's).

#include "data/firebird/FirebirdDriver.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTime>
#include <QVariant>

#include <atomic>
#include <cstdlib>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

using namespace zelt;

// Debug output for gtest messages.
inline void PrintTo(const QString& texto, std::ostream* saida)
{
    *saida << '"' << texto.toStdString() << '"';
}

// Prints the type name before the text, so a failing comparison shows, for example, int(8) against
// qlonglong(8) rather than two identical-looking 8s.
inline void PrintTo(const QVariant& valor, std::ostream* saida)
{
    *saida << valor.metaType().name() << '(' << valor.toString().toStdString() << ')';
}

namespace {

// Schema that isql runs right after creating the database. The tipos table has 20 columns, id plus
// one for each Firebird type the tests round-trip, and NulosVoltamComoVariantNuloDoTipoDaColuna
// asserts that count. The set term lines switch isql's terminator to ^ so the procedure bodies,
// which contain semicolons, reach the server whole. dobro returns a single row, serie suspends the
// values 1 to n, registrar returns nothing and inserts into pessoa, and the role leitor is what
// PapelInformadoNasOpcoes connects with.
const char kEsquema[] = R"SQL(
create table tipos (
    id integer not null primary key,
    sm smallint,
    i integer,
    bi bigint,
    n18 numeric(18,4),
    n9 numeric(9,2),
    n4 numeric(4,1),
    d15 decimal(15,3),
    f float,
    dp double precision,
    dt date,
    tm time,
    ts timestamp,
    b boolean,
    c char(5),
    v varchar(10),
    vo varchar(8) character set octets,
    vu varchar(5) character set utf8,
    bt blob sub_type text,
    bb blob sub_type binary
);
create table pessoa (
    id integer not null primary key,
    nome varchar(30) not null,
    saldo numeric(18,2)
);
set term ^ ;
create procedure dobro (x integer) returns (y integer, z varchar(20)) as
begin
    y = x * 2;
    z = 'v' || x;
end^
create procedure serie (n integer) returns (k integer) as
begin
    k = 1;
    while (k <= n) do
    begin
        suspend;
        k = k + 1;
    end
end^
create procedure registrar (x integer) as
begin
    insert into pessoa (id, nome) values (:x, 'proc');
end^
set term ; ^
create role leitor;
grant leitor to sysdba;
commit;
)SQL";

// Creates a database at `caminho` with kEsquema; on failure returns isql's output.
QString criarBanco(const QString& caminho)
{
    // set bail on makes isql stop at the first failing statement, so a broken schema shows up in
    // the exit code. The default character set WIN1252 is what text columns without their own
    // charset use, and TextoAcentuadoEGravadoNoCharsetDaColuna counts bytes in it.
    const QString script = QStringLiteral("set bail on;\ncreate database '%1' user 'SYSDBA' "
                                          "default character set WIN1252;\n")
                               .arg(caminho) +
                           QString::fromUtf8(kEsquema);
    // Merging stdout and stderr lets readAll return isql's error text together with its normal
    // output for the failure message.
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    // The isql executable comes from the ZELT_ISQL_FB macro, and the script goes in through
    // standard input rather than as a file argument.
    isql.start(QStringLiteral(ZELT_ISQL_FB), {QStringLiteral("-q")});
    if (!isql.waitForStarted(30000))
        return QStringLiteral("isql-fb não iniciou: ") + isql.errorString();
    // The whole script is written before closing the channel, and closing is what gives isql end
    // of input. Without it isql would wait for more statements until the 60 second timeout.
    isql.write(script.toUtf8());
    isql.closeWriteChannel();
    // If isql does not finish in 60 seconds it is killed, and the process is waited for again so
    // it is reaped before the QProcess goes out of scope.
    if (!isql.waitForFinished(60000)) {
        isql.kill();
        isql.waitForFinished();
        return QStringLiteral("isql-fb não terminou");
    }
    // isql writes in the local encoding, so the output is decoded with fromLocal8Bit.
    const QString saida = QString::fromLocal8Bit(isql.readAll());
    // Success needs all three conditions: a normal exit, exit code 0, and the database file
    // actually on disk. The empty string returned at the end is the success value the callers test
    // with isEmpty.
    if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0 ||
        !QFile::exists(caminho))
        return QStringLiteral("isql-fb falhou: ") + saida;
    return QString();
}

// One named QSqlDatabase connection, removed on destruction (QSqlQuery objects using it must be
// gone by then).
class Conexao
{
public:
    // Each instance takes the next number from the shared atomic counter and registers as
    // fbteste_N. Connections created in parallel, including the one built inside a std::thread,
    // therefore never share a name in Qt's connection registry. The open result and its error are
    // captured here, so a test can inspect a failed connection after construction.
    explicit Conexao(const QString& banco, const QString& opcoes = QString(),
                     const QString& senha = QString(), const QString& servidor = QString())
        : m_nome(QStringLiteral("fbteste_%1").arg(s_proximo.fetch_add(1)))
    {
        // criarConexaoFirebird registers a QSqlDatabase under the given name; the rest of the
        // constructor only sets its parameters before open.
        QSqlDatabase db = criarConexaoFirebird(m_nome);
        // With a server, the database name becomes "server:path", for example
        // "localhost:/tmp/x/servidor.fdb". Without one it is the plain file path, which attaches
        // through the embedded engine.
        db.setDatabaseName(servidor.isEmpty() ? banco : servidor + QLatin1Char(':') + banco);
        db.setUserName(QStringLiteral("SYSDBA"));
        // The password stays empty for embedded connections; only FirebirdServidorTest passes one.
        db.setPassword(senha);
        db.setConnectOptions(opcoes);
        m_aberta = db.open();
        m_erro = db.lastError();
    }
    // The handle lives in an inner block so it is destroyed before removeDatabase. Qt expects no
    // QSqlDatabase copies of a name to be alive when that name is removed.
    ~Conexao()
    {
        {
            // The false argument fetches the connection without reopening it, so a connection a
            // test has already closed is not opened just to be closed again.
            QSqlDatabase db = QSqlDatabase::database(m_nome, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_nome);
    }
    // Copying is deleted because each copy's destructor would remove the same named connection.
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    // Returns a fresh handle each time without opening it. That is why tests can call close() on
    // the result and then see the closed state through later db() calls.
    QSqlDatabase db() const { return QSqlDatabase::database(m_nome, false); }
    bool aberta() const { return m_aberta; }
    QSqlError erro() const { return m_erro; }

private:
    // Shared by every Conexao in every thread; fetch_add keeps the names unique without a lock.
    static inline std::atomic<int> s_proximo{0};
    QString m_nome;
    bool m_aberta = false;
    QSqlError m_erro;
};

// Packs the native code, driver text and database text into one line for gtest messages, for
// example "[-902] driver: ... | banco: ...".
QString descrever(const QSqlError& erro)
{
    return QStringLiteral("[%1] driver: %2 | banco: %3")
        .arg(erro.nativeErrorCode(), erro.driverText(), erro.databaseText());
}

QByteArray todosOsBytes(int repeticoes)
{
    QByteArray bytes;
    for (int r = 0; r < repeticoes; ++r)
        for (int b = 0; b < 256; ++b)
            bytes.append(static_cast<char>(b));
    return bytes;
}

// First column of the first row of a query that must succeed (exact numbers as text).
QVariant escalarEm(const QSqlDatabase& banco, const QString& sql, const QVariantList& valores = {})
{
    // Uses HighPrecision so NUMERIC results come back as exact text, for example saldo 22 in
    // numeric(18,2) reads as "22.00". Integer results keep their own type: count(*) is a qlonglong
    // because Firebird counts in BIGINT.
    QSqlQuery q(banco);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // ADD_FAILURE is used instead of ASSERT because gtest's ASSERT macros can only return from
    // void functions. After a failure the invalid QVariant returned makes the caller's own
    // comparison fail as well.
    if (!q.prepare(sql)) {
        ADD_FAILURE() << descrever(q.lastError()).toStdString();
        return {};
    }
    // Values are bound by position, in list order, to the ? markers.
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (!q.exec() || !q.next()) {
        ADD_FAILURE() << sql.toStdString() << ": " << descrever(q.lastError()).toStdString();
        return {};
    }
    return q.value(0);
}

// Each test gets a fresh temporary folder holding teste.fdb and a connection already open on it.
// m_pasta is declared before m_conexao, so the connection is destroyed first and the database file
// is closed before the folder is deleted.
class FirebirdDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ASSERT inside SetUp stops the test body from running on a database that could not be
        // created.
        ASSERT_TRUE(m_pasta.isValid());
        m_caminho = m_pasta.filePath(QStringLiteral("teste.fdb"));
        const QString erro = criarBanco(m_caminho);
        ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
        m_conexao = std::make_unique<Conexao>(m_caminho);
        ASSERT_TRUE(m_conexao->aberta()) << descrever(m_conexao->erro()).toStdString();
    }
    // Resetting here closes and unregisters the connection before gtest destroys the fixture
    // members. Tests that already reset m_conexao themselves are unaffected by a second reset.
    void TearDown() override { m_conexao.reset(); }

    // Only valid while m_conexao exists; tests that reset it must not call db() afterwards.
    QSqlDatabase db() const { return m_conexao->db(); }

    // Runs a statement that must succeed.
    void executar(const QString& sql, const QVariantList& valores = {})
    {
        // A failed ASSERT here returns only from this helper: gtest records the failure, but the
        // calling test keeps running.
        QSqlQuery q(db());
        ASSERT_TRUE(q.prepare(sql)) << descrever(q.lastError()).toStdString();
        for (const QVariant& v : valores)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString() << ": "
                              << descrever(q.lastError()).toStdString();
    }

    // Shorthand for escalarEm on the fixture's connection, with the same HighPrecision reading.
    QVariant escalar(const QString& sql, const QVariantList& valores = {})
    {
        return escalarEm(db(), sql, valores);
    }

    QTemporaryDir m_pasta;
    QString m_caminho;
    std::unique_ptr<Conexao> m_conexao;
};

} // namespace

// Checks that the loaded client library is at least major version 3 and that its version string
// contains "major.minor" as the two accessor functions report it, for example "4.0".
TEST(FirebirdCliente, InformaAVersaoDaBibliotecaCarregada)
{
    const QString versao = versaoClienteFirebird();
    EXPECT_GE(versaoClienteFirebirdMaior(), 3);
    EXPECT_TRUE(versao.contains(QStringLiteral("%1.%2")
                                    .arg(versaoClienteFirebirdMaior())
                                    .arg(versaoClienteFirebirdMenor())))
        << versao.toStdString();
}

// Attaches to a file that does not exist in a fresh empty folder. The error must be a
// ConnectionError whose database text names the path and spans several lines, with native code
// -902 and a non-empty driver text.
TEST(FirebirdConexao, ArquivoInexistenteFalhaComMensagemDoFirebird)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString caminho = pasta.filePath(QStringLiteral("nao_existe.fdb"));
    Conexao conexao(caminho);
    EXPECT_FALSE(conexao.aberta());
    EXPECT_TRUE(conexao.db().isOpenError());
    EXPECT_FALSE(conexao.db().isOpen());
    const QSqlError erro = conexao.erro();
    EXPECT_EQ(erro.type(), QSqlError::ConnectionError);
    EXPECT_TRUE(erro.databaseText().contains(caminho)) << descrever(erro).toStdString();
    EXPECT_TRUE(erro.databaseText().contains(QStringLiteral("\n"))) << "fb_interpret lines";
    EXPECT_EQ(erro.nativeErrorCode(), QStringLiteral("-902"));
    EXPECT_FALSE(erro.driverText().isEmpty());
    // The failed connection must not have created the file.
    EXPECT_FALSE(QFile::exists(caminho));
}

// Each case inserts one value into one column of a new row, whose id is the case number, and reads
// it back with the case's precision policy. It then checks that the result is not null, has the
// expected type and value, and is the only row. Some cases show conversion on the way in, for
// example 2.5 into integer reads back as 3, and "1.23455" into numeric(18,4) reads back as
// "1.2346".
TEST_F(FirebirdDriverTest, ValoresIdaEVoltaPorTipo)
{
    // H returns NUMERIC and DECIMAL columns as exact QString text; L returns them as double.
    // Columns of other types read the same under either policy.
    const auto H = QSql::HighPrecision;
    const auto L = QSql::LowPrecisionDouble;
    // The 123 milliseconds check that sub-second parts survive the timestamp round trip.
    const QDateTime ts(QDate(2026, 12, 31), QTime(23, 59, 58, 123));
    // One round-trip case: the target column, the value bound, the value expected back, and the
    // precision policy for the read.
    struct Caso
    {
        const char* coluna;
        QVariant enviado;
        QVariant esperado;
        QSql::NumericalPrecisionPolicy politica;
    };
    // Some expectations in the table below: char(5) pads "ab" to "ab" followed by three spaces,
    // while "Ação!" already fills all five characters. The vo value gives its length as 6 because
    // it starts with a NUL byte. Under L, 12.25 into numeric(4,1) reads back as 12.3. A QDate sent
    // to the timestamp column reads back as midnight of that day.
    const Caso casos[] = {
        {"sm", 32767, 32767, L},
        {"sm", -32768, -32768, L},
        {"i", std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), L},
        {"i", std::numeric_limits<int>::min(), std::numeric_limits<int>::min(), L},
        {"i", QStringLiteral("123"), 123, L},
        {"i", 2.5, 3, L},
        {"bi", std::numeric_limits<qlonglong>::max(), std::numeric_limits<qlonglong>::max(), L},
        {"bi", std::numeric_limits<qlonglong>::min(), std::numeric_limits<qlonglong>::min(), L},
        // NUMERIC(18,4) extremes and signs, exact under HighPrecision.
        {"n18", QStringLiteral("922337203685477.5807"), QStringLiteral("922337203685477.5807"), H},
        {"n18", QStringLiteral("-922337203685477.5808"), QStringLiteral("-922337203685477.5808"),
         H},
        {"n18", QStringLiteral("-12345678901234.5678"), QStringLiteral("-12345678901234.5678"), H},
        {"n18", QStringLiteral("-0.0001"), QStringLiteral("-0.0001"), H},
        {"n18", QStringLiteral("0"), QStringLiteral("0.0000"), H},
        {"n18", QStringLiteral("1.23455"), QStringLiteral("1.2346"), H},
        {"n18", 1.5, QStringLiteral("1.5000"), H},
        {"n18", -0.00005, QStringLiteral("-0.0001"), H},
        {"n18", qlonglong(7), QStringLiteral("7.0000"), H},
        // Under the default policy: the double of the exact text.
        {"n18", QStringLiteral("-12345678901234.5678"),
         QStringLiteral("-12345678901234.5678").toDouble(), L},
        {"n18", QStringLiteral("922337203685477.5807"),
         QStringLiteral("922337203685477.5807").toDouble(), L},
        // Doubles are rounded half away from zero as the decimal they print as.
        {"n9", 1.005, QStringLiteral("1.01"), H},
        {"n9", 2.675, QStringLiteral("2.68"), H},
        {"n9", -2.675, QStringLiteral("-2.68"), H},
        {"n9", -1234567.89, QStringLiteral("-1234567.89"), H},
        {"n4", QStringLiteral("-999.9"), QStringLiteral("-999.9"), H},
        {"n4", 12.25, 12.3, L},
        {"d15", QStringLiteral("123456789012.345"), QStringLiteral("123456789012.345"), H},
        {"f", 3.14, 3.14, L},
        {"dp", 1.0 / 3.0, 1.0 / 3.0, L},
        {"dp", QStringLiteral("2.5"), 2.5, L},
        {"dt", QDate(2026, 12, 31), QDate(2026, 12, 31), L},
        {"dt", QDate(1, 1, 1), QDate(1, 1, 1), L},
        {"dt", QDate(9999, 12, 31), QDate(9999, 12, 31), L},
        {"dt", QStringLiteral("2026-02-28"), QDate(2026, 2, 28), L},
        {"tm", QTime(23, 59, 59, 999), QTime(23, 59, 59, 999), L},
        {"tm", QTime(0, 0), QTime(0, 0), L},
        {"ts", ts, ts, L},
        {"ts", QStringLiteral("12/31/2026 23:59:58"),
         QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)), L},
        {"ts", QDate(2026, 1, 2), QDateTime(QDate(2026, 1, 2), QTime(0, 0)), L},
        {"b", true, true, L},
        {"b", false, false, L},
        {"c", QStringLiteral("ab"), QStringLiteral("ab   "), L},
        {"c", QStringLiteral("Ação!"), QStringLiteral("Ação!"), L},
        {"v", QStringLiteral("Ação § º"), QStringLiteral("Ação § º"), L},
        {"v", QStringLiteral("ÇÇÇÇÇÇÇÇÇÇ"), QStringLiteral("ÇÇÇÇÇÇÇÇÇÇ"), L},
        {"v", QStringLiteral(""), QStringLiteral(""), L},
        {"vo",
         QByteArray("\x00\xff\x80"
                    "abc",
                    6),
         QByteArray("\x00\xff\x80"
                    "abc",
                    6),
         L},
        {"vu", QStringLiteral("日本語ü"), QStringLiteral("日本語ü"), L},
        {"bt", QStringLiteral("Ação § º"), QStringLiteral("Ação § º"), L},
        {"bb", todosOsBytes(1), todosOsBytes(1), L},
    };

    // The counter is incremented before use, so ids start at 1. Each case gets its own row, which
    // keeps the primary key from colliding across cases.
    int id = 0;
    for (const Caso& caso : casos) {
        ++id;
        const QString coluna = QString::fromLatin1(caso.coluna);
        // The trace adds the case number, column and sent value to any failure message from the
        // rest of this iteration.
        SCOPED_TRACE(testing::Message() << "caso " << id << ": " << caso.coluna << " <- "
                                        << caso.enviado.toString().toStdString());
        // The insert binds by name (:ID, :VALOR) while the select below binds by position, so each
        // case exercises both binding styles.
        QSqlQuery inserir(db());
        ASSERT_TRUE(inserir.prepare(
            QStringLiteral("insert into tipos (id, %1) values (:ID, :VALOR)").arg(coluna)));
        inserir.bindValue(QStringLiteral(":ID"), id);
        inserir.bindValue(QStringLiteral(":VALOR"), caso.enviado);
        ASSERT_TRUE(inserir.exec()) << descrever(inserir.lastError()).toStdString();
        EXPECT_EQ(inserir.numRowsAffected(), 1);

        QSqlQuery ler(db());
        // The policy is set before prepare and exec, and it decides whether the numeric columns
        // come back as text or as double.
        ler.setNumericalPrecisionPolicy(caso.politica);
        ASSERT_TRUE(ler.prepare(QStringLiteral("select %1 from tipos where id = ?").arg(coluna)));
        ler.addBindValue(id);
        ASSERT_TRUE(ler.exec()) << descrever(ler.lastError()).toStdString();
        ASSERT_TRUE(ler.next());
        const QVariant lido = ler.value(0);
        EXPECT_FALSE(lido.isNull());
        // The type is checked on its own line because QVariant equality can match values of
        // different numeric types. This check is what tells an Int result apart from a LongLong
        // one.
        EXPECT_EQ(lido.metaType(), caso.esperado.metaType()) << lido.metaType().name();
        EXPECT_EQ(lido, caso.esperado);
        // A second next() must fail: the where clause on id matches exactly the row just inserted.
        EXPECT_FALSE(ler.next());
    }
}

// Checks the field metadata reported for every column of tipos. Each field is checked twice: once
// from a live query's record and once from the driver's table record, and the two must agree. The
// cases are in the table's column order, so casos[i] describes column i of select *.
TEST_F(FirebirdDriverTest, MetadadosDosCampos)
{
    // Expected metadata of one column: name, Qt type, Firebird type id, length, precision,
    // required status and subtype.
    struct Caso
    {
        const char* nome;
        QMetaType::Type tipo;
        int tipoFirebird;
        int tamanho;
        int precisao;
        QSqlField::RequiredStatus obrigatorio;
        int subTipo;
    };
    namespace t = firebird_tipo;
    // O is short for Optional, the status of every column except the not-null primary key.
    const auto O = QSqlField::Optional;
    // The numeric columns report the integer type that stores them. numeric(18,4) and
    // decimal(15,3) are stored as Bigint, numeric(9,2) as Integer, and numeric(4,1) as Smallint.
    // Only the scaled types report a precision, which is their scale. Varchar lengths count
    // characters: vu reports 5 even though it is declared utf8. Only the two blob columns expect a
    // subtype other than -1.
    const Caso casos[] = {
        {"ID", QMetaType::Int, t::Integer, 10, 0, QSqlField::Required, -1},
        {"SM", QMetaType::Int, t::Smallint, 5, 0, O, -1},
        {"I", QMetaType::Int, t::Integer, 10, 0, O, -1},
        {"BI", QMetaType::LongLong, t::Bigint, 19, 0, O, -1},
        {"N18", QMetaType::Double, t::Bigint, 18, 4, O, -1},
        {"N9", QMetaType::Double, t::Integer, 9, 2, O, -1},
        {"N4", QMetaType::Double, t::Smallint, 4, 1, O, -1},
        {"D15", QMetaType::Double, t::Bigint, 18, 3, O, -1},
        {"F", QMetaType::Double, t::Float, 7, -1, O, -1},
        {"DP", QMetaType::Double, t::DoublePrecision, 15, -1, O, -1},
        {"DT", QMetaType::QDate, t::Date, -1, -1, O, -1},
        {"TM", QMetaType::QTime, t::Time, -1, -1, O, -1},
        {"TS", QMetaType::QDateTime, t::Timestamp, -1, -1, O, -1},
        {"B", QMetaType::Bool, t::Boolean, -1, -1, O, -1},
        {"C", QMetaType::QString, t::Char, 5, -1, O, -1},
        {"V", QMetaType::QString, t::Varchar, 10, -1, O, -1},
        {"VO", QMetaType::QByteArray, t::Varchar, 8, -1, O, -1},
        {"VU", QMetaType::QString, t::Varchar, 5, -1, O, -1},
        {"BT", QMetaType::QString, t::Blob, -1, -1, O, kFirebirdBlobTexto},
        {"BB", QMetaType::QByteArray, t::Blob, -1, -1, O, kFirebirdBlobBinario},
    };

    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("select * from tipos")))
        << descrever(q.lastError()).toStdString();
    const QSqlRecord registro = q.record();
    // The table is named here in lower case, but the fields report "TIPOS", because unquoted
    // identifiers are stored in upper case.
    const QSqlRecord daTabela = db().record(QStringLiteral("tipos"));
    // The count is compared with the case table first, so indexing casos[i] in the loop cannot go
    // past its end.
    ASSERT_EQ(registro.count(), static_cast<int>(std::size(casos)));
    ASSERT_EQ(daTabela.count(), registro.count());
    for (int i = 0; i < registro.count(); ++i) {
        const Caso& caso = casos[i];
        SCOPED_TRACE(caso.nome);
        // The same expectations apply to both records, so any difference between query metadata
        // and table metadata fails here.
        for (const QSqlField& campo : {registro.field(i), daTabela.field(i)}) {
            EXPECT_EQ(campo.name(), QString::fromLatin1(caso.nome));
            EXPECT_EQ(campo.tableName(), QStringLiteral("TIPOS"));
            EXPECT_EQ(campo.metaType().id(), caso.tipo) << campo.metaType().name();
            EXPECT_EQ(campo.typeID(), caso.tipoFirebird);
            EXPECT_EQ(campo.length(), caso.tamanho);
            EXPECT_EQ(campo.precision(), caso.precisao);
            EXPECT_EQ(campo.requiredStatus(), caso.obrigatorio);
            EXPECT_EQ(firebirdSubTipo(campo), caso.subTipo);
        }
    }

    // Aliases are the field names; expressions come from no table.
    ASSERT_TRUE(q.exec(QStringLiteral("select id as \"Apelido\", id + 1 as soma from tipos")));
    // The quoted alias "Apelido" keeps its case. The unquoted alias soma comes back upper-cased as
    // SOMA. The id + 1 expression belongs to no table, so its tableName is empty.
    const QSqlRecord apelidos = q.record();
    ASSERT_EQ(apelidos.count(), 2);
    EXPECT_EQ(apelidos.fieldName(0), QStringLiteral("Apelido"));
    EXPECT_EQ(apelidos.fieldName(1), QStringLiteral("SOMA"));
    EXPECT_EQ(apelidos.field(1).tableName(), QString());
}

// Binds NULL to every column except id in one insert, then checks that each NULL reads back as a
// null QVariant carrying the type the record reports for that column.
TEST_F(FirebirdDriverTest, NulosVoltamComoVariantNuloDoTipoDaColuna)
{
    // Every column bound (more parameters than the driver's first guess of 16), all NULL in
    // the ways Qt code writes a NULL.
    const QVariant nulos[] = {QVariant(), QVariant(QMetaType::fromType<int>()),
                              QVariant(QMetaType::fromType<QString>()),
                              QVariant(QMetaType::fromType<QDateTime>())};
    // Every column of the table is bound, which gives 20 parameters: more than the 16 the comment
    // above says the driver first guesses.
    const QSqlRecord colunas = db().record(QStringLiteral("TIPOS"));
    ASSERT_EQ(colunas.count(), 20);
    QStringList nomes;
    QStringList marcas;
    // Builds the column list and one ? marker for each column, so the statement follows the
    // table's real column order.
    for (int i = 0; i < colunas.count(); ++i) {
        nomes << colunas.fieldName(i);
        marcas << QStringLiteral("?");
    }
    QSqlQuery inserir(db());
    ASSERT_TRUE(
        inserir.prepare(QStringLiteral("insert into tipos (%1) values (%2)")
                            .arg(nomes.join(QLatin1Char(',')), marcas.join(QLatin1Char(',')))))
        << descrever(inserir.lastError()).toStdString();
    // id is bound to 1 because the primary key is not null.
    inserir.addBindValue(1);
    for (int i = 1; i < colunas.count(); ++i)
        inserir.addBindValue(nulos[i % std::size(nulos)]);
    ASSERT_TRUE(inserir.exec()) << descrever(inserir.lastError()).toStdString();

    // Both policies are checked because the numeric columns change type between them, and a null
    // must follow whichever type the record reports.
    for (const auto politica : {QSql::LowPrecisionDouble, QSql::HighPrecision}) {
        SCOPED_TRACE(politica);
        QSqlQuery q(db());
        q.setNumericalPrecisionPolicy(politica);
        ASSERT_TRUE(q.exec(QStringLiteral("select * from tipos")));
        ASSERT_TRUE(q.next());
        const QSqlRecord registro = q.record();
        for (int i = 1; i < registro.count(); ++i) {
            SCOPED_TRACE(registro.fieldName(i).toStdString());
            // isNull on the query and isNull on the returned value are both checked; a NULL must
            // show through both.
            EXPECT_TRUE(q.isNull(i));
            const QVariant valor = q.value(i);
            EXPECT_TRUE(valor.isNull());
            EXPECT_EQ(valor.metaType(), registro.field(i).metaType());
        }
    }

    // A parameter only tested for NULL (described by Firebird as SQL_NULL).
    const QString testarNulo = QStringLiteral("select count(*) from tipos where ? is null");
    // The parameter is only tested with is null, so Firebird cannot infer its type from the
    // statement. An invalid QVariant matches the single row (count 1), while 7 matches none (count
    // 0).
    EXPECT_EQ(escalar(testarNulo, {QVariant()}), QVariant(qlonglong(1)));
    EXPECT_EQ(escalar(testarNulo, {7}), QVariant(qlonglong(0)));
}

TEST_F(FirebirdDriverTest, TextoAcentuadoEGravadoNoCharsetDaColuna)
{
    // "Ação § º" is 8 characters and 8 bytes in WIN1252 (11 in UTF-8): the server must have
    // transliterated, not stored the UTF-8 bytes.
    const QString texto = QStringLiteral("Ação § º");
    // The same text goes to a WIN1252 varchar and to a text blob, so both paths of text conversion
    // are checked.
    executar(QStringLiteral("insert into tipos (id, v, bt) values (1, ?, ?)"), {texto, texto});
    // octet_length of a varchar comes back as an int, and of a blob as a bigint. Both must be 8,
    // one byte for each character.
    EXPECT_EQ(escalar(QStringLiteral("select octet_length(v) from tipos")), QVariant(8));
    EXPECT_EQ(escalar(QStringLiteral("select octet_length(bt) from tipos")),
              QVariant(qlonglong(8)));
    // Matching both columns against the same bound text checks that a parameter used in a
    // comparison is converted exactly as a stored one.
    EXPECT_EQ(escalar(QStringLiteral("select count(*) from tipos where v = ? and bt = ?"),
                      {texto, texto}),
              QVariant(qlonglong(1)));
}

TEST_F(FirebirdDriverTest, BlobsGrandesIdaEVolta)
{
    // Larger than one segment, with accents crossing segment boundaries.
    QString texto;
    // Each line is "Ação § º " plus a counter and a newline, so the text runs to hundreds of
    // kilobytes, with its accented characters at every point of the stream.
    for (int i = 0; i < 20000; ++i)
        texto += QStringLiteral("Ação § º %1\n").arg(i);
    // 300 repetitions make 76800 bytes, covering every byte value many times over.
    const QByteArray binario = todosOsBytes(300);
    executar(QStringLiteral("insert into tipos (id, bt, bb) values (1, ?, ?)"), {texto, binario});

    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("select bt, bb from tipos")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), texto);
    EXPECT_EQ(q.value(1).toByteArray(), binario);
}

// Named parameters: bound in a different order from the statement, used inside FIRST, and repeated
// under one name.
TEST_F(FirebirdDriverTest, ParametrosNomeadosIncluindoSelectFirst)
{
    QSqlQuery inserir(db());
    ASSERT_TRUE(inserir.prepare(
        QStringLiteral("insert into pessoa (id, nome, saldo) values (:ID, :NOME, :SALDO)")));
    // saldo receives text such as "3.25", which Firebird converts into numeric(18,2).
    for (int id = 1; id <= 5; ++id) {
        // Bound in another order than they appear.
        inserir.bindValue(QStringLiteral(":SALDO"), QStringLiteral("%1.25").arg(id));
        inserir.bindValue(QStringLiteral(":NOME"), QStringLiteral("Pessoa %1").arg(id));
        inserir.bindValue(QStringLiteral(":ID"), id);
        ASSERT_TRUE(inserir.exec()) << descrever(inserir.lastError()).toStdString();
    }

    QSqlQuery q(db());
    // The parameter sits in the FIRST clause, not in the where clause; only 2 of the 4 rows with
    // id >= 2 come back.
    ASSERT_TRUE(q.prepare(
        QStringLiteral("select first :N id, nome from pessoa where id >= :MIN order by id")));
    // N = 2 and MIN = 2 select the ids 2 and 3 out of 2 to 5.
    q.bindValue(QStringLiteral(":N"), 2);
    q.bindValue(QStringLiteral(":MIN"), 2);
    ASSERT_TRUE(q.exec()) << descrever(q.lastError()).toStdString();
    QList<int> ids;
    while (q.next())
        ids << q.value(0).toInt();
    EXPECT_EQ(ids, (QList<int>{2, 3}));

    // The same name twice binds both places.
    ASSERT_TRUE(
        q.prepare(QStringLiteral("select count(*) from pessoa where id >= :X and saldo > :X")));
    // With X = 3, id >= 3 keeps rows 3, 4 and 5, whose saldo values 3.25, 4.25 and 5.25 are all
    // greater than 3, so the count is 3.
    q.bindValue(QStringLiteral(":X"), 3);
    ASSERT_TRUE(q.exec()) << descrever(q.lastError()).toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toLongLong(), 3);
}

// One prepared insert is executed four times with values of different types for the same
// parameters. Each type must be converted on its own terms rather than with the previous
// execution's conversion.
TEST_F(FirebirdDriverTest, ReexecutarComOutrosTiposDeValorNaoReaproveitaOAnterior)
{
    // The text sent for the first execution changes the parameter's description; the next
    // executions must go back to the described TIMESTAMP / NUMERIC.
    QSqlQuery q(db());
    // HighPrecision makes n18 read back as exact text, so 0.1 can be compared as "0.1000" with no
    // binary rounding.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    ASSERT_TRUE(q.prepare(QStringLiteral("insert into tipos (id, ts, n18) values (?, ?, ?)")));
    // Row by row, what is bound to ts and n18: text, then QDateTime and qlonglong, then nulls,
    // then a QDate and a double.
    const QVariantList linhas[] = {
        {1, QStringLiteral("12/31/2026 23:59:58"), QStringLiteral("-1.5")},
        {2, QDateTime(QDate(2020, 2, 29), QTime(1, 2, 3, 4)), qlonglong(42)},
        {3, QVariant(), QVariant()},
        {4, QDate(2000, 1, 1), 0.1},
    };
    // Each row adds exactly as many values as the statement has markers. After each exec,
    // addBindValue fills positions 0 to 2 again, replacing the previous row's values.
    for (const QVariantList& linha : linhas) {
        for (const QVariant& v : linha)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << descrever(q.lastError()).toStdString();
    }
    // Running new SQL text on the same query replaces the prepared insert; the rows come back in
    // id order, two values per row.
    ASSERT_TRUE(q.exec(QStringLiteral("select ts, n18 from tipos order by id")));
    // The date-only value 2000-01-01 reads back as a timestamp at midnight, and qlonglong 42 reads
    // back as "42.0000" at the column's scale.
    const QVariantList esperado = {
        QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)),
        QStringLiteral("-1.5000"),
        QDateTime(QDate(2020, 2, 29), QTime(1, 2, 3, 4)),
        QStringLiteral("42.0000"),
        QVariant(),
        QVariant(),
        QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
        QStringLiteral("0.1000"),
    };
    QVariantList lido;
    while (q.next())
        lido << q.value(0) << q.value(1);
    ASSERT_EQ(lido.size(), esperado.size());
    for (int i = 0; i < lido.size(); ++i) {
        SCOPED_TRACE(i);
        // Nulls are compared only by nullness: a NULL read back carries the column's type, while
        // QVariant() carries none, so a full equality test would not match.
        EXPECT_EQ(lido[i].isNull(), esperado[i].isNull());
        if (!esperado[i].isNull()) {
            EXPECT_EQ(lido[i], esperado[i]);
        }
    }
}

TEST_F(FirebirdDriverTest, TextoLongoDemaisDaErroDeTruncamentoDoFirebird)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.prepare(QStringLiteral("insert into tipos (id, v) values (1, ?)")));
    q.addBindValue(QStringLiteral("ABCDEFGHIJK")); // 11 characters in a VARCHAR(10)
    // Firebird rejects the 11 characters rather than cutting them down to 10; the checks below
    // confirm its error and that no row was stored.
    EXPECT_FALSE(q.exec());
    const QSqlError erro = q.lastError();
    EXPECT_EQ(erro.type(), QSqlError::StatementError);
    EXPECT_TRUE(erro.databaseText().contains(QStringLiteral("string right truncation")))
        << descrever(erro).toStdString();
    // Firebird's SQL error codes are negative, so this checks that a real error code came through
    // rather than 0 or an empty string.
    EXPECT_LT(erro.nativeErrorCode().toInt(), 0) << descrever(erro).toStdString();
    EXPECT_EQ(escalar(QStringLiteral("select count(*) from tipos")), QVariant(qlonglong(0)));

    // Far beyond anything a VARCHAR can hold: an error, no crash, nothing stored.
    q.addBindValue(QString(100000, QLatin1Char('x')));
    EXPECT_FALSE(q.exec());
    EXPECT_FALSE(q.lastError().text().isEmpty());
    EXPECT_EQ(escalar(QStringLiteral("select count(*) from tipos")), QVariant(qlonglong(0)));
}

TEST_F(FirebirdDriverTest, ErrosDeInstrucaoTrazemTextoECodigoDoFirebird)
{
    // Row 1 is inserted first so the duplicate-key case below has a key to collide with.
    executar(QStringLiteral("insert into pessoa (id, nome) values (1, 'a')"));
    // Each case is a failing statement, a fragment its database text must contain, and the native
    // code expected.
    struct Caso
    {
        const char* sql;
        const char* trecho;
        const char* sqlcode;
    };
    // The not-null case expects the column name NOME in the message rather than a fixed phrase.
    const Caso casos[] = {
        {"selec 1 from rdb$database", "Token unknown", "-104"},
        {"select * from nao_existe", "Table unknown", "-204"},
        {"select nao_existe from pessoa", "Column unknown", "-206"},
        {"insert into pessoa (id, nome) values (1, 'b')", "violation of PRIMARY or UNIQUE KEY",
         "-803"},
        {"insert into pessoa (id, nome) values (2, null)", "NOME", "-625"},
        {"select cast('abc' as integer) from rdb$database", "conversion error", "-413"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.sql);
        QSqlQuery q(db());
        // Executed unprepared: errors must be reported whether they arise at prepare or at execute
        // time.
        EXPECT_FALSE(q.exec(QString::fromLatin1(caso.sql)));
        const QSqlError erro = q.lastError();
        EXPECT_EQ(erro.type(), QSqlError::StatementError);
        EXPECT_FALSE(erro.driverText().isEmpty());
        EXPECT_TRUE(erro.databaseText().contains(QString::fromLatin1(caso.trecho)))
            << descrever(erro).toStdString();
        EXPECT_EQ(erro.nativeErrorCode(), QString::fromLatin1(caso.sqlcode));
        // A failed exec leaves the query inactive, so no result set is left behind from the
        // failure.
        EXPECT_FALSE(q.isActive());
    }
    // The connection is still usable.
    EXPECT_EQ(escalar(QStringLiteral("select count(*) from pessoa")), QVariant(qlonglong(1)));
}

TEST_F(FirebirdDriverTest, QuantidadeErradaDeParametrosEValorInconversivel)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.prepare(QStringLiteral("insert into pessoa (id, nome) values (?, ?)")));
    // One value for two markers: exec must fail with a message rather than send an incomplete
    // parameter list.
    q.addBindValue(1);
    EXPECT_FALSE(q.exec());
    EXPECT_FALSE(q.lastError().text().isEmpty());

    // Three values for two markers must fail as well.
    q.addBindValue(1);
    q.addBindValue(QStringLiteral("a"));
    q.addBindValue(QStringLiteral("sobra"));
    EXPECT_FALSE(q.exec());
    EXPECT_FALSE(q.lastError().text().isEmpty());

    // Qt keeps the extra value in its list until the statement is prepared again.
    ASSERT_TRUE(q.prepare(QStringLiteral("insert into pessoa (id, nome) values (?, ?)")));
    // A parameterised statement run without preparing.
    QSqlQuery direto(db());
    // A ? in SQL run without prepare has no value bound to it, and the execution must fail.
    EXPECT_FALSE(direto.exec(QStringLiteral("select * from pessoa where id = ?")));

    // Text Firebird cannot convert: Firebird's own error.
    q.addBindValue(QStringLiteral("abc"));
    q.addBindValue(QStringLiteral("a"));
    EXPECT_FALSE(q.exec());
    EXPECT_TRUE(q.lastError().databaseText().contains(QStringLiteral("conversion error")))
        << descrever(q.lastError()).toStdString();

    // After the failed attempts the same prepared statement works with correct values, and the
    // count of 1 shows the failures stored nothing.
    q.addBindValue(1);
    q.addBindValue(QStringLiteral("a"));
    EXPECT_TRUE(q.exec()) << descrever(q.lastError()).toStdString();
    EXPECT_EQ(escalar(QStringLiteral("select count(*) from pessoa")), QVariant(qlonglong(1)));
}

// Executable, selectable and output-less procedures, each called in the form that suits it.
TEST_F(FirebirdDriverTest, ProcedimentosExecutaveisESelecionaveis)
{
    QSqlQuery q(db());
    // execute procedure on dobro yields one row of output parameters, which the query treats as a
    // select of size 1, with fields named after the outputs, Y and Z. For x = 21: Y = 42 and Z =
    // "v21".
    ASSERT_TRUE(q.prepare(QStringLiteral("execute procedure dobro(?)")));
    q.addBindValue(21);
    ASSERT_TRUE(q.exec()) << descrever(q.lastError()).toStdString();
    EXPECT_TRUE(q.isSelect());
    EXPECT_EQ(q.size(), 1);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.record().fieldName(0), QStringLiteral("Y"));
    EXPECT_EQ(q.record().fieldName(1), QStringLiteral("Z"));
    EXPECT_EQ(q.value(0), QVariant(42));
    EXPECT_EQ(q.value(1), QVariant(QStringLiteral("v21")));
    EXPECT_FALSE(q.next());

    // A selectable procedure is read with select ... from serie(:N). For N = 4 it suspends 1, 2,
    // 3, 4. A query that is not forward-only reads every row at exec, so size is already 4.
    ASSERT_TRUE(q.prepare(QStringLiteral("select k from serie(:N)")));
    q.bindValue(QStringLiteral(":N"), 4);
    ASSERT_TRUE(q.exec()) << descrever(q.lastError()).toStdString();
    EXPECT_EQ(q.size(), 4);
    QList<int> ks;
    while (q.next())
        ks << q.value(0).toInt();
    EXPECT_EQ(ks, (QList<int>{1, 2, 3, 4}));

    // registrar has no output parameters, so its execution is not a select and yields no rows; its
    // effect is the row with id 7 and nome 'proc'.
    ASSERT_TRUE(q.prepare(QStringLiteral("execute procedure registrar(?)")));
    q.addBindValue(7);
    ASSERT_TRUE(q.exec()) << descrever(q.lastError()).toStdString();
    EXPECT_FALSE(q.isSelect());
    EXPECT_FALSE(q.next());
    EXPECT_EQ(escalar(QStringLiteral("select nome from pessoa where id = 7")),
              QVariant(QStringLiteral("proc")));
}

// Covers rows affected by insert, update and delete, plus random access on a fully read result.
TEST_F(FirebirdDriverTest, LinhasAfetadasEAcessoAleatorio)
{
    QSqlQuery q(db());
    // Five ids are taken from system table relation ids, which are distinct, so the primary key on
    // pessoa holds.
    ASSERT_TRUE(q.exec(QStringLiteral("insert into pessoa (id, nome) select first 5 "
                                      "rdb$relation_id, 'x' from rdb$relations")));
    EXPECT_EQ(q.numRowsAffected(), 5);
    // The test expects exactly two of the five ids to be at most min(id) + 1.
    ASSERT_TRUE(q.exec(QStringLiteral("update pessoa set nome = 'y' where id <= (select "
                                      "min(id) + 1 from pessoa)")));
    EXPECT_EQ(q.numRowsAffected(), 2);
    // An update matching no row reports 0 affected rows.
    ASSERT_TRUE(q.exec(QStringLiteral("update pessoa set nome = 'z' where id < 0")));
    EXPECT_EQ(q.numRowsAffected(), 0);
    ASSERT_TRUE(q.exec(QStringLiteral("create table vazia (x integer)")));
    ASSERT_TRUE(q.exec(QStringLiteral("insert into vazia select id from pessoa")))
        << "DDL committed and usable right away: " << descrever(q.lastError()).toStdString();

    // Not forward-only, so all five rows are read at exec and size reports 5 before any next().
    ASSERT_TRUE(q.exec(QStringLiteral("select id from pessoa order by id")));
    ASSERT_EQ(q.size(), 5);
    QList<int> ids;
    while (q.next())
        ids << q.value(0).toInt();
    ASSERT_EQ(ids.size(), 5);
    // seek(2) goes to the third row; last, previous and first then move back and forth on rows
    // already read.
    ASSERT_TRUE(q.seek(2));
    EXPECT_EQ(q.value(0).toInt(), ids[2]);
    ASSERT_TRUE(q.last());
    EXPECT_EQ(q.value(0).toInt(), ids[4]);
    ASSERT_TRUE(q.previous());
    EXPECT_EQ(q.value(0).toInt(), ids[3]);
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.value(0).toInt(), ids[0]);
    // Valid positions run from 0 to 4, so seek(5) fails and leaves the query on no row, where
    // value returns an invalid QVariant.
    EXPECT_FALSE(q.seek(5));
    EXPECT_FALSE(q.isValid());
    EXPECT_FALSE(q.value(0).isValid());

    ASSERT_TRUE(q.exec(QStringLiteral("delete from pessoa")));
    EXPECT_EQ(q.numRowsAffected(), 5);
    ASSERT_TRUE(q.exec(QStringLiteral("select id from pessoa")));
    // An empty result reports size 0, not -1, because every row, none here, was read at exec.
    EXPECT_EQ(q.size(), 0);
    EXPECT_FALSE(q.next());
}

// Explicit transactions. A second transaction() while one is open fails. An uncommitted insert is
// visible to its own connection and disappears on rollback. rollback() with no transaction open
// fails.
TEST_F(FirebirdDriverTest, TransacaoExplicitaRollbackECommit)
{
    ASSERT_TRUE(db().transaction());
    EXPECT_FALSE(db().transaction()) << "no nested transactions";
    executar(QStringLiteral("insert into pessoa (id, nome) values (1, 'a')"));
    EXPECT_EQ(escalar(QStringLiteral("select count(*) from pessoa")), QVariant(qlonglong(1)));
    ASSERT_TRUE(db().rollback());
    EXPECT_EQ(escalar(QStringLiteral("select count(*) from pessoa")), QVariant(qlonglong(0)));
    EXPECT_FALSE(db().rollback()) << "nothing to roll back";

    // A failed statement inside the transaction does not undo the earlier ones.
    ASSERT_TRUE(db().transaction());
    executar(QStringLiteral("insert into pessoa (id, nome) values (1, 'a')"));
    QSqlQuery q(db());
    // The duplicate-key failure inside the transaction leaves the first insert in place, and
    // commit still succeeds.
    EXPECT_FALSE(q.exec(QStringLiteral("insert into pessoa (id, nome) values (1, 'b')")));
    ASSERT_TRUE(db().commit()) << descrever(db().lastError()).toStdString();

    // A separate attachment sees only committed data, so reading 'a' there proves the commit
    // reached the database.
    Conexao outra(m_caminho);
    ASSERT_TRUE(outra.aberta());
    EXPECT_EQ(escalarEm(outra.db(), QStringLiteral("select nome from pessoa where id = 1")),
              QVariant(QStringLiteral("a")));
}

TEST_F(FirebirdDriverTest, FechamentoDesfazTransacaoAberta)
{
    ASSERT_TRUE(db().transaction());
    executar(QStringLiteral("insert into pessoa (id, nome) values (1, 'a')"));
    // Closing the connection while its transaction is open must roll the transaction back; after
    // reopening, the insert is gone.
    db().close();
    ASSERT_TRUE(db().open()) << descrever(db().lastError()).toStdString();
    EXPECT_EQ(escalar(QStringLiteral("select count(*) from pessoa")), QVariant(qlonglong(0)));
    // Autocommit again after reopening.
    executar(QStringLiteral("insert into pessoa (id, nome) values (2, 'b')"));
    // The second connection seeing 1 row shows the insert made after reopening was committed by
    // itself, with no explicit transaction.
    Conexao outra(m_caminho);
    EXPECT_EQ(escalarEm(outra.db(), QStringLiteral("select count(*) from pessoa")),
              QVariant(qlonglong(1)));
}

// The embedded engine holds the database file with a lock of its own. A program started while
// the file was attached (a mail program, a PDF viewer) must not inherit it: it would keep the
// lock after the connection closed, and the backup tool would be refused the file.
TEST_F(FirebirdDriverTest, ProgramaIniciadoDuranteAConexaoNaoPrendeOArquivo)
{
    // The insert makes sure the connection has actually attached and used the file before the
    // child process starts.
    executar(QStringLiteral("insert into pessoa (id, nome) values (1, 'a')"));
    QProcess filho;
    // The child runs sleep for 60 seconds, so it is alive while its descriptors are inspected.
    filho.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(filho.waitForStarted(10000)) << filho.errorString().toStdString();
    // The guard kills and reaps the child on every exit path, including a failed ASSERT below.
    const auto fim = qScopeGuard([&filho] {
        filho.kill();
        filho.waitForFinished(10000);
    });
    // On Linux each entry of /proc/<pid>/fd is a symbolic link to the file the descriptor refers
    // to.
    const QDir descritores(QStringLiteral("/proc/%1/fd").arg(filho.processId()));
    // System is included so descriptors whose links do not point to a regular file are also
    // listed. Each link target is compared with the database's canonical path, since the link
    // shows the resolved path.
    for (const QFileInfo& fd : descritores.entryInfoList(QDir::Files | QDir::System))
        EXPECT_NE(fd.symLinkTarget(), QFileInfo(m_caminho).canonicalFilePath())
            << "the child inherited descriptor " << fd.fileName().toStdString();

    // Closing our connection first means only an inherited descriptor could still be holding the
    // file when gbak runs.
    m_conexao.reset();
    QProcess gbak;
    gbak.setProcessChannelMode(QProcess::MergedChannels);
    // gbak -b writes a backup of the database to teste.fbk; the tool's path comes from the
    // ZELT_GBAK_FB macro. A zero exit code and the backup file on disk show the file was free.
    gbak.start(QStringLiteral(ZELT_GBAK_FB),
               {QStringLiteral("-b"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), m_caminho,
                m_pasta.filePath(QStringLiteral("teste.fbk"))});
    ASSERT_TRUE(gbak.waitForFinished(60000));
    EXPECT_EQ(gbak.exitCode(), 0) << gbak.readAll().toStdString();
    EXPECT_TRUE(QFile::exists(m_pasta.filePath(QStringLiteral("teste.fbk"))));
}

TEST_F(FirebirdDriverTest, InstrucoesAvulsasNaoDeixamTransacaoAberta)
{
    // mon$transactions filtered on current_connection lists the transactions of this attachment
    // only, including the one running the count itself.
    const QString contar = QStringLiteral(
        "select count(*) from mon$transactions where mon$attachment_id = current_connection");
    // Only the transaction of the counting statement itself.
    EXPECT_EQ(escalar(contar), QVariant(qlonglong(1)));

    QSqlQuery falha(db());
    // The insert leaves out the not-null nome, so it fails.
    EXPECT_FALSE(falha.exec(QStringLiteral("insert into pessoa (id) values (1)")));
    QSqlQuery preparada(db());
    // Prepared and never executed: preparation alone must not leave a transaction open.
    ASSERT_TRUE(preparada.prepare(QStringLiteral("select * from pessoa where id = ?")));
    QSqlQuery comBlob(db());
    // The id "x" is not a number, so exec fails after a text blob value was bound. No transaction
    // used for that value may stay open afterwards.
    ASSERT_TRUE(comBlob.prepare(QStringLiteral("insert into tipos (id, bt) values (?, ?)")));
    comBlob.addBindValue(QStringLiteral("x"));
    comBlob.addBindValue(QStringLiteral("blob"));
    EXPECT_FALSE(comBlob.exec()) << "id is not a number";

    // Back to 1 after all three cases: none of them left a transaction of its own on the
    // connection.
    EXPECT_EQ(escalar(contar), QVariant(qlonglong(1)));
}

// Our explicit transaction counts 0 rows, the other connection inserts and commits, and our next
// count in the same transaction sees 1. That is read-committed behaviour: a snapshot transaction
// would still count 0.
TEST_F(FirebirdDriverTest, ReadCommittedVeLinhaConfirmadaDepoisDoInicio)
{
    Conexao outra(m_caminho);
    ASSERT_TRUE(outra.aberta()) << descrever(outra.erro()).toStdString();
    const QString contar = QStringLiteral("select count(*) from pessoa");

    ASSERT_TRUE(db().transaction());
    EXPECT_EQ(escalar(contar), QVariant(qlonglong(0)));
    // Committed by the other connection (autocommit) while ours is running.
    QSqlQuery q(outra.db());
    ASSERT_TRUE(q.exec(QStringLiteral("insert into pessoa (id, nome) values (1, 'a')")));
    EXPECT_EQ(escalar(contar), QVariant(qlonglong(1)));
    ASSERT_TRUE(db().commit());
}

TEST_F(FirebirdDriverTest, UpdateBloqueadoEsperaOCommitDaOutraConexao)
{
    // saldo starts at 10 and is reset to 10 at the start of each pass.
    executar(QStringLiteral("insert into pessoa (id, nome, saldo) values (1, 'a', 10)"));

    // The waiting update runs once on its own and once inside an explicit transaction.
    for (const bool explicita : {false, true}) {
        SCOPED_TRACE(explicita ? "transação explícita" : "transação da instrução");
        executar(QStringLiteral("update pessoa set saldo = 10 where id = 1"));

        // Both threads append to eventos, so every append goes through the mutex.
        std::mutex trava;
        QStringList eventos;
        const auto registrar = [&](const QString& evento) {
            std::lock_guard<std::mutex> guarda(trava);
            eventos << evento;
        };
        // The promise is fulfilled once the other thread's update holds the row, or has failed, so
        // the main thread never starts its update before the row is locked.
        std::promise<bool> atualizou;
        std::thread outra([&] {
            // Created, used and removed in this thread, as Qt requires of a connection.
            Conexao conexao(m_caminho);
            // The other thread uses an explicit transaction so its row lock lasts until its commit
            // rather than ending with the statement.
            bool ok = conexao.aberta() && conexao.db().transaction();
            if (ok) {
                QSqlQuery q(conexao.db());
                ok = q.exec(QStringLiteral("update pessoa set saldo = saldo + 1 where id = 1"));
            }
            // set_value runs before the sleep, so the main thread's update starts while the other
            // transaction still holds the uncommitted change.
            atualizou.set_value(ok);
            if (!ok)
                return;
            // The 300 ms sleep keeps the row locked long enough for the main thread's update to be
            // waiting on it.
            QThread::msleep(300);
            // The event is recorded before commit is called. The main update cannot return before
            // that commit, so "outra confirma" always comes before "update terminou" when the
            // update waits.
            registrar(QStringLiteral("outra confirma"));
            if (!conexao.db().commit())
                registrar(QStringLiteral("commit falhou"));
        });
        const bool outraAtualizou = atualizou.get_future().get();

        // In the second pass the main update runs inside an explicit transaction; in the first it
        // runs in the statement's own transaction.
        bool ok = outraAtualizou && (!explicita || db().transaction());
        QSqlQuery q(db());
        // This update blocks until the other connection commits, then works on the committed
        // value: 10 + 1 = 11, doubled to 22.
        ok = ok && q.exec(QStringLiteral("update pessoa set saldo = saldo * 2 where id = 1"));
        registrar(QStringLiteral("update terminou"));
        // All assertions come after join. Leaving the scope while the std::thread is still
        // joinable would call std::terminate.
        outra.join();
        const int afetadas = q.numRowsAffected();
        const QString erro = descrever(q.lastError());
        EXPECT_FALSE(q.lastError().isValid()) << erro.toStdString();
        // The commit is written first in the && so it always runs, even when the update already
        // failed.
        if (explicita)
            ok = db().commit() && ok;

        ASSERT_TRUE(outraAtualizou);
        EXPECT_TRUE(ok) << erro.toStdString();
        EXPECT_EQ(eventos, (QStringList{QStringLiteral("outra confirma"),
                                        QStringLiteral("update terminou")}));
        EXPECT_EQ(afetadas, 1);
        // numeric(18,2) read with HighPrecision gives "22.00", which confirms the update saw the
        // other connection's 11 rather than the original 10.
        EXPECT_EQ(escalar(QStringLiteral("select saldo from pessoa where id = 1")),
                  QVariant(QStringLiteral("22.00")));
    }
}

// One query prepared and one executed are created before the connection is closed; both must fail
// cleanly and be destroyed cleanly afterwards.
TEST_F(FirebirdDriverTest, ConexaoFechadaNaoQuebraConsultas)
{
    auto preparada = std::make_unique<QSqlQuery>(db());
    ASSERT_TRUE(preparada->prepare(QStringLiteral("select id from pessoa where id = ?")));
    auto ativa = std::make_unique<QSqlQuery>(db());
    ASSERT_TRUE(ativa->exec(QStringLiteral("select count(*) from pessoa")));

    // After close, the prepared query, a new query and a new transaction must all fail rather than
    // reach a closed attachment.
    db().close();
    preparada->addBindValue(1);
    EXPECT_FALSE(preparada->exec());
    QSqlQuery nova(db());
    EXPECT_FALSE(nova.exec(QStringLiteral("select 1 from rdb$database")));
    EXPECT_FALSE(db().transaction());

    // Reopened: the old prepared statement is gone with the old attachment.
    ASSERT_TRUE(db().open());
    preparada->addBindValue(1);
    // After reopening, the old prepared statement still fails: it belonged to the old attachment
    // and has to be prepared again.
    EXPECT_FALSE(preparada->exec());
    ASSERT_TRUE(preparada->prepare(QStringLiteral("select id from pessoa where id = ?")));
    preparada->addBindValue(1);
    EXPECT_TRUE(preparada->exec()) << descrever(preparada->lastError()).toStdString();

    // Queries that outlive their connection are destroyed safely.
    m_conexao.reset();
    // The queries are destroyed after the connection has been closed and unregistered, the order
    // the comment above describes.
    preparada.reset();
    ativa.reset();
}

TEST_F(FirebirdDriverTest, PapelInformadoNasOpcoes)
{
    // The role is passed as a connect option; that connection's current_role is LEITOR, while the
    // fixture's connection, opened without the option, reports NONE.
    Conexao comPapel(m_caminho, QStringLiteral("ISC_DPB_SQL_ROLE_NAME=LEITOR"));
    ASSERT_TRUE(comPapel.aberta()) << descrever(comPapel.erro()).toStdString();
    EXPECT_EQ(escalarEm(comPapel.db(), QStringLiteral("select current_role from rdb$database"))
                  .toString()
                  .trimmed(),
              QStringLiteral("LEITOR"));
    EXPECT_EQ(escalar(QStringLiteral("select current_role from rdb$database")).toString().trimmed(),
              QStringLiteral("NONE"));
}

TEST_F(FirebirdDriverTest, TabelasERegistroDaTabela)
{
    // Tables lists user tables only, and the test expects exactly PESSOA then TIPOS; system tables
    // such as RDB$DATABASE appear under SystemTables.
    const QStringList tabelas = db().tables(QSql::Tables);
    EXPECT_EQ(tabelas, (QStringList{QStringLiteral("PESSOA"), QStringLiteral("TIPOS")}));
    EXPECT_TRUE(db().tables(QSql::SystemTables).contains(QStringLiteral("RDB$DATABASE")));
    // The lower-case name still finds the table, and nome reports its declared length of 30.
    const QSqlRecord pessoa = db().record(QStringLiteral("pessoa"));
    ASSERT_EQ(pessoa.count(), 3);
    EXPECT_EQ(pessoa.fieldName(1), QStringLiteral("NOME"));
    EXPECT_EQ(pessoa.field(1).length(), 30);
    // An unknown table gives an empty record rather than an error.
    EXPECT_TRUE(db().record(QStringLiteral("nao_existe")).isEmpty());
}

TEST_F(FirebirdDriverTest, LiteraisFormatadosPeloDriverSaoAceitosPeloFirebird)
{
    // formatValue serves code that writes SQL text (QSqlTableModel and the like).
    struct Caso
    {
        QVariant valor;
        const char* tipo;
    };
    // Values that need care as SQL literals: milliseconds in times, a quote and an accented letter
    // in text, and NUL, quote and 0xff bytes in binary.
    const Caso casos[] = {
        {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58, 123)), "timestamp"},
        {QDate(2026, 2, 28), "date"},
        {QTime(7, 8, 9, 10), "time"},
        {true, "boolean"},
        {QStringLiteral("d'Ávila"), "varchar(20)"},
        {QByteArray("\x00\x01'\xff", 4), "varchar(4) character set octets"},
    };
    for (const Caso& caso : casos) {
        // The field is built with the value's own type, so formatValue chooses its literal form
        // from that type.
        QSqlField campo(QStringLiteral("x"), caso.valor.metaType());
        campo.setValue(caso.valor);
        const QString literal = db().driver()->formatValue(campo);
        SCOPED_TRACE(literal.toStdString());
        QSqlQuery q(db());
        // The literal is spliced into unprepared SQL and cast to the case's type. Reading back a
        // value equal to the original shows Firebird parsed the literal as the value it came from.
        ASSERT_TRUE(q.exec(QStringLiteral("select cast(%1 as %2) from rdb$database")
                               .arg(literal, QString::fromLatin1(caso.tipo))))
            << descrever(q.lastError()).toStdString();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0), caso.valor);
    }
}

// --- Streaming: a forward-only SELECT reads its rows from the open cursor. ---

namespace {

// With no cursor open, this count is 1: just the transaction of the counting statement itself.
const char kTransacoesDaConexao[] =
    "select count(*) from mon$transactions where mon$attachment_id = current_connection";

} // namespace

TEST_F(FirebirdDriverTest, FluxoLeLinhasSobDemandaEFechaATransacaoNoFim)
{
    // A selectable procedure that fails at its third row: read at once, exec() would fail;
    // streamed, the first two rows arrive before the error does.
    executar(QStringLiteral("create procedure falha_na_terceira returns (k integer) as\n"
                            "begin\n"
                            "  k = 1; suspend;\n"
                            "  k = 2; suspend;\n"
                            "  k = 1 / 0; suspend;\n"
                            "end"));
    {
        // Not forward-only, so all rows are read during exec, the third row's division fails, and
        // exec returns false. The block destroys the query before the next one runs.
        QSqlQuery inteira(db());
        EXPECT_FALSE(inteira.exec(QStringLiteral("select k from falha_na_terceira")));
    }
    QSqlQuery q(db());
    // Forward-only switches to streaming: exec only opens the cursor, and each next() fetches one
    // row.
    q.setForwardOnly(true);
    ASSERT_TRUE(q.exec(QStringLiteral("select k from falha_na_terceira")))
        << descrever(q.lastError()).toStdString();
    EXPECT_EQ(q.size(), -1) << "the number of rows is not known before they are read";
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0), QVariant(1));
    // 2 means the counting statement's transaction plus the one still held by the open cursor.
    EXPECT_EQ(escalar(QString::fromLatin1(kTransacoesDaConexao)), QVariant(qlonglong(2)))
        << "the cursor's transaction stays open while rows remain";
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0), QVariant(2));
    // The third fetch hits the division by zero: next() returns false and lastError carries
    // Firebird's message.
    EXPECT_FALSE(q.next());
    EXPECT_TRUE(q.lastError().isValid());
    EXPECT_TRUE(
        q.lastError().databaseText().contains(QStringLiteral("divide"), Qt::CaseInsensitive))
        << descrever(q.lastError()).toStdString();
    // The failed fetch also ended the cursor's transaction, leaving only the counting statement's
    // own.
    EXPECT_EQ(escalar(QString::fromLatin1(kTransacoesDaConexao)), QVariant(qlonglong(1)));

    // Read to the end: the transaction ends with the last row.
    for (int id = 1; id <= 5; ++id)
        executar(QStringLiteral("insert into pessoa (id, nome, saldo) values (?, ?, ?)"),
                 {id, QStringLiteral("p%1").arg(id), QStringLiteral("%1.25").arg(id)});
    // q is still forward-only; the setting carries over to this new exec.
    ASSERT_TRUE(q.exec(QStringLiteral("select id, nome, saldo from pessoa order by id")));
    QList<int> ids;
    while (q.next())
        ids << q.value(0).toInt();
    EXPECT_EQ(ids, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(q.lastError().isValid()) << descrever(q.lastError()).toStdString();
    // After the last row, the query is positioned past the end with no error, and the cursor's
    // transaction has ended with it.
    EXPECT_FALSE(q.isValid());
    EXPECT_EQ(escalar(QString::fromLatin1(kTransacoesDaConexao)), QVariant(qlonglong(1)));
}

// gera(n) inserts one pessoa row per k before suspending it, so the row count shows how many rows
// were fetched. Each way of abandoning the stream after two rows must commit those two inserts and
// close the cursor's transaction.
TEST_F(FirebirdDriverTest, FluxoAbandonadoConfirmaETerminaATransacao)
{
    // Each row read writes a row: what was read before the query was abandoned is committed.
    // Run unprepared: Qt would take ":k" for a bind parameter of its own.
    QSqlQuery ddl(db());
    // The procedure body uses :k as a Firebird variable, so it runs through exec without prepare.
    ASSERT_TRUE(ddl.exec(QStringLiteral("create procedure gera (n integer) returns (k integer) as\n"
                                        "begin\n"
                                        "  k = 1;\n"
                                        "  while (k <= n) do begin\n"
                                        "    insert into pessoa (id, nome) values (:k, 'gerada');\n"
                                        "    suspend;\n"
                                        "    k = k + 1;\n"
                                        "  end\n"
                                        "end")))
        << descrever(ddl.lastError()).toStdString();
    const QString contarGeradas = QStringLiteral("select count(*) from pessoa");
    const QString contarTransacoes = QString::fromLatin1(kTransacoesDaConexao);

    // The ways a streaming query can be left before its end, each tried in turn.
    enum class Abandono
    {
        Finish,
        Destruicao,
        NovaExecucao,
        NovaPreparacao,
        FechamentoConexao
    };
    const struct
    {
        Abandono modo;
        const char* nome;
    } casos[] = {{Abandono::Finish, "finish()"},
                 {Abandono::Destruicao, "query destroyed"},
                 {Abandono::NovaExecucao, "run again"},
                 {Abandono::NovaPreparacao, "prepared again"},
                 {Abandono::FechamentoConexao, "connection closed"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // pessoa is emptied before each case, so the count of 2 below depends only on that case.
        executar(QStringLiteral("delete from pessoa"));
        {
            // Held in a unique_ptr so the destruction case can destroy the query mid-stream while
            // the block goes on.
            auto q = std::make_unique<QSqlQuery>(db());
            q->setForwardOnly(true);
            // gera(1000) would insert 1000 rows if read to the end; only the rows actually fetched
            // get inserted.
            ASSERT_TRUE(q->exec(QStringLiteral("select k from gera(1000)")));
            // Two fetches mean two inserts, with k = 1 and k = 2.
            ASSERT_TRUE(q->next());
            ASSERT_TRUE(q->next());
            EXPECT_EQ(q->value(0), QVariant(2));
            switch (caso.modo) {
            case Abandono::Finish:
                q->finish();
                EXPECT_FALSE(q->isActive());
                EXPECT_FALSE(q->next());
                break;
            case Abandono::Destruicao:
                q.reset();
                break;
            case Abandono::NovaExecucao:
                // Running new SQL on the same query has to end the open cursor first.
                ASSERT_TRUE(q->exec(QStringLiteral("select count(*) from rdb$database")));
                break;
            case Abandono::NovaPreparacao:
                ASSERT_TRUE(q->prepare(QStringLiteral("select 1 from rdb$database")));
                break;
            case Abandono::FechamentoConexao:
                // Closing the connection ends the stream, so next() fails. The connection is
                // reopened so the fixture's own queries below still work.
                db().close();
                EXPECT_FALSE(q->next());
                ASSERT_TRUE(db().open()) << descrever(db().lastError()).toStdString();
                break;
            }
        }
        // A separate attachment sees only committed rows. It sees 2 rather than 0 (rolled back) or
        // more (cursor still running).
        Conexao outra(m_caminho);
        ASSERT_TRUE(outra.aberta());
        // The rows written while reading, and not one more: committed, not rolled back.
        EXPECT_EQ(escalarEm(outra.db(), contarGeradas), QVariant(qlonglong(2)));
        // Our connection has no leftover cursor transaction: only the counting statement's own.
        EXPECT_EQ(escalar(contarTransacoes), QVariant(qlonglong(1)));
    }
}

TEST_F(FirebirdDriverTest, FluxoLeTodosOsTiposEAvancaSemVoltar)
{
    // Row 1 gets values in the numeric, timestamp, blob and varchar columns; rows 2 to 4 get only
    // their id, so every other column is NULL.
    executar(QStringLiteral("insert into tipos (id, n18, ts, bt, bb, v) values (?, ?, ?, ?, ?, ?)"),
             {1, QStringLiteral("-12345678901234.5678"),
              QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 123)), QStringLiteral("Ação texto"),
              todosOsBytes(2), QStringLiteral("Ação")});
    for (int id = 2; id <= 4; ++id)
        executar(QStringLiteral("insert into tipos (id) values (?)"), {id});

    QSqlQuery q(db());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    ASSERT_TRUE(q.exec(QStringLiteral("select id, n18, ts, bt, bb, v from tipos order by id")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1), QVariant(QStringLiteral("-12345678901234.5678")));
    EXPECT_EQ(q.value(2), QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 123))));
    EXPECT_EQ(q.value(3), QVariant(QStringLiteral("Ação texto"))) << "text blob read in the cursor";
    EXPECT_EQ(q.value(4), QVariant(todosOsBytes(2)));
    EXPECT_EQ(q.value(5), QVariant(QStringLiteral("Ação")));
    // The precision policy is applied when a value is read.
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    EXPECT_EQ(q.value(1), QVariant(QStringLiteral("-12345678901234.5678").toDouble()));
    EXPECT_FALSE(q.previous());
    // From row 0, seek(2) fetches forward through row 1 and lands on the row with id 3.
    ASSERT_TRUE(q.seek(2)) << "forward seeks read the rows in between";
    EXPECT_EQ(q.value(0), QVariant(3));
    // Going back to an earlier row is impossible on a forward-only stream, so seek(1) fails.
    EXPECT_FALSE(q.seek(1)) << "no going back";
    EXPECT_TRUE(q.isNull(1));
    // last() fetches through to row 4, and after it no row remains.
    ASSERT_TRUE(q.last());
    EXPECT_EQ(q.value(0), QVariant(4));
    EXPECT_FALSE(q.next());
    // Reaching the end through last() closed the cursor's transaction, just as reading with next()
    // does.
    EXPECT_EQ(escalar(QString::fromLatin1(kTransacoesDaConexao)), QVariant(qlonglong(1)));

    // Not forward-only: every row read at exec(), size known, any row reachable.
    QSqlQuery inteira(db());
    // A normal query reads every row during exec, so no cursor transaction remains and size
    // already reports 4.
    ASSERT_TRUE(inteira.exec(QStringLiteral("select id from tipos order by id")));
    EXPECT_EQ(escalar(QString::fromLatin1(kTransacoesDaConexao)), QVariant(qlonglong(1)))
        << "nothing held open after exec()";
    EXPECT_EQ(inteira.size(), 4);
    ASSERT_TRUE(inteira.seek(3));
    EXPECT_EQ(inteira.value(0), QVariant(4));
    ASSERT_TRUE(inteira.seek(0));
    EXPECT_EQ(inteira.value(0), QVariant(1));
}

TEST_F(FirebirdDriverTest, FluxoDentroDeTransacaoExplicita)
{
    // Rows 1 to 3 are committed before the explicit transaction starts; row 4 exists only inside
    // it.
    for (int id = 1; id <= 3; ++id)
        executar(QStringLiteral("insert into pessoa (id, nome) values (?, 'a')"), {id});
    ASSERT_TRUE(db().transaction());
    executar(QStringLiteral("insert into pessoa (id, nome) values (4, 'na transação')"));
    QSqlQuery q(db());
    q.setForwardOnly(true);
    ASSERT_TRUE(q.exec(QStringLiteral("select id, nome from pessoa order by id")));
    QList<int> ids;
    // Only two rows are read, leaving the cursor open with rows still to come.
    while (ids.size() < 2 && q.next())
        ids << q.value(0).toInt();
    EXPECT_EQ(ids, (QList<int>{1, 2}));
    EXPECT_EQ(escalar(QString::fromLatin1(kTransacoesDaConexao)), QVariant(qlonglong(1)))
        << "the cursor runs in the explicit transaction, not in one of its own";
    // Ending the transaction ends the cursor: no more rows, no crash, and the row stays.
    ASSERT_TRUE(db().commit()) << descrever(db().lastError()).toStdString();
    EXPECT_FALSE(q.next());
    EXPECT_EQ(escalar(QStringLiteral("select count(*) from pessoa")), QVariant(qlonglong(4)));

    // Read to its end inside the transaction, which stays open for the caller to end.
    ASSERT_TRUE(db().transaction());
    // Read to its end inside a new transaction; that transaction stays open, so the delete that
    // follows is in it and the rollback restores row 4.
    ASSERT_TRUE(q.exec(QStringLiteral("select id from pessoa where id = 4")));
    ASSERT_TRUE(q.next());
    EXPECT_FALSE(q.next());
    executar(QStringLiteral("delete from pessoa where id = 4"));
    ASSERT_TRUE(db().rollback());
    EXPECT_EQ(escalar(QStringLiteral("select count(*) from pessoa")), QVariant(qlonglong(4)));
}

// Through a Firebird server: needs ZELT_TEST_FB_SERVER (e.g. "localhost") and
// ZELT_TEST_FB_PASSWORD (SYSDBA's password on that server).
class FirebirdServidorTest : public ::testing::Test
{
protected:
    // Skips unless both variables are set. The database is created locally with isql and then
    // reached through the server at its file path.
    void SetUp() override
    {
        m_servidor = qEnvironmentVariable("ZELT_TEST_FB_SERVER");
        m_senha = qEnvironmentVariable("ZELT_TEST_FB_PASSWORD");
        // GTEST_SKIP in SetUp also skips the test body.
        if (m_servidor.isEmpty() || m_senha.isEmpty())
            GTEST_SKIP() << "ZELT_TEST_FB_SERVER and ZELT_TEST_FB_PASSWORD are not set";
        ASSERT_TRUE(m_pasta.isValid());
        m_caminho = m_pasta.filePath(QStringLiteral("servidor.fdb"));
        const QString erro = criarBanco(m_caminho);
        ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
        // The server runs as another user.
        ASSERT_TRUE(QFile::setPermissions(
            m_pasta.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
        // The database file is made readable and writable by every user for the same reason.
        ASSERT_TRUE(QFile::setPermissions(m_caminho, QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ReadGroup | QFile::WriteGroup |
                                                         QFile::ReadOther | QFile::WriteOther));
    }

    QString m_servidor;
    QString m_senha;
    QTemporaryDir m_pasta;
    QString m_caminho;
};

TEST_F(FirebirdServidorTest, IdaEVoltaPeloServidor)
{
    // Connects as "server:path" with SYSDBA's server password.
    Conexao conexao(m_caminho, QString(), m_senha, m_servidor);
    ASSERT_TRUE(conexao.aberta()) << descrever(conexao.erro()).toStdString();
    QSqlQuery q(conexao.db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    ASSERT_TRUE(q.prepare(QStringLiteral("insert into tipos (id, v, n18, bt, bb, ts) values (1, "
                                         ":V, :N, :BT, :BB, :TS)")));
    q.bindValue(QStringLiteral(":V"), QStringLiteral("Ação § º"));
    // The smallest value numeric(18,4) can hold, which must survive the network round trip
    // exactly.
    q.bindValue(QStringLiteral(":N"), QStringLiteral("-922337203685477.5808"));
    q.bindValue(QStringLiteral(":BT"), QStringLiteral("Ação § º"));
    q.bindValue(QStringLiteral(":BB"), todosOsBytes(3));
    q.bindValue(QStringLiteral(":TS"), QStringLiteral("12/31/2026 23:59:58"));
    ASSERT_TRUE(q.exec()) << descrever(q.lastError()).toStdString();
    ASSERT_TRUE(q.exec(QStringLiteral("select v, n18, bt, bb, ts from tipos")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0), QVariant(QStringLiteral("Ação § º")));
    EXPECT_EQ(q.value(1), QVariant(QStringLiteral("-922337203685477.5808")));
    EXPECT_EQ(q.value(2), QVariant(QStringLiteral("Ação § º")));
    EXPECT_EQ(q.value(3), QVariant(todosOsBytes(3)));
    EXPECT_EQ(q.value(4), QVariant(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58))));
    // Replacing q releases the statement held on the first connection before the second connection
    // is opened.
    q = QSqlQuery();

    // The server given as host name: the driver builds "host:path".
    const QString nome = QStringLiteral("fbteste_host");
    {
        // Here the host name is set separately and the database name is the plain path, leaving
        // the driver to combine them.
        QSqlDatabase banco = criarConexaoFirebird(nome);
        banco.setHostName(m_servidor);
        banco.setDatabaseName(m_caminho);
        banco.setUserName(QStringLiteral("SYSDBA"));
        banco.setPassword(m_senha);
        ASSERT_TRUE(banco.open()) << descrever(banco.lastError()).toStdString();
        EXPECT_EQ(escalarEm(banco, QStringLiteral("select count(*) from tipos")),
                  QVariant(qlonglong(1)));
        // mon$remote_protocol reports TCPv4, so this attachment really goes over the network
        // rather than through the embedded engine.
        EXPECT_EQ(escalarEm(banco, QStringLiteral("select mon$remote_protocol from mon$attachments "
                                                  "where mon$attachment_id = current_connection"))
                      .toString()
                      .trimmed(),
                  QStringLiteral("TCPv4"));
    }
    // removeDatabase runs after banco's block has ended, so no handle to the name is left alive.
    QSqlDatabase::removeDatabase(nome);
}

TEST_F(FirebirdServidorTest, SenhaErradaFalhaComMensagemDoFirebird)
{
    // Appending "_errada" to the real password makes authentication fail; the error must be a
    // ConnectionError mentioning the password, with a native code.
    Conexao conexao(m_caminho, QString(), m_senha + QStringLiteral("_errada"), m_servidor);
    EXPECT_FALSE(conexao.aberta());
    const QSqlError erro = conexao.erro();
    EXPECT_EQ(erro.type(), QSqlError::ConnectionError);
    EXPECT_TRUE(erro.databaseText().contains(QStringLiteral("password")))
        << descrever(erro).toStdString();
    EXPECT_FALSE(erro.nativeErrorCode().isEmpty());
}
