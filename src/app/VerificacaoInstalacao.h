#pragma once

#include <QString>

namespace zelt {

// What the program learns about its installation when it opens the session: the company, the
// main database and the server that answers for it.
struct EstadoInstalacao
{
    QString empresa;
    QString bancoPrincipal;
    QString versaoServidor;
    QString versaoCliente;
    QString dataHoraServidor;
};

// Opens the session context and the main connection and reads the company name, the server's
// engine version and clock. Errors propagate to the caller.
EstadoInstalacao verificarInstalacao();

QString descreverInstalacao(const EstadoInstalacao& estado);

} // namespace zelt
