/*
 * Tests the image effects Acinzentar, Clarear, Contrastar and ImagemDesabilitada, the TNvImageItem
 * and TNvImageList types, and the shared list returned by imPadrao. Effects are checked one pixel
 * at a time through umPixel, with worked channel values that pin down truncation, rounding and
 * clamping. The list tests check case-insensitive lookup by action name, and the shared-list tests
 * check the 64 action names in order and that every picture is a distinct drawn glyph.
 */
#include "widgets/EfeitosImagem.h"
#include "widgets/ImagensPadrao.h"
#include "widgets/TNvImageList.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QSet>

using namespace zelt;

namespace {

// A one-pixel ARGB32 image, so an effect's result on a single colour can be read back from pixel
// (0, 0).
QImage umPixel(QRgb cor)
{
    QImage imagem(1, 1, QImage::Format_ARGB32);
    imagem.setPixel(0, 0, cor);
    return imagem;
}

// One channel value in, a percentage, and the channel value expected out.
struct CasoCanal
{
    int entrada;
    int percentual;
    int saida;
};

} // namespace

// --- effects ---------------------------------------------------------------------------------

TEST(EfeitosImagem, AcinzentarAveragesWithIntegerDivisionAndKeepsAlpha)
{
    const struct
    {
        QRgb entrada;
        int cinza;
    } casos[] = {
        {qRgba(10, 20, 31, 255), 20},     // 61 / 3 truncated
        {qRgba(255, 255, 254, 255), 254}, // 764 / 3 truncated
        {qRgba(0, 0, 2, 255), 0},
        {qRgba(90, 100, 110, 77), 100},
    };
    // Grey is (r + g + b) / 3 truncated: 90 + 100 + 110 = 300 gives 100, and the alpha of 77 comes
    // through unchanged.
    for (const auto& caso : casos) {
        const QRgb p = Acinzentar(umPixel(caso.entrada)).pixel(0, 0);
        EXPECT_EQ(qRed(p), caso.cinza);
        EXPECT_EQ(qGreen(p), caso.cinza);
        EXPECT_EQ(qBlue(p), caso.cinza);
        EXPECT_EQ(qAlpha(p), qAlpha(caso.entrada));
    }
}

TEST(EfeitosImagem, ClarearRoundsToNearestAndClamps)
{
    // The change c * p / 100 is rounded half away from zero before being added, then the result is
    // clamped to 0..255: 1 at -50% gives -0.5, rounded to -1, so 0; 100 at -300% gives 100 - 300 =
    // -200, clamped to 0.
    const CasoCanal casos[] = {
        {100, 50, 150}, {200, 50, 255},               // the documented pair
        {0, 80, 0},     {255, 0, 255},  {1, 50, 2},   // 0.5 rounds away from zero
        {3, 50, 5},     {10, 33, 13},   {10, 35, 14}, // 3.3 down, 3.5 up
        {100, -50, 50}, {1, -50, 0},    {100, -300, 0},
    };
    for (const auto& caso : casos) {
        const QRgb p =
            Clarear(umPixel(qRgb(caso.entrada, caso.entrada, caso.entrada)), caso.percentual)
                .pixel(0, 0);
        EXPECT_EQ(qRed(p), caso.saida) << caso.entrada << " at " << caso.percentual << "%";
    }
}

TEST(EfeitosImagem, ClarearWorksOnEachChannelSeparately)
{
    // 20, 100 and 200 at 50% become 30, 150 and 300 clamped to 255, and alpha 128 is kept.
    const QRgb p = Clarear(umPixel(qRgba(20, 100, 200, 128)), 50).pixel(0, 0);
    EXPECT_EQ(p, qRgba(30, 150, 255, 128));
}

TEST(EfeitosImagem, ContrastarPushesChannelsAwayFrom127)
{
    // Each channel moves by (c - 127) * p / 100, rounded half away from zero, then is clamped: 100
    // at 100% gives 100 - 27 = 73; 200 at -50% gives 200 - 36.5, rounded to 200 - 37 = 163.
    const CasoCanal casos[] = {
        {200, 50, 237}, // d = 36.5 -> 37
        {100, 50, 86},  // d = 13.5 -> 14
        {127, 50, 127}, // 127 counts as the lower side, d = 0
        {128, 50, 129}, // d = 0.5 -> 1
        {0, 50, 0},     // -64 clamped
        {255, 50, 255}, // 319 clamped
        {200, 0, 200},  {100, 100, 73}, {200, -50, 163},
    };
    for (const auto& caso : casos) {
        // Green 0 and blue 255 ride along as the extremes; only red is checked.
        const QRgb p = Contrastar(umPixel(qRgb(caso.entrada, 0, 255)), caso.percentual).pixel(0, 0);
        EXPECT_EQ(qRed(p), caso.saida) << caso.entrada << " at " << caso.percentual << "%";
    }
}

