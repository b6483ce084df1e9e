/*
 * Picks the SYSDBA password for the backup tool: the access server's password for the chosen
 * database when available, otherwise the session's.
 */
#include "backup/SenhaBackup.h"

#include "access/servidor/ClienteServidorGlobal.h"
#include "access/servidor/TDatabaseInfo.h"
#include "access/servidor/TZeltConnection.h"
#include "config/TSistema.h"

namespace zelt {

QString senhaParaBackup()
{
    const TZeltConnection& cliente = ClienteGlobal();
    if (!cliente.Host().isEmpty()) {
        if (const TDatabaseInfo* banco = cliente.CurrentDatabase())
            return banco->Password;
    }
    return SistemaAtual().SenhaBanco;
}

} // namespace zelt
