// The LOG archive and purge against a real main database.
#include "InstalacaoBackupTeste.h"

#include "backup/ArquivoTabelaLog.h"
#include "config/TSistema.h"
#include "data/TCRSQLConnection.h"
#include "data/TCampo.h"
#include "data/TNvClientDataSet.h"
#include "framework/Erros.h"
#include "platform/Relogio.h"

#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace zelt;
using namespace zelt::teste;

namespace {

// One LOG row to insert: its key and its DATA_LG.
struct LinhaLog
{
    qint64 id;
    QDateTime data; // invalid: NULL
};

// Google Test builds a fresh fixture for each test, so every test has its own installation and
// databases. m_cds can call nomeCds at initialisation because m_instalacao is declared first.
class ArquivoLogTeste : public ::testing::Test
{
protected:
    InstalacaoBackupTeste m_instalacao;
    ArquivoTabelaLog m_arquivo;
    QString m_cds = nomeCds(QStringLiteral("ACMELTDA_TAB_LOG_050324_1407.CDS"));
    QDateTime m_limite;

    // LigarComponentesForm ties the archive's components to the session's connections. The limit
    // lies 180 days before the server's date, and clearing LOG leaves only the rows each test
    // inserts.
    void SetUp() override
    {
        m_instalacao.sistema().LigarComponentesForm(&m_arquivo);
        m_limite = ArquivoTabelaLog::dataLimite(m_instalacao.sistema().DataServidor(), 180);
        m_instalacao.principal().executar(QStringLiteral("delete from LOG")); // demo rows
    }

    QString nomeCds(const QString& nome) const
    {
        return QDir(m_instalacao.destino()).filePath(nome);
    }

    // A missing date is bound as a typed null QDateTime, so the driver sends a NULL timestamp
    // instead of a value.
    void inserir(const QList<LinhaLog>& linhas)
    {
        for (const LinhaLog& linha : linhas)
            m_instalacao.principal().executar(
                QStringLiteral("insert into LOG (ID_LG, CHAVE_LG, ARQUIVO_LG, USUARIO_LG, DATA_LG) "
                               "values (:ID, :CHAVE, 'CLIENTES', 'TESTE', :DATA)"),
                {{QStringLiteral("ID"), linha.id},
                 {QStringLiteral("CHAVE"), QStringLiteral("chave %1").arg(linha.id)},
                 {QStringLiteral("DATA"), linha.data.isValid()
                                              ? QVariant(linha.data)
                                              : QVariant(QMetaType(QMetaType::QDateTime))}});
    }

    QList<qint64> ids()
    {
        QSqlQuery consulta = m_instalacao.principal().executar(
            QStringLiteral("select ID_LG from LOG order by ID_LG"));
        QList<qint64> lista;
        while (consulta.next())
            lista << consulta.value(0).toLongLong();
        return lista;
    }

    // Returns the keys in the file's own order, which the tests compare with the archive order.
    static QList<qint64> idsDoArquivo(const QString& caminho)
    {
        TNvClientDataSet lido;
        lido.LoadFromFile(caminho);
        QList<qint64> lista;
        for (lido.First(); !lido.Eof(); lido.Next())
            lista << lido.FieldByName(QStringLiteral("ID_LG"))->AsLargeInt();
        return lista;
    }
};

} // namespace

