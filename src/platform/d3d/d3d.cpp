/*
 * Implements a Direct3D 7 style device in software, drawing into pixel memory that the caller
 * supplies. Pixel formats are described by bit masks and reduced to a TexelFormat, which decides
 * how a texture's bytes are stored and read. The device keeps the target, viewport, states and
 * bound texture between calls; DrawPrimitive gathers them into a Raster and hands that with the
 * vertices to the triangle and line routines. Drawing needs an open scene and an unlocked texture,
 * while Clear needs only a target.
 */
#include "platform/d3d/d3d.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/d3d/d3d_primitives.h"
#include "platform/system/folders.h"
#include "platform/system/vector_width.h"

namespace platform {

using namespace d3d_kernels;

namespace {

DDPIXELFORMAT MakeFormat(uint32_t flags, uint32_t bits, uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    DDPIXELFORMAT f;
    f.dwFlags = flags;
    f.dwRGBBitCount = bits;
    f.dwRGBAlphaBitMask = a;
    f.dwRBitMask = r;
    f.dwGBitMask = g;
    f.dwBBitMask = b;
    return f;
}

}  // namespace

DDPIXELFORMAT PixelFormatA8R8G8B8() {
    return MakeFormat(uint32_t(DDPF_RGB) | DDPF_ALPHAPIXELS, 32, 0xFF000000u, 0xFF0000u, 0xFF00u, 0xFFu);
}
DDPIXELFORMAT PixelFormatA4R4G4B4() {
    return MakeFormat(uint32_t(DDPF_RGB) | DDPF_ALPHAPIXELS, 16, 0xF000u, 0x0F00u, 0x00F0u, 0x000Fu);
}
// No alpha flag and no alpha mask: the 16 bits are split 5, 6 and 5 between red, green and blue.
DDPIXELFORMAT PixelFormatR5G6B5() { return MakeFormat(DDPF_RGB, 16, 0, 0xF800u, 0x07E0u, 0x001Fu); }
// The masks are zero because the byte is an index into a palette and holds no colour bits itself.
DDPIXELFORMAT PixelFormatP8() { return MakeFormat(uint32_t(DDPF_RGB) | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0); }

bool SamePixelFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b) {
    return a.dwSize == b.dwSize && a.dwFlags == b.dwFlags && a.dwRGBBitCount == b.dwRGBBitCount &&
           a.dwRBitMask == b.dwRBitMask && a.dwGBitMask == b.dwGBitMask && a.dwBBitMask == b.dwBBitMask &&
           a.dwRGBAlphaBitMask == b.dwRGBAlphaBitMask;
}

// Only an exact match counts, flags and masks included; anything else becomes None, for which
// TexelBytes answers 0.
TexelFormat TexelFormatOf(const DDPIXELFORMAT& format) {
    if (SamePixelFormat(format, PixelFormatA8R8G8B8())) return TexelFormat::A8R8G8B8;
    if (SamePixelFormat(format, PixelFormatA4R4G4B4())) return TexelFormat::A4R4G4B4;
    if (SamePixelFormat(format, PixelFormatR5G6B5())) return TexelFormat::R5G6B5;
    if (SamePixelFormat(format, PixelFormatP8())) return TexelFormat::P8;
    return TexelFormat::None;
}

int TexelBytes(TexelFormat format) {
    switch (format) {
        case TexelFormat::A8R8G8B8: return 4;
        case TexelFormat::A4R4G4B4:
        case TexelFormat::R5G6B5: return 2;
        case TexelFormat::P8: return 1;
        case TexelFormat::None: break;
    }
    return 0;
}

AdapterIdentifier SoftwareAdapterIdentifier() {
    AdapterIdentifier id;
    // The "driver" is this program itself, so its date is the build's.
    id.driver = ProgramPath();
    id.description = "Kandrel software 3-D device";
    static const uint8_t kGuid[16] = {0x4B, 0x61, 0x6E, 0x64, 0x72, 0x65, 0x6C, 0x33,
                                      0x44, 0x2D, 0x73, 0x6F, 0x66, 0x74, 0x00, 0x01};
    std::memcpy(id.deviceIdentifier.bytes, kGuid, 16);
    return id;
}

// The cast makes the whole product a size_t: 1024 by 1024 in A8R8G8B8 takes 4194304 bytes. The
// bytes start unset, so texels have no meaning until they are written through Lock.
D3DTexture::D3DTexture(int width, int height, TexelFormat format)
    : mWidth(width),
      mHeight(height),
      mFormat(format),
      mBits(new uint8_t[static_cast<size_t>(width) * height * TexelBytes(format)]) {}

