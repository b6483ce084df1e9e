// The schema scripts of db/: what the program relies on the database to do.
#include "data/ConfiguracaoConexao.h"
#include "data/TCRSQLConnection.h"
#include "support/BancoTeste.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

// Each test gets a fresh main database, because gtest builds a new fixture per test, and a
// connection configured to it in SetUp.
class EsquemaPrincipal : public ::testing::Test
{
protected:
    BancoTeste m_bancos;
    TCRSQLConnection m_conexao;
    void SetUp() override
    {
        ConfigurarConexaoDevart(m_conexao, m_bancos.criarPrincipal(), {}, true);
    }

    // Only the key and the date vary; the other five GRAVALOG arguments are fixed literals, which
    // the purge tests do not look at.
    void gravarLog(const QString& chave, const QDateTime& data)
    {
        m_conexao.executar(
            QStringLiteral("execute procedure GRAVALOG (:CHAVE, 'T', 'C', 'U', :DATA, 'a', 'b')"),
            {{QStringLiteral("CHAVE"), chave}, {QStringLiteral("DATA"), data}});
    }
    // Rows come back by ID_LG, which in these tests follows the order of the gravarLog calls, not
    // the date order the purge uses.
    QStringList chavesRestantes()
    {
        QStringList chaves;
        QSqlQuery consulta =
            m_conexao.executar(QStringLiteral("select CHAVE_LG from LOG order by ID_LG"));
        while (consulta.next())
            chaves << consulta.value(0).toString();
        return chaves;
    }
};

} // namespace

TEST_F(EsquemaPrincipal, GravaLogStoresAllSevenValues)
{
    // Seconds are included so the round trip checks the full timestamp.
    const QDateTime quando(QDate(2026, 1, 2), QTime(3, 4, 5));
    m_conexao.executar(
        QStringLiteral(
            "execute procedure GRAVALOG (:CHAVE, :ARQ, :CAMPO, :USUARIO, :DATA, :VRANT, :VRATU)"),
        {{QStringLiteral("CHAVE"), QStringLiteral("10|20")},
         {QStringLiteral("ARQ"), QStringLiteral("PARAM")},
         {QStringLiteral("CAMPO"), QStringLiteral("VALOR_PA")},
         {QStringLiteral("USUARIO"), QStringLiteral("JOÃO")},
         {QStringLiteral("DATA"), quando},
         {QStringLiteral("VRANT"), QStringLiteral("180")},
         {QStringLiteral("VRATU"), QStringLiteral("90")}});
    QSqlQuery consulta =
        m_conexao.executar(QStringLiteral("select CHAVE_LG, ARQUIVO_LG, CAMPO_LG, USUARIO_LG, "
                                          "DATA_LG, VRANT_LG, VRATU_LG, ID_LG from LOG"));
    ASSERT_TRUE(consulta.next());
    EXPECT_EQ(consulta.value(0).toString(), QStringLiteral("10|20"));
    EXPECT_EQ(consulta.value(1).toString(), QStringLiteral("PARAM"));
    EXPECT_EQ(consulta.value(2).toString(), QStringLiteral("VALOR_PA"));
    // The non-ASCII letter checks that text survives the trip through the parameter and column.
    EXPECT_EQ(consulta.value(3).toString(), QStringLiteral("JOÃO"));
    EXPECT_EQ(consulta.value(4).toDateTime(), quando);
    EXPECT_EQ(consulta.value(5).toString(), QStringLiteral("180"));
    EXPECT_EQ(consulta.value(6).toString(), QStringLiteral("90"));
    // ID_LG is not an argument of the procedure, yet it must come back filled with a positive
    // value.
    EXPECT_GT(consulta.value(7).toLongLong(), 0);
}

TEST_F(EsquemaPrincipal, PurgeDeletesOnlyTheOldestRowsUpToCountAndDate)
{
    const QDateTime base(QDate(2026, 1, 1), QTime(12, 0));
    // Keys tell the order by (DATA_LG, key): a1 a2 share a timestamp, b is a day later, ...
    gravarLog(QStringLiteral("c"), base.addDays(10)); // newer than the limit
    // By (DATA_LG, key) the order is a1, a2 (both at base), b (+1 day), d (+2 days), then c (+10
    // days). Only c is later than the limit of base + 5 days.
    gravarLog(QStringLiteral("a1"), base);
    gravarLog(QStringLiteral("b"), base.addDays(1));
    gravarLog(QStringLiteral("a2"), base);
    gravarLog(QStringLiteral("d"), base.addDays(2));
    const QDateTime limite = base.addDays(5);

    // Count 2 takes the two rows that share the oldest timestamp, in key order.
    m_conexao.executar(QStringLiteral("execute procedure EXCLUIR_REG_TAB_LOG(:Q, :L)"),
                       {{QStringLiteral("Q"), 2}, {QStringLiteral("L"), limite}});
    // Deleting a1 and a2 leaves c, b, d, listed in insertion order.
    EXPECT_EQ(chavesRestantes(),
              (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("d")}));
    // A count beyond the old rows stops at the date limit.
    m_conexao.executar(QStringLiteral("execute procedure EXCLUIR_REG_TAB_LOG(:Q, :L)"),
                       {{QStringLiteral("Q"), 100}, {QStringLiteral("L"), limite}});
    // With a count of 100, b and d go next, then c is past the limit, so it stays.
    EXPECT_EQ(chavesRestantes(), QStringList{QStringLiteral("c")});
    // Zero or a missing limit deletes nothing.
    m_conexao.executar(QStringLiteral("execute procedure EXCLUIR_REG_TAB_LOG(0, :L)"),
                       {{QStringLiteral("L"), base.addDays(100)}});
    m_conexao.executar(QStringLiteral("execute procedure EXCLUIR_REG_TAB_LOG(10, null)"));
    // Neither a zero count with a far limit nor a null limit removed anything.
    EXPECT_EQ(chavesRestantes(), QStringList{QStringLiteral("c")});
}

