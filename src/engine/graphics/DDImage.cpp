// The surface life of display images: creation with a source colour key, read-back, locking and
// the choice of drawing path for each operation.
#include "engine/graphics/DDImage.h"
#include "platform/system/dxresult.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/graphics/DisplayHost.h"
#include "engine/graphics/D3DInterface.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/LineWalk.h"
#include "engine/graphics/TriangleRaster.h"
#include "engine/util/Matrix.h"

namespace Plinth {

using namespace platform;

namespace {

// Used while the base class is being built, so it depends on the argument and not on members.
// Without a display, or one without a host, the current host is taken.
ImageHost* HostOf(DDInterface* display) {
    return display && display->mHost ? static_cast<ImageHost*>(display->mHost) : ImageHost::Current();
}

// Truncating conversion of a 32-bit pixel into the display's fields.
struct Packer {
    // Mask, shift and width of red, green and blue, in that order, as the display holds them.
    uint32_t m[3];
    int s[3], n[3];
    explicit Packer(const DDInterface& d)
        : m{d.mRedMask, d.mGreenMask, d.mBlueMask},
          s{d.mRedShift, d.mGreenShift, d.mBlueShift},
          n{d.mRedBits, d.mGreenBits, d.mBlueBits} {}
    // Shifts a channel so its top n bits end at bit 0, moves them to the field and masks off the
    // neighbours. In 5-6-5, 0xFFFF8040 gives 0xF800 for red, 0x400 for green and 8 for blue,
    // together 0xFC08. The source alpha is lost.
    uint32_t operator()(uint32_t pixel) const {
        static constexpr int p[3] = {24, 16, 8};
        uint32_t w = 0;
        for (int c = 0; c < 3; ++c) w |= ((pixel >> (p[c] - n[c])) << s[c]) & m[c];
        return w;
    }
};

constexpr uint32_t kOpaque = 255;
constexpr uint32_t kColourBits = 0xFFFFFF;
// Numbers of distinct colours, which set the size of the used-colour bitmap: 2048 words for 16
// bits, 524,288 words (2 MB) for 24 bits.
constexpr uint32_t k16BitColours = 1u << 16;
constexpr uint32_t k24BitColours = 1u << 24;
constexpr uint32_t kWordBits = 32;

uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }

// The index of the first pixel that is not opaque; count when there is none.
size_t FirstSeeThrough(const uint32_t* pixels, size_t count) {
    size_t i = 0;
    while (i < count && Alpha(pixels[i]) >= kOpaque) ++i;
    return i;
}

// Every see-through pixel is written in the key's colour, so a key an opaque pixel shares would hide
// that pixel: then the key moves to a colour no visible pixel has (the highest or the lowest free
// word of the used-colour bitmap), or stays when every colour is in use. colour(i) is pixel i's
// colour as the surface holds it.
template <class Colour>
uint32_t KeyClearOfOpaque(const uint32_t* pixels, size_t count, Colour colour, uint32_t key, uint32_t colours,
                          bool highestWord) {
    // The bitmap is built just when an opaque pixel really has the key's colour, so the usual
    // image pays for one scan.
    bool collides = false;
    for (size_t i = 0; i < count && !collides; ++i)
        collides = Alpha(pixels[i]) == kOpaque && colour(i) == key;
    if (!collides) return key;
    // colour(i) must be below `colours`, or the marking below would write past the end of the
    // bitmap.
    std::vector<uint32_t> used(colours / kWordBits, 0);
    for (size_t i = 0; i < count; ++i)
        if (Alpha(pixels[i]) > 0) used[colour(i) / kWordBits] |= 1u << (colour(i) % kWordBits);
    const uint32_t words = uint32_t(used.size());
    for (uint32_t n = 0; n < words; ++n) {
        const uint32_t w = highestWord ? words - 1 - n : n;
        // A full word is skipped, since counting the zeros of its complement would be undefined.
        // With 0xFFFF the one colour used and the search from the top, word 2047 has bit 31 set,
        // its lowest free bit is 0, and the key becomes 2047 * 32 = 0xFFE0.
        if (used[w] != 0xFFFFFFFFu) return (w * kWordBits) | uint32_t(__builtin_ctz(~used[w]));
    }
    return key;
}

// Writes value(i) for every pixel into the locked surface's rows of Word.
template <class Word, class Value>
void WriteRows(const DDSURFACEDESC2& desc, int width, int height, Value value) {
    // The surface must be locked, as the address and pitch come from the lock. Pixels are numbered
    // without gaps, row after row, while the surface rows are lPitch bytes apart.
    auto* bytes = static_cast<uint8_t*>(desc.lpSurface);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<Word*>(bytes + size_t(y) * size_t(desc.lPitch));
        for (int x = 0; x < width; ++x) row[x] = Word(value(size_t(y) * size_t(width) + size_t(x)));
    }
}

}  // namespace

