#pragma once
// The display in the shape the engine expects of DirectDraw 7: surfaces held in memory in the
// desktop's 16-bit (565 or 555) or 32-bit (X8R8G8B8) format, locking, Blt, Flip, clippers,
// palettes and colour keys. The primary surface stands for the window's client area: whatever
// reaches it is presented into the window (see present.h).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace platform {

// The result codes themselves are in platform/system/dxresult.h; this header needs only their type,
// so it can sit beside the sound interface's own result names.
using HRESULT = int32_t;

// Surface description flags.
enum : uint32_t {
    DDSD_CAPS = 0x1,
    DDSD_HEIGHT = 0x2,
    DDSD_WIDTH = 0x4,
    DDSD_PITCH = 0x8,
    DDSD_BACKBUFFERCOUNT = 0x20,
    DDSD_LPSURFACE = 0x800,
    DDSD_PIXELFORMAT = 0x1000,
    DDSD_CKSRCBLT = 0x10000,
    DDSD_REFRESHRATE = 0x40000,
};

// Surface capabilities.
enum : uint32_t {
    DDSCAPS_BACKBUFFER = 0x4,
    DDSCAPS_COMPLEX = 0x8,
    DDSCAPS_FLIP = 0x10,
    DDSCAPS_FRONTBUFFER = 0x20,
    DDSCAPS_OFFSCREENPLAIN = 0x40,
    DDSCAPS_PRIMARYSURFACE = 0x200,
    DDSCAPS_SYSTEMMEMORY = 0x800,
    DDSCAPS_TEXTURE = 0x1000,
    DDSCAPS_3DDEVICE = 0x2000,
    DDSCAPS_VIDEOMEMORY = 0x4000,
    DDSCAPS_LOCALVIDMEM = 0x10000000,
};

enum : uint32_t { DDSCL_FULLSCREEN = 0x1, DDSCL_NORMAL = 0x8, DDSCL_EXCLUSIVE = 0x10 };
enum : uint32_t { DDBLT_COLORFILL = 0x400, DDBLT_KEYSRC = 0x8000, DDBLT_WAIT = 0x1000000 };
enum : uint32_t { DDLOCK_WAIT = 0x1 };
enum : uint32_t { DDCKEY_SRCBLT = 0x8 };
enum : uint32_t { DDFLIP_WAIT = 0x1 };
enum : uint32_t { DDPF_RGB = 0x40 };
enum : uint32_t { DDPCAPS_8BIT = 0x4, DDPCAPS_ALLOW256 = 0x40 };

