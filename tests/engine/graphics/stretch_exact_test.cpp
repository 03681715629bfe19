// The memory image's smooth stretch, with its per-call tables and ring of rows, against the
// stretch written plainly: up, down, one way up and the other down, clipped on every side, onto
// opaque and translucent destinations, from pixel and palette sources.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/VectorWidth.h"
#include "stretch_reference.h"

using namespace Plinth;

namespace {

TEST(StretchExact, SmoothStretchesMatchThePlainForm) {
    std::mt19937 rng(5);
    struct Case {
        int sw, sh, dw, dh;
    } sizes[] = {{7, 5, 23, 17},
                 {40, 30, 9, 7},
                 {5, 40, 31, 6},
                 {33, 3, 4, 19},
                 {3, 3, 3, 3},
                 {64, 48, 1, 1},
                 {1, 1, 9, 9},
                 {50, 9, 49, 10},
                 // Down by whole and part factors: two, three and four taps to a cell, odd and even.
                 {48, 36, 12, 9},
                 {45, 31, 15, 10},
                 {61, 47, 13, 11}};
    for (const Case& c : sizes)
        for (int variant = 0; variant < 6; ++variant) {
            const bool palette = variant == 5, translucentDest = variant % 2 == 1;
            const int W = 40, H = 30;
            const auto srcPixels =
                palette ? std::vector<uint32_t>() : stretchref::RandomPixels(c.sw * c.sh, rng, false);
            std::vector<uint32_t> pixels = srcPixels;
            if (palette) {
                const auto colours = stretchref::RandomPixels(12, rng, false);
                for (int i = 0; i < c.sw * c.sh; ++i) pixels.push_back(colours[rng() % 12]);
            }
            MemoryImage src(nullptr);
            src.SetPixels(pixels.data(), c.sw, c.sh, true);
            if (palette) {
                ASSERT_TRUE(src.ConvertToPalette());
            }
            const auto fill = stretchref::RandomPixels(W * H, rng, !translucentDest);
            std::vector<uint32_t> want = fill;
            // Placed inside, cut on the left and top, cut on the right and bottom, and from a
            // source rectangle that reaches past the source.
            const Rect to[] = {Rect(3, 2, c.dw, c.dh), Rect(-5, -3, c.dw + 2, c.dh + 1),
                               Rect(W - c.dw / 2 - 1, H - c.dh / 2 - 1, c.dw, c.dh)};
            const Rect from = variant == 4 ? Rect(-1, 1, c.sw + 1, c.sh) : Rect(0, 0, c.sw, c.sh);
            const Rect clip = variant == 2 ? Rect(4, 3, W - 9, H - 7) : Rect(0, 0, W, H);
            for (const Rect& r : to)
                stretchref::SmoothStretch(pixels.data(), c.sw, c.sh, want.data(), W, H, r, from, clip);
            // With the eight-pixel steps and with the four-pixel ones.
            for (const bool wide : {true, false}) {
                UseWideVectors(wide);
                MemoryImage dst(nullptr);
                dst.SetPixels(fill.data(), W, H, true);
                for (const Rect& r : to) dst.BlitStretched(&src, r, from, clip, Color::White, 0, false);
                const uint32_t* got = dst.GetPixels();
                int wrong = 0;
                for (int i = 0; i < W * H && wrong < 3; ++i)
                    if (got[i] != want[size_t(i)]) {
                        ++wrong;
                        ADD_FAILURE()
                            << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << " variant " << variant
                            << (wide ? "" : " (four-pixel steps)") << " at " << i % W << "," << i / W
                            << std::hex << ": got " << got[i] << " want " << want[size_t(i)];
                    }
            }
            UseWideVectors(true);
        }
}

}  // namespace
