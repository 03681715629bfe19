#include "platform/d3d/d3d.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/system/folders.h"

namespace platform {

namespace {

DDPIXELFORMAT MakeFormat(uint32_t flags, uint32_t bits, uint32_t a, uint32_t r, uint32_t g,
                         uint32_t b) {
    DDPIXELFORMAT f;
    f.dwFlags = flags;
    f.dwRGBBitCount = bits;
    f.dwRGBAlphaBitMask = a;
    f.dwRBitMask = r;
    f.dwGBitMask = g;
    f.dwBBitMask = b;
    return f;
}

// a * b / 255, rounded, for bytes.
inline uint32_t Mul255(uint32_t a, uint32_t b) {
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

inline uint32_t Expand4(uint32_t n) { return n * 17; }

inline uint32_t ReadTarget(const RenderTarget& t, int x, int y) {
    const uint8_t* row = static_cast<const uint8_t*>(t.pixels) + static_cast<ptrdiff_t>(y) * t.pitch;
    switch (t.format) {
        case TargetFormat::X8R8G8B8:
            return reinterpret_cast<const uint32_t*>(row)[x] | 0xFF000000u;
        case TargetFormat::R5G6B5: {
            uint32_t p = reinterpret_cast<const uint16_t*>(row)[x];
            uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
            return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
        }
        case TargetFormat::X1R5G5B5: {
            uint32_t p = reinterpret_cast<const uint16_t*>(row)[x];
            uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
            return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
        }
    }
    return 0;
}

inline void WriteTarget(const RenderTarget& t, int x, int y, uint32_t c) {
    uint8_t* row = static_cast<uint8_t*>(t.pixels) + static_cast<ptrdiff_t>(y) * t.pitch;
    switch (t.format) {
        case TargetFormat::X8R8G8B8:
            reinterpret_cast<uint32_t*>(row)[x] = c & 0xFFFFFFu;
            break;
        case TargetFormat::R5G6B5:
            reinterpret_cast<uint16_t*>(row)[x] =
                uint16_t(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
            break;
        case TargetFormat::X1R5G5B5:
            reinterpret_cast<uint16_t*>(row)[x] =
                uint16_t(((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F));
            break;
    }
}

inline uint32_t Factor(uint32_t blend, uint32_t src, uint32_t srcAlpha) {
    switch (blend) {
        case D3DBLEND_ZERO: return 0;
        case D3DBLEND_ONE: return 255;
        case D3DBLEND_SRCCOLOR: return src;
        case D3DBLEND_INVSRCCOLOR: return 255 - src;
        case D3DBLEND_SRCALPHA: return srcAlpha;
        case D3DBLEND_INVSRCALPHA: return 255 - srcAlpha;
        default: return 255;
    }
}

struct Interp {
    float r, g, b, a, u, v;
};

Interp Unpack(const D3DTLVERTEX& v) {
    return {float((v.color >> 16) & 0xFF), float((v.color >> 8) & 0xFF), float(v.color & 0xFF),
            float(v.color >> 24), v.tu, v.tv};
}

inline uint32_t ToByte(float f) {
    if (f <= 0.0f) return 0;
    if (f >= 255.0f) return 255;
    return uint32_t(f + 0.5f);
}

}  // namespace

DDPIXELFORMAT PixelFormatA8R8G8B8() {
    return MakeFormat(DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF000000u, 0xFF0000u, 0xFF00u, 0xFFu);
}
DDPIXELFORMAT PixelFormatA4R4G4B4() {
    return MakeFormat(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0xF000u, 0x0F00u, 0x00F0u, 0x000Fu);
}
DDPIXELFORMAT PixelFormatR5G6B5() { return MakeFormat(DDPF_RGB, 16, 0, 0xF800u, 0x07E0u, 0x001Fu); }
DDPIXELFORMAT PixelFormatP8() { return MakeFormat(DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0); }

bool SamePixelFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b) {
    return a.dwSize == b.dwSize && a.dwFlags == b.dwFlags && a.dwRGBBitCount == b.dwRGBBitCount &&
           a.dwRBitMask == b.dwRBitMask && a.dwGBitMask == b.dwGBitMask &&
           a.dwBBitMask == b.dwBBitMask && a.dwRGBAlphaBitMask == b.dwRGBAlphaBitMask;
}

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

D3DTexture::D3DTexture(int width, int height, TexelFormat format)
    : mWidth(width), mHeight(height), mFormat(format),
      mBits(static_cast<size_t>(width) * height * TexelBytes(format)) {}

HRESULT D3DTexture::Lock(void** bits, int* pitch) {
    if (mLocked) return DDERR_SURFACEBUSY;
    mLocked = true;
    *bits = mBits.data();
    *pitch = Pitch();
    return S_OK;
}

HRESULT D3DTexture::Unlock() {
    if (!mLocked) return DDERR_NOTLOCKED;
    mLocked = false;
    return S_OK;
}

uint32_t D3DTexture::Texel(int x, int y) const {
    size_t i = static_cast<size_t>(y) * mWidth + x;
    switch (mFormat) {
        case TexelFormat::A8R8G8B8: {
            uint32_t p;
            std::memcpy(&p, &mBits[i * 4], 4);
            return p;
        }
        case TexelFormat::A4R4G4B4: {
            uint32_t p = mBits[i * 2] | (mBits[i * 2 + 1] << 8);
            return (Expand4(p >> 12) << 24) | (Expand4((p >> 8) & 15) << 16) |
                   (Expand4((p >> 4) & 15) << 8) | Expand4(p & 15);
        }
        case TexelFormat::R5G6B5: {
            uint32_t p = mBits[i * 2] | (mBits[i * 2 + 1] << 8);
            uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
            return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
        }
        case TexelFormat::P8: {
            if (!mPalette) return 0xFF000000u;
            const PALETTEENTRY& e = mPalette->entries[mBits[i]];
            return (uint32_t(e.peFlags) << 24) | (uint32_t(e.peRed) << 16) |
                   (uint32_t(e.peGreen) << 8) | e.peBlue;
        }
        case TexelFormat::None: break;
    }
    return 0;
}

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

std::vector<DDPIXELFORMAT> D3DDevice::EnumTextureFormats() const {
    return {PixelFormatA8R8G8B8(), PixelFormatA4R4G4B4(), PixelFormatR5G6B5(), PixelFormatP8()};
}

HRESULT D3DDevice::SetRenderTarget(const RenderTarget& target) {
    if (!target.pixels || target.width <= 0 || target.height <= 0) return DDERR_INVALIDPARAMS;
    mTarget = target;
    return S_OK;
}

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

HRESULT D3DDevice::Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, uint32_t color,
                         float, uint32_t) {
    if (!mTarget.pixels) return D3DERR_INVALID_DEVICE;
    if (!(flags & D3DCLEAR_TARGET)) return S_OK;
    auto fill = [&](int x1, int y1, int x2, int y2) {
        x1 = std::max<int>(x1, mViewport.dwX);
        y1 = std::max<int>(y1, mViewport.dwY);
        x2 = std::min<int>(x2, mViewport.dwX + mViewport.dwWidth);
        y2 = std::min<int>(y2, mViewport.dwY + mViewport.dwHeight);
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x) WriteTarget(mTarget, x, y, color);
    };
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

HRESULT D3DDevice::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
    if (state >= mRenderStates.size()) return DDERR_INVALIDPARAMS;
    mRenderStates[state] = value;
    return S_OK;
}

uint32_t D3DDevice::GetRenderState(D3DRENDERSTATETYPE state) const {
    return state < mRenderStates.size() ? mRenderStates[state] : 0;
}

HRESULT D3DDevice::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state,
                                        uint32_t value) {
    // One texture stage is all the renderer uses.
    if (stage != 0 || state >= mStageStates.size()) return DDERR_INVALIDPARAMS;
    mStageStates[state] = value;
    return S_OK;
}

