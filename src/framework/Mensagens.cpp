/*
 * Provides the suite's message boxes as one-call functions. Each builds a PedidoMensagem and
 * passes it to the current ServicoDialogos, so tests and windowless runs can answer them.
 */
#include "framework/Mensagens.h"

#include "framework/ServicoDialogos.h"

namespace zelt {

void Informacao(const QString& texto)
{
    DialogoPadrao(TipoMensagem::Informacao, QStringLiteral("Informação"), texto);
}

bool Confirmacao(const QString& texto, bool padraoNao)
{
    // padraoNao picks the default button, which a windowless service returns as the answer.
    const BotaoMensagem escolha =
        ServicoDialogos::atual().mensagem({TipoMensagem::Confirmacao,
                                           QStringLiteral("Confirmação"),
                                           texto,
                                           {BotaoMensagem::Sim, BotaoMensagem::Nao},
                                           padraoNao ? BotaoMensagem::Nao : BotaoMensagem::Sim});
    // Any other answer, including Nenhum from a box closed without a button, counts as no.
    return escolha == BotaoMensagem::Sim;
}

void Alerta(const QString& texto)
{
    DialogoPadrao(TipoMensagem::Aviso, QStringLiteral("Alerta"), texto);
}

void Erro(const QString& texto)
{
    DialogoPadrao(TipoMensagem::Erro, QStringLiteral("Erro"), texto);
}

void DialogoPadrao(TipoMensagem tipo, const QString& titulo, const QString& texto)
{
    ServicoDialogos::atual().mensagem(
        {tipo, titulo, texto, {BotaoMensagem::Ok}, BotaoMensagem::Ok});
}

} // namespace zelt
