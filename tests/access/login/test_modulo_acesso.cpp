/*
 * Exercises the access module TdmIbAcesso against a SessaoLoginTeste's embedded databases:
 * connection paths from the parameter file, menu groups and options per user, user and branch
 * lookups, the LOGIN creation script, the trimming of login values and calls through the base
 * TdmAcesso. Tests write setup rows through sessao.acesso() and close that connection before they
 * use the module, which works through its own connections. Results are read back with
 * sessao.contar, which gives the first column of the first row, whether that is a count or a
 * stored code.
 */
#include "SessaoLoginTeste.h"

#include "access/login/TdmIbAcesso.h"
#include "config/TSistema.h"
#include "data/TCampo.h"
#include "data/TNvClientDataSet.h"

#include <QDir>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

TEST(ModuloAcesso, ConnectionsFromTheIniWithMonoExpansionOfTheAccessPathOnly)
{
    SessaoLoginTeste sessao;
    sessao.pasta().escreverParametros(
        "[banco]\nbanco=devartfirebird_x\n[Paths]\nACESSO=mono:A.FDB\nUSER=MONO:U.FDB\n");
    TdmIbAcesso modulo;
    EXPECT_EQ(modulo.connLogin()->valorParametro(QStringLiteral("Database")),
              QDir(sessao.pasta().pasta()).filePath(QStringLiteral("bdados/")) +
                  QStringLiteral("A.FDB"));
    EXPECT_EQ(modulo.connUser()->valorParametro(QStringLiteral("Database")),
              QStringLiteral("MONO:U.FDB"));
    // Drops the current system settings, so the next module reads the rewritten parameter file.
    TSistema::descartarAtual();
    sessao.pasta().escreverParametros("[Banco]\nBanco=FireBird\n");
    TdmIbAcesso nenhum;
    // With the database type FireBird the login connection gets no parameters at all.
    EXPECT_TRUE(nenhum.connLogin()->Params.isEmpty());
}

TEST(ModuloAcesso, MenuGroupsAndOptions)
{
    SessaoLoginTeste sessao;
    TdmIbAcesso modulo;
    for (int codigo : {1, 2, 5})
        sessao.acesso().executar(
            QStringLiteral("insert into GRUPOS_MENU_USUARIO values ('ADMIN', :C, :D)"),
            {{QStringLiteral("C"), codigo},
             {QStringLiteral("D"), QStringLiteral("G%1").arg(codigo)}});
    sessao.acesso().Close();
    EXPECT_TRUE(modulo.TabelasMenuExistem());
    // The user already has a group with this description, so no row is added.
    modulo.IncluirGrupoMenu(QStringLiteral("G2"), QStringLiteral("ADMIN")); // exists: nothing
    // A new group gets the user's highest code plus one: here 5 + 1 = 6, which leaves four rows in
    // the table.
    modulo.IncluirGrupoMenu(QStringLiteral("NOVO"), QStringLiteral("ADMIN"));
    EXPECT_EQ(sessao.contar(QStringLiteral(
                  "select CODGRUPO_GM from GRUPOS_MENU_USUARIO where DESC_GM = 'NOVO'")),
              6);
    EXPECT_EQ(sessao.contar(QStringLiteral("select count(*) from GRUPOS_MENU_USUARIO")), 4);
    // A user with no groups starts at code 1.
    modulo.IncluirGrupoMenu(QStringLiteral("PRIMEIRO"), QStringLiteral("CHEFE"));
    EXPECT_EQ(sessao.contar(QStringLiteral(
                  "select CODGRUPO_GM from GRUPOS_MENU_USUARIO where USUARIO_GM = 'CHEFE'")),
              1);

    modulo.IncluirOpcaoMenu(QStringLiteral("NOVO"), QStringLiteral("ADMIN"),
                            QStringLiteral("CpiadeSegurana1"));
    // The second identical call adds nothing, so the option appears once under group 6.
    modulo.IncluirOpcaoMenu(QStringLiteral("NOVO"), QStringLiteral("ADMIN"),
                            QStringLiteral("CpiadeSegurana1"));
    EXPECT_EQ(sessao.contar(QStringLiteral(
                  "select count(*) from OPCOES_MENU_USUARIO where GRUPO_MENU_OP = 6")),
              1);
    // The dataset gives each option's group description in DESC_GRUPO.
    auto opcoes = modulo.OpcoesDoUsuario(QStringLiteral("ADMIN"));
    ASSERT_EQ(opcoes->RecordCount(), 1);
    EXPECT_EQ(opcoes->FieldByName(QStringLiteral("DESC_GRUPO"))->AsString(),
              QStringLiteral("NOVO"));
    modulo.ExcluirOpcaoMenu(QStringLiteral("NOVO"), QStringLiteral("ADMIN"),
                            QStringLiteral("CpiadeSegurana1"));
    EXPECT_EQ(sessao.contar(QStringLiteral("select count(*) from OPCOES_MENU_USUARIO")), 0);
    modulo.ExcluirGrupoMenu(QStringLiteral("NOVO"), QStringLiteral("ADMIN"));
    EXPECT_EQ(sessao.contar(QStringLiteral(
                  "select count(*) from GRUPOS_MENU_USUARIO where DESC_GM = 'NOVO'")),
              0);
}