uint32_t D3DDevice::GetTextureStageState(D3DTEXTURESTAGESTATETYPE state) const {
    return state < mStageStates.size() ? mStageStates[state] : 0;
}

HRESULT D3DDevice::SetTexture(uint32_t stage, D3DTexture* texture) {
    if (stage != 0) return DDERR_INVALIDPARAMS;
    mTexture = texture;
    return S_OK;
}

uint32_t D3DDevice::Sample(float u, float v, bool linear) const {
    const int w = mTexture->Width(), h = mTexture->Height();
    if (!linear) {
        int tx = std::clamp(int(std::floor(u * w)), 0, w - 1);
        int ty = std::clamp(int(std::floor(v * h)), 0, h - 1);
        return mTexture->Texel(tx, ty);
    }
    float fx = u * w - 0.5f, fy = v * h - 0.5f;
    float flx = std::floor(fx), fly = std::floor(fy);
    uint32_t wx = uint32_t(std::lround((fx - flx) * 256.0f));
    uint32_t wy = uint32_t(std::lround((fy - fly) * 256.0f));
    int x0 = int(flx), y0 = int(fly);
    int xa = std::clamp(x0, 0, w - 1), xb = std::clamp(x0 + 1, 0, w - 1);
    int ya = std::clamp(y0, 0, h - 1), yb = std::clamp(y0 + 1, 0, h - 1);
    uint32_t p00 = mTexture->Texel(xa, ya), p10 = mTexture->Texel(xb, ya);
    uint32_t p01 = mTexture->Texel(xa, yb), p11 = mTexture->Texel(xb, yb);
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        uint32_t top = ((p00 >> s) & 0xFF) * (256 - wx) + ((p10 >> s) & 0xFF) * wx;
        uint32_t bot = ((p01 >> s) & 0xFF) * (256 - wx) + ((p11 >> s) & 0xFF) * wx;
        uint32_t c = (top * (256 - wy) + bot * wy + 32768) >> 16;
        out |= std::min<uint32_t>(c, 255) << s;
    }
    return out;
}

