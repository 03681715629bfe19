// The screen surface's own drawing at 16 and 32 bits on an 800 x 600 screen: an opaque
// background copy, quick (nearest) and smooth stretches, and a rotated draw, beside pixman
// drawing the same pictures onto the same formats; and discs placed at fractions of a pixel without
// rotation (as moving board cells are), through their own span and through the rotated one.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench_display.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "ratio_reporter.h"

namespace {

using namespace Plinth;

// The small picture has the screen's 4:3 shape, so a stretch to full screen enlarges by 3.125 both
// ways.
constexpr int kWidth = 800, kHeight = 600, kSmallW = 256, kSmallH = 192, kTurned = 128;
constexpr double kAngle = 0.5;

// A picture with every channel moving; `alpha` gives it a diagonal ramp of translucency.
std::vector<uint32_t> Picture(int w, int h, bool alpha) {
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // For the 256 x 192 picture the ramp runs from 0 to 446 * 255 / 448 = 253: no pixel is
            // fully opaque, so opaque pixels give a blend no shortcut.
            const uint32_t a = alpha ? uint32_t((x + y) * 255 / (w + h)) : 255;
            p[size_t(y * w + x)] = (a << 24) | uint32_t((x * 255 / w) << 16) | uint32_t((y * 255 / h) << 8) |
                                   uint32_t((x ^ y) & 0xFF);
        }
    return p;
}

// A disc with a soft rim, for the rotated draw.
std::vector<uint32_t> Disc(int size) {
    std::vector<uint32_t> p(size_t(size) * size_t(size));
    // The middle lies between texels, at 63.5 for a size of 128, which keeps the disc symmetrical.
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c);
            // For a size of 128 the disc is solid out to 60 texels from the middle and fades to
            // nothing at 63; at 61.5 the alpha is 127. The outermost texels are at least 63.5 away
            // and so clear, which keeps the square's edge from showing when the disc is turned.
            const double a = std::clamp((size / 2.0 - 1 - d) / 3.0, 0.0, 1.0);
            p[size_t(y * size + x)] = (uint32_t(a * 255) << 24) | 0x40A0E0;
        }
    return p;
}

std::unique_ptr<MemoryImage> Make(const std::vector<uint32_t>& pixels, int w, int h) {
    auto image = std::make_unique<MemoryImage>(nullptr);
    image->SetPixels(pixels.data(), w, h, true);
    return image;
}

// Placed and PlacedByTurning are for Ours alone: Pixman has no branch for them and would treat
// them as a stretch of the small picture.
enum class Draw { Copy, QuickOpaque, QuickAlpha, Smooth, Rotated, Placed, PlacedByTurning };

// Where the placed discs go: a board of them, each a fraction of a pixel off the grid.
constexpr int kPlacedColumns = 6, kPlacedRows = 4;
constexpr float kPlacedFractionX = 0.37f, kPlacedFractionY = 0.61f;
// Disc 7 is in column 1, row 1, at (140.37, 144.61). The last, 23, starts at (668.37, 416.61) and
// ends near (796, 545), so all 24 fit the screen without clipping, and the gaps of 4 and 8 keep
// them apart.
float PlacedX(int i) { return float(8 + (i % kPlacedColumns) * (kTurned + 4)) + kPlacedFractionX; }
float PlacedY(int i) { return float(8 + (i / kPlacedColumns) * (kTurned + 8)) + kPlacedFractionY; }

