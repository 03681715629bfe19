/*
 * Draws small shapes through the software Direct3D device into pixel buffers held in memory, then
 * reads those buffers back and compares exact values. A typical test builds a target, creates a
 * device on its description, sets blend, texture or filter state, opens a scene, draws
 * pre-transformed vertices and inspects pixels. The device writes straight into the target's
 * buffer, so results can be read without a copy or a present step. Expected values rest on pixel
 * centres lying at whole coordinates, which is why quads meant to cover whole pixels start half a
 * pixel up and to the left.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3d/d3d.h"

namespace {

using namespace platform;

// A target with a guard border of one pixel the device's viewport never covers.
struct Target32 {
    int width, height;
    std::vector<uint32_t> pixels;
    Target32(int w, int h) : width(w), height(h), pixels(size_t(w) * h, 0) {}
    // The description carries a raw pointer into the vector and a pitch in bytes, so the vector
    // must not be resized while a device draws through it.
    RenderTarget Desc() { return {pixels.data(), width * 4, width, height, TargetFormat::X8R8G8B8}; }
    // The top byte is unused in X8R8G8B8 and is masked off, so tests compare colour alone.
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x] & 0xFFFFFF; }
};

// Depth 0 and a reciprocal w of 1 keep texture coordinates linear across the screen; specular is
// 0.
D3DTLVERTEX V(float x, float y, float u, float v, uint32_t color = 0xFFFFFFFF) {
    return {x, y, 0.0f, 1.0f, color, 0, u, v};
}

// Corners come out in strip order: top left, bottom left, top right, bottom right. A fan needs the
// last two swapped, or its triangles would not tile the rectangle.
void Quad(D3DTLVERTEX out[4], float x, float y, float w, float h, uint32_t color = 0xFFFFFFFF, float u0 = 0,
          float v0 = 0, float u1 = 1, float v1 = 1) {
    out[0] = V(x, y, u0, v0, color);
    out[1] = V(x, y + h, u0, v1, color);
    out[2] = V(x + w, y, u1, v0, color);
    out[3] = V(x + w, y + h, u1, v1, color);
}

// The vector must hold width times height texels in row order. The ASSERT macros require a void
// function, and a failure leaves this helper only, not the test that called it.
void FillTexture(D3DTexture& t, const std::vector<uint32_t>& argb) {
    void* bits;
    int pitch;
    ASSERT_EQ(t.Lock(&bits, &pitch), S_OK);
    ASSERT_EQ(t.Format(), TexelFormat::A8R8G8B8);
    // Rows are copied one at a time because the texture's pitch is in bytes and need not equal its
    // width times four.
    for (int y = 0; y < t.Height(); ++y)
        std::memcpy(static_cast<uint8_t*>(bits) + y * pitch, &argb[size_t(y) * t.Width()], t.Width() * 4);
    ASSERT_EQ(t.Unlock(), S_OK);
}

// The alpha stage is set to modulate as well, so the alpha that reaches the blend is texture alpha
// times vertex alpha.
void SetBlend(D3DDevice& d, uint32_t src, uint32_t dst) {
    d.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    d.SetRenderState(D3DRENDERSTATE_SRCBLEND, src);
    d.SetRenderState(D3DRENDERSTATE_DESTBLEND, dst);
    d.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

TEST(D3DDevice, EnumeratesExactlyTheFourFormatsAndRecognisesOnlyExactMatches) {
    Target32 t(4, 4);
    D3DDevice d(t.Desc());
    auto formats = d.EnumTextureFormats();
    ASSERT_EQ(formats.size(), 4u);
    EXPECT_EQ(TexelFormatOf(formats[0]), TexelFormat::A8R8G8B8);
    EXPECT_EQ(TexelFormatOf(formats[1]), TexelFormat::A4R4G4B4);
    EXPECT_EQ(TexelFormatOf(formats[2]), TexelFormat::R5G6B5);
    EXPECT_EQ(TexelFormatOf(formats[3]), TexelFormat::P8);
    DDPIXELFORMAT x1r5 = PixelFormatR5G6B5();
    // This mask gives green five bits where R5G6B5 has six; one differing mask is enough for no
    // match.
    x1r5.dwGBitMask = 0x03E0;
    EXPECT_EQ(TexelFormatOf(x1r5), TexelFormat::None);
    DDPIXELFORMAT noAlphaFlag = PixelFormatA8R8G8B8();
    // The masks still describe A8R8G8B8, but without the alpha flag the format must not be
    // recognised.
    noAlphaFlag.dwFlags = DDPF_RGB;
    EXPECT_EQ(TexelFormatOf(noAlphaFlag), TexelFormat::None);

    D3DDEVICEDESC7 caps;
    ASSERT_EQ(d.GetCaps(&caps), S_OK);
    EXPECT_EQ(caps.dwMinTextureWidth, 1u);
    EXPECT_EQ(caps.dwMaxTextureWidth, 1024u);
    EXPECT_TRUE(caps.dwTextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE);
}

TEST(D3DDevice, TexelsOfEachFormatReadAsArgb) {
    D3DTexture a4(1, 1, TexelFormat::A4R4G4B4);
    void* bits;
    int pitch;
    a4.Lock(&bits, &pitch);
    // Each four-bit channel widens by repeating its digit: 8, F, 3, C become 88, FF, 33, CC.
    uint16_t p = 0x8F3C;
    std::memcpy(bits, &p, 2);
    a4.Unlock();
    EXPECT_EQ(a4.Texel(0, 0), 0x88FF33CCu);

    D3DTexture r5(1, 1, TexelFormat::R5G6B5);
    r5.Lock(&bits, &pitch);
    // Red and blue are at their maximum of 31 and green is 0. The format stores no alpha, so the
    // texel reads as opaque.
    p = 0xF81F;
    std::memcpy(bits, &p, 2);
    r5.Unlock();
    EXPECT_EQ(r5.Texel(0, 0), 0xFFFF00FFu);

    D3DPalette pal;
    // The fourth member of the entry serves as alpha: 10, 20, 30, 40 are 0A, 14, 1E, 28 in hex,
    // and 28 ends up in the top byte.
    pal.entries[7] = {10, 20, 30, 40};
    D3DTexture p8(1, 1, TexelFormat::P8);
    p8.SetPalette(&pal);
    p8.Lock(&bits, &pitch);
    *static_cast<uint8_t*>(bits) = 7;
    p8.Unlock();
    EXPECT_EQ(p8.Texel(0, 0), 0x280A141Eu);
}

TEST(D3DDevice, QuadAtHalfPixelMapsTexelsOneToOneOnBothPaths) {
    std::vector<uint32_t> texels(16);
    // Each texel gets its own colour, so a shift by one texel shows up. The largest multiplier,
    // 15, carries out of no channel, and full alpha makes the blend replace the background.
    for (int i = 0; i < 16; ++i) texels[i] = 0xFF000000u | uint32_t(i * 0x0F0D0B);
    D3DTexture tex(4, 4, TexelFormat::A8R8G8B8);
    FillTexture(tex, texels);

    for (D3DPRIMITIVETYPE type : {D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN}) {
        Target32 t(8, 8);
        D3DDevice d(t.Desc());
        SetBlend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        d.SetTexture(0, &tex);
        D3DTLVERTEX q[4];
        // The quad spans 1.5 to 5.5 across, covering pixels 2 to 5. Pixel 2 samples at (2 - 1.5) /
        // 4 = 0.125, the centre of the first texel.
        Quad(q, 2 - 0.5f, 3 - 0.5f, 4, 4);
        if (type == D3DPT_TRIANGLEFAN) std::swap(q[2], q[3]);  // fan order goes round the rim
        ASSERT_EQ(d.BeginScene(), S_OK);
        ASSERT_EQ(d.DrawPrimitive(type, D3DFVF_TLVERTEX_ALL, q, 4, 0), S_OK);
        ASSERT_EQ(d.EndScene(), S_OK);
        // The counter proves which path ran: the strip takes the quad shortcut, while the same
        // rectangle as a fan goes through the triangle code.
        EXPECT_EQ(d.FastQuads(), type == D3DPT_TRIANGLESTRIP ? 1u : 0u);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                bool inside = x >= 2 && x < 6 && y >= 3 && y < 7;
                uint32_t want = inside ? texels[(y - 3) * 4 + (x - 2)] & 0xFFFFFF : 0;
                EXPECT_EQ(t.At(x, y), want) << x << "," << y << " type " << type;
            }
    }
}

TEST(D3DDevice, AdjacentTrianglesCoverEachPixelOnce) {
    // Additive drawing shows any pixel drawn twice on a shared edge.
    Target32 t(8, 8);
    D3DDevice d(t.Desc());
    SetBlend(d, D3DBLEND_ONE, D3DBLEND_ONE);
    d.BeginScene();
    const uint32_t c = 0xFF101010;
    // The first vertex is the hub, and the last repeats the first rim vertex to close the ring.
    const D3DTLVERTEX fan[] = {V(3.3f, 4.6f, 0, 0, c), V(0.2f, 0.4f, 0, 0, c), V(7.3f, 0.9f, 0, 0, c),
                               V(6.8f, 7.6f, 0, 0, c), V(0.7f, 6.9f, 0, 0, c), V(0.2f, 0.4f, 0, 0, c)};
    ASSERT_EQ(d.DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX_ALL, fan, 6, 0), S_OK);
    // Around an interior vertex (4, 4) whose pixel centre lies on four edges.
    const D3DTLVERTEX around[] = {V(4, 4, 0, 0, 0xFF101010), V(1, 1, 0, 0, 0xFF101010),
                                  V(7, 1, 0, 0, 0xFF101010), V(7, 7, 0, 0, 0xFF101010),
                                  V(1, 7, 0, 0, 0xFF101010), V(1, 1, 0, 0, 0xFF101010)};
    Target32 t2(8, 8);
    D3DDevice d2(t2.Desc());
    SetBlend(d2, D3DBLEND_ONE, D3DBLEND_ONE);
    d2.BeginScene();
    ASSERT_EQ(d2.DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX_ALL, around, 6, 0), S_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // A pixel covered twice would read 0x202020 and a gap inside would read 0; this fan is
            // checked only for double cover, the square one below for both.
            EXPECT_TRUE(t.At(x, y) == 0 || t.At(x, y) == 0x101010) << x << "," << y;
            // Pixels on the left and top edges, at 1, belong to the square; those on the right and
            // bottom edges, at 7, do not.
            bool inside = x >= 1 && x < 7 && y >= 1 && y < 7;
            EXPECT_EQ(t2.At(x, y), inside ? 0x101010u : 0u) << x << "," << y;
        }
}

TEST(D3DDevice, BlendsAsTheRendererAndTheTestSetThem) {
    // In the first case alpha 0x80 gives red 255 * 128 / 255 = 0x80 and leaves blue 255 * 127 /
    // 255 = 0x7F. In the third, 0xC0 + 0x80 exceeds a byte and must saturate at 0xFF instead of
    // wrapping.
    struct Case {
        uint32_t src, dst, background, color, want;
    } cases[] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x0000FF, 0x80FF0000, 0x80007F},
        {D3DBLEND_ONE, D3DBLEND_ONE, 0x404040, 0xFF404040, 0x808080},
        {D3DBLEND_ONE, D3DBLEND_ONE, 0xC0C0C0, 0xFF808080, 0xFFFFFF},
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0x404040, 0x80808080, 0x808080},
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x123456, 0x00FFFFFF, 0x123456},
    };
    for (const Case& c : cases) {
        Target32 t(2, 2);
        for (auto& p : t.pixels) p = c.background;
        D3DDevice d(t.Desc());
        SetBlend(d, c.src, c.dst);
        D3DTLVERTEX q[4];
        Quad(q, -0.5f, -0.5f, 2, 2, c.color);
        d.BeginScene();
        ASSERT_EQ(d.DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX_ALL, q, 4, 0), S_OK);
        EXPECT_EQ(t.At(1, 1), c.want) << std::hex << c.color << " over " << c.background;
    }
}

TEST(D3DDevice, ModulatesTextureByDiffuseIntoA565Target) {
    std::vector<uint16_t> pixels(4 * 4, 0);
    RenderTarget rt{pixels.data(), 8, 4, 4, TargetFormat::R5G6B5};
    D3DDevice d(rt);
    SetBlend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    D3DTexture tex(1, 1, TexelFormat::A8R8G8B8);
    FillTexture(tex, {0xFFFFFFFFu});
    d.SetTexture(0, &tex);
    D3DTLVERTEX q[4];
    Quad(q, -0.5f, -0.5f, 4, 4, 0xFFFF0000);
    d.BeginScene();
    ASSERT_EQ(d.DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX_ALL, q, 4, 0), S_OK);
    // Index 5 is pixel (1, 1); white times opaque red leaves only the five red bits set.
    EXPECT_EQ(pixels[5], 0xF800);
    d.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    EXPECT_EQ(pixels[15], 0x001F);
}

TEST(D3DDevice, ClipsToTheViewport) {
    Target32 t(6, 6);
    D3DDevice d(t.Desc());
    D3DVIEWPORT7 vp;
    vp.dwX = 1;
    vp.dwY = 1;
    vp.dwWidth = 4;
    vp.dwHeight = 4;
    ASSERT_EQ(d.SetViewport(vp), S_OK);
    // Starting at 1, a width of 6 would end at 7 on a target 6 wide. The call must fail and leave
    // the earlier viewport in force, which the border checks below depend on.
    vp.dwWidth = 6;
    EXPECT_EQ(d.SetViewport(vp), DDERR_INVALIDPARAMS);
    // The clear is bound by the viewport too: green in the border would fail the checks in the
    // loop.
    d.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    D3DTexture tex(2, 2, TexelFormat::A8R8G8B8);
    FillTexture(tex, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
    d.SetTexture(0, &tex);
    d.BeginScene();
    for (int pass = 0; pass < 2; ++pass) {
        D3DTLVERTEX q[4];
        if (pass == 0) {
            Quad(q, -10.5f, -10.5f, 30, 30, 0xFFFF0000);  // general path
        } else {
            Quad(q, 0.5f, 3.5f, 2, 2, 0xFF0000FF);  // 1:1, partly off the viewport
        }
        ASSERT_EQ(d.DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX_ALL, q, 4, 0), S_OK);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                bool inside = x >= 1 && x < 5 && y >= 1 && y < 5;
                if (!inside) {
                    EXPECT_EQ(t.At(x, y), 0u) << x << "," << y;
                }
            }
    }
    // The second quad covers columns 1 and 2 of rows 4 and 5, and row 5 is clipped. So (1, 1)
    // keeps the red of the first pass and (1, 4) turns blue.
    EXPECT_EQ(t.At(1, 1), 0xFF0000u);
    EXPECT_EQ(t.At(1, 4), 0x0000FFu);
}

TEST(D3DDevice, BilinearSamplingClampsAtTheEdges) {
    D3DTexture tex(2, 1, TexelFormat::A8R8G8B8);
    FillTexture(tex, {0xFF000000, 0xFFFFFFFF});
    Target32 t(8, 1);
    D3DDevice d(t.Desc());
    d.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    d.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    d.SetTexture(0, &tex);
    D3DTLVERTEX q[4];
    Quad(q, -0.5f, -0.5f, 8, 1);
    d.BeginScene();
    ASSERT_EQ(d.DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX_ALL, q, 4, 0), S_OK);
    // A stretched quad must not take the one-to-one shortcut, which would skip the filter.
    EXPECT_EQ(d.FastQuads(), 0u);
    // Texel centres fall on pixels 1.5 and 5.5; outside them the edge texel is held.
    EXPECT_EQ(t.At(0, 0), 0u);
    EXPECT_EQ(t.At(1, 0), 0u);
    EXPECT_EQ(t.At(7, 0), 0xFFFFFFu);
    EXPECT_EQ(t.At(6, 0), 0xFFFFFFu);
    // Pixel x lies at (x + 0.5) / 4 - 0.5 between the two texel centres: 0.375 for pixel 3 and
    // 0.625 for pixel 4, giving about 96 and 159 of 255.
    EXPECT_EQ(t.At(3, 0) & 0xFF, 0x60u);
    EXPECT_EQ(t.At(4, 0) & 0xFF, 0x9Fu);
}

TEST(D3DDevice, LineStripLeavesItsLastPixelOut) {
    Target32 t(6, 3);
    D3DDevice d(t.Desc());
    const D3DTLVERTEX line[] = {V(1, 1, 0, 0, 0xFFFFFFFF), V(4, 1, 0, 0, 0xFFFFFFFF),
                                V(4.5f, 1.5f, 0, 0, 0xFFFFFFFF)};
    d.BeginScene();
    // Only two of the three vertices are passed, so the line ends at x = 4 and that pixel stays
    // unset.
    ASSERT_EQ(d.DrawPrimitive(D3DPT_LINESTRIP, D3DFVF_TLVERTEX_ALL, line, 2, 0), S_OK);
    EXPECT_EQ(t.At(3, 1), 0xFFFFFFu);
    EXPECT_EQ(t.At(4, 1), 0u);
    // With the third vertex, a short segment starts at (4, 1) and fills the pixel the first
    // segment left out; its own end adds nothing at x = 5.
    ASSERT_EQ(d.DrawPrimitive(D3DPT_LINESTRIP, D3DFVF_TLVERTEX_ALL, line, 3, 0), S_OK);
    EXPECT_EQ(t.At(4, 1), 0xFFFFFFu);
    EXPECT_EQ(t.At(0, 1), 0u);
    EXPECT_EQ(t.At(5, 1), 0u);
}

TEST(D3DDevice, RefusesDrawsOutsideAScene) {
    Target32 t(2, 2);
    D3DDevice d(t.Desc());
    D3DTLVERTEX q[4];
    Quad(q, -0.5f, -0.5f, 2, 2);
    EXPECT_EQ(d.DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX_ALL, q, 4, 0), D3DERR_SCENE_NOT_IN_SCENE);
    ASSERT_EQ(d.BeginScene(), S_OK);
    EXPECT_EQ(d.BeginScene(), D3DERR_SCENE_IN_SCENE);
    // From here a draw inside the open scene returns the given error, letting a test exercise a
    // lost surface.
    d.SetDrawFault(DDERR_SURFACELOST);
    EXPECT_EQ(d.DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX_ALL, q, 4, 0), DDERR_SURFACELOST);
    // Neither the draw before the scene nor the failed one may have touched the target.
    EXPECT_EQ(t.At(0, 0), 0u);
}

}  // namespace
