#pragma once
// A software 3-D device in the shape the engine's renderer expects: pre-transformed, coloured,
// textured primitives drawn into a display surface's memory, with the blends, filters and
// texture formats the renderer and the 3-D test use.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ddraw/ddraw.h"
#include "platform/system/dxresult.h"

namespace platform {

// Pixel formats, palette entries and DDPF_RGB are the display's (platform/ddraw/ddraw.h).
enum : uint32_t { DDPF_ALPHAPIXELS = 0x1, DDPF_PALETTEINDEXED8 = 0x20 };

// The texture formats the device offers, in the order it enumerates them.
DDPIXELFORMAT PixelFormatA8R8G8B8();
DDPIXELFORMAT PixelFormatA4R4G4B4();
DDPIXELFORMAT PixelFormatR5G6B5();
DDPIXELFORMAT PixelFormatP8();
bool SamePixelFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b);

enum class TexelFormat { None, A8R8G8B8, A4R4G4B4, R5G6B5, P8 };
TexelFormat TexelFormatOf(const DDPIXELFORMAT& format);
int TexelBytes(TexelFormat format);

// The memory a render target draws into: a display surface's locked pixels.
enum class TargetFormat { R5G6B5, X1R5G5B5, X8R8G8B8 };
struct RenderTarget {
    void* pixels = nullptr;
    int pitch = 0;  // bytes per row
    int width = 0;
    int height = 0;
    TargetFormat format = TargetFormat::X8R8G8B8;
};

// A palette whose entries carry their alpha in the flags byte.
class D3DPalette {
public:
    std::array<PALETTEENTRY, 256> entries{};
};

// A managed texture in one of the four formats.
class D3DTexture {
public:
    D3DTexture(int width, int height, TexelFormat format);
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    TexelFormat Format() const { return mFormat; }
    int Pitch() const { return mWidth * TexelBytes(mFormat); }
    HRESULT Lock(void** bits, int* pitch);
    HRESULT Unlock();
    bool IsLocked() const { return mLocked; }
    void SetPalette(const D3DPalette* palette) { mPalette = palette; }
    const D3DPalette* Palette() const { return mPalette; }
    // 0xAARRGGBB of texel (x, y); the coordinates must be inside.
    uint32_t Texel(int x, int y) const;
    const uint8_t* Bits() const { return mBits.get(); }

private:
    int mWidth;
    int mHeight;
    TexelFormat mFormat;
    // Undefined until first written, as a new texture's texels are: its users fill it whole before
    // drawing from it, so zeroing it first would only cost time.
    std::unique_ptr<uint8_t[]> mBits;
    const D3DPalette* mPalette = nullptr;
    bool mLocked = false;
};

struct D3DTLVERTEX {
    float sx, sy, sz, rhw;
    uint32_t color;
    uint32_t specular;
    float tu, tv;
};
static_assert(sizeof(D3DTLVERTEX) == 32);

enum : uint32_t {
    D3DFVF_XYZRHW = 0x004,
    D3DFVF_DIFFUSE = 0x040,
    D3DFVF_SPECULAR = 0x080,
    D3DFVF_TEX1 = 0x100,
    D3DFVF_TLVERTEX_ALL = 0x1C4,
};

enum D3DPRIMITIVETYPE : uint32_t {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

enum D3DRENDERSTATETYPE : uint32_t {
    D3DRENDERSTATE_ZENABLE = 7,
    D3DRENDERSTATE_ZWRITEENABLE = 14,
    D3DRENDERSTATE_SRCBLEND = 19,
    D3DRENDERSTATE_DESTBLEND = 20,
    D3DRENDERSTATE_CULLMODE = 22,
    D3DRENDERSTATE_DITHERENABLE = 26,
    D3DRENDERSTATE_ALPHABLENDENABLE = 27,
    D3DRENDERSTATE_SPECULARENABLE = 29,
    D3DRENDERSTATE_LIGHTING = 137,
};

enum : uint32_t {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
};
enum : uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };

