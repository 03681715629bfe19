/*
 * Holds one picture in whichever form is at hand (straight-alpha words, palette with indices,
 * display-format copy or the renderer's textures) and converts between them on demand. GetPixels
 * turns any of the others back into words, while the run, amount and display caches are built from
 * what is held and kept until the picture changes. Code that writes pixels fetches them first and
 * ends in NotePixelsChanged, which drops those caches. A form may be released only while another
 * still holds the picture, and this decides the order of steps in the functions that free things.
 */
#include "engine/graphics/MemoryImage.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/graphics/ImageHost.h"
#include "engine/imagelib/ImageLib.h"

namespace Plinth {

namespace {

// A size that is zero or negative counts as no pixels; the factors are widened first so that the
// product does not overflow int.
size_t PixelCount(const Image& image) {
    if (image.mWidth <= 0 || image.mHeight <= 0) return 0;
    return size_t(image.mWidth) * size_t(image.mHeight);
}

template <class T>
std::unique_ptr<T[]> CopyArray(const std::unique_ptr<T[]>& from, size_t count) {
    if (!from) return nullptr;
    std::unique_ptr<T[]> to(new T[count]);
    std::copy(from.get(), from.get() + count, to.get());
    return to;
}

// One byte per pixel: the pixels left in its run of one class, itself included, capped at 255.
// Runs never cross rows.
template <class ClassOf>
std::unique_ptr<uint8_t[]> BuildRuns(int width, int height, ClassOf classOf) {
    const size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    std::unique_ptr<uint8_t[]> runs(new uint8_t[std::max<size_t>(count, 1)]);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = runs.get() + size_t(y) * size_t(width);
        int length = 0;
        int previous = -1;
        // Going from right to left, each pixel extends the count of its right neighbour: classes 0
        // 0 1 1 1 give 2 1 3 2 1. In a run of 300 the first 46 pixels all store 255, so a reader
        // that jumps 255 lands on a pixel storing 45.
        for (int x = width - 1; x >= 0; --x) {
            const int c = classOf(size_t(y) * size_t(width) + size_t(x));
            length = (c == previous) ? length + 1 : 1;
            previous = c;
            row[x] = uint8_t(std::min(length, 255));
        }
    }
    return runs;
}

// Class 0 is clear, 1 opaque and 2 everything between, so neighbours with different partial alphas
// share one run.
int AlphaClass(uint32_t word) {
    const uint32_t a = word >> 24;
    return a == 0 ? 0 : (a == 255 ? 1 : 2);
}

}  // namespace

MemoryImage::MemoryImage() : MemoryImage(ImageHost::Current()) {}

MemoryImage::MemoryImage(ImageHost* host) : mHost(host) {
    // A derived class is not constructed yet at this point, so the host can use only the
    // MemoryImage part.
    if (mHost) mHost->RegisterImage(this);
}

// The copy gets the source's forms and caches but not its texture set, which belongs to the
// renderer, nor the additive amounts, which are built again on demand.
MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other),
      mPixelVersion(other.mPixelVersion),
      mTextureFlags(other.mTextureFlags),
      mAlphaFlagsExplicit(other.mAlphaFlagsExplicit),
      mHasTransparent(other.mHasTransparent),
      mHasTranslucent(other.mHasTranslucent),
      mVolatile(other.mVolatile),
      mDropPixels(other.mDropPixels),
      mPalettize(other.mPalettize),
      mAlphaAnalysisPending(other.mAlphaAnalysisPending),
      mHost(other.mHost) {
    const size_t count = PixelCount(*this);
    auto& source = const_cast<MemoryImage&>(other);
    // A source held only as a display copy or textures is turned into pixels for the copy, then
    // loses them again below, so that copying does not leave it using more memory.
    const bool rebuilt = !other.mPixels && !other.mPalette;
    if (rebuilt) source.GetPixels();
    mPixels = CopyArray(source.mPixels, count + 1);
    mPalette = CopyArray(other.mPalette, 256);
    mIndices = CopyArray(other.mIndices, count);
    mDisplayCopy = CopyArray(other.mDisplayCopy, other.mDisplayCopyIsPalette ? 256 : count);
    mDisplayCopyIsPalette = other.mDisplayCopyIsPalette;
    mDisplayLayout = other.mDisplayLayout;
    mAlphaRuns = CopyArray(other.mAlphaRuns, count);
    mAdditiveRuns = CopyArray(other.mAdditiveRuns, count);
    if (rebuilt) source.mPixels.reset();
    if (mHost) mHost->RegisterImage(this);
}

