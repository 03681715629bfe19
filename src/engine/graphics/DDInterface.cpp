/*
 * Opens a DirectDraw display on a window, optionally with 3-D, and copies finished pictures to the
 * screen with a software cursor on top. Opening builds the interfaces, decides on 3-D, then makes
 * the surfaces, whose memory type depends on that decision, and lastly starts the renderer.
 * Drawing goes to mDrawSurface, and PresentArea carries it to the primary surface by copy or flip.
 * MoveCursor can shift the cursor between presentations, using the pixels saved under it.
 * Presenting and cursor moves share the drawn position, the saved area and mLock, which the same
 * thread takes in nested calls.
 */
#include "engine/graphics/DDInterface.h"

#include <cstdio>

#include "engine/graphics/DisplayHost.h"
#include "engine/graphics/D3DTester.h"
#include "engine/graphics/D3DInterface.h"
#include "engine/graphics/DDImage.h"
#include "engine/util/DirectXResults.h"
#include "platform/ddraw/present.h"
#include "platform/window/window.h"

namespace Plinth {

using namespace platform;

namespace {

// Leaves the pointer null, so Cleanup can run twice in a row or on a display that opened only
// partly.
template <class T>
void ReleaseInto(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// The right and bottom edges are exclusive: a 64 by 64 area at (10, 20) becomes {10, 20, 74, 84}.
RECT ToRECT(const Rect& r) { return RECT{r.mX, r.mY, r.mX + r.mWidth, r.mY + r.mHeight}; }

// The zero case is separate because the builtin's result is undefined for 0; the same goes for
// HighestBit.
int LowestBit(uint32_t mask) { return mask ? __builtin_ctz(mask) : 0; }
int HighestBit(uint32_t mask) { return mask ? 31 - __builtin_clz(mask) : -1; }

// The mode a display opened without an application's size or depth takes.
constexpr int kFallbackWidth = 640;
constexpr int kFallbackHeight = 480;
constexpr int kFallbackBitsPerPixel = 16;

// The refresh rates frames are timed for; a monitor's rate outside them is clamped.
constexpr uint32_t kMinRefreshRate = 60;
constexpr uint32_t kMaxRefreshRate = 100;

}  // namespace

// The host is kept as a plain pointer and not deleted here. The renderer object exists from the
// start but is initialized only when a display opens in 3-D.
DDInterface::DDInterface(DisplayHost* host) : mHost(host), mRenderer(std::make_unique<D3DInterface>()) {}

// The renderer is destroyed after Cleanup, which still calls it while the display objects exist.
DDInterface::~DDInterface() {
    Cleanup();
    mRenderer.reset();
}

std::string DDInterface::ResultName(int result) {
    switch (result) {
        case RESULT_OK: return "RESULT_OK";
        case RESULT_FAIL: return "RESULT_FAIL";
        case RESULT_DD_CREATE_FAIL: return "RESULT_DD_CREATE_FAIL";
        case RESULT_SURFACE_FAIL: return "RESULT_SURFACE_FAIL";
        case RESULT_EXCLUSIVE_FAIL: return "RESULT_EXCLUSIVE_FAIL";
        case RESULT_DISPCHANGE_FAIL: return "RESULT_DISPCHANGE_FAIL";
        case RESULT_INVALID_COLORDEPTH: return "RESULT_INVALID_COLORDEPTH";
        default: return "RESULT_UNKNOWN";
    }
}

// The stored text is replaced only on failure, so a later success leaves the last failure
// readable.
bool DDInterface::CheckResult(HRESULT result, const char* call) {
    if (!FAILED(result)) return false;
    char text[512];
    std::snprintf(text, sizeof text, "%s: %s", call, DirectXErrorName(result).c_str());
    mLastError = text;
    return true;
}

// Takes things down in reverse dependency: the renderer first, then each image before the surface
// it is attached to, then the surfaces, then the interfaces. The 3-D tester and mIs3D are left
// alone, so a reopened display keeps its earlier 3-D decision.
void DDInterface::Cleanup() {
    ScopedLock lock(mLock);
    mInitialized = false;
    if (mRenderer) mRenderer->Cleanup();
    delete mOldCursorAreaImage;
    mOldCursorAreaImage = nullptr;
    delete mNewCursorAreaImage;
    mNewCursorAreaImage = nullptr;
    ReleaseInto(mOldCursorArea);
    ReleaseInto(mNewCursorArea);
    delete mScreenImage;
    mScreenImage = nullptr;
    ReleaseInto(mDrawSurface);
    ReleaseInto(mBackSurface);
    ReleaseInto(mPrimarySurface);
    // Gives up exclusive mode while the interface still exists; mWindow is still the window of the
    // previous opening here.
    if (mDD) mDD->SetCooperativeLevel(mWindow, DDSCL_NORMAL);
    ReleaseInto(mDD7);
    ReleaseInto(mDD);
}

// Prefers the newer interface and works on a copy of the descriptor, so the caller's flags stay as
// they were. On success the caller owns the reference in out.
HRESULT DDInterface::CreateSurface(DDSURFACEDESC2* desc, DirectDrawSurface** out) {
    ScopedLock lock(mLock);
    DirectDraw* dd = mDD7 ? mDD7 : mDD;
    if (!dd) return DDERR_NOTINITIALIZED;
    DDSURFACEDESC2 copy = *desc;
    if (!mDD7) copy.dwFlags &= ~uint32_t(DDSD_CKSRCBLT);  // the older form carries no colour keys
    const HRESULT hr = dd->CreateSurface(&copy, out, nullptr);
    if (FAILED(hr)) return hr;
    DDPIXELFORMAT format;
    (*out)->GetPixelFormat(&format);
    // The format tables and the display's depth handle 16 and 32 bits only. A surface of another
    // depth is released at once and reported with its own error, which the windowed opening turns
    // into RESULT_INVALID_COLORDEPTH.
    if (format.dwRGBBitCount != 16 && format.dwRGBBitCount != 32) {
        (*out)->Release();
        *out = nullptr;
        return DDERR_INVALIDPIXELFORMAT;
    }
    return hr;
}

bool DDInterface::InitRenderer(std::string& error) {
    if (mRenderer->Init(this)) return true;
    error = Renderer().runtimeError;
    return false;
}

// Needs a host; Choose3D has already returned when there is none. The caller takes ownership of
// the tester.
D3DTester* DDInterface::NewD3DTester() {
    const Test3DRequest request = mHost->Get3DTestRequest();
    return new D3DTester(mHost, request.minMemory, request.recommendedMemory);
}

// The tester's existence marks the test as done, so later openings skip it. It has to run after
// the interfaces are made, since it is given mDD7, and before the surfaces, whose capabilities
// follow mIs3D.
bool DDInterface::Choose3D(WindowHandle window) {
    if (mD3DTester || !mHost) return false;
    const Test3DRequest request = mHost->Get3DTestRequest();
    const bool automatic = request.requestedByGame;
    if (!automatic && !request.requestedBySettings) return false;
    mD3DTester.reset(NewD3DTester());
    mD3DTester->Run(window, mDD7);
    const D3DTester& t = *mD3DTester;
    // Automatic 3-D accepts neither a failure nor a warning. With a stored choice, a failure turns
    // 3-D off, but a warning does so only if the result is new: a warning from an earlier test
    // leaves the user's 3-D on.
    if (automatic) mIs3D = t.mFailureReason.empty() && t.mWarning.empty();
    if (!t.mFailureReason.empty() || (!t.mWarning.empty() && t.mNewResult)) mIs3D = false;
    return true;
}

bool DDInterface::ModalPopupShown() { return mHost && mHost->IsSystemPopupOpen(); }

// Holds the lock for the whole opening, so a cursor move on another thread cannot touch half-built
// surfaces.
int DDInterface::Open(WindowHandle window, bool windowed) {
    ScopedLock lock(mLock);
    return OpenLocked(window, windowed);
}

// Returns at the first step that fails. mInitialized then stays false, which makes PresentArea and
// MoveCursor do nothing, and whatever was already created is kept until the next Cleanup.
int DDInterface::OpenLocked(WindowHandle window, bool windowed) {
    mInitialized = false;
    Cleanup();
    if (const int r = CreateDirectDraw(); r != RESULT_OK) return r;
    if (Choose3D(window) && mD3DTester->mNewResult && mHost) mHost->On3DTestRun();

    // Set only after Cleanup, which needs the previous window, and before the surface steps, which
    // use the new one.
    mWindow = window;
    mWindowed = windowed;
    TakeAppMode();
    mCursorAreaSaved = false;

    DirectDrawClipper* clipper = nullptr;
    if (const int r = windowed ? CreateWindowedSurfaces(clipper) : CreateFullScreenSurfaces(clipper);
        r != RESULT_OK)
        return r;
    // The primary takes its own reference to the clipper, so the local one is released either way.
    // The clipper confines copies to the visible part of the window.
    if (!FAILED(clipper->SetHWnd(0, window))) mPrimarySurface->SetClipper(clipper);
    clipper->Release();

    ReadRefreshRate();
    if (const int r = CreateCursorAreas(); r != RESULT_OK) return r;
    if (const int r = ReadPrimaryFormat(); r != RESULT_OK) return r;
    AttachScreenImage();

    if (mIs3D) {
        std::string error;
        if (!InitRenderer(error)) {
            mLastError = "3D init error: " + error;
            return RESULT_3D_FAIL;
        }
    }
    // Set last, once surfaces, cursor areas, format and renderer are all in place.
    mInitialized = true;
    return RESULT_OK;
}

// Creates the newer interface and asks the same object for the older one. Each pointer is a
// reference of its own, and Cleanup releases both.
int DDInterface::CreateDirectDraw() {
    if (CheckResult(DirectDrawCreateEx(nullptr, &mDD7, IID_IDirectDraw7, nullptr), "DirectDrawCreateEx"))
        return RESULT_DD_CREATE_FAIL;
    void* plain = nullptr;
    if (CheckResult(mDD7->QueryInterface(IID_IDirectDraw, &plain), "QueryrInterface IID_IDirectDraw"))
        return RESULT_DD_CREATE_FAIL;
    mDD = static_cast<DirectDraw*>(plain);
    return RESULT_OK;
}

void DDInterface::TakeAppMode() {
    // Without an application the size and depth set on the display stand.
    if (mHost) {
        mWidth = mHost->GetAppWidth();
        mHeight = mHost->GetAppHeight();
        mAppBitsPerPixel = mHost->GetColorDepth();
    }
    // Width and height are replaced as a pair: 800 by 0 becomes 640 by 480, not 800 by 480. The
    // depth falls back independently.
    if (mWidth <= 0 || mHeight <= 0) {
        mWidth = kFallbackWidth;
        mHeight = kFallbackHeight;
    }
    if (mAppBitsPerPixel == 0) mAppBitsPerPixel = kFallbackBitsPerPixel;
}

// In 2-D the picture lives in system memory; in 3-D it must be a video memory surface the device
// can render to.
DDSURFACEDESC2 DDInterface::DrawSurfaceDesc() const {
    DDSURFACEDESC2 d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = uint32_t(mWidth);
    d.dwHeight = uint32_t(mHeight);
    d.ddsCaps.dwCaps =
        DDSCAPS_OFFSCREENPLAIN | (mIs3D ? (DDSCAPS_VIDEOMEMORY | DDSCAPS_3DDEVICE) : DDSCAPS_SYSTEMMEMORY);
    return d;
}

// Leaves the desktop mode alone and creates no back surface, so mBackSurface stays null and
// PresentArea copies straight to the primary.
int DDInterface::CreateWindowedSurfaces(DirectDrawClipper*& clipper) {
    mDD->SetCooperativeLevel(mWindow, DDSCL_NORMAL);
    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | (mIs3D ? DDSCAPS_3DDEVICE : 0u);
    const HRESULT hr = CreateSurface(&desc, &mPrimarySurface);
    if (hr == DDERR_INVALIDPIXELFORMAT) {
        CheckResult(hr, "CreateSurface Windowed Primary");
        return RESULT_INVALID_COLORDEPTH;
    }
    if (CheckResult(hr, "CreateSurface Windowed Primary")) return RESULT_SURFACE_FAIL;
    desc = DrawSurfaceDesc();
    if (CheckResult(CreateSurface(&desc, &mDrawSurface), "CreateSurface Windowed DrawSurface"))
        return RESULT_SURFACE_FAIL;
    if (CheckResult(mDD->CreateClipper(0, &clipper, nullptr), "CreateClipper Windowed")) return RESULT_FAIL;
    return RESULT_OK;
}

// The order matters: exclusive access is needed before the mode can change, and the surfaces must
// be made in the new mode.
int DDInterface::CreateFullScreenSurfaces(DirectDrawClipper*& clipper) {
    if (CheckResult(mDD->SetCooperativeLevel(mWindow, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
                    "SetCooperativeLevel FullScreen"))
        return RESULT_EXCLUSIVE_FAIL;
    if (CheckResult(
            mDD->SetDisplayMode(uint32_t(mWidth), uint32_t(mHeight), uint32_t(mAppBitsPerPixel), 0, 0),
            "SetDisplayMode FullScreen"))
        return RESULT_DISPCHANGE_FAIL;
    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps =
        DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | (mIs3D ? DDSCAPS_3DDEVICE : 0u);
    if (CheckResult(CreateSurface(&desc, &mPrimarySurface), "CreateSurface FullScreen Primary"))
        return RESULT_SURFACE_FAIL;
    // The back buffer was created along with the primary. Fetching it adds a reference, which
    // Cleanup releases.
    DDSCAPS2 caps;
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    if (CheckResult(mPrimarySurface->GetAttachedSurface(&caps, &mBackSurface), "GetAttachedSurface"))
        return RESULT_SURFACE_FAIL;
    // The picture is drawn on a surface outside the flip chain, so it stays whole from frame to
    // frame while the two chain buffers trade places.
    desc = DrawSurfaceDesc();
    if (CheckResult(CreateSurface(&desc, &mDrawSurface), "CreateSurface FullScreen DrawSurface"))
        return RESULT_SURFACE_FAIL;
    if (CheckResult(mDD->CreateClipper(0, &clipper, nullptr), "CreateClipper FullScreen")) return RESULT_FAIL;
    return RESULT_OK;
}

void DDInterface::ReadRefreshRate() {
    // A rate the monitor does not report, or one outside the range frames are timed for, is
    // replaced by the nearest bound and marked so the application can distrust it.
    uint32_t hz = 0;
    const HRESULT frequency = mDD->GetMonitorFrequency(&hz);
    mRefreshRateUnreliable = false;
    if (FAILED(frequency) || hz < kMinRefreshRate) {
        mRefreshRate = int(kMinRefreshRate);
        mRefreshRateUnreliable = true;
    } else if (hz > kMaxRefreshRate) {
        mRefreshRate = int(kMaxRefreshRate);
        mRefreshRateUnreliable = true;
    } else {
        mRefreshRate = int(hz);
    }
    // Whole milliseconds, rounded down: 60 Hz gives 16, 75 gives 13 and 100 gives 10. The lower
    // bound above also keeps the divisor from being zero.
    mMillisPerRefresh = 1000 / mRefreshRate;
}

// Takes depth and masks from the real primary, because a window runs at the desktop's depth
// whatever the application asked for.
int DDInterface::ReadPrimaryFormat() {
    DDSURFACEDESC2 desc;
    mPrimarySurface->GetSurfaceDesc(&desc);
    const DDPIXELFORMAT& f = desc.ddpfPixelFormat;
    if (f.dwRGBBitCount != 16 && f.dwRGBBitCount != 32) return RESULT_INVALID_COLORDEPTH;
    mBitsPerPixel = int(f.dwRGBBitCount);
    mRedMask = f.dwRBitMask;
    mGreenMask = f.dwGBitMask;
    mBlueMask = f.dwBBitMask;
    BuildFormatTables();
    return RESULT_OK;
}

// Drawing into this image lands on mDrawSurface, so it has to be made anew whenever that surface
// is.
void DDInterface::AttachScreenImage() {
    delete mScreenImage;
    mScreenImage = new DDImage(this);
    mScreenImage->AttachSurface(mDrawSurface);
    mScreenImage->SetAlphaFlags(false, false);
}

// Two areas of 64 by 64 in system memory: the old one keeps the picture beneath the drawn cursor,
// the new one is where picture and cursor are combined before they are shown.
int DDInterface::CreateCursorAreas() {
    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = uint32_t(mCursorAreaWidth);
    desc.dwHeight = uint32_t(mCursorAreaHeight);
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    if (CheckResult(CreateSurface(&desc, &mOldCursorArea), "CreateSurface OldCursorArea"))
        return RESULT_SURFACE_FAIL;
    if (CheckResult(CreateSurface(&desc, &mNewCursorArea), "CreateSurface NewCursorArea"))
        return RESULT_SURFACE_FAIL;
    mOldCursorAreaImage = new DDImage(this);
    mOldCursorAreaImage->AttachSurface(mOldCursorArea);
    mOldCursorAreaImage->SetAlphaFlags(false, false);
    mNewCursorAreaImage = new DDImage(this);
    mNewCursorAreaImage->AttachSurface(mNewCursorArea);
    mNewCursorAreaImage->SetAlphaFlags(false, false);
    return RESULT_OK;
}

// Derives shift, bit count and two tables for each channel. A red mask of 0xF800 gives shift 11
// and 5 bits. A mask of 0 gives 0 bits, a clamp table with one entry and a scale table of zeros.
void DDInterface::BuildFormatTables() {
    const uint32_t masks[3] = {mRedMask, mGreenMask, mBlueMask};
    int* shifts[3] = {&mRedShift, &mGreenShift, &mBlueShift};
    int* bits[3] = {&mRedBits, &mGreenBits, &mBlueBits};
    std::vector<int>* clamps[3] = {&mRedClamp, &mGreenClamp, &mBlueClamp};
    std::vector<int>* scales[3] = {&mRedScale, &mGreenScale, &mBlueScale};
    for (int c = 0; c < 3; ++c) {
        *shifts[c] = LowestBit(masks[c]);
        *bits[c] = masks[c] ? HighestBit(masks[c]) - *shifts[c] + 1 : 0;
        const int max = (1 << *bits[c]) - 1;
        clamps[c]->assign(size_t(2 * max + 1), 0);
        // Indexed by the sum of two channel values, so adding saturates without a test. With 5
        // bits the maximum is 31 and the table has 63 entries: 20 + 20 = 40 reads 31.
        for (int i = 0; i <= 2 * max; ++i) (*clamps[c])[size_t(i)] = i < max ? i : max;
        scales[c]->assign(256, 0);
        // Turns an 8-bit level into channel bits already in place. With mask 0xF800, level 128
        // gives 63488 * 128 / 255 = 31868, and masking leaves 0x7800, which is 15 in the channel.
        // The product fits 32 bits for masks within the low 24 bits.
        for (uint32_t v = 0; v < 256; ++v) (*scales[c])[v] = int((masks[c] * v / 255) & masks[c]);
    }
}

// Screen position of the client area's top left corner, or (0, 0) without a usable window.
platform::IntPoint DDInterface::ClientOrigin() const {
    if (!mWindow || !IsAppWindow(mWindow)) return platform::IntPoint{0, 0};
    return ClientToScreen(mWindow, platform::IntPoint{0, 0});
}

bool DDInterface::PresentFrame() { return PresentArea(nullptr); }

Rect DDInterface::CursorAreaAt(int x, int y) const {
    // The point is the centre of the area: a cursor at (10, 10) gives an area starting at (-22,
    // -22). Callers clip it to the display.
    return Rect(x - kCursorAreaSize / 2, y - kCursorAreaSize / 2, mCursorAreaWidth, mCursorAreaHeight);
}

// Merges the requested part with the cursor's areas, then picks one of three ways to the screen: a
// plain copy under a popup, a copy with the cursor drawn in, or a flip.
bool DDInterface::PresentArea(const Rect* area) {
    ScopedLock lock(mLock);
    if (!mInitialized) return false;
    // From here a cursor move only records its position and returns. One that arrives after the
    // position is read below shows up at the next move or presentation.
    mPresenting = true;
    if (mIs3D) {
        // A failed 3-D call during the frame leaves 3-D for good; the application reopens in 2-D.
        if (!Renderer().runtimeError.empty()) {
            mIs3D = false;
            mPresenting = false;
            return false;
        }
        // The scene must be closed before its render target is copied.
        mRenderer->EndSceneIfActive();
    }
    const Rect whole(0, 0, mWidth, mHeight);
    Rect source = area ? area->Intersection(whole) : whole;
    // The cursor leaves where it was drawn last and appears where it is asked for, both maybe
    // outside the changed part.
    if (mCursorImage && !source.IsEmpty() && source != whole) {
        source = source.Union(CursorAreaAt(mDrawnCursorX, mDrawnCursorY))
                     .Union(CursorAreaAt(mRequestedCursorX, mRequestedCursorY))
                     .Intersection(whole);
    }
    // Nothing changed: the whole picture, as a presentation is asked for once in a while anyway.
    if (source.IsEmpty()) source = whole;
    const platform::IntPoint origin = ClientOrigin();
    RECT src = ToRECT(source);
    // Same size, moved by the client origin: with the client area at (200, 150), a part at (10,
    // 20) of 30 by 40 goes to {210, 170, 240, 210}.
    RECT dest = ToRECT(Rect(source.mX + origin.x, source.mY + origin.y, source.mWidth, source.mHeight));
    HRESULT hr = DD_OK;
    bool failed = false;
    if (!mWindowed && ModalPopupShown()) {
        // A flip would replace the screen the popup is on, so the picture is copied instead, and
        // this path draws no cursor.
        hr = mPrimarySurface->Blt(&dest, mDrawSurface, &src, DDBLT_WAIT, nullptr);
        failed = CheckResult(hr, "Redraw FullScreen Blt");
    } else if (mWindowed || source != whole) {
        // Straight onto the primary: a flip would show the back buffer's older picture around the
        // changed part, so only whole pictures are flipped.
        mDrawnCursorX = mRequestedCursorX;
        // The drawn position must be set before DrawCursor, which reads it.
        mDrawnCursorY = mRequestedCursorY;
        // The cursor is put into the picture just for the copy and taken out again, so it reaches
        // the screen together with the picture and mDrawSurface ends up without it.
        DrawCursor(mDrawSurface, false);
        hr = mPrimarySurface->Blt(&dest, mDrawSurface, &src, DDBLT_WAIT, nullptr);
        if (mCursorAreaSaved) {
            RestoreCursorArea(mDrawSurface, false);
            // RestoreCursorArea cleared the flag, but the saved pixels still match what lies under
            // the cursor on the screen. With the flag set, the next MoveCursor can erase the
            // cursor there.
            mCursorAreaSaved = true;  // the cursor stays on the screen
        }
        failed = CheckResult(hr, mWindowed ? "Redraw Windowed" : "Redraw FullScreen Area");
    } else {
        mBackSurface->Blt(&dest, mDrawSurface, &src, DDBLT_WAIT, nullptr);
        mDrawnCursorX = mRequestedCursorX;
        mDrawnCursorY = mRequestedCursorY;
        // Drawn on the back buffer after the copy, so picture and cursor appear in the same flip
        // and mDrawSurface is not touched.
        DrawCursor(mBackSurface, true);
        hr = mPrimarySurface->Flip(nullptr, DDFLIP_WAIT);
        failed = CheckResult(hr, "Redraw FullScreen Flip");
    }
    mPresenting = false;
    return !failed;
}

// Null until an opening has got as far as attaching it. The display owns the image and replaces it
// on reopening, so callers should fetch it again then.
Image* DDInterface::ScreenImage() { return mScreenImage; }

bool DDInterface::ChangeCursorImage(Image* image) {
    ScopedLock lock(mLock);
    if (image == mCursorImage) return false;
    // Only the pointer is kept, so the image must live as long as it is the cursor. Null means no
    // cursor. Nothing is redrawn here; the change shows at the next cursor move or presentation.
    mCursorImage = image;
    return true;
}

void DDInterface::ForgetImageTextures(MemoryImage* image) {
    if (mRenderer) mRenderer->ForgetImageTextures(image);
}

bool DDInterface::ReadBackTextures(MemoryImage* image) {
    return mRenderer && mRenderer->ReadBackTextures(image);
}

void DDInterface::AddImage(DDImage* image) {
    ScopedLock lock(mLock);
    // A set, so adding an image twice or removing an absent one is harmless.
    mImages.insert(image);
}

void DDInterface::RemoveImage(DDImage* image) {
    ScopedLock lock(mLock);
    mImages.erase(image);
}

// The software cursor.

bool DDInterface::SaveArea(DirectDrawSurface* target, DirectDrawSurface* area, int ax, int ay, bool screen) {
    // Saves the visible part at its matching place in the area. A cursor at (10, 10) has its area
    // at (-22, -22), so 42 by 42 pixels from (0, 0) go to (22, 22) in the area.
    const Rect a(ax - kCursorAreaSize / 2, ay - kCursorAreaSize / 2, mCursorAreaWidth, mCursorAreaHeight);
    const Rect v = a.Intersection(Rect(0, 0, mWidth, mHeight));
    if (v.IsEmpty()) return false;
    const platform::IntPoint origin = screen ? ClientOrigin() : platform::IntPoint{0, 0};
    RECT from = ToRECT(Rect(v.mX + origin.x, v.mY + origin.y, v.mWidth, v.mHeight));
    RECT to = ToRECT(Rect(v.mX - a.mX, v.mY - a.mY, v.mWidth, v.mHeight));
    if (!FAILED(area->Blt(&to, target, &from, DDBLT_WAIT, nullptr))) return true;
    // Retry with the part inside the primary surface.
    DDSURFACEDESC2 d;
    if (!mPrimarySurface || FAILED(mPrimarySurface->GetSurfaceDesc(&d))) return false;
    // A window partly off the desktop makes the source reach outside the primary. Both rectangles
    // are cut alike: in the example above with a client origin x of -5, the source shrinks from
    // -5..37 to 0..37 and the target's left edge moves from 22 to 27.
    const Rect inside = Rect(from.left, from.top, from.right - from.left, from.bottom - from.top)
                            .Intersection(Rect(0, 0, int(d.dwWidth), int(d.dwHeight)));
    if (inside.IsEmpty()) return false;
    to.left += inside.mX - from.left;
    to.top += inside.mY - from.top;
    to.right = to.left + inside.mWidth;
    to.bottom = to.top + inside.mHeight;
    from = ToRECT(inside);
    return !FAILED(area->Blt(&to, target, &from, DDBLT_WAIT, nullptr));
}

void DDInterface::DrawCursorImageInto(DDImage* image, int ox, int oy) {
    if (!mCursorImage || !image) return;
    // Centres the picture in the area, so a 32 pixel wide one starts at 16. The offsets let a
    // cursor at one position be drawn into the area belonging to another.
    const int cx = (kCursorAreaSize - mCursorImage->mWidth) / 2;
    const int cy = (kCursorAreaSize - mCursorImage->mHeight) / 2;
    image->Blit(mCursorImage, cx + ox, cy + oy, Rect(0, 0, mCursorImage->mWidth, mCursorImage->mHeight),
                Color::White, 0);
}

// Copies an area image back to the target at an area position, visible part only.
static bool PutArea(DirectDrawSurface* target, DirectDrawSurface* area, int ax, int ay, int width, int height,
                    platform::IntPoint origin) {
    const Rect a(ax - DDInterface::kCursorAreaSize / 2, ay - DDInterface::kCursorAreaSize / 2,
                 DDInterface::kCursorAreaSize, DDInterface::kCursorAreaSize);
    // Clips in display coordinates, as SaveArea does; the origin is added only afterwards, so
    // pixels return to where they were taken from.
    const Rect v = a.Intersection(Rect(0, 0, width, height));
    if (v.IsEmpty()) return false;
    RECT to = ToRECT(Rect(v.mX + origin.x, v.mY + origin.y, v.mWidth, v.mHeight));
    RECT from = ToRECT(Rect(v.mX - a.mX, v.mY - a.mY, v.mWidth, v.mHeight));
    return !FAILED(target->Blt(&to, area, &from, DDBLT_WAIT, nullptr));
}

// Saves what is under the drawn position, then shows the cursor there. The caller sets
// mDrawnCursorX and mDrawnCursorY first.
void DDInterface::DrawCursor(DirectDrawSurface* target, bool screen) {
    if (!mCursorImage || !mPrimarySurface || !target || !mOldCursorArea) {
        // With nothing drawn there is nothing to restore, so the flag must not keep its earlier
        // value.
        mCursorAreaSaved = false;
        return;
    }
    mCursorAreaSaved = SaveArea(target, mOldCursorArea, mDrawnCursorX, mDrawnCursorY, screen);
    if (target != mDrawSurface || mIs3D) {
        RECT all{0, 0, mCursorAreaWidth, mCursorAreaHeight};
        // Combines picture and cursor off screen and puts them up in one copy, so the target never
        // shows a half-drawn cursor.
        mNewCursorArea->Blt(&all, mOldCursorArea, &all, DDBLT_WAIT, nullptr);
        DrawCursorImageInto(mNewCursorAreaImage, 0, 0);
        PutArea(target, mNewCursorArea, mDrawnCursorX, mDrawnCursorY, mWidth, mHeight,
                screen ? ClientOrigin() : platform::IntPoint{0, 0});
    } else if (mScreenImage) {
        const int cx = (kCursorAreaSize - mCursorImage->mWidth) / 2;
        const int cy = (kCursorAreaSize - mCursorImage->mHeight) / 2;
        // mScreenImage is attached to mDrawSurface, so in 2-D the cursor can be drawn into it
        // directly.
        mScreenImage->Blit(mCursorImage, mDrawnCursorX - kCursorAreaSize / 2 + cx,
                           mDrawnCursorY - kCursorAreaSize / 2 + cy,
                           Rect(0, 0, mCursorImage->mWidth, mCursorImage->mHeight), Color::White, 0);
    }
}

// Moves a cursor already on the target without flicker. It relies on mOldCursorArea holding the
// cursor-free picture at the drawn position, and restores that rule for the new position before
// returning.
void DDInterface::RedrawCursorAt(DirectDrawSurface* target, bool screen, int x, int y) {
    if (!mPrimarySurface || !mOldCursorArea) return;
    const platform::IntPoint origin = screen ? ClientOrigin() : platform::IntPoint{0, 0};
    SaveArea(target, mNewCursorArea, x, y, screen);
    // The overlap of both areas, in the old area's coordinates. Moving from (100, 100) to (110,
    // 100) gives (10, 0) with 54 by 64 pixels; a move of 64 or more on either axis leaves none.
    const Rect r = Rect(x - mDrawnCursorX, y - mDrawnCursorY, mCursorAreaWidth, mCursorAreaHeight)
                       .Intersection(Rect(0, 0, mCursorAreaWidth, mCursorAreaHeight));
    if (r.mWidth > 0 && r.mHeight > 0) {
        RECT from = ToRECT(r);
        RECT to = ToRECT(Rect(r.mX + mDrawnCursorX - x, r.mY + mDrawnCursorY - y, r.mWidth, r.mHeight));
        // The pixels just saved contain the old cursor where the areas overlap. They are
        // overwritten from the old area; in the example, its part at (10, 0) goes to (0, 0) in the
        // new one.
        mNewCursorArea->Blt(&to, mOldCursorArea, &from, DDBLT_WAIT, nullptr);
        // Draws the new cursor into the old area as well, so putting that area back erases the old
        // cursor and already shows the overlapping part of the new one.
        DrawCursorImageInto(mOldCursorAreaImage, x - mDrawnCursorX, y - mDrawnCursorY);
    }
    PutArea(target, mOldCursorArea, mDrawnCursorX, mDrawnCursorY, mWidth, mHeight, origin);
    RECT all{0, 0, mCursorAreaWidth, mCursorAreaHeight};
    // Must come before the cursor is drawn into the new area, so that the old area receives the
    // bare picture for the next move.
    mOldCursorArea->Blt(&all, mNewCursorArea, &all, DDBLT_WAIT, nullptr);
    DrawCursorImageInto(mNewCursorAreaImage, 0, 0);
    PutArea(target, mNewCursorArea, x, y, mWidth, mHeight, origin);
    mDrawnCursorX = x;
    mDrawnCursorY = y;
}

// Puts the saved pixels back and clears the flag, so a second call does nothing until the cursor
// is drawn again.
void DDInterface::RestoreCursorArea(DirectDrawSurface* target, bool screen) {
    if (!mCursorAreaSaved || !mPrimarySurface) return;
    PutArea(target, mOldCursorArea, mDrawnCursorX, mDrawnCursorY, mWidth, mHeight,
            screen ? ClientOrigin() : platform::IntPoint{0, 0});
    mCursorAreaSaved = false;
}

void DDInterface::MoveCursor(int x, int y) {
    // Stored before the checks, so a move that cannot be drawn now is still picked up by the next
    // presentation.
    mRequestedCursorX = x;
    mRequestedCursorY = y;
    if (mPresenting) return;
    ScopedLock lock(mLock);
    if (!mInitialized || !mPrimarySurface) return;
    if (mCursorAreaSaved) {
        // A saved area means the cursor is on the screen and has to be erased as it moves;
        // otherwise it is drawn afresh at the new position.
        RedrawCursorAt(mPrimarySurface, true, x, y);
    } else {
        mDrawnCursorX = x;
        mDrawnCursorY = y;
        DrawCursor(mPrimarySurface, true);
    }
}

}  // namespace Plinth
