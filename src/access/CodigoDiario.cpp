#include "access/CodigoDiario.h"

#include "access/SenhaUsuario.h"
#include "config/Segredos.h"
#include "framework/Erros.h"
#include "platform/Relogio.h"

namespace zelt {

QString CodigoDiario()
{
    const QString chave = Segredos::chaveCodigoDiario();
    // Without the key every installation would share one guessable code: refuse instead.
    if (chave.isEmpty())
        throw ESistemaError(
            QStringLiteral("A chave do código diário de suporte não está configurada em %1.")
                .arg(Segredos::caminhoArquivo()));
    return CodigoDiarioPara(chave, hojeLocal());
}

} // namespace zelt
