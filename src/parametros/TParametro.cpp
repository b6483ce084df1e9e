/*
 * Reads and saves one parameter's value through SistemaAtual(); the change log compares Valor with
 * ValorCarregado.
 */
#include "parametros/TParametro.h"

#include "changelog/TdmLog.h"
#include "config/TSistema.h"

namespace zelt {

QString TParametro::CarregarValor()
{
    Valor = SistemaAtual().LerParametro(Grupo, Nome);
    return Valor;
}

void TParametro::Gravar()
{
    TSistema& sistema = SistemaAtual();
    // The comparison is exact, so a change of letter case alone is logged.
    if (Valor != ValorCarregado) {
        TdmLog log(nullptr, sistema.Usuario, sistema.ConexaoPrincipal);
        log.GravarLog(Grupo, QStringLiteral("PARAM"), Nome, ValorCarregado, Valor);
    }
    sistema.GravarParametro(Grupo, Nome, Valor);
}

} // namespace zelt
