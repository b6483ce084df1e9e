#include "widgets/EstiloEmFaixas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSemaphore>
#include <QThreadPool>

#include <cstdlib>

using namespace zelt;

namespace {

// A log tall enough for its scroll bar to be drawn with fills of hundreds of rows.
struct LogAlto
{
    QPlainTextEdit log;

    LogAlto()
    {
        log.resize(400, 500);
        for (int i = 0; i < 400; ++i)
            log.appendPlainText(QStringLiteral("gbak:    writing data for table TABELA_%1").arg(i));
        log.show();
        QApplication::processEvents();
    }

    QScrollBar& barra() { return *log.verticalScrollBar(); }
};

// A progress bar as wide as the backup window's, part way.
struct BarraLarga
{
    QProgressBar barra;

    BarraLarga()
    {
        barra.setRange(0, 100);
        barra.setValue(70);
        barra.resize(700, barra.sizeHint().height());
        barra.show();
        QApplication::processEvents();
    }
};

// Every thread of Qt's shared pool held busy until released (or for at most limiteMs).
class PoolOcupado
{
public:
    explicit PoolOcupado(int limiteMs)
    {
        QThreadPool& pool = *QThreadPool::globalInstance();
        m_tarefas = pool.maxThreadCount();
        QSemaphore iniciadas;
        for (int i = 0; i < m_tarefas; ++i)
            pool.start([this, &iniciadas, limiteMs] {
                iniciadas.release();
                m_liberar.tryAcquire(1, limiteMs);
            });
        iniciadas.acquire(m_tarefas);
    }
    ~PoolOcupado()
    {
        m_liberar.release(m_tarefas);
        QThreadPool::globalInstance()->waitForDone();
    }

private:
    int m_tarefas = 0;
    QSemaphore m_liberar;
};

// How long painting the widget takes, at the screen's density (ctest runs these tests once more
// on a screen scaled twice, QT_SCALE_FACTOR=2).
qint64 msParaDesenhar(QWidget& widget)
{
    QElapsedTimer relogio;
    relogio.start();
    widget.grab();
    return relogio.elapsed();
}

} // namespace

TEST(EstiloEmFaixas, AScrollBarInBandsIsPaintedWithoutWaitingForQtsSharedThreadPool)
{
    LogAlto sem, com;
    EstiloEmFaixas::aplicarAsBarras(com.log);
    ASSERT_GT(com.barra().height(), 3 * EstiloEmFaixas::kAlturaFaixa);

    const PoolOcupado ocupado(1500);
    // In one pass, the scroll bar's tall fills go to the pool and the painting thread waits for
    // it (this shows the test sees the cost)...
    EXPECT_GE(msParaDesenhar(sem.barra()), 1000);
    // ...in bands, they are done at once on the painting thread.
    EXPECT_LT(msParaDesenhar(com.barra()), 500);
}

TEST(EstiloEmFaixas, BandsLookTheSameAsOnePass)
{
    LogAlto sem, com;
    EstiloEmFaixas::aplicarAsBarras(com.log);
    for (LogAlto* log : {&sem, &com})
        log->barra().setValue(150);
    QApplication::processEvents();
    const QImage umaVez = sem.barra().grab().toImage();
    ASSERT_FALSE(umaVez.isNull());
    EXPECT_EQ(umaVez, com.barra().grab().toImage());
}

TEST(EstiloEmFaixas, AProgressBarInBandsIsPaintedWithoutWaitingForQtsSharedThreadPool)
{
    BarraLarga sem, com;
    EstiloEmFaixas::aplicarABarraDeProgresso(com.barra);

    const PoolOcupado ocupado(1500);
    // However low, the bar's striped chunk goes to the pool in one pass...
    EXPECT_GE(msParaDesenhar(sem.barra), 1000);
    // ...and not in bands.
    EXPECT_LT(msParaDesenhar(com.barra), 500);
}

TEST(EstiloEmFaixas, ABarInBandsLooksTheSameAsInOnePass)
{
    BarraLarga sem, com;
    EstiloEmFaixas::aplicarABarraDeProgresso(com.barra);
    const QImage umaVez = sem.barra.grab().toImage();
    const QImage faixas = com.barra.grab().toImage();
    ASSERT_FALSE(umaVez.isNull());
    ASSERT_EQ(umaVez.size(), faixas.size());
    // The rounded frame's smoothed corner pixels are laid on the background from a band's image:
    // they may round one step apart in a channel. Nothing else may differ.
    int diferentes = 0;
    for (int y = 0; y < umaVez.height(); ++y)
        for (int x = 0; x < umaVez.width(); ++x) {
            const QRgb a = umaVez.pixel(x, y);
            const QRgb b = faixas.pixel(x, y);
            if (a == b)
                continue;
            ++diferentes;
            EXPECT_LE(std::abs(qRed(a) - qRed(b)), 1) << x << "," << y;
            EXPECT_LE(std::abs(qGreen(a) - qGreen(b)), 1) << x << "," << y;
            EXPECT_LE(std::abs(qBlue(a) - qBlue(b)), 1) << x << "," << y;
            EXPECT_EQ(qAlpha(a), qAlpha(b)) << x << "," << y;
        }
    EXPECT_LE(diferentes, 16);
}
