#include <QApplication>
#include <gtest/gtest.h>

#include "framework/FormatosRegionais.h"

int main(int argc, char** argv)
{
    // Windows are tested without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    zelt::aplicarFormatosRegionais();
    QApplication aplicacao(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