TEST(EfeitosImagem, PremultipliedInputIsReadAsStraightColour)
{
    QImage imagem(1, 1, QImage::Format_ARGB32_Premultiplied);
    imagem.setPixel(0, 0, qPremultiply(qRgba(200, 100, 0, 255)));
    // The stored premultiplied pixel is read as 200, 100, 0 and lightened 10% to 220, 110, 0, and
    // the result comes back in plain ARGB32.
    EXPECT_EQ(Clarear(imagem, 10).pixel(0, 0), qRgba(220, 110, 0, 255));
    EXPECT_EQ(Clarear(imagem, 10).format(), QImage::Format_ARGB32);
}

TEST(EfeitosImagem, DisabledPictureIsGreyThenLightened)
{
    QImage imagem(2, 1, QImage::Format_ARGB32);
    imagem.setPixel(0, 0, qRgb(90, 100, 110));  // grey 100
    imagem.setPixel(1, 0, qRgb(150, 200, 250)); // grey 200

    // At 0% the result is just each pixel's grey.
    const QImage cinza = ImagemDesabilitada(imagem, 0);
    EXPECT_EQ(cinza.pixel(0, 0), qRgb(100, 100, 100));
    EXPECT_EQ(cinza.pixel(1, 0), qRgb(200, 200, 200));

    // At 50% the greys are lightened: 100 to 150, and 200 to 300 clamped to 255.
    const QImage clara = ImagemDesabilitada(imagem, 50);
    EXPECT_EQ(clara.pixel(0, 0), qRgb(150, 150, 150));
    EXPECT_EQ(clara.pixel(1, 0), qRgb(255, 255, 255));
}

TEST(EfeitosImagem, NullPictureStaysNull)
{
    EXPECT_TRUE(Clarear(QImage(), 50).isNull());
    EXPECT_TRUE(ImagemDesabilitada(QImage(), 50).isNull());
}

// --- image items and lists -------------------------------------------------------------------

TEST(TNvImageItem, ActionIsStoredUpperCasedIncludingAccents)
{
    TNvImageItem item;
    // Accented letters are upper-cased as well, ç to Ç and ã to Ã, and the underscore is kept.
    item.SetAction(QStringLiteral("gravação_aux"));
    EXPECT_EQ(item.Action(), QStringLiteral("GRAVAÇÃO_AUX"));
    EXPECT_EQ(item.DisplayName(), item.Action());
}

TEST(TNvImageItem, CopyTakesActionCaptionContrastAndOwnPicture)
{
    QImage imagem(4, 4, QImage::Format_ARGB32);
    imagem.fill(qRgb(1, 2, 3));
    TNvImageItem original(QStringLiteral("ok"), imagem, QStringLiteral("&Ok"), 30);
    // Filling the source after construction does not reach the item's picture.
    imagem.fill(qRgb(9, 9, 9)); // the item keeps what was assigned
    EXPECT_EQ(original.Image().pixel(0, 0), qRgb(1, 2, 3));

    TNvImageItem copia;
    // After assignment, changing every field of the original, its picture through SetImage
    // included, leaves the copy as it was.
    copia = original;
    original.SetAction(QStringLiteral("outro"));
    original.SetCaption(QString());
    original.SetDisableContrast(0);
    QImage alterada = original.Image();
    alterada.fill(qRgb(7, 7, 7));
    original.SetImage(alterada);

    EXPECT_EQ(copia.Action(), QStringLiteral("OK"));
    EXPECT_EQ(copia.Caption(), QStringLiteral("&Ok"));
    EXPECT_EQ(copia.DisableContrast(), 30);
    EXPECT_EQ(copia.Image().pixel(0, 0), qRgb(1, 2, 3));
}

TEST(TNvImageList, DefaultsToAnEmptyListOf16By16)
{
    TNvImageList lista;
    EXPECT_EQ(lista.Count(), 0);
    EXPECT_EQ(lista.Width(), 16);
    EXPECT_EQ(lista.Height(), 16);
}

