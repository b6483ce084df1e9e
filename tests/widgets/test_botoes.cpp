/*
 * Checks how TNvButton picks, greys and paints its picture, and where CalcularLayoutBotao puts
 * picture and caption. A button resolves its Action against a TNvImageList, either the shared
 * imPadrao or a small list built per test. It falls back to ImageIndex or, with no list, to its
 * own icon, and ImagemAtual gives the picture it would paint. Property cases run step lambdas on a
 * fresh button and compare Action, ImageIndex and ImagemAtual with the image figuraEsperada picks.
 * Painting is checked by grabbing the widget and taking the bounding box of one exact colour, and
 * the layout function is traced with worked pixel positions.
 */
#include "widgets/ImagensPadrao.h"
#include "widgets/LayoutBotao.h"
#include "widgets/TNvButton.h"
#include "widgets/TNvImageList.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>

using namespace zelt;

namespace {

// Fills every pixel with one colour, 16×16 unless a size is given, so a single pixel or a colour's
// bounding box shows whether and where the image was drawn.
QImage solida(QRgb cor, QSize tamanho = {16, 16})
{
    QImage imagem(tamanho, QImage::Format_ARGB32);
    imagem.fill(cor);
    return imagem;
}

// Negative markers for the figura column, kept apart from any list index.
constexpr int kSemFigura = -1;
constexpr int kFiguraIcone = -2;

// Turns a figura value into the expected picture: null, the button's own icon, or the image at
// that position of imPadrao.
QImage figuraEsperada(int qual, const TNvButton& botao)
{
    if (qual == kSemFigura)
        return {};
    if (qual == kFiguraIcone)
        return botao.Icon();
    return imPadrao().Images()[qual].Image();
}

struct CasoPropriedades
{
    const char* nome;
    // Run on a default button before the checks, so each case states only the calls that matter.
    std::function<void(TNvButton&)> passos;
    QString acao;
    int imageIndex;
    int figura; // index of imPadrao, kSemFigura or kFiguraIcone
};

} // namespace

