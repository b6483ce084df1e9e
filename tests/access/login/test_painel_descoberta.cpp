// The waiting panel of the access-server search: only "Gravar" and "Fechar" end it.
#include "access/login/DialogosServidor.h"
#include "access/login/SaidaProcesso.h"
#include "access/servidor/DescobertaZeltServer.h"
#include "config/ArquivoIni.h"
#include "support/PastaInstalacaoTeste.h"
#include "widgets/TNvPanelForm.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

struct Painel
{
    PastaInstalacaoTeste pasta;
    DescobertaZeltServer descoberta{0};
    PainelDescobertaServidor painel{descoberta};
    QDialog* janela = painel.pnfZeltServer()->Form();

    Painel()
    {
        // HOST=? goes in first, so the tests can tell whether the panel saved anything.
        pasta.escreverParametros("[ZELTSERVER]\nHOST=?\n");
        janela->show();
        descoberta.tratarDatagrama(R"(ZELTSERVER"10.0.0.5|10.0.0.6|":8080)");
    }
    QPushButton* botao(const char* nome)
    {
        // Returns null when no button has that object name.
        return janela->findChild<QPushButton*>(QString::fromLatin1(nome));
    }
};

} // namespace

TEST(PainelDescobertaServidor, EscapeAndTheWindowManagersCloseLeaveItOpen)
{
    Painel p;
    for (QWidget* alvo :
         {static_cast<QWidget*>(p.botao("Button1")),
          static_cast<QWidget*>(p.janela->findChild<QComboBox*>(QStringLiteral("cbServidores"))),
          static_cast<QWidget*>(p.janela)}) {
        // Escape on any of the three targets leaves the window open.
        QTest::keyClick(alvo, Qt::Key_Escape);
        EXPECT_TRUE(p.janela->isVisible()) << alvo->objectName().toStdString();
    }
    // The window manager's close is refused too, and the stored host is still the question mark.
    EXPECT_FALSE(p.janela->close());
    EXPECT_TRUE(p.janela->isVisible());
    EXPECT_EQ(ArquivoIni(p.pasta.arquivo(QStringLiteral("Parametros.ini")))
                  .lerTexto(QStringLiteral("ZELTSERVER"), QStringLiteral("HOST"), {}),
              QStringLiteral("?"));
}

TEST(PainelDescobertaServidor, GravarSavesTheChoiceAndFecharEndsTheProcess)
{
    Painel p;
    p.janela->findChild<QComboBox*>(QStringLiteral("cbServidores"))->setCurrentIndex(1);
    // Saves the second address together with the shared port and hides the dialog as accepted.
    QTest::mouseClick(p.botao("Button1"), Qt::LeftButton);
    EXPECT_FALSE(p.janela->isVisible());
    EXPECT_EQ(p.janela->result(), QDialog::Accepted);
    EXPECT_EQ(ArquivoIni(p.pasta.arquivo(QStringLiteral("Parametros.ini")))
                  .lerTexto(QStringLiteral("ZELTSERVER"), QStringLiteral("HOST"), {}),
              QStringLiteral("10.0.0.6:8080"));

    Painel outro;
    QList<int> saidas;
    // The hook receives the exit code in place of the process ending. It is cleared right after
    // the click so it does not outlive the captured list.
    definirEncerramentoProcesso([&saidas](int codigo) { saidas << codigo; });
    QTest::mouseClick(outro.botao("btFechar"), Qt::LeftButton);
    definirEncerramentoProcesso(nullptr);
    // Fechar asks for exit exactly once, with code 0.
    EXPECT_EQ(saidas, QList<int>{0});
}
