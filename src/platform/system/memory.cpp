/*
 * Rounds a buffer to whole pages and asks the kernel to make them writable in advance.
 */
#include "platform/system/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

size_t PageSize() {
    const long v = sysconf(_SC_PAGESIZE);
    return v > 0 ? static_cast<size_t>(v) : size_t{4096};
}

void PrefaultForWriting(void* start, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const uintptr_t page = PageSize();
    // Start rounds up, end rounds down: with 4096-byte pages, 10000 bytes at 5000 give 8192 to
    // 12288.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(page - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)start;
    (void)bytes;
#endif
}

}  // namespace platform
