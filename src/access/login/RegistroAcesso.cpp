/*
 * Wires the access pieces into TSistema's session hooks: the server dialogs, the branch that asks
 * the access server for the company's databases, the creation of the TdmIbAcesso data module, and
 * the source of a user's branches. The two hooks that need the data module share it through a
 * guarded pointer. The session uses its own access-server client, separate from the login's.
 */
#include "access/login/RegistroAcesso.h"

#include "access/login/DialogosServidor.h"
#include "access/login/SaidaProcesso.h"
#include "access/login/TdmIbAcesso.h"
#include "access/servidor/ClienteServidorGlobal.h"
#include "access/servidor/TZeltConnection.h"
#include "config/TSistema.h"
#include "framework/Erros.h"
#include "framework/Mensagens.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

namespace zelt {

namespace {

QPointer<TdmIbAcesso>& moduloDaSessao()
{
    // QPointer turns null if the module is destroyed elsewhere, for example together with its
    // parent application object. The hooks test it before use.
    static QPointer<TdmIbAcesso> modulo;
    return modulo;
}

// The session context's own access-server client (the login has the global one).
TZeltConnection& clienteDaSessao()
{
    static TZeltConnection* cliente = new TZeltConnection; // lives until the process ends
    return *cliente;
}

// Sets the session's main database host, catalogue host and database password from the access
// server. Any failure shows an error and ends the process.
void ramoServidorAcesso(TSistema& sistema)
{
    try {
        TZeltConnection& cliente = clienteDaSessao();
        cliente.setHost(sistema.HostServidorAcesso);
        if (!cliente.ProblemaConfiguracao().isEmpty())
            throw ErroZelt(cliente.ProblemaConfiguracao());
        cliente.ListDatabases();
        const QString programa =
            QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLower();
        const TCompanyInfo* primeira = cliente.CompanyCount() > 0 ? cliente.CompanyAt(0) : nullptr;
        bool escolhido = false;
        // The operator is asked only when the first company has more than one dkG database.
        if (programa != QStringLiteral("zelt.exe") && primeira) {
            const TDatabaseInfoArray gerais =
                TZeltConnection::FindDatabases(primeira, TDatabaseKind::dkG, 0);
            if (gerais.size() > 1) {
                // Cancelling the selection ends the process with code 0.
                if (cliente.SelectDatabase(TDatabaseKind::dkG) != ResultadoModal::OK)
                    return encerrarProcesso(0);
                escolhido = true;
            }
        }
        // Without a choice, the current database is whatever FindDatabase returns for the first
        // company and kind dkG.
        if (!escolhido)
            cliente.setCurrentDatabase(
                TZeltConnection::FindDatabase(primeira, TDatabaseKind::dkG, 0, false));
        const TDatabaseInfo* atual = cliente.CurrentDatabase();
        // Null here, whether from no company or no match, becomes an error and is reported below.
        if (!atual)
            throw ErroZelt(
                QStringLiteral("O servidor de acesso não informou o banco de dados da empresa."));
        sistema.BancoPrincipal = atual->Host;
        if (const TDatabaseInfo* catalogo =
                TZeltConnection::FindDatabase(primeira, TDatabaseKind::dkC, 0, false))
            sistema.BancoCatalogo = catalogo->Host;
        sistema.SenhaBanco = atual->Password;
    } catch (const std::exception& erro) {
        DialogoPadrao(TipoMensagem::Erro, QStringLiteral("Falha ao conectar."),
                      mensagemDeErro(erro));
        encerrarProcesso(0);
    }
}

} // namespace

void registrarAcessoNaSessao()
{
    registrarDialogosServidor();
    TSistema::definirRamoServidorAcesso(ramoServidorAcesso);
    TSistema::definirCriacaoDataModules([](TSistema&) {
        // Deletes the earlier module before creating the next, so each creation leaves exactly
        // one. Deleting a null pointer does nothing.
        delete moduloDaSessao().data();
        moduloDaSessao() = new TdmIbAcesso(QCoreApplication::instance());
    });
    TSistema::definirFonteFiliais([](const QString& usuario) {
        // Creates the module on demand when branches are asked for before the creation hook has
        // run.
        if (!moduloDaSessao())
            moduloDaSessao() = new TdmIbAcesso(QCoreApplication::instance());
        return moduloDaSessao()->FiliaisDoUsuario(usuario);
    });
}

} // namespace zelt
