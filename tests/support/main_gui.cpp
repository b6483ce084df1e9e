#include <QApplication>
#include <QThreadPool>
#include <ibase.h>
#include <gtest/gtest.h>

#include "framework/FormatosRegionais.h"
#include "support/GravadorDialogos.h"

int main(int argc, char** argv)
{
    // Windows are tested without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    zelt::aplicarFormatosRegionais();
    QApplication aplicacao(argc, argv);
    // No test may ever wait for a person: dialogs nobody recorded are answered with their
    // default button.
    zelt::ServicoDialogos::instalar(std::make_unique<zelt::teste::GravadorDialogos>());
    ::testing::InitGoogleTest(&argc, argv);
    const int resultado = RUN_ALL_TESTS();
    // The shared pool's threads (the ticket windows' background work) would otherwise end only as
    // the process exits, after OpenSSL's exit handler freed state they hold from libcurl's HTTPS:
    // the C library then frees it again as each of them ends (a double free, seen at exit).
    // waitForDone joins them while everything is still in place; bounded, so that a task that
    // never ends cannot hold the exit.
    QThreadPool::globalInstance()->waitForDone(30000);
    // Let the embedded engine stop its threads before the process (and the leak checker) ends.
    fb_shutdown(0, fb_shutrsn_exit_called);
    return resultado;
}
