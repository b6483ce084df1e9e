/*
 * Tests TNvSQLQuery, which keeps a SQL template, named criteria and bracketed string tokens and
 * turns them into the executable text. ScanStringParams collects the [NAME] tokens of the template
 * and then of the criteria, BuildSQL replaces them with their values and appends the enabled
 * criteria after a WHERE, either at the end, before a same-line GROUP BY or ORDER BY, or after a
 * WHERE already in the template. The first tests check the built text line by line; the last two
 * open and run statements on a database made by BancoTeste, where Open throws EDatabaseError
 * without a connection or, when criteria exist, before BuildSQL has run.
 */
#include "data/ConfiguracaoConexao.h"
#include "data/TCRSQLConnection.h"
#include "data/TNvSQLQuery.h"
#include "framework/Erros.h"
#include "support/BancoTeste.h"

#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

// The bank-agency search of the business modules: three lines, three disabled criteria.
void montarPesquisaAgencia(TNvSQLQuery& consulta)
{
    // Each template line stays one line of the executable text, which linhas compares element by
    // element.
    consulta.SetSQL(QStringList{
        QStringLiteral("SELECT A.ID_AB, A.AGENCIA_AB, A.MUNICIPIO_AB, A.BANCO_AB, T.DESC_TA AS DESCBANCO"),
        QStringLiteral("FROM AGENCIA_BANCARIA A"),
        QStringLiteral("LEFT JOIN TABELA T ON T.NUM_TA = '50' AND T.COD_TA = A.BANCO_AB")});
    TCriteria criterios;
    // The third argument false adds the criterion disabled; its tokens are still found by
    // ScanStringParams.
    criterios.Add(QStringLiteral("BANCO_CRITERIA"), QStringLiteral("A.BANCO_AB = '[BANCO_PARAM]'"), false);
    criterios.Add(QStringLiteral("AGENCIA_CRITERIA"),
                  QStringLiteral("A.AGENCIA_AB LIKE '%[AGENCIA_PARAM]%'"), false);
    criterios.Add(QStringLiteral("MUNICIPIO_CRITERIA"),
                  QStringLiteral("A.MUNICIPIO_AB LIKE '%[MUNICIPIO_PARAM]%'"), false);
    consulta.SetCriteria(criterios);
    // The template has no [..] tokens, so every string parameter here comes from a criterion text:
    // BANCO_PARAM, AGENCIA_PARAM and MUNICIPIO_PARAM.
    consulta.ScanStringParams();
}

QStringList linhas(const TNvSQLQuery& consulta)
{
    // Splits the built text on newlines so each template line, the WHERE line and each condition
    // become one element.
    return consulta.TextoExecutavel().split(u'\n');
}

} // namespace

TEST(TNvSQLQuery, AgencySearchWithCriteriaSwitchedOn)
{
    TNvSQLQuery consulta;
    montarPesquisaAgencia(consulta);
    // The template lines before any build; every expected result starts with them unchanged.
    const QStringList modelo = consulta.SQL();

    struct Caso
    {
        const char* banco;
        const char* agencia;
        QStringList condicoes;
    };
    // Condition lines are indented seven spaces and all but the last end in " AND ". For 001/12: "
    // A.BANCO_AB = '001' AND " then "       A.AGENCIA_AB LIKE '%12%'", with the token values put
    // in place of [BANCO_PARAM] and [AGENCIA_PARAM].
    const Caso casos[] = {
        {"001", "", {QStringLiteral("       A.BANCO_AB = '001'")}},
        {"001", "12", {QStringLiteral("       A.BANCO_AB = '001' AND "),
                       QStringLiteral("       A.AGENCIA_AB LIKE '%12%'")}},
        {"", "34", {QStringLiteral("       A.AGENCIA_AB LIKE '%34%'")}},
    };
    for (const Caso& caso : casos) {
        // Looked up in lower case yet found: the token was scanned as BANCO_PARAM.
        consulta.StringParams().Find(QStringLiteral("banco_param"))->Value = QString::fromUtf8(caso.banco);
        consulta.StringParams().Find(QStringLiteral("AGENCIA_PARAM"))->Value = QString::fromUtf8(caso.agencia);
        // A criterion is switched on only when its value is non-empty, so the "" / "34" case
        // yields the agency condition alone.
        consulta.FindCriterion(QStringLiteral("BANCO_CRITERIA"))->Enabled = *caso.banco != 0;
        consulta.FindCriterion(QStringLiteral("AGENCIA_CRITERIA"))->Enabled = *caso.agencia != 0;
        consulta.BuildSQL();
        EXPECT_EQ(linhas(consulta), modelo + QStringList{QStringLiteral("WHERE")} + caso.condicoes)
            << caso.banco << "/" << caso.agencia;
    }
    // All off again: the template alone, tokens gone nowhere because the criteria hold them.
    for (TCriterionItem& criterio : consulta.Criteria().Items)
        criterio.Enabled = false;
    // With every criterion off no WHERE line is added and the output equals the template.
    consulta.BuildSQL();
    EXPECT_EQ(linhas(consulta), modelo);
}

