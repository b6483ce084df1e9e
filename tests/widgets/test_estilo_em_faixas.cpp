#include "widgets/EstiloEmFaixas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSemaphore>
#include <QThreadPool>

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