// Each case starts from a button without list, action or index.
TEST(TNvButton, PropertyRules)
{
    TNvImageList* const padrao = &imPadrao();
    // A distinct solid icon, compared with ImagemAtual pixel by pixel.
    const QImage icone = solida(qRgb(1, 2, 3));
    const CasoPropriedades casos[] = {
        {"action found is upper-cased",
         [&](TNvButton& b) {
             b.SetImageList(padrao);
             // The lower-case name is found in the list, stored upper-cased, and shows item 7.
             b.SetAction(QStringLiteral("fechar"));
         },
         QStringLiteral("FECHAR"), -1, 7},
        {"action found clears ImageIndex",
         [&](TNvButton& b) {
             b.SetImageList(padrao);
             // The index set first is reset to -1 once OK resolves.
             b.SetImageIndex(55);
             b.SetAction(QStringLiteral("Ok"));
         },
         QStringLiteral("OK"), -1, 8},
        {"unknown action kept as given, no picture",
         [&](TNvButton& b) {
             b.SetImageList(padrao);
             // The name is not in the list, so the text stays as given, and with ImageIndex at -1
             // nothing is shown.
             b.SetAction(QStringLiteral("sair"));
         },
         QStringLiteral("sair"), -1, kSemFigura},
        {"unknown action falls back to ImageIndex",
         [&](TNvButton& b) {
             b.SetImageList(padrao);
             b.SetImageIndex(55);
             // The unknown action leaves index 55 in place, so that item's picture shows.
             b.SetAction(QStringLiteral("sair"));
         },
         QStringLiteral("sair"), 55, 55},
        {"unknown action after a known one drops its picture",
         [&](TNvButton& b) {
             b.SetImageList(padrao);
             b.SetAction(QStringLiteral("gravar"));
             // The second, unknown action replaces GRAVAR and its picture with nothing.
             b.SetAction(QStringLiteral("sair"));
         },
         QStringLiteral("sair"), -1, kSemFigura},
        {"empty action",
         [&](TNvButton& b) {
             b.SetImageList(padrao);
             b.SetAction(QString());
         },
         QString(), -1, kSemFigura},
        {"action without list is not upper-cased",
         [&](TNvButton& b) { b.SetAction(QStringLiteral("fechar")); }, QStringLiteral("fechar"), -1,
         kSemFigura},
        {"index of a named item turns into its action",
         [&](TNvButton& b) {
             b.SetImageList(padrao);
             // Item 8 is named, so the index turns into the action OK and ImageIndex goes back to
             // -1.
             b.SetImageIndex(8);
         },
         QStringLiteral("OK"), -1, 8},
        {"index of the unnamed item stays",
         [&](TNvButton& b) {
             b.SetImageList(padrao);
             // Item 55 has no name, so the index stays and picks the picture.
             b.SetImageIndex(55);
         },
         QString(), 55, 55},
        {"index below -1 becomes -1",
         [&](TNvButton& b) {
             b.SetImageList(padrao);
             // Any value below -1 is stored as -1.
             b.SetImageIndex(-7);
         },
         QString(), -1, kSemFigura},
        {"index past the list is kept, no picture",
         [&](TNvButton& b) {
             b.SetImageList(padrao);
             // The index is kept though it is past the end of the list, and ImagemAtual is then
             // null.
             b.SetImageIndex(64);
         },
         QString(), 64, kSemFigura},
        {"ImageIndex does not override a resolved action",
         [&](TNvButton& b) {
             b.SetImageList(padrao);
             b.SetAction(QStringLiteral("gravar"));
             // The index is stored, but the picture stays GRAVAR's item 0.
             b.SetImageIndex(55);
         },
         QStringLiteral("GRAVAR"), 55, 0},
        {"index without list is kept", [&](TNvButton& b) { b.SetImageIndex(3); }, QString(), 3,
         kSemFigura},
        {"list set later resolves the index",
         [&](TNvButton& b) {
             b.SetImageIndex(3);
             // Resolution also happens when the list arrives, not only when the index or action is
             // set.
             b.SetImageList(padrao);
         },
         QStringLiteral("ALTERAR"), -1, 3},
        {"list set later resolves the action",
         [&](TNvButton& b) {
             b.SetAction(QStringLiteral("executar"));
             b.SetImageList(padrao);
         },
         QStringLiteral("EXECUTAR"), -1, 28},
        {"list removed: the action stays, the icon is shown",
         [&](TNvButton& b) {
             b.SetIcon(icone);
             b.SetImageList(padrao);
             b.SetAction(QStringLiteral("cancelar"));
             // Without a list, the stored upper-case action stays and the icon set earlier shows.
             b.SetImageList(nullptr);
         },
         QStringLiteral("CANCELAR"), -1, kFiguraIcone},
        {"icon is ignored while a list is set",
         [&](TNvButton& b) {
             b.SetIcon(icone);
             b.SetImageList(padrao);
             // While a list is set the icon is not used, even when the action finds nothing.
             b.SetAction(QStringLiteral("sair"));
         },
         QStringLiteral("sair"), -1, kSemFigura},
        {"icon alone", [&](TNvButton& b) { b.SetIcon(icone); }, QString(), -1, kFiguraIcone},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TNvButton botao;
        caso.passos(botao);
        EXPECT_EQ(botao.Action(), caso.acao);
        EXPECT_EQ(botao.ImageIndex(), caso.imageIndex);
        const QImage esperada = figuraEsperada(caso.figura, botao);
        // Checking nullness on its own tells a missing picture from a wrong one, and QImage's ==
        // then compares the pixels.
        EXPECT_EQ(botao.ImagemAtual().isNull(), esperada.isNull());
        EXPECT_TRUE(botao.ImagemAtual() == esperada);
    }
}

// The items are named X and x. Index 1 resolves to the action "X" and to item 0's red picture, so
// the first item whose name matches wins, and the index resets to -1.
TEST(TNvButton, IndexOfADuplicatedNameResolvesToTheFirstItem)
{
    TNvImageList lista;
    lista.Add(QStringLiteral("X"), solida(qRgb(255, 0, 0)));
    lista.Add(QStringLiteral("x"), solida(qRgb(0, 255, 0)));
    TNvButton botao;
    botao.SetImageList(&lista);
    botao.SetImageIndex(1);
    EXPECT_EQ(botao.Action(), QStringLiteral("X"));
    EXPECT_EQ(botao.ImageIndex(), -1);
    EXPECT_EQ(botao.ImagemAtual().pixel(0, 0), qRgb(255, 0, 0));
}

