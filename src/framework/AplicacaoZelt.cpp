/*
 * Catches standard exceptions that escape event delivery and shows each one in an error message
 * box, so the event loop keeps running. The box is titled with the application's display name, or
 * a fixed name when none is set.
 */
#include "framework/AplicacaoZelt.h"

#include "framework/Erros.h"
#include "framework/ServicoDialogos.h"

namespace zelt {

void relatarErro(const std::exception& erro)
{
    QString titulo = QGuiApplication::applicationDisplayName();
    if (titulo.isEmpty())
        titulo = QStringLiteral("Zelt - Norvik Sistemas");
    ServicoDialogos::atual().mensagem(
        {TipoMensagem::Erro, titulo, mensagemDeErro(erro), {BotaoMensagem::Ok}, BotaoMensagem::Ok});
}

AplicacaoZelt::AplicacaoZelt(int& argc, char** argv) : QApplication(argc, argv) {}

bool AplicacaoZelt::notify(QObject* destino, QEvent* evento)
{
    try {
        return QApplication::notify(destino, evento);
    } catch (const std::exception& erro) {
        relatarErro(erro);
    }
    return false;
}

} // namespace zelt
