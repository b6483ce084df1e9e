#pragma once

namespace zelt {

// Marks every file descriptor of this process above standard error close-on-exec, so that no
// program started afterwards inherits it. The embedded database engine opens the database file
// and its lock files without that flag; a child started while they are open (a mail program, a
// PDF viewer, a tool) would otherwise keep the database's file lock after this process let go
// of it, and the backup tool could not open the file for as long as that child lives.
// Standard input, output and error are left alone: they are what a child is meant to inherit.
// Returns how many descriptors it had to mark.
int naoHerdarDescritoresAbertos();

} // namespace zelt
