#include "app/VerificacaoInstalacao.h"
#include "framework/AplicacaoZelt.h"
#include "framework/Erros.h"
#include "framework/FormatosRegionais.h"
#include "framework/Mensagens.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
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
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zelt - Norvik Sistemas"));

    try {
        const zelt::EstadoInstalacao estado = zelt::verificarInstalacao();
        zelt::Informacao(QStringLiteral("Zelt Backup - Norvik Sistemas\n\n") +
                         zelt::descreverInstalacao(estado));
    } catch (const std::exception& erro) {
        zelt::relatarErro(erro);
        return 1;
    }
    return 0;
}
