/*
 * Tests the form-parameters editor, which shows one TParamItem panel per catalogue parameter of a
 * window, in ascending order. A panel gets a combo box for a value list and a line edit otherwise,
 * preloaded from PARAM. The tests cover search, which hides panels and rebuilds them from PARAM
 * when cleared, save, which writes every panel and logs only changes, and close, which writes
 * nothing. They also cover a database error during a search and Enter handling in panels rebuilt
 * after show. The fixture opens a test session as OPERADOR and counts rows with contar.
 */
#include "config/TSistema.h"
#include "data/TCRSQLConnection.h"
#include "framework/Erros.h"
#include "mdi/TagJanela.h"
#include "parametros/TParamItem.h"
#include "parametros/TParametro.h"
#include "parametros/TfrmParametrosFormulario.h"
#include "support/GravadorDialogos.h"
#include "support/SessaoTeste.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

class EditorTeste : public ::testing::Test
{
protected:
    SessaoTeste m_sessao{false, QStringLiteral("OPERADOR")};

    QStringList nomes(const TfrmParametrosFormulario& editor)
    {
        QStringList lista;
        for (TParamItem* item : editor.itensVisiveisNaOrdem())
            lista << item->parametro().Nome;
        return lista;
    }
    int contar(const char* sql)
    {
        // Returns the first column of the first row, for the count(*) queries used here.
        QSqlQuery q = m_sessao.sistema().ConexaoPrincipal->executar(QString::fromLatin1(sql));
        q.next();
        return q.value(0).toInt();
    }
};

} // namespace

TEST_F(EditorTeste, BackupWindowPanelsInAscendingOrderWithTheirEditors)
{
    // Stored in lower case, to check how the combo box matches a stored value.
    m_sessao.sistema().GravarParametro(QStringLiteral("BACKUP"),
                                       QStringLiteral("APAGAR_REGISTROS_LOG"), QStringLiteral("n"));
    TfrmParametrosFormulario editor(nullptr, QStringLiteral("FRMBACKUP"));
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Parametros do Fomulário"));
    // Ascending on screen, the reverse of the descending catalogue order.
    EXPECT_EQ(nomes(editor), (QStringList{QStringLiteral("APAGAR_REGISTROS_LOG"),
                                          QStringLiteral("EMAIL_FALHA_BACKUP"),
                                          QStringLiteral("MANTER_BACKUPS"),
                                          QStringLiteral("QTDE_DIAS_REG_LOG"),
                                          QStringLiteral("QTDE_REG_LOG_EXCLUSAO"),
                                          QStringLiteral("VERIFICAR_BACKUP")}));
    TParamItem* apagar = editor.itensVisiveisNaOrdem().first();
    ASSERT_NE(apagar->lista(), nullptr);
    EXPECT_EQ(apagar->lista()->count(), 2);
    EXPECT_EQ(apagar->lista()->currentText(),
              QStringLiteral("N")); // matched without regard to case
    // The combo box shows "N", but the loaded value keeps the stored "n".
    EXPECT_EQ(apagar->parametro().ValorCarregado, QStringLiteral("n"));
    // Index 3 is QTDE_DIAS_REG_LOG, which has no value list, so it gets a line edit.
    EXPECT_NE(editor.itensVisiveisNaOrdem()[3]->edicao(), nullptr);
    EXPECT_EQ(apagar->rotuloNome()->toolTip(), QStringLiteral("Grupo: BACKUP"));

    TfrmParametrosFormulario vazio(nullptr, QStringLiteral("FRMNENHUM"));
    EXPECT_TRUE(vazio.ListaItens().isEmpty());
}

