#include <QApplication>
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
    return RUN_ALL_TESTS();
}
