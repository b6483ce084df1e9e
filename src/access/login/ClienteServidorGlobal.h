#pragma once

namespace zelt {

class TZeltConnection;

// The single access-server client of the process that the login window and the access data
// module consult. Created on first use (start-up touches it first) and never freed before the
// process ends.
TZeltConnection& ClienteGlobal();

} // namespace zelt
