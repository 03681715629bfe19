// A typical frame: an 800 x 600 background, 100 blended 64 x 64 sprites, 20 rotated bilinear
// sprites and 2000 glyph quads, into 565 and 32-bit targets, drawn three ways: through the
// software 3-D device with the vertex shapes the renderer sends (quads as strips, corners at
// x - 0.5), through the 2-D surface path (the screen image's blitters) and through pixman.
// The parts of the device's frame are also timed on their own. Prints each frame's time beside
// the others after the run.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "bench_display.h"
#include "platform/d3d/d3d.h"
#include "platform/ddraw/ddraw.h"
#include "run_failed.h"

namespace {

using platform::D3DTLVERTEX;

constexpr int kW = 800, kH = 600, kSprite = 64, kSprites = 100, kRotated = 20, kGlyphs = 2000;
// At 8 x 12 pixels a cell, the sheet holds 32 cells across and 21 whole rows, which fill 252 of
// its 256 lines.
constexpr int kSheet = 256, kGlyphW = 8, kGlyphH = 12;
constexpr uint32_t kGlyphTint = 0xFFFFE0C0u;

// A picture with no alpha, a disc with a soft rim and a sheet of soft-edged glyph-like marks.
std::vector<uint32_t> Background() {
    std::vector<uint32_t> p(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            p[size_t(y) * kW + x] = 0xFF000000u | uint32_t(x * 255 / kW) << 16 | uint32_t(y * 255 / kH) << 8 |
                                    uint32_t((x ^ y) & 0xFF);
    return p;
}

// Colours vary over the disc and wrap at 256, and clear pixels keep their colour too, as the alpha
// is straight.
std::vector<uint32_t> Disc(int size) {
    std::vector<uint32_t> p(size_t(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0);
            // The rim fades over about four pixels, 255 / 64. For size 64, a distance of 28 is
            // still opaque, 30 gives 128 and 32 or more is clear.
            const uint32_t a = uint32_t(std::clamp((size / 2.0 - d) * 64.0, 0.0, 255.0));
            p[size_t(y) * size + x] =
                (a << 24) | uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 5) & 0xFF) << 8 | 0x40;
        }
    return p;
}

std::vector<uint32_t> GlyphSheet() {
    std::vector<uint32_t> p(size_t(kSheet) * kSheet);
    for (int y = 0; y < kSheet; ++y)
        for (int x = 0; x < kSheet; ++x) {
            // Strokes of a glyph cell: clear, edge and solid texels as antialiased text has.
            const int cx = x % kGlyphW, cy = y % kGlyphH;
            // The first column and row of each cell are clear. Elsewhere, texel (9, 2) has cx 1,
            // cy 2 and cell column 1, a sum of 4, so it is solid; (10, 2) sums to 5 and gets (2 *
            // 2) % 3 * 90 = 90.
            const uint32_t a = (cx == 0 || cy == 0)                 ? 0
                               : ((cx + cy + x / kGlyphW) % 4 == 0) ? 255
                                                                    : ((cx * cy) % 3) * 90;
            // All texels are white, so the colour of the text comes from the tint alone.
            p[size_t(y) * kSheet + x] = (a << 24) | 0xFFFFFF;
        }
    return p;
}

struct Placement {
    int x, y;
};
// Positions come from the index alone, so all three drawing paths get the same scene without
// sharing a table. Sprite 20 lands at (740 % 736, 1060 % 536) = (4, 524). The remainders keep
// every sprite wholly on the screen.
Placement SpriteAt(int i) { return {(i * 37) % (kW - kSprite), (i * 53) % (kH - kSprite)}; }
// The margins leave room for turned corners. x stays within 100 to 699 and y within 100 to 499; a
// corner reaches at most 46 pixels from the centre, which is 32 further in, so no turned sprite is
// cut by the screen's edge.
Placement RotatedAt(int i) { return {100 + (i * 61) % 600, 100 + (i * 29) % 400}; }
// In radians, from 0.3 to 6.0: just under a full turn, with no sprite left upright.
float RotatedAngle(int i) { return 0.3f * float(i + 1); }
// A new line starts every 80 glyphs, but x wraps only after 88, so lines begin at different
// columns. The last line is at 24 * 20 + 40 = 520, well above the bottom edge.
Placement GlyphAt(int i) { return {(i * 9) % (kW - kGlyphW), (i / 80) * 20 + 40}; }
// Walks through the sheet row by row: glyph 33 uses the cell at (8, 12). The remainder by 21
// starts again at the top before the incomplete row at the end of the sheet.
Placement GlyphCell(int i) { return {(i % 32) * kGlyphW, ((i / 32) % 21) * kGlyphH}; }

