/*
 * Checks the parameter catalogue: the built-in entries for the backup window and the groups read
 * elsewhere, and how the registration calls split value lists and upper-case window names. It also
 * checks the order ParametrosFormulario returns, and that TParametro::Gravar writes PARAM and adds
 * a LOG row only for a changed value. The first two tests read the global catalogue, the third
 * builds a local one, and the last saves through a test session with a database.
 */
#include "config/TSistema.h"
#include "data/TCRSQLConnection.h"
#include "parametros/TParametrosSistema.h"
#include "support/SessaoTeste.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {
// Joins group and name as "GRUPO.NOME", so one QStringList comparison checks both, in order.
QStringList nomes(const QList<TParametro*>& lista)
{
    QStringList resultado;
    for (const TParametro* parametro : lista)
        resultado << parametro->Grupo + u'.' + parametro->Nome;
    return resultado;
}
} // namespace

TEST(Catalogo, BackupWindowGetsItsParametersInDescendingNameOrder)
{
    const QList<TParametro*> lista = ParametrosSistema().ParametrosFormulario(QStringLiteral("FRMBACKUP"));
    // Stacked bottom-up by the editor, they read APAGAR, EMAIL, MANTER, QTDE_DIAS, ... from the top.
    EXPECT_EQ(nomes(lista), (QStringList{QStringLiteral("BACKUP.VERIFICAR_BACKUP"),
                                         QStringLiteral("BACKUP.QTDE_REG_LOG_EXCLUSAO"),
                                         QStringLiteral("BACKUP.QTDE_DIAS_REG_LOG"),
                                         QStringLiteral("BACKUP.MANTER_BACKUPS"),
                                         QStringLiteral("BACKUP.EMAIL_FALHA_BACKUP"),
                                         QStringLiteral("BACKUP.APAGAR_REGISTROS_LOG")}));
    // lista[5] is APAGAR_REGISTROS_LOG and lista[0] is VERIFICAR_BACKUP, both S/N lists; [1] and
    // [3] have no value list.
    EXPECT_EQ(lista[5]->Valores, (QStringList{QStringLiteral("S"), QStringLiteral("N")}));
    EXPECT_EQ(lista[0]->Valores, (QStringList{QStringLiteral("S"), QStringLiteral("N")}));
    EXPECT_TRUE(lista[1]->Valores.isEmpty());
    EXPECT_TRUE(lista[3]->Valores.isEmpty());
    EXPECT_EQ(lista[2]->Descricao,
              QStringLiteral("Define a partir de quantos Dias os registros da Tabela LOG serão removídos. "
                             "O Padrão é 180 dias."));
    EXPECT_EQ(lista[2]->Formularios, QStringLiteral("FRMBACKUP"));
    // The window name is matched case-insensitively: the mixed-case name finds the same six
    // entries.
    EXPECT_EQ(ParametrosSistema().ParametrosFormulario(QStringLiteral("frmBackup")).size(), 6);
    EXPECT_TRUE(ParametrosSistema().ParametrosFormulario(QStringLiteral("frmNenhum")).isEmpty());
}

TEST(Catalogo, GroupsTheUtilityReads)
{
    TParametrosSistema& catalogo = ParametrosSistema();
    const struct
    {
        const char* grupo;
        const char* nome;
        QStringList valores;
    } casos[] = {
        {"VALIDA_BACKUP", "ACEITAR_TODAS_MIDIAS", {QStringLiteral("S"), QStringLiteral("N")}},
        {"CONFIG_RELATORIOS", "EMAIL_PADRAO", {}},
        {"CONFIG_RELATORIOS", "NOME_EMPRESA", {}},
        {"CONFIG_RELATORIOS", "RELATORIO_BASE", {QStringLiteral("2")}},
        {"CONFIG_RELATORIOS", "EMBUTIR_FONTES_PDF", {QStringLiteral("S"), QStringLiteral("N")}},
        {"SMTP", "HOST", {}},
        {"SMTP", "PORTA", {}},
        {"SMTP", "SSL", {QStringLiteral("S"), QStringLiteral("N")}},
        {"SMTP", "AUTENTICAR", {}},
    };
    for (const auto& caso : casos) {
        TParametro* parametro =
            catalogo.Localizar(QString::fromLatin1(caso.grupo), QString::fromLatin1(caso.nome));
        // Each listed parameter must exist with exactly these values; RELATORIO_BASE has a
        // one-item list.
        ASSERT_NE(parametro, nullptr) << caso.grupo << "." << caso.nome;
        EXPECT_EQ(parametro->Valores, caso.valores) << caso.nome;
    }
    // Credentials are not parameters: PARAM is readable by every user of the database.
    for (const char* credencial : {"SENHA", "REFRESH_TOKEN"})
        EXPECT_EQ(catalogo.Localizar(QStringLiteral("SMTP"), QString::fromLatin1(credencial)),
                  nullptr)
            << credencial;
    EXPECT_EQ(nomes(catalogo.ParametrosFormulario(QStringLiteral("FRMVALIDABKP"))),
              QStringList{QStringLiteral("VALIDA_BACKUP.ACEITAR_TODAS_MIDIAS")});
}

