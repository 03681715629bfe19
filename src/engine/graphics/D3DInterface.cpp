/*
 * Turns draw requests into device calls on the display's draw surface. Init makes the device and
 * publishes its texture limits through Renderer(), which the texture code shares. Each draw then
 * goes through BeginTextured or BeginUntextured, which open a scene on demand and set the blend
 * mode, so callers need not call StartScene first. Most sprite variants only build a matrix and
 * pass it to DrawTransformed. A scene stays open across draws until EndSceneIfActive or Cleanup
 * ends it, and Cleanup must run while the registered images still exist.
 */
#include "engine/graphics/D3DInterface.h"

#include <cmath>

#include "engine/graphics/DisplayHost.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/TextureSet.h"
#include "engine/util/Matrix.h"

namespace Plinth {

using namespace platform;

namespace {

// Process-wide because the error writer is a plain function pointer that carries no object. Not
// owned; it is set by Init and null again after Cleanup, when errors are still kept in Renderer()
// but no longer reach the registry.
DisplayHost* gErrorHost = nullptr;

// The last runtime error is kept in the application's registry store (which stores nothing while
// the application has no registry key).
void WriteRuntimeError(const std::string& name, const std::string& text) {
    if (gErrorHost) gErrorHost->WriteRegistryText(name, text);
}

// The device draws straight into the surface's memory, as hardware draws into video memory:
// the surface is not locked, so display copies to and from it keep working during a scene.
HRESULT TargetOf(DirectDrawSurface* surface, RenderTarget& target) {
    // The target is filled in only for a surface that exists, is not lost and has a known layout,
    // so callers must check the result before using it.
    if (!surface) return DDERR_INVALIDPARAMS;
    if (surface->IsLost() != DD_OK) return DDERR_SURFACELOST;
    const DDPIXELFORMAT& f = surface->Format();
    // 16-bit layouts differ only in their masks: red at 0xF800 means 5-6-5, red at 0x7C00 means
    // 5-5-5 with the top bit unused. Other depths and masks are refused.
    if (f.dwRGBBitCount == 32)
        target.format = TargetFormat::X8R8G8B8;
    else if (f.dwRGBBitCount == 16 && f.dwRBitMask == 0xF800)
        target.format = TargetFormat::R5G6B5;
    else if (f.dwRGBBitCount == 16 && f.dwRBitMask == 0x7C00)
        target.format = TargetFormat::X1R5G5B5;
    else
        return DDERR_INVALIDPIXELFORMAT;
    // This is a snapshot of address and pitch, which is why StartScene asks for it again for every
    // new scene.
    target.pixels = surface->Bits();
    target.pitch = surface->Pitch();
    target.width = surface->Width();
    target.height = surface->Height();
    return DD_OK;
}

// Screen-space vertex: rhw 1 means the position is already projected, and z, specular and texture
// coordinates stay 0 because untextured draws do not use them.
D3DTLVERTEX Untextured(float x, float y, uint32_t color) { return {x, y, 0.0f, 1.0f, color, 0, 0.0f, 0.0f}; }

}  // namespace

// Channels are masked, not clamped: an alpha of 300 (0x12C) becomes 0x2C, that is 44. Callers keep
// channels in 0..255.
uint32_t PackVertexColor(const Color& c) {
    return (uint32_t(c.mAlpha & 0xFF) << 24) | (uint32_t(c.mRed & 0xFF) << 16) |
           (uint32_t(c.mGreen & 0xFF) << 8) | uint32_t(c.mBlue & 0xFF);
}

// Cleanup nulls or empties what it frees, so it does no harm if it was already called explicitly.
D3DInterface::~D3DInterface() { Cleanup(); }

// Copies the display's settings, then takes the surface, the device and the limits in that order,
// stopping at the first failure. A failed Init leaves what it had already taken in place, such as
// the surface reference; Cleanup or the destructor gives it back.
bool D3DInterface::Init(DDInterface* display) {
    RendererValues& r = Renderer();
    r.runtimeError.clear();
    mDisplay = display;
    mDD7 = display->mDD7;
    mWindow = display->mWindow;
    mWidth = display->DisplayWidth();
    mHeight = display->DisplayHeight();
    mWindowed = display->mWindowed;
    // Set before the first RecordD3DError below, so that failures during Init are written to the
    // registry as well.
    gErrorHost = display->mHost;
    SetRuntimeErrorWriter(&WriteRuntimeError);

    // Gives back the reference held from an earlier Init before the pointer is overwritten.
    if (mDrawSurface) mDrawSurface->Release();
    mDrawSurface = display->mDrawSurface;
    if (RecordD3DError(mDrawSurface ? DD_OK : E_NOINTERFACE, "Query DrawSurface")) return false;
    // Matched by the Release in Cleanup; taken only after the null check above.
    mDrawSurface->AddRef();
    if (RecordD3DError(mDD7 ? DD_OK : E_NOINTERFACE, "QueryInterface IID_IDirect3D7")) return false;
    RenderTarget target;
    HRESULT hr = TargetOf(mDrawSurface, target);
    // An unsupported surface layout is reported as a device that cannot be created, which is what
    // it means at this step.
    if (hr == DDERR_INVALIDPIXELFORMAT) hr = D3DERR_INVALID_DEVICE;
    if (RecordD3DError(hr, "CreateDevice IID_IDirect3DHALDevice")) return false;
    mDevice = std::make_unique<D3DDevice>(target);
    D3DDEVICEDESC7 desc;
    if (RecordD3DError(mDevice->GetCaps(&desc), "")) return false;

    // A device that reports no maximum size gets the conservative limits: 64 x 64 textures, square
    // only.
    if (desc.dwMaxTextureWidth == 0) {
        r.minTextureWidth = r.minTextureHeight = r.maxTextureWidth = r.maxTextureHeight = 64;
        r.maxAspectRatio = 1;
    } else {
        // Sizes are capped at 1024 even if the device allows more: 4096 becomes 1024, while 256
        // stays 256.
        r.maxTextureWidth = int(std::min<uint32_t>(desc.dwMaxTextureWidth, 1024));
        r.maxTextureHeight = int(std::min<uint32_t>(desc.dwMaxTextureHeight, 1024));
        r.minTextureWidth = int(std::max<uint32_t>(desc.dwMinTextureWidth, 1));
        r.minTextureHeight = int(std::max<uint32_t>(desc.dwMinTextureHeight, 1));
        // An aspect ratio of 0 means the device states no limit, so a value larger than any ratio
        // possible within 1024 texels stands in for it.
        r.maxAspectRatio = desc.dwMaxTextureAspectRatio == 0 ? 65536 : int(desc.dwMaxTextureAspectRatio);
    }
    r.formatMask = 0;
    // Formats without a bit of their own yield 0 and leave the mask unchanged; A8R8G8B8 (1) and
    // R5G6B5 (4) together give 5.
    for (const DDPIXELFORMAT& f : mDevice->EnumTextureFormats()) r.formatMask |= TextureFormatOf(f);
    // Palette textures are used only when palette entries can carry alpha; otherwise the bit is
    // cleared, so a mask of 15 becomes 7.
    if (!(desc.dwTextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE)) r.formatMask &= ~uint32_t(TEXFMT_PALETTE8);

    // The client area is the display's size; the viewport never reaches past the surface.
    mViewport = D3DVIEWPORT7();
    mViewport.dwWidth = uint32_t(std::min(mWidth, target.width));
    mViewport.dwHeight = uint32_t(std::min(mHeight, target.height));
    mViewport.dvMinZ = 0.0f;
    mViewport.dvMaxZ = 1.0f;
    RecordD3DError(mDevice->SetViewport(mViewport), "SetViewport");
    RecordD3DError(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), "Clear");
    return true;
}