TEST(TNvSQLQuery, ConditionsGoBeforeOrderAndGroupByOrAfterAnExistingWhere)
{
    struct Caso
    {
        QStringList modelo;
        QStringList esperado;
    };
    // The criterion text as BuildSQL places it, indented by seven spaces.
    const QString cond = QStringLiteral("       X = 1");
    // Cases in order: ORDER BY on its own line gets an empty line, WHERE and the condition before
    // it; ORDER BY or GROUP BY inside a line splits that line; a template WHERE line takes the
    // condition right after it with no second WHERE; a WHERE between acute accents (U+00B4) is
    // split onto its own line and the condition follows it.
    const Caso casos[] = {
        {{QStringLiteral("select * from T"), QStringLiteral("ORDER BY A")},
         {QStringLiteral("select * from T"), QString(), QStringLiteral("WHERE"), cond,
          QStringLiteral("ORDER BY A")}},
        {{QStringLiteral("select * from T ORDER BY A")},
         {QStringLiteral("select * from T "), QStringLiteral("WHERE"), cond, QStringLiteral("ORDER BY A")}},
        {{QStringLiteral("select A, count(*) from T GROUP BY A ORDER BY A")},
         {QStringLiteral("select A, count(*) from T "), QStringLiteral("WHERE"), cond,
          QStringLiteral("GROUP BY A "), QStringLiteral("ORDER BY A")}},
        {{QStringLiteral("select * from T"), QStringLiteral("WHERE Y = 2"), QStringLiteral("order by A")},
         {QStringLiteral("select * from T"), QStringLiteral("WHERE Y = 2"), cond, QStringLiteral("order by A")}},
        {{QStringLiteral("select * from T \u00B4WHERE\u00B4 order by A")},
         {QStringLiteral("select * from T "), QStringLiteral("WHERE order by A"), cond}},
        {{QStringLiteral("select * from T \u00B4WHERE\u00B4"), QStringLiteral("ORDER BY A")},
         {QStringLiteral("select * from T "), QStringLiteral("WHERE"), cond, QString(),
          QStringLiteral("ORDER BY A")}},
    };
    for (const Caso& caso : casos) {
        TNvSQLQuery consulta;
        consulta.SetSQL(caso.modelo);
        TCriteria criterios;
        // Added with two arguments, the criterion is enabled, so BuildSQL includes it.
        criterios.Add(QStringLiteral("C"), QStringLiteral("X = 1"));
        consulta.SetCriteria(criterios);
        consulta.BuildSQL();
        EXPECT_EQ(linhas(consulta), caso.esperado) << caso.modelo.join(u'|').toStdString();
    }
}

TEST(TNvSQLQuery, TokensAreScannedWithCaseAndFoundWithout)
{
    TNvSQLQuery consulta;
    // Five bracket openings give three tokens: scanning keeps letter case, so [campo] and [CAMPO]
    // are separate, the repeated '[campo]' adds nothing, and [aberto has no closing bracket, so it
    // is no token and stays in the built text.
    consulta.SetSQL(QStringLiteral("select [campo], [CAMPO] from [tabela] where A = '[campo]' and [aberto"));
    ASSERT_EQ(consulta.StringParams().Count(), 3);
    EXPECT_EQ(consulta.StringParams().Items[0].Name, QStringLiteral("campo"));
    EXPECT_EQ(consulta.StringParams().Items[1].Name, QStringLiteral("CAMPO"));
    // Find ignores letter case and returns the first item matching, the lowercase "campo".
    EXPECT_EQ(consulta.StringParams().Find(QStringLiteral("Campo")), &consulta.StringParams().Items[0]);
    EXPECT_EQ(consulta.StringParams().Items[1].DisplayName(1), QStringLiteral("CAMPO"));
    // DisplayName returns the name, or "Item " plus the given index when the name is empty.
    EXPECT_EQ(TStringParam{}.DisplayName(4), QStringLiteral("Item 4"));

    consulta.StringParams().Items[0].Value = QStringLiteral("NOME");
    consulta.StringParams().Items[1].Value = QStringLiteral("CODIGO");
    consulta.StringParams().Items[2].Value = QStringLiteral("CLIENTE");
    consulta.BuildSQL();
    EXPECT_EQ(consulta.TextoExecutavel(),
              QStringLiteral("select NOME, CODIGO from CLIENTE where A = 'NOME' and [aberto"));

    // A new template discards the values; criteria tokens are scanned after the template's.
    consulta.SetSQL(QStringLiteral("select * from [T]"));
    TCriteria criterios;
    // The criterion name is padded with spaces; Name() gives it back trimmed as "C1".
    criterios.Add(QStringLiteral("  C1  "), QStringLiteral("X = '[V]'"), false);
    consulta.SetCriteria(criterios);
    consulta.ScanStringParams();
    ASSERT_EQ(consulta.StringParams().Count(), 2);
    EXPECT_TRUE(consulta.StringParams().Items[0].Value.isEmpty());
    EXPECT_EQ(consulta.StringParams().Items[1].Name, QStringLiteral("V"));
    EXPECT_EQ(consulta.Criteria().Items[0].Name(), QStringLiteral("C1"));
    // Both criteria of this template were added with false, so none is enabled.
    EXPECT_EQ(consulta.EnabledCriteria().Count(), 0);
}

