#pragma once
#include <cstddef>

namespace platform {

// The system's memory page size; 4096 when it cannot be read.
size_t PageSize();

}  // namespace platform
