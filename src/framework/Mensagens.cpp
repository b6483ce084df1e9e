#include "framework/Mensagens.h"

#include "framework/ServicoDialogos.h"

namespace zelt {

void Informacao(const QString& texto)
{
    ServicoDialogos::atual().mensagem({TipoMensagem::Informacao,
                                       QStringLiteral("Informação"),
                                       texto,
                                       {BotaoMensagem::Ok},
                                       BotaoMensagem::Ok});
}

bool Confirmacao(const QString& texto, bool padraoNao)
{
    const BotaoMensagem escolha =
        ServicoDialogos::atual().mensagem({TipoMensagem::Confirmacao,
                                           QStringLiteral("Confirmação"),
                                           texto,
                                           {BotaoMensagem::Sim, BotaoMensagem::Nao},
                                           padraoNao ? BotaoMensagem::Nao : BotaoMensagem::Sim});
    return escolha == BotaoMensagem::Sim;
}

void Alerta(const QString& texto)
{
    ServicoDialogos::atual().mensagem({TipoMensagem::Aviso,
                                       QStringLiteral("Alerta"),
                                       texto,
                                       {BotaoMensagem::Ok},
                                       BotaoMensagem::Ok});
}

void Erro(const QString& texto)
{
    ServicoDialogos::atual().mensagem({TipoMensagem::Erro,
                                       QStringLiteral("Erro"),
                                       texto,
                                       {BotaoMensagem::Ok},
                                       BotaoMensagem::Ok});
}

} // namespace zelt