void Ours(benchmark::State& state, bool sixteen, Draw draw) {
    auto display = OpenBenchDisplay(sixteen ? 16 : 32, kWidth, kHeight);
    Image* screen = display->ScreenImage();
    screen->FillRect(Rect(0, 0, kWidth, kHeight), Color(40, 40, 40), 0);
    const Rect all(0, 0, kWidth, kHeight), small(0, 0, kSmallW, kSmallH);
    // All four pictures are made whatever the draw, before the loop, so their cost is not timed.
    auto background = Make(Picture(kWidth, kHeight, false), kWidth, kHeight);
    auto opaque = Make(Picture(kSmallW, kSmallH, false), kSmallW, kSmallH);
    auto translucent = Make(Picture(kSmallW, kSmallH, true), kSmallW, kSmallH);
    auto turned = Make(Disc(kTurned), kTurned, kTurned);
    for (auto _ : state) {
        switch (draw) {
            case Draw::Copy: screen->Blit(background.get(), 0, 0, all, Color::White, 0); break;
            case Draw::QuickOpaque:
                // The last argument chooses the sampling: true here for the quick stretch, false
                // in the Smooth case.
                screen->BlitStretched(opaque.get(), all, small, all, Color::White, 0, true);
                break;
            case Draw::QuickAlpha:
                screen->BlitStretched(translucent.get(), all, small, all, Color::White, 0, true);
                break;
            case Draw::Smooth:
                screen->BlitStretched(opaque.get(), all, small, all, Color::White, 0, false);
                break;
            case Draw::Rotated:
                // (800 - 128) / 2 = 336 and (600 - 128) / 2 = 236 put the disc in the middle of
                // the screen, turning about its own centre at (64, 64).
                screen->BlitRotated(turned.get(), 336, 236, Rect(0, 0, kTurned, kTurned), all, Color::White,
                                    0, kAngle, kTurned / 2, kTurned / 2);
                break;
            case Draw::Placed:
                // One iteration draws all 24 discs, so the reported time is for the whole board
                // and not for one disc.
                for (int i = 0; i < kPlacedColumns * kPlacedRows; ++i)
                    screen->BlitF(turned.get(), PlacedX(i), PlacedY(i), Rect(0, 0, kTurned, kTurned), all,
                                  Color::White, 0);
                break;
            case Draw::PlacedByTurning:
                // The same discs at the same places with an angle of zero: the difference from
                // Placed is the cost of going through the rotated draw.
                for (int i = 0; i < kPlacedColumns * kPlacedRows; ++i)
                    screen->BlitRotated(turned.get(), PlacedX(i), PlacedY(i), Rect(0, 0, kTurned, kTurned),
                                        all, Color::White, 0, 0.0, 0.0f, 0.0f);
                break;
        }
    }
}

// pixman's a8r8g8b8 expects colours already multiplied by alpha, while Ours is given the plain
// pixels. Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100. Alpha 255 leaves
// a colour unchanged and alpha 0 clears it.
uint32_t Premultiplied(uint32_t p) {
    const uint32_t a = p >> 24;
    auto c = [a](uint32_t v) { return (v * a + 127) / 255; };
    return (a << 24) | (c((p >> 16) & 0xFF) << 16) | (c((p >> 8) & 0xFF) << 8) | c(p & 0xFF);
}