// The image enters itself in the display's list and the destructor takes it out again; the display
// is not owned and has to outlive the image.
DDImage::DDImage(DDInterface* display) : MemoryImage(HostOf(display)), mDisplay(display) {
    if (mDisplay) mDisplay->AddImage(this);
}

DDImage::~DDImage() {
    if (mSurface) mSurface->Release();
    mSurface = nullptr;
    if (mDisplay) mDisplay->RemoveImage(this);
}

// The memory path writes through GetPixels, which has no answer for a surface without software
// access or one that will not lock: then nothing is drawn.
bool DDImage::PixelsReachable(MemoryImage* image) {
    // Null stands for a source that is no MemoryImage, and there is nothing to check in it. For
    // other images this does more than ask: GetPixels fills mPixels from the surface when it can.
    if (!image) return true;
    auto* dd = dynamic_cast<DDImage*>(image);
    if (!dd || dd->HasPaletteForm()) return true;
    return dd->GetPixels() != nullptr;
}

bool DDImage::OnScreen3D() const { return mDisplay && mDisplay->Is3DScreenSurface(mSurface); }

bool DDImage::StretchesInMemory() const {
    return mSoftwareOnly || mHasTranslucent || mHasTransparent || (mDisplay && mDisplay->mIs3D);
}

// Differs from StretchesInMemory in one case: transparency keyed on the first pixel may stay on
// the surface, because the colour key already expresses it.
bool DDImage::MemoryPathFlags() const {
    return mSoftwareOnly || mHasTranslucent || (mHasTransparent && !mFirstPixelColourKey) ||
           (mDisplay && mDisplay->mIs3D);
}

// Makes the image a view of a surface made elsewhere. mSurfaceOnly keeps the cache functions from
// discarding it, since there may be no pixels to rebuild it from.
void DDImage::AttachSurface(DirectDrawSurface* surface) {
    mSurfaceOnly = true;
    // The new reference is taken before the old one is released, so attaching the same surface
    // again cannot destroy it.
    if (surface) surface->AddRef();
    if (mSurface) mSurface->Release();
    mSurface = surface;
    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_HEIGHT | DDSD_WIDTH;
    if (mSurface && !FAILED(mSurface->GetSurfaceDesc(&desc))) {
        mWidth = int(desc.dwWidth);
        mHeight = int(desc.dwHeight);
    }
    mNoSoftwareAccess = false;
}

// Makes the surface on first use. The pointer is lent without a reference of its own, and is null
// when no surface can be made.
DirectDrawSurface* DDImage::GetSurface() {
    if (!mSurface) EnsureSurface();
    return mSurface;
}

// Locks are counted: the first one locks the surface and fills mSurfaceDesc, later ones share it.
// Each true result needs one UnlockPixels; after false the count is unchanged. The 3-D screen
// surface is not locked this way.
bool DDImage::LockPixels() {
    if (OnScreen3D()) return false;
    if (mLockCount == 0) {
        mSurfaceDesc = DDSURFACEDESC2();
        mSurfaceDesc.dwSize = 108;
        if (!mSurface) EnsureSurface();
        if (!mSurface) return false;
        if (FAILED(mSurface->Lock(nullptr, &mSurfaceDesc, DDLOCK_WAIT, nullptr))) return false;
    }
    ++mLockCount;
    return true;
}

// The surface is unlocked with the last matching call. A call without a lock to match returns
// false and does not push the count below zero.
bool DDImage::UnlockPixels() {
    if (OnScreen3D() || mLockCount <= 0) return false;
    if (--mLockCount == 0 && mSurface) mSurface->Unlock(nullptr);
    return true;
}

