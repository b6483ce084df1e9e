/*
 * Checks which main-menu actions AplicarPermissoes leaves enabled for a given group text, user and
 * consult mode, and also tests the text helpers of TOpcLista. The fixture adds two OPCOES rows,
 * giving the backup option in lower case to group 01 and the validation option to group 03, and
 * sets both main-window factories to return null. Each aplicar call writes the session's groups,
 * user and consult flag, builds a fresh TfrmPrincipal, applies the permissions to its menu and
 * reads the enabled state of five named actions.
 */
#include "SessaoLoginTeste.h"

#include "access/TOpcLista.h"
#include "access/login/Permissoes.h"
#include "access/login/RegistroAcesso.h"
#include "app/TfrmPrincipal.h"
#include "config/TSistema.h"
#include "framework/Erros.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

class PermissoesTeste : public ::testing::Test
{
protected:
    SessaoLoginTeste m_sessao;

    void SetUp() override
    {
        registrarAcessoNaSessao();
        TfrmPrincipal::definirFabricas([](QWidget*) { return nullptr; }, [](QWidget*) { return nullptr; });
        m_sessao.acesso().executar(QStringLiteral(
            "insert into OPCOES (GRUPO_OP, OPCAO_OP) values ('01', 'cpiadesegurana1')"));
        m_sessao.acesso().executar(QStringLiteral(
            "insert into OPCOES (GRUPO_OP, OPCAO_OP) values ('03', 'ValidaoCpiadeSeguranaBackup1')"));
        m_sessao.acesso().Close();
    }
    void TearDown() override { TfrmPrincipal::definirFabricas({}, {}); }

    // Enabled state of the items named, after a run with these session settings.
    QMap<QString, bool> aplicar(const QString& grupos, const QString& usuario = QStringLiteral("ADMIN"),
                                bool consulta = false)
    {
        TSistema& sistema = SistemaAtual();
        sistema.Grupos = grupos;
        sistema.Usuario = usuario;
        sistema.ModoConsulta = consulta;
        TfrmPrincipal principal;
        AplicarPermissoes(principal.MM_Menu(), &principal);
        QMap<QString, bool> estado;
        // findChild would return null for a missing name, so all five actions must exist in the
        // menu.
        for (const char* nome : {"menSistema", "CpiadeSegurana1", "ValidaoCpiadeSeguranaBackup1", "N4", "Sair1"})
            estado[QString::fromLatin1(nome)] = principal.findChild<QAction*>(QString::fromLatin1(nome))->isEnabled();
        return estado;
    }
    static QMap<QString, bool> esperado(bool sistema, bool backup, bool validacao, bool separador, bool sair)
    {
        return {{QStringLiteral("menSistema"), sistema},
                {QStringLiteral("CpiadeSegurana1"), backup},
                {QStringLiteral("ValidaoCpiadeSeguranaBackup1"), validacao},
                {QStringLiteral("N4"), separador},
                {QStringLiteral("Sair1"), sair}};
    }
};

} // namespace

TEST_F(PermissoesTeste, MenuFollowsTheGroups)
{
    // Only the first group grants the backup item (in other letter case).
    EXPECT_EQ(aplicar(QStringLiteral("01-02")), esperado(true, true, false, false, true));
    // Group 03 grants only the validation item; the hyphen splits 02 from 03.
    EXPECT_EQ(aplicar(QStringLiteral("02-03")), esperado(true, false, true, false, true));
    // MASTER enables every listed item, including the N4 separator.
    EXPECT_EQ(aplicar(QStringLiteral("MASTER")), esperado(true, true, true, true, true));
    // With no groups only menSistema and Sair1 stay enabled.
    EXPECT_EQ(aplicar(QString()), esperado(true, false, false, false, true));
    // This user gets every item, with group 01 alone.
    EXPECT_EQ(aplicar(QStringLiteral("01"), QStringLiteral("NORVIK")), esperado(true, true, true, true, true));
    // Consult mode disables every listed item, even for MASTER.
    EXPECT_EQ(aplicar(QStringLiteral("MASTER"), QStringLiteral("ADMIN"), true), esperado(false, false, false, false, false));
    // The MASTER match is case-sensitive, so master counts as an ordinary group.
    EXPECT_EQ(aplicar(QStringLiteral("master")), esperado(true, false, false, false, true));
}

TEST_F(PermissoesTeste, AGroupTextCannotChangeTheStatement)
{
    // The quotes change nothing: the text grants no option, just as an unknown group would.
    EXPECT_EQ(aplicar(QStringLiteral("0'OR'1'='1")), esperado(true, false, false, false, true));
    // Too long for a group code: the database refuses it, and the menu is left as it was.
    EXPECT_THROW(aplicar(QStringLiteral("02') or ('1'='1")), EDatabaseError);
    EXPECT_EQ(aplicar(QStringLiteral("01,03")), esperado(true, true, true, false, true)); // commas split too
    // A text of only spaces also ends in EDatabaseError.
    EXPECT_THROW(aplicar(QStringLiteral("   ")), EDatabaseError);
}

TEST(TOpcLista, ListsAndSmallTexts)
{
    const TOpcLista& l = OpcLista();
    const struct
    {
        const char* entrada;
        const char* saida;
    } casos[] = {{",01,02,", "'01','02'"}, {"01,,02", "'01','','02'"}, {"  ", "  "},
                 {"a, b ,c", "'a','b','c'"}, {",", "''"}, {"x", "'x'"}};
    for (const auto& caso : casos)
        EXPECT_EQ(l.ListaSQL(QString::fromUtf8(caso.entrada)), QString::fromUtf8(caso.saida)) << caso.entrada;
    EXPECT_EQ(l.RemoverCaractere(QStringLiteral("1.234.5"), u'.'), QStringLiteral("12345"));
    // Fields count from 1 and are trimmed; asking past the last field gives an empty string.
    EXPECT_EQ(l.CampoDelimitado(QStringLiteral("a; b ;c"), u';', 2), QStringLiteral("b"));
    EXPECT_EQ(l.CampoDelimitado(QStringLiteral("a;b"), u';', 3), QString());
    // Each side gets (7 - 2) / 2 = 2 fill characters, so the result has six characters. "abcdef"
    // gets (7 - 6) / 2 = 0 per side and comes back unchanged.
    EXPECT_EQ(l.Centralizar(QStringLiteral("ab"), u'*', 7), QStringLiteral("**ab**"));
    EXPECT_EQ(l.Centralizar(QStringLiteral("abcdef"), u'*', 7), QStringLiteral("abcdef"));
}
