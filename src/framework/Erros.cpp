/*
 * Keeps each error's message with a UTF-8 copy, so what() can return a pointer that lives as long
 * as the error, and gives any exception's display text.
 */
#include "framework/Erros.h"

namespace zelt {

ErroZelt::ErroZelt(QString mensagem) : m_mensagem(std::move(mensagem)), m_utf8(m_mensagem.toUtf8())
{
}

QString mensagemDeErro(const std::exception& erro)
{
    if (const auto* proprio = dynamic_cast<const ErroZelt*>(&erro))
        return proprio->mensagem();
    return QString::fromUtf8(erro.what());
}

} // namespace zelt