// The expected order comes from sorting by DATA_LG with NULL first, then by key on ties. That
// gives 1 (no date), 5 (t minus 1 s), then 3, 7, 8 (all at t), 2 (t plus one day) and 9 (t plus
// two days).
TEST_F(ArquivoLogTeste, TheArchiveTakesTheOldestRowsInThePurgesOrder)
{
    const QDateTime t(QDate(2020, 1, 10), QTime(8, 0));
    // Inserted out of key order, with ties on DATA_LG and one row without a date (it sorts
    // first, and the purge takes such rows too).
    inserir({{9, t.addDays(2)},
             {7, t},
             {3, t},
             {5, t.addSecs(-1)},
             {8, t},
             {1, QDateTime()},
             {2, t.addDays(1)}});
    const struct
    {
        int qtde;
        QList<qint64> esperados;
    } casos[] = {
        {3, {1, 5, 3}},
        {5, {1, 5, 3, 7, 8}},
        {7, {1, 5, 3, 7, 8, 2, 9}},
        {250000, {1, 5, 3, 7, 8, 2, 9}}, // fewer rows than the limit: all of them
    };
    QString ultimo;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.qtde);
        // The same name is given each time, so later saves get suffixed names. That is why
        // `ultimo` keeps the returned path rather than m_cds.
        const ArquivoLogSalvo salvo = m_arquivo.Salvar(m_cds, caso.qtde);
        EXPECT_EQ(salvo.quantidade, caso.esperados.size());
        EXPECT_EQ(idsDoArquivo(salvo.caminho), caso.esperados);
        // ultimoId is the last row in archive order, not the largest key: with 3 rows it is 3
        // although 5 was also archived.
        EXPECT_EQ(salvo.ultimoId, caso.esperados.last());
        ultimo = salvo.caminho;
    }
    // The file keeps every column.
    TNvClientDataSet lido;
    lido.LoadFromFile(ultimo);
    EXPECT_EQ(lido.FieldCount(), 8);
    ASSERT_TRUE(lido.Locate(QStringLiteral("ID_LG"), qlonglong(7)));
    EXPECT_EQ(lido.FieldByName(QStringLiteral("CHAVE_LG"))->AsString(), QStringLiteral("chave 7"));
    EXPECT_EQ(lido.FieldByName(QStringLiteral("DATA_LG"))->AsDateTime(), t);
    // The archive's dataset is closed again after saving.
    EXPECT_FALSE(m_arquivo.cdsLog()->Active());
}

// With 5 rows the archive takes 10, 11, 12, 13 and 16, all older than the limit, so all five go
// and 14, 15, 17 stay. With 8 or more, 15 and 17 are archived too, but the purge stops at 15
// because it is not older than the limit.
TEST_F(ArquivoLogTeste, ThePurgeDeletesExactlyTheArchivedRowsOlderThanTheLimit)
{
    const QList<LinhaLog> linhas = {
        {10, QDateTime()},
        {11, m_limite.addDays(-400)},
        {12, m_limite.addDays(-30)},
        {13, m_limite.addDays(-30)},
        {14, m_limite.addSecs(-1)},
        {15, m_limite}, // not older than the limit: kept, and the walk stops there
        {16, m_limite.addDays(-1)},
        {17, m_limite.addDays(10)},
    };
    const struct
    {
        int qtde;
        QList<qint64> restantes;
    } casos[] = {
        // In archive order: 10 (no date), 11, 12, 13, 16, 14, then 15 and 17.
        {1, {11, 12, 13, 14, 15, 16, 17}},
        {2, {12, 13, 14, 15, 16, 17}},
        {3, {13, 14, 15, 16, 17}},
        {5, {14, 15, 17}},
        {6, {15, 17}},
        {8, {15, 17}},
        {100, {15, 17}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.qtde);
        // LOG is reset for every case, so each count starts from the same eight rows.
        m_instalacao.principal().executar(QStringLiteral("delete from LOG"));
        inserir(linhas);
        const ResultadoArquivamento r = m_arquivo.Arquivar(m_cds, caso.qtde, m_limite);
        const QList<qint64> noArquivo = idsDoArquivo(r.arquivo.caminho);
        const QList<qint64> restantes = ids();
        EXPECT_EQ(restantes, caso.restantes);
        EXPECT_EQ(r.removidos, linhas.size() - restantes.size());
        // Every row that went is in the archive.
        for (const LinhaLog& linha : linhas) {
            if (!restantes.contains(linha.id)) {
                EXPECT_TRUE(noArquivo.contains(linha.id)) << linha.id;
            }
        }
    }
}