// The order matters: the scene ends first, then textures go while their device still exists, then
// the device, and last the surface it draws into.
void D3DInterface::Cleanup() {
    if (mSceneOpen && mDevice) mDevice->EndScene();
    mSceneOpen = false;
    // Each image here is dereferenced, so an image must be passed to ForgetImageTextures before it
    // is destroyed.
    for (MemoryImage* image : mImages) {
        delete image->mTextureSet;
        image->mTextureSet = nullptr;
    }
    mImages.clear();
    mDevice.reset();
    if (mDrawSurface) mDrawSurface->Release();
    mDrawSurface = nullptr;
    mDD7 = nullptr;
    mDisplay = nullptr;
    // The host may go before later errors of texture code that runs without a display.
    gErrorHost = nullptr;
}

// Also fine for an image without textures, since deleting null and erasing an absent key do
// nothing. The image itself must not be null.
void D3DInterface::DeleteTextureSet(MemoryImage* image) {
    delete image->mTextureSet;
    image->mTextureSet = nullptr;
    mImages.erase(image);
}

void D3DInterface::ForgetImageTextures(MemoryImage* image) {
    if (image) DeleteTextureSet(image);
}

// The recorded error is cleared only if a scene was really open; otherwise the text is left as it
// was.
void D3DInterface::EndSceneIfActive() {
    if (!mSceneOpen) return;
    if (mDevice) mDevice->EndScene();
    mSceneOpen = false;
    Renderer().runtimeError.clear();
}