struct RECT {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct DDPIXELFORMAT {
    uint32_t dwSize = 32;
    uint32_t dwFlags = 0;
    uint32_t dwFourCC = 0;
    uint32_t dwRGBBitCount = 0;
    uint32_t dwRBitMask = 0;
    uint32_t dwGBitMask = 0;
    uint32_t dwBBitMask = 0;
    uint32_t dwRGBAlphaBitMask = 0;
};

struct DDCOLORKEY {
    uint32_t dwColorSpaceLowValue = 0;
    uint32_t dwColorSpaceHighValue = 0;
};

struct DDSCAPS2 {
    uint32_t dwCaps = 0;
    uint32_t dwCaps2 = 0;
    uint32_t dwCaps3 = 0;
    uint32_t dwCaps4 = 0;
};

// One description serves both the full and the older, shorter form: the size field is kept for
// the callers' sake and not checked.
struct DDSURFACEDESC2 {
    uint32_t dwSize = 124;
    uint32_t dwFlags = 0;
    uint32_t dwHeight = 0;
    uint32_t dwWidth = 0;
    int32_t lPitch = 0;
    uint32_t dwBackBufferCount = 0;
    uint32_t dwRefreshRate = 0;
    uint32_t dwAlphaBitDepth = 0;
    void* lpSurface = nullptr;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS2 ddsCaps;
};
using DDSURFACEDESC = DDSURFACEDESC2;

struct DDBLTFX {
    uint32_t dwSize = 100;
    uint32_t dwFillColor = 0;
};

struct PALETTEENTRY {
    uint8_t peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
};

struct DDDEVICEIDENTIFIER2 {
    std::string szDriver;
    std::string szDescription;
    uint32_t dwVendorId = 0;
    uint32_t dwDeviceId = 0;
    uint32_t dwSubSysId = 0;
    uint32_t dwRevision = 0;
    uint32_t guidDeviceIdentifier[4] = {};
};

// What text drawing gets of a surface: its pixels while the surface is held for it.
struct SurfaceDC {
    void* bits = nullptr;
    int width = 0, height = 0;
    int pitch = 0;
    DDPIXELFORMAT format;
};

class DirectDraw;

// Counted like the interfaces it stands for: Release at 0 frees the object.
class DDObject {
public:
    virtual ~DDObject() = default;
    uint32_t AddRef() { return ++refs_; }
    uint32_t Release();

private:
    uint32_t refs_ = 1;
};

class DirectDrawClipper : public DDObject {
public:
    HRESULT SetHWnd(uint32_t flags, WindowHandle window);
    HRESULT GetHWnd(WindowHandle* window);
    WindowHandle window = 0;
};

class DirectDrawPalette : public DDObject {
public:
    HRESULT GetEntries(uint32_t flags, uint32_t base, uint32_t count, PALETTEENTRY* out);
    HRESULT SetEntries(uint32_t flags, uint32_t base, uint32_t count, const PALETTEENTRY* entries);
    PALETTEENTRY entries[256];
};

class DirectDrawSurface : public DDObject {
public:
    ~DirectDrawSurface() override;

    HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, uint32_t flags, void* event);
    HRESULT Unlock(RECT* rect);
    HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc);
    HRESULT GetPixelFormat(DDPIXELFORMAT* format);
    HRESULT SetColorKey(uint32_t flags, DDCOLORKEY* key);
    HRESULT GetColorKey(uint32_t flags, DDCOLORKEY* key);
    // Copies (or with DDBLT_COLORFILL fills) a rectangle; a size change stretches by nearest pixel.
    // Null rectangles mean the whole surface.
    HRESULT Blt(RECT* destRect, DirectDrawSurface* source, RECT* sourceRect, uint32_t flags, DDBLTFX* fx);
    // Full-screen chain: exchanges the front and back pictures and shows the new front.
    HRESULT Flip(DirectDrawSurface* target, uint32_t flags);
    HRESULT GetAttachedSurface(DDSCAPS2* caps, DirectDrawSurface** out);
    HRESULT SetClipper(DirectDrawClipper* clipper);
    HRESULT GetClipper(DirectDrawClipper** out);
    HRESULT SetPalette(DirectDrawPalette* palette);
    HRESULT GetDC(SurfaceDC** out);
    HRESULT ReleaseDC(SurfaceDC* dc);
    HRESULT IsLost();
    HRESULT Restore();

    // For tests and presentation.
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Pitch() const { return pitch_; }
    const DDPIXELFORMAT& Format() const { return format_; }
    uint8_t* Bits() { return pixels_.data(); }
    uint32_t Caps() const { return caps_; }
    bool IsPrimary() const { return (caps_ & DDSCAPS_PRIMARYSURFACE) != 0; }
    // Reads one pixel as a raw word of the surface's depth.
    uint32_t PixelAt(int x, int y) const;
    // Marks the surface as lost, as a mode change would.
    void MarkLost() { lost_ = true; }

