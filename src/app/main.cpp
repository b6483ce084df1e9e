#include "app/Inicializacao.h"
#include "backup/BackupAutomatico.h"
#include "config/TSistema.h"
#include "framework/FormatosRegionais.h"
#include "widgets/AplicacaoZelt.h"

#include <QThreadPool>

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
    // The shared pool's threads (the ticket windows' background work) would otherwise end only as
    // the process exits, after OpenSSL's exit handler freed state they hold from libcurl's HTTPS:
    // the C library then frees it again as each of them ends (a double free, seen at exit).
    // waitForDone joins them while everything is still in place; bounded, so that a task that
    // never ends cannot hold the exit.
    QThreadPool::globalInstance()->waitForDone(30000);
    zelt::TSistema::descartarAtual();
    return codigo;
}
