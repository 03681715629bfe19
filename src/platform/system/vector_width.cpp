/*
 * Joins a processor check made once with a switch that any thread may flip at run time.
 */
#include "platform/system/vector_width.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<bool> g_wide{true};
}

bool WideVectors() {
#if defined(KANDREL_AVX2_KERNELS)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 && g_wide.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void UseWideVectors(bool use) { g_wide = use; }

}  // namespace platform
