#include "access/servidor/ClienteServidorGlobal.h"

#include "access/servidor/TZeltConnection.h"

#include <QCoreApplication>
#include <utility>

namespace zelt {

namespace {

TZeltConnection*& instancia()
{
    static TZeltConnection* cliente = nullptr;
    return cliente;
}

void encerrarClienteGlobal()
{
    delete std::exchange(instancia(), nullptr);
}

} // namespace

TZeltConnection& ClienteGlobal()
{
    TZeltConnection*& cliente = instancia();
    if (!cliente) {
        cliente = new TZeltConnection;
        // Its worker and channel threads end with the application object, while everything
        // they use is still there, instead of running on while the process exits. Without an
        // application object it simply lives until the process ends.
        if (QCoreApplication::instance())
            qAddPostRoutine(encerrarClienteGlobal);
    }
    return *cliente;
}

} // namespace zelt
