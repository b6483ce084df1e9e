/*
 * Tests the window that, while being constructed, asks the version-history service for a program's
 * and form's entries, loads them into the in-memory dataset cdsLog and shows the current row's
 * description in WebBrowser1. SetUp points the service host in the installation secrets at a local
 * test server and names the company ACME. The canned reply mixes an ACME entry, an entry with no
 * company whose version is a string, and one entry for another company. Filtering, sorting and the
 * red highlight all work on the loaded rows without new requests, and a failed request throws from
 * the constructor.
 */
#include "changelog/TfrmLogAtuAplic.h"
#include "config/TSistema.h"
#include "data/TCampo.h"
#include "data/TNvClientDataSet.h"
#include "framework/Erros.h"
#include "support/ServidorHttpTeste.h"
#include "support/SessaoTeste.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

class LogVersoesTeste : public ::testing::Test
{
protected:
    SessaoTeste m_sessao{false, QStringLiteral("OPERADOR")};
    ServidorHttpTeste m_servidor;

    void SetUp() override
    {
        m_sessao.instalacao().escreverSegredos(
            "[ServicosNorvik]\nHOST_HISTORICO_VERSOES=" + m_servidor.hostPorta().toUtf8() + "\n");
        m_sessao.sistema().NomeEmpresa = QStringLiteral("ACME");
        m_servidor.resposta = R"({"success": true, "result": [
            {"versao": 3, "data": "05/03/2024", "descricao": "<b>Backup</b> mais ABC rápido", "empresa": "ACME"},
            {"versao": "1", "data": "01/02/2023", "descricao": "CORREÇÃO GERAL", "empresa": ""},
            {"versao": 2, "data": "10/10/2023", "descricao": "Só para outra ABC", "empresa": "OUTRA"}
        ]})";
    }

    // Reads VERSAO from every row in the dataset's current order, respecting any active filter or
    // sort; it leaves the cursor at Eof.
    QList<int> versoes(TfrmLogAtuAplic& janela)
    {
        QList<int> lista;
        TNvClientDataSet* dados = janela.cdsLog();
        for (dados->First(); !dados->Eof(); dados->Next())
            lista << dados->FieldByName(QStringLiteral("VERSAO"))->AsInteger();
        return lista;
    }
};

} // namespace

