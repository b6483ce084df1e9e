#pragma once

namespace zelt {

// Leaves the per-user "Today" mark (value "N") that the suite's other programs read after a
// login in alternative-database mode.
void GravarMarcaBackup();

} // namespace zelt