// Combines the stage-0 result (already computed into color) with the target.
void D3DDevice::ShadePixel(int x, int y, uint32_t c) {
    if (!mRenderStates[D3DRENDERSTATE_ALPHABLENDENABLE]) {
        WriteTarget(mTarget, x, y, c);
        return;
    }
    const uint32_t sa = c >> 24;
    const uint32_t d = ReadTarget(mTarget, x, y);
    const uint32_t sb = mRenderStates[D3DRENDERSTATE_SRCBLEND];
    const uint32_t db = mRenderStates[D3DRENDERSTATE_DESTBLEND];
    uint32_t out = 0xFF000000u;
    for (int s = 0; s < 24; s += 8) {
        uint32_t sc = (c >> s) & 0xFF, dc = (d >> s) & 0xFF;
        uint32_t v = Mul255(sc, Factor(sb, sc, sa)) + Mul255(dc, Factor(db, sc, sa));
        out |= std::min<uint32_t>(v, 255) << s;
    }
    WriteTarget(mTarget, x, y, out);
}

namespace {

// Stage 0: texture times diffuse for colour; alpha as the alpha operation says.
inline uint32_t Combine(uint32_t texel, uint32_t diffuse, uint32_t alphaOp, uint32_t colorOp) {
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
        uint32_t t = (texel >> s) & 0xFF, d = (diffuse >> s) & 0xFF;
        uint32_t c = colorOp == D3DTOP_SELECTARG1 ? t : colorOp == D3DTOP_SELECTARG2 ? d : Mul255(t, d);
        out |= c << s;
    }
    uint32_t ta = texel >> 24, da = diffuse >> 24;
    uint32_t a = alphaOp == D3DTOP_SELECTARG1 ? ta : alphaOp == D3DTOP_SELECTARG2 ? da : Mul255(ta, da);
    return out | (a << 24);
}

}  // namespace