enum D3DTEXTURESTAGESTATETYPE : uint32_t {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
};
enum : uint32_t { D3DTOP_DISABLE = 1, D3DTOP_SELECTARG1 = 2, D3DTOP_SELECTARG2 = 3, D3DTOP_MODULATE = 4 };
enum : uint32_t { D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR = 2, D3DTADDRESS_CLAMP = 3 };
enum : uint32_t { D3DTFG_POINT = 1, D3DTFG_LINEAR = 2 };
enum : uint32_t { D3DTFN_POINT = 1, D3DTFN_LINEAR = 2 };
enum : uint32_t { D3DTFP_NONE = 1, D3DTFP_POINT = 2, D3DTFP_LINEAR = 3 };
enum : uint32_t { D3DCLEAR_TARGET = 1, D3DCLEAR_ZBUFFER = 2 };
enum : uint32_t {
    D3DPTEXTURECAPS_POW2 = 0x2,
    D3DPTEXTURECAPS_ALPHA = 0x4,
    D3DPTEXTURECAPS_ALPHAPALETTE = 0x80
};

struct D3DVIEWPORT7 {
    uint32_t dwX = 0, dwY = 0, dwWidth = 0, dwHeight = 0;
    float dvMinZ = 0.0f, dvMaxZ = 1.0f;
};

struct D3DDEVICEDESC7 {
    uint32_t dwTextureCaps = 0;
    uint32_t dwMinTextureWidth = 0, dwMinTextureHeight = 0;
    uint32_t dwMaxTextureWidth = 0, dwMaxTextureHeight = 0;
    uint32_t dwMaxTextureAspectRatio = 0;
};

struct GUID {
    uint8_t bytes[16];
};

// Who the adapter says it is, as the 3-D test reads it.
struct AdapterIdentifier {
    std::string driver;
    std::string description;
    GUID deviceIdentifier;
};
AdapterIdentifier SoftwareAdapterIdentifier();

struct D3DRECT {
    int32_t x1, y1, x2, y2;
};

class D3DDevice {
public:
    explicit D3DDevice(const RenderTarget& target);

    HRESULT GetCaps(D3DDEVICEDESC7* desc) const;
    std::vector<DDPIXELFORMAT> EnumTextureFormats() const;
    HRESULT SetRenderTarget(const RenderTarget& target);
    const RenderTarget& GetRenderTarget() const { return mTarget; }
    HRESULT SetViewport(const D3DVIEWPORT7& viewport);
    HRESULT GetViewport(D3DVIEWPORT7* viewport) const;
    // Only the target is cleared: the device keeps no depth buffer.
    HRESULT Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, uint32_t color, float z,
                  uint32_t stencil);
    HRESULT BeginScene();
    HRESULT EndScene();
    bool InScene() const { return mInScene; }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value);
    uint32_t GetRenderState(D3DRENDERSTATETYPE state) const;
    HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value);
    uint32_t GetTextureStageState(D3DTEXTURESTAGESTATETYPE state) const;
    HRESULT SetTexture(uint32_t stage, D3DTexture* texture);
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t fvf, const void* vertices, uint32_t count,
                          uint32_t flags);

    // Makes the next draws fail with the given code (0 to stop), so callers' error paths can be
    // exercised.
    void SetDrawFault(HRESULT hr) { mDrawFault = hr; }
    // Primitives that took the axis-aligned copying path (for its tests and benchmark).
    uint64_t FastQuads() const { return mFastQuads; }

private:
    RenderTarget mTarget;
    D3DVIEWPORT7 mViewport;
    bool mInScene = false;
    std::array<uint32_t, 256> mRenderStates{};
    std::array<uint32_t, 32> mStageStates{};
    D3DTexture* mTexture = nullptr;
    HRESULT mDrawFault = S_OK;
    uint64_t mFastQuads = 0;
};

}  // namespace platform