// Idempotent while a scene is open, so every draw can call it. The minimized test comes first and
// therefore refuses draws even in the middle of a scene, without ending it.
bool D3DInterface::StartScene() {
    if (mDisplay && mDisplay->mHost && mDisplay->mHost->IsMinimized()) return false;
    if (mSceneOpen) return true;
    if (!mDevice) return false;
    RendererValues& r = Renderer();
    // The surface may have been lost or its memory changed since the last scene, so the target is
    // looked up anew. Failure is flagged in renderTargetFailed rather than recorded as an error
    // text.
    RenderTarget target;
    HRESULT hr = TargetOf(mDrawSurface, target);
    if (!FAILED(hr)) hr = mDevice->SetRenderTarget(target);
    if (FAILED(hr)) {
        r.renderTargetFailed = true;
        return false;
    }
    r.renderTargetFailed = false;
    D3DDevice* d = mDevice.get();
    // From here on failures are recorded but do not stop the scene from being marked open.
    RecordD3DError(d->BeginScene(), "BeginScene");
    RecordD3DError(d->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1), "D3DRENDERSTATE_ALPHABLENDENABLE");
    RecordD3DError(d->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA), "D3DRENDERSTATE_SRCBLEND");
    RecordD3DError(d->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA),
                   "D3DRENDERSTATE_DESTBLEND");
    RecordD3DError(d->SetRenderState(D3DRENDERSTATE_LIGHTING, 0), "D3DRENDERSTATE_LIGHTING");
    RecordD3DError(d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT), "D3DTSS_MINFILTER");
    RecordD3DError(d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT), "D3DTSS_MAGFILTER");
    RecordD3DError(d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_NONE), "D3DTSS_MIPFILTER");
    RecordD3DError(d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE), "D3DTSS_ALPHAOP");
    RecordD3DError(d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP), "D3DTSS_ADDRESSU");
    RecordD3DError(d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP), "D3DTSS_ADDRESSV");
    RecordD3DError(d->SetRenderState(D3DRENDERSTATE_DITHERENABLE, 0), "D3DRENDERSTATE_DITHERENABLE");
    RecordD3DError(d->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, 0), "D3DRENDERSTATE_SPECULARENABLE");
    RecordD3DError(d->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0), "D3DRENDERSTATE_ZWRITEENABLE");
    RecordD3DError(d->SetRenderState(D3DRENDERSTATE_ZENABLE, 0), "D3DRENDERSTATE_ZENABLE");
    RecordD3DError(d->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE), "D3DRENDERSTATE_CULLMODE");
    mSceneOpen = true;
    // Must agree with the point filters set above, because SetLinearFilter skips the device calls
    // when this flag already matches.
    r.linearFilter = false;
    return true;
}

// Additive gives source * alpha + destination; every other mode gives source * alpha + destination
// * (1 - alpha). Needs a device, so it is called after StartScene has succeeded.
void D3DInterface::SetBlendMode(int mode) {
    RecordD3DError(mDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA),
                   "D3DRENDERSTATE_SRCBLEND");
    RecordD3DError(mDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND,
                                           mode == DRAWMODE_ADDITIVE ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA),
                   "D3DRENDERSTATE_DESTBLEND");
}

void D3DInterface::SetLinearFilter(bool linear) {
    RendererValues& r = Renderer();
    // Consecutive draws with the same filter cost no device calls; this relies on nothing else
    // changing the stage 0 filters.
    if (linear == r.linearFilter) return;
    const char* call = linear ? "SetTextureStageState LINEAR" : "SetTextureStageState Point";
    RecordD3DError(mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, linear ? D3DTFN_LINEAR : D3DTFN_POINT),
                   call);
    RecordD3DError(mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, linear ? D3DTFG_LINEAR : D3DTFG_POINT),
                   call);
    RecordD3DError(mDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, linear ? D3DTFP_POINT : D3DTFP_NONE),
                   call);
    r.linearFilter = linear;
}