// Reads mSurfaceDesc, so it is meaningful just after a successful LockPixels. Zero means a layout
// the triangle rasteriser is not used for. For 32 bits the masks are not examined.
int DDImage::SurfaceRasterFormat() const {
    const DDPIXELFORMAT& f = mSurfaceDesc.ddpfPixelFormat;
    if (f.dwRGBBitCount == 32) return PIXFMT_888;
    if (f.dwRGBBitCount == 16 && f.dwRBitMask == 0xF800 && f.dwGBitMask == 0x07E0 && f.dwBBitMask == 0x001F)
        return PIXFMT_565;
    if (f.dwRGBBitCount == 16 && f.dwRBitMask == 0x7C00 && f.dwGBitMask == 0x03E0 && f.dwBBitMask == 0x001F)
        return PIXFMT_555;
    return 0;
}

namespace {

bool CreateOffscreenSurface(DDImage& image) {
    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = uint32_t(image.mWidth);
    desc.dwHeight = uint32_t(image.mHeight);
    desc.ddsCaps.dwCaps =
        DDSCAPS_OFFSCREENPLAIN | (image.mVideoMemory ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
    if (FAILED(image.mDisplay->CreateSurface(&desc, &image.mSurface))) {
        // A failed creation leaves a null pointer, so later tests of mSurface hold.
        image.mSurface = nullptr;
        return false;
    }
    return true;
}

// Fill the image's locked surface from its pixels in the surface's format and return the colour
// key chosen.
uint32_t FillSurface16(DDImage& image, const uint32_t* pixels) {
    const Packer pack(*image.mDisplay);
    const size_t count = size_t(image.mWidth) * size_t(image.mHeight);
    std::vector<uint16_t> converted(count);
    for (size_t i = 0; i < count; ++i) converted[i] = uint16_t(pack(pixels[i]));
    const auto colour = [&](size_t i) { return uint32_t(converted[i]); };
    const size_t first = FirstSeeThrough(pixels, count);
    // The first guess is the packed colour of the first pixel that is not opaque, or 0 when there
    // is none.
    uint32_t key = first < count ? colour(first) : 0;
    const bool keyTransparent = image.mHasTransparent && !image.mFirstPixelColourKey;
    // In this mode the top left pixel gives the key and the pixels are written as they are.
    // Reading element 0 relies on EnsureSurface having refused empty images.
    if (image.mHasTransparent && image.mFirstPixelColourKey) key = converted[0];
    if (keyTransparent) key = KeyClearOfOpaque(pixels, count, colour, key, k16BitColours, true);
    WriteRows<uint16_t>(image.mSurfaceDesc, image.mWidth, image.mHeight, [&](size_t i) {
        // Every pixel that is not opaque gets the key, whatever colour it had, so that one key
        // hides them all.
        return keyTransparent && Alpha(pixels[i]) < kOpaque ? key : colour(i);
    });
    return key;
}

uint32_t FillSurface32(DDImage& image, const uint32_t* pixels) {
    const Packer pack(*image.mDisplay);
    const size_t count = size_t(image.mWidth) * size_t(image.mHeight);
    // The key starts as the first see-through pixel whole, its alpha included.
    const size_t first = FirstSeeThrough(pixels, count);
    uint32_t key = first < count ? pixels[first] : 0;
    const bool keyTransparent = image.mHasTransparent && !image.mFirstPixelColourKey;
    if (image.mHasTransparent && image.mFirstPixelColourKey) key = pack(pixels[0]);
    const auto colour = [&](size_t i) { return pixels[i] & kColourBits; };
    // Searches from the lowest colour up, unlike the 16-bit version. If a see-through 0x00000000
    // meets opaque black and no other visible colour lies in word 0, bit 0 is taken and the key
    // becomes 1; black is still written as 0 and stays visible.
    if (keyTransparent) key = KeyClearOfOpaque(pixels, count, colour, key, k24BitColours, false);
    WriteRows<uint32_t>(image.mSurfaceDesc, image.mWidth, image.mHeight, [&](size_t i) {
        return keyTransparent && Alpha(pixels[i]) < kOpaque ? key : pack(pixels[i]);
    });
    return key;
}

}  // namespace

// Builds the surface from the pixels once and does nothing when it exists. False means that there
// is no display, the image is translucent, it has no pixels, or a surface step failed.
bool DDImage::EnsureSurface() {
    if (mSurface) return true;
    if (!mDisplay) return false;
    // The flags must be settled first: they choose the key below, and a translucent image is
    // refused because a colour key can only show or hide a pixel.
    AnalyseAlpha();
    if (mHasTranslucent) return false;
    // Remembered even if creation fails further down, so ApplyDeferredOptions and
    // DropPixelsKeepDisplayCopy can try again.
    mWantsSurface = true;
    // The surface is made from the pixels: rebuild them from a palette, display copy or texture
    // first, or the surface would be a picture nobody wrote.
    uint32_t* pixels = MemoryImage::GetPixels();
    if (!pixels || mWidth <= 0 || mHeight <= 0) return false;

    ScopedLock lock(mDisplay->mLock);
    if (!CreateOffscreenSurface(*this)) return false;
    // mSurface is already set, so this lock does not call back into EnsureSurface.
    if (!LockPixels()) return false;
    const uint32_t bits = mSurfaceDesc.ddpfPixelFormat.dwRGBBitCount;
    if (bits != 16 && bits != 32) {
        UnlockPixels();
        return false;
    }
    const uint32_t key = bits == 16 ? FillSurface16(*this, pixels) : FillSurface32(*this, pixels);
    if (mHasTransparent) {
        // Both ends of the range are the same, so exactly one colour is transparent.
        DDCOLORKEY ck{key, key};
        mSurface->SetColorKey(DDCKEY_SRCBLT, &ck);
        mColourKey = key;
    }
    UnlockPixels();
    return true;
}

// Returns the pixels in memory if they exist, lets the base class rebuild them when there is no
// surface, and otherwise reads the surface back. Null means that the surface may not be read or
// would not lock. What it reads is kept in mPixels, so drawing on the surface afterwards must free
// that copy.
uint32_t* DDImage::GetPixels() {
    if (mPixels) return mPixels.get();
    if (!mSurface) return MemoryImage::GetPixels();
    if (mNoSoftwareAccess || !LockPixels()) return nullptr;
    const size_t count = size_t(std::max(mWidth, 0)) * size_t(std::max(mHeight, 0));
    // One element more than the picture holds the sentinel just past the last pixel. The array
    // starts at zero, so a depth that is not read below yields transparent black.
    mPixels.reset(new uint32_t[count + 1]());
    mPixels[count] = kSentinel;
    const DDPIXELFORMAT& f = mSurfaceDesc.ddpfPixelFormat;
    const uint32_t masks[3] = {f.dwRBitMask, f.dwGBitMask, f.dwBBitMask};
    int shift[3], bits[3];
    for (int c = 0; c < 3; ++c) {
        // The mask 0x07E0 gives a shift of 5 and 11 - 5 = 6 bits. A missing mask gives zero for
        // both and avoids the undefined bit count of zero.
        shift[c] = masks[c] ? __builtin_ctz(masks[c]) : 0;
        bits[c] = masks[c] ? 32 - __builtin_clz(masks[c]) - shift[c] : 0;
    }
    // Transparent pixels were written as the key: they come back transparent.
    DDCOLORKEY ck;
    const bool keyed = mHasTransparent && !FAILED(mSurface->GetColorKey(DDCKEY_SRCBLT, &ck));
    const auto* bytes = static_cast<const uint8_t*>(mSurfaceDesc.lpSurface);
    const int depth = int(f.dwRGBBitCount);
    if (depth == 16 || depth == 32) {
        for (int y = 0; y < mHeight; ++y) {
            const uint8_t* row = bytes + size_t(y) * size_t(mSurfaceDesc.lPitch);
            uint32_t* out = mPixels.get() + size_t(y) * size_t(mWidth);
            for (int x = 0; x < mWidth; ++x) {
                const uint32_t w = depth == 16 ? reinterpret_cast<const uint16_t*>(row)[x]
                                               : reinterpret_cast<const uint32_t*>(row)[x];
                if (keyed && w == ck.dwColorSpaceLowValue) {
                    out[x] = 0;
                    continue;
                }
                uint32_t p = 0xFF000000;
                // Each field is moved up to fill a byte from the top and the missing low bits stay
                // zero, so white from 5-6-5 comes back as 0xFFF8FCF8. A trip through a 16-bit
                // surface therefore loses precision.
                for (int c = 0; c < 3; ++c)
                    p |= ((((w & masks[c]) >> shift[c]) << (8 - bits[c])) & 0xFF) << (16 - 8 * c);
                out[x] = p;
            }
        }
    }
    UnlockPixels();
    return mPixels.get();
}

void DDImage::ReleaseSurface() {
    if (!mSurface) return;
    // When no palette, pixels or texture hold the picture, the surface is its last copy and is
    // read back before it goes. This needs the surface still present, hence the order.
    if (!mPalette && !mPixels && !mTextureSet) GetPixels();
    while (mLockCount > 0) UnlockPixels();
    mSurface->Release();
    mSurface = nullptr;
}

// Called after drawing on the surface, when the copies in memory show the old picture. The surface
// must hold the picture by then, or nothing would be left to rebuild from.
void DDImage::FreeSoftwareCopies() {
    mPixels.reset();
    FreeRenderCaches();
    mPalette.reset();
    mIndices.reset();
}

void DDImage::SetVideoMemory(bool on) {
    if (on == mVideoMemory) return;
    mVideoMemory = on;
    // The picture is fetched while the old surface still exists. The next EnsureSurface then
    // creates one in the other kind of memory from these pixels.
    GetPixels();
    ReleaseSurface();
}

// Sets the key anew from the surface's first pixel. The word is read in the surface's own layout,
// so it needs no packing.
void DDImage::ApplyColourKey() {
    if (!EnsureSurface() || mNoSoftwareAccess || !mHasTransparent || !mFirstPixelColourKey) return;
    if (!mDisplay->mPrimarySurface) return;
    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_PIXELFORMAT | DDSD_HEIGHT | DDSD_WIDTH;
    if (FAILED(mDisplay->mPrimarySurface->GetSurfaceDesc(&desc))) return;
    const int bits = int(desc.ddpfPixelFormat.dwRGBBitCount);
    // The primary surface's depth decides how many bytes make up the key: two for 16 bits, four
    // otherwise.
    if (bits != 16 && bits != 24 && bits != 32) return;
    if (!LockPixels()) return;
    const auto* bytes = static_cast<const uint8_t*>(mSurfaceDesc.lpSurface);
    uint32_t key = 0;
    if (bits == 16) {
        uint16_t k;
        std::memcpy(&k, bytes, 2);
        key = k;
    } else {
        std::memcpy(&key, bytes, 4);
    }
    DDCOLORKEY ck{key, key};
    mSurface->SetColorKey(DDCKEY_SRCBLT, &ck);
    mColourKey = key;
    UnlockPixels();
}

// Text.

void DDImage::EndSceneForSurfaceText() {
    // Concerns just the screen image in 3-D mode, where the renderer may have a scene open on the
    // surface that text is about to use.
    if (!mDisplay || !mDisplay->mIs3D || this != mDisplay->mScreenImage) return;
    if (D3DInterface* renderer = Renderer3D()) renderer->EndSceneIfActive();
}

// Hands out the surface's memory for text drawing. After true the caller must call EndText; after
// false the surface is locked again if it was before. One text operation can be open at a time.
bool DDImage::BeginText(PixelBuffer& pixels) {
    if (mTextDC || !EnsureSurface()) return false;
    // The surface gives no device context while it is locked.
    if (mLockCount > 0) mSurface->Unlock(nullptr);
    EndSceneForSurfaceText();
    SurfaceDC* dc = nullptr;
    if (!FAILED(mSurface->GetDC(&dc))) {
        const DDPIXELFORMAT& f = dc->format;
        const bool is565 = f.dwRBitMask == 0xF800 && f.dwGBitMask == 0x07E0 && f.dwBBitMask == 0x001F;
        const bool is555 = f.dwRBitMask == 0x7C00 && f.dwGBitMask == 0x03E0 && f.dwBBitMask == 0x001F;
        // Other layouts have no PixelLayout here, so the device context is given back and the call
        // fails.
        if (f.dwRGBBitCount == 32 || (f.dwRGBBitCount == 16 && (is565 || is555))) {
            mTextDC = dc;
            const PixelLayout layout = f.dwRGBBitCount == 32 ? PixelLayout::XRGB8888
                                       : is565               ? PixelLayout::RGB565
                                                             : PixelLayout::XRGB1555;
            pixels = PixelBuffer{dc->bits, dc->pitch, dc->width, dc->height, layout};
            return true;
        }
        mSurface->ReleaseDC(dc);
    }
    if (mLockCount > 0) mSurface->Lock(nullptr, &mSurfaceDesc, DDLOCK_WAIT, nullptr);
    return false;
}

void DDImage::EndText() {
    if (!mTextDC) return;
    mSurface->ReleaseDC(mTextDC);
    mTextDC = nullptr;
    // Locking again also refreshes mSurfaceDesc, whose address may differ from that of the earlier
    // lock.
    if (mLockCount > 0) mSurface->Lock(nullptr, &mSurfaceDesc, DDLOCK_WAIT, nullptr);
    // The surface now holds the picture.
    FreeSoftwareCopies();
}

// Cache operations.

void DDImage::DropPixelsKeepDisplayCopy() {
    if (mSurfaceOnly) return;
    // Remembered so that ApplyDeferredOptions can repeat the request.
    mDropPixels = true;
    // The alpha flags are worked out while the pixels are still there to be looked at.
    AnalyseAlpha();
    if (mDisplay && mDisplay->mIs3D) {
        if (mSurface) {
            // In 3-D mode the surface is not the copy that is kept, so its picture goes back into
            // memory before the base class takes over.
            GetPixels();
            ReleaseSurface();
        }
        MemoryImage::DropPixelsKeepDisplayCopy();
        return;
    }
    if (mWantsSurface && EnsureSurface()) {
        // Outside 3-D mode the finished surface becomes the one copy, and GetPixels reads it back
        // when the pixels are wanted again.
        mPixels.reset();
        mIndices.reset();
        mPalette.reset();
        return;
    }
    MemoryImage::DropPixelsKeepDisplayCopy();
}

void DDImage::FreeAllCaches() {
    if (mSurfaceOnly) return;
    FreeSoftwareCaches();
    ReleaseTexture();
    // Comes last because ReleaseSurface looks at what the calls before it have left to decide
    // whether the picture must be read back.
    ReleaseSurface();
}

void DDImage::ApplyDeferredOptions() {
    // The palette comes first, since ConvertToPalette releases the surface; a surface made earlier
    // would be thrown away again.
    if (mPalettize) ConvertToPalette();
    if (mDropPixels) DropPixelsKeepDisplayCopy();
    if (mWantsSurface) EnsureSurface();
}

// The pixels are now newer than the surface, so it is released without the read-back that
// ReleaseSurface might do. An attached surface is kept.
void DDImage::NotePixelsChanged() {
    MemoryImage::NotePixelsChanged();
    if (mSurfaceOnly || !mSurface) return;
    while (mLockCount > 0) UnlockPixels();
    mSurface->Release();
    mSurface = nullptr;
}

void DDImage::AnalyseAlpha() {
    // The surface was built under the flags already found, and it carries no alpha from which to
    // find them again.
    if (mSurface) return;
    MemoryImage::AnalyseAlpha();
}

void DDImage::FreeDisplayCaches() {
    if (mSurfaceOnly) return;
    // Pixels or indices are secured first, because the display copy and the surface dropped below
    // may be the last to hold the picture.
    if (!mPixels && !mIndices) GetPixels();
    mDisplayCopy.reset();
    mAdditiveRuns.reset();
    mAdditiveAmounts.reset();
    ReleaseSurface();
}

// Sets the new size and discards the old picture without saving it; no pixel memory is reserved
// here. Negative sizes become zero.
void DDImage::Allocate(int width, int height) {
    mPixels.reset();
    mIndices.reset();
    mPalette.reset();
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
    NotePixelsChanged();
}

bool DDImage::ConvertToPalette() {
    if (!MemoryImage::ConvertToPalette()) return false;
    // The palette now holds the picture, so the surface is dropped.
    ReleaseSurface();
    return true;
}

// Draw dispatch: on the 3-D screen every operation goes to the renderer.

D3DInterface* DDImage::Renderer3D() const { return mDisplay ? mDisplay->mRenderer.get() : nullptr; }

bool DDImage::FillPolygonAccelerated(const IntPoint* points, int count, const Rect& clip, const Color& color,
                                     int mode, int tx, int ty) {
    // False tells the caller that nothing was drawn and that it has to fill the polygon itself.
    if (!OnScreen3D()) return false;
    Renderer3D()->FillPolygon(points, count, &clip, color, mode, tx, ty);
    return true;
}

// Tries three ways in order: the renderer for the 3-D screen, memory for images a keyed surface
// cannot represent or in 3-D mode, and otherwise the surface itself.
void DDImage::FillRect(const Rect& rect, const Color& color, int mode) {
    if (OnScreen3D()) {
        Renderer3D()->FillRect(rect, color, mode);
        return;
    }
    AnalyseAlpha();
    if (MemoryPathFlags()) {
        // The memory path writes the pixels, so they must be obtainable from the surface first.
        if (PixelsReachable(this)) MemoryImage::FillRect(rect, color, mode);
        return;
    }
    if (mode == DRAWMODE_NORMAL)
        SurfaceFillRect(rect, color);
    else if (mode == DRAWMODE_ADDITIVE)
        SurfaceFillRectAdditive(rect, color);
    // Without a surface nothing was drawn, and the pixels are the only picture.
    if (mSurface) FreeSoftwareCopies();
}

void DDImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int mode) {
    if (OnScreen3D()) {
        Renderer3D()->DrawLine(x1, y1, x2, y2, color, mode);
        return;
    }
    if (mSoftwareOnly || mHasTranslucent || mHasTransparent || (mDisplay && mDisplay->mIs3D)) {
        if (PixelsReachable(this)) MemoryImage::DrawLine(x1, y1, x2, y2, color, mode);
        return;
    }
    // A horizontal or vertical line is a thin rectangle, and FillRect then does the rest, freeing
    // the software copies included.
    if (Rect r; AxisAlignedLine(x1, y1, x2, y2, r)) {
        FillRect(r, color, mode);
        return;
    }
    AnalyseAlpha();
    if (mode == DRAWMODE_NORMAL)
        SurfaceDrawLine(x1, y1, x2, y2, color);
    else if (mode == DRAWMODE_ADDITIVE)
        SurfaceDrawLineAdditive(x1, y1, x2, y2, color);
    FreeSoftwareCopies();
}