TEST_F(EditorTeste, DoubleClickCopiesTheDescriptionText)
{
    TfrmParametrosFormulario editor(nullptr, QStringLiteral("FRMBACKUP"));
    TParamItem* dias = editor.itensVisiveisNaOrdem()[3];
    // Double-clicking the name label copies a sentence naming group and parameter, followed by the
    // description, and turns the label blue.
    QTest::mouseDClick(dias->rotuloNome(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("Parâmetro Grupo: BACKUP Param: QTDE_DIAS_REG_LOG que ") +
                  dias->parametro().Descricao);
    EXPECT_EQ(dias->rotuloNome()->palette().color(QPalette::WindowText), QColor(Qt::blue));
}

TEST_F(EditorTeste, SearchHidesAndAnEmptySearchAfterwardsRereadsEverything)
{
    TfrmParametrosFormulario editor(nullptr, QStringLiteral("FRMBACKUP"));
    const struct
    {
        int tipo;
        const char* texto;
        int visiveis;
    } casos[] = {
        {1, "log", 3}, {1, "NADA", 0}, {2, "removídos", 2}, {0, "APAGAR", 1}, {0, "RÉGUA", 0}};
    for (const auto& caso : casos) {
        editor.cbTipoPesq()->setCurrentIndex(caso.tipo);
        editor.edPesq()->setText(QString::fromUtf8(caso.texto));
        editor.btPesquisarClick();
        EXPECT_EQ(nomes(editor).size(), caso.visiveis) << caso.texto;
        // Filtrado stays true even when a search shows no panel at all.
        EXPECT_TRUE(editor.Filtrado());
    }
    EXPECT_EQ(editor.edPesq()->text(), QStringLiteral("RÉGUA")); // typed text is upper-cased
    // An unsaved edit of a hidden panel is dropped when the panels are built again.
    for (TParamItem* item : editor.ListaItens())
        if (item->edicao())
            item->edicao()->setText(QStringLiteral("77"));
    editor.edPesq()->clear();
    editor.btPesquisarClick();
    EXPECT_FALSE(editor.Filtrado());
    EXPECT_EQ(nomes(editor).size(), 6);
    for (TParamItem* item : editor.ListaItens()) {
        if (item->edicao()) {
            EXPECT_TRUE(item->edicao()->text().isEmpty());
        }
    }
}

TEST_F(EditorTeste, SaveWritesEveryPanelAndLogsOnlyTheChange)
{
    TfrmParametrosFormulario editor(nullptr, QStringLiteral("FRMBACKUP"));
    editor.itensVisiveisNaOrdem()[3]->edicao()->setText(QStringLiteral("90"));
    int resultado = -1;
    // Runs the save inside the modal loop, which then returns 1.
    QTimer::singleShot(0, [&] { editor.btnGravarClick(); });
    resultado = editor.ShowModal();
    EXPECT_EQ(resultado, 1);
    // Six rows, one per panel, including the five unchanged ones; only the changed one is logged.
    EXPECT_EQ(contar("select count(*) from PARAM where GRUPO_PA = 'BACKUP'"), 6);
    EXPECT_EQ(m_sessao.sistema().LerParametro(QStringLiteral("BACKUP"),
                                              QStringLiteral("QTDE_DIAS_REG_LOG")),
              QStringLiteral("90"));
    EXPECT_EQ(
        contar("select count(*) from LOG where CHAVE_LG = 'BACKUP' and ARQUIVO_LG = 'PARAM' and "
               "CAMPO_LG = 'QTDE_DIAS_REG_LOG' and VRANT_LG = '' and VRATU_LG = '90'"),
        1);
    EXPECT_EQ(contar("select count(*) from LOG"), 1);
}

TEST_F(EditorTeste, CloseSavesNothing)
{
    TfrmParametrosFormulario editor(nullptr, QStringLiteral("FRMBACKUP"));
    editor.itensVisiveisNaOrdem()[3]->edicao()->setText(QStringLiteral("90"));
    // Closing returns 2 and writes nothing, even though a value was typed.
    QTimer::singleShot(0, [&] { editor.NvButton1Click(); });
    EXPECT_EQ(editor.ShowModal(), 2);
    EXPECT_EQ(contar("select count(*) from PARAM"), 0);
    EXPECT_EQ(contar("select count(*) from LOG"), 0);
}

TEST_F(EditorTeste, ADatabaseErrorDuringTheSearchLeavesTheWindowPainting)
{
    DialogosGravados dialogos;
    TfrmParametrosFormulario editor(nullptr, QStringLiteral("FRMBACKUP"));
    editor.edPesq()->setText(QStringLiteral("LOG"));
    // The first search leaves the editor filtered, so the next one rebuilds the panels from PARAM
    // and must reopen the database.
    editor.btPesquisarClick(); // filtered: the next search builds the panels again from PARAM
    ASSERT_TRUE(editor.Filtrado());

    // The main database goes away between two searches.
    TCRSQLConnection* conexao = m_sessao.sistema().ConexaoPrincipal;
    // Closing the connection and pointing Database at a file that does not exist makes the reopen
    // fail.
    conexao->Close();
    for (QString& linha : conexao->Params)
        if (linha.startsWith(QStringLiteral("Database="), Qt::CaseInsensitive))
            linha =
                QStringLiteral("Database=") + m_sessao.bancoPrincipal() + QStringLiteral(".sumiu");
    editor.edPesq()->clear();
    // Called directly, the handler lets the exception out. Updates are still enabled afterwards,
    // so the window keeps painting, and the error message was shown.
    EXPECT_THROW(editor.btPesquisarClick(), EDatabaseError);
    EXPECT_TRUE(editor.updatesEnabled());
    ASSERT_FALSE(dialogos->gravados.isEmpty());
    EXPECT_EQ(
        dialogos->gravados.last().texto,
        QStringLiteral("Erro ao abrir a tabela PARAM\nVerifique a Conexão com o Banco de Dados."));
}

TEST_F(EditorTeste, EnterInThePanelsBuiltBySearchFollowsTheWindowsRules)
{
    TfrmParametrosFormulario editor(nullptr, QStringLiteral("FRMBACKUP"));
    editor.show();
    QApplication::processEvents();
    // Two searches after the window was shown: the second builds every panel again.
    editor.edPesq()->setText(QStringLiteral("LOG"));
    editor.btPesquisarClick();
    editor.edPesq()->clear();
    editor.btPesquisarClick();
    QApplication::processEvents();

    QLineEdit* dias = editor.itensVisiveisNaOrdem()[3]->edicao();
    ASSERT_NE(dias, nullptr);
    const struct
    {
        const char* caso;
        std::function<void()> preparar;
        // sai says whether focus should leave the edit. The third case removes the mark the second
        // set before applying the tag.
        bool sai;
    } casos[] = {
        {"plain edit moves on", [] {}, true},
        {"an edit with its own key handler keeps Enter", [&] { marcarTratadorTecla(dias); }, false},
        {"tag 88889 swallows Enter",
         [&] {
             marcarTratadorTecla(dias, false);
             definirTag(dias, kTagEnterParado);
         },
         false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        caso.preparar();
        dias->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), dias);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(dias, &enter);
        EXPECT_EQ(QApplication::focusWidget() != dias, caso.sai);
        // Enter never puts text into the edit, whether it moves focus or not.
        EXPECT_TRUE(dias->text().isEmpty());
    }
}
