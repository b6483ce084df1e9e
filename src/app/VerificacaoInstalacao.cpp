/*
 * Opens the session and its main connection, then gathers the company, database path, server and
 * client versions and server time into EstadoInstalacao. descreverInstalacao turns that struct
 * into five labelled lines.
 */
#include "app/VerificacaoInstalacao.h"

#include "config/TSistema.h"
#include "data/TCRSQLConnection.h"
#include "framework/FormatosRegionais.h"

namespace zelt {

EstadoInstalacao verificarInstalacao()
{
    TSistema& sistema = SistemaAtual();
    sistema.CriarConexoes();
    sistema.ConfigurarConexoes();
    // The connection must be open before the company name and server details are read.
    sistema.ConexaoPrincipal->Open();
    sistema.CarregarNomeEmpresa();

    EstadoInstalacao estado;
    estado.empresa = sistema.NomeEmpresa;
    estado.bancoPrincipal = sistema.BancoPrincipal;
    estado.versaoServidor = sistema.VersaoBancoServidor();
    estado.versaoCliente = sistema.VersaoArquivo(QStringLiteral("fbclient.dll"));
    estado.dataHoraServidor = formatarDataHora(sistema.DataHoraServidor());
    return estado;
}

QString descreverInstalacao(const EstadoInstalacao& estado)
{
    return QStringLiteral("Empresa: %1\nBanco principal: %2\nVersão do servidor: %3\n"
                          "Versão do cliente Firebird: %4\nData e hora do servidor: %5")
        .arg(estado.empresa, estado.bancoPrincipal, estado.versaoServidor, estado.versaoCliente,
             estado.dataHoraServidor);
}

} // namespace zelt