MemoryImage::~MemoryImage() {
    // Runs before the members are destroyed, so the host can still look at the buffers.
    if (mHost) mHost->UnregisterImage(this);
}

MemoryImage::Layout MemoryImage::LayoutOf(const NativeDisplay& d) {
    return Layout{{d.mRedMask, d.mGreenMask, d.mBlueMask},
                  {d.mRedBits, d.mGreenBits, d.mBlueBits},
                  {d.mRedShift, d.mGreenShift, d.mBlueShift}};
}

// Multiplies each channel by (alpha + 1) / 256, so alpha 255 leaves it unchanged, then cuts it to
// the display's bits. Channel 200 at alpha 127 becomes 200 * 128 >> 8 = 100, and 100 >> 3 = 12 in
// a 5-bit channel. Alpha stays whole in the top byte.
uint32_t MemoryImage::ToDisplay(uint32_t pixel, const Layout& l) {
    const uint32_t a = pixel >> 24;
    const uint32_t channels[3] = {(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF};
    uint32_t word = pixel & 0xFF000000;
    for (int i = 0; i < 3; ++i)
        word |= ((((channels[i] * (a + 1)) >> 8) >> (8 - l.bits[i])) << l.shift[i]) & l.mask[i];
    return word;
}

// Undoes ToDisplay as far as the bits kept allow. A 5-bit blue of 12 at alpha 127 gives 12 * 256 /
// 128 = 24, then 24 * 256 >> 5 = 192, where the original was 200. Clear pixels come back black,
// since their colour was multiplied away.
uint32_t MemoryImage::FromDisplay(uint32_t word, const Layout& l) {
    const uint32_t a = word >> 24;
    uint32_t pixel = word & 0xFF000000;
    for (int i = 0; i < 3; ++i) {
        const uint32_t v = (((word & l.mask[i]) * 256u) / (a + 1)) & l.mask[i];
        const uint32_t channel = uint32_t((uint64_t(v) * 256u) >> (l.bits[i] + l.shift[i])) & 0xFF;
        pixel |= channel << (16 - 8 * i);
    }
    return pixel;
}

void MemoryImage::AllocatePixelBuffer() {
    const size_t count = PixelCount(*this);
    // The extra word holds the sentinel, so an image without pixels still gets a valid buffer. The
    // rest starts clear.
    mPixels.reset(new uint32_t[count + 1]());
    mPixels[count] = kSentinel;
}

// The caller may write into the result but must then call NotePixelsChanged, or the caches go on
// showing the old picture. With nothing to rebuild from, the pixels are clear.
uint32_t* MemoryImage::GetPixels() {
    if (mPixels) return mPixels.get();
    const size_t count = PixelCount(*this);
    // Allocated before the read-back, so that a GetPixels call made during it returns this buffer
    // at once.
    AllocatePixelBuffer();
    uint32_t* out = mPixels.get();
    if (mPalette && mIndices) {
        for (size_t i = 0; i < count; ++i) out[i] = mPalette[mIndices[i]];
        // The palette form has to go: the caller may write to the pixels, and readers that prefer
        // the palette would miss the change.
        mIndices.reset();
        mPalette.reset();
        mDisplayCopy.reset();  // it was the display palette
    } else if (mDisplayCopy && !mDisplayCopyIsPalette) {
        for (size_t i = 0; i < count; ++i) out[i] = FromDisplay(mDisplayCopy[i], mDisplayLayout);
    } else if (mTextureSet && mHost && mHost->ReadBackTextures(this)) {
        // the renderer wrote the pixels
    }
    return mPixels.get();
}

bool MemoryImage::RebuildPixelsIfNothingHeld() {
    if (mPixels || mIndices) return false;
    GetPixels();
    return true;
}

void MemoryImage::FreeRenderCaches() {
    mAdditiveAmounts.reset();
    mDisplayCopy.reset();
    mAlphaRuns.reset();
    mAdditiveRuns.reset();
}

// Have the pixels or indices in hand before calling this: the display copy dropped here may be the
// last form of the picture.
void MemoryImage::NotePixelsChanged() {
    ++mPixelVersion;
    mAlphaAnalysisPending = true;
    FreeRenderCaches();
}

void MemoryImage::AnalyseAlpha() {
    // Flags set through SetAlphaFlags are never overwritten by a scan.
    if (!mAlphaAnalysisPending || mAlphaFlagsExplicit) return;
    mHasTranslucent = false;
    auto scan = [this](const uint32_t* words, size_t count) {
        mHasTransparent = false;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t a = words[i] >> 24;
            if (a == 0) mHasTransparent = true;
            if (a != 0 && a != 255) mHasTranslucent = true;
        }
    };
    if (mPixels)
        scan(mPixels.get(), PixelCount(*this));
    else if (mPalette)
        scan(mPalette.get(), 256);
    else
        mHasTransparent = true;
    mAlphaAnalysisPending = false;
}

