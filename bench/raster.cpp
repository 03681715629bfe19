// Software triangle rasteriser throughput on an 800 x 600 destination, beside pixman's
// transformed composite and SDL2's software geometry renderer doing the same draw.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "case_failures.h"
#include "engine/raster/Rasterizer.h"
#include "ratio_reporter.h"

namespace {

using namespace Plinth;

constexpr int kWidth = 800, kHeight = 600, kTex = 256;
constexpr double kAngle = 30.0 * 3.14159265358979323846 / 180.0, kScale = 1.5;
// 256 * 256 * 1.5 * 1.5 = 147456 pixels, the turned square's area. It stands for the pixels really
// drawn only while the square fits the destination: its corners reach 262.3 pixels from the
// centre, within the 300 to the top and bottom. A larger kTex or kScale would get clipped and
// overstate every rate built on this.
constexpr double kCoveredPixels = kTex * kTex * kScale * kScale;

// One pixel layout as each of the three libraries names it; `code`, `pixman` and `sdl` in a row
// must mean the same layout, or the sides would be timed on different work. `name` becomes part of
// the benchmark names.
struct Format {
    const char* name;
    int code;
    int bytes;
    pixman_format_code_t pixman;
    Uint32 sdl;
};
const Format kFormats[] = {{"8888", RASTER_FORMAT_8888, 4, PIXMAN_a8r8g8b8, SDL_PIXELFORMAT_ARGB8888},
                           {"888", RASTER_FORMAT_888, 4, PIXMAN_x8r8g8b8, SDL_PIXELFORMAT_RGB888},
                           {"565", RASTER_FORMAT_565, 2, PIXMAN_r5g6b5, SDL_PIXELFORMAT_RGB565}};

std::vector<uint32_t> MakeTexture(bool translucent) {
    std::vector<uint32_t> t(kTex * kTex);
    // The fixed seed gives the same texels on every call, so the three sides of a comparison, and
    // separate runs, draw the same picture.
    std::mt19937 rng(1);
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x) {
            // With kTex at 256, x ^ y takes each value from 0 to 255 once in every row, so the
            // blending cases meet clear, partial and opaque texels mixed together. At x = 5, y = 3
            // the alpha is 6.
            const uint32_t a = translucent ? ((x ^ y) & 0xFF) : 0xFF;
            const uint32_t c = rng() & 0xFFFFFF;
            // Premultiplied for pixman and SDL alike would change nothing in the timing.
            t[y * kTex + x] = (a << 24) | c;
        }
    return t;
}

// An opaque dark grey picture (0xFF404040 in the 32-bit formats), or a translucent one.
struct Dest {
    std::vector<uint8_t> pixels;
    int pitch;
    explicit Dest(const Format& f, bool translucent = false)
        : pixels(static_cast<size_t>(kWidth) * kHeight * f.bytes, 0x40), pitch(kWidth * f.bytes) {
        // Every byte starts as 0x40, alpha included. On a little-endian machine the alpha is byte
        // 3 of each 32-bit pixel, so raising it gives 0xFF404040; a translucent picture keeps
        // 0x40404040. The 16-bit format has no alpha to raise.
        if (f.bytes == 4 && !translucent)
            for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xFF;
    }
};

// The four corners of the texture turned 30 degrees and scaled 1.5 about the destination centre.
std::vector<ClipVertex> TransformedQuad() {
    std::vector<ClipVertex> v;
    const double c = std::cos(kAngle) * kScale, s = std::sin(kAngle) * kScale;
    // Strip order, not the order around the square: the triangles are 0,1,2 and 1,2,3, sharing the
    // diagonal from corner 1 to corner 2. Listing the corners around the edge would draw
    // overlapping triangles and leave part of the square empty.
    const double corner[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto& k : corner) {
        const double x = (k[0] - 0.5) * kTex, y = (k[1] - 0.5) * kTex;
        // Corner (0, 0) starts at (-128, -128) from the centre; with c = 1.299 and s = 0.75 it
        // lands at (329.7, 37.7). The texture coordinates stay 0 to 1, which is also what SDL's
        // vertices take in TransformedSdl.
        v.push_back(ClipVertex{static_cast<float>(kWidth / 2 + c * x - s * y),
                               static_cast<float>(kHeight / 2 + s * x + c * y), static_cast<float>(k[0]),
                               static_cast<float>(k[1]), 0xFFFFFFFF});
    }
    return v;
}

constexpr RasterTint kWhite{255, 255, 255, 255};
constexpr RasterRect kClip{0, 0, kWidth, kHeight};

