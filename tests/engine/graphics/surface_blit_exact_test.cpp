// The surface blits' fast paths (row kernels, run walks, whole-row copies) against the blends
// written one pixel at a time, over both depths, tints, modes, mirrors, clips and palettes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/ImageHost.h"
#include "engine/graphics/VectorWidth.h"
#include "surface_fixture.h"

using namespace Plinth;

namespace {

// A sprite-like row mix: long clear and opaque runs, short translucent ones, and single pixels of
// every kind, so that every run length and every four-pixel mix turns up.
std::vector<uint32_t> Pixels(int w, int h, std::mt19937& rng, int colours) {
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    const uint32_t alphas[] = {0, 255, 1, 128, 254, 37};
    size_t i = 0;
    while (i < p.size()) {
        const uint32_t a = alphas[rng() % 6];
        // One run in four is 20 to 79 pixels long, the rest 1 to 5. Runs ignore row ends, so one
        // may carry over into the next row.
        const size_t run = rng() % 4 == 0 ? 20 + rng() % 60 : 1 + rng() % 5;
        for (size_t k = 0; k < run && i < p.size(); ++k, ++i) {
            // A nonzero colours limits the picture to that many multiples of one constant, while
            // zero leaves every colour free. Alpha holds for the run, but colour changes from
            // pixel to pixel.
            const uint32_t c = colours ? (rng() % uint32_t(colours)) * 0x3F1F07u : rng();
            p[i] = (a << 24) | (c & 0xFFFFFF) | (rng() % 16 == 0 ? 0xFFFFFF : 0);
        }
    }
    return p;
}

// One way of drawing: mode and mirrored together pick the blit method, and tint goes to both the
// blit and the pixel form.
struct BlitCase {
    const char* what;
    int mode;  // 0 normal, 1 additive
    bool mirrored;
    Color tint;
};

// Runs each test at the desktop depth given as its parameter. Check draws through the real blits,
// Expected works out the same surface from the surfaceref blends, and the base fixture compares
// the words.
class SurfaceBlitExactTest : public SurfaceFixture<int> {
protected:
    void SetUp() override { Open(platform::DesktopOfDepth(GetParam())); }
    // Draws `source` at (x, y) onto a fresh surface and checks every pixel of it, with the row
    // kernels' eight-pixel steps and without.
    void Check(const BlitCase& c, MemoryImage& source, int w, int h, int x, int y, const Rect& from,
               std::mt19937& rng) {
        std::vector<uint32_t> fill(size_t(w) * size_t(h));
        for (uint32_t& p : fill) p = 0xFF000000 | (rng() & 0xFFFFFF);
        std::vector<uint32_t> expected;
        for (const bool wide : {true, false}) {
            UseWideVectors(wide);
            auto image = Surface(fill, w, h);
            DDImage& dest = *image;
            // Worked out before the first blit, since Expected starts from the words the surface
            // holds now. The second pass starts from the same fill, so it is held to the same
            // answer.
            if (expected.empty()) expected = Expected(c, source, dest, w, h, x, y, from);
            if (c.mode == 0 && !c.mirrored) dest.SurfaceBlit(&source, x, y, from, c.tint);
            if (c.mode == 1 && !c.mirrored) dest.SurfaceBlitAdditive(&source, x, y, from, c.tint);
            if (c.mode == 0 && c.mirrored) dest.SurfaceBlitMirrored(&source, x, y, from, c.tint);
            if (c.mode == 1 && c.mirrored) dest.SurfaceBlitMirroredAdditive(&source, x, y, from, c.tint);
            ExpectWords(dest, expected,
                        std::string(c.what) + (wide ? "" : " (four-pixel steps)") + " from " +
                            std::to_string(x) + "," + std::to_string(y));
        }
        // The switch outlives this object, so it is put back for whatever runs next.
        UseWideVectors(true);
    }
    // The surface after the blit, pixel by pixel.
    std::vector<uint32_t> Expected(const BlitCase& c, MemoryImage& source, DDImage& dest, int w, int h, int x,
                                   int y, const Rect& from) {
        // Starting from the whole surface means that pixels the blit should not touch are checked
        // as well.
        std::vector<uint32_t> expected = Words(dest);
        const uint32_t* words = source.GetDisplayFormatPixels(display.get());
        // For a palette source the display words are the palette's entries, reached through an
        // index per pixel; otherwise there is one word per pixel.
        const uint8_t* indices = source.HasPaletteForm() ? source.PeekIndices() : nullptr;
        const surfaceref::Tint tint(c.tint);
        // Only the pixels read are cut to the source; places are still measured from the uncut
        // rectangle. With from starting at -3 and x = 1, source column 0 lands at 1 + 3 = 4.
        const Rect in = from.Intersection(Rect(0, 0, source.mWidth, source.mHeight));
        for (int sy = in.mY; sy < in.mY + in.mHeight; ++sy)
            for (int sx = in.mX; sx < in.mX + in.mWidth; ++sx) {
                // Column sx lands at its place from the left, or from the right when mirrored.
                const int dx = c.mirrored ? x + (from.mX + from.mWidth - 1 - sx) : x + (sx - from.mX);
                const int dy = y + (sy - from.mY);
                if (dx < 0 || dy < 0 || dx >= w || dy >= h) continue;
                const size_t at = size_t(sy) * size_t(source.mWidth) + size_t(sx);
                const uint32_t s = indices ? words[indices[at]] : words[at];
                uint32_t& d = expected[size_t(dy * w + dx)];
                d = c.mode ? surfaceref::Additive(layout, s, d, tint)
                           : surfaceref::Normal(layout, s, d, tint);
            }
        return expected;
    }
};

const BlitCase kCases[] = {
    {"normal", 0, false, Color::White},
    {"tinted", 0, false, Color(255, 128, 64, 255)},
    {"translucent tint", 0, false, Color(200, 255, 90, 180)},
    {"mirrored", 0, true, Color::White},
    {"mirrored tinted", 0, true, Color(10, 250, 128, 77)},
    {"additive", 1, false, Color::White},
    {"tinted additive", 1, false, Color(255, 100, 30, 200)},
    {"mirrored additive", 1, true, Color(90, 90, 255, 255)},
};

// Narrow rows go to a kernel whole, wide ones through the run walk; both cut at every edge.
TEST_P(SurfaceBlitExactTest, EveryBlendMatchesThePixelForm) {
    std::mt19937 rng(GetParam());
    // Width 37 leaves 5 pixels over after steps of eight and 1 after steps of four; 300 leaves 4
    // and none.
    for (const auto& [w, h] : {std::pair{37, 9}, std::pair{300, 4}}) {
        MemoryImage source(nullptr);
        const auto pixels = Pixels(w, h, rng, 0);
        source.SetPixels(pixels.data(), w, h, true);
        const int W = w + 13, H = h + 6;
        // In turn: wholly inside; 7 columns and 2 rows cut at the left and top; 6 columns cut at
        // the right; a source rectangle larger than the source; and only the top two rows on the
        // surface.
        const struct {
            int x, y;
            Rect from;
        } placements[] = {{5, 3, Rect(0, 0, w, h)},
                          {-7, -2, Rect(0, 0, w, h)},
                          {W - w + 9, 4, Rect(2, 1, w - 3, h - 1)},
                          {1, 2, Rect(-3, -1, w + 5, h + 4)},
                          {3, H - 2, Rect(0, 0, w, h)}};
        for (const BlitCase& c : kCases)
            for (const auto& p : placements) Check(c, source, W, H, p.x, p.y, p.from, rng);
    }
}

// A source held through a palette reads its words by index on every path.
TEST_P(SurfaceBlitExactTest, PaletteSourcesMatchThePixelForm) {
    std::mt19937 rng(7 + GetParam());
    for (int w : {29, 280}) {
        MemoryImage source(nullptr);
        // Forty colours and white over six alphas make at most 246 different words, few enough for
        // indices of one byte.
        const auto pixels = Pixels(w, 5, rng, 40);
        source.SetPixels(pixels.data(), w, 5, true);
        ASSERT_TRUE(source.ConvertToPalette());
        // Expected picks its reading by this same question, so without the check a source that
        // stayed in plain pixels would pass without testing the palette paths.
        ASSERT_TRUE(source.HasPaletteForm());
        for (const BlitCase& c : kCases) Check(c, source, w + 8, 9, 3, 2, Rect(0, 0, w, 5), rng);
    }
}

// Quick stretches, up and down, plain and mirrored: 16.16 steps from the source's corner.
TEST_P(SurfaceBlitExactTest, QuickStretchesMatchThePixelForm) {
    std::mt19937 rng(11 + GetParam());
    const std::pair<int, int> sizes[][2] = {{{13, 5}, {40, 17}}, {{40, 9}, {15, 4}}, {{7, 3}, {300, 6}}};
    for (const bool translucent : {false, true})
        for (const auto& size : sizes) {
            const auto [sw, sh] = size[0];
            const auto [dw, dh] = size[1];
            auto pixels = Pixels(sw, sh, rng, 0);
            // The first round forces full alpha, so opaque sources are stretched as well as mixed
            // ones.
            if (!translucent)
                for (uint32_t& p : pixels) p |= 0xFF000000;
            MemoryImage source(nullptr);
            source.SetPixels(pixels.data(), sw, sh, true);
            for (const BlitCase& c : kCases) {
                // The surface leaves a border on all four sides of the stretch, so a write past
                // its edge shows up in the comparison.
                const int W = dw + 6, H = dh + 4, x0 = 2, y0 = 3;
                std::vector<uint32_t> fill(size_t(W) * size_t(H));
                for (uint32_t& p : fill) p = 0xFF000000 | (rng() & 0xFFFFFF);
                auto image = Surface(fill, W, H);
                DDImage& dest = *image;
                std::vector<uint32_t> want = Words(dest);
                const uint32_t* words = source.GetDisplayFormatPixels(display.get());
                const surfaceref::Tint tint(c.tint);
                // The step is cut to a whole number, and the samples depend on it. For 40 columns
                // to 15 it is 174762, so column 3 reads 524286 >> 16 = 7, where the exact ratio
                // would give 8.
                const int64_t stepX = int64_t(double(sw) * 65536.0 / dw),
                              stepY = int64_t(double(sh) * 65536.0 / dh);
                for (int j = 0; j < dh; ++j) {
                    const int sy = std::clamp(int((j * stepY) >> 16), 0, sh - 1);
                    for (int i = 0; i < dw; ++i) {
                        const int sx = std::clamp(int((i * stepX) >> 16), 0, sw - 1);
                        // Mirroring turns only the place written; sampling still steps from the
                        // source's left. Stepping from the right could pick other columns because
                        // of the rounded step.
                        uint32_t& d = want[size_t((y0 + j) * W + x0 + (c.mirrored ? dw - 1 - i : i))];
                        // Stretches have their own rule for skipped pixels: an additive one passes
                        // over zero words only, while an additive blit passes over any word
                        // without colour.
                        d = surfaceref::Stretched(layout, c.mode, words[size_t(sy * sw + sx)], d, tint);
                    }
                }
                // The destination rectangle serves as the clip too, so nothing is cut in this
                // test.
                const Rect to(x0, y0, dw, dh), from(0, 0, sw, sh);
                if (c.mirrored)
                    dest.BlitStretchedMirrored(&source, to, from, to, c.tint, c.mode, true);
                else
                    dest.BlitStretched(&source, to, from, to, c.tint, c.mode, true);
                ExpectWords(dest, want,
                            std::string(c.what) + " stretched " + std::to_string(sw) + "x" +
                                std::to_string(sh) + " to " + std::to_string(dw) + "x" + std::to_string(dh));
            }
        }
}

// The values are desktop depths in bits, which reach SetUp and the generators' seeds through
// GetParam, so each depth draws its own repeatable pictures.
INSTANTIATE_TEST_SUITE_P(Depths, SurfaceBlitExactTest, ::testing::Values(16, 32),
                         [](const auto& info) { return std::to_string(info.param) + "bit"; });

}  // namespace