TEST_F(LogVersoesTeste, PostsTheProgramAndWindowAndShowsTheEntriesOfThisCompany)
{
    TfrmLogAtuAplic janela(nullptr, QStringLiteral("ZELT"), QStringLiteral("FRMBACKUP"));
    // Construction alone sends exactly one request.
    ASSERT_EQ(m_servidor.recebidas.size(), 1);
    const auto& req = m_servidor.recebidas[0];
    EXPECT_EQ(req.metodo, QStringLiteral("POST"));
    EXPECT_EQ(req.caminho, QStringLiteral("/index.php/aplicativolog/listar"));
    EXPECT_EQ(req.cabecalhos.value("content-type"),
              QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(req.corpo, QByteArray("programa=ZELT&form=FRMBACKUP"));

    // Version 2 belongs to another company and is hidden from OPERADOR; the entry with an empty
    // company is shown, and its string version "1" reads as integer 1.
    EXPECT_EQ(versoes(janela), (QList<int>{3, 1}));
    TNvClientDataSet* dados = janela.cdsLog();
    dados->First();
    EXPECT_EQ(dados->FieldByName(QStringLiteral("DATA"))->AsDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    // The description is HTML; toPlainText shows it without the <b> tags, so it was rendered and
    // not shown as source.
    EXPECT_TRUE(
        janela.WebBrowser1()->toPlainText().contains(QStringLiteral("Backup mais ABC rápido")));
}

TEST_F(LogVersoesTeste, TheDescriptionFollowsTheSelectedRow)
{
    m_sessao.sistema().Usuario = QStringLiteral("NORVIK");
    TfrmLogAtuAplic janela(nullptr, QStringLiteral("ZELT"), QStringLiteral("FRMBACKUP"));
    janela.resize(886, 499);
    QTableView* grade = janela.dbgLog();
    const auto descricao = [&] { return janela.WebBrowser1()->toPlainText(); };
    // Shown as the popup shows it: modally.
    QTimer::singleShot(0, [&] {
        QApplication::processEvents();
        EXPECT_TRUE(descricao().contains(QStringLiteral("Backup mais ABC rápido")));

        // The operator clicks the second row.
        const int coluna = janela.cdsLog()->FieldByName(QStringLiteral("VERSAO"))->Index();
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {},
                          grade->visualRect(grade->model()->index(1, coluna)).center());
        EXPECT_EQ(janela.cdsLog()->RecNo(), 2);
        EXPECT_EQ(descricao(), QStringLiteral("CORREÇÃO GERAL"));

        // The dataset moves on its own: text and grid go with it.
        janela.cdsLog()->Last();
        EXPECT_EQ(descricao(), QStringLiteral("Só para outra ABC"));
        // Last is the third row, version 2, present only because NORVIK sees every company; the
        // grid's current row follows the dataset.
        EXPECT_EQ(grade->currentIndex().row(), 2);

        // A filter lands on its first row; a filter that keeps nothing shows nothing.
        janela.edDescAtu()->setText(QStringLiteral("CORRE"));
        janela.btFiltrarClick();
        EXPECT_EQ(descricao(), QStringLiteral("CORREÇÃO GERAL"));
        janela.edDescAtu()->setText(QStringLiteral("NADA DISSO"));
        janela.btFiltrarClick();
        // NADA DISSO matches nothing, leaving an empty dataset and so an empty description.
        EXPECT_TRUE(descricao().isEmpty());
        janela.FecharComResultado(2);
    });
    janela.ShowModal();
}

TEST_F(LogVersoesTeste, TheSupportUserSeesEveryEntry)
{
    m_sessao.sistema().Usuario = QStringLiteral("NORVIK");
    TfrmLogAtuAplic janela(nullptr, QStringLiteral("ZELT"), QStringLiteral("FRMBACKUP"));
    EXPECT_EQ(versoes(janela), (QList<int>{3, 1, 2}));
}

TEST_F(LogVersoesTeste, FailuresRaiseAndLeaveNoWindow)
{
    // Each case pairs a server status and body with text the raised message must contain: a
    // success false reply passes its message through, while a non-JSON body and an HTTP 500 get
    // their own messages.
    const struct
    {
        int status;
        QByteArray corpo;
        const char* mensagem;
    } casos[] = {
        {200, R"({"success": false, "message": "Programa desconhecido"})", "Programa desconhecido"},
        {200, "<html>manutenção</html>", "formato inválido"},
        {500, "erro", "Não foi possível consultar"},
    };
    for (const auto& caso : casos) {
        m_servidor.status = caso.status;
        m_servidor.resposta = caso.corpo;
        try {
            // The constructor throws, so no window object exists after a failure.
            TfrmLogAtuAplic janela(nullptr, QStringLiteral("ZELT"), QStringLiteral("X"));
            ADD_FAILURE() << "window created for " << caso.corpo.toStdString();
        } catch (const ErroZelt& erro) {
            EXPECT_TRUE(erro.mensagem().contains(QString::fromUtf8(caso.mensagem)))
                << erro.mensagem().toStdString();
        }
    }
}

TEST_F(LogVersoesTeste, FilterOnTheDescriptionInMemory)
{
    m_sessao.sistema().Usuario = QStringLiteral("NORVIK");
    TfrmLogAtuAplic janela(nullptr, QStringLiteral("ZELT"), QStringLiteral("FRMBACKUP"));
    janela.edDescAtu()->setText(QStringLiteral("ABC"));
    // Matching finds the text inside the description: ABC occurs in versions 3 and 2.
    janela.btFiltrarClick();
    EXPECT_EQ(versoes(janela), (QList<int>{3, 2}));
    // Wildcards are the only special characters; quotes are plain text.
    janela.edDescAtu()->setText(QStringLiteral("') OR ('1'='1"));
    janela.btFiltrarClick();
    EXPECT_TRUE(versoes(janela).isEmpty());
    // Each underscore matches one character, here the Ç and Ã of CORREÇÃO.
    janela.edDescAtu()->setText(QStringLiteral("CORRE__O"));
    janela.btFiltrarClick();
    EXPECT_EQ(versoes(janela), QList<int>{1});
    // Blank text clears the filter, bringing back all three rows.
    janela.edDescAtu()->setText(QStringLiteral("  "));
    janela.btFiltrarClick();
    EXPECT_EQ(versoes(janela).size(), 3);
    EXPECT_EQ(m_servidor.recebidas.size(), 1); // filtering never asks the service again
}

TEST_F(LogVersoesTeste, TitleClickSortsAndNewerVersionsArePaintedRed)
{
    m_sessao.sistema().Usuario = QStringLiteral("NORVIK");
    TfrmLogAtuAplic janela(nullptr, QStringLiteral("ZELT"), QStringLiteral("FRMBACKUP"));
    // Clicking the VERSAO title sorts ascending, turning the service order 3,1,2 into 1,2,3.
    janela.dbgLogTitleClick(janela.cdsLog()->FieldByName(QStringLiteral("VERSAO"))->Index());
    EXPECT_EQ(versoes(janela), (QList<int>{1, 2, 3}));

    // versaoPosterior is false for the program's own release and true one above it.
    EXPECT_FALSE(TfrmLogAtuAplic::versaoPosterior(TfrmLogAtuAplic::releaseDoPrograma()));
    EXPECT_TRUE(TfrmLogAtuAplic::versaoPosterior(TfrmLogAtuAplic::releaseDoPrograma() + 1));
    janela.resize(886, 499);
    janela.show();
    QTableView* grade = janela.dbgLog();
    // Clearing the selection and the current cell keeps the highlight colour off the sampled
    // pixel.
    grade->clearSelection();
    grade->setCurrentIndex({});
    const int coluna = janela.cdsLog()->FieldByName(QStringLiteral("EMPRESA"))->Index();
    // After sorting, row 2 is version 3, which this check needs to be newer than the running
    // release; the pixel just inside the cell's left edge must show the red background.
    const QRect celula = grade->visualRect(grade->model()->index(2, coluna));
    const QImage imagem = grade->viewport()->grab().toImage();
    EXPECT_EQ(QColor(imagem.pixel(celula.left() + 1, celula.center().y())), QColor(255, 128, 128));
}
