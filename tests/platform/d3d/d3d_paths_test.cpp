// The device's specialised loops against the same drawing done one pixel at a time
// (d3d_reference.h): every target format, texel format, blend, stage setting and filter, on
// quads that take the copying path and on shapes that take the triangle path, clipped and not;
// with the eight-pixel loops and without them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/d3d/d3d.h"
#include "platform/d3d/d3d_reference.h"
#include "platform/system/vector_width.h"

namespace {

using namespace platform;

// Deterministic noise, so that every channel and alpha value turns up.
struct Noise {
    uint32_t s;
    uint32_t Next() {
        s = s * 1664525u + 1013904223u;
        return s ^ (s >> 15);
    }
};

// Wide enough for spans longer than the device's passes of 256 pixels.
constexpr int kW = 300, kH = 29;

struct Target {
    TargetFormat format;
    std::vector<uint8_t> bytes;
    int Bpp() const { return format == TargetFormat::X8R8G8B8 ? 4 : 2; }
    explicit Target(TargetFormat f, uint32_t seed)
        : format(f), bytes(size_t(kW) * kH * (f == TargetFormat::X8R8G8B8 ? 4 : 2)) {
        // Unused bits set too: whatever the device writes back must clear them as the rules do.
        Noise n{seed};
        for (auto& b : bytes) b = uint8_t(n.Next());
    }
    RenderTarget Desc() { return {bytes.data(), kW * Bpp(), kW, kH, format}; }
};

// A texture of the given format filled with noise; its alpha takes 0 and 255 often, as sprites do.
std::unique_ptr<D3DTexture> NoiseTexture(int w, int h, TexelFormat format, uint32_t seed,
                                         D3DPalette* palette) {
    auto t = std::make_unique<D3DTexture>(w, h, format);
    void* bits;
    int pitch;
    EXPECT_EQ(t->Lock(&bits, &pitch), S_OK);
    Noise n{seed};
    auto* p = static_cast<uint8_t*>(bits);
    for (int i = 0; i < h * pitch; ++i) p[i] = uint8_t(n.Next());
    if (format == TexelFormat::A8R8G8B8)
        for (int i = 0; i < w * h; ++i) {
            const uint32_t k = n.Next() % 4;
            if (k < 2) p[i * 4 + 3] = k == 0 ? 0 : 255;
        }
    t->Unlock();
    if (palette) {
        for (auto& e : palette->entries) {
            const uint32_t v = n.Next();
            e = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16),
                 uint8_t(v % 3 == 0   ? 255
                         : v % 3 == 1 ? 0
                                      : v >> 24)};
        }
        t->SetPalette(palette);
    }
    return t;
}

