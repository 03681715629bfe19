// A typical frame through the software 3-D device: an 800 x 600 background, 100 blended 64 x 64
// sprites, 20 rotated bilinear sprites and 2000 glyph quads, into 565 and 32-bit targets.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3d/d3d.h"

using namespace platform;

namespace {

constexpr int kW = 800, kH = 600;

D3DTexture MakeTexture(int w, int h, bool soft) {
    D3DTexture t(w, h, TexelFormat::A8R8G8B8);
    void* bits;
    int pitch;
    t.Lock(&bits, &pitch);
    auto* p = static_cast<uint32_t*>(bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = std::hypot(x - w / 2.0, y - h / 2.0);
            const uint32_t a = soft ? uint32_t(std::clamp((w / 2.0 - d) * 64.0, 0.0, 255.0)) : 255;
            p[y * w + x] = (a << 24) | uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 5) & 0xFF) << 8 | 0x40;
        }
    t.Unlock();
    return t;
}

void Quad(D3DTLVERTEX q[4], float x, float y, float w, float h, float u1, float v1, float u0 = 0,
          float v0 = 0, uint32_t color = 0xFFFFFFFF) {
    q[0] = {x, y, 0, 1, color, 0, u0, v0};
    q[1] = {x, y + h, 0, 1, color, 0, u0, v1};
    q[2] = {x + w, y, 0, 1, color, 0, u1, v0};
    q[3] = {x + w, y + h, 0, 1, color, 0, u1, v1};
}

void Frame(benchmark::State& state, TargetFormat format) {
    const int bpp = format == TargetFormat::X8R8G8B8 ? 4 : 2;
    std::vector<uint8_t> pixels(size_t(kW) * kH * bpp);
    RenderTarget target{pixels.data(), kW * bpp, kW, kH, format};
    D3DDevice device(target);
    D3DTexture background = MakeTexture(1024, 1024, false);
    D3DTexture sprite = MakeTexture(64, 64, true);
    D3DTexture glyphs = MakeTexture(256, 256, true);
    device.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device.SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device.SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    D3DTLVERTEX q[4];
    for (auto _ : state) {
        device.BeginScene();
        device.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
        device.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
        device.SetTexture(0, &background);
        Quad(q, -0.5f, -0.5f, kW, kH, kW / 1024.0f, kH / 1024.0f);
        device.DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX_ALL, q, 4, 0);
        device.SetTexture(0, &sprite);
        for (int i = 0; i < 100; ++i) {
            Quad(q, float((i * 37) % 730) - 0.5f, float((i * 53) % 530) - 0.5f, 64, 64, 1, 1);
            device.DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX_ALL, q, 4, 0);
        }
        device.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
        device.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
        for (int i = 0; i < 20; ++i) {
            const float cx = float(100 + (i * 61) % 600), cy = float(100 + (i * 29) % 400);
            const float a = 0.3f * float(i), c = std::cos(a) * 32, s = std::sin(a) * 32;
            const D3DTLVERTEX r[4] = {{cx - c + s, cy - s - c, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                      {cx - c - s, cy - s + c, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                                      {cx + c + s, cy + s - c, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                                      {cx + c - s, cy + s + c, 0, 1, 0xFFFFFFFF, 0, 1, 1}};
            device.DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX_ALL, r, 4, 0);
        }
        device.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
        device.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
        device.SetTexture(0, &glyphs);
        for (int i = 0; i < 2000; ++i) {
            const int gx = (i % 32) * 8, gy = ((i / 32) % 21) * 12;
            Quad(q, float((i * 9) % 790) - 0.5f, float((i / 80) * 20 + 40) - 0.5f, 8, 12, (gx + 8) / 256.0f,
                 (gy + 12) / 256.0f, gx / 256.0f, gy / 256.0f, 0xFFFFE0C0);
            device.DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX_ALL, q, 4, 0);
        }
        device.EndScene();
        benchmark::DoNotOptimize(pixels.data());
    }
}

void BM_Frame565(benchmark::State& state) { Frame(state, TargetFormat::R5G6B5); }
void BM_Frame8888(benchmark::State& state) { Frame(state, TargetFormat::X8R8G8B8); }
BENCHMARK(BM_Frame565)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame8888)->Unit(benchmark::kMillisecond);

}  // namespace
