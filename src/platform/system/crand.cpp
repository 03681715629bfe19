/*
 * Steps a 32-bit state per thread and returns its bits 16 to 30.
 */
#include "platform/system/crand.h"

#include <cstdint>

namespace platform {

namespace {
thread_local uint32_t t_state = 1;
}

void CSrand(unsigned seed) { t_state = seed; }

int CRand() {
    // Unsigned overflow wraps by design; from seed 1 the first result is 41.
    t_state = t_state * 214013u + 2531011u;
    return static_cast<int>((t_state >> 16) & 0x7FFFu);
}

}  // namespace platform