// ---- The 3-D device.

platform::D3DTexture MakeTexture(const std::vector<uint32_t>& argb, int w, int h,
                                 platform::TexelFormat format) {
    platform::D3DTexture t(w, h, format);
    void* bits;
    int pitch;
    // The pitch is in bytes and is used for stepping between rows instead of assuming that they
    // are packed.
    t.Lock(&bits, &pitch);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = argb[size_t(y) * w + x];
            uint8_t* row = static_cast<uint8_t*>(bits) + size_t(y) * pitch;
            if (format == platform::TexelFormat::R5G6B5) {
                // Keeps the top 5, 6 and 5 bits of red, green and blue and drops the rest without
                // rounding: 0xFF80FF40 becomes 0x87E8. Alpha is lost, so this format suits only
                // opaque pictures.
                const uint16_t p = uint16_t(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x1F));
                std::memcpy(row + x * 2, &p, 2);
            } else {
                std::memcpy(row + x * 4, &c, 4);
            }
        }
    t.Unlock();
    return t;
}

// A quad as the renderer's rectangle draw sends it: a strip, corners at the pixel edges.
void RectStrip(D3DTLVERTEX q[4], int x, int y, int w, int h, int texW, int texH, int sx, int sy,
               uint32_t color) {
    // Direct3D of this kind has pixel centres at whole coordinates. With x = 10 the left edge is
    // at 9.5, so pixel 10 samples half a texel into the picture, the centre of texel 0. Without
    // the shift, samples would fall on the borders between texels.
    const float l = float(x) - 0.5f, t = float(y) - 0.5f, r = float(x + w) - 0.5f, b = float(y + h) - 0.5f;
    // Texture coordinates are fractions of the whole texture: the glyph cell at x = 8 in the
    // 256-wide sheet runs from 0.03125 to 0.0625.
    const float u0 = float(sx) / texW, v0 = float(sy) / texH, u1 = float(sx + w) / texW,
                v1 = float(sy + h) / texH;
    // The order is top left, bottom left, top right, bottom right, so that the strip's two
    // triangles share a diagonal and cover the rectangle. Depth 0 and a reciprocal w of 1 mean a
    // flat picture without perspective.
    q[0] = {l, t, 0, 1, color, 0, u0, v0};
    q[1] = {l, b, 0, 1, color, 0, u0, v1};
    q[2] = {r, t, 0, 1, color, 0, u1, v0};
    q[3] = {r, b, 0, 1, color, 0, u1, v1};
}

// Bits that combine, so that Device can draw the whole frame or one part on its own; kAll is the
// sum of the four.
enum Parts { kBackground = 1, kSpritesPart = 2, kRotatedPart = 4, kGlyphsPart = 8, kAll = 15 };