TEST_F(ArquivoLogTeste, ProgressLinesCarryTheWorkstationClock)
{
    // The clock is fixed so every line shows the same time. It is unfixed before the checks, so a
    // failing check cannot leave it fixed for later tests.
    fixarRelogio([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    QStringList linhas;
    QObject::connect(&m_arquivo, &ArquivoTabelaLog::linha,
                     [&linhas](const QString& texto) { linhas << texto; });
    m_arquivo.Arquivar(m_cds, 10, m_limite);
    fixarRelogio({});
    EXPECT_EQ(linhas, (QStringList{
                          QStringLiteral("Data Ini Salvar 05/03/2024 14:07:09"),
                          QStringLiteral("Realizando Backup dos Registros da Tabela LOG..."),
                          QStringLiteral("Backup dos Registros da Tabela LOG concluído."),
                          QStringLiteral("Data Fim Salvar 05/03/2024 14:07:09"),
                          QString(),
                          QStringLiteral("Data Ini Excluir 05/03/2024 14:07:09"),
                          QStringLiteral("Removendo Registros da Tabela LOG..."),
                          QStringLiteral("Registros Removidos da Tabela LOG."),
                          QStringLiteral("Data Fim Excluir 05/03/2024 14:07:09"),
                          QString(),
                      }));
}

// The name already carries 050324_1407, so the suffixes depend on the name given, not on the
// clock. The first save of one row takes key 2, the older row. Salvar does not purge, so the
// second save holds 2 and 1.
TEST_F(ArquivoLogTeste, AnArchiveThatCannotBeWrittenRaisesAndKeepsTheOldFile)
{
    inserir({{1, m_limite.addDays(-1)}, {2, m_limite.addDays(-2)}});
    EXPECT_EQ(m_arquivo.Salvar(m_cds, 1).caminho, m_cds);
    // Same name in the same minute: the first archive may be the only copy of rows already
    // purged, so it is never replaced; the second gets a name of its own.
    const ArquivoLogSalvo segundo = m_arquivo.Salvar(m_cds, 5);
    EXPECT_EQ(segundo.caminho, nomeCds(QStringLiteral("ACMELTDA_TAB_LOG_050324_1407_2.CDS")));
    EXPECT_EQ(m_arquivo.Salvar(m_cds, 5).caminho,
              nomeCds(QStringLiteral("ACMELTDA_TAB_LOG_050324_1407_3.CDS")));
    EXPECT_EQ(idsDoArquivo(m_cds), (QList<qint64>{2}));
    EXPECT_EQ(idsDoArquivo(segundo.caminho), (QList<qint64>{2, 1}));
    // Owner-only: the change log is nobody else's business.
    EXPECT_EQ(QFileInfo(m_cds).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions{});

    // A path under a folder that does not exist must raise EArquivoError. The earlier archive must
    // stay as it was, and the dataset must be closed afterwards.
    const QString semPasta =
        QDir(m_instalacao.destino()).filePath(QStringLiteral("nao/existe.CDS"));
    try {
        m_arquivo.Salvar(semPasta, 5);
        ADD_FAILURE() << "a missing folder was accepted";
    } catch (const EArquivoError& erro) {
        // The cause in the operator's language, not the system's English.
        EXPECT_TRUE(erro.mensagem().contains(QStringLiteral("a pasta não existe"))) << erro.what();
    }
    EXPECT_EQ(idsDoArquivo(m_cds), (QList<qint64>{2}));
    EXPECT_FALSE(m_arquivo.cdsLog()->Active());
    // Nothing but the three archives is left in the folder (no temporary files).
    EXPECT_EQ(QDir(m_instalacao.destino()).entryList(QDir::Files).size(), 3);
}

TEST_F(ArquivoLogTeste, LogBackupRowAndTheDateLimit)
{
    const QDateTime quando(QDate(2024, 3, 5), QTime(14, 7, 9));
    // The key of each LOG_BACKUP row comes from the database, and the rows come back in insertion
    // order.
    m_arquivo.GravarLogBackup(QStringLiteral("X"), QStringLiteral("OPERADOR"), quando);
    m_arquivo.GravarLogBackup(QStringLiteral("P"), QStringLiteral("OPERADOR"), quando);
    QSqlQuery consulta = m_instalacao.principal().executar(QStringLiteral(
        "select TIPO_LB, DATA_LB, USUARIO_LB, ID_LB from LOG_BACKUP order by ID_LB"));
    ASSERT_TRUE(consulta.next());
    EXPECT_EQ(consulta.value(0).toString(), QStringLiteral("X"));
    EXPECT_EQ(consulta.value(1).toDateTime(), quando);
    EXPECT_EQ(consulta.value(2).toString(), QStringLiteral("OPERADOR"));
    EXPECT_GT(consulta.value(3).toInt(), 0); // the database gave the key
    ASSERT_TRUE(consulta.next());
    EXPECT_EQ(consulta.value(0).toString(), QStringLiteral("P"));

    // 180 days back from 2024-03-05 is 2023-09-07 at midnight. One day back from 2024-03-01 is
    // 2024-02-29, the leap day.
    EXPECT_EQ(ArquivoTabelaLog::dataLimite(QDate(2024, 3, 5), 180),
              QDateTime(QDate(2023, 9, 7), QTime(0, 0)));
    EXPECT_EQ(ArquivoTabelaLog::dataLimite(QDate(2024, 3, 1), 1),
              QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
}

// The insert runs on a second connection when the "concluído" line is emitted, that is, after the
// archive was read and before the purge. Row 4 is older than the limit but not in the file, and it
// must survive: three rows removed, only 4 left.
TEST_F(ArquivoLogTeste, ARowCommittedWhileTheArchiveIsWrittenIsNotPurged)
{
    inserir({{1, m_limite.addDays(-10)}, {2, m_limite.addDays(-9)}, {3, m_limite.addDays(-8)}});
    // Another workstation's transaction that began earlier commits an old row between the
    // archive's read and the purge: the archive does not hold it, so it must stay.
    TCRSQLConnection outra;
    outra.DriverName = m_instalacao.principal().DriverName;
    outra.Params = m_instalacao.principal().Params;
    QObject::connect(&m_arquivo, &ArquivoTabelaLog::linha, [&](const QString& texto) {
        if (texto == QStringLiteral("Backup dos Registros da Tabela LOG concluído."))
            outra.executar(QStringLiteral("insert into LOG (ID_LG, DATA_LG) values (4, :DATA)"),
                           {{QStringLiteral("DATA"), m_limite.addDays(-20)}});
    });
    const ResultadoArquivamento r = m_arquivo.Arquivar(m_cds, 100, m_limite);
    EXPECT_EQ(idsDoArquivo(r.arquivo.caminho), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(r.removidos, 3);
    EXPECT_EQ(ids(), (QList<qint64>{4}));
}

// The second connection holds the lock row inside an open transaction, so Arquivar has to wait.
// The first run raises the cancel flag on its waiting line and must return cancelled, with no file
// written and both rows kept. The second run commits the other transaction on the same line, which
// lets it go on and purge both rows.
TEST_F(ArquivoLogTeste, ARunWaitsForAnotherWorkstationsRunAndCanBeCancelledWhileWaiting)
{
    inserir({{1, m_limite.addDays(-10)}, {2, m_limite.addDays(-9)}});
    // The other workstation: the lock row taken in a transaction of its own.
    TCRSQLConnection outra;
    outra.DriverName = m_instalacao.principal().DriverName;
    outra.Params = m_instalacao.principal().Params;
    outra.Open();
    QSqlDatabase banco = outra.banco();
    ASSERT_TRUE(banco.transaction());
    QSqlQuery trava(banco);
    ASSERT_TRUE(trava.prepare(ArquivoTabelaLog::kSqlTrava));
    trava.bindValue(0, QStringLiteral("outra estação"));
    ASSERT_TRUE(trava.exec()) << trava.lastError().text().toStdString();

    // Cancelled while waiting: nothing written, nothing purged.
    std::atomic_bool cancelado{false};
    QStringList linhas;
    auto conexao =
        QObject::connect(&m_arquivo, &ArquivoTabelaLog::linha, [&](const QString& texto) {
            linhas << texto;
            if (texto.startsWith(QStringLiteral("Aguardando")))
                cancelado = true;
        });
    // The cancel flag is the fourth argument and is read while the run waits for the lock.
    const ResultadoArquivamento r = m_arquivo.Arquivar(m_cds, 100, m_limite, &cancelado);
    QObject::disconnect(conexao);
    EXPECT_TRUE(r.cancelado);
    EXPECT_EQ(linhas, QStringList{QStringLiteral("Aguardando outra estação terminar o "
                                                 "arquivamento da Tabela LOG...")});
    EXPECT_FALSE(QFileInfo::exists(m_cds));
    EXPECT_EQ(ids(), (QList<qint64>{1, 2}));

    // Waiting: the run goes on once the other one has ended.
    conexao = QObject::connect(&m_arquivo, &ArquivoTabelaLog::linha, [&](const QString& texto) {
        if (texto.startsWith(QStringLiteral("Aguardando")))
            banco.commit();
    });
    const ResultadoArquivamento depois = m_arquivo.Arquivar(m_cds, 100, m_limite);
    QObject::disconnect(conexao);
    EXPECT_FALSE(depois.cancelado);
    EXPECT_EQ(depois.removidos, 2);
    EXPECT_EQ(ids(), QList<qint64>{});
}

// Several workstations archiving and purging the same LOG at once, again and again, into the
// same folder in the same minute: every row that left LOG is in one of the files, and no row
// newer than the limit left.
TEST(ArquivoLogConcorrente, NoRowLeavesLogWithoutBeingInAnArchive)
{
    // Runs only against a loopback server named by the environment; otherwise the test is skipped.
    const ServidorFirebirdTeste servidor = ServidorFirebirdTeste::doAmbiente();
    if (!servidor.disponivel())
        GTEST_SKIP() << "ZELT_TEST_FB_SERVER not set: no loopback Firebird server to test against";
    BancoTeste bancos;
    const QString arquivoBanco = bancos.criarPrincipal(QStringLiteral("CONCORRENTE.FDB"));
    liberarParaServidor(arquivoBanco);
    const QString banco = servidor.host + u':' + arquivoBanco;
    TCRSQLConnection conexao;
    conexao.DriverName = QStringLiteral("DevartFirebird");
    conexao.Params = {QStringLiteral("Database=") + banco, QStringLiteral("User_Name=SYSDBA"),
                      QStringLiteral("Password=") + servidor.senha};
    const QDateTime limite(QDate(2026, 1, 1), QTime(0, 0));
    // 1200 rows older than the limit (many sharing an instant, some undated) and 300 newer.
    {
        conexao.Open();
        QSqlDatabase db = conexao.banco();
        ASSERT_TRUE(db.transaction());
        QSqlQuery insercao(db);
        ASSERT_TRUE(insercao.prepare(
            QStringLiteral("insert into LOG (ID_LG, CHAVE_LG, DATA_LG) values (?, 'k', ?)")));
        const QDateTime antigo(QDate(2025, 6, 1), QTime(0, 0));
        const QDateTime novo(QDate(2026, 2, 1), QTime(0, 0));
        // Every 97th key (97, 194, …, 1455) has no date, 15 rows in all, three of them above 1200.
        // Keys up to 1200 lie before the limit, and the integer division makes seven consecutive
        // keys share an hour (7 to 13 are all one hour back). Keys above 1200 fall after the
        // limit. The whole load is committed in one transaction.
        for (int i = 1; i <= 1500; ++i) {
            insercao.bindValue(0, qint64(i));
            insercao.bindValue(1, i % 97 == 0 ? QVariant(QMetaType(QMetaType::QDateTime))
                                  : i <= 1200 ? QVariant(antigo.addSecs(-3600 * (i / 7)))
                                              : QVariant(novo.addSecs(60 * i)));
            ASSERT_TRUE(insercao.exec()) << insercao.lastError().text().toStdString();
        }
        ASSERT_TRUE(db.commit());
    }
    const auto idsDoLog = [&conexao] {
        QSet<qint64> ids;
        QSqlQuery consulta = conexao.executar(QStringLiteral("select ID_LG from LOG"));
        while (consulta.next())
            ids << consulta.value(0).toLongLong();
        return ids;
    };
    const QSet<qint64> antes = idsDoLog();
    ASSERT_EQ(antes.size(), 1500);

    QTemporaryDir destino;
    // All processes get the same archive name in the same folder, so concurrent saves must each
    // find a name of their own. The password goes through ZELT_ARQUIVAR_SENHA, as the helper
    // program reads it.
    const QString arquivo = QDir(destino.path()).filePath(QStringLiteral("ACME_TAB_LOG_1.CDS"));
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("ZELT_ARQUIVAR_SENHA"), servidor.senha);
    // Four rounds of three processes, asking for 150, 200 and 250 rows. The arguments follow the
    // helper's order: database, file, count, limit.
    for (int rodada = 0; rodada < 4; ++rodada) {
        std::vector<std::unique_ptr<QProcess>> estacoes;
        for (int estacao = 0; estacao < 3; ++estacao) {
            auto processo = std::make_unique<QProcess>();
            processo->setProcessEnvironment(ambiente);
            processo->start(QStringLiteral(ZELT_ARQUIVAR_LOG),
                            {banco, arquivo, QString::number(150 + 50 * estacao),
                             limite.toString(Qt::ISODate)});
            estacoes.push_back(std::move(processo));
        }
        for (auto& processo : estacoes) {
            // Each process gets up to five minutes. On failure its standard output and error are
            // printed.
            ASSERT_TRUE(processo->waitForFinished(300000));
            const QByteArray saida = processo->readAllStandardOutput();
            EXPECT_EQ(processo->exitCode(), 0)
                << saida.toStdString() << processo->readAllStandardError().toStdString();
        }
    }

    QSet<qint64> arquivados;
    // Reads every .CDS file in the folder, whatever suffix it got, into one set of archived keys.
    for (const QString& nome : QDir(destino.path()).entryList({QStringLiteral("*.CDS")})) {
        TNvClientDataSet lido;
        lido.LoadFromFile(QDir(destino.path()).filePath(nome));
        for (lido.First(); !lido.Eof(); lido.Next())
            arquivados << lido.FieldByName(QStringLiteral("ID_LG"))->AsLargeInt();
    }
    const QSet<qint64> depois = idsDoLog();
    EXPECT_LT(depois.size(), 1500) << "nothing was purged";
    // Each key missing from LOG must be in some archive. It must also be either a dated row older
    // than the limit (1 to 1200) or an undated row, since undated rows sort first and may be
    // purged.
    for (qint64 id : antes) {
        if (!depois.contains(id)) {
            EXPECT_TRUE(arquivados.contains(id)) << "row " << id << " left LOG unarchived";
            // Undated rows (every 97th) sort first and may go; dated ones only when old.
            EXPECT_TRUE(id <= 1200 || id % 97 == 0) << "row " << id << " was newer than the limit";
        }
    }
    conexao.Close();
}
