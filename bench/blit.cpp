// The memory-image blitters on an 800 x 600 screen, beside pixman drawing the same pictures.
// Prints our time divided by pixman's for each pair after the run.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/graphics/MemoryImage.h"
#include "ratio_reporter.h"

using namespace Plinth;

namespace {

constexpr int kScreenW = 800, kScreenH = 600, kSprite = 64, kSprites = 500;

// A disc with a soft two-pixel rim: clear corners, an opaque middle, partial edges.
std::vector<uint32_t> SpritePixels(uint32_t rgb) {
    std::vector<uint32_t> p(kSprite * kSprite);
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x) {
            // 31.5 is the middle of pixels 0 to 63, so the disc is symmetrical.
            const double d = std::hypot(x - 31.5, y - 31.5);
            // Opaque up to a distance of 29 and clear from 31 on; a distance of 30 gives 0.5,
            // stored as alpha 127.
            const double a = std::clamp((31.0 - d) / 2.0, 0.0, 1.0);
            p[size_t(y * kSprite + x)] = (uint32_t(a * 255) << 24) | rgb;
        }
    return p;
}

// An opaque picture: red follows x, green follows y, and x ^ y in blue makes neighbouring pixels
// differ, so that it is not just a smooth gradient.
std::vector<uint32_t> Picture(int w, int h) {
    std::vector<uint32_t> p(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[size_t(y * w + x)] = 0xFF000000u | uint32_t((x * 255 / w) << 16) |
                                   uint32_t((y * 255 / h) << 8) | uint32_t((x ^ y) & 0xFF);
    return p;
}

// Rounds to the nearest value: alpha 127 on a channel of 64 gives (8128 + 127) / 255 = 32, where
// plain division would give 31.
uint32_t Premultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    auto c = [a](uint32_t v) { return (v * a + 127) / 255; };
    return (a << 24) | (c((p >> 16) & 0xFF) << 16) | (c((p >> 8) & 0xFF) << 8) | c(p & 0xFF);
}

struct Fixture {
    MemoryImage screen{nullptr};
    MemoryImage full{nullptr}, small{nullptr}, rotated{nullptr};
    std::vector<std::unique_ptr<MemoryImage>> sprites;
    std::vector<std::pair<int, int>> positions;

    // pixman's side: premultiplied copies of the same pictures.
    std::vector<uint32_t> pxScreenBits;
    // The pixman images point into the inner vectors. Growing the outer vector moves those vectors
    // but leaves their pixel storage where it is, so images made earlier stay valid. An inner
    // vector must not be resized once it is wrapped.
    std::vector<std::vector<uint32_t>> pxBits;
    pixman_image_t* pxScreen = nullptr;
    pixman_image_t* pxFull = nullptr;
    pixman_image_t* pxSmall = nullptr;
    pixman_image_t* pxRotated = nullptr;
    std::vector<pixman_image_t*> pxSprites;
    pixman_image_t* pxTint = nullptr;