struct Blend {
    bool on;
    uint32_t src, dst;
};
constexpr Blend kBlends[] = {
    {false, D3DBLEND_ONE, D3DBLEND_ZERO},
    {true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
    {true, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
    {true, D3DBLEND_ONE, D3DBLEND_ONE},
    {true, D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR},
    {true, D3DBLEND_ZERO, D3DBLEND_SRCALPHA},
};

struct Stage {
    uint32_t colorOp, alphaOp;
};
constexpr Stage kStages[] = {
    {D3DTOP_MODULATE, D3DTOP_MODULATE},
    {D3DTOP_MODULATE, D3DTOP_SELECTARG1},
    {D3DTOP_SELECTARG2, D3DTOP_SELECTARG2},
    {D3DTOP_SELECTARG1, D3DTOP_MODULATE},
};

constexpr TargetFormat kTargets[] = {TargetFormat::R5G6B5, TargetFormat::X1R5G5B5, TargetFormat::X8R8G8B8};

struct Draw {
    D3DPRIMITIVETYPE type;
    std::vector<D3DTLVERTEX> v;
};

D3DTLVERTEX Vertex(float x, float y, float u, float v, uint32_t c) { return {x, y, 0, 1, c, 0, u, v}; }

// A rectangle as a strip, corners at (x, y) and (x + w, y + h), texels from (s, t) to (s + sw,
// t + th) of a texture tw x th in size.
Draw Rect(float x, float y, float w, float h, float s, float t, float sw, float sh, int tw, int th,
          uint32_t c) {
    const float u0 = s / tw, v0 = t / th, u1 = (s + sw) / tw, v1 = (t + sh) / th;
    return {D3DPT_TRIANGLESTRIP,
            {Vertex(x, y, u0, v0, c), Vertex(x, y + h, u0, v1, c), Vertex(x + w, y, u1, v0, c),
             Vertex(x + w, y + h, u1, v1, c)}};
}

// A quad turned by the angle about its centre, as a strip or, rim order, a fan.
Draw Turned(float cx, float cy, float half, float angle, bool fan, uint32_t c) {
    const float co = std::cos(angle) * half, si = std::sin(angle) * half;
    const D3DTLVERTEX tl = Vertex(cx - co + si, cy - si - co, 0, 0, c),
                      bl = Vertex(cx - co - si, cy - si + co, 0, 1, c);
    const D3DTLVERTEX tr = Vertex(cx + co + si, cy + si - co, 1, 0, c),
                      br = Vertex(cx + co - si, cy + si + co, 1, 1, c);
    if (fan) return {D3DPT_TRIANGLEFAN, {tl, bl, br, tr}};
    return {D3DPT_TRIANGLESTRIP, {tl, bl, tr, br}};
}

// sw x sh texels from the centre of texel (0, 0) on, stretched onto w x h pixels from a whole
// pixel, as a fan: along an axis that is not stretched every pixel centre lands on a texel
// centre, so the filter gives the texels there no weight.
Draw Stretched(float x, float y, float w, float h, float sw, float sh, int tw, int th, uint32_t c) {
    const float u0 = 0.5f / tw, v0 = 0.5f / th, u1 = (0.5f + sw) / tw, v1 = (0.5f + sh) / th;
    return {D3DPT_TRIANGLEFAN,
            {Vertex(x, y, u0, v0, c), Vertex(x, y + h, u0, v1, c), Vertex(x + w, y + h, u1, v1, c),
             Vertex(x + w, y, u1, v0, c)}};
}

// A one-to-one piece of a texture whose left and top edges were clipped onto whole pixels.
Draw ClippedPiece(float x, float y, float w, float h, int tw, int th, uint32_t c) {
    return Stretched(x, y, w, h, w, h, tw, th, c);
}

// Runs the body with the eight-pixel loops on, then off, and leaves them on.
template <typename Body>
void BothWidths(Body body) {
    struct On {
        ~On() { platform::UseWideVectors(true); }
    } restore;
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "eight-pixel loops" : "narrow loops");
        platform::UseWideVectors(wide);
        body();
    }
}

void Configure(D3DDevice& d, d3dref::States& ref, const Blend& b, const Stage& s, bool linear,
               D3DTexture* tex, const D3DVIEWPORT7& vp) {
    d.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, b.on);
    d.SetRenderState(D3DRENDERSTATE_SRCBLEND, b.src);
    d.SetRenderState(D3DRENDERSTATE_DESTBLEND, b.dst);
    d.SetTextureStageState(0, D3DTSS_COLOROP, s.colorOp);
    d.SetTextureStageState(0, D3DTSS_ALPHAOP, s.alphaOp);
    d.SetTextureStageState(0, D3DTSS_MAGFILTER, linear ? D3DTFG_LINEAR : D3DTFG_POINT);
    d.SetTextureStageState(0, D3DTSS_MINFILTER, linear ? D3DTFN_LINEAR : D3DTFN_POINT);
    d.SetTexture(0, tex);
    ASSERT_EQ(d.SetViewport(vp), S_OK);
    ref.blend = b.on;
    ref.src = b.src;
    ref.dst = b.dst;
    ref.colorOp = s.colorOp;
    ref.alphaOp = s.alphaOp;
    ref.linear = linear;
    ref.texture = tex;
    ref.vx = int(vp.dwX);
    ref.vy = int(vp.dwY);
    ref.vw = int(vp.dwWidth);
    ref.vh = int(vp.dwHeight);
}