private:
    friend class DirectDraw;
    DirectDrawSurface(DirectDraw* owner, int width, int height, const DDPIXELFORMAT& format, uint32_t caps);
    // Clips a rectangle pair to the destination's window when a clipper holds one.
    bool ClipToWindow(RECT& dest, RECT& src) const;
    IntPoint ClientOrigin() const;
    // Shows the primary; only the changed rectangle needs uploading (null: all of it).
    void Presented(const RECT* changed = nullptr);

    DirectDraw* owner_;
    int width_, height_, pitch_, bytes_;
    DDPIXELFORMAT format_;
    uint32_t caps_;
    std::vector<uint8_t> pixels_;
    bool hasKey_ = false;
    DDCOLORKEY key_;
    bool locked_ = false;
    bool lost_ = false;
    bool dcOut_ = false;
    SurfaceDC dc_;
    DirectDrawSurface* back_ = nullptr;  // owned reference: the flip chain's back buffer
    DirectDrawClipper* clipper_ = nullptr;
    DirectDrawPalette* palette_ = nullptr;
};

class DirectDraw : public DDObject {
public:
    ~DirectDraw() override;

    // Gives the same object: there is one interface here.
    HRESULT QueryInterface(int iid, void** out);
    HRESULT SetCooperativeLevel(WindowHandle window, uint32_t flags);
    // 16 and 32 bits only; needs the exclusive level.
    HRESULT SetDisplayMode(uint32_t width, uint32_t height, uint32_t bpp, uint32_t refresh, uint32_t flags);
    HRESULT RestoreDisplayMode();
    HRESULT GetDisplayMode(DDSURFACEDESC2* desc);
    HRESULT CreateSurface(DDSURFACEDESC2* desc, DirectDrawSurface** out, void* outer);
    HRESULT CreateClipper(uint32_t flags, DirectDrawClipper** out, void* outer);
    HRESULT CreatePalette(uint32_t flags, const PALETTEENTRY* entries, DirectDrawPalette** out, void* outer);
    HRESULT GetMonitorFrequency(uint32_t* hz);
    HRESULT GetAvailableVidMem(DDSCAPS2* caps, uint32_t* total, uint32_t* free);
    HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2* out, uint32_t flags);

    WindowHandle CooperativeWindow() const { return window_; }
    bool Exclusive() const { return (level_ & DDSCL_EXCLUSIVE) != 0; }

private:
    friend HRESULT DirectDrawCreateEx(void* guid, DirectDraw** out, int iid, void* outer);
    friend class DirectDrawSurface;
    DirectDraw();
    DDPIXELFORMAT CurrentFormat() const;
    void Account(int64_t bytes) { videoUsed_ += bytes; }

    WindowHandle window_ = 0;
    uint32_t level_ = 0;
    bool modeSet_ = false;
    int modeWidth_ = 0, modeHeight_ = 0, modeBits_ = 0;
    int64_t videoUsed_ = 0;
    uint64_t ownerThread_ = 0;
};

enum { IID_IDirectDraw = 1, IID_IDirectDraw7 = 7 };

HRESULT DirectDrawCreate(void* guid, DirectDraw** out, void* outer);
HRESULT DirectDrawCreateEx(void* guid, DirectDraw** out, int iid, void* outer);

// The desktop the display runs on. Tests choose 16-bit 565 or 555, 24 or 32 bits and the monitor's
// frequency; a program starts from KANDREL_DESKTOP_DEPTH ("16", "555", "24", "32"; default 32).
struct DesktopSettings {
    int width = 1024, height = 768;
    int bits = 32;
    uint32_t redMask = 0xFF0000, greenMask = 0xFF00, blueMask = 0xFF;
    int refreshRate = 60;
    bool refreshKnown = true;
    uint32_t videoMemory = 64u << 20;
    bool createFails = false;  // DirectDrawCreate refuses
    bool exclusiveRefused = false;
    bool modeRefused = false;
};
DesktopSettings GetDesktopSettings();
void SetDesktopSettings(const DesktopSettings& settings);
// The settings of a common desktop: 565, 555, 24 or 32 bits.
DesktopSettings DesktopOfDepth(int bits, bool is555 = false);
// Back to the environment's choice.
void ResetDesktopSettings();

}  // namespace platform
