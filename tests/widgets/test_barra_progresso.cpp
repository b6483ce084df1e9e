#include "widgets/BarraProgresso.h"

#include "support/ContagemEventos.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>

using namespace zelt;
using zelt::teste::ContagemEventos;

TEST(BarraProgresso, ANewValueIsPaintedWithTheNextPaintNotAtOnce)
{
    BarraProgresso barra;
    barra.setRange(0, 100);
    barra.resize(300, 20);
    barra.show();
    QApplication::processEvents();
    ContagemEventos contagem(QEvent::Paint);
    barra.installEventFilter(&contagem);
    int mudancas = 0;
    QObject::connect(&barra, &QProgressBar::valueChanged, [&mudancas] { ++mudancas; });

    // QProgressBar itself paints at once (the cost this class avoids)...
    barra.setValue(10);
    EXPECT_EQ(contagem.vezes, 1);

    // ...definirValor stores and signals the value, and the bar is painted afterwards.
    contagem.vezes = 0;
    barra.definirValor(60);
    EXPECT_EQ(barra.value(), 60);
    EXPECT_EQ(contagem.vezes, 0);
    EXPECT_TRUE(barra.updatesEnabled());
    QApplication::processEvents();
    EXPECT_GE(contagem.vezes, 1);
    EXPECT_EQ(mudancas, 2);

    // The same value changes nothing; one outside the range is ignored, as setValue does.
    contagem.vezes = 0;
    barra.definirValor(60);
    barra.definirValor(250);
    QApplication::processEvents();
    EXPECT_EQ(barra.value(), 60);
    EXPECT_EQ(contagem.vezes, 0);
    EXPECT_EQ(mudancas, 2);
}

TEST(BarraProgresso, ABarWithUpdatesOffKeepsThemOff)
{
    BarraProgresso barra;
    barra.setRange(0, 100);
    barra.show();
    barra.setUpdatesEnabled(false);
    barra.definirValor(30);
    EXPECT_EQ(barra.value(), 30);
    EXPECT_FALSE(barra.updatesEnabled());
}
