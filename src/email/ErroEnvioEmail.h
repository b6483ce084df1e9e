#pragma once

#include "framework/Erros.h"

namespace zelt {

// A message was not accepted by the transport; the text says why, in the server's words where
// it gave any.
class ErroEnvioEmail : public ErroZelt
{
public:
    using ErroZelt::ErroZelt;
    // daSessao: the failure is not this message's but the whole send's (no connection, the
    // server's certificate or the credentials refused, no answer at all): every other recipient
    // would fail the same way, after the same wait.
    ErroEnvioEmail(const QString& mensagem, bool daSessao) : ErroZelt(mensagem), m_daSessao(daSessao)
    {
    }
    bool daSessao() const { return m_daSessao; }

private:
    bool m_daSessao = false;
};

} // namespace zelt