bool D3DDevice::TryFastQuad(const D3DTLVERTEX* v) {
    if (!mTexture || mStageStates[D3DTSS_MAGFILTER] != D3DTFG_POINT ||
        mStageStates[D3DTSS_MINFILTER] != D3DTFN_POINT)
        return false;
    const float left = v[0].sx, top = v[0].sy, right = v[2].sx, bottom = v[1].sy;
    if (v[1].sx != left || v[2].sy != top || v[3].sx != right || v[3].sy != bottom) return false;
    if (v[1].tu != v[0].tu || v[2].tv != v[0].tv || v[3].tu != v[2].tu || v[3].tv != v[1].tv)
        return false;
    if (v[0].color != v[1].color || v[0].color != v[2].color || v[0].color != v[3].color) return false;
    const int tw = mTexture->Width(), th = mTexture->Height();
    const float u0 = v[0].tu * tw, v0 = v[0].tv * th;
    const float u1 = v[2].tu * tw, v1 = v[1].tv * th;
    // Corners on half-pixel positions and texels stepping one per pixel.
    if (left - std::floor(left) != 0.5f || top - std::floor(top) != 0.5f) return false;
    if (right <= left || bottom <= top || u1 - u0 != right - left || v1 - v0 != bottom - top)
        return false;
    if (u0 != std::floor(u0) || v0 != std::floor(v0) || u0 < 0 || v0 < 0 || u1 > tw || v1 > th)
        return false;
    const int px0 = int(left + 0.5f), py0 = int(top + 0.5f);
    const int pw = int(right - left), ph = int(bottom - top);
    const int vx1 = int(mViewport.dwX), vy1 = int(mViewport.dwY);
    const int vx2 = vx1 + int(mViewport.dwWidth), vy2 = vy1 + int(mViewport.dwHeight);
    const int x1 = std::max(px0, vx1), y1 = std::max(py0, vy1);
    const int x2 = std::min(px0 + pw, vx2), y2 = std::min(py0 + ph, vy2);
    const uint32_t diffuse = v[0].color;
    const uint32_t alphaOp = mStageStates[D3DTSS_ALPHAOP], colorOp = mStageStates[D3DTSS_COLOROP];
    const int tx0 = int(u0) - px0, ty0 = int(v0) - py0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            ShadePixel(x, y, Combine(mTexture->Texel(x + tx0, y + ty0), diffuse, alphaOp, colorOp));
    ++mFastQuads;
    return true;
}

void D3DDevice::DrawTriangle(const D3DTLVERTEX& a, const D3DTLVERTEX& bIn, const D3DTLVERTEX& cIn) {
    const D3DTLVERTEX* b = &bIn;
    const D3DTLVERTEX* c = &cIn;
    double area = double(b->sx - a.sx) * (c->sy - a.sy) - double(b->sy - a.sy) * (c->sx - a.sx);
    if (area == 0.0) return;
    if (area < 0) {
        std::swap(b, c);
        area = -area;
    }
    struct Edge {
        double x0, y0, dx, dy;
        bool topLeft;
        double At(double px, double py) const { return dx * (py - y0) - dy * (px - x0); }
    };
    auto makeEdge = [](const D3DTLVERTEX& p, const D3DTLVERTEX& q) {
        Edge e{p.sx, p.sy, double(q.sx) - p.sx, double(q.sy) - p.sy, false};
        e.topLeft = (e.dy == 0 && e.dx > 0) || e.dy < 0;
        return e;
    };
    const Edge e0 = makeEdge(*b, *c), e1 = makeEdge(*c, a), e2 = makeEdge(a, *b);
    const int vx1 = int(mViewport.dwX), vy1 = int(mViewport.dwY);
    const int vx2 = vx1 + int(mViewport.dwWidth), vy2 = vy1 + int(mViewport.dwHeight);
    const double minX = std::min({double(a.sx), double(b->sx), double(c->sx)});
    const double maxX = std::max({double(a.sx), double(b->sx), double(c->sx)});
    const double minY = std::min({double(a.sy), double(b->sy), double(c->sy)});
    const double maxY = std::max({double(a.sy), double(b->sy), double(c->sy)});
    const int x1 = std::max(vx1, int(std::max(std::ceil(minX), -1e9)));
    const int x2 = std::min(vx2 - 1, int(std::min(std::floor(maxX), 1e9)));
    const int y1 = std::max(vy1, int(std::max(std::ceil(minY), -1e9)));
    const int y2 = std::min(vy2 - 1, int(std::min(std::floor(maxY), 1e9)));
    if (x1 > x2 || y1 > y2) return;

    const Interp ia = Unpack(a), ib = Unpack(*b), ic = Unpack(*c);
    const bool textured = mTexture != nullptr;
    const bool linear = mStageStates[D3DTSS_MAGFILTER] == D3DTFG_LINEAR ||
                        mStageStates[D3DTSS_MINFILTER] == D3DTFN_LINEAR;
    const uint32_t alphaOp = mStageStates[D3DTSS_ALPHAOP], colorOp = mStageStates[D3DTSS_COLOROP];
    const bool flat = a.color == b->color && a.color == c->color;
    const double inv = 1.0 / area;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            const double w0 = e0.At(x, y), w1 = e1.At(x, y), w2 = e2.At(x, y);
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            if ((w0 == 0 && !e0.topLeft) || (w1 == 0 && !e1.topLeft) || (w2 == 0 && !e2.topLeft))
                continue;
            // w0 weighs vertex a (opposite edge b-c), w1 vertex b, w2 vertex c.
            const float l0 = float(w0 * inv), l1 = float(w1 * inv), l2 = float(w2 * inv);
            uint32_t diffuse = a.color;
            if (!flat) {
                diffuse = (ToByte(ia.a * l0 + ib.a * l1 + ic.a * l2) << 24) |
                          (ToByte(ia.r * l0 + ib.r * l1 + ic.r * l2) << 16) |
                          (ToByte(ia.g * l0 + ib.g * l1 + ic.g * l2) << 8) |
                          ToByte(ia.b * l0 + ib.b * l1 + ic.b * l2);
            }
            uint32_t color = diffuse;
            if (textured) {
                const float u = ia.u * l0 + ib.u * l1 + ic.u * l2;
                const float v = ia.v * l0 + ib.v * l1 + ic.v * l2;
                color = Combine(Sample(u, v, linear), diffuse, alphaOp, colorOp);
            }
            ShadePixel(x, y, color);
        }
    }
}