TEST(ModuloAcesso, UserWithAnApostropheBranchesAndAlternativeDatabase)
{
    SessaoLoginTeste sessao;
    sessao.acesso().executar(
        QStringLiteral("insert into USUARIOS (NOME_US, GRUPOS_US) values ('D''AVILA', '01')"));
    for (const char* par : {"ADMIN:2", "D'AVILA:1", "ADMIN:1", "admin:9"}) {
        const QStringList partes = QString::fromUtf8(par).split(u':');
        sessao.acesso().executar(
            QStringLiteral("insert into FILIAL_USUARIOS values (:U, :F)"),
            {{QStringLiteral("U"), partes[0]}, {QStringLiteral("F"), partes[1]}});
    }
    sessao.acesso().Close();
    TdmIbAcesso modulo;
    // The name is passed with a plain apostrophe and still finds exactly one user row.
    modulo.AbrirUsuario(QStringLiteral("D'AVILA"));
    EXPECT_EQ(modulo.cdsUsu()->RecordCount(), 1);
    // Only ADMIN:2 and ADMIN:1 match; the row for lower-case admin is left out.
    EXPECT_EQ(modulo.FiliaisDoUsuario(QStringLiteral("ADMIN")).size(), 2); // case-sensitive
    EXPECT_TRUE(modulo.FiliaisDoUsuario(QStringLiteral("NINGUEM")).isEmpty());
    // False because a fresh session has no row in BD_PRINCIPAL; the last test shows that a row
    // makes it true.
    EXPECT_FALSE(modulo.TemBancoAlternativo());
    EXPECT_EQ(modulo.CodigoGrupoUsuario(QStringLiteral("PRODUÇÃO")), QStringLiteral("02"));
}

TEST(ModuloAcesso, LoginScriptSkipsAFailingStatementAndUnderstandsSetTerm)
{
    SessaoLoginTeste sessao;
    QStringList script = TdmIbAcesso::scriptCriacaoLogin();
    // The broken statement goes first, which shows that the statements after a failure still run.
    script.prepend(QStringLiteral("CREATE TABLE QUEBRADA (X TIPO_INEXISTENTE);"));
    // The result is 1 here, where exactly one statement fails.
    EXPECT_EQ(TdmIbAcesso::executarScript(sessao.acesso(), script), 1);
    // Both rows are inserted with ID_LN 0. Two distinct ids afterwards show that the trigger made
    // by the script numbers them.
    sessao.acesso().executar(
        QStringLiteral("insert into LOGIN (ID_LN, USUARIO_LN) values (0, 'A')"));
    sessao.acesso().executar(
        QStringLiteral("insert into LOGIN (ID_LN, USUARIO_LN) values (0, 'B')"));
    EXPECT_EQ(sessao.contar(QStringLiteral("select count(distinct ID_LN) from LOGIN")),
              2); // trigger numbered
}

