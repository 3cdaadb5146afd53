#pragma once
// The process's memory as the memory figures read it: the resident set, and the heap's bytes in use
// (what the allocator handed out and has not had back; a growth of the resident set that the heap
// does not share is the allocator's own keeping).

#include <malloc.h>
#include <unistd.h>

#include <fstream>

namespace fwbench {

inline double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

inline double HeapInUseMb() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

}  // namespace fwbench
