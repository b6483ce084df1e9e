// Ending the process at once from the sign-in (the search's "Fechar", a failed access-server
// set-up, the session's database choice cancelled) while a session is open.
#include "SessaoLoginTeste.h"

#include "access/login/RegistroAcesso.h"
#include "access/login/SaidaProcesso.h"
#include "access/login/TForm_Acesso.h"
#include "config/TSistema.h"
#include "data/TCRSQLConnection.h"

#include <QLineEdit>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

constexpr int kSessaoAindaAberta = 3;
constexpr int kConexaoAindaAberta = 4;

// Runs among the exit handlers, before the static objects made earlier than it go away.
void conferirNaSaida()
{
    if (TSistema::atualSeExistir())
        _exit(kSessaoAindaAberta);
    for (TCRSQLConnection* conexao : TCRSQLConnection::daThreadAtual())
        if (conexao->Connected())
            _exit(kConexaoAindaAberta);
}

} // namespace

// std::exit runs the static destructors without unwinding the stack: a session left to them
// closes its connections after the connection registry has gone (AddressSanitizer reports the
// use after free and the exit fails). The session, and every connection still open, must end
// before the exit handlers run.
TEST(SaidaProcesso, EndingAtOnceWithASignedInSessionEndsTheSessionFirst)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Registered first, so it runs last of the handlers this test adds: once the
            // session's objects are destroyed, and before the leak check, which would only
            // list what std::exit leaves behind by design (the window, the stack).
            std::atexit([] { _exit(0); });
            registrarAcessoNaSessao();
            SessaoLoginTeste sessao;
            auto* login = new TForm_Acesso; // never closed, as when the process really ends here
            login->Ed_Usuario()->setText(QStringLiteral("ADMIN"));
            login->Ed_Senha()->setText(QStringLiteral("segredo"));
            login->EfetuarLogin();
            if (login->ResultadoLogin() != 1)
                _exit(1);
            SistemaAtual()
                .ConexaoPrincipal->executar(QStringLiteral("select count(*) from PARAM"))
                .next();
            std::atexit(conferirNaSaida);
            definirEncerramentoProcesso(nullptr);
            encerrarProcesso(0);
        },
        ::testing::ExitedWithCode(0), "");
}
