#pragma once

#include <QString>

namespace zelt {

// The SYSDBA password the backup tool is given. With an access server in use it must be the
// password that server gave for the database chosen at login (the global access-server
// client's CurrentDatabase, when its Host is set); that client is not wired into this program
// yet, so its Host counts as empty and the session's database password (SenhaBanco) is used.
// This is the one place to change when it is.
QString senhaParaBackup();

} // namespace zelt
