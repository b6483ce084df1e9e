/*
 * Records each dialog request as a DialogoGravado, in call order, and answers it from the matching
 * queue. Each queue is consumed from the front, one answer per call. DialogosGravados swaps the
 * recorder in as the dialog service for its own scope.
 */
#include "support/GravadorDialogos.h"

namespace zelt::teste {

BotaoMensagem GravadorDialogos::mensagem(const PedidoMensagem& pedido)
{
    gravados.append({DialogoGravado::Genero::Mensagem, pedido.tipo, pedido.titulo, pedido.texto,
                     pedido.botoes, pedido.padrao});
    // With no queued button, the request's own default is returned, so an unscripted confirmation
    // follows its default path.
    return respostasMensagem.isEmpty() ? pedido.padrao : respostasMensagem.dequeue();
}

std::optional<QString> GravadorDialogos::entradaTexto(const QString& titulo, const QString& rotulo,
                                                      const QString&, bool)
{
    // The label is stored in texto. The initial value and the password flag are not recorded, and
    // tipo and padrao hold fixed placeholders.
    gravados.append({DialogoGravado::Genero::Entrada,
                     TipoMensagem::Informacao,
                     titulo,
                     rotulo,
                     {},
                     BotaoMensagem::Nenhum});
    if (respostasTexto.isEmpty())
        return std::nullopt;
    return respostasTexto.dequeue();
}

QString GravadorDialogos::escolherArquivo(const PedidoArquivo& pedido)
{
    gravados.append({DialogoGravado::Genero::Arquivo,
                     TipoMensagem::Informacao,
                     pedido.titulo,
                     pedido.pastaInicial,
                     {},
                     BotaoMensagem::Nenhum});
    // An empty path is the cancelled answer.
    return respostasArquivo.isEmpty() ? QString() : respostasArquivo.dequeue();
}

QString GravadorDialogos::escolherPasta(const QString& titulo, const QString& pastaInicial)
{
    gravados.append({DialogoGravado::Genero::Pasta,
                     TipoMensagem::Informacao,
                     titulo,
                     pastaInicial,
                     {},
                     BotaoMensagem::Nenhum});
    return respostasPasta.isEmpty() ? QString() : respostasPasta.dequeue();
}

DialogosGravados::DialogosGravados()
{
    auto gravador = std::make_unique<GravadorDialogos>();
    // The raw pointer is taken before ownership moves to the service, which keeps the recorder
    // alive until the destructor reinstalls the previous service.
    m_gravador = gravador.get();
    m_anterior = ServicoDialogos::instalar(std::move(gravador));
}

DialogosGravados::~DialogosGravados()
{
    // instalar hands back the recorder, and discarding its return value destroys it, so pointers
    // obtained through operator-> must not be used after this.
    ServicoDialogos::instalar(std::move(m_anterior));
}

} // namespace zelt::teste