TEST_F(EsquemaPrincipal, PurgeOfRowsNewerThanTheLimitDeletesNothingEvenBehindOlderOnes)
{
    const QDateTime base(QDate(2026, 1, 1), QTime(12, 0));
    gravarLog(QStringLiteral("velho"), base);
    gravarLog(QStringLiteral("novo"), base.addDays(30));
    // By date the order is velho (base), velho2 (+1 day), novo (+30 days). With a limit of base +
    // 1 hour, only velho is old enough.
    gravarLog(QStringLiteral("velho2"), base.addDays(1));
    // The first row in order that is not old enough ends the walk.
    m_conexao.executar(QStringLiteral("execute procedure EXCLUIR_REG_TAB_LOG(3, :L)"),
                       {{QStringLiteral("L"), base.addSecs(3600)}});
    // Only velho is gone; velho2 is already past the limit, so the walk stops before it even
    // though the count allows three rows.
    EXPECT_EQ(chavesRestantes(), (QStringList{QStringLiteral("novo"), QStringLiteral("velho2")}));
}

TEST_F(EsquemaPrincipal, KeysSentAsZeroAreNumberedByTheDatabase)
{
    // Both inserts send 0 as the key on each pass, so distinct keys afterwards can only come from
    // the database.
    for (int i = 0; i < 2; ++i) {
        m_conexao.executar(
            QStringLiteral("INSERT INTO LOG_BACKUP (ID_LB, TIPO_LB, DATA_LB, USUARIO_LB)\n"
                           "VALUES (0, :TIPO, :DATA, :USUARIO);"),
            {{QStringLiteral("TIPO"), QStringLiteral("P")},
             {QStringLiteral("DATA"), QDateTime::currentDateTime()},
             {QStringLiteral("USUARIO"), QStringLiteral("ADMIN")}});
        m_conexao.executar(
            QStringLiteral("INSERT INTO VALIDACAO_BACKUP (ID_VB, DATA_BACKUP_VB, USUARIO_VB, "
                           "DATA_VALIDACAO_VB, NOME_ARQ_BACKUP_VB) VALUES (0, :DATABK, :USUARIO, "
                           ":DATAVALID, :NOMEARQ);"),
            {{QStringLiteral("DATABK"), QStringLiteral("03/05/2024 14:07:00")},
             {QStringLiteral("USUARIO"), QStringLiteral("ADMIN")},
             {QStringLiteral("DATAVALID"), QStringLiteral("03/06/2024 08:00:00")},
             {QStringLiteral("NOMEARQ"), QStringLiteral("/mnt/pendrive/ACME_050324_1407.fbk")}});
    }
    QSqlQuery ids =
        m_conexao.executar(QStringLiteral("select count(distinct ID_LB) from LOG_BACKUP"));
    ASSERT_TRUE(ids.next());
    EXPECT_EQ(ids.value(0).toInt(), 2);
    QSqlQuery valida = m_conexao.executar(QStringLiteral(
        "select max(DATA_BACKUP_VB) as DATAULT, count(distinct ID_VB) from VALIDACAO_BACKUP"));
    ASSERT_TRUE(valida.next());
    // The expected value is 5 March 2024, not 3 May, which fixes the month-first reading of the
    // string.
    EXPECT_EQ(valida.value(0).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
    EXPECT_EQ(valida.value(1).toInt(), 2);
}

TEST(EsquemaAcesso, TablesTheAccessModuleReads)
{
    BancoTeste bancos;
    TCRSQLConnection conexao;
    ConfigurarConexaoDevart(conexao, bancos.criarAcesso(QStringLiteral("ACESSO.FDB"), true), {},
                            true);
    // Each name must appear exactly once among the system relations of the access database.
    for (const char* tabela :
         {"USUARIOS", "GRUPOS", "OPCOES", "FILIAL_USUARIOS", "GRUPOS_MENU_USUARIO",
          "OPCOES_MENU_USUARIO", "MENU", "BD_PRINCIPAL"}) {
        QSqlQuery consulta = conexao.executar(
            QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = :T"),
            {{QStringLiteral("T"), QString::fromLatin1(tabela)}});
        ASSERT_TRUE(consulta.next());
        EXPECT_EQ(consulta.value(0).toInt(), 1) << tabela;
    }
    // The spelling the suite uses in its statements works against the table.
    conexao.executar(QStringLiteral("Select * from filial_usuarios order by usuario_fu"));
}
