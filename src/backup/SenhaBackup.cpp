#include "backup/SenhaBackup.h"

#include "config/TSistema.h"

namespace zelt {

QString senhaParaBackup()
{
    return SistemaAtual().SenhaBanco;
}

} // namespace zelt
