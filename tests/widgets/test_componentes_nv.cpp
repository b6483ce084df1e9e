/*
 * Tests three widget pieces: TNvBackgroundPanel, which captures its owner window, adjusts the
 * picture by a lighten and a contrast percentage, and covers the owner with it; TNvConfigPesq, a
 * registry of search-window entries looked up by kind; and ValidadorMaiusculas, which upper-cases
 * what a line edit receives. The panel tests build a shown window filled with one colour through
 * janelaDeCor, call Capturar, then read both the stored Imagem and what the panel itself paints.
 * The registry tests add entries and check Find, Count, Items and the optional window factory.
 */
#include "widgets/TNvBackgroundPanel.h"
#include "widgets/TNvConfigPesq.h"
#include "widgets/ValidadorMaiusculas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <memory>

using namespace zelt;

namespace {

// A window painted in one known colour, shown (offscreen) so that it gets resize events.
std::unique_ptr<QWidget> janelaDeCor(QRgb cor, QSize tamanho = {120, 80})
{
    auto janela = std::make_unique<QWidget>();
    QPalette paleta = janela->palette();
    paleta.setColor(QPalette::Window, QColor::fromRgb(cor));
    janela->setPalette(paleta);
    // Auto-fill paints the palette's Window colour as the whole background, so every pixel of a
    // capture should carry that one colour.
    janela->setAutoFillBackground(true);
    janela->resize(tamanho);
    janela->show();
    // Processing events lets show and resize take effect before a test captures or measures the
    // window.
    QApplication::processEvents();
    return janela;
}

QRgb corEm(const QImage& imagem, QPoint ponto)
{
    // Forcing the alpha byte to opaque makes comparisons with qRgb values, which are opaque,
    // depend only on the colour channels.
    return imagem.pixel(ponto) | 0xff000000;
}

} // namespace

TEST(TNvBackgroundPanel, StaysHiddenUntilAsked)
{
    auto janela = janelaDeCor(qRgb(100, 150, 200));
    TNvBackgroundPanel painel(janela.get());
    EXPECT_EQ(painel.objectName(), QStringLiteral("NvBackgroundPanel"));
    EXPECT_FALSE(painel.isVisible());
    // A null Imagem is the state before any capture, which later tests compare against.
    EXPECT_TRUE(painel.Imagem().isNull());
}

TEST(TNvBackgroundPanel, AppliesLightenThenContrastToThePictureOfItsOwner)
{
    // Lighten multiplies each channel by 1 + p/100 and clamps: 200 at 50% gives 300, so 255.
    // Contrast moves each channel by (c - 127) * p/100: 150 at 50% gives 150 + 12 = 162. Both:
    // lighten gives 150, 225, 255; then contrast gives 162, and 225 + 49 = 274, clamped to 255.
    const struct
    {
        const char* nome;
        int clarear;
        int contraste;
        QRgb esperado;
    } casos[] = {
        {"none", 0, 0, qRgb(100, 150, 200)},
        {"lighten", 50, 0, qRgb(150, 225, 255)},
        {"contrast", 0, 50, qRgb(86, 162, 237)},
        // Lighten first: contrast first would give 129, 243, 255.
        {"both", 50, 50, qRgb(162, 255, 255)},
        {"darken", -50, 0, qRgb(50, 75, 100)},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto janela = janelaDeCor(qRgb(100, 150, 200));
        // The panel is parented to the window, so the window's unique_ptr deletes it at the end of
        // each pass of the loop.
        auto* painel = new TNvBackgroundPanel(janela.get());
        painel->Capturar(caso.clarear, caso.contraste);
        ASSERT_EQ(painel->Imagem().size(), QSize(120, 80));
        EXPECT_EQ(corEm(painel->Imagem(), {5, 5}), caso.esperado);
        // Two opposite corners show that the whole 120x80 picture was adjusted.
        EXPECT_EQ(corEm(painel->Imagem(), {119, 79}), caso.esperado);
        // What it paints is that picture.
        EXPECT_EQ(corEm(painel->grab().toImage(), {60, 40}), caso.esperado);
    }
}

TEST(TNvBackgroundPanel, CoversItsOwnerAboveEveryOtherChild)
{
    auto janela = janelaDeCor(qRgb(100, 150, 200));
    auto* painel = new TNvBackgroundPanel(janela.get());
    auto* botao = new QPushButton(QStringLiteral("Ok"), janela.get()); // created after the panel
    botao->setGeometry(10, 10, 60, 25);
    botao->show();
    painel->Capturar(0, 0);
    EXPECT_TRUE(painel->isVisible());
    EXPECT_EQ(painel->geometry(), janela->rect());
    // A point inside the button finds the panel, so Capturar raised it above children created
    // after it.
    EXPECT_EQ(janela->childAt(20, 20), painel);
}

TEST(TNvBackgroundPanel, CapturesTheWindowItselfNotTheEarlierBackdrop)
{
    auto janela = janelaDeCor(qRgb(100, 150, 200));
    auto* painel = new TNvBackgroundPanel(janela.get());
    painel->Capturar(50, 0);
    // A second capture that read the panel's own picture would lighten 150, 225, 255 again into
    // 225, 255, 255; the expected value shows it reads the window itself.
    painel->Capturar(50, 0);
    EXPECT_EQ(corEm(painel->Imagem(), {5, 5}), qRgb(150, 225, 255));
}

