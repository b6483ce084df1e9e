#include "app/Inicializacao.h"
#include "backup/BackupAutomatico.h"
#include "config/TSistema.h"
#include "framework/FormatosRegionais.h"
#include "widgets/AplicacaoZelt.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // The unattended backup needs no display and creates no window.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--backup-automatico") == 0)
            return zelt::executarBackupAutomatico(argc, argv);
    // Without a display Qt would abort with a message about platform plugins; say what to do.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "zelt_backup: não há tela gráfica (DISPLAY não definido).\n"
                     "Rode o programa numa sessão gráfica ou com um servidor X virtual:\n"
                     "  xvfb-run -a %s\n",
                     argv[0]);
        return 2;
    }
    zelt::aplicarFormatosRegionais();
    zelt::AplicacaoZelt aplicacao(argc, argv);
    const int codigo = zelt::executarPrograma();
    zelt::TSistema::descartarAtual();
    return codigo;
}