TEST(Catalogo, RegistrationKindsAndEqualNamesKeepCatalogueOrderWhenStacked)
{
    TParametrosSistema catalogo;
    // The value string is split on '|' and trimmed, giving three items; the window list is
    // upper-cased as "FRMA, FRMB".
    catalogo.AdicionarLista(QStringLiteral("G1"), QStringLiteral("MODO"), QStringLiteral("RETRATO| PAISAGEM |LASER"),
                            QStringLiteral("d"), QStringLiteral("frmA, frmB"));
    catalogo.Adicionar(QStringLiteral("G2"), QStringLiteral("MODO"), QStringLiteral("d"), QStringLiteral("frmB"));
    catalogo.Adicionar(QStringLiteral("G3"), QStringLiteral("alfa"), QStringLiteral("d"), QStringLiteral("FRMB"));
    // frmBB must not match frmB, so windows are matched by whole name, not by substring; G3's
    // "FRMB" does match, ignoring case.
    catalogo.Adicionar(QStringLiteral("G4"), QStringLiteral("Zeta"), QStringLiteral("d"), QStringLiteral("frmBB"));
    EXPECT_EQ(catalogo.Item(0).Valores,
              (QStringList{QStringLiteral("RETRATO"), QStringLiteral("PAISAGEM"), QStringLiteral("LASER")}));
    EXPECT_EQ(catalogo.Item(0).Formularios, QStringLiteral("FRMA, FRMB"));
    // Descending, case-insensitive; the two MODO entries come last-registered first, so that the
    // stacked panels show them in catalogue order.
    EXPECT_EQ(nomes(catalogo.ParametrosFormulario(QStringLiteral("frmB"))),
              (QStringList{QStringLiteral("G2.MODO"), QStringLiteral("G1.MODO"), QStringLiteral("G3.alfa")}));
}

TEST(Catalogo, SavingWritesTheValueAndLogsOnlyAChange)
{
    SessaoTeste sessao(false, QStringLiteral("OPERADOR"));
    TParametrosSistema catalogo;
    TParametro& dias = catalogo.Adicionar(QStringLiteral("BACKUP"), QStringLiteral("QTDE_DIAS_REG_LOG"),
                                          QStringLiteral("d"), QStringLiteral("frmBackup"));
    // No PARAM row exists yet, so the loaded value is empty.
    dias.ValorCarregado = dias.CarregarValor();
    EXPECT_TRUE(dias.Valor.isEmpty());
    // Saving an unchanged value still creates the row with an empty VALOR_PA and adds no LOG row.
    dias.Gravar(); // unchanged: the row is created, nothing is logged
    auto contar = [&](const char* sql) {
        QSqlQuery q = sessao.sistema().ConexaoPrincipal->executar(QString::fromLatin1(sql));
        q.next();
        return q.value(0).toInt();
    };
    EXPECT_EQ(contar("select count(*) from PARAM where VALOR_PA = ''"), 1);
    EXPECT_EQ(contar("select count(*) from LOG"), 0);

    // A change from "" to "90" adds one LOG row: key is the group, file is PARAM, field is the
    // name, and old and new values are stored.
    dias.Valor = QStringLiteral("90");
    dias.Gravar();
    EXPECT_EQ(sessao.sistema().LerParametro(QStringLiteral("BACKUP"), QStringLiteral("QTDE_DIAS_REG_LOG")),
              QStringLiteral("90"));
    QSqlQuery log = sessao.sistema().ConexaoPrincipal->executar(QStringLiteral(
        "select CHAVE_LG, ARQUIVO_LG, CAMPO_LG, USUARIO_LG, VRANT_LG, VRATU_LG, DATA_LG from LOG"));
    ASSERT_TRUE(log.next());
    EXPECT_EQ(log.value(0).toString(), QStringLiteral("BACKUP"));
    EXPECT_EQ(log.value(1).toString(), QStringLiteral("PARAM"));
    EXPECT_EQ(log.value(2).toString(), QStringLiteral("QTDE_DIAS_REG_LOG"));
    EXPECT_EQ(log.value(3).toString(), QStringLiteral("OPERADOR"));
    EXPECT_EQ(log.value(4).toString(), QString());
    EXPECT_EQ(log.value(5).toString(), QStringLiteral("90"));
    // DATA_LG must be within 60 seconds of now, which allows for a slow run.
    EXPECT_LE(qAbs(log.value(6).toDateTime().secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_FALSE(log.next());
}