    // Stores a premultiplied copy of the straight-alpha pixels in pxBits and makes an image over
    // it. pixman neither copies nor owns bits handed to it, which is why the fixture has to keep
    // them.
    pixman_image_t* Wrap(const std::vector<uint32_t>& straight, int w, int h) {
        pxBits.emplace_back(straight.size());
        for (size_t i = 0; i < straight.size(); ++i) pxBits.back()[i] = Premultiply(straight[i]);
        return pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, pxBits.back().data(), w * 4);
    }

    Fixture() {
        const auto screenPixels = Picture(kScreenW, kScreenH);
        screen.SetPixels(screenPixels.data(), kScreenW, kScreenH, true);
        screen.SetAlphaFlags(false, false);
        full.SetPixels(screenPixels.data(), kScreenW, kScreenH, true);
        const auto smallPixels = Picture(256, 192);
        small.SetPixels(smallPixels.data(), 256, 192, true);
        const auto rotPixels = SpritePixels(0x40A0E0);
        // The 64 x 64 disc doubled by repeating pixels: (5, 7) in the large picture takes (2, 3)
        // of the small one.
        std::vector<uint32_t> rot128(128 * 128);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                rot128[size_t(y * 128 + x)] = rotPixels[size_t((y / 2) * 64 + x / 2)];
        rotated.SetPixels(rot128.data(), 128, 128, true);
        const uint32_t colours[] = {0xFF4020, 0x20FF40, 0x4020FF, 0xFFFF80};
        // A fixed seed gives the same places on every run; the unsigned multiplication wraps by
        // definition. The shift drops the lowest bits, which repeat after few steps in such a
        // generator. The remainders keep x below 736 and y below 536, so each sprite lies wholly
        // on the screen and no clipping is measured.
        uint32_t seed = 12345;
        for (int i = 0; i < kSprites; ++i) {
            seed = seed * 1103515245 + 12345;
            const int x = int((seed >> 8) % (kScreenW - kSprite));
            seed = seed * 1103515245 + 12345;
            const int y = int((seed >> 8) % (kScreenH - kSprite));
            positions.emplace_back(x, y);
        }
        for (uint32_t c : colours) {
            sprites.push_back(std::make_unique<MemoryImage>(nullptr));
            const auto p = SpritePixels(c);
            sprites.back()->SetPixels(p.data(), kSprite, kSprite, true);
            // Asked for during set-up, outside the timed loops.
            sprites.back()->GetAlphaRuns();
            pxSprites.push_back(Wrap(p, kSprite, kSprite));
        }
        // Copied without premultiplying because the picture is opaque. It is separate from the
        // memory image's screen, so neither side draws over the other's pixels.
        pxScreenBits = screenPixels;
        pxScreen =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, kScreenW, kScreenH, pxScreenBits.data(), kScreenW * 4);
        pxFull = Wrap(screenPixels, kScreenW, kScreenH);
        pxSmall = Wrap(smallPixels, 256, 192);
        pxRotated = Wrap(rot128, 128, 128);
        // The tint as a per-channel mask: pixman's nearest form of a colour multiplier.
        const pixman_color_t tint = {0xFFFF, 0x8080, 0x4040, 0xFFFF};
        // The same tint as Ours_SpritesTinted uses: 0x8080 and 0x4040 are 128 and 64 widened to 16
        // bits.
        pxTint = pixman_image_create_solid_fill(&tint);
        // Makes each channel of the mask multiply its own colour channel. Otherwise only the
        // mask's alpha would count, and as that is full the tint would have no effect.
        pixman_image_set_component_alpha(pxTint, 1);
    }
};

// Built on the first call, which each case makes before its timed loop, and shared by all cases
// from then on. The screens keep what earlier cases drew, and a case that changes the state of a
// shared image has to put it back if another case relies on it.
Fixture& F() {
    static Fixture f;
    return f;
}

void Ours_FullScreenCopy(benchmark::State& state) {
    auto& f = F();
    for (auto _ : state) f.screen.Blit(&f.full, 0, 0, Rect(0, 0, kScreenW, kScreenH), Color::White, 0);
}
// The source has alpha 255 everywhere, so OVER leaves the same pixels as a plain copy.
void Pixman_FullScreenCopy(benchmark::State& state) {
    auto& f = F();
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, f.pxFull, nullptr, f.pxScreen, 0, 0, 0, 0, 0, 0, kScreenW,
                                 kScreenH);
}

// Goes through the four coloured discs in turn while stepping through the positions. PixmanSprites
// pairs discs and positions in the same way, so both sides draw the same sequence with the same
// overlaps.
void OursSprites(benchmark::State& state, int mode, const Color& tint) {
    auto& f = F();
    for (auto _ : state)
        for (int i = 0; i < kSprites; ++i)
            f.screen.Blit(f.sprites[size_t(i) % f.sprites.size()].get(), f.positions[size_t(i)].first,
                          f.positions[size_t(i)].second, Rect(0, 0, kSprite, kSprite), tint, mode);
    state.SetItemsProcessed(state.iterations() * kSprites);
}
void PixmanSprites(benchmark::State& state, pixman_op_t op, bool tinted) {
    auto& f = F();
    for (auto _ : state)
        for (int i = 0; i < kSprites; ++i)
            pixman_image_composite32(
                op, f.pxSprites[size_t(i) % f.pxSprites.size()], tinted ? f.pxTint : nullptr, f.pxScreen, 0,
                0, 0, 0, f.positions[size_t(i)].first, f.positions[size_t(i)].second, kSprite, kSprite);
    state.SetItemsProcessed(state.iterations() * kSprites);
}
void Ours_Sprites(benchmark::State& s) { OursSprites(s, 0, Color::White); }
void Pixman_Sprites(benchmark::State& s) { PixmanSprites(s, PIXMAN_OP_OVER, false); }
void Ours_SpritesAdditive(benchmark::State& s) { OursSprites(s, 1, Color::White); }
// Nothing clears the screen between iterations, so the sums build up until channels stop at 255.
void Pixman_SpritesAdditive(benchmark::State& s) { PixmanSprites(s, PIXMAN_OP_ADD, false); }
void Ours_SpritesTinted(benchmark::State& s) { OursSprites(s, 0, Color(255, 128, 64, 255)); }
void Pixman_SpritesTinted(benchmark::State& s) { PixmanSprites(s, PIXMAN_OP_OVER, true); }

