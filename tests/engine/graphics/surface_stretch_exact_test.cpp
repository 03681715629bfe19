// The surface's smooth stretch, filtered row by row straight onto the surface, against the plain
// stretch onto a clear picture followed by that picture's blit one pixel at a time: 565, 555 and
// 32-bit surfaces, every blend, up, down and mixed, clipped, from pixel and palette sources.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/ImageHost.h"
#include "engine/graphics/VectorWidth.h"
#include "stretch_reference.h"
#include "surface_reference.h"
#include "test_display.h"

using namespace Plinth;

namespace {

struct Desktop {
    const char* name;
    int bits;
    bool is555;
};

class SurfaceStretchExactTest : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override {
        previous = ImageHost::Current();
        ImageHost::SetCurrent(&host);
        display =
            kandrel::test::OpenTestDisplay(platform::DesktopOfDepth(GetParam().bits, GetParam().is555), 64);
        ASSERT_NE(display, nullptr);
        host.display = display.get();
        layout = {{display->mRedMask, display->mGreenMask, display->mBlueMask}, GetParam().bits == 16};
    }
    void TearDown() override {
        display.reset();
        ImageHost::SetCurrent(previous);
        kandrel::test::ForgetTestDisplay();
    }

    kandrel::test::DisplayHost host;
    ImageHost* previous = nullptr;
    std::unique_ptr<DDInterface> display;
    surfaceref::Layout layout{};
};

std::vector<uint32_t> Random(int n, std::mt19937& rng, bool opaque) {
    std::vector<uint32_t> p(static_cast<size_t>(n));
    const uint32_t alphas[] = {0, 255, 255, 128, 7, 250};
    for (uint32_t& w : p) w = ((opaque ? 255 : alphas[rng() % 6]) << 24) | (rng() & 0xFFFFFF);
    return p;
}

TEST_P(SurfaceStretchExactTest, SmoothStretchesMatchAStretchedPictureBlitPixelByPixel) {
    std::mt19937 rng(3 + GetParam().bits);
    const struct {
        int sw, sh, dw, dh;
    } sizes[] = {{7, 5, 23, 17}, {40, 30, 9, 7}, {5, 40, 31, 6},
                 {33, 3, 4, 19}, {1, 1, 9, 9},   {50, 9, 49, 10}};
    const struct {
        int mode;
        Color tint;
    } blends[] = {{0, Color::White},
                  {0, Color(255, 128, 64, 255)},
                  {0, Color(200, 255, 90, 180)},
                  {1, Color::White},
                  {1, Color(255, 100, 30, 200)}};
    const int W = 44, H = 34;
    for (const auto& c : sizes)
        for (int variant = 0; variant < 4; ++variant) {
            // Opaque and translucent sources, a palette source, and a cut, wider source area.
            const bool palette = variant == 2, opaque = variant == 0;
            std::vector<uint32_t> pixels = Random(c.sw * c.sh, rng, opaque);
            if (palette) {
                const auto colours = Random(12, rng, false);
                for (uint32_t& p : pixels) p = colours[rng() % 12];
            }
            MemoryImage source(nullptr);
            source.SetPixels(pixels.data(), c.sw, c.sh, true);
            if (palette) {
                ASSERT_TRUE(source.ConvertToPalette());
            }
            const Rect from = variant == 3 ? Rect(-1, 1, c.sw + 1, c.sh) : Rect(0, 0, c.sw, c.sh);
            const Rect to[] = {Rect(3, 2, c.dw, c.dh), Rect(-5, -3, c.dw + 2, c.dh + 1),
                               Rect(W - c.dw / 2 - 1, H - c.dh / 2 - 1, c.dw, c.dh)};
            const Rect clip = variant == 1 ? Rect(4, 3, W - 9, H - 7) : Rect(0, 0, W, H);
            for (const auto& blend : blends)
                for (const Rect& r : to) {
                    std::vector<uint32_t> fill(size_t(W) * size_t(H));
                    for (uint32_t& p : fill) p = 0xFF000000 | (rng() & 0xFFFFFF);
                    std::vector<uint32_t> want(fill.size());
                    {
                        // The surface's own words of the fill.
                        DDImage before(display.get());
                        before.SetPixels(fill.data(), W, H, true);
                        ASSERT_TRUE(before.EnsureSurface());
                        for (int j = 0; j < H; ++j)
                            for (int i = 0; i < W; ++i)
                                want[size_t(j * W + i)] = before.PeekSurface()->PixelAt(i, j);
                    }

                    // The stretch onto a clear picture, then that picture's display words blended.
                    std::vector<uint32_t> picture(size_t(W) * size_t(H), 0);
                    stretchref::SmoothStretch(pixels.data(), c.sw, c.sh, picture.data(), W, H, r, from, clip);
                    MemoryImage stretched(nullptr);
                    stretched.SetPixels(picture.data(), W, H, true);
                    const uint32_t* words = stretched.GetDisplayFormatPixels(display.get());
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
                        UseWideVectors(wide);
                        DDImage dest(display.get());
                        dest.SetPixels(fill.data(), W, H, true);
                        ASSERT_TRUE(dest.EnsureSurface());
                        dest.FreeSoftwareCopies();
                        dest.BlitStretched(&source, r, from, clip, blend.tint, blend.mode, false);
                        int wrong = 0;
                        for (int j = 0; j < H && wrong < 3; ++j)
                            for (int i = 0; i < W && wrong < 3; ++i)
                                if (dest.PeekSurface()->PixelAt(i, j) != want[size_t(j * W + i)]) {
                                    ++wrong;
                                    ADD_FAILURE()
                                        << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << " variant "
                                        << variant << " mode " << blend.mode
                                        << (wide ? "" : " (four-pixel steps)") << " at " << i << "," << j
                                        << std::hex << ": got " << dest.PeekSurface()->PixelAt(i, j)
                                        << " want " << want[size_t(j * W + i)];
                                }
                    }
                    UseWideVectors(true);
                }
        }
}

INSTANTIATE_TEST_SUITE_P(Desktops, SurfaceStretchExactTest,
                         ::testing::Values(Desktop{"565", 16, false}, Desktop{"555", 16, true},
                                           Desktop{"8888", 32, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