bool DDImage::SurfaceCopy(DDImage* source, const RECT& to, const RECT& from) {
    const bool relock = mLockCount > 0;
    // The surface is unlocked around the copy and locked again afterwards, with mLockCount left
    // alone, so the holder of the lock can go on using mSurfaceDesc.
    if (relock && mSurface) mSurface->Unlock(nullptr);
    RECT d = to, s = from;
    // The source's colour key is applied just when it has transparent pixels; otherwise the
    // rectangle is copied whole.
    const uint32_t flags = DDBLT_WAIT | (source->mHasTransparent ? DDBLT_KEYSRC : 0u);
    const HRESULT hr = mSurface->Blt(&d, source->mSurface, &s, flags, nullptr);
    if (relock && FAILED(mSurface->Lock(nullptr, &mSurfaceDesc, DDLOCK_WAIT, nullptr))) return false;
    return !FAILED(hr);
}

void DDImage::Blit(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int mode) {
    if (OnScreen3D()) {
        AnalyseAlpha();
        auto* dd = dynamic_cast<DDImage*>(source);
        // A plain, untinted copy from an image that already has a surface can go from surface to
        // surface. Tints, other modes and translucent sources need the renderer.
        if (dd && dd->mSurface && mode == 0 && color == Color::White && !dd->mHasTranslucent) {
            const RECT to{x, y, x + sourceRect.mWidth, y + sourceRect.mHeight};
            const RECT from{sourceRect.mX, sourceRect.mY, sourceRect.mX + sourceRect.mWidth,
                            sourceRect.mY + sourceRect.mHeight};
            SurfaceCopy(dd, to, from);
            return;
        }
        Renderer3D()->Blit(source, float(x), float(y), sourceRect, color, mode, false);
        return;
    }
    AnalyseAlpha();
    // The two cursor area images are the exception in 3-D mode: they are drawn through their
    // surfaces and not in memory.
    const bool cursorArea =
        mDisplay && (this == mDisplay->mOldCursorAreaImage || this == mDisplay->mNewCursorAreaImage);
    if (mSoftwareOnly || mHasTranslucent || (mHasTransparent && !mFirstPixelColourKey) ||
        (mDisplay && mDisplay->mIs3D && !cursorArea)) {
        // Both pictures are needed in memory, the target and the source; if either cannot be had,
        // nothing is drawn.
        if (PixelsReachable(this) && PixelsReachable(dynamic_cast<MemoryImage*>(source)))
            MemoryImage::Blit(source, x, y, sourceRect, color, mode);
        return;
    }
    if (mode == DRAWMODE_NORMAL)
        SurfaceBlit(source, x, y, sourceRect, color);
    else if (mode == DRAWMODE_ADDITIVE)
        SurfaceBlitAdditive(source, x, y, sourceRect, color);
    FreeSoftwareCopies();
}

