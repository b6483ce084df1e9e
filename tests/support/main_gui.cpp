#include <QApplication>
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
    // Let the embedded engine stop its threads before the process (and the leak checker) ends.
    fb_shutdown(0, fb_shutrsn_exit_called);
    return resultado;
}