void Device(benchmark::State& state, platform::TargetFormat format, int parts) {
    using namespace platform;
    const int bpp = format == TargetFormat::X8R8G8B8 ? 4 : 2;
    std::vector<uint8_t> pixels(size_t(kW) * kH * bpp);
    // The target is given a raw pointer to the pixels, so the vector must keep its size and
    // outlive the device.
    RenderTarget target{pixels.data(), kW * bpp, kW, kH, format};
    D3DDevice device(target);
    // The renderer's texture choices: 16-bit for an opaque image, 32-bit where there is alpha.
    D3DTexture background = MakeTexture(Background(), kW, kH, TexelFormat::R5G6B5);
    D3DTexture sprite = MakeTexture(Disc(kSprite), kSprite, kSprite, TexelFormat::A8R8G8B8);
    D3DTexture glyphs = MakeTexture(GlyphSheet(), kSheet, kSheet, TexelFormat::A8R8G8B8);
    // Ordinary blending with straight alpha. These states are set once and hold for every frame;
    // only the filter and the texture change inside the loop.
    device.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device.SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device.SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    // Clamping keeps linear filtering at a sprite's edge from mixing in texels of the opposite
    // edge.
    device.SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device.SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    // Sets the filters for shrinking and enlarging together, so the choice does not depend on
    // which of them the device picks for a quad.
    auto filter = [&](bool linear) {
        device.SetTextureStageState(0, D3DTSS_MINFILTER, linear ? D3DTFN_LINEAR : D3DTFN_POINT);
        device.SetTextureStageState(0, D3DTSS_MAGFILTER, linear ? D3DTFG_LINEAR : D3DTFG_POINT);
    };
    D3DTLVERTEX q[4];
    for (auto _ : state) {
        device.BeginScene();
        // Each frame begins with point sampling, and the rotated part goes back to it, so the
        // glyphs are never drawn with the linear filter.
        filter(false);
        if (parts & kBackground) {
            device.SetTexture(0, &background);
            RectStrip(q, 0, 0, kW, kH, kW, kH, 0, 0, 0xFFFFFFFF);
            device.DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX_ALL, q, 4, 0);
        }
        // Stands outside the two conditions because the upright and the rotated sprites use the
        // same texture.
        device.SetTexture(0, &sprite);
        if (parts & kSpritesPart)
            for (int i = 0; i < kSprites; ++i) {
                RectStrip(q, SpriteAt(i).x, SpriteAt(i).y, kSprite, kSprite, kSprite, kSprite, 0, 0,
                          0xFFFFFFFF);
                device.DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX_ALL, q, 4, 0);
            }
        if (parts & kRotatedPart) {
            // The transformed path: corners turned about the sprite's centre, then moved by
            // (x - 0.5, y - 0.5).
            filter(true);
            for (int i = 0; i < kRotated; ++i) {
                const float c = std::cos(RotatedAngle(i)), s = std::sin(RotatedAngle(i));
                const float x = float(RotatedAt(i).x) - 0.5f, y = float(RotatedAt(i).y) - 0.5f,
                            h = kSprite / 2.0f;
                // Turns a corner of the sprite about its centre and moves it into place. With y
                // pointing down, a positive angle turns clockwise: at a quarter turn, corner (0,
                // 0) goes to (x + 2h, y), where the top right corner was.
                auto corner = [&](float px, float py, float u, float v) {
                    return D3DTLVERTEX{x + h + (px - h) * c - (py - h) * s,
                                       y + h + (px - h) * s + (py - h) * c,
                                       0,
                                       1,
                                       0xFFFFFFFF,
                                       0,
                                       u,
                                       v};
                };
                // The same corner order as in RectStrip, with coordinates from 0 to 1 because the
                // texture is exactly one sprite.
                const D3DTLVERTEX r[4] = {corner(0, 0, 0, 0), corner(0, kSprite, 0, 1),
                                          corner(kSprite, 0, 1, 0), corner(kSprite, kSprite, 1, 1)};
                device.DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX_ALL, r, 4, 0);
            }
            filter(false);
        }
        if (parts & kGlyphsPart) {
            device.SetTexture(0, &glyphs);
            for (int i = 0; i < kGlyphs; ++i) {
                RectStrip(q, GlyphAt(i).x, GlyphAt(i).y, kGlyphW, kGlyphH, kSheet, kSheet, GlyphCell(i).x,
                          GlyphCell(i).y, kGlyphTint);
                device.DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX_ALL, q, 4, 0);
            }
        }
        device.EndScene();
        // Marks the pixels as used, so the compiler cannot treat the drawing as having no effect.
        benchmark::DoNotOptimize(pixels.data());
    }
}

// ---- The 2-D surface path: the display's screen image drawing memory images.

void Surface(benchmark::State& state, bool sixteen) {
    using namespace Plinth;
    const auto display = OpenBenchDisplay(sixteen ? 16 : 32, kW, kH);
    // Borrowed from the display, which has to stay alive for as long as this is drawn on.
    Image* screen = display->ScreenImage();
    MemoryImage background(nullptr), sprite(nullptr), glyphs(nullptr);
    const auto bg = Background(), disc = Disc(kSprite), sheet = GlyphSheet();
    background.SetPixels(bg.data(), kW, kH, true);
    sprite.SetPixels(disc.data(), kSprite, kSprite, true);
    glyphs.SetPixels(sheet.data(), kSheet, kSheet, true);
    const Rect clip(0, 0, kW, kH);
    // The constant is packed as alpha, red, green, blue, while Color takes alpha last: (255, 224,
    // 192, 255).
    const Color tint(int((kGlyphTint >> 16) & 0xFF), int((kGlyphTint >> 8) & 0xFF), int(kGlyphTint & 0xFF),
                     int(kGlyphTint >> 24));
    for (auto _ : state) {
        screen->Blit(&background, 0, 0, Rect(0, 0, kW, kH), Color::White, 0);
        for (int i = 0; i < kSprites; ++i)
            screen->Blit(&sprite, SpriteAt(i).x, SpriteAt(i).y, Rect(0, 0, kSprite, kSprite), Color::White,
                         0);
        // Positions are passed without the half-pixel shift that the device's vertices need. The
        // last two arguments are the turning point, measured from the sprite's own corner.
        for (int i = 0; i < kRotated; ++i)
            screen->BlitRotated(&sprite, float(RotatedAt(i).x), float(RotatedAt(i).y),
                                Rect(0, 0, kSprite, kSprite), clip, Color::White, 0, RotatedAngle(i),
                                kSprite / 2.0f, kSprite / 2.0f);
        for (int i = 0; i < kGlyphs; ++i)
            screen->Blit(&glyphs, GlyphAt(i).x, GlyphAt(i).y,
                         Rect(GlyphCell(i).x, GlyphCell(i).y, kGlyphW, kGlyphH), tint, 0);
    }
}

