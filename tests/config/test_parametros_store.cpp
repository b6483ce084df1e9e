/*
 * Covers TSistema's access to the PARAM table through a SessaoTeste, whose system has a main
 * connection to a test database. Reads of a missing row give an empty value. Writes to an existing
 * section and name update the row, so the count stays at one. When the table is gone, each read
 * shows one error box and then rethrows, while a write only throws.
 */
#include "config/TSistema.h"
#include "data/ConfiguracaoConexao.h"
#include "data/TCRSQLConnection.h"
#include "framework/Erros.h"
#include "support/GravadorDialogos.h"
#include "support/SessaoTeste.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

TEST(ParametrosStore, ReadMissingThenInsertThenUpdateTheSameRow)
{
    SessaoTeste sessao;
    TSistema& sistema = sessao.sistema();
    EXPECT_TRUE(sistema.LerParametro(QStringLiteral("BACKUP"), QStringLiteral("QTDE_DIAS_REG_LOG")).isEmpty());
    sistema.GravarParametro(QStringLiteral("BACKUP"), QStringLiteral("QTDE_DIAS_REG_LOG"), QStringLiteral("90"));
    EXPECT_EQ(sistema.LerParametro(QStringLiteral("BACKUP"), QStringLiteral("QTDE_DIAS_REG_LOG")),
              QStringLiteral("90"));
    // The value is stored literally, quotes included, and it replaces the earlier row instead of
    // adding a row.
    sistema.GravarParametro(QStringLiteral("BACKUP"), QStringLiteral("QTDE_DIAS_REG_LOG"), QStringLiteral("'30'"));
    EXPECT_EQ(sistema.LerParametro(QStringLiteral("BACKUP"), QStringLiteral("QTDE_DIAS_REG_LOG")),
              QStringLiteral("'30'"));
    QSqlQuery contagem = sistema.ConexaoPrincipal->executar(QStringLiteral("select count(*) from PARAM"));
    ASSERT_TRUE(contagem.next());
    EXPECT_EQ(contagem.value(0).toInt(), 1);
    // Names go to the database as they are: another case is another row.
    EXPECT_TRUE(sistema.LerParametro(QStringLiteral("backup"), QStringLiteral("QTDE_DIAS_REG_LOG")).isEmpty());
}

TEST(ParametrosStore, IntegerReader)
{
    SessaoTeste sessao;
    TSistema& sistema = sessao.sistema();
    const struct
    {
        const char* valor;
        int esperado;
    } casos[] = {{"", 0}, {"   ", 0}, {"abc", 0}, {" 15 ", 15}, {"250000", 250000}, {"-3", -3}, {"1,5", 0}};
    for (const auto& caso : casos) {
        sistema.GravarParametro(QStringLiteral("T"), QStringLiteral("N"), QString::fromUtf8(caso.valor));
        EXPECT_EQ(sistema.LerParametroInteiro(QStringLiteral("T"), QStringLiteral("N")), caso.esperado)
            << caso.valor;
    }
    // A name that has no row reads as 0.
    EXPECT_EQ(sistema.LerParametroInteiro(QStringLiteral("T"), QStringLiteral("SEM_LINHA")), 0);
}

TEST(ParametrosStore, DatabaseErrorsShowTheBoxAndAreRaisedAgain)
{
    SessaoTeste sessao;
    TSistema& sistema = sessao.sistema();
    // Dropping PARAM makes every later access fail at the database.
    sistema.ConexaoPrincipal->executar(QStringLiteral("drop table PARAM"));
    // Boxes are recorded only from this point, so the count starts at zero.
    DialogosGravados dialogos;
    EXPECT_THROW(sistema.LerParametro(QStringLiteral("BACKUP"), QStringLiteral("X")), EDatabaseError);
    ASSERT_EQ(dialogos->gravados.size(), 1);
    EXPECT_EQ(dialogos->gravados[0].tipo, TipoMensagem::Erro);
    EXPECT_EQ(dialogos->gravados[0].titulo, QStringLiteral("Erro"));
    EXPECT_EQ(dialogos->gravados[0].texto,
              QStringLiteral("Erro ao abrir a tabela PARAM\nVerifique a Conexão com o Banco de Dados."));
    // The integer reader goes through the same path; writing shows no box of its own.
    EXPECT_THROW(sistema.LerParametroInteiro(QStringLiteral("BACKUP"), QStringLiteral("X")), EDatabaseError);
    EXPECT_EQ(dialogos->gravados.size(), 2);
    EXPECT_THROW(sistema.GravarParametro(QStringLiteral("BACKUP"), QStringLiteral("X"), QStringLiteral("1")),
                 EDatabaseError);
    // The failed write adds no box, so the count stays at two.
    EXPECT_EQ(dialogos->gravados.size(), 2);
}