// Creates the texture set on first use and rebuilds it only when the set says it is out of date. A
// format of 0 marks a set that has no usable textures.
bool D3DInterface::PrepareTextures(MemoryImage* image) {
    if (!image || !mDevice) return false;
    bool first = false;
    if (!image->mTextureSet) {
        // Registered before the build, so Cleanup frees the set even if the build fails.
        mImages.insert(image);
        image->mTextureSet = new TextureSet();
        first = true;
    }
    TextureSet* set = image->mTextureSet;
    if (set->NeedsBuild(*image)) {
        set->Build(mDevice.get(), image);
        // Pixels are dropped only after the first build, and only if it produced textures;
        // otherwise the image would lose its only source for another try.
        if (first && image->mDropPixels && set->mFormat != 0) image->DropPixelsKeepDisplayCopy();
    }
    return set->mFormat != 0;
}

bool D3DInterface::ReadBackTextures(MemoryImage* image) {
    if (!image || !image->mTextureSet || image->mTextureSet->mFormat == 0) return false;
    uint32_t* pixels = image->PeekPixels();
    if (!pixels) return false;
    return image->mTextureSet->ReadBack(pixels);
}

// Null means draw nothing: the image is null or not a MemoryImage, no scene could be opened, or
// its textures are unusable. Blend and filter are set last, as they need the open scene.
MemoryImage* D3DInterface::BeginTextured(Image* image, int mode, bool linear) {
    auto* memory = dynamic_cast<MemoryImage*>(image);
    if (!memory || !StartScene() || !PrepareTextures(memory)) return nullptr;
    SetBlendMode(mode);
    SetLinearFilter(linear);
    return memory;
}

void D3DInterface::Blit(Image* image, float x, float y, const Rect& source, const Color& color, int mode,
                        bool linear) {
    MemoryImage* memory = BeginTextured(image, mode, linear);
    if (memory) memory->mTextureSet->DrawRect(mDevice.get(), x, y, source, PackVertexColor(color));
}

void D3DInterface::DrawTransformed(Image* image, const Matrix3x3& matrix, const Rect& source,
                                   const Color& color, const Rect* clip, int mode, bool linear, float x,
                                   float y, bool centred) {
    MemoryImage* memory = BeginTextured(image, mode, linear);
    if (memory)
        memory->mTextureSet->DrawTransformed(mDevice.get(), matrix, source, PackVertexColor(color), clip, x,
                                             y, centred);
}

void D3DInterface::BlitF(Image* image, float x, float y, const Rect& source, const Rect& clip,
                         const Color& color, int mode) {
    // The position goes through the matrix rather than being rounded, so fractional coordinates
    // survive; the linear filter is always on here.
    Matrix3x3 m;
    m.Translate(x, y);
    DrawTransformed(image, m, source, color, &clip, mode, true, 0.0f, 0.0f, false);
}

void D3DInterface::BlitMirrored(Image* image, float x, float y, const Rect& source, const Color& color,
                                int mode, bool linear) {
    // Shift left by the width, flip, then move into place. With width 10 and x = 100, the left
    // edge goes 0, -10, 10, 110 and the right edge 10, 0, 0, 100, so the image still covers
    // 100..110.
    Matrix3x3 m;
    m.Translate(-float(source.mWidth), 0.0f);
    m.Scale(-1.0f, 1.0f);
    m.Translate(x, y);
    DrawTransformed(image, m, source, color, nullptr, mode, linear, 0.0f, 0.0f, false);
}

void D3DInterface::BlitStretched(Image* image, const Rect& dest, const Rect& source, const Rect& clip,
                                 const Color& color, int mode, bool quick, bool mirror) {
    // Guards the divisions below; an empty source draws nothing.
    if (source.mWidth == 0 || source.mHeight == 0) return;
    const float sx = float(dest.mWidth) / float(source.mWidth);
    const float sy = float(dest.mHeight) / float(source.mHeight);
    Matrix3x3 m;
    // The mirror shift is in source units and so comes before scaling: width 50 stretched to 200
    // gives sx = 4, and the left edge goes 0, -50, 200, ending at the right side of dest.
    if (mirror) {
        m.Translate(-float(source.mWidth), 0.0f);
        m.Scale(-sx, sy);
    } else {
        m.Scale(sx, sy);
    }
    m.Translate(float(dest.mX), float(dest.mY));
    DrawTransformed(image, m, source, color, &clip, mode, !quick, 0.0f, 0.0f, false);
}

