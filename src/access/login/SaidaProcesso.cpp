#include "access/login/SaidaProcesso.h"

#include "config/TSistema.h"
#include "data/TCRSQLConnection.h"
#include "framework/Erros.h"

#include <cstdlib>

namespace zelt {

namespace {
std::function<void(int)>& encerramento()
{
    static std::function<void(int)> encerrar;
    return encerrar;
}
std::function<void()>& descoberta()
{
    static std::function<void()> descobrir;
    return descobrir;
}
} // namespace

void encerrarProcesso(int codigo)
{
    if (encerramento())
        return encerramento()(codigo);
    // std::exit skips the stack but runs the static destructors: a session still open would
    // then close its connections after the database layer they belong to is gone.
    TSistema::descartarAtual();
    // The sign-in's own modules are never freed on this path: their connections end here too.
    for (TCRSQLConnection* conexao : TCRSQLConnection::daThreadAtual())
        conexao->Close();
    std::exit(codigo);
}

void definirEncerramentoProcesso(std::function<void(int)> encerrar)
{
    encerramento() = std::move(encerrar);
}

void executarDescobertaServidor()
{
    if (!descoberta())
        throw ErroZelt(
            QStringLiteral("A procura do servidor de acesso na rede não está disponível."));
    descoberta()();
}

void definirDescobertaServidor(std::function<void()> descobrir)
{
    descoberta() = std::move(descobrir);
}

} // namespace zelt