uint32_t* MemoryImage::GetDisplayFormatPixels(NativeDisplay* display) {
    // Done while the pixels are still held, since DropPixelsKeepDisplayCopy releases them once the
    // copy exists.
    AnalyseAlpha();
    // An existing copy is returned without comparing its layout with the given display, so
    // FreeDisplayCaches has to run when the format changes.
    if (mDisplayCopy) return mDisplayCopy.get();
    if (!display) return nullptr;
    mDisplayLayout = LayoutOf(*display);
    if (mPalette && mIndices) {
        // For a palette image the result is 256 converted colours to be looked up through the
        // indices, not one word per pixel.
        mDisplayCopy.reset(new uint32_t[256]);
        mDisplayCopyIsPalette = true;
        for (int i = 0; i < 256; ++i) mDisplayCopy[i] = ToDisplay(mPalette[i], mDisplayLayout);
    } else {
        const uint32_t* pixels = GetPixels();
        const size_t count = PixelCount(*this);
        mDisplayCopy.reset(new uint32_t[std::max<size_t>(count, 1)]);
        mDisplayCopyIsPalette = false;
        for (size_t i = 0; i < count; ++i) mDisplayCopy[i] = ToDisplay(pixels[i], mDisplayLayout);
    }
    return mDisplayCopy.get();
}

uint8_t* MemoryImage::GetAlphaRuns() {
    AnalyseAlpha();
    if (mAlphaRuns) return mAlphaRuns.get();
    if (mPalette && mIndices) {
        const uint32_t* palette = mPalette.get();
        const uint8_t* indices = mIndices.get();
        mAlphaRuns = BuildRuns(mWidth, mHeight, [&](size_t i) { return AlphaClass(palette[indices[i]]); });
    } else {
        // The display copy keeps the alpha byte unchanged, so its runs are the same and the pixels
        // need not be rebuilt.
        const uint32_t* words = mDisplayCopy && !mDisplayCopyIsPalette ? mDisplayCopy.get() : GetPixels();
        mAlphaRuns = BuildRuns(mWidth, mHeight, [&](size_t i) { return AlphaClass(words[i]); });
    }
    return mAlphaRuns.get();
}

// Splits rows into pixels whose display word has some colour and those that add nothing. This is
// judged after the cut to the display's bits, so the runs depend on the display.
uint8_t* MemoryImage::GetAdditiveRuns(NativeDisplay* display) {
    if (mAdditiveRuns) return mAdditiveRuns.get();
    const uint32_t* words = GetDisplayFormatPixels(display);
    if (!words) return nullptr;
    if (mPalette && mIndices) {
        const uint8_t* indices = mIndices.get();
        mAdditiveRuns =
            BuildRuns(mWidth, mHeight, [&](size_t i) { return (words[indices[i]] & 0xFFFFFF) != 0; });
    } else {
        mAdditiveRuns = BuildRuns(mWidth, mHeight, [&](size_t i) { return (words[i] & 0xFFFFFF) != 0; });
    }
    return mAdditiveRuns.get();
}

