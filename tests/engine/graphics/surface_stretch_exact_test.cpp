// The surface's smooth stretch, filtered row by row straight onto the surface, against the plain
// stretch onto a clear picture followed by that picture's blit one pixel at a time: 565, 555 and
// 32-bit surfaces, every blend, up, down and mixed, clipped, from pixel and palette sources.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/ImageHost.h"
#include "engine/graphics/VectorWidth.h"
#include "stretch_reference.h"
#include "surface_fixture.h"

using namespace Plinth;

namespace {

// One surface layout to run the whole table on. `name` becomes the suffix of the test's name, so
// it has to be unique and made of letters, digits or underscores.
struct Desktop {
    const char* name;
    int bits;
    bool is555;
    bool blueHigh;  // 32 bits with red and blue changing places
};

class SurfaceStretchExactTest : public SurfaceFixture<Desktop> {
protected:
    // The swap has to come before Open, which is handed the finished settings; the other three
    // layouts keep the masks that DesktopOfDepth made.
    void SetUp() override {
        platform::DesktopSettings desktop = platform::DesktopOfDepth(GetParam().bits, GetParam().is555);
        if (GetParam().blueHigh) std::swap(desktop.redMask, desktop.blueMask);
        Open(desktop);
    }
};

TEST_P(SurfaceStretchExactTest, SmoothStretchesMatchAStretchedPictureBlitPixelByPixel) {
    // Seeded from the depth alone, so a failure repeats, and layouts of one depth draw the same
    // pictures: 565 and 555 both start from 19, the two 32-bit ones from 35.
    std::mt19937 rng(3 + GetParam().bits);
    // In order: larger both ways, smaller both ways, wider but lower, narrower but higher, a
    // single pixel that has no neighbour to filter with, and a size one pixel off in each
    // direction.
    const struct {
        int sw, sh, dw, dh;
    } sizes[] = {{7, 5, 23, 17}, {40, 30, 9, 7}, {5, 40, 31, 6},
                 {33, 3, 4, 19}, {1, 1, 9, 9},   {50, 9, 49, 10}};
    const int W = 44, H = 34;
    for (const auto& c : sizes)
        for (int variant = 0; variant < 4; ++variant) {
            // Opaque and translucent sources, a palette source, and a cut, wider source area.
            const bool palette = variant == 2, opaque = variant == 0;
            std::vector<uint32_t> pixels = stretchref::RandomPixels(c.sw * c.sh, rng, opaque);
            if (palette) {
                // Twelve colours at most, so that the picture fits a palette. `pixels` keeps the
                // full colours for the reference, while the image reads them through its indices.
                const auto colours = stretchref::RandomPixels(12, rng, false);
                for (uint32_t& p : pixels) p = colours[rng() % 12];
            }
            MemoryImage source(nullptr);
            source.SetPixels(pixels.data(), c.sw, c.sh, true);
            if (palette) {
                ASSERT_TRUE(source.ConvertToPalette());
            }
            // The cut area for 7x5 is columns -1 to 6 and rows 1 to 5, so one column on the left
            // and one row at the bottom lie outside the source.
            const Rect from = variant == 3 ? Rect(-1, 1, c.sw + 1, c.sh) : Rect(0, 0, c.sw, c.sh);
            // The second place hangs over the top left corner and the third over the bottom right:
            // 23x17 starts at (32, 25) there, which leaves 12 columns and 9 rows on the 44x34
            // surface.
            const Rect to[] = {Rect(3, 2, c.dw, c.dh), Rect(-5, -3, c.dw + 2, c.dh + 1),
                               Rect(W - c.dw / 2 - 1, H - c.dh / 2 - 1, c.dw, c.dh)};
            const Rect clip = variant == 1 ? Rect(4, 3, W - 9, H - 7) : Rect(0, 0, W, H);
            for (const auto& blend : kSurfaceBlends)
                for (const Rect& r : to) {
                    std::vector<uint32_t> fill(size_t(W) * size_t(H));
                    for (uint32_t& p : fill) p = 0xFF000000 | (rng() & 0xFFFFFF);
                    // Read back from a surface, so the reference blends onto the words as the
                    // display's format stores them, not onto the 8-bit channels of `fill`.
                    std::vector<uint32_t> want = Words(*Surface(fill, W, H));

                    // The stretch onto a clear picture, then that picture's display words blended.
                    std::vector<uint32_t> picture(size_t(W) * size_t(H), 0);
                    stretchref::SmoothStretch(pixels.data(), c.sw, c.sh, picture.data(), W, H, r, from, clip);
                    MemoryImage stretched(nullptr);
                    stretched.SetPixels(picture.data(), W, H, true);
                    const uint32_t* words = stretched.GetDisplayFormatPixels(display.get());
                    // Outside this area `want` stays the untouched fill, so a blit writing past
                    // its rectangle or clip shows up as a difference too.
                    const Rect area = r.Intersection(clip).Intersection(Rect(0, 0, W, H));
                    const surfaceref::Tint tint(blend.tint);
                    for (int j = area.mY; j < area.mY + area.mHeight; ++j)
                        for (int i = area.mX; i < area.mX + area.mWidth; ++i) {
                            const uint32_t s = words[size_t(j * W + i)];
                            uint32_t& d = want[size_t(j * W + i)];
                            d = blend.mode ? surfaceref::Additive(layout, s, d, tint)
                                           : surfaceref::Normal(layout, s, d, tint);
                        }

                    // With the eight-pixel steps and with the four-pixel ones.
                    for (const bool wide : {true, false}) {
                        // Both step widths are held to the same expected words, each on a fresh
                        // surface, since a blit changes its destination.
                        UseWideVectors(wide);
                        auto dest = Surface(fill, W, H);
                        dest->BlitStretched(&source, r, from, clip, blend.tint, blend.mode, false);
                        ExpectWords(*dest, want,
                                    std::to_string(c.sw) + "x" + std::to_string(c.sh) + " to " +
                                        std::to_string(c.dw) + "x" + std::to_string(c.dh) + " variant " +
                                        std::to_string(variant) + " mode " + std::to_string(blend.mode) +
                                        (wide ? "" : " (four-pixel steps)"));
                    }
                    // The loop ends on the four-pixel steps, and the setting outlasts it.
                    UseWideVectors(true);
                }
        }
}

INSTANTIATE_TEST_SUITE_P(Desktops, SurfaceStretchExactTest,
                         ::testing::Values(Desktop{"565", 16, false, false}, Desktop{"555", 16, true, false},
                                           Desktop{"8888", 32, false, false},
                                           Desktop{"8888bgr", 32, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
