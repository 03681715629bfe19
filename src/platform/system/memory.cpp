#include "platform/system/memory.h"

#include <unistd.h>

namespace platform {

size_t PageSize() {
    const long v = sysconf(_SC_PAGESIZE);
    return v > 0 ? static_cast<size_t>(v) : size_t{4096};
}

}  // namespace platform