const uint32_t* MemoryImage::GetAdditiveAmounts() {
    if (mAdditiveAmounts) return mAdditiveAmounts.get();
    const size_t count = PixelCount(*this);
    // A palette image is read through its palette, because GetPixels would throw that form away.
    const bool paletted = mPalette && mIndices;
    const uint32_t* pixels = paletted ? nullptr : GetPixels();
    // The rows' spans follow the amounts in the same block, so that they go and come together.
    mAdditiveAmounts.reset(new uint32_t[count + 2 * size_t(std::max(mHeight, 0)) + 1]);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = paletted ? mPalette[mIndices[i]] : pixels[i];
        const uint32_t a = p >> 24;
        mAdditiveAmounts[i] = ((((p >> 16) & 0xFF) * a >> 8) << 16) | ((((p >> 8) & 0xFF) * a >> 8) << 8) |
                              ((p & 0xFF) * a >> 8);
    }
    uint32_t* spans = mAdditiveAmounts.get() + count;
    for (int y = 0; y < mHeight; ++y) {
        const uint32_t* row = mAdditiveAmounts.get() + size_t(y) * size_t(mWidth);
        // Only the ends are trimmed: amounts 0 0 5 0 7 0 give the span 2 to 5, with the inner zero
        // kept. An empty row of six gives 6 and 6.
        uint32_t first = 0, end = uint32_t(mWidth);
        while (first < end && row[first] == 0) ++first;
        while (end > first && row[end - 1] == 0) --end;
        spans[2 * y] = first;
        spans[2 * y + 1] = end;
    }
    return mAdditiveAmounts.get();
}

const uint32_t* MemoryImage::GetAdditiveSpans() { return GetAdditiveAmounts() + PixelCount(*this); }

// With 3D active and no textures yet, nothing is released and only mDropPixels records the wish,
// for ApplyDeferredOptions to act on later.
void MemoryImage::DropPixelsKeepDisplayCopy() {
    mDropPixels = true;
    const bool threeD = mHost && mHost->Is3DActive();
    if (!threeD) {
        if (mPixels || mIndices) {
            // Without a display there is no copy to keep the picture in: keep the pixels.
            NativeDisplay* display = mHost ? mHost->GetDisplay() : nullptr;
            if (display && GetDisplayFormatPixels(display)) mPixels.reset();
        }
    } else if (mTextureSet) {
        mPixels.reset();
    }
    if (mTextureSet) {
        mIndices.reset();
        mPalette.reset();
        // A display palette means nothing without the indices; the textures hold the picture.
        if (mDisplayCopyIsPalette) mDisplayCopy.reset();
    }
}

void MemoryImage::FreeSoftwareCaches() {
    // Must come first: the display copy about to be dropped may be all there is to rebuild the
    // pixels from.
    RebuildPixelsIfNothingHeld();
    FreeRenderCaches();
}

void MemoryImage::FreeDisplayCaches() {
    RebuildPixelsIfNothingHeld();
    // The alpha runs stay, as they do not depend on the display's format.
    mDisplayCopy.reset();
    mAdditiveRuns.reset();
    mAdditiveAmounts.reset();
}

void MemoryImage::ReleaseTexture() {
    if (mHost) mHost->DropImageFromDisplay(this);
}

void MemoryImage::FreeAllCaches() {
    // Before the textures are released, because rebuilding the pixels may need to read them back.
    FreeSoftwareCaches();
    ReleaseTexture();
}

void MemoryImage::ApplyDeferredOptions() {
    // The palette comes first, while exact pixels may still be there; from a display copy it would
    // get rounded colours.
    if (mPalettize) ConvertToPalette();
    if (mDropPixels) DropPixelsKeepDisplayCopy();
}

void MemoryImage::ClearPixels() {
    // With nothing to make its pixels from, the buffer GetPixels makes is already clear.
    const bool madeClear = !mPixels && !mIndices && !mDisplayCopy && !mTextureSet;
    uint32_t* pixels = GetPixels();
    if (!pixels) return;
    if (!madeClear) std::fill(pixels, pixels + PixelCount(*this), 0u);
    NotePixelsChanged();
}

void MemoryImage::SetPixels(const uint32_t* source, int width, int height, bool analyse) {
    // The old buffer is freed before the copy, so source must not point into this image's own
    // pixels.
    mPixels.reset();
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
    AllocatePixelBuffer();
    if (source) std::copy(source, source + PixelCount(*this), mPixels.get());
    ReplacePixels(std::move(mPixels), mWidth, mHeight, analyse);
}

