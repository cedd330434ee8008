// What the start-up checks ask of the operating system: its version and the memory left
// for the program.
#pragma once

#include <cstdint>

namespace platform {

// Major and minor number of the running kernel's release ("6.1.0-13" gives 6 and 1);
// 0 when it cannot be read.
int osmajorversion();
int osminorversion();
// Bytes of memory the program could still take: the memory the system reports as
// available, capped by the address-space limit when one is set.
uint64_t freememory();
// The machine's memory in KB (1024 bytes), as the system reports it; 0 when unknown.
uint64_t totalmemorykb();

} // namespace platform