void Pixman(benchmark::State& state, bool sixteen, Draw draw) {
    // 0x28 is 40, the grey Ours fills its screen with, when read at 32 bits. At 16 bits the rows
    // are 1600 bytes and only the first half of the buffer is used.
    std::vector<uint32_t> dest(size_t(kWidth) * kHeight, 0xFF282828);
    pixman_image_t* dst = pixman_image_create_bits(sixteen ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, kWidth, kHeight,
                                                   dest.data(), kWidth * (sixteen ? 2 : 4));
    int w = kSmallW, h = kSmallH;
    std::vector<uint32_t> pixels;
    if (draw == Draw::Copy) {
        w = kWidth;
        h = kHeight;
        pixels = Picture(w, h, false);
    } else if (draw == Draw::Rotated) {
        w = h = kTurned;
        pixels = Disc(kTurned);
    } else {
        pixels = Picture(w, h, draw == Draw::QuickAlpha);
    }
    for (uint32_t& p : pixels) p = Premultiplied(p);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, pixels.data(), w * 4);
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    if (draw == Draw::Rotated) {
        // Destination pixel -> source: about the screen's centre, turned back, onto the texture.
        pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(-400), pixman_int_to_fixed(-300));
        // The steps apply in call order, so the turn must sit between the two moves: screen point
        // (400, 300) becomes (0, 0), stays there through the turn, and ends at the disc's centre
        // (64, 64).
        pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(kAngle)),
                                pixman_double_to_fixed(std::sin(kAngle)));
        pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(kTurned / 2),
                                   pixman_int_to_fixed(kTurned / 2));
    } else if (draw != Draw::Copy) {
        // The scale goes from screen to picture, hence below 1: 256 / 800 = 0.32, so the last
        // column's centre, 799.5, reads at about 255.8, still inside the picture.
        pixman_transform_init_scale(&t, pixman_double_to_fixed(double(w) / kWidth),
                                    pixman_double_to_fixed(double(h) / kHeight));
    }
    pixman_image_set_transform(src, &t);
    const bool bilinear = draw == Draw::Smooth || draw == Draw::Rotated;
    pixman_image_set_filter(src, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    // Only the ramp and the disc carry alpha; the other pictures are opaque and can simply replace
    // the destination.
    const bool over = draw == Draw::QuickAlpha || draw == Draw::Rotated;
    const pixman_op_t op = over ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
    // The rotated disc's bounding box; the rest the whole screen.
    const int x0 = draw == Draw::Rotated ? 310 : 0, y0 = draw == Draw::Rotated ? 210 : 0;
    // The turned square reaches 64 * (cos 0.5 + sin 0.5) = 86.8 pixels from the centre, so 180 x
    // 180 from (310, 210) holds it with about 3 to spare. These numbers are worked out by hand for
    // kTurned and kAngle and must change with them.
    const int cw = draw == Draw::Rotated ? 180 : kWidth, ch = draw == Draw::Rotated ? 180 : kHeight;
    for (auto _ : state) pixman_image_composite32(op, src, nullptr, dst, x0, y0, 0, 0, x0, y0, cw, ch);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

// Gives names such as Ours/Copy565 and Pixman/Copy565, which main puts together again to find the
// pairs. Both sides need the same unit, since the reporter divides times already expressed in it.
#define BOTH(name, draw)                                                             \
    BENCHMARK_CAPTURE(Ours, name##565, true, draw)->Unit(benchmark::kMicrosecond);   \
    BENCHMARK_CAPTURE(Pixman, name##565, true, draw)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_CAPTURE(Ours, name##888, false, draw)->Unit(benchmark::kMicrosecond);  \
    BENCHMARK_CAPTURE(Pixman, name##888, false, draw)->Unit(benchmark::kMicrosecond)

BOTH(Copy, Draw::Copy);
BOTH(QuickOpaque, Draw::QuickOpaque);
BOTH(QuickAlpha, Draw::QuickAlpha);
BOTH(Smooth, Draw::Smooth);
BOTH(Rotated, Draw::Rotated);
// These have no pixman side and so no line among the ratios; compare Placed with PlacedByTurning
// in the ordinary table.
BENCHMARK_CAPTURE(Ours, Placed565, true, Draw::Placed)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Ours, PlacedByTurning565, true, Draw::PlacedByTurning)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Ours, Placed888, false, Draw::Placed)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Ours, PlacedByTurning888, false, Draw::PlacedByTurning)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<std::pair<std::string, std::string>> pairs;
    // The list must match the BOTH lines above: PrintRatios silently passes over a pair when
    // either name did not run, so a misspelt or forgotten draw merely goes missing.
    for (const char* draw : {"Copy", "QuickOpaque", "QuickAlpha", "Smooth", "Rotated"})
        for (const char* depth : {"565", "888"})
            pairs.emplace_back(std::string("Ours/") + draw + depth, std::string("Pixman/") + draw + depth);
    // Ours over the peer's, the other way round from the table in raster.cpp: 80 against 100
    // microseconds prints 0.80, and lower is better.
    reporter.PrintRatios("surface drawing, ours / pixman, CPU time (1.0 or less: as fast or faster)", pairs);
    benchmark::Shutdown();
    return 0;
}
