#pragma once
#include <cstddef>

namespace platform {

// The system's memory page size; 4096 when it cannot be read.
size_t PageSize();
// Maps in the whole pages inside the range in one call, for a buffer about to be written through:
// cheaper than taking a fault on each page. The contents stay as they are; nothing happens where
// the system cannot do it.
void PrefaultForWriting(void* start, size_t bytes);

}  // namespace platform