void MemoryImage::TakePixels(ImageLib::Image& decoded, bool analyse) {
    // Read before the decoded picture's size is set to zero below.
    const size_t count = decoded.PixelCount();
    std::unique_ptr<uint32_t[]> pixels = std::move(decoded.bits);
    if (pixels) pixels[count] = kSentinel;  // the decoder's spare word
    // A picture without a buffer makes this image 0 by 0, whatever size it claims.
    const int width = pixels ? decoded.width : 0;
    const int height = pixels ? decoded.height : 0;
    decoded.width = 0;
    decoded.height = 0;
    ReplacePixels(std::move(pixels), width, height, analyse);
}

// The buffer must hold one word more than width * height, since the copy constructor copies the
// sentinel too. The size is set before the analysis, which scans by it.
void MemoryImage::ReplacePixels(std::unique_ptr<uint32_t[]> pixels, int width, int height, bool analyse) {
    mIndices.reset();
    mPalette.reset();
    mPixels = std::move(pixels);
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
    NotePixelsChanged();
    if (analyse) AnalyseAlpha();
}

// No buffer is made here; GetPixels does that on first use.
void MemoryImage::Allocate(int width, int height) {
    // A palette image drops its old indices and palette too: they describe the old size.
    mPixels.reset();
    mIndices.reset();
    mPalette.reset();
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
    // Blit reads a destination's flags without analysing it, so both are set to make it take the
    // general path rather than the one for opaque destinations.
    mHasTransparent = true;
    mHasTranslucent = true;
    NotePixelsChanged();
}

void MemoryImage::SetAlphaFlags(bool hasTransparent, bool hasTranslucent) {
    mHasTransparent = hasTransparent;
    mHasTranslucent = hasTranslucent;
    // Stops later analysis for good. Blit also no longer takes the flags as proof that a source's
    // rows are opaque.
    mAlphaFlagsExplicit = true;
}

void MemoryImage::SetVolatile(bool on) { mVolatile = on; }

bool MemoryImage::ConvertToPalette() {
    // Must precede the conversion: unused palette entries are zero, and a later scan of the
    // palette would take them for clear pixels.
    AnalyseAlpha();
    if (mPalette) return true;
    const uint32_t* pixels = GetPixels();
    if (!pixels) return false;
    const size_t count = PixelCount(*this);
    std::unique_ptr<uint8_t[]> indices(new uint8_t[std::max<size_t>(count, 1)]);
    std::unique_ptr<uint32_t[]> palette(new uint32_t[256]());
    std::vector<std::pair<uint32_t, uint8_t>> seen;  // sorted by colour
    seen.reserve(256);
    int used = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t c = pixels[i];
        // The list is sorted by colour for the search, while palette slots follow first
        // appearance: red, blue, red gives indices 0, 1, 0.
        auto at = std::lower_bound(seen.begin(), seen.end(), c,
                                   [](const auto& e, uint32_t v) { return e.first < v; });
        if (at != seen.end() && at->first == c) {
            indices[i] = at->second;
            continue;
        }
        // A 257th colour ends the attempt before any member is replaced. Clearing mPalettize keeps
        // ApplyDeferredOptions from trying again.
        if (used == 256) {
            mPalettize = false;
            return false;
        }
        seen.insert(at, {c, uint8_t(used)});
        palette[used] = c;
        indices[i] = uint8_t(used);
        ++used;
    }
    mIndices = std::move(indices);
    mPalette = std::move(palette);
    mPixels.reset();
    // It held one word per pixel, while a palette image needs a display palette. The run caches
    // stay valid, as the picture itself is the same.
    mDisplayCopy.reset();
    mPalettize = true;
    return true;
}

int MemoryImage::RasterFormat() const {
    // Flags found by a scan do not count: only a caller that declared the image opaque through
    // SetAlphaFlags(false, false) gets the format without alpha.
    return (mAlphaFlagsExplicit && !mHasTransparent && !mHasTranslucent) ? PIXFMT_888 : PIXFMT_8888;
}

}  // namespace Plinth