// ---- pixman, on premultiplied copies of the same pictures.

struct PixmanPicture {
    // Must outlive the image, which points into it. The destructor's body runs before members are
    // destroyed, so the image is released while the pixels still exist.
    std::vector<uint32_t> bits;
    pixman_image_t* image;
    PixmanPicture(const std::vector<uint32_t>& straight, int w, int h) : bits(straight.size()) {
        for (size_t i = 0; i < bits.size(); ++i) {
            const uint32_t p = straight[i], a = p >> 24;
            // Rounds to the nearest value. Opaque pixels come out unchanged, as (v * 255 + 127) /
            // 255 is v, and clear ones become zero.
            auto c = [a](uint32_t v) { return (v * a + 127) / 255; };
            bits[i] = (a << 24) | (c((p >> 16) & 0xFF) << 16) | (c((p >> 8) & 0xFF) << 8) | c(p & 0xFF);
        }
        image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, bits.data(), w * 4);
    }
    ~PixmanPicture() { pixman_image_unref(image); }
};

void Pixman(benchmark::State& state, bool sixteen) {
    // Large enough for 32-bit pixels; the 565 target uses only the first half, with a stride of
    // 1600 bytes.
    std::vector<uint32_t> dest(size_t(kW) * kH);
    pixman_image_t* dst = pixman_image_create_bits(sixteen ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, kW, kH,
                                                   dest.data(), kW * (sixteen ? 2 : 4));
    // The disc is wrapped twice because filter and transform belong to the image: the upright
    // sprites must not pick up the state set for the rotated ones.
    PixmanPicture background(Background(), kW, kH), sprite(Disc(kSprite), kSprite, kSprite),
        rotated(Disc(kSprite), kSprite, kSprite), glyphs(GlyphSheet(), kSheet, kSheet);
    pixman_image_set_filter(rotated.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Multiplying by 257 widens 8 bits to 16 so that full stays full: 0xE0 becomes 0xE0E0 and 0xFF
    // becomes 0xFFFF.
    const pixman_color_t tintColor = {uint16_t(((kGlyphTint >> 16) & 0xFF) * 257),
                                      uint16_t(((kGlyphTint >> 8) & 0xFF) * 257),
                                      uint16_t((kGlyphTint & 0xFF) * 257), 0xFFFF};
    pixman_image_t* tint = pixman_image_create_solid_fill(&tintColor);
    // Lets each channel of the tint act on its own colour channel; with its alpha alone, which is
    // full, the glyphs would stay white.
    pixman_image_set_component_alpha(tint, 1);
    // Worked out ahead of the loop, so the timing includes setting a transform but not computing
    // its sine and cosine.
    std::vector<pixman_transform_t> turns(kRotated);
    for (int i = 0; i < kRotated; ++i) {
        // Destination pixel -> sprite: about the sprite's centre, turned back.
        pixman_transform_init_identity(&turns[size_t(i)]);
        pixman_transform_translate(&turns[size_t(i)], nullptr, pixman_int_to_fixed(-kSprite / 2),
                                   pixman_int_to_fixed(-kSprite / 2));
        // The transform leads from screen to sprite, hence the negative sine: it undoes the turn
        // that the device path applies to its corners.
        pixman_transform_rotate(&turns[size_t(i)], nullptr, pixman_double_to_fixed(std::cos(RotatedAngle(i))),
                                pixman_double_to_fixed(-std::sin(RotatedAngle(i))));
        pixman_transform_translate(&turns[size_t(i)], nullptr, pixman_int_to_fixed(kSprite / 2),
                                   pixman_int_to_fixed(kSprite / 2));
    }
    // 32 times the square root of 2 is about 45.25. A smaller value would cut off the corners of
    // sprites turned close to 45 degrees.
    constexpr int kReach = 46;  // half the diagonal of a turned sprite, rounded up
    for (auto _ : state) {
        // Replaces all of the last frame, so the result does not depend on how many iterations
        // have run.
        pixman_image_composite32(PIXMAN_OP_SRC, background.image, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        for (int i = 0; i < kSprites; ++i)
            pixman_image_composite32(PIXMAN_OP_OVER, sprite.image, nullptr, dst, 0, 0, 0, 0, SpriteAt(i).x,
                                     SpriteAt(i).y, kSprite, kSprite);
        for (int i = 0; i < kRotated; ++i) {
            pixman_image_set_transform(rotated.image, &turns[size_t(i)]);
            const int cx = RotatedAt(i).x + kSprite / 2, cy = RotatedAt(i).y + kSprite / 2;
            // Composites a 92 x 92 square around the sprite's centre. The source offset of 32 - 46
            // = -14 makes the pixel at the centre correspond to sprite position 32, the turning
            // point. Parts of the square outside the sprite read as clear and leave the background
            // alone.
            pixman_image_composite32(PIXMAN_OP_OVER, rotated.image, nullptr, dst, kSprite / 2 - kReach,
                                     kSprite / 2 - kReach, 0, 0, cx - kReach, cy - kReach, 2 * kReach,
                                     2 * kReach);
        }
        // The source offset picks the glyph's cell. The tint is a solid colour, so its own offset
        // does not matter.
        for (int i = 0; i < kGlyphs; ++i)
            pixman_image_composite32(PIXMAN_OP_OVER, glyphs.image, tint, dst, GlyphCell(i).x, GlyphCell(i).y,
                                     0, 0, GlyphAt(i).x, GlyphAt(i).y, kGlyphW, kGlyphH);
        benchmark::DoNotOptimize(dest.data());
    }
    pixman_image_unref(tint);
    pixman_image_unref(dst);
}

using platform::TargetFormat;
// The report name is the function and the label, as in Device/Frame565, which main builds again
// for its table. The millisecond unit matters too, since the table prints the reported numbers as
// they are.
BENCHMARK_CAPTURE(Device, Frame565, TargetFormat::R5G6B5, kAll)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Surface, Frame565, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pixman, Frame565, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Device, Frame8888, TargetFormat::X8R8G8B8, kAll)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Surface, Frame8888, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pixman, Frame8888, false)->Unit(benchmark::kMillisecond);
// The single parts appear only in the benchmark's own report; main's table takes just the whole
// frames.
BENCHMARK_CAPTURE(Device, Background565, TargetFormat::R5G6B5, kBackground)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Device, Sprites565, TargetFormat::R5G6B5, kSpritesPart)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Device, Rotated565, TargetFormat::R5G6B5, kRotatedPart)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Device, Glyphs565, TargetFormat::R5G6B5, kGlyphsPart)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Device, Background8888, TargetFormat::X8R8G8B8, kBackground)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Device, Sprites8888, TargetFormat::X8R8G8B8, kSpritesPart)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Device, Rotated8888, TargetFormat::X8R8G8B8, kRotatedPart)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Device, Glyphs8888, TargetFormat::X8R8G8B8, kGlyphsPart)->Unit(benchmark::kMillisecond);