TEST(TNvButton, ConstructorWithCaptionListAndAction)
{
    TNvButton botao(QStringLiteral("&Fechar"), &imPadrao(), QStringLiteral("fechar"));
    EXPECT_EQ(botao.text(), QStringLiteral("&Fechar"));
    EXPECT_EQ(botao.ImageList(), &imPadrao());
    EXPECT_EQ(botao.Action(), QStringLiteral("FECHAR"));
    EXPECT_TRUE(botao.ImagemAtual() == imPadrao().Images()[7].Image());
}

// The fourth Add argument sets how much the grey picture is lightened. The grey level is the
// channel mean: (90+100+110)/3 = 100 and (150+200+250)/3 = 200. With 50 the expected levels are
// 150 and 255, and with 0 the level stays 200; the alpha of 200 is kept. Re-enabling the button
// gives back the original picture.
TEST(TNvButton, DisabledButtonGreysAndLightensTheActionPicture)
{
    TNvImageList lista;
    lista.Add(QStringLiteral("CLARO"), solida(qRgba(90, 100, 110, 200)), QString(), 50);
    lista.Add(QStringLiteral("CINZA"), solida(qRgb(150, 200, 250)), QString(), 0);
    lista.Add(QStringLiteral("BRANCO"), solida(qRgb(150, 200, 250)), QString(), 50);
    const struct
    {
        const char* acao;
        QRgb esperado;
    } casos[] = {
        {"CLARO", qRgba(150, 150, 150, 200)},
        {"CINZA", qRgb(200, 200, 200)},
        {"BRANCO", qRgb(255, 255, 255)},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.acao);
        TNvButton botao(QStringLiteral("x"), &lista, QString::fromLatin1(caso.acao));
        const QImage habilitada = botao.ImagemAtual();
        botao.setEnabled(false);
        const QImage desabilitada = botao.ImagemAtual();
        ASSERT_EQ(desabilitada.size(), QSize(16, 16));
        EXPECT_EQ(desabilitada.pixel(7, 7), caso.esperado);
        botao.setEnabled(true);
        EXPECT_TRUE(botao.ImagemAtual() == habilitada);
    }
}

// isEnabled follows the parent, which owns the button, so disabling the window greys the button
// too. Pure blue averages to 255/3 = 85.
TEST(TNvButton, ButtonInsideADisabledWindowIsGreyToo)
{
    TNvImageList lista;
    lista.Add(QStringLiteral("OK"), solida(qRgb(0, 0, 255)));
    QWidget janela;
    auto* botao = new TNvButton(QStringLiteral("Ok"), &lista, QStringLiteral("OK"), &janela);
    janela.setEnabled(false);
    EXPECT_EQ(botao->ImagemAtual().pixel(0, 0), qRgb(85, 85, 85));
}

// Only a picture found through the action is greyed, so one picked by index keeps its colour.
TEST(TNvButton, PictureChosenByIndexIsNotGreyedWhenDisabled)
{
    TNvImageList lista;
    lista.Add(QString(), solida(qRgb(0, 0, 255)));
    TNvButton botao;
    botao.SetImageList(&lista);
    botao.SetImageIndex(0);
    botao.setEnabled(false);
    EXPECT_EQ(botao.ImagemAtual().pixel(0, 0), qRgb(0, 0, 255));
}

// Index 0 is kept though its item has no image, and nothing is shown.
TEST(TNvButton, IndexOfAnItemWithoutPictureShowsNothing)
{
    TNvImageList lista;
    lista.Add(QString(), QImage());
    TNvButton botao;
    botao.SetImageList(&lista);
    botao.SetImageIndex(0);
    EXPECT_EQ(botao.ImageIndex(), 0);
    EXPECT_TRUE(botao.ImagemAtual().isNull());
}

// Once the list is destroyed, the button reports no list and no picture and still paints.
TEST(TNvButton, SurvivesTheDestructionOfItsList)
{
    auto lista = std::make_unique<TNvImageList>();
    lista->Add(QStringLiteral("OK"), solida(qRgb(0, 0, 255)));
    TNvButton botao(QStringLiteral("Ok"), lista.get(), QStringLiteral("ok"));
    botao.resize(80, 26);
    lista.reset();
    EXPECT_EQ(botao.ImageList(), nullptr);
    EXPECT_TRUE(botao.ImagemAtual().isNull());
    EXPECT_FALSE(botao.grab().isNull());
}

// --- painting --------------------------------------------------------------------------------