TEST(TParams, NamesInAStatementSkipLiteralsAndComments)
{
    EXPECT_EQ(TParams::NomesNoTexto(QStringLiteral(
                  "select first :QTDE * from LOG where A = ':NAO' and B = :b -- :COMENTARIO\n"
                  "and C = :QTDE /* :OUTRO */ and D = \":ID\" and E = :E_2")),
              (QStringList{QStringLiteral("QTDE"), QStringLiteral("b"), QStringLiteral("E_2")}));
}

TEST(TNvSQLQuery, OpensOnARealDatabaseWithParamsAndBuildsWhenItHasNoCriteria)
{
    BancoTeste bancos;
    TCRSQLConnection conexao;
    // The tests below rely on the LOG table of this database holding at least two rows, two of
    // them with ARQUIVO_LG CLIENTE and USUARIO_LG ADMIN.
    ConfigurarConexaoDevart(conexao, bancos.criarPrincipal(QStringLiteral("Q.FDB"), true), {}, true);

    TNvSQLQuery consulta;
    // Open throws before ligarConexao has given the query a connection.
    EXPECT_THROW(consulta.Open(), EDatabaseError); // no connection
    consulta.ligarConexao(&conexao);
    consulta.SetSQL(QStringList{QStringLiteral("select first :QTDE_REG * from LOG"),
                                QStringLiteral("order by DATA_LG, ID_LG")});
    // With no criteria, SetSQL alone registers the single :QTDE_REG parameter, which ParamByName
    // finds in lower case.
    ASSERT_EQ(consulta.Params().Count(), 1);
    consulta.Params().ParamByName(QStringLiteral("qtde_reg")).Value = 2;
    // No BuildSQL call: with no criteria Open builds the text itself, and first :QTDE_REG = 2
    // limits the rows to two.
    consulta.Open(true);
    int linhasLidas = 0;
    while (consulta.Consulta().next())
        ++linhasLidas;
    EXPECT_EQ(linhasLidas, 2);
    consulta.Close();
    EXPECT_FALSE(consulta.Active());
    // An unknown name throws EDatabaseError instead of giving back an empty parameter.
    EXPECT_THROW(consulta.Params().ParamByName(QStringLiteral("NADA")), EDatabaseError);
}

TEST(TNvSQLQuery, CriteriaAreBuiltByTheOwnerAndStatementsRun)
{
    BancoTeste bancos;
    TCRSQLConnection conexao;
    ConfigurarConexaoDevart(conexao, bancos.criarPrincipal(QStringLiteral("Q.FDB"), true), {}, true);

    // With criteria the owner builds; tokens inside criteria are replaced too.
    TNvSQLQuery filtrada;
    filtrada.ligarConexao(&conexao);
    filtrada.SetSQL(QStringLiteral("select count(*) from LOG"));
    TCriteria criterios;
    criterios.Add(QStringLiteral("TABELA"), QStringLiteral("ARQUIVO_LG = '[TABELA]'"));
    criterios.Add(QStringLiteral("USUARIO"), QStringLiteral("USUARIO_LG = :USUARIO"));
    filtrada.SetCriteria(criterios);
    filtrada.ScanStringParams();
    // With criteria present, Open refuses until BuildSQL has produced the executable text.
    EXPECT_THROW(filtrada.Open(), EDatabaseError); // not built yet
    filtrada.StringParams().Find(QStringLiteral("TABELA"))->Value = QStringLiteral("CLIENTE");
    filtrada.BuildSQL();
    // The :USUARIO parameter comes from a criterion text and is set after BuildSQL has put that
    // criterion into the statement.
    filtrada.Params().ParamByName(QStringLiteral("USUARIO")).Value = QStringLiteral("ADMIN");
    filtrada.Open();
    ASSERT_TRUE(filtrada.Consulta().next());
    EXPECT_EQ(filtrada.Consulta().value(0).toInt(), 2);

    TNvSQLQuery comando;
    comando.ligarConexao(&conexao);
    comando.SetSQL(QStringLiteral("delete from LOG where ARQUIVO_LG = :T"));
    comando.Params().ParamByName(QStringLiteral("T")).Value = QStringLiteral("CLIENTE");
    // ExecSQL returns the rows affected: the two CLIENTE rows counted above.
    EXPECT_EQ(comando.ExecSQL(), 2);
}