void DDImage::BlitF(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                    const Color& color, int mode) {
    if (OnScreen3D()) {
        const RectD dest(x, y, sourceRect.mWidth, sourceRect.mHeight);
        const RectD visible = RectD(clip.mX, clip.mY, clip.mWidth, clip.mHeight).Intersection(dest);
        // A picture wholly inside the clip takes the plain Blit, and a partly visible one the
        // clipping BlitF. At (10, 10), 20 x 20 in size and clipped to 25 x 25 from the origin, 15
        // x 15 is visible and BlitF is used. With no overlap nothing is drawn.
        if (visible.mX == dest.mX && visible.mY == dest.mY && visible.mWidth == dest.mWidth &&
            visible.mHeight == dest.mHeight)
            Renderer3D()->Blit(source, x, y, sourceRect, color, mode, true);
        else if (visible.mWidth != 0 && visible.mHeight != 0)
            Renderer3D()->BlitF(source, x, y, sourceRect, clip, color, mode);
        return;
    }
    SoftwareTurnedBlit(source, x, y, sourceRect, clip, color, mode, 0.0, 0.0f, 0.0f, true);
}

void DDImage::BlitMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color,
                           int mode) {
    if (OnScreen3D()) {
        AnalyseAlpha();
        Renderer3D()->BlitMirrored(source, float(x), float(y), sourceRect, color, mode, false);
        return;
    }
    if (mode == DRAWMODE_NORMAL)
        SurfaceBlitMirrored(source, x, y, sourceRect, color);
    else if (mode == DRAWMODE_ADDITIVE)
        SurfaceBlitMirroredAdditive(source, x, y, sourceRect, color);
    FreeSoftwareCopies();
}

