/*
 * Checks the connection layer against real embedded databases that BancoTeste creates. It covers
 * how text from the Banco key maps to a driver kind, and that TCRSQLConnection stays closed after
 * configuration and opens on the first executar. It also checks that named parameters are bound as
 * values, that failures arrive as EDatabaseError carrying the object name or the server's text,
 * and that criarBancoDeScripts neither overwrites an existing file nor hides script errors.
 */
#include "data/ConfiguracaoConexao.h"
#include "data/CriadorBanco.h"
#include "data/TCRSQLConnection.h"
#include "framework/Erros.h"
#include "support/BancoTeste.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

TEST(TipoDriver, KindsOfTheBancoKey)
{
    // Expected matching: the Devart name matches in any case and with trailing text, as in
    // "DEVARTFIREBIRD 3", but not when cut short. InterBase and FireBird match only in their exact
    // spelling, and anything else gives Nenhum.
    const struct
    {
        const char* valor;
        TipoDriver tipo;
    } casos[] = {
        {"DevartFireBird", TipoDriver::Devart},
        {"devartfirebird", TipoDriver::Devart},
        {"DEVARTFIREBIRD 3", TipoDriver::Devart},
        {"DevartFire", TipoDriver::Nenhum},
        {"InterBase", TipoDriver::InterBase},
        {"interbase", TipoDriver::Nenhum},
        {"FireBird", TipoDriver::FireBird},
        {"Firebird", TipoDriver::Nenhum},
        {"ERRO", TipoDriver::Nenhum},
        {"", TipoDriver::Nenhum},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(tipoDriver(QString::fromUtf8(caso.valor)), caso.tipo) << caso.valor;
}

TEST(TCRSQLConnection, OpensAnEmbeddedDatabaseAndBindsNamedParameters)
{
    BancoTeste bancos;
    const QString caminho = bancos.criarPrincipal();
    TCRSQLConnection conexao;
    ConfigurarConexaoDevart(conexao, caminho, QString(), true);
    // Configuring alone does not open the connection; the first executar does, as the next check
    // shows.
    EXPECT_FALSE(conexao.Connected());
    conexao.executar(QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) "
                                    "values (:GRUPO, :NOME, :VALOR)"),
                     {{QStringLiteral("GRUPO"), QStringLiteral("BACKUP")},
                      {QStringLiteral("NOME"), QStringLiteral("QTDE_DIAS_REG_LOG")},
                      {QStringLiteral("VALOR"), QStringLiteral("90 dias; 'aspas'")}});
    EXPECT_TRUE(conexao.Connected());
    QSqlQuery consulta =
        conexao.executar(QStringLiteral("select VALOR_PA from PARAM where GRUPO_PA = :GRUPO"),
                         {{QStringLiteral("GRUPO"), QStringLiteral("BACKUP")}});
    ASSERT_TRUE(consulta.next());
    EXPECT_EQ(consulta.value(0).toString(), QStringLiteral("90 dias; 'aspas'"));
    conexao.SetConnected(false);
    EXPECT_FALSE(conexao.Connected());
}

TEST(TCRSQLConnection, ErrorsCarryTheServersText)
{
    TCRSQLConnection semConfiguracao;
    // The object name must appear in the error, so the failing connection can be identified.
    semConfiguracao.setObjectName(QStringLiteral("ConexaoXml"));
    try {
        semConfiguracao.Open();
        FAIL();
    } catch (const EDatabaseError& erro) {
        EXPECT_TRUE(erro.mensagem().contains(QStringLiteral("ConexaoXml")));
    }

    TCRSQLConnection ausente;
    // The path names no existing database, so Open must fail with EDatabaseError.
    ConfigurarConexaoDevart(ausente, QStringLiteral("PATHERROR"), QString(), true);
    EXPECT_THROW(ausente.Open(), EDatabaseError);

    BancoTeste bancos;
    TCRSQLConnection conexao;
    ConfigurarConexaoDevart(conexao, bancos.criarPrincipal(), QString(), true);
    try {
        conexao.executar(QStringLiteral("select NADA from CONFIG"));
        FAIL();
    } catch (const EDatabaseError& erro) {
        // The unknown column name coming back in the message shows the server's own error text is
        // passed through.
        EXPECT_TRUE(erro.mensagem().contains(QStringLiteral("NADA")))
            << erro.mensagem().toStdString();
    }
}

TEST(CriadorBanco, RefusesToOverwriteAndReportsScriptErrors)
{
    BancoTeste bancos;
    const QString caminho = bancos.criarPrincipal();
    // The file already exists, so the call must throw even with no scripts to run.
    EXPECT_THROW(criarBancoDeScripts(caminho, {}), EDatabaseError);
    const QString ruim = bancos.pasta() + QStringLiteral("/ruim.sql");
    QFile arquivo(ruim);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    // The column type does not exist, so running this script has to fail.
    arquivo.write("create table X (A inteiro_que_nao_existe);\n");
    arquivo.close();
    try {
        criarBancoDeScripts(bancos.pasta() + QStringLiteral("/NOVO.FDB"), {ruim});
        FAIL();
    } catch (const EDatabaseError& erro) {
        EXPECT_TRUE(
            erro.mensagem().contains(QStringLiteral("INTEIRO_QUE_NAO_EXISTE"), Qt::CaseInsensitive))
            << erro.mensagem().toStdString();
    }
}