// Draws the list both ways on identical targets and reports the first pixel that differs.
std::string Mismatch(TargetFormat format, uint32_t seed, const Blend& b, const Stage& s, bool linear,
                     D3DTexture* tex, const D3DVIEWPORT7& vp, const std::vector<Draw>& draws,
                     uint64_t* fastQuads = nullptr) {
    Target mine(format, seed), ref(format, seed);
    D3DDevice d(mine.Desc());
    d3dref::States st;
    Configure(d, st, b, s, linear, tex, vp);
    EXPECT_EQ(d.BeginScene(), S_OK);
    const RenderTarget refDesc = ref.Desc();
    for (const Draw& draw : draws) {
        EXPECT_EQ(d.DrawPrimitive(draw.type, D3DFVF_TLVERTEX_ALL, draw.v.data(), uint32_t(draw.v.size()), 0),
                  S_OK);
        d3dref::Draw(refDesc, st, draw.type, draw.v.data(), uint32_t(draw.v.size()));
    }
    if (fastQuads) *fastQuads = d.FastQuads();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const size_t at = (size_t(y) * kW + x) * size_t(mine.Bpp());
            if (std::memcmp(&mine.bytes[at], &ref.bytes[at], size_t(mine.Bpp())) != 0) {
                uint32_t a = 0, r = 0;
                std::memcpy(&a, &mine.bytes[at], size_t(mine.Bpp()));
                std::memcpy(&r, &ref.bytes[at], size_t(mine.Bpp()));
                std::ostringstream o;
                o << "pixel " << x << "," << y << ": device " << std::hex << a << ", per-pixel " << r
                  << std::dec << " (target " << int(format) << ", blend " << b.on << " " << b.src << "/"
                  << b.dst << ", ops " << s.colorOp << "/" << s.alphaOp << ", linear " << linear << ")";
                return o.str();
            }
        }
    return "";
}

struct Texture {
    TexelFormat format;
    bool palette;
};
constexpr Texture kTextures[] = {{TexelFormat::A8R8G8B8, false},
                                 {TexelFormat::A4R4G4B4, false},
                                 {TexelFormat::R5G6B5, false},
                                 {TexelFormat::P8, true},
                                 {TexelFormat::P8, false}};

D3DVIEWPORT7 Viewport(int x, int y, int w, int h) {
    D3DVIEWPORT7 vp;
    vp.dwX = uint32_t(x);
    vp.dwY = uint32_t(y);
    vp.dwWidth = uint32_t(w);
    vp.dwHeight = uint32_t(h);
    return vp;
}

TEST(D3DDevicePaths, OneToOneQuadsMatchThePerPixelRulesAndTakeTheCopyingPath) {
    constexpr int tw = 16, th = 8;
    const uint32_t tint = 0xC080FF40, white = 0xFFFFFFFF;
    for (const Texture& tx : kTextures) {
        D3DPalette palette;
        auto tex = NoiseTexture(tw, th, tx.format, 11 + uint32_t(tx.format), tx.palette ? &palette : nullptr);
        auto wide =
            NoiseTexture(512, 4, tx.format, 17 + uint32_t(tx.format), tx.palette ? &palette : nullptr);
        const std::vector<Draw> wideQuads = {Rect(6.5f, 1.5f, 290, 3, 100, 0, 290, 3, 512, 4, 0xFFFFFFFF),
                                             Rect(-20.5f, 20.5f, 133, 4, 0, 0, 133, 4, 512, 4, 0xE0FF80FF)};
        const std::vector<Draw> quads = {
            Rect(3.5f, 2.5f, tw, th, 0, 0, tw, th, tw, th, white),       // whole texture
            Rect(20.5f, 4.5f, 7, 5, 4, 3, 7, 5, tw, th, tint),           // odd-sized part, tinted
            Rect(-4.5f, 20.5f, 9, 6, 2, 1, 9, 6, tw, th, white),         // off the left edge
            Rect(30.5f, 24.5f, 10, 8, 1, 0, 10, 8, tw, th, 0x80FFFFFF),  // off the right and bottom
            Rect(14.5f, 15.5f, 1, 1, 12, 7, 1, 1, tw, th, tint),         // a single texel
        };
        BothWidths([&] {
            for (TargetFormat target : kTargets)
                for (const Blend& b : kBlends)
                    for (const Stage& s : kStages)
                        for (bool linear : {false, true})
                            for (const D3DVIEWPORT7& vp : {Viewport(0, 0, kW, kH), Viewport(5, 3, 276, 23)}) {
                                uint64_t fast = 0;
                                const std::string diff =
                                    Mismatch(target, 7, b, s, linear, tex.get(), vp, quads, &fast);
                                ASSERT_EQ(diff, "") << "texture format " << int(tx.format);
                                EXPECT_EQ(fast, quads.size());
                                ASSERT_EQ(Mismatch(target, 8, b, s, linear, wide.get(), vp, wideQuads, &fast),
                                          "")
                                    << "wide, texture format " << int(tx.format);
                                EXPECT_EQ(fast, wideQuads.size());
                            }
        });
    }
}