void D3DDevice::DrawLine(const D3DTLVERTEX& a, const D3DTLVERTEX& b) {
    const double dx = double(b.sx) - a.sx, dy = double(b.sy) - a.sy;
    const long steps = std::lround(std::max(std::fabs(dx), std::fabs(dy)));
    if (steps <= 0 || steps > (1L << 20)) return;
    const int vx1 = int(mViewport.dwX), vy1 = int(mViewport.dwY);
    const int vx2 = vx1 + int(mViewport.dwWidth), vy2 = vy1 + int(mViewport.dwHeight);
    const Interp ia = Unpack(a), ib = Unpack(b);
    // The end pixel is left out, so strips do not draw shared vertices twice.
    for (long i = 0; i < steps; ++i) {
        const double t = double(i) / double(steps);
        const int x = int(std::floor(a.sx + dx * t + 0.5)), y = int(std::floor(a.sy + dy * t + 0.5));
        if (x < vx1 || x >= vx2 || y < vy1 || y >= vy2) continue;
        const float ft = float(t);
        uint32_t color = (ToByte(ia.a + (ib.a - ia.a) * ft) << 24) |
                         (ToByte(ia.r + (ib.r - ia.r) * ft) << 16) |
                         (ToByte(ia.g + (ib.g - ia.g) * ft) << 8) | ToByte(ia.b + (ib.b - ia.b) * ft);
        if (mTexture)
            color = Combine(Sample(ia.u + (ib.u - ia.u) * ft, ia.v + (ib.v - ia.v) * ft, false), color,
                            mStageStates[D3DTSS_ALPHAOP], mStageStates[D3DTSS_COLOROP]);
        ShadePixel(x, y, color);
    }
}

HRESULT D3DDevice::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t fvf, const void* vertices,
                                 uint32_t count, uint32_t) {
    if (FAILED(mDrawFault)) return mDrawFault;
    if (fvf != D3DFVF_TLVERTEX_ALL || (!vertices && count > 0)) return DDERR_INVALIDPARAMS;
    if (!mInScene) return D3DERR_SCENE_NOT_IN_SCENE;
    if (!mTarget.pixels) return D3DERR_INVALID_DEVICE;
    if (mTexture && mTexture->IsLocked()) return D3DERR_TEXTURE_LOCKED;
    const auto* v = static_cast<const D3DTLVERTEX*>(vertices);
    switch (type) {
        case D3DPT_TRIANGLESTRIP:
            if (count == 4 && TryFastQuad(v)) break;
            for (uint32_t i = 2; i < count; ++i) DrawTriangle(v[i - 2], v[i - 1], v[i]);
            break;
        case D3DPT_TRIANGLEFAN:
            for (uint32_t i = 2; i < count; ++i) DrawTriangle(v[0], v[i - 1], v[i]);
            break;
        case D3DPT_TRIANGLELIST:
            for (uint32_t i = 2; i < count; i += 3) DrawTriangle(v[i - 2], v[i - 1], v[i]);
            break;
        case D3DPT_LINESTRIP:
            for (uint32_t i = 1; i < count; ++i) DrawLine(v[i - 1], v[i]);
            break;
        case D3DPT_LINELIST:
            for (uint32_t i = 1; i < count; i += 2) DrawLine(v[i - 1], v[i]);
            break;
        default:
            return DDERR_INVALIDPARAMS;
    }
    return S_OK;
}

}  // namespace platform