TEST(TNvImageList, IndexOfActionFindsTheFirstMatchWhateverTheCase)
{
    TNvImageList lista;
    lista.Add(QStringLiteral("gravar"), QImage());
    lista.Add(QString(), QImage()); // item without action name
    lista.Add(QStringLiteral("Fechar"), QImage());
    lista.Add(QStringLiteral("FECHAR"), QImage());

    // Matching ignores case and returns the first of two equal names, index 2 rather than 3; an
    // empty name does not find the item without action, and a trailing space prevents a match.
    EXPECT_EQ(lista.IndexOfAction(QStringLiteral("GRAVAR")), 0);
    EXPECT_EQ(lista.IndexOfAction(QStringLiteral("fEcHaR")), 2);
    EXPECT_EQ(lista.IndexOfAction(QStringLiteral("SAIR")), -1);
    EXPECT_EQ(lista.IndexOfAction(QString()), -1); // never the unnamed item
    EXPECT_EQ(lista.IndexOfAction(QStringLiteral("GRAVAR ")), -1);
}

// --- the shared list -------------------------------------------------------------------------

namespace {

const char* const kAcoesEsperadas[] = {
    "GRAVAR",
    "DESISTIR",
    "NOVO",
    "ALTERAR",
    "EXCLUIR",
    "PESQUISAR",
    "IMPRIMIR",
    "FECHAR",
    "OK",
    "CANCELAR",
    "ADD_GRID",
    "EXCLUIR_GRID",
    "ADD",
    "REMOVER",
    "MAPA",
    "SENHA",
    "IMAGEM",
    "ALTERAR_GRID",
    "INTERNET",
    "EXPORTAR",
    "GRAVAR_AUX",
    "ABRIR_JANELA",
    "DUPLICAR",
    "MARCAR_TODOS",
    "DESMARCAR_TODOS",
    "LIMPAR",
    "CONFIG",
    "ATUALIZAR",
    "EXECUTAR",
    "ANTERIOR",
    "PROXIMA",
    "ACIMA",
    "ABAIXO",
    "SUBSTITUIR",
    "SEGURANCA",
    "ABRIR",
    "LOG",
    "ADICIONAR_TODOS",
    "IMPORTAR",
    "EXCEL",
    "REMOVER_TODOS",
    "MOVER_DIREITA",
    "MOVER_ESQUERDA",
    "MOVER_ACIMA",
    "MOVER_ABAIXO",
    "VOLTAR",
    "CLASSIFICAR",
    "CALCULADORA",
    "EMAIL",
    "INTERNET_CONECTAR",
    "INTERNET_ENVIAR",
    "BLOQUEAR",
    "DESBLOQUEAR",
    "FILTRO",
    "AGRUPAR",
    "",
    "OK2",
    "FECHAR2",
    "INFO",
    "ANEXO",
    "ZOOM",
    "WHATSAPP",
    "SENT_MSG",
    "PDF",
};

} // namespace

TEST(ImPadrao, HoldsTheSixtyFourActionsInOrder)
{
    const TNvImageList& lista = imPadrao();
    // imPadrao returns the same object on each call.
    EXPECT_EQ(&lista, &imPadrao());
    EXPECT_EQ(lista.objectName(), QStringLiteral("imPadrao"));
    EXPECT_EQ(lista.Width(), 16);
    EXPECT_EQ(lista.Height(), 16);
    ASSERT_EQ(lista.Count(), 64);
    // Each of the 64 items must carry the name at the same index of kAcoesEsperadas and a disable
    // contrast of 0.
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(lista.Images()[i].Action(), QString::fromLatin1(kAcoesEsperadas[i]))
            << "item " << i;
        EXPECT_EQ(lista.Images()[i].DisableContrast(), 0) << "item " << i;
    }
}

TEST(ImPadrao, EveryPictureIsDrawnAndDistinct)
{
    const TNvImageList& lista = imPadrao();
    ASSERT_EQ(lista.Count(), 64);
    QList<QImage> vistas;
    for (int i = 0; i < lista.Count(); ++i) {
        // Converting to ARGB32 makes pixel values comparable whatever format the picture was
        // stored in.
        const QImage imagem = lista.Images()[i].Image().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(imagem.size(), QSize(16, 16)) << "item " << i;
        int visiveis = 0;
        QSet<QRgb> cores;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const QRgb p = imagem.pixel(x, y);
                // Only pixels more than half opaque count as drawn, and only their colours are
                // collected.
                if (qAlpha(p) > 128) {
                    ++visiveis;
                    cores.insert(p);
                }
            }
        }
        // A glyph, not a blank or a filled square.
        EXPECT_GE(visiveis, 25) << "item " << i;
        // Between 25 and 240 of the 256 pixels drawn, and at least three colours among them.
        EXPECT_LE(visiveis, 240) << "item " << i;
        EXPECT_GE(cores.size(), 3) << "item " << i;
        // Comparing with every earlier picture makes each of the 64 differ from all the others.
        for (int j = 0; j < vistas.size(); ++j)
            EXPECT_NE(imagem, vistas[j]) << "items " << j << " and " << i;
        vistas.append(imagem);
    }
}
