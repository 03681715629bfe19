// The surface's rotated blit on the usual 32-bit layout, whose loop knows its channels' places at
// compile time, against the same draws on the layout with red and blue changing places, which
// reads them from the display: every pixel the same once red and blue are swapped back.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "stretch_reference.h"
#include "surface_fixture.h"

using namespace Plinth;

namespace {

uint32_t SwapRedBlue(uint32_t w) { return (w & 0xFF00FF00) | ((w >> 16) & 0xFF) | ((w & 0xFF) << 16); }

class SurfaceRotatedTest : public SurfaceFixture<int> {
protected:
    bool hostSet = false;  // `previous` holds the host from before the first draw

    // The surface words after every draw of the table, on a 32-bit desktop of either layout.
    std::vector<uint32_t> DrawAll(bool blueHigh) {
        if (display) {
            display.reset();
            kandrel::test::ForgetTestDisplay();
        }
        platform::DesktopSettings desktop = platform::DesktopOfDepth(32, false);
        if (blueHigh) std::swap(desktop.redMask, desktop.blueMask);
        if (!hostSet) previous = ImageHost::Current();
        hostSet = true;
        ImageHost::SetCurrent(&host);
        display = kandrel::test::OpenTestDisplay(desktop, 64);
        if (!display) return {};
        host.display = display.get();

        std::mt19937 rng(17);
        const int W = 40, H = 36, sw = 13, sh = 11;
        std::vector<uint32_t> fill(size_t(W) * size_t(H));
        for (uint32_t& p : fill) p = 0xFF000000 | (rng() & 0xFFFFFF);
        auto dest = Surface(fill, W, H);
        const double angles[] = {0.0, 0.3, 1.2, -2.5, 3.0};
        for (bool opaque : {true, false}) {
            const std::vector<uint32_t> pixels = stretchref::RandomPixels(sw * sh, rng, opaque);
            MemoryImage source(nullptr);
            source.SetPixels(pixels.data(), sw, sh, true);
            for (const auto& blend : kSurfaceBlends)
                for (double angle : angles) {
                    const float x = float(rng() % 30) - 4.0f + 0.25f, y = float(rng() % 28) - 4.0f + 0.5f;
                    const Rect clip = rng() % 2 ? Rect(0, 0, W, H) : Rect(3, 5, W - 9, H - 8);
                    dest->BlitRotated(&source, x, y, Rect(0, 0, sw, sh), clip, blend.tint, blend.mode, angle,
                                      float(sw) / 2, float(sh) / 2);
                }
        }
        const std::vector<uint32_t> words = Words(*dest), before = Words(*Surface(fill, W, H));
        size_t changed = 0;
        for (size_t k = 0; k < words.size(); ++k) changed += words[k] != before[k];
        EXPECT_GT(changed, words.size() / 2) << "the draws reach most of the surface";
        return words;
    }
};

TEST_F(SurfaceRotatedTest, TheUsualLayoutDrawsAsTheLayoutReadFromTheDisplay) {
    const std::vector<uint32_t> redHigh = DrawAll(false);
    const std::vector<uint32_t> blueHigh = DrawAll(true);
    ASSERT_EQ(redHigh.size(), blueHigh.size());
    ASSERT_FALSE(redHigh.empty());
    int differing = 0;
    for (size_t k = 0; k < redHigh.size() && differing < 3; ++k)
        if (redHigh[k] != SwapRedBlue(blueHigh[k])) {
            ++differing;
            ADD_FAILURE() << "pixel " << k << std::hex << ": " << redHigh[k] << " against " << blueHigh[k];
        }
}

using SurfaceRotatedValues = SurfaceFixture<int>;

// What one source pixel at a whole-pixel position (coverage 254 of 256 at full alpha) leaves on a
// 32-bit surface: the destination keeps 256 - coverage of itself, a tint scales each channel.
TEST_F(SurfaceRotatedValues, TranslucentAndTintedPixelsOverGrey) {
    Open(platform::DesktopOfDepth(32, false));
    struct Case {
        uint32_t pixel;
        Color tint;
        uint32_t dest, want;
    } cases[] = {
        {0x80FF8000, Color::White, 0xFF404040, 0x9E5F20},  // coverage 127: 126 + 0x40 * 129 / 256 for red
        {0x80FF8000, Color::White, 0xFFFFFFFF, 0xFEBF80},  // 126 + 255 * 129 / 256
        {0xFFFFFFFF, Color(255, 128, 64, 255), 0xFF404040, 0xFC7E3F},
        {0xFFFFFFFF, Color(200, 100, 0, 255), 0xFF404040, 0xC56300},
    };
    for (const Case& c : cases) {
        auto dest = Surface(std::vector<uint32_t>(16, c.dest), 4, 4);
        MemoryImage source(nullptr);
        const std::vector<uint32_t> pixels(16, c.pixel);
        source.SetPixels(pixels.data(), 4, 4, true);
        dest->BlitRotated(&source, 1, 1, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), c.tint, 0, 0.0, 0, 0);
        EXPECT_EQ(Words(*dest)[5], c.want) << std::hex << c.pixel;
    }
}

}  // namespace