TEST(TNvBackgroundPanel, FreezesWhatTheWindowShowedAtThatMoment)
{
    auto janela = janelaDeCor(qRgb(100, 150, 200));
    auto* rotulo = new QLabel(janela.get());
    rotulo->setAutoFillBackground(true);
    QPalette paleta = rotulo->palette();
    paleta.setColor(QPalette::Window, Qt::black);
    rotulo->setPalette(paleta);
    rotulo->setGeometry(0, 0, 20, 20);
    rotulo->show();
    auto* painel = new TNvBackgroundPanel(janela.get());
    painel->Capturar(0, 0);
    rotulo->hide(); // later changes of the window do not reach the backdrop
    // At (5, 5), inside the 20x20 label, the black stays after the label is hidden; at (50, 50)
    // the window's own colour shows.
    EXPECT_EQ(corEm(painel->grab().toImage(), {5, 5}), qRgb(0, 0, 0));
    EXPECT_EQ(corEm(painel->grab().toImage(), {50, 50}), qRgb(100, 150, 200));
}

TEST(TNvBackgroundPanel, FollowsTheSizeOfItsOwner)
{
    auto janela = janelaDeCor(qRgb(100, 150, 200));
    auto* painel = new TNvBackgroundPanel(janela.get());
    painel->Capturar(0, 0);
    janela->resize(200, 150);
    QApplication::processEvents();
    // The panel tracks both growth and shrinking of its owner, from origin 0, 0, once the resize
    // events are processed.
    EXPECT_EQ(painel->geometry(), QRect(0, 0, 200, 150));
    janela->resize(50, 40);
    QApplication::processEvents();
    EXPECT_EQ(painel->geometry(), QRect(0, 0, 50, 40));
}

TEST(TNvBackgroundPanel, WithoutOwnerARequestDoesNothing)
{
    // With no owner, Capturar neither captures nor shows the panel.
    TNvBackgroundPanel painel(nullptr);
    painel.Capturar(50, 50);
    EXPECT_TRUE(painel.Imagem().isNull());
    EXPECT_FALSE(painel.isVisible());
}

// --- search-window registry ------------------------------------------------------------------

TEST(TNvConfigPesq, FindReturnsTheFirstEntryOfAKindOrNothing)
{
    TNvConfigPesq registro;
    // An empty registry answers Find with nullptr.
    EXPECT_EQ(registro.Find(1), nullptr);

    registro.Add(1, QStringLiteral("TfrmPesqCliente"), QStringLiteral("CODIGO_CL"),
                 QStringLiteral("grdClientes"));
    registro.Add(2, QStringLiteral("TfrmPesqProduto"), QStringLiteral("CODIGO_PR"),
                 QStringLiteral("grdProdutos"));
    // A second entry of kind 1 is still added, giving three entries, but Find returns the first
    // entry of that kind.
    registro.Add(1, QStringLiteral("TfrmPesqOutro"), QStringLiteral("ID"), QStringLiteral("grd"));

    ASSERT_EQ(registro.Count(), 3);
    EXPECT_EQ(registro.Items()[2].ClasseJanela, QStringLiteral("TfrmPesqOutro"));

    const TNvConfigPesqItem* cliente = registro.Find(1);
    ASSERT_NE(cliente, nullptr);
    EXPECT_EQ(cliente->ClasseJanela, QStringLiteral("TfrmPesqCliente"));
    EXPECT_EQ(cliente->CampoChave, QStringLiteral("CODIGO_CL"));
    EXPECT_EQ(cliente->NomeGrid, QStringLiteral("grdClientes"));

    const TNvConfigPesqItem* produto = registro.Find(2);
    ASSERT_NE(produto, nullptr);
    EXPECT_EQ(produto->CampoChave, QStringLiteral("CODIGO_PR"));

    EXPECT_EQ(registro.Find(0), nullptr);
    // Kinds never added, zero included, give nullptr.
    EXPECT_EQ(registro.Find(3), nullptr);
}

TEST(TNvConfigPesq, EntryCreatesItsWindow)
{
    TNvConfigPesq registro;
    registro.Add(7, QStringLiteral("TfrmPesqCidade"), QStringLiteral("CODIGO_CI"),
                 QStringLiteral("grdCidades"), [](QWidget* pai) {
                     auto* janela = new QWidget(pai);
                     janela->setObjectName(QStringLiteral("frmPesqCidade"));
                     return janela;
                 });
    const TNvConfigPesqItem* item = registro.Find(7);
    ASSERT_NE(item, nullptr);
    // CriarJanela is a callable and is checked for being set before it is called.
    ASSERT_TRUE(item->CriarJanela);
    QWidget pai;
    QWidget* janela = item->CriarJanela(&pai);
    // The factory's window is parented to pai, so destroying pai at the end of the test deletes
    // it.
    EXPECT_EQ(janela->parent(), &pai);
    EXPECT_EQ(janela->objectName(), QStringLiteral("frmPesqCidade"));
}

TEST(ValidadorMaiusculas, WhatIsTypedComesOutInUpperCase)
{
    QLineEdit edit;
    edit.setValidator(new ValidadorMaiusculas(&edit));
    edit.insert(QStringLiteral("joão da silva"));
    // The accented ã comes out as Ã as well, so the conversion is not limited to ASCII letters.
    EXPECT_EQ(edit.text(), QStringLiteral("JOÃO DA SILVA"));
}