// pixman scaling `src` (sw x sh) to dw x dh over the screen, bilinear or with its box filter.
void PixmanScaled(benchmark::State& state, pixman_image_t* src, int sw, int sh, int dw, int dh,
                  bool box = false) {
    auto& f = F();
    pixman_transform_t t;
    // pixman's transform leads from destination to source, so the factor is source size over
    // destination size: 256 / 800 = 0.32 when enlarging to the screen's width, 800 / 200 = 4 when
    // shrinking.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(sw) / dw),
                                pixman_double_to_fixed(double(sh) / dh));
    pixman_image_set_transform(src, &t);
    if (box) {
        // The separable filter gets its kernel from the same two factors, so it widens as the
        // picture shrinks and takes in the source pixels that bilinear would pass over.
        int n = 0;
        pixman_fixed_t* params = pixman_filter_create_separable_convolution(
            &n, pixman_double_to_fixed(double(sw) / dw), pixman_double_to_fixed(double(sh) / dh),
            PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 1, 1);
        pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
        // pixman_image_set_filter keeps its own copy of the parameters.
        free(params);
    } else {
        // Bilinear reads four neighbours for each destination pixel whatever the scale. For 200 x
        // 150 that is at most 120000 of the 480000 source pixels, so shrinking this way does less
        // work than the box filter.
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    }
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, f.pxScreen, 0, 0, 0, 0, 0, 0, dw, dh);
    // The source belongs to the shared fixture: Pixman_FullScreenCopy draws the same pxFull and
    // would come out scaled if the transform stayed.
    pixman_image_set_transform(src, nullptr);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
}
void Ours_StretchUp(benchmark::State& state) {
    auto& f = F();
    for (auto _ : state)
        f.screen.BlitStretched(&f.small, Rect(0, 0, kScreenW, kScreenH), Rect(0, 0, 256, 192),
                               Rect(0, 0, kScreenW, kScreenH), Color::White, 0, false);
}
void Pixman_StretchUp(benchmark::State& state) {
    PixmanScaled(state, F().pxSmall, 256, 192, kScreenW, kScreenH);
}
// Shrinks by exactly 4 in both directions. This one result is set against pixman's bilinear and
// box versions.
void Ours_StretchDown(benchmark::State& state) {
    auto& f = F();
    for (auto _ : state)
        f.screen.BlitStretched(&f.full, Rect(0, 0, 200, 150), Rect(0, 0, kScreenW, kScreenH),
                               Rect(0, 0, kScreenW, kScreenH), Color::White, 0, false);
}
void Pixman_StretchDown(benchmark::State& state) {
    PixmanScaled(state, F().pxFull, kScreenW, kScreenH, 200, 150);
}
void Pixman_StretchDownBox(benchmark::State& state) {
    PixmanScaled(state, F().pxFull, kScreenW, kScreenH, 200, 150, true);
}

