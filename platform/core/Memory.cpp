#include "platform/core/Memory.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace eng {

void keepHeapMemory() {
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(__GLIBC__)
        // Blocks below 32 MiB (glibc's largest threshold) come from the heap,
        // the heap's top goes back to the system only past 1 GiB free, and the
        // heap grows 4 MiB at a time, so it reaches its size in a few steps.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_TOP_PAD, 4 << 20);
#endif
    });
}

}  // namespace eng