void DDImage::BlitMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                         const Color& color, int mode, const Rect& sourceRect, bool smooth) {
    if (OnScreen3D()) {
        Renderer3D()->BlitMatrix(source, clip, color, mode, sourceRect, matrix, smooth, x, y, true);
        return;
    }
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src || src->mWidth <= 0 || src->mHeight <= 0) return;
    // The rasteriser writes straight into the surface, so the clip is cut to the image first.
    const Rect c = clip.Intersection(Rect(0, 0, mWidth, mHeight));
    // The lock is tried last, so no return on this line leaves the surface locked.
    if (c.IsEmpty() || !LockPixels()) return;
    const int format = SurfaceRasterFormat();
    if (format != 0) {
        ClipVertex strip[4];
        // The four corners of the transformed source form a strip of two triangles.
        MatrixBlitStrip(matrix, x, y, sourceRect, *src, strip);
        RasterizeTriangleStrip(strip, 4, src, color, mode, c, mSurfaceDesc.lpSurface, mSurfaceDesc.lPitch,
                               format, smooth, false);
    }
    UnlockPixels();
    FreeSoftwareCopies();
}

void DDImage::BlitTriangles(Image* source, const TriVertexTriangle* triangles, int count, const Rect& clip,
                            const Color& color, int mode, float tx, float ty, bool smooth) {
    if (OnScreen3D()) {
        Renderer3D()->DrawTriangles(triangles, count, color, mode, source, tx, ty, smooth);
        return;
    }
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src || !triangles || count <= 0) return;
    const Rect c = clip.Intersection(Rect(0, 0, mWidth, mHeight));
    if (c.IsEmpty() || !LockPixels()) return;
    // Layouts the rasteriser has no code for draw nothing.
    if (const int format = SurfaceRasterFormat(); format != 0) {
        for (int t = 0; t < count; ++t) {
            ClipVertex strip[3];
            bool colours = false;
            for (int k = 0; k < 3; ++k) {
                // The corner is copied before the offset is added, so the caller's triangles stay
                // as they were.
                strip[k] = triangles[t].v[k];
                strip[k].x += tx;
                strip[k].y += ty;
                // One corner with a colour other than zero turns vertex colours on for the whole
                // triangle; the choice is made afresh for each triangle.
                colours = colours || strip[k].color != 0;
            }
            RasterizeTriangleStrip(strip, 3, src, color, mode, c, mSurfaceDesc.lpSurface, mSurfaceDesc.lPitch,
                                   format, smooth, colours);
        }
    }
    // Reached for unknown layouts too, which keeps the lock count even.
    UnlockPixels();
    FreeSoftwareCopies();
}

}  // namespace Plinth