TEST(D3DDevicePaths, ScaledTurnedAndShadedTrianglesMatchThePerPixelRules) {
    const uint32_t tint = 0xB0FF8040;
    // Texture sizes with odd and power-of-two sides; shapes that scale up and down, turn, stand
    // partly outside, clamp their texture coordinates and shade their vertices differently.
    for (const Texture& tx : kTextures) {
        for (int size : {16, 9}) {
            D3DPalette palette;
            auto tex =
                NoiseTexture(size, size + 2, tx.format, 5 + uint32_t(size), tx.palette ? &palette : nullptr);
            const std::vector<Draw> shapes = {
                Rect(1.5f, 1.5f, 2.0f * size, 2.0f * (size + 2), 0, 0, size, size + 2, size, size + 2,
                     0xFFFFFFFF),
                Rect(-3.5f, 20.5f, 296.0f, 5.0f, 0, 0, size, size + 2, size, size + 2,
                     0xFFFFFFFF),  // rows over 256
                Rect(-0.5f, 12.5f, size / 2.0f, (size + 2) / 2.0f, 0, 0, size, size + 2, size, size + 2,
                     tint),
                Rect(10.25f, 3.75f, 17.3f, 9.6f, 1.5f, 0.5f, size - 3.0f, size - 1.0f, size, size + 2,
                     0xFFFFFFFF),
                ClippedPiece(20.0f, 4.0f, size - 1.5f, size + 0.5f, size, size + 2, 0xFFFFFFFF),
                ClippedPiece(3.0f, 2.0f, size - 1.5f, 6.0f, size, size + 2, tint),
                Turned(18.0f, 14.0f, 11.0f, 0.52f, false, 0xFFFFFFFF),
                Turned(30.3f, 24.7f, 9.5f, 2.2f, true, tint),
                Turned(5.0f, 25.0f, 7.0f, -0.8f, false, 0x7FFFFFFF),
                {D3DPT_TRIANGLELIST,
                 {Vertex(2.2f, 3.1f, -0.3f, -0.2f, 0xFF102030), Vertex(33.7f, 9.4f, 1.4f, 0.1f, 0x80F0E0D0),
                  Vertex(12.6f, 27.9f, 0.5f, 1.3f, 0x20FF00FF), Vertex(36.0f, 0.0f, 1, 0, 0xFFFFFFFF),
                  Vertex(36.0f, 28.0f, 1, 1, 0xFFFFFFFF), Vertex(20.0f, 28.0f, 0, 1, 0x00FFFFFF)}},
            };
            BothWidths([&] {
                for (TargetFormat target : kTargets)
                    for (const Blend& b : kBlends)
                        for (const Stage& s : {kStages[0], kStages[2]})
                            for (bool linear : {false, true})
                                for (const D3DVIEWPORT7& vp :
                                     {Viewport(0, 0, kW, kH), Viewport(4, 6, 280, 19)})
                                    ASSERT_EQ(Mismatch(target, 3, b, s, linear, tex.get(), vp, shapes), "")
                                        << "texture format " << int(tx.format) << " size " << size;
            });
        }
    }
}

