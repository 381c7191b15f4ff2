#pragma once
// How much more memory this process may take: a long computation that
// keeps a table growing with its length (a deep view's reference orbit)
// asks first, and works another way where the table would not fit,
// instead of running the machine, or its own limits, out of memory.
#include <cstddef>

namespace fx {

// The smaller of the memory the host says is available (MemAvailable,
// else its physical memory) and what the address-space and data limits
// (ulimit -v, -d) leave beside what the process holds already; the
// largest size_t where nothing says.
std::size_t MemoryRoom();

}  // namespace fx