void D3DInterface::BlitRotated(Image* image, float x, float y, const Rect& clip, const Color& color, int mode,
                               double angle, float centerX, float centerY, const Rect& source) {
    // Moves the centre to the origin, rotates, and moves it back plus the position, so the centre
    // lands on (x + centerX, y + centerY) whatever the angle.
    Matrix3x3 m;
    m.Translate(-centerX, -centerY);
    m.Rotate(float(angle));
    m.Translate(centerX + x, centerY + y);
    DrawTransformed(image, m, source, color, &clip, mode, true, 0.0f, 0.0f, false);
}

void D3DInterface::BlitMatrix(Image* image, const Rect& clip, const Color& color, int mode,
                              const Rect& source, const Matrix3x3& matrix, bool linear, float x, float y,
                              bool centred) {
    DrawTransformed(image, matrix, source, color, &clip, mode, linear, x, y, centred);
}

void D3DInterface::DrawTriangles(const TriVertexTriangle* triangles, int count, const Color& color, int mode,
                                 Image* image, float x, float y, bool linear) {
    MemoryImage* memory = BeginTextured(image, mode, linear);
    if (memory)
        memory->mTextureSet->DrawTriangles(mDevice.get(), triangles, count, PackVertexColor(color), x, y);
}

// Unbinds the texture left by an earlier sprite, which would otherwise be mixed into the fill.
bool D3DInterface::BeginUntextured(int mode) {
    if (!StartScene()) return false;
    SetBlendMode(mode);
    RecordD3DError(mDevice->SetTexture(0, nullptr), "SetTexture NULL");
    return true;
}

bool D3DInterface::FillRect(const Rect& rect, const Color& color, int mode) {
    if (!BeginUntextured(mode)) return false;
    const uint32_t c = PackVertexColor(color);
    // Pixel centres lie on whole coordinates, so edges are moved half a pixel out: x = 10 with
    // width 5 spans 9.5 to 14.5 and covers pixels 10 to 14.
    const float l = float(rect.mX) - 0.5f, t = float(rect.mY) - 0.5f;
    const float r = float(rect.mX + rect.mWidth) - 0.5f, b = float(rect.mY + rect.mHeight) - 0.5f;
    const D3DTLVERTEX strip[4] = {Untextured(l, t, c), Untextured(l, b, c), Untextured(r, t, c),
                                  Untextured(r, b, c)};
    return !RecordD3DError(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX_ALL, strip, 4, 0),
                           "DrawPrimitive (Rect)");
}

void D3DInterface::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int mode) {
    if (!BeginUntextured(mode)) return;
    const uint32_t c = PackVertexColor(color);
    // Direct3D leaves out the last pixel of a line, so a third point half a pixel further on
    // carries the strip past (x2, y2).
    const D3DTLVERTEX line[3] = {Untextured(float(x1), float(y1), c), Untextured(float(x2), float(y2), c),
                                 Untextured(float(x2) + 0.5f, float(y2) + 0.5f, c)};
    RecordD3DError(mDevice->DrawPrimitive(D3DPT_LINESTRIP, D3DFVF_TLVERTEX_ALL, line, 3, 0),
                   "DrawPrimitive (Line)");
}

void D3DInterface::FillPolygon(const IntPoint* points, int count, const Rect* clip, const Color& color,
                               int mode, int x, int y) {
    // Arguments are checked first, so a bad call does not open a scene.
    if (!points || count < 3 || !BeginUntextured(mode)) return;
    const uint32_t c = PackVertexColor(color);
    VertexBatch polygon;
    for (int i = 0; i < count; ++i)
        polygon.Add(Untextured(float(x + points[i].x), float(y + points[i].y), c));
    // Both paths draw a triangle fan around the first point, which fills correctly for convex
    // outlines. The clipped path records its own draw error.
    if (clip) {
        DrawClippedPolygon(mDevice.get(), polygon, float(clip->mX), float(clip->mY),
                           float(clip->mX + clip->mWidth), float(clip->mY + clip->mHeight));
        return;
    }
    RecordD3DError(mDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX_ALL, polygon.Data(),
                                          uint32_t(polygon.Count()), 0),
                   "DrawPrimitive (FillPoly)");
}

}  // namespace Plinth
