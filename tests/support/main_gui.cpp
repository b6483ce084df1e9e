#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <ibase.h>
#include <gtest/gtest.h>

#include "framework/FormatosRegionais.h"
#include "support/GravadorDialogos.h"

namespace {

// The leak checker stops every thread of the process when it runs at exit; a thread that is
// still unwinding then (the Firebird engine ends its workers without joining them all) can
// crash the checker itself, which fails a test that passed. Wait, briefly, until this thread
// is the only one left.
void esperarSobrarSoEstaThread()
{
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < 5000) {
        const QStringList threads =
            QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (threads.size() <= 1)
            return;
        QThread::msleep(10);
    }
}

} // namespace

int main(int argc, char** argv)
{
    int resultado = 0;
    {
        // Windows are tested without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        zelt::aplicarFormatosRegionais();
        QApplication aplicacao(argc, argv);
        // No test may ever wait for a person: dialogs nobody recorded are answered with their
        // default button.
        zelt::ServicoDialogos::instalar(std::make_unique<zelt::teste::GravadorDialogos>());
        ::testing::InitGoogleTest(&argc, argv);
        resultado = RUN_ALL_TESTS();
        // Let the embedded engine stop its threads before the process (and the leak checker)
        // ends.
        fb_shutdown(0, fb_shutrsn_exit_called);
    }
    esperarSobrarSoEstaThread();
    return resultado;
}
