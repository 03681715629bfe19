// The display's costs on an 800 x 600 picture: presenting a frame, and a scene of 500 partly
// transparent 64 x 64 sprites drawn onto the screen surface in 565 and X8R8G8B8, beside pixman
// compositing the same sprites onto the same formats.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <memory>
#include <vector>

#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "bench_display.h"
#include "bench_scene.h"
#include "platform/ddraw/present.h"
#include "ratio_reporter.h"

namespace {

using namespace Plinth;

using namespace benchscene;

struct Screen {
    std::unique_ptr<DDInterface> display;
    // The display is opened and its screen filled with grey here, before a benchmark's timed loop
    // begins, so neither cost is counted. The display must outlive the Image pointers taken from
    // ScreenImage().
    explicit Screen(bool sixteen) {
        display = OpenBenchDisplay(sixteen ? 16 : 32, kWidth, kHeight);
        display->ScreenImage()->FillRect(Rect(0, 0, kWidth, kHeight), Color(40, 40, 40), 0);
    }
};

void Present(benchmark::State& state, bool sixteen) {
    Screen screen(sixteen);
    for (auto _ : state) benchmark::DoNotOptimize(screen.display->PresentFrame());
    state.SetItemsProcessed(state.iterations());
}

// mode 0 normal, 1 additive, 2 tinted normal.
void Sprites(benchmark::State& state, bool sixteen, int mode) {
    Screen screen(sixteen);
    MemoryImage sprite(nullptr);
    const auto pixels = SpritePixels();
    sprite.SetPixels(pixels.data(), kSprite, kSprite, true);
    const auto at = Positions();
    Image* target = screen.display->ScreenImage();
    // Modes 0 and 1 pass plain white. Mode 2 passes a colour whose last component, 180, is also
    // the strength of the mask in PixmanSprites.
    const Color tint = mode == 2 ? Color(255, 200, 120, 180) : Color::White;
    // The screen is not refilled between rounds: each round draws over the result of the one
    // before, as the pixman loop does.
    for (auto _ : state)
        for (const auto& [x, y] : at)
            target->Blit(&sprite, x, y, Rect(0, 0, kSprite, kSprite), tint, mode == 1 ? 1 : 0);
    state.SetItemsProcessed(state.iterations() * kSprites);
}

void PixmanSprites(benchmark::State& state, bool sixteen, int mode) {
    // One 32-bit word per pixel is enough for both formats; 565 uses only the first half. pixman
    // draws straight into this memory, so the vector must outlive dst.
    std::vector<uint32_t> dest(size_t(kWidth) * kHeight, 0xFF282828);
    // The stride is in bytes and must be a multiple of 4: 1600 for 565, 3200 for 32 bits.
    pixman_image_t* dst = pixman_image_create_bits(sixteen ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, kWidth, kHeight,
                                                   dest.data(), kWidth * (sixteen ? 2 : 4));
    auto pixels = SpritePixels();
    // pixman works on premultiplied colour.
    for (uint32_t& p : pixels) {
        const uint32_t a = p >> 24;
        // Each colour channel is scaled by alpha / 255, rounding down, and alpha stays: 0x80FF4000
        // has a = 128, so red 255 becomes 128, green 64 becomes 32, and the result is 0x80802000.
        p = (a << 24) | ((((p >> 16) & 0xFF) * a / 255) << 16) | ((((p >> 8) & 0xFF) * a / 255) << 8) |
            ((p & 0xFF) * a / 255);
    }
    // src refers to the vector's memory without copying it, so pixels must be converted before the
    // loop and stay unresized until src is released.
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite, pixels.data(), kSprite * 4);
    // 0xB4B4 is 180 widened to 16 bits (180 * 257). Without component alpha, only the mask's alpha
    // counts: it scales the sprite by 180 / 255, about 0.71, and leaves its hue alone.
    pixman_color_t maskColour{0xB4B4, 0xB4B4, 0xB4B4, 0xB4B4};
    pixman_image_t* mask = mode == 2 ? pixman_image_create_solid_fill(&maskColour) : nullptr;
    const auto at = Positions();
    const pixman_op_t op = mode == 1 ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
    for (auto _ : state)
        for (const auto& [x, y] : at)
            pixman_image_composite32(op, src, mask, dst, 0, 0, 0, 0, x, y, kSprite, kSprite);
    state.SetItemsProcessed(state.iterations() * kSprites);
    // Only mode 2 creates a mask, and pixman_image_unref does not accept null.
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

BENCHMARK_CAPTURE(Present, 565, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Present, 888, false)->Unit(benchmark::kMicrosecond);
// The function and case name form the reported name, here "Sprites/565_normal". The pairs in main
// repeat these names as text, so a rename must be made in both places.
BENCHMARK_CAPTURE(Sprites, 565_normal, true, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PixmanSprites, 565_over, true, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Sprites, 888_normal, false, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PixmanSprites, 888_over, false, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Sprites, 565_additive, true, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PixmanSprites, 565_add, true, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Sprites, 888_additive, false, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PixmanSprites, 888_add, false, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Sprites, 565_tinted, true, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PixmanSprites, 565_over_mask, true, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Sprites, 888_tinted, false, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PixmanSprites, 888_over_mask, false, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Initialize takes the library's own flags out of argv, so a filter or repetition count
    // applies to the run below.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratios need the finished run's times. In each pair ours comes first: 300 us against
    // pixman's 400 us gives 0.75.
    reporter.PrintRatios("sprites, ours / pixman, CPU time (1.0 or less: as fast or faster)",
                         {
                             {"Sprites/565_normal", "PixmanSprites/565_over"},
                             {"Sprites/888_normal", "PixmanSprites/888_over"},
                             {"Sprites/565_additive", "PixmanSprites/565_add"},
                             {"Sprites/888_additive", "PixmanSprites/888_add"},
                             {"Sprites/565_tinted", "PixmanSprites/565_over_mask"},
                             {"Sprites/888_tinted", "PixmanSprites/888_over_mask"},
                         });
    benchmark::Shutdown();
    return 0;
}