// Keeps each run's CPU time per iteration (steadier than wall time on a shared machine).
class FrameReporter : public benchmark::ConsoleReporter {
public:
    // With repetitions, the single runs and the median share one key; the aggregates are reported
    // after the runs, so the median is what remains. Runs that measured nothing are left out, so
    // they cannot put a false time in the table.
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions, the median stands for the run.
        for (const auto& r : runs)
            if (!MeasuredNothing(r) && (r.run_type != Run::RT_Aggregate || r.aggregate_name == "median"))
                times[r.run_name.str()] = r.GetAdjustedCPUTime();
        // The base class still prints its usual report.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    FrameReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nframe, CPU ms: 3-D device / 2-D surface path / pixman\n");
    for (const char* target : {"565", "8888"}) {
        // Looks up one path's time for the current target. A case left out by a filter or without
        // a measurement has no entry and prints as -1.00, which cannot be mistaken for a time.
        auto at = [&](const char* path) {
            auto it = reporter.times.find(std::string(path) + "/Frame" + target);
            return it == reporter.times.end() ? -1.0 : it->second;
        };
        std::printf("  %-5s %8.2f %8.2f %8.2f\n", target, at("Device"), at("Surface"), at("Pixman"));
    }
    benchmark::Shutdown();
    return 0;
}
