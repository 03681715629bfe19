/*
 * Keeps a DirectDraw-style display in ordinary memory. A DirectDraw object records the window,
 * level and mode, and its CreateSurface turns them into surfaces whose pixels are byte vectors.
 * Callers change those pixels through Lock, Blt, Flip or GetDC, and a finished change to the
 * primary goes through Presented to the cooperative window. Surfaces hold a counted reference to
 * their DirectDraw, so it outlives them. The desktop settings are shared by the whole process
 * behind a mutex; the objects themselves have no lock.
 */
#include "platform/ddraw/ddraw.h"
#include "platform/system/dxresult.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/ddraw/present.h"
#include "platform/window/window.h"

namespace platform {

namespace {

// Guards gDesktop and gDesktopChosen together. It is not recursive, so code that runs under it,
// such as FromEnvironment, must not call GetDesktopSettings.
std::mutex gDesktopLock;
// False until settings are set or first asked for, and again after a reset; while false, the
// content of gDesktop is not used.
bool gDesktopChosen = false;
DesktopSettings gDesktop;

DesktopSettings FromEnvironment() {
    const char* env = std::getenv("KANDREL_DESKTOP_DEPTH");
    // A std::string must not be built from a null pointer, so an unset variable becomes the
    // default here. Unknown text ends at 32 bits as well.
    const std::string depth = env ? env : "32";
    if (depth == "16") return DesktopOfDepth(16);
    if (depth == "555") return DesktopOfDepth(16, true);
    if (depth == "24") return DesktopOfDepth(24);
    return DesktopOfDepth(32);
}

DDPIXELFORMAT FormatOf(int bits, uint32_t r, uint32_t g, uint32_t b) {
    DDPIXELFORMAT f;
    f.dwFlags = DDPF_RGB;
    f.dwRGBBitCount = uint32_t(bits);
    f.dwRBitMask = r;
    f.dwGBitMask = g;
    f.dwBBitMask = b;
    return f;
}

// Accepts the depths that ReadWord and WriteWord handle, and only with all three colour masks
// present. A format with a zero mask is turned away even if its depth fits.
bool Usable(const DDPIXELFORMAT& f) {
    if (f.dwRGBBitCount != 16 && f.dwRGBBitCount != 24 && f.dwRGBBitCount != 32) return false;
    return f.dwRBitMask && f.dwGBitMask && f.dwBBitMask;
}

// Gives the pixel as a raw word, with no conversion between colour layouts. The memcpy calls avoid
// unaligned access, since p is only a byte address.
uint32_t ReadWord(const uint8_t* p, int bytes) {
    switch (bytes) {
        case 2: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        // Put together byte by byte, lowest first: reading four bytes would take in the next pixel
        // and could run past the end of the buffer on the last one. Bytes 11 22 33 (hex) give
        // 0x332211.
        case 3: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        default: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
}

// The counterpart of ReadWord: bits of v above the pixel's size are dropped, and the three-byte
// case must not touch the fourth byte, which belongs to the next pixel.
void WriteWord(uint8_t* p, int bytes, uint32_t v) {
    switch (bytes) {
        case 2: {
            const uint16_t w = uint16_t(v);
            std::memcpy(p, &w, 2);
            break;
        }
        case 3:
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v >> 16);
            break;
        default: std::memcpy(p, &v, 4); break;
    }
}

// Right and bottom are exclusive, so 0,0,width,height is valid. Empty and reversed rectangles
// fail, which lets callers divide by the width and height afterwards.
bool ValidWithin(const RECT& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width &&
           r.bottom <= height;
}

}  // namespace

DesktopSettings DesktopOfDepth(int bits, bool is555) {
    DesktopSettings s;
    s.bits = bits;
    // Only 16 bits needs its own masks; other depths keep the defaults of DesktopSettings,
    // 0xFF0000, 0xFF00 and 0xFF.
    if (bits == 16) {
        s.redMask = is555 ? 0x7C00 : 0xF800;
        s.greenMask = is555 ? 0x03E0 : 0x07E0;
        s.blueMask = 0x001F;
    }
    return s;
}

// The environment is read on the first call and on the first one after a reset, not at program
// start. The result is a copy, so callers hold no lock and do not see later changes in it.
DesktopSettings GetDesktopSettings() {
    std::lock_guard<std::mutex> lock(gDesktopLock);
    if (!gDesktopChosen) {
        gDesktop = FromEnvironment();
        gDesktopChosen = true;
    }
    return gDesktop;
}

void SetDesktopSettings(const DesktopSettings& settings) {
    std::lock_guard<std::mutex> lock(gDesktopLock);
    gDesktop = settings;
    gDesktopChosen = true;
}

// Only clears the flag; the next GetDesktopSettings reads the environment again.
void ResetDesktopSettings() {
    std::lock_guard<std::mutex> lock(gDesktopLock);
    gDesktopChosen = false;
}

uint32_t DDObject::Release() {
    // The count is kept in a local because refs_ no longer exists once the object has deleted
    // itself.
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT DirectDrawClipper::SetHWnd(uint32_t, WindowHandle w) {
    // The handle is stored unchecked; surfaces test it with IsAppWindow each time they use it, so
    // it may stop naming a window later.
    window = w;
    return DD_OK;
}

HRESULT DirectDrawClipper::GetHWnd(WindowHandle* out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = window;
    return DD_OK;
}

HRESULT DirectDrawPalette::GetEntries(uint32_t, uint32_t base, uint32_t count, PALETTEENTRY* out) {
    // Testing base first keeps 256 - base from wrapping below zero. Base 250 allows a count of up
    // to 6, and base 256 with count 0 passes and copies nothing.
    if (!out || base > 256 || count > 256 - base) return DDERR_INVALIDPARAMS;
    std::copy(entries + base, entries + base + count, out);
    return DD_OK;
}

HRESULT DirectDrawPalette::SetEntries(uint32_t, uint32_t base, uint32_t count, const PALETTEENTRY* in) {
    if (!in || base > 256 || count > 256 - base) return DDERR_INVALIDPARAMS;
    // Only the table changes: no surface is redrawn or presented because of it.
    std::copy(in, in + count, entries + base);
    return DD_OK;
}

// Surfaces.

DirectDrawSurface::DirectDrawSurface(DirectDraw* owner, int width, int height, const DDPIXELFORMAT& format,
                                     uint32_t caps)
    : owner_(owner), width_(width), height_(height), format_(format), caps_(caps) {
    bytes_ = int(format.dwRGBBitCount / 8);
    // Rows are padded to a multiple of four bytes: three pixels of 24 bits take 9 bytes, and (9 +
    // 3) & ~3 gives a pitch of 12. CreateSurface repeats this formula for its memory check, so the
    // two must stay alike.
    pitch_ = (width * bytes_ + 3) & ~3;
    pixels_.assign(size_t(pitch_) * size_t(height), 0);
    // This reference keeps the owner alive for Account and Presented, even if the program releases
    // its DirectDraw before its surfaces.
    owner_->AddRef();
    if (caps_ & DDSCAPS_VIDEOMEMORY) owner_->Account(int64_t(pixels_.size()));
}

DirectDrawSurface::~DirectDrawSurface() {
    // Takes back the amount the constructor added, and must come before owner_->Release(), which
    // may delete the owner. The back buffer is only released here, so it lives on if the program
    // still holds a reference from GetAttachedSurface.
    if (caps_ & DDSCAPS_VIDEOMEMORY) owner_->Account(-int64_t(pixels_.size()));
    if (back_) back_->Release();
    if (clipper_) clipper_->Release();
    if (palette_) palette_->Release();
    owner_->Release();
}

uint32_t DirectDrawSurface::PixelAt(int x, int y) const {
    // Outside the surface the answer is 0, which a caller cannot tell from a pixel whose word is
    // 0.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return ReadWord(pixels_.data() + size_t(y) * size_t(pitch_) + size_t(x) * size_t(bytes_), bytes_);
}

HRESULT DirectDrawSurface::GetSurfaceDesc(DDSURFACEDESC2* d) {
    if (!d) return DDERR_INVALIDPARAMS;
    // Overwrites the caller's flags rather than adding to them; the colour key bit appears only
    // while a key is set.
    d->dwFlags =
        DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT | (hasKey_ ? DDSD_CKSRCBLT : 0u);
    d->dwWidth = uint32_t(width_);
    d->dwHeight = uint32_t(height_);
    d->lPitch = pitch_;
    d->dwBackBufferCount = back_ ? 1 : 0;
    d->ddpfPixelFormat = format_;
    d->ddckCKSrcBlt = key_;
    d->ddsCaps.dwCaps = caps_;
    // The address is handed out by Lock alone, which calls this method first and then fills the
    // pointer in.
    d->lpSurface = nullptr;
    return DD_OK;
}

HRESULT DirectDrawSurface::GetPixelFormat(DDPIXELFORMAT* f) {
    if (!f) return DDERR_INVALIDPARAMS;
    *f = format_;
    return DD_OK;
}

// Gives direct access to the pixels until Unlock. One lock at a time is allowed, and Blt, Flip and
// GetDC refuse meanwhile, so the address stays good.
HRESULT DirectDrawSurface::Lock(RECT* rect, DDSURFACEDESC2* d, uint32_t, void*) {
    if (!d) return DDERR_INVALIDPARAMS;
    if (lost_) return DDERR_SURFACELOST;
    if (locked_ || dcOut_) return DDERR_SURFACEBUSY;
    size_t offset = 0;
    if (rect) {
        if (!ValidWithin(*rect, width_, height_)) return DDERR_INVALIDRECT;
        // The address given out is that of the rectangle's top left pixel, while the pitch remains
        // that of the whole surface. With a pitch of 1280 and 16-bit pixels, left 10 and top 2
        // give 2 * 1280 + 10 * 2 = 2580.
        offset = size_t(rect->top) * size_t(pitch_) + size_t(rect->left) * size_t(bytes_);
    }
    GetSurfaceDesc(d);
    d->dwFlags |= DDSD_LPSURFACE;
    d->lpSurface = pixels_.data() + offset;
    locked_ = true;
    return DD_OK;
}

// Does not test lost_, so a surface marked lost while locked can still be unlocked. The locked
// rectangle is not remembered, so a primary is presented whole.
HRESULT DirectDrawSurface::Unlock(RECT*) {
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    if (IsPrimary()) Presented();
    return DD_OK;
}

HRESULT DirectDrawSurface::SetColorKey(uint32_t flags, DDCOLORKEY* key) {
    if (!(flags & DDCKEY_SRCBLT)) return DDERR_UNSUPPORTED;
    // A null key removes the key, after which a keyed Blt from this surface fails with
    // DDERR_NOCOLORKEY.
    if (!key) {
        hasKey_ = false;
        return DD_OK;
    }
    key_ = *key;
    hasKey_ = true;
    return DD_OK;
}

HRESULT DirectDrawSurface::GetColorKey(uint32_t flags, DDCOLORKEY* key) {
    if (!(flags & DDCKEY_SRCBLT) || !key) return DDERR_INVALIDPARAMS;
    if (!hasKey_) return DDERR_NOCOLORKEY;
    *key = key_;
    return DD_OK;
}

// Gives the screen position of the client area's corner, or 0,0 without a usable clipper window,
// so that subtracting it then changes nothing.
IntPoint DirectDrawSurface::ClientOrigin() const {
    if (!clipper_ || !clipper_->window || !IsAppWindow(clipper_->window)) return IntPoint{0, 0};
    return ClientToScreen(clipper_->window, IntPoint{0, 0});
}

// Moves dest from screen to surface coordinates, cuts it to the surface and cuts src in
// proportion. False means nothing is left to draw. Without a usable window it returns true and
// changes neither, leaving the bounds check to Blt.
bool DirectDrawSurface::ClipToWindow(RECT& dest, RECT& src) const {
    if (!clipper_ || !clipper_->window || !IsAppWindow(clipper_->window)) return true;
    // The primary is the window's client area: screen rectangles move into it.
    const IntPoint origin = ClientOrigin();
    dest.left -= origin.x;
    dest.right -= origin.x;
    dest.top -= origin.y;
    dest.bottom -= origin.y;
    const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    const int sw = src.right - src.left, sh = src.bottom - src.top;
    if (dw <= 0 || dh <= 0) return false;
    // dest keeps its uncut size while c is cut, because the source edges below are scaled from the
    // full rectangle.
    RECT c = dest;
    c.left = std::max(c.left, 0);
    c.top = std::max(c.top, 0);
    c.right = std::min(c.right, int32_t(width_));
    c.bottom = std::min(c.bottom, int32_t(height_));
    if (c.left >= c.right || c.top >= c.bottom) return false;
    RECT s;
    // With dest running from -50 to 150 and a source 100 wide, the cut edge 0 lies 50 into dest,
    // and 50 * 100 / 200 moves the source's left edge in by 25. The products are 64-bit because
    // dest may be far larger than the surface.
    s.left = src.left + int32_t(int64_t(c.left - dest.left) * sw / dw);
    s.right = src.left + int32_t(int64_t(c.right - dest.left) * sw / dw);
    s.top = src.top + int32_t(int64_t(c.top - dest.top) * sh / dh);
    s.bottom = src.top + int32_t(int64_t(c.bottom - dest.top) * sh / dh);
    dest = c;
    src = s;
    return s.left < s.right && s.top < s.bottom;
}

HRESULT DirectDrawSurface::Blt(RECT* destRect, DirectDrawSurface* source, RECT* sourceRect, uint32_t flags,
                               DDBLTFX* fx) {
    if (lost_ || (source && source->lost_)) return DDERR_SURFACELOST;
    // Pixels held by a lock or a device context must not change or be read under the holder, so
    // either surface being held refuses the whole call.
    if (locked_ || dcOut_ || (source && (source->locked_ || source->dcOut_))) return DDERR_SURFACEBUSY;
    RECT dest = destRect ? *destRect : RECT{0, 0, width_, height_};
    if (flags & DDBLT_COLORFILL) {
        if (!fx) return DDERR_INVALIDPARAMS;
        // A fill has no source, but ClipToWindow wants one. A copy of dest has the same size, so
        // its scaled result is empty only when dest itself is cut away.
        RECT unused = dest;
        // A fill wholly outside the window succeeds without drawing; Blt treats a copy in the same
        // way further down.
        if (clipper_ && !ClipToWindow(dest, unused)) return DD_OK;
        if (!ValidWithin(dest, width_, height_)) return DDERR_INVALIDRECT;
        for (int y = dest.top; y < dest.bottom; ++y)
            for (int x = dest.left; x < dest.right; ++x)
                WriteWord(pixels_.data() + size_t(y) * size_t(pitch_) + size_t(x) * size_t(bytes_), bytes_,
                          fx->dwFillColor);
        if (IsPrimary()) Presented(&dest);
        return DD_OK;
    }
    if (!source) return DDERR_INVALIDPARAMS;
    // Pixels are moved as raw words without conversion, so both surfaces must have the same number
    // of bits per pixel.
    if (source->format_.dwRGBBitCount != format_.dwRGBBitCount) return DDERR_INVALIDPIXELFORMAT;
    RECT src = sourceRect ? *sourceRect : RECT{0, 0, source->width_, source->height_};
    if (sourceRect && source->clipper_ && source->IsPrimary()) {
        // Reading the primary: screen coordinates, like every rectangle on it.
        const IntPoint origin = source->ClientOrigin();
        src.left -= origin.x;
        src.right -= origin.x;
        src.top -= origin.y;
        src.bottom -= origin.y;
    }
    // The source is checked before clipping, so a rectangle reaching outside it is an error and is
    // not trimmed as the destination is.
    if (!ValidWithin(src, source->width_, source->height_)) return DDERR_INVALIDRECT;
    if (clipper_) {
        if (!ClipToWindow(dest, src)) return DD_OK;
    }
    if (!ValidWithin(dest, width_, height_)) return DDERR_INVALIDRECT;
    const bool keyed = (flags & DDBLT_KEYSRC) != 0;
    if (keyed && !source->hasKey_) return DDERR_NOCOLORKEY;
    // Both ends of the key range are inclusive; equal values key out a single colour.
    const uint32_t low = source->key_.dwColorSpaceLowValue, high = source->key_.dwColorSpaceHighValue;
    const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    const int sw = src.right - src.left, sh = src.bottom - src.top;
    // A copy within one surface reads from a snapshot so overlapping rectangles come out right.
    std::vector<uint8_t> snapshot;
    const uint8_t* from = source->pixels_.data();
    if (source == this) {
        snapshot = pixels_;
        from = snapshot.data();
    }
    const int b = bytes_;
    for (int y = 0; y < dh; ++y) {
        // Nearest pixel by truncation: with sh 4 and dh 8, rows 0 to 7 read source rows
        // 0,0,1,1,2,2,3,3. As y stays below dh, sy stays inside src.
        const int sy = src.top + int(int64_t(y) * sh / dh);
        const uint8_t* srow = from + size_t(sy) * size_t(source->pitch_);
        uint8_t* drow =
            pixels_.data() + size_t(dest.top + y) * size_t(pitch_) + size_t(dest.left) * size_t(b);
        // With equal widths and no key a row is one block to copy. The heights may still differ,
        // since the source row is chosen separately for each y.
        if (!keyed && sw == dw) {
            std::memcpy(drow, srow + size_t(src.left) * size_t(b), size_t(dw) * size_t(b));
            continue;
        }
        for (int x = 0; x < dw; ++x) {
            const int sx = src.left + int(int64_t(x) * sw / dw);
            const uint32_t w = ReadWord(srow + size_t(sx) * size_t(b), b);
            // A keyed pixel leaves what the destination already holds.
            if (keyed && w >= low && w <= high) continue;
            WriteWord(drow + size_t(x) * size_t(b), b, w);
        }
    }
    // dest has been clipped and is in surface coordinates by now, so only the area really written
    // is passed on.
    if (IsPrimary()) Presented(&dest);
    return DD_OK;
}

HRESULT DirectDrawSurface::Flip(DirectDrawSurface*, uint32_t) {
    // The back buffer keeps DDSCAPS_FLIP from its creation but has no back_ of its own, so calling
    // Flip on it ends here.
    if (!back_ || !(caps_ & DDSCAPS_FLIP)) return DDERR_NOTFLIPPABLE;
    if (lost_ || back_->lost_) return DDERR_SURFACELOST;
    if (locked_ || back_->locked_) return DDERR_SURFACEBUSY;
    // Exchanges the buffers and not the objects: pointers to front and back keep their roles,
    // while pixel addresses taken earlier now belong to the other surface. CreateSurface gives
    // both the same size and format, so the swapped vectors fit.
    pixels_.swap(back_->pixels_);
    Presented();
    return DD_OK;
}

HRESULT DirectDrawSurface::GetAttachedSurface(DDSCAPS2* caps, DirectDrawSurface** out) {
    if (!caps || !out) return DDERR_INVALIDPARAMS;
    if (!back_ || !(caps->dwCaps & DDSCAPS_BACKBUFFER)) return DDERR_NOTFOUND;
    // The caller gets a reference of its own and must release it.
    back_->AddRef();
    *out = back_;
    return DD_OK;
}

HRESULT DirectDrawSurface::SetClipper(DirectDrawClipper* clipper) {
    // The new clipper is counted before the old one is released; otherwise setting the same
    // clipper again could free it in between. SetPalette keeps the same order.
    if (clipper) clipper->AddRef();
    if (clipper_) clipper_->Release();
    clipper_ = clipper;
    return DD_OK;
}

HRESULT DirectDrawSurface::GetClipper(DirectDrawClipper** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    if (!clipper_) return DDERR_NOCLIPPERATTACHED;
    clipper_->AddRef();
    *out = clipper_;
    return DD_OK;
}

HRESULT DirectDrawSurface::SetPalette(DirectDrawPalette* palette) {
    if (palette) palette->AddRef();
    if (palette_) palette_->Release();
    palette_ = palette;
    return DD_OK;
}

// Lends out the surface's own dc_ member, so there is one at a time and nothing for the caller to
// free. Until ReleaseDC, both Lock and Blt report the surface as busy.
HRESULT DirectDrawSurface::GetDC(SurfaceDC** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    if (lost_) return DDERR_SURFACELOST;
    if (locked_ || dcOut_) return DDERR_DCALREADYCREATED;
    dc_.bits = pixels_.data();
    dc_.width = width_;
    dc_.height = height_;
    dc_.pitch = pitch_;
    dc_.format = format_;
    dcOut_ = true;
    *out = &dc_;
    return DD_OK;
}

HRESULT DirectDrawSurface::ReleaseDC(SurfaceDC* dc) {
    // Only the address that GetDC gave out is accepted, and only while it is out.
    if (!dcOut_ || dc != &dc_) return DDERR_INVALIDPARAMS;
    dcOut_ = false;
    // What was drawn through the device context is not tracked, so the whole primary is shown.
    if (IsPrimary()) Presented();
    return DD_OK;
}

HRESULT DirectDrawSurface::IsLost() { return lost_ ? DDERR_SURFACELOST : DD_OK; }

HRESULT DirectDrawSurface::Restore() {
    // The pixels are left as they were. A back buffer has a flag of its own and needs its own
    // Restore before Flip works again.
    lost_ = false;
    return DD_OK;
}

// Callers other than Flip test IsPrimary first. The window is asked of the owner each time, so a
// later SetCooperativeLevel redirects surfaces that already exist.
void DirectDrawSurface::Presented(const RECT* changed) {
    if (!changed) {
        PresentSurface(this, owner_->CooperativeWindow());
        return;
    }
    const IntRect area{changed->left, changed->top, changed->right, changed->bottom};
    PresentSurface(this, owner_->CooperativeWindow(), &area);
}

// The display object.

DirectDraw::DirectDraw() { SetPresentingThread(); }

DirectDraw::~DirectDraw() {
    if (modeSet_) RestoreDisplayMode();
}

HRESULT DirectDraw::QueryInterface(int iid, void** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    if (iid != IID_IDirectDraw && iid != IID_IDirectDraw7) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Both identifiers give this same object, counted once more, so the caller owes one more
    // Release.
    AddRef();
    *out = this;
    return DD_OK;
}

HRESULT DirectDraw::SetCooperativeLevel(WindowHandle window, uint32_t flags) {
    // The refusals come before any change, so a failed call leaves window, level and mode as they
    // were.
    if ((flags & DDSCL_EXCLUSIVE) && !(flags & DDSCL_FULLSCREEN)) return DDERR_INVALIDPARAMS;
    if ((flags & DDSCL_EXCLUSIVE) && GetDesktopSettings().exclusiveRefused)
        return DDERR_EXCLUSIVEMODEALREADYSET;
    // A mode needs the exclusive level, so giving that level up drops the mode too.
    if (!(flags & DDSCL_EXCLUSIVE) && modeSet_) RestoreDisplayMode();
    window_ = window;
    level_ = flags;
    return DD_OK;
}

// Only records the mode. Primaries created afterwards take their size and format from it; surfaces
// that already exist keep theirs.
HRESULT DirectDraw::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bpp, uint32_t, uint32_t) {
    if (!Exclusive()) return DDERR_NOEXCLUSIVEMODE;
    if (bpp != 16 && bpp != 32) return DDERR_INVALIDMODE;
    if (width == 0 || height == 0 || width > 8192 || height > 8192) return DDERR_INVALIDMODE;
    if (GetDesktopSettings().modeRefused) return DDERR_UNSUPPORTEDMODE;
    modeSet_ = true;
    modeWidth_ = int(width);
    modeHeight_ = int(height);
    modeBits_ = int(bpp);
    return DD_OK;
}

HRESULT DirectDraw::RestoreDisplayMode() {
    modeSet_ = false;
    return DD_OK;
}

DDPIXELFORMAT DirectDraw::CurrentFormat() const {
    const DesktopSettings d = GetDesktopSettings();
    if (modeSet_) {
        // A mode of the desktop's depth keeps its layout; 16 bits otherwise is 565.
        if (modeBits_ == d.bits) return FormatOf(d.bits, d.redMask, d.greenMask, d.blueMask);
        return modeBits_ == 16 ? FormatOf(16, 0xF800, 0x07E0, 0x1F) : FormatOf(32, 0xFF0000, 0xFF00, 0xFF);
    }
    return FormatOf(d.bits, d.redMask, d.greenMask, d.blueMask);
}

HRESULT DirectDraw::GetDisplayMode(DDSURFACEDESC2* d) {
    if (!d) return DDERR_INVALIDPARAMS;
    const DesktopSettings s = GetDesktopSettings();
    d->dwFlags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
    d->dwWidth = uint32_t(modeSet_ ? modeWidth_ : s.width);
    d->dwHeight = uint32_t(modeSet_ ? modeHeight_ : s.height);
    d->ddpfPixelFormat = CurrentFormat();
    // An unknown frequency is reported as 0 here, whereas GetMonitorFrequency fails for it.
    d->dwRefreshRate = s.refreshKnown ? uint32_t(s.refreshRate) : 0;
    return DD_OK;
}

HRESULT DirectDraw::CreateSurface(DDSURFACEDESC2* d, DirectDrawSurface** out, void*) {
    if (!d || !out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!(d->dwFlags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
    uint32_t caps = d->ddsCaps.dwCaps;
    DDPIXELFORMAT format = CurrentFormat();
    int width = 0, height = 0;
    // A primary's size is not the caller's to choose: it is the set mode, else the window's client
    // area, else the desktop if neither gives a positive size.
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        if (level_ == 0) return DDERR_NOCOOPERATIVELEVELSET;
        if (modeSet_) {
            width = modeWidth_;
            height = modeHeight_;
        } else if (window_ && IsAppWindow(window_)) {
            const IntRect client = GetAppClientRect(window_);
            width = client.Width();
            height = client.Height();
        }
        if (width <= 0 || height <= 0) {
            const DesktopSettings s = GetDesktopSettings();
            width = s.width;
            height = s.height;
        }
        // A flip chain needs the exclusive level and exactly one back buffer, the only length that
        // back_ can represent.
        if ((caps & DDSCAPS_FLIP) &&
            (!Exclusive() || !(d->dwFlags & DDSD_BACKBUFFERCOUNT) || d->dwBackBufferCount != 1))
            return DDERR_INVALIDCAPS;
    } else {
        if (!(d->dwFlags & DDSD_WIDTH) || !(d->dwFlags & DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
        width = int(d->dwWidth);
        height = int(d->dwHeight);
        // Sizes too large for an int come out negative from the casts and fail here too. The upper
        // limit also keeps the row size in the memory check below well within an int.
        if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return DDERR_INVALIDPARAMS;
        if (d->dwFlags & DDSD_PIXELFORMAT) {
            format = d->ddpfPixelFormat;
            if (!Usable(format)) return DDERR_INVALIDPIXELFORMAT;
        }
        // Surfaces that name no memory count as video memory. A primary gets no such default and
        // is counted only if the caller asked for it.
        if (!(caps & (DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY))) caps |= DDSCAPS_VIDEOMEMORY;
    }
    if (!Usable(format)) return DDERR_INVALIDPIXELFORMAT;
    if (caps & DDSCAPS_VIDEOMEMORY) {
        // The bytes the constructor will allocate and account for, worked out beforehand so that a
        // refusal leaves nothing to undo.
        const int64_t need = int64_t((width * int(format.dwRGBBitCount / 8) + 3) & ~3) * height;
        if (videoUsed_ + need > int64_t(GetDesktopSettings().videoMemory)) return DDERR_OUTOFVIDEOMEMORY;
    }
    // The surface starts with a count of one, which becomes the caller's reference.
    auto* surface = new DirectDrawSurface(this, width, height, format, caps);
    if (caps & DDSCAPS_FLIP) {
        surface->caps_ |= DDSCAPS_FRONTBUFFER;
        // The first reference to the back buffer belongs to the front surface, whose destructor
        // releases it. Without the primary bit, locking or drawing on the back buffer presents
        // nothing.
        surface->back_ = new DirectDrawSurface(
            this, width, height, format,
            (caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER);
    }
    if (d->dwFlags & DDSD_CKSRCBLT) {
        surface->hasKey_ = true;
        surface->key_ = d->ddckCKSrcBlt;
    }
    // The window shows the primary as its picture. Known from now on, the pointer lands in it from
    // the first motion, which a window made under a still pointer gets before anything is shown.
    if ((caps & DDSCAPS_PRIMARYSURFACE) && window_ && IsAppWindow(window_))
        SetWindowPictureSize(window_, width, height);
    *out = surface;
    return DD_OK;
}

HRESULT DirectDraw::CreateClipper(uint32_t, DirectDrawClipper** out, void*) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = new DirectDrawClipper();
    return DD_OK;
}

HRESULT DirectDraw::CreatePalette(uint32_t, const PALETTEENTRY* entries, DirectDrawPalette** out, void*) {
    if (!out) return DDERR_INVALIDPARAMS;
    auto* p = new DirectDrawPalette();
    // Reads 256 entries whatever the flags say, so the caller's array must be that long. Without
    // one, the palette starts as all zeros.
    if (entries) std::copy(entries, entries + 256, p->entries);
    *out = p;
    return DD_OK;
}

HRESULT DirectDraw::GetMonitorFrequency(uint32_t* hz) {
    if (!hz) return DDERR_INVALIDPARAMS;
    const DesktopSettings s = GetDesktopSettings();
    if (!s.refreshKnown) return DDERR_UNSUPPORTED;
    *hz = uint32_t(std::max(s.refreshRate, 0));
    return DD_OK;
}

HRESULT DirectDraw::GetAvailableVidMem(DDSCAPS2*, uint32_t* total, uint32_t* free) {
    const uint32_t all = GetDesktopSettings().videoMemory;
    if (total) *total = all;
    // The settings may be replaced by ones with less memory than is already in use, so the
    // difference is held at 0 instead of wrapping to a huge value.
    if (free) *free = uint32_t(std::max<int64_t>(int64_t(all) - videoUsed_, 0));
    return DD_OK;
}

HRESULT DirectDraw::GetDeviceIdentifier(DDDEVICEIDENTIFIER2* out, uint32_t) {
    if (!out) return DDERR_INVALIDPARAMS;
    out->szDriver = "kandrel-memory";
    out->szDescription = "Kandrel memory display";
    out->dwVendorId = 0;
    out->dwDeviceId = 0;
    out->dwSubSysId = 0;
    // The identity is made of constants, so repeated calls agree with one another.
    out->dwRevision = 1;
    const uint32_t guid[4] = {0x4B414E44, 0x52454C00, 0x44495350, 0x4C415931};
    std::copy(guid, guid + 4, out->guidDeviceIdentifier);
    return DD_OK;
}

HRESULT DirectDrawCreate(void* guid, DirectDraw** out, void* outer) {
    // Shares the checks of DirectDrawCreateEx, which accepts this identifier.
    return DirectDrawCreateEx(guid, out, IID_IDirectDraw, outer);
}

HRESULT DirectDrawCreateEx(void*, DirectDraw** out, int iid, void* outer) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // The result pointer is already null at this point, so the refusals from here on leave the
    // caller with no stale object.
    if (outer) return CLASS_E_NOAGGREGATION;
    if (iid != IID_IDirectDraw && iid != IID_IDirectDraw7) return E_NOINTERFACE;
    if (GetDesktopSettings().createFails) return DDERR_NODIRECTDRAWHW;
    *out = new DirectDraw();
    return DD_OK;
}

}  // namespace platform