// RegistrarLogin cuts each value to its column's width, whether the module made LOGIN or found it
// already there. ADMINISTRADOR keeps 10 characters in the module's table and only ADMI in the
// narrow one.
TEST(ModuloAcesso, LoginRowValuesAreCutToTheirColumns)
{
    const QString ip = QStringLiteral("fe80:0000:0000:0000:0202:b3ff:fe1e:8329");
    const QString computador =
        QStringLiteral("estacao-de-trabalho-do-almoxarifado-central.filial-norte.acme.example");
    const struct
    {
        const char* tabela; // LOGIN made beforehand by another program; none: made by the module
        // Expected widths of USUARIO_LN, IP_LN and NOME_COMPUTADOR_LN; the module's own table uses
        // 10, 20 and 50.
        int usuario, ip, computador;
    } casos[] = {
        {nullptr, 10, 20, 50},
        {"create table LOGIN (ID_LN integer not null, USUARIO_LN varchar(4), DATA_LN timestamp, "
         "PRIVILEGIO_LN "
         "varchar(1), IP_LN varchar(7), NOME_COMPUTADOR_LN varchar(8) character set win1252)",
         4, 7, 8},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tabela ? caso.tabela : "LOGIN made by the module");
        SessaoLoginTeste sessao;
        if (caso.tabela) {
            // Made before the module is created, so the module finds an existing LOGIN with these
            // narrow widths.
            sessao.acesso().executar(QString::fromLatin1(caso.tabela));
            sessao.acesso().Close();
        }
        TdmIbAcesso modulo;
        modulo.RegistrarLogin(QStringLiteral("ADMINISTRADOR"), QStringLiteral("E"), ip, computador);
        QSqlQuery q = sessao.acesso().executar(QStringLiteral(
            "select USUARIO_LN, PRIVILEGIO_LN, IP_LN, NOME_COMPUTADOR_LN from LOGIN"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("ADMINISTRADOR").left(caso.usuario));
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("E"));
        // The 39-character address is cut to 20 characters, or to 7 (fe80:00) in the narrow table.
        EXPECT_EQ(q.value(2).toString(), ip.left(caso.ip));
        EXPECT_EQ(q.value(3).toString(), computador.left(caso.computador));
        EXPECT_FALSE(q.next());
        sessao.acesso().Close();
    }
}

TEST(ModuloAcesso, TheBaseDoesNothingAndTheFirebirdModuleAnswersThroughIt)
{
    SessaoLoginTeste sessao;
    // The base touches no database: its connection is not even configured.
    TdmAcesso base;
    // Every call on the base answers false, null or nothing, and none throws, even with no
    // configured connection.
    EXPECT_FALSE(base.TabelasMenuExistem());
    EXPECT_FALSE(base.TemBancoAlternativo());
    EXPECT_EQ(base.OpcoesDoUsuario(QStringLiteral("ADMIN")), nullptr);
    EXPECT_NO_THROW(base.IncluirGrupoMenu(QStringLiteral("G"), QStringLiteral("ADMIN")));
    EXPECT_NO_THROW(base.ExcluirGrupoMenu(QStringLiteral("G"), QStringLiteral("ADMIN")));
    EXPECT_NO_THROW(
        base.IncluirOpcaoMenu(QStringLiteral("G"), QStringLiteral("ADMIN"), QStringLiteral("X")));
    EXPECT_NO_THROW(
        base.ExcluirOpcaoMenu(QStringLiteral("G"), QStringLiteral("ADMIN"), QStringLiteral("X")));
    EXPECT_NO_THROW(base.RegistrarLogin(QStringLiteral("ADMIN"), QStringLiteral("E"), {}, {}));

    TdmIbAcesso modulo;
    // Calls go through a base reference, so the results below come from the module's overrides.
    TdmAcesso& acesso = modulo;
    EXPECT_TRUE(acesso.TabelasMenuExistem());
    acesso.IncluirGrupoMenu(QStringLiteral("G"), QStringLiteral("ADMIN"));
    acesso.IncluirOpcaoMenu(QStringLiteral("G"), QStringLiteral("ADMIN"), QStringLiteral("X"));
    const auto opcoes = acesso.OpcoesDoUsuario(QStringLiteral("ADMIN"));
    ASSERT_NE(opcoes, nullptr);
    EXPECT_EQ(opcoes->RecordCount(), 1);
    acesso.ExcluirOpcaoMenu(QStringLiteral("G"), QStringLiteral("ADMIN"), QStringLiteral("X"));
    acesso.ExcluirGrupoMenu(QStringLiteral("G"), QStringLiteral("ADMIN"));
    EXPECT_EQ(sessao.contar(QStringLiteral("select count(*) from OPCOES_MENU_USUARIO")), 0);
    EXPECT_EQ(sessao.contar(QStringLiteral("select count(*) from GRUPOS_MENU_USUARIO")), 0);
    acesso.RegistrarLogin(QStringLiteral("ADMIN"), QStringLiteral("E"), QStringLiteral("10.0.0.1"),
                          QStringLiteral("pc"));
    EXPECT_EQ(sessao.contar(QStringLiteral("select count(*) from LOGIN")), 1);
    EXPECT_FALSE(acesso.TemBancoAlternativo());
    // One row in BD_PRINCIPAL makes the same module answer true on its next call, so the table is
    // read again on each call.
    sessao.acesso().executar(
        QStringLiteral("insert into BD_PRINCIPAL (ID_BD, SENHA) values (1, 'x')"));
    sessao.acesso().Close();
    EXPECT_TRUE(acesso.TemBancoAlternativo());
}
