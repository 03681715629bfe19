#pragma once
// What the preloaded counter shares with bench_player: one small file mapped by both.
#include <cstdint>

inline constexpr const char* kPresentCountsVariable = "KANDREL_BENCH_PRESENT_COUNTS";

struct PresentCounts {
    int64_t frames;      // frames presented: renderer presents and pushes of a window's surface
    int64_t present_ns;  // thread time inside SDL's conversion, upload, copy, present and push calls
                         // (not the game's own scaling into a window's surface)
    // Pixels uploaded into textures, or window pixels pushed from a window's surface (the picture
    // scaled: more than the picture's pixels that changed)
    int64_t uploaded_pixels;
};