void Transformed(benchmark::State& state, const Format& f, bool smooth, bool blend,
                 bool translucentDest = false) {
    // Each case that calls RasterizeStrip does this for itself, outside the timed loop, since a
    // filter on the command line may run any case alone.
    InitSpanFillerTable();
    const auto texels = MakeTexture(blend);
    // The last field follows `blend`, just as MakeTexture's alpha does, so the texture is marked
    // translucent exactly when its texels are.
    const RasterTexture tex{texels.data(), kTex, kTex, false, blend};
    // Over a translucent destination every composite divides by the result's alpha.
    Dest d(f, translucentDest);
    const auto quad = TransformedQuad();
    for (auto _ : state) {
        RasterizeStrip(quad.data(), 4, &tex, kWhite, kClip, d.pixels.data(), d.pitch, f.code, smooth, false);
        benchmark::ClobberMemory();
    }
    // The total over all iterations, which kIsRate divides by the measured time: 1000 iterations
    // in 0.5 s are 147.456 million pixels, shown as about 295.
    state.counters["Mpix/s"] =
        benchmark::Counter(kCoveredPixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void TransformedPixman(benchmark::State& state, const Format& f, bool smooth, bool blend) {
    auto texels = MakeTexture(blend);
    // pixman works on the caller's memory without copying it, so `texels` and `d` must outlive
    // both images. The x8 format for the opaque case tells pixman that there is no alpha to read.
    pixman_image_t* src = pixman_image_create_bits(blend ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, kTex, kTex,
                                                   texels.data(), kTex * 4);
    Dest d(f);
    pixman_image_t* dst = pixman_image_create_bits(f.pixman, kWidth, kHeight,
                                                   reinterpret_cast<uint32_t*>(d.pixels.data()), d.pitch);
    // Destination to source: undo the turn and scale about the centre.
    pixman_f_transform ft;
    // Each call adds its step after the ones before, so the order matters: centre to the origin,
    // turn back, shrink, then origin to the texture's middle. Destination (400, 300) goes to (0,
    // 0) and ends at (128, 128); the corner (329.7, 37.7) found by TransformedQuad comes back to
    // (0, 0).
    pixman_f_transform_init_identity(&ft);
    pixman_f_transform_translate(&ft, nullptr, -kWidth / 2.0, -kHeight / 2.0);
    pixman_f_transform_rotate(&ft, nullptr, std::cos(-kAngle), std::sin(-kAngle));
    pixman_f_transform_scale(&ft, nullptr, 1 / kScale, 1 / kScale);
    pixman_f_transform_translate(&ft, nullptr, kTex / 2.0, kTex / 2.0);
    pixman_transform t;
    pixman_transform_from_pixman_f_transform(&t, &ft);
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, smooth ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    // Samples outside the texture read as transparent, so under OVER the parts of the bounding box
    // beyond the turned square leave the destination as it was.
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
    // The turned square's bounding box.
    const int half = static_cast<int>(std::ceil(kTex / 2.0 * kScale * (std::cos(kAngle) + std::sin(kAngle))));
    // 192 * (0.866 + 0.5) = 262.3 rounds up to 263, so the box starts at (137, 37) and is 526
    // pixels on a side.
    const int x0 = kWidth / 2 - half, y0 = kHeight / 2 - half;
    // Bilinear sampling mixes the transparent outside into the square's edge, so even an opaque
    // picture then has translucent pixels and is drawn with OVER. SRC is left for the nearest,
    // opaque case.
    const pixman_op_t op = (blend || smooth) ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
    for (auto _ : state) {
        // x0, y0 is given as the source position too, because the transform expects destination
        // coordinates; zeros there would shift the picture.
        pixman_image_composite32(op, src, nullptr, dst, x0, y0, 0, 0, x0, y0, 2 * half, 2 * half);
        benchmark::ClobberMemory();
    }
    // pixman visits all 276676 pixels of the box, but the rate counts the 147456 covered ones, as
    // for the other two sides, so the figures compare directly.
    state.counters["Mpix/s"] =
        benchmark::Counter(kCoveredPixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

void TransformedSdl(benchmark::State& state, const Format& f, bool smooth, bool blend) {
    auto texels = MakeTexture(blend);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, f.bytes * 8, f.sdl);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    // The surface uses `texels` in place, so the vector must live until SDL_FreeSurface(image).
    SDL_Surface* image =
        SDL_CreateRGBSurfaceWithFormatFrom(texels.data(), kTex, kTex, 32, kTex * 4, SDL_PIXELFORMAT_ARGB8888);
    // No texture can exist without a renderer, so the one test below catches a failure of either.
    SDL_Texture* texture = renderer ? SDL_CreateTextureFromSurface(renderer, image) : nullptr;
    if (!texture) {
        FailCase(state, SDL_GetError());
    } else {
        // The same choice as the pixman side's operator, so both peers blend in the same cases.
        SDL_SetTextureBlendMode(texture, (blend || smooth) ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        const auto quad = TransformedQuad();
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = SDL_Vertex{{quad[i].x, quad[i].y}, {255, 255, 255, 255}, {quad[i].u, quad[i].v}};
        // SDL_RenderGeometry takes separate triangles, not a strip: these are the strip's two
        // triangles written out.
        const int indices[6] = {0, 1, 2, 1, 3, 2};
        for (auto _ : state) {
            SDL_RenderGeometry(renderer, texture, v, 4, indices, 6);
            // SDL queues its render commands; without the flush the loop would mostly time the
            // queueing and leave the drawing for later.
            SDL_RenderFlush(renderer);
            benchmark::ClobberMemory();
        }
        state.counters["Mpix/s"] =
            benchmark::Counter(kCoveredPixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
    }
    // Texture before renderer and renderer before target: destroying a renderer also frees its
    // textures, and this one draws into the target's memory. SDL_FreeSurface accepts null, so a
    // failed creation needs no test.
    if (texture) SDL_DestroyTexture(texture);
    SDL_FreeSurface(image);
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

// 1000 small textured triangles, each its own call as a triangle blit makes them.
void SmallTriangles(benchmark::State& state, const Format& f) {
    InitSpanFillerTable();
    const auto texels = MakeTexture(false);
    const RasterTexture tex{texels.data(), kTex, kTex, false, false};
    Dest d(f);
    std::mt19937 rng(2);
    // The ranges keep every triangle inside the clip: x stays below 770 + 16 = 786 and y below 570
    // + 16 = 586. The case therefore times set-up and short spans, not clipping.
    std::uniform_real_distribution<float> px(10, kWidth - 30), py(10, kHeight - 30), size(4, 16), uv(0, 1);
    std::vector<ClipVertex> tris;
    for (int i = 0; i < 1000; ++i) {
        const float x = px(rng), y = py(rng);
        // Values in braces are evaluated left to right, so the random numbers are drawn in a fixed
        // order and the triangles repeat from run to run. Arguments in parentheses would not
        // promise that.
        tris.push_back({x, y, uv(rng), uv(rng), 0});
        tris.push_back({x + size(rng), y + size(rng) / 2, uv(rng), uv(rng), 0});
        tris.push_back({x + size(rng) / 3, y + size(rng), uv(rng), uv(rng), 0});
    }
    for (auto _ : state) {
        // Triangle i owns vertices 3i to 3i + 2. A single call with all 3000 would be read as one
        // strip and join neighbours into extra triangles.
        for (int i = 0; i < 1000; ++i)
            RasterizeStrip(&tris[3 * i], 3, &tex, kWhite, kClip, d.pixels.data(), d.pitch, f.code, false,
                           false);
        benchmark::ClobberMemory();
    }
    // Inverting the rate gives seconds per triangle, which the console prints with a prefix: 100
    // microseconds for an iteration of 1000 shows as 100n.
    state.counters["ns/triangle"] = benchmark::Counter(
        state.iterations() * 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A quad twice the clip's width and height, clipped on all four sides.
void OversizedQuad(benchmark::State& state, const Format& f, bool smooth) {
    InitSpanFillerTable();
    const auto texels = MakeTexture(false);
    const RasterTexture tex{texels.data(), kTex, kTex, false, false};
    Dest d(f);
    // The quad spans 1600 x 1200 about the clip's centre, so u and v run from 0.25 to 0.75 across
    // the visible part. A clipper that cut the corners without adjusting u and v would show the
    // whole texture instead.
    const std::vector<ClipVertex> quad = {
        {-400, -300, 0, 0, 0}, {1200, -300, 1, 0, 0}, {-400, 900, 0, 1, 0}, {1200, 900, 1, 1, 0}};
    for (auto _ : state) {
        RasterizeStrip(quad.data(), 4, &tex, kWhite, kClip, d.pixels.data(), d.pitch, f.code, smooth, false);
        benchmark::ClobberMemory();
    }
    // Only the clip's 480000 pixels count, not the quad's 1920000, since the rest is never drawn.
    state.counters["Mpix/s"] =
        benchmark::Counter(double(kWidth) * kHeight * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

// Untextured Gouraud triangles, opaque or translucent.
void Gouraud(benchmark::State& state, const Format& f, bool translucent) {
    InitSpanFillerTable();
    Dest d(f);
    std::mt19937 rng(3);
    auto rgb = [&rng] { return static_cast<uint32_t>(rng() & 0xFFFFFF); };
    // The largest x is 740 + 60 = 800 and the largest y 540 + 60 = 600, so nothing is clipped and
    // the summed area below is the area drawn.
    std::uniform_real_distribution<float> px(0, kWidth - 60), py(0, kHeight - 60), size(20, 60);
    std::vector<ClipVertex> tris;
    double area = 0;
    for (int i = 0; i < 1000; ++i) {
        const float x = px(rng), y = py(rng);
        const uint32_t alpha = translucent ? 0x80000000u : 0xFF000000u;
        ClipVertex a{x, y, 0, 0, alpha | rgb()};
        ClipVertex b{x + size(rng), y + size(rng) / 3, 0, 0, alpha | rgb()};
        ClipVertex c{x + size(rng) / 4, y + size(rng), 0, 0, alpha | rgb()};
        // Half the cross product of two edges; the absolute value is needed because the random
        // corners may turn either way. Corners (0,0), (40,10), (10,40) give (1600 - 100) / 2 =
        // 750. Overlapping triangles each count in full, as each is drawn in full.
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        tris.insert(tris.end(), {a, b, c});
    }
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            RasterizeStrip(&tris[3 * i], 3, nullptr, kWhite, kClip, d.pixels.data(), d.pitch, f.code, false,
                           true);
        benchmark::ClobberMemory();
    }
    state.counters["ns/triangle"] = benchmark::Counter(
        state.iterations() * 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["Mpix/s"] =
        benchmark::Counter(area * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

// Transformed draws: pixman's and SDL2's time over the rasteriser's (above 1: the rasteriser
// is faster), from the medians when run with repetitions.
void PrintRatios(const RatioReporter& reporter) {
    std::printf(
        "\nTransformed draw, CPU time of pixman and of SDL2 relative to the rasteriser "
        "(above 1: the rasteriser is faster)\n");
    for (const auto& [name, t] : reporter.Times()) {
        const auto at = name.rfind("/plinth");
        // Keeps names that begin with "Transformed/" and end in "/plinth" (7 characters); the
        // OverTranslucent cases have no peers and drop out here.
        // "Transformed/565/nearest/blend/plinth" leaves the base "Transformed/565/nearest/blend",
        // to which the peer's name is added.
        if (at == std::string::npos || name.rfind("Transformed/", 0) != 0 || at + 7 != name.size()) continue;
        const std::string base = name.substr(0, at);
        auto ratio = [&](const char* peer) {
            // Time is negative for a peer that did not run, for instance when filtered out, and
            // its column then shows 0.00x. Otherwise 600 against our 200 shows 3.00x.
            const double theirs = reporter.Time(base + "/" + peer);
            return theirs < 0 ? 0.0 : theirs / t;
        };
        std::printf("  %-36s pixman %5.2fx   sdl %5.2fx\n", base.c_str(), ratio("pixman"), ratio("sdl"));
    }
}

void Register() {
    for (const auto& f : kFormats) {
        for (bool smooth : {false, true})
            for (bool blend : {false, true}) {
                // PrintRatios takes these names apart again: a change to the prefix or to the
                // three endings must be made in both places.
                const std::string base = std::string("Transformed/") + f.name +
                                         (smooth ? "/bilinear" : "/nearest") + (blend ? "/blend" : "/opaque");
                benchmark::RegisterBenchmark((base + "/plinth").c_str(), Transformed, f, smooth, blend,
                                             false);
                benchmark::RegisterBenchmark((base + "/pixman").c_str(), TransformedPixman, f, smooth, blend);
                benchmark::RegisterBenchmark((base + "/sdl").c_str(), TransformedSdl, f, smooth, blend);
            }
        // Only this format stores alpha in the destination, so only here does a translucent
        // destination change the work.
        if (f.code == RASTER_FORMAT_8888)
            for (bool smooth : {false, true})
                benchmark::RegisterBenchmark((std::string("OverTranslucent/8888") +
                                              (smooth ? "/bilinear" : "/nearest") + "/blend/plinth")
                                                 .c_str(),
                                             Transformed, f, smooth, true, true);
        benchmark::RegisterBenchmark((std::string("SmallTriangles1000/") + f.name).c_str(), SmallTriangles,
                                     f);
        for (bool smooth : {false, true})
            benchmark::RegisterBenchmark(
                (std::string("QuadFourTimesClip/") + f.name + (smooth ? "/bilinear" : "/nearest")).c_str(),
                OversizedQuad, f, smooth);
        for (bool translucent : {false, true})
            benchmark::RegisterBenchmark(
                (std::string("Gouraud1000/") + f.name + (translucent ? "/translucent" : "/opaque")).c_str(),
                Gouraud, f, translucent);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Register();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    benchmark::Shutdown();
    return CasesExitStatus();
}
