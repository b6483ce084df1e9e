#pragma once

namespace zelt {

class TZeltConnection;

// The single access-server client of the process that the login window, the access data module
// and the backup consult. Created on first use (start-up touches it first); freed, its threads
// joined, when the application object is destroyed.
TZeltConnection& ClienteGlobal();

} // namespace zelt