TEST(D3DDevicePaths, FilteringAlongOneAxisOrNeitherAndFarOutsideMatchesThePerPixelRules) {
    // A filter on an axis that is not stretched weighs only the nearer texel row or column: the
    // loops may leave the other unread. Far outside the texture, whole and fraction are lost.
    constexpr int tw = 64, th = 40;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Draw> shapes = {
        Stretched(1.0f, 1.0f, 200.0f, 6.0f, 60.0f, 6.0f, tw, th, 0xFFFFFFFF),     // across only
        Stretched(210.0f, 0.0f, 50.0f, 28.0f, 50.0f, 12.0f, tw, th, 0xFFFFFFFF),  // down only
        Stretched(3.0f, 9.0f, 60.0f, 10.0f, 60.0f, 10.0f, tw, th, 0xC0FFFFFF),    // neither
        Stretched(100.0f, 12.0f, 90.0f, 16.0f, 30.5f, 16.0f, tw, th, 0xFFFFFFFF),
        {D3DPT_TRIANGLELIST,
         {Vertex(70.0f, 8.0f, -1e9f, 0.5f, 0xFFFFFFFF), Vertex(290.0f, 14.0f, 1e9f, -3e9f, 0xFFFFFFFF),
          Vertex(120.0f, 28.0f, 2e8f, 4e9f, 0xFFFFFFFF), Vertex(150.0f, 0.0f, kInf, 0.5f, 0xFFFFFFFF),
          Vertex(299.0f, 20.0f, 0.5f, kNaN, 0xFFFFFFFF), Vertex(190.0f, 28.0f, 0.2f, -kInf, 0xFFFFFFFF)}},
    };
    for (const Texture& tx : kTextures) {
        D3DPalette palette;
        auto tex = NoiseTexture(tw, th, tx.format, 23 + uint32_t(tx.format), tx.palette ? &palette : nullptr);
        BothWidths([&] {
            for (TargetFormat target : kTargets)
                for (const Blend& b : {kBlends[0], kBlends[1]})
                    ASSERT_EQ(
                        Mismatch(target, 4, b, kStages[0], true, tex.get(), Viewport(0, 0, kW, kH), shapes),
                        "")
                        << "texture format " << int(tx.format);
        });
    }
}

TEST(D3DDevicePaths, EightPixelLoopsAreOnWhereTheProcessorHasThem) {
#if defined(__x86_64__)
    EXPECT_EQ(platform::WideVectors(), __builtin_cpu_supports("avx2") != 0);
#endif
    platform::UseWideVectors(false);
    EXPECT_FALSE(platform::WideVectors());
    platform::UseWideVectors(true);
}

TEST(D3DDevicePaths, UntexturedFillsAndThinSlantsMatchThePerPixelRules) {
    // Flat and shaded fills, slivers thinner than a pixel and edges through pixel centres.
    const std::vector<Draw> shapes = {
        {D3DPT_TRIANGLESTRIP,
         {Vertex(2.5f, 2.5f, 0, 0, 0x80FF0000), Vertex(2.5f, 9.5f, 0, 0, 0x80FF0000),
          Vertex(30.5f, 2.5f, 0, 0, 0x80FF0000), Vertex(30.5f, 9.5f, 0, 0, 0x80FF0000)}},
        {D3DPT_TRIANGLEFAN,
         {Vertex(18, 18, 0, 0, 0xFF00FF00), Vertex(4, 12, 0, 0, 0x40000000), Vertex(35, 14, 0, 0, 0xC00000FF),
          Vertex(30, 28, 0, 0, 0xFFFFFFFF), Vertex(6, 27, 0, 0, 0x10808080),
          Vertex(4, 12, 0, 0, 0x40000000)}},
        {D3DPT_TRIANGLELIST,
         {Vertex(0.3f, 0.2f, 0, 0, 0xFFFFFFFF), Vertex(36.9f, 1.1f, 0, 0, 0xFFFFFFFF),
          Vertex(0.3f, 0.9f, 0, 0, 0xFFFFFFFF), Vertex(10, -5, 0, 0, 0xFF123456),
          Vertex(10.4f, 40, 0, 0, 0xFF123456), Vertex(9.9f, 40, 0, 0, 0xFF123456)}},
    };
    BothWidths([&] {
        for (TargetFormat target : kTargets)
            for (const Blend& b : kBlends)
                for (const D3DVIEWPORT7& vp : {Viewport(0, 0, kW, kH), Viewport(3, 2, 30, 20)})
                    ASSERT_EQ(Mismatch(target, 9, b, kStages[0], false, nullptr, vp, shapes), "");
    });
}

}  // namespace