// Locks do not nest: a second one fails and leaves both outputs untouched. While the lock is held,
// DrawPrimitive refuses to draw with this texture.
HRESULT D3DTexture::Lock(void** bits, int* pitch) {
    if (mLocked) return DDERR_SURFACEBUSY;
    mLocked = true;
    *bits = mBits.get();
    *pitch = Pitch();
    return S_OK;
}

HRESULT D3DTexture::Unlock() {
    if (!mLocked) return DDERR_NOTLOCKED;
    mLocked = false;
    return S_OK;
}

// Rows are packed without padding, and x and y must lie inside the texture. In a texture 8 wide, x
// 3 and y 2 give index 19, which is bytes 38 and 39 in a 16-bit format, low byte first.
uint32_t D3DTexture::Texel(int x, int y) const {
    const size_t i = static_cast<size_t>(y) * mWidth + x;
    switch (mFormat) {
        case TexelFormat::A8R8G8B8: {
            uint32_t p;
            std::memcpy(&p, &mBits[i * 4], 4);
            return p;
        }
        case TexelFormat::A4R4G4B4: return From4444(mBits[i * 2] | (mBits[i * 2 + 1] << 8));
        case TexelFormat::R5G6B5: return From565(mBits[i * 2] | (mBits[i * 2 + 1] << 8));
        // Without a palette every index reads as opaque black, the same choice DrawPrimitive
        // makes.
        case TexelFormat::P8: return mPalette ? PaletteColor(mPalette->entries[mBits[i]]) : 0xFF000000u;
        case TexelFormat::None: break;
    }
    return 0;
}

