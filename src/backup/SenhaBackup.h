#pragma once

#include <QString>

namespace zelt {

// The SYSDBA password the backup tool is given. With an access server in use (the global
// access-server client has its Host set) it is the password that server gave for the database
// chosen at login, the Password of the client's CurrentDatabase; otherwise the session's
// database password (SenhaBanco). A client with a Host but no current database (nothing was
// chosen) also falls back to SenhaBanco rather than sending an empty password.
QString senhaParaBackup();

} // namespace zelt
