/*
 * Combines a processor test made once with an atomic switch read on each call; without
 * KANDREL_AVX2_KERNELS the answer is always false.
 */
#include "platform/d3d/d3d_wide.h"

#include <atomic>

namespace platform::d3d_kernels {

namespace {
std::atomic<bool> g_wide{true};
}

bool WideSpans() {
#if defined(KANDREL_AVX2_KERNELS)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 && g_wide.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void UseWideSpans(bool use) { g_wide = use; }

}  // namespace platform::d3d_kernels
