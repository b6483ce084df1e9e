#include "access/login/ClienteServidorGlobal.h"

#include "access/servidor/TZeltConnection.h"

namespace zelt {

TZeltConnection& ClienteGlobal()
{
    // Deliberately leaked: its worker thread may still run while static objects go away.
    static TZeltConnection* cliente = new TZeltConnection;
    return *cliente;
}

} // namespace zelt
