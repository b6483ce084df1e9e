// Renders a stored report from the shell:
//   zelt_relatorio --codigo N [--pdf ARQ | --csv ARQ | --xlsx ARQ | --texto ARQ | --html ARQ]

#include "config/TSistema.h"
#include "framework/FormatosRegionais.h"
#include "reports/RelatorioLinhaComando.h"

#include <QApplication>
#include <ibase.h>

#include <cstdio>

int main(int argc, char** argv)
{
    // Fonts and the PDF writer need a GUI application; without a display it draws off-screen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    zelt::aplicarFormatosRegionais();
    QApplication aplicacao(argc, argv);
    const int codigo = zelt::executarRelatorioLinhaComando(aplicacao.arguments(), stdout, stderr);
    // The session's connections go before the process's static objects they report to.
    zelt::TSistema::descartarAtual();
    fb_shutdown(0, fb_shutrsn_exit_called);
    return codigo;
}
