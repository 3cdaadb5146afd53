#include "base/AllocatorTuning.h"

#include <cstdlib>  // tells whether this is the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace base {

void ReturnLargeBlocksToTheSystem() {
#if defined(__GLIBC__)
    static const bool done = [] {
        // The trim threshold too: a block freed before now may already have raised it.
        constexpr int kThresholdBytes = 256 * 1024;
        return mallopt(M_MMAP_THRESHOLD, kThresholdBytes) == 1 && mallopt(M_TRIM_THRESHOLD, 2 * kThresholdBytes) == 1;
    }();
    (void)done;
#endif
}

void ReturnFreedPagesToTheSystem() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace base
