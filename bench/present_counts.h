#pragma once
// What the preloaded counter shares with bench_player: one small file mapped by both.
#include <cstdint>

inline constexpr const char* kPresentCountsVariable = "KANDREL_BENCH_PRESENT_COUNTS";

struct PresentCounts {
    int64_t frames;           // frames presented
    int64_t present_ns;       // thread time inside the upload, copy and present calls
    int64_t uploaded_pixels;  // pixels uploaded into textures
};