// The viewport starts as the whole target. Negative sizes are raised to 0 first, since -1 cast to
// uint32_t would become 4294967295.
D3DDevice::D3DDevice(const RenderTarget& target) : mTarget(target) {
    mViewport.dwWidth = uint32_t(std::max(target.width, 0));
    mViewport.dwHeight = uint32_t(std::max(target.height, 0));
    mRenderStates[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    mRenderStates[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    mRenderStates[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    mStageStates[D3DTSS_COLOROP] = D3DTOP_MODULATE;
    mStageStates[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    mStageStates[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    mStageStates[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    mStageStates[D3DTSS_MAGFILTER] = D3DTFG_POINT;
    mStageStates[D3DTSS_MINFILTER] = D3DTFN_POINT;
    mStageStates[D3DTSS_MIPFILTER] = D3DTFP_NONE;
}

HRESULT D3DDevice::GetCaps(D3DDEVICEDESC7* desc) const {
    if (!desc) return DDERR_INVALIDPARAMS;
    desc->dwTextureCaps = D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_ALPHAPALETTE;
    desc->dwMinTextureWidth = desc->dwMinTextureHeight = 1;
    desc->dwMaxTextureWidth = desc->dwMaxTextureHeight = 1024;
    desc->dwMaxTextureAspectRatio = 1024;
    return S_OK;
}

// These are the four formats TexelFormatOf recognises, so the two lists have to change together.
std::vector<DDPIXELFORMAT> D3DDevice::EnumTextureFormats() const {
    return {PixelFormatA8R8G8B8(), PixelFormatA4R4G4B4(), PixelFormatR5G6B5(), PixelFormatP8()};
}

// A refused target leaves the old one in use. The viewport is not changed here.
HRESULT D3DDevice::SetRenderTarget(const RenderTarget& target) {
    if (!target.pixels || target.width <= 0 || target.height <= 0) return DDERR_INVALIDPARAMS;
    mTarget = target;
    return S_OK;
}

// The far edges may touch the target's but not pass them: on a target 800 wide, x 700 with width
// 200 reaches 900 and is refused, and the old viewport stays.
HRESULT D3DDevice::SetViewport(const D3DVIEWPORT7& viewport) {
    if (viewport.dwX + viewport.dwWidth > uint32_t(mTarget.width) ||
        viewport.dwY + viewport.dwHeight > uint32_t(mTarget.height))
        return DDERR_INVALIDPARAMS;
    mViewport = viewport;
    return S_OK;
}

HRESULT D3DDevice::GetViewport(D3DVIEWPORT7* viewport) const {
    if (!viewport) return DDERR_INVALIDPARAMS;
    *viewport = mViewport;
    return S_OK;
}

HRESULT D3DDevice::Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, uint32_t color, float,
                         uint32_t) {
    if (!mTarget.pixels) return D3DERR_INVALID_DEVICE;
    // Only colour can be cleared. The depth and stencil arguments are ignored, and a call without
    // the target flag succeeds without doing anything.
    if (!(flags & D3DCLEAR_TARGET)) return S_OK;
    // Clips the rectangle to the viewport, with right and bottom edges exclusive: x from 50 to 200
    // in a viewport from 100 to 300 fills 100 to 199.
    auto fill = [&](int x1, int y1, int x2, int y2) {
        x1 = std::max<int>(x1, mViewport.dwX);
        y1 = std::max<int>(y1, mViewport.dwY);
        x2 = std::min<int>(x2, mViewport.dwX + mViewport.dwWidth);
        y2 = std::min<int>(y2, mViewport.dwY + mViewport.dwHeight);
        // The test on x1 and x2 skips rectangles that clipping has left empty; std::fill must not
        // get a start beyond its end.
        for (int y = y1; y < y2 && x1 < x2; ++y) {
            // Pitch counts bytes, so the row is found on a byte pointer before the cast to the
            // pixel type.
            uint8_t* row = static_cast<uint8_t*>(mTarget.pixels) + static_cast<ptrdiff_t>(y) * mTarget.pitch;
            switch (mTarget.format) {
                case TargetFormat::X8R8G8B8: {
                    auto* p = reinterpret_cast<uint32_t*>(row);
                    std::fill(p + x1, p + x2, Pixel<TargetFormat::X8R8G8B8>::Store(color));
                    break;
                }
                case TargetFormat::R5G6B5: {
                    auto* p = reinterpret_cast<uint16_t*>(row);
                    std::fill(p + x1, p + x2, Pixel<TargetFormat::R5G6B5>::Store(color));
                    break;
                }
                case TargetFormat::X1R5G5B5: {
                    auto* p = reinterpret_cast<uint16_t*>(row);
                    std::fill(p + x1, p + x2, Pixel<TargetFormat::X1R5G5B5>::Store(color));
                    break;
                }
            }
        }
    };
    // No rectangles means the whole target, still clipped to the viewport.
    if (count == 0 || !rects) {
        fill(0, 0, mTarget.width, mTarget.height);
    } else {
        for (uint32_t i = 0; i < count; ++i) fill(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    }
    return S_OK;
}

HRESULT D3DDevice::BeginScene() {
    if (mInScene) return D3DERR_SCENE_IN_SCENE;
    mInScene = true;
    return S_OK;
}

HRESULT D3DDevice::EndScene() {
    if (!mInScene) return D3DERR_SCENE_NOT_IN_SCENE;
    mInScene = false;
    return S_OK;
}

// Checks the index but not the value, which first matters when a later draw reads it.
HRESULT D3DDevice::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
    if (state >= mRenderStates.size()) return DDERR_INVALIDPARAMS;
    mRenderStates[state] = value;
    return S_OK;
}

// Answers 0 for a state out of range, which looks the same as a state set to 0.
uint32_t D3DDevice::GetRenderState(D3DRENDERSTATETYPE state) const {
    return state < mRenderStates.size() ? mRenderStates[state] : 0;
}

HRESULT D3DDevice::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value) {
    // One texture stage is all the renderer uses.
    if (stage != 0 || state >= mStageStates.size()) return DDERR_INVALIDPARAMS;
    mStageStates[state] = value;
    return S_OK;
}

uint32_t D3DDevice::GetTextureStageState(D3DTEXTURESTAGESTATETYPE state) const {
    return state < mStageStates.size() ? mStageStates[state] : 0;
}

// A null texture is accepted and makes later draws untextured.
HRESULT D3DDevice::SetTexture(uint32_t stage, D3DTexture* texture) {
    if (stage != 0) return DDERR_INVALIDPARAMS;
    mTexture = texture;
    return S_OK;
}

// Makes all its checks before touching a pixel, so a refused call draws nothing. Too few vertices
// for one shape is no error: the loops do not run and the answer is S_OK.
HRESULT D3DDevice::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t fvf, const void* vertices, uint32_t count,
                                 uint32_t) {
    if (FAILED(mDrawFault)) return mDrawFault;
    if (fvf != D3DFVF_TLVERTEX_ALL || (!vertices && count > 0)) return DDERR_INVALIDPARAMS;
    if (!mInScene) return D3DERR_SCENE_NOT_IN_SCENE;
    if (!mTarget.pixels) return D3DERR_INVALID_DEVICE;
    if (mTexture && mTexture->IsLocked()) return D3DERR_TEXTURE_LOCKED;
    // Turning other types away here lets the second switch treat its default case as the line
    // list.
    switch (type) {
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:
        case D3DPT_TRIANGLELIST:
        case D3DPT_LINESTRIP:
        case D3DPT_LINELIST: break;
        default: return DDERR_INVALIDPARAMS;
    }

    Raster r;
    r.pixels = static_cast<uint8_t*>(mTarget.pixels);
    r.pitch = mTarget.pitch;
    r.vx1 = int(mViewport.dwX);
    r.vy1 = int(mViewport.dwY);
    // The right and bottom bounds are exclusive: x 10 with width 100 gives 110.
    r.vx2 = r.vx1 + int(mViewport.dwWidth);
    r.vy2 = r.vy1 + int(mViewport.dwHeight);
    r.srcBlend = mRenderStates[D3DRENDERSTATE_SRCBLEND];
    r.destBlend = mRenderStates[D3DRENDERSTATE_DESTBLEND];
    r.blend = PickBlend(mTarget.format, mRenderStates[D3DRENDERSTATE_ALPHABLENDENABLE] != 0, r.srcBlend,
                        r.destBlend);
    r.wide = WideVectors();
    r.alphaOp = mStageStates[D3DTSS_ALPHAOP];
    r.colorOp = mStageStates[D3DTSS_COLOROP];
    r.textured = mTexture != nullptr;
    if (r.textured) {
        // One linear filter is enough: the choice is made once for the whole call, not by whether
        // the texture is enlarged or reduced.
        r.linear = mStageStates[D3DTSS_MAGFILTER] == D3DTFG_LINEAR ||
                   mStageStates[D3DTSS_MINFILTER] == D3DTFN_LINEAR;
        r.tex.bits = mTexture->Bits();
        r.tex.width = mTexture->Width();
        r.tex.height = mTexture->Height();
        TexelFormat format = mTexture->Format();
        // An empty texture is handled as having no format, so no texel loop is picked for a real
        // one.
        if (r.tex.width <= 0 || r.tex.height <= 0) format = TexelFormat::None;
        if (format == TexelFormat::P8) {
            const D3DPalette* palette = mTexture->Palette();
            // Converts the palette once per call, so the loops can look up finished colours. The
            // pointer set below leads into r itself, so r must stay in place while drawing.
            for (int i = 0; i < 256; ++i)
                r.palette[i] = palette ? PaletteColor(palette->entries[i]) : 0xFF000000u;
            r.tex.palette = r.palette;
        }
        PickTexelLoops(format, r.linear, r.sample, r.samplePoint, r.readRow);
        r.colorTexels = format == TexelFormat::A8R8G8B8;
        // R5G6B5 texels carry no alpha. At full alpha the SRCALPHA and INVSRCALPHA pair gives
        // source times 1 plus target times 0, the same as no blending, so these two cases can
        // share an opaque row routine.
        const bool blendEnabled = mRenderStates[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
        if (format == TexelFormat::R5G6B5 &&
            (!blendEnabled || (r.srcBlend == D3DBLEND_SRCALPHA && r.destBlend == D3DBLEND_INVSRCALPHA)))
            r.opaqueRow = PickOpaqueRow(mTarget.format);
    }

    const auto* v = static_cast<const D3DTLVERTEX*>(vertices);
    switch (type) {
        case D3DPT_TRIANGLESTRIP:
            // FastQuad answers false for a quad it does not take, which is then drawn as two
            // triangles below.
            if (count == 4 && r.textured && FastQuad(r, v)) {
                ++mFastQuads;
                break;
            }
            // Each vertex after the second adds a triangle: four give (0,1,2) and (1,2,3).
            for (uint32_t i = 2; i < count; ++i) Triangle(r, v[i - 2], v[i - 1], v[i]);
            break;
        case D3DPT_TRIANGLEFAN:
            // All triangles share vertex 0: five vertices give (0,1,2), (0,2,3) and (0,3,4).
            for (uint32_t i = 2; i < count; ++i) Triangle(r, v[0], v[i - 1], v[i]);
            break;
        case D3DPT_TRIANGLELIST:
            // Here i is the last corner of each triangle, so leftovers are dropped: seven vertices
            // draw two triangles.
            for (uint32_t i = 2; i < count; i += 3) Triangle(r, v[i - 2], v[i - 1], v[i]);
            break;
        case D3DPT_LINESTRIP:
            for (uint32_t i = 1; i < count; ++i) Line(r, v[i - 1], v[i]);
            break;
        default:  // D3DPT_LINELIST
            // Pairs do not share vertices, and an odd last one is ignored: five vertices draw two
            // lines.
            for (uint32_t i = 1; i < count; i += 2) Line(r, v[i - 1], v[i]);
            break;
    }
    return S_OK;
}

}  // namespace platform