namespace {

// Bounding box of the pixels of exactly that colour in the button's picture of itself.
QRect areaDaCor(TNvButton& botao, QRgb cor)
{
    // RGB32 drops alpha, so only the colour channels are compared. The mask below does the same
    // for the wanted colour.
    const QImage foto = botao.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Starts null, and uniting single-pixel rectangles grows the bounding box. It stays empty if
    // no pixel matches.
    QRect area;
    for (int y = 0; y < foto.height(); ++y) {
        for (int x = 0; x < foto.width(); ++x) {
            if ((foto.pixel(x, y) & 0xffffff) == (cor & 0xffffff))
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

} // namespace

// Left and right layouts swap under right-to-left direction. The picture's centre is compared with
// half of the 160-pixel width.
TEST(TNvButton, PaintsThePictureWhereTheLayoutPutsIt)
{
    const QRgb vermelho = qRgb(255, 0, 0);
    TNvImageList lista;
    lista.Add(QStringLiteral("OK"), solida(vermelho));
    const struct
    {
        const char* nome;
        TButtonLayout layout;
        Qt::LayoutDirection direcao;
        bool esquerda;
    } casos[] = {
        {"left", TButtonLayout::blGlyphLeft, Qt::LeftToRight, true},
        {"right", TButtonLayout::blGlyphRight, Qt::LeftToRight, false},
        {"left, right-to-left", TButtonLayout::blGlyphLeft, Qt::RightToLeft, false},
        {"right, right-to-left", TButtonLayout::blGlyphRight, Qt::RightToLeft, true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TNvButton botao(QStringLiteral("Confirmar"), &lista, QStringLiteral("OK"));
        botao.SetLayout(caso.layout);
        botao.SetMargin(6);
        botao.setLayoutDirection(caso.direcao);
        botao.resize(160, 30);
        const QRect area = areaDaCor(botao, vermelho);
        // An area of exactly 16×16 means the whole picture was painted unscaled and no other pixel
        // has that red.
        ASSERT_EQ(area.size(), QSize(16, 16));
        EXPECT_EQ(area.center().x() < 80, caso.esquerda);
    }
}

TEST(TNvButton, PaintsTheGreyPictureWhenDisabled)
{
    TNvImageList lista;
    lista.Add(QStringLiteral("OK"), solida(qRgb(255, 0, 0)));
    TNvButton botao(QString(), &lista, QStringLiteral("OK"));
    botao.resize(40, 30);
    botao.setEnabled(false);
    EXPECT_TRUE(areaDaCor(botao, qRgb(255, 0, 0)).isEmpty());
    // When disabled, the red picture is painted in grey 85, the mean of 255, 0 and 0.
    EXPECT_EQ(areaDaCor(botao, qRgb(85, 85, 85)).size(), QSize(16, 16));
}

TEST(TNvButton, PaintsItsIconWithoutList)
{
    TNvButton botao;
    botao.SetIcon(solida(qRgb(0, 200, 0), {10, 12}));
    botao.resize(40, 30);
    // The icon is painted at its own 10×12 size.
    EXPECT_EQ(areaDaCor(botao, qRgb(0, 200, 0)).size(), QSize(10, 12));
}

TEST(TNvButton, SizeHintMakesRoomForThePicture)
{
    TNvButton simples;
    simples.setText(QStringLiteral("Iniciar Backup"));
    TNvButton comFigura(QStringLiteral("Iniciar Backup"), &imPadrao(), QStringLiteral("EXECUTAR"));
    // The width grows by at least the 16-pixel picture.
    EXPECT_GE(comFigura.sizeHint().width(), simples.sizeHint().width() + 16);
    EXPECT_GE(comFigura.sizeHint().height(), 16);
}

// --- placement of picture and caption --------------------------------------------------------

TEST(CalcularLayoutBotao, PlacesPictureAndCaption)
{
    using L = TButtonLayout;
    // With these sizes in the 100×30 client, the pair centred with spacing 4 is 16+4+40 = 60 wide.
    // So the picture starts at (100-60)/2 = 20 and the caption at 20+16+4 = 40, and vertical
    // centring gives (30-16)/2 = 7 and (30-14)/2 = 8. For the right layout the caption comes first
    // at 20, and the picture at 20+40+4 = 64.
    const QSize imagem(16, 16);
    const QSize texto(40, 14);
    const QRect larga(0, 0, 100, 30);
    // In the 60×60 client, the top layout stacks 16+4+14 = 34 pixels starting at (60-34)/2 = 13,
    // with the caption at 13+16+4 = 33. The picture's x is (60-16)/2 = 22 and the caption's is
    // (60-40)/2 = 10. Bottom swaps the order: caption at 13 and picture at 13+14+4 = 31.
    const QRect alta(0, 0, 60, 60);
    const struct
    {
        const char* nome;
        QRect cliente;
        QSize imagem;
        QSize texto;
        L layout;
        // A margin of -1 means it is not fixed. If the spacing is also -1, the free 100-56 = 44
        // pixels split into three gaps of 14, which gives 14 and 14+16+14 = 44; with a fixed
        // spacing the pair is centred instead. With margin 5 and spacing -1, the caption is
        // centred in what is left after 5+16: 21+(79-40)/2 = 40.
        int margem;
        // With margin 5, a fixed spacing of 4 puts the caption at 5+16+4 = 25 for left. For right
        // it puts the picture at 100-5-16 = 79 and the caption at 79-4-40 = 35.
        int espacamento;
        // Mirrors only the left and right layouts; top and bottom keep their places.
        bool rtl;
        QPoint posImagem;
        QPoint posTexto;
    } casos[] = {
        {"left, pair centred",
         larga,
         imagem,
         texto,
         L::blGlyphLeft,
         -1,
         4,
         false,
         {20, 7},
         {40, 8}},
        {"left, three equal gaps",
         larga,
         imagem,
         texto,
         L::blGlyphLeft,
         -1,
         -1,
         false,
         {14, 7},
         {44, 8}},
        {"left, fixed margin, caption centred in the rest",
         larga,
         imagem,
         texto,
         L::blGlyphLeft,
         5,
         -1,
         false,
         {5, 7},
         {40, 8}},
        {"left, fixed margin and spacing",
         larga,
         imagem,
         texto,
         L::blGlyphLeft,
         5,
         4,
         false,
         {5, 7},
         {25, 8}},
        {"right, pair centred",
         larga,
         imagem,
         texto,
         L::blGlyphRight,
         -1,
         4,
         false,
         {64, 7},
         {20, 8}},
        {"right, fixed margin",
         larga,
         imagem,
         texto,
         L::blGlyphRight,
         5,
         4,
         false,
         {79, 7},
         {35, 8}},
        {"left read right-to-left is right",
         larga,
         imagem,
         texto,
         L::blGlyphLeft,
         5,
         4,
         true,
         {79, 7},
         {35, 8}},
        {"right read right-to-left is left",
         larga,
         imagem,
         texto,
         L::blGlyphRight,
         5,
         4,
         true,
         {5, 7},
         {25, 8}},
        {"top", alta, imagem, texto, L::blGlyphTop, -1, 4, false, {22, 13}, {10, 33}},
        {"bottom", alta, imagem, texto, L::blGlyphBottom, -1, 4, false, {22, 31}, {10, 13}},
        {"top is not mirrored",
         alta,
         imagem,
         texto,
         L::blGlyphTop,
         -1,
         4,
         true,
         {22, 13},
         {10, 33}},
        {"no caption: no spacing",
         larga,
         imagem,
         QSize(0, 0),
         L::blGlyphLeft,
         -1,
         4,
         false,
         {42, 7},
         {58, 15}},
        {"no picture: caption centred",
         larga,
         QSize(0, 0),
         texto,
         L::blGlyphLeft,
         -1,
         4,
         false,
         {30, 15},
         {30, 8}},
        {"offset client rectangle",
         QRect(3, 4, 100, 30),
         imagem,
         texto,
         L::blGlyphLeft,
         5,
         4,
         false,
         {8, 11},
         {28, 12}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Without a caption no spacing is added: the picture is centred at (100-16)/2 = 42, and
        // the empty caption sits right after it at 58, at half height 15. Without a picture the
        // caption is centred at 30, and the empty picture takes the same x. An offset client
        // rectangle shifts every position by its origin.
        const PosicoesBotao p =
            CalcularLayoutBotao(caso.cliente, caso.imagem, caso.texto, caso.layout, caso.margem,
                                caso.espacamento, caso.rtl);
        // The returned rectangles keep the given sizes, so only the positions are under test.
        EXPECT_EQ(p.imagem, QRect(caso.posImagem, caso.imagem));
        EXPECT_EQ(p.texto, QRect(caso.posTexto, caso.texto));
    }
}