constexpr double kAngle = 0.5;
// The picture's corner at (336, 236) plus the turning point (64, 64) puts the centre at (400,
// 300), the point PixmanRotated turns about.
void Ours_Rotated(benchmark::State& state) {
    auto& f = F();
    for (auto _ : state)
        f.screen.BlitRotated(&f.rotated, 336, 236, Rect(0, 0, 128, 128), Rect(0, 0, kScreenW, kScreenH),
                             Color::White, 0, kAngle, 64, 64);
}
void PixmanRotated(benchmark::State& state, pixman_filter_t filter) {
    auto& f = F();
    // Destination pixel -> source: translate to the centre, rotate back, translate to the texture.
    pixman_transform_t t;
    // Each call adds a step after those before it, so their order matters: screen point (400, 300)
    // goes to (0, 0), stays there through the rotation and ends at (64, 64), the middle of the
    // texture.
    pixman_transform_init_identity(&t);
    pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(-400), pixman_int_to_fixed(-300));
    pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(kAngle)),
                            pixman_double_to_fixed(std::sin(kAngle)));
    pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(64), pixman_int_to_fixed(64));
    pixman_image_set_transform(f.pxRotated, &t);
    pixman_image_set_filter(f.pxRotated, filter, nullptr, 0);
    // The 180 x 180 square around (400, 300) holds the turned picture: at 0.5 radians it reaches
    // 64 * (cos + sin), about 87 pixels, each way. Near 45 degrees it would reach 90.5, so a new
    // kAngle may need a larger square. The source offset equals the destination offset because the
    // transform starts from screen coordinates.
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, f.pxRotated, nullptr, f.pxScreen, 310, 210, 0, 0, 310, 210,
                                 180, 180);
    // The filter can stay as it is, since every call sets it and no other case draws this image.
    pixman_image_set_transform(f.pxRotated, nullptr);
}
void Pixman_RotatedNearest(benchmark::State& s) { PixmanRotated(s, PIXMAN_FILTER_NEAREST); }
void Pixman_RotatedBilinear(benchmark::State& s) { PixmanRotated(s, PIXMAN_FILTER_BILINEAR); }

// The function names are also the report names, which the pairs in main repeat as strings; rename
// both together.
BENCHMARK(Ours_FullScreenCopy)->Apply(SteadyRuns);
BENCHMARK(Pixman_FullScreenCopy)->Apply(SteadyRuns);
BENCHMARK(Ours_Sprites)->Apply(SteadyRuns);
BENCHMARK(Pixman_Sprites)->Apply(SteadyRuns);
BENCHMARK(Ours_SpritesAdditive)->Apply(SteadyRuns);
BENCHMARK(Pixman_SpritesAdditive)->Apply(SteadyRuns);
BENCHMARK(Ours_SpritesTinted)->Apply(SteadyRuns);
BENCHMARK(Pixman_SpritesTinted)->Apply(SteadyRuns);
BENCHMARK(Ours_StretchUp)->Apply(SteadyRuns);
BENCHMARK(Pixman_StretchUp)->Apply(SteadyRuns);
BENCHMARK(Ours_StretchDown)->Apply(SteadyRuns);
BENCHMARK(Pixman_StretchDown)->Apply(SteadyRuns);
BENCHMARK(Pixman_StretchDownBox)->Apply(SteadyRuns);
BENCHMARK(Ours_Rotated)->Apply(SteadyRuns);
BENCHMARK(Pixman_RotatedNearest)->Apply(SteadyRuns);
BENCHMARK(Pixman_RotatedBilinear)->Apply(SteadyRuns);

}  // namespace

int main(int argc, char** argv) {
    auto args = TakingTurns(argc, argv);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Our stretch down and our rotation each appear twice, because one result is compared with two
    // pixman filters.
    reporter.PrintRatios("ours / pixman, CPU time (1.0 or less: as fast or faster)",
                         {
                             {"Ours_FullScreenCopy", "Pixman_FullScreenCopy"},
                             {"Ours_Sprites", "Pixman_Sprites"},
                             {"Ours_SpritesAdditive", "Pixman_SpritesAdditive"},
                             {"Ours_SpritesTinted", "Pixman_SpritesTinted"},
                             {"Ours_StretchUp", "Pixman_StretchUp"},
                             {"Ours_StretchDown", "Pixman_StretchDown"},
                             {"Ours_StretchDown", "Pixman_StretchDownBox"},
                             {"Ours_Rotated", "Pixman_RotatedNearest"},
                             {"Ours_Rotated", "Pixman_RotatedBilinear"},
                         });
    benchmark::Shutdown();
    return 0;
}
