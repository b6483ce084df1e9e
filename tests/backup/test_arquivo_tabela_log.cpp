// The LOG archive and purge against a real main database.
#include "InstalacaoBackupTeste.h"

#include "backup/ArquivoTabelaLog.h"
#include "config/TSistema.h"
#include "data/TCRSQLConnection.h"
#include "data/TCampo.h"
#include "data/TNvClientDataSet.h"
#include "platform/Relogio.h"

#include <QDir>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

struct LinhaLog
{
    qint64 id;
    QDateTime data; // invalid: NULL
};

class ArquivoLogTeste : public ::testing::Test
{
protected:
    InstalacaoBackupTeste m_instalacao;
    ArquivoTabelaLog m_arquivo;
    QString m_cds = nomeCds(QStringLiteral("ACMELTDA_TAB_LOG_050324_1407.CDS"));
    QDateTime m_limite;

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
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.qtde);
        EXPECT_EQ(m_arquivo.Salvar(m_cds, caso.qtde), caso.esperados.size());
        EXPECT_EQ(idsDoArquivo(m_cds), caso.esperados);
    }
    // The file keeps every column.
    TNvClientDataSet lido;
    lido.LoadFromFile(m_cds);
    EXPECT_EQ(lido.FieldCount(), 8);
    ASSERT_TRUE(lido.Locate(QStringLiteral("ID_LG"), qlonglong(7)));
    EXPECT_EQ(lido.FieldByName(QStringLiteral("CHAVE_LG"))->AsString(), QStringLiteral("chave 7"));
    EXPECT_EQ(lido.FieldByName(QStringLiteral("DATA_LG"))->AsDateTime(), t);
    EXPECT_FALSE(m_arquivo.cdsLog()->Active());
}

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
        {3, {13, 14, 15, 16, 17}},
        {5, {14, 15, 17}},
        {6, {15, 17}},
        {8, {15, 17}},
        {100, {15, 17}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.qtde);
        m_instalacao.principal().executar(QStringLiteral("delete from LOG"));
        inserir(linhas);
        const int arquivados = m_arquivo.Salvar(m_cds, caso.qtde);
        m_arquivo.Excluir(qMin(caso.qtde, arquivados), m_limite);
        const QList<qint64> noArquivo = idsDoArquivo(m_cds);
        const QList<qint64> restantes = ids();
        EXPECT_EQ(restantes, caso.restantes);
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
    fixarRelogio([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    QStringList linhas;
    QObject::connect(&m_arquivo, &ArquivoTabelaLog::linha,
                     [&linhas](const QString& texto) { linhas << texto; });
    m_arquivo.Salvar(m_cds, 10);
    m_arquivo.Excluir(10, m_limite);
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

TEST_F(ArquivoLogTeste, AnArchiveThatCannotBeWrittenRaisesAndKeepsTheOldFile)
{
    inserir({{1, m_limite.addDays(-1)}, {2, m_limite.addDays(-2)}});
    EXPECT_EQ(m_arquivo.Salvar(m_cds, 1), 1);
    // Same name in the same minute: the second archive replaces the first.
    EXPECT_EQ(m_arquivo.Salvar(m_cds, 5), 2);
    EXPECT_EQ(idsDoArquivo(m_cds), (QList<qint64>{2, 1}));

    const QString semPasta =
        QDir(m_instalacao.destino()).filePath(QStringLiteral("nao/existe.CDS"));
    EXPECT_ANY_THROW(m_arquivo.Salvar(semPasta, 5));
    EXPECT_EQ(idsDoArquivo(m_cds), (QList<qint64>{2, 1}));
    EXPECT_FALSE(m_arquivo.cdsLog()->Active());
}

TEST_F(ArquivoLogTeste, LogBackupRowAndTheDateLimit)
{
    const QDateTime quando(QDate(2024, 3, 5), QTime(14, 7, 9));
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

    EXPECT_EQ(ArquivoTabelaLog::dataLimite(QDate(2024, 3, 5), 180),
              QDateTime(QDate(2023, 9, 7), QTime(0, 0)));
    EXPECT_EQ(ArquivoTabelaLog::dataLimite(QDate(2024, 3, 1), 1),
              QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
}
