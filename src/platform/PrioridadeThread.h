#pragma once

namespace zelt {

// Lowers the calling thread's scheduling priority (nice 10): a worker that keeps a core busy
// must not take the processor from the window's thread on a machine with few cores.
void reduzirPrioridadeDestaThread();

} // namespace zelt
