/*
 * Checks TdmLog, which writes single LOG rows directly, and the static map of tables to key
 * fields. TdmLog takes the user name and connection when constructed and writes through the
 * GRAVALOG procedure. It cuts key, user and values, but not table or field. The map has one row
 * per table, listing the fields that form its key.
 */
#include "changelog/MapaChavesTabela.h"
#include "changelog/TdmLog.h"
#include "config/TSistema.h"
#include "data/TCRSQLConnection.h"
#include "framework/Erros.h"
#include "support/SessaoTeste.h"

#include <QSet>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

TEST(TdmLog, CutsKeyUserAndValuesButNotTableAndField)
{
    SessaoTeste sessao;
    const QString longo = QString(120, u'v');
    {
        TdmLog log(nullptr, QStringLiteral("USUARIO_COM_NOME_MUITO_LONGO"), sessao.sistema().ConexaoPrincipal);
        log.GravarLog(QString(40, u'k'), QStringLiteral("PARAM"),
                      QStringLiteral("PARAMETRO_COM_NOME_BEM_MAIOR_QUE_TRINTA_LETRAS"), longo, QStringLiteral("é"));
    }
    QSqlQuery log = sessao.sistema().ConexaoPrincipal->executar(
        QStringLiteral("select CHAVE_LG, ARQUIVO_LG, CAMPO_LG, USUARIO_LG, VRANT_LG, VRATU_LG from LOG"));
    ASSERT_TRUE(log.next());
    // The 40-character key becomes 30, the 28-character user becomes 20 and the 120-character old
    // value becomes 100, while the 46-character field name is kept whole, unlike
    // TDmGlobal::GravarLog, which cuts the table name to 25.
    EXPECT_EQ(log.value(0).toString(), QString(30, u'k'));
    EXPECT_EQ(log.value(1).toString(), QStringLiteral("PARAM"));
    EXPECT_EQ(log.value(2).toString(), QStringLiteral("PARAMETRO_COM_NOME_BEM_MAIOR_QUE_TRINTA_LETRAS"));
    EXPECT_EQ(log.value(3).toString(), QStringLiteral("USUARIO_COM_NOME_MUI"));
    EXPECT_EQ(log.value(4).toString(), QString(100, u'v'));
    // The non-ASCII new value comes back unchanged.
    EXPECT_EQ(log.value(5).toString(), QStringLiteral("é"));
}

TEST(TdmLog, ErrorsPropagate)
{
    SessaoTeste sessao;
    sessao.sistema().ConexaoPrincipal->executar(QStringLiteral("drop procedure GRAVALOG"));
    TdmLog log(nullptr, QStringLiteral("U"), sessao.sistema().ConexaoPrincipal);
    EXPECT_THROW(log.GravarLog(QStringLiteral("k"), QStringLiteral("PARAM"), QStringLiteral("c"), {}, {}),
                 EDatabaseError);
}

TEST(MapaChavesTabela, NinetyFourRowsWithTheBorrowedNamesAsListed)
{
    const auto& mapa = mapaChavesTabela();
    EXPECT_EQ(mapa.size(), 94);
    QSet<QString> tabelas;
    for (const ChavesTabela& linha : mapa)
        tabelas.insert(QString::fromLatin1(linha.tabela));
    // Equal counts mean no table name is repeated.
    EXPECT_EQ(tabelas.size(), 94);
    // Returns the field names of the first row for the table, or an empty list when the table is
    // absent.
    auto campos = [&](const char* tabela) {
        for (const ChavesTabela& linha : mapa)
            if (qstrcmp(linha.tabela, tabela) == 0) {
                QStringList lista;
                for (const char* campo : linha.campos)
                    lista << QString::fromLatin1(campo);
                return lista;
            }
        return QStringList();
    };
    // NOTAENT_FRETE lists the same fields as NOTAENT, reusing NOTAENT's field names.
    EXPECT_EQ(campos("NOTAENT_FRETE"), campos("NOTAENT"));
    EXPECT_EQ(campos("PEDVENDA_PARCELAS"),
              (QStringList{QStringLiteral("PEDVENDA_PP"), QStringLiteral("VALOR_PARCELA_PP"),
                           QStringLiteral("VALOR_DESCTO_CONCEDIDO_PP"), QStringLiteral("ID_PP")}));
    EXPECT_EQ(campos("PARAM"), (QStringList{QStringLiteral("GRUPO_PA"), QStringLiteral("PARAM_PA")}));
    EXPECT_EQ(campos("ENTRADAMP_ITEMGRADECOMPRA").size(), 10);
    EXPECT_EQ(campos("PADRONIZ_PRODUTO_CUSTOS").last(), QStringLiteral("PADRONIZ_PC"));
}
