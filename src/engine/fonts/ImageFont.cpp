/*
 * Turns the layers of a shared font description into active layers fitted to one font's point
 * size, scale and tags, and measures and draws text from them. Changing size, scale or tags only
 * marks the active layers stale; the next measuring or drawing call rebuilds them. Drawing queues
 * a record per character and active layer into 256 order buckets, then paints bucket by bucket, so
 * overlap follows the order numbers before the text. That queue is shared by the whole program and
 * stays locked for the length of a draw.
 */
#include "engine/fonts/ImageFont.h"

#include <algorithm>
#include <cmath>

#include "engine/fonts/FontHost.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/util/CriticalSection.h"
#include "engine/util/Strings.h"

namespace Plinth {

namespace {

// One glyph to paint, linked to the next in its bucket. The image is borrowed from an active
// layer, so a record has meaning only during the draw that filled it.
struct GlyphRecord {
    MemoryImage* image = nullptr;
    int x = 0;
    int y = 0;
    Rect source;
    int drawMode = -1;
    Color color{0, 0, 0, 255};
    GlyphRecord* next = nullptr;
};

// One queue for the whole program, reused by every draw so that drawing text allocates nothing.
struct GlyphQueue {
    CriticalSection lock;
    GlyphRecord records[ImageFont::kGlyphQueueSize];
    // The tails let a glyph be appended without walking its bucket, and keep glyphs of equal order
    // in the sequence they were queued.
    GlyphRecord* heads[256] = {};
    GlyphRecord* tails[256] = {};
};

// A local static is built on the first call, so this works even when another static initialiser
// asks for the queue first.
GlyphQueue& TheGlyphQueue() {
    static GlyphQueue queue;
    return queue;
}

// Made during static initialisation, before any thread can draw.
[[maybe_unused]] GlyphQueue& sQueueAtStart = TheGlyphQueue();

// Values come from description files, so sums are formed in double and brought back into range.
int ClampToInt(double value) { return int(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0)); }
// Cuts toward zero: factor 0.5 gives 3 for 7 and -3 for -7.
int Scaled(double factor, double value) { return ClampToInt(factor * value); }

}  // namespace

// A borrowed image stays shared, but an owned one needs a second copy, or both destructors would
// delete the same image.
ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other, FontHost* host)
    : mLayer(other.mLayer), mImage(other.mImage), mOwnsImage(other.mOwnsImage) {
    std::copy(std::begin(other.mGlyphRects), std::end(other.mGlyphRects), mGlyphRects);
    if (!mOwnsImage || !mImage) return;
    if (!host) {
        mImage = new MemoryImage(*other.mImage);
        return;
    }
    const bool palette = other.mImage->HasPaletteForm();
    mImage = host->DuplicateImage(other.mImage);
    // Scaled glyphs stay in their small palette form.
    if (palette) mImage->ConvertToPalette();
}

ActiveFontLayer::~ActiveFontLayer() {
    if (mOwnsImage) delete mImage;
}

// The count starts at zero, so the font takes its reference before anything else. A failed load
// still leaves a usable object: it has no active layers, measures 0 and draws nothing.
ImageFont::ImageFont(FontHost* host, const std::string& descriptionFile) : mFontData(new FontData) {
    mFontData->AddRef();
    mFontData->Load(host, descriptionFile);
    Init();
}

ImageFont::ImageFont(FontHost* host, MemoryImage* image, const std::string& widthsFile)
    : mFontData(new FontData) {
    // LoadLegacy is given no host, so it is set here; copies of this font later pass it on to
    // duplicate their scaled images.
    mFontData->AddRef();
    mFontData->mHost = host;
    mFontData->LoadLegacy(image, widthsFile);
    Init();
}

// Must follow loading, because the default point size comes from the description.
void ImageFont::Init() {
    mPointSize = mFontData->mDefaultPointSize;
    mScale = 1.0;
    RebuildActiveLayers();
    mActiveLayersValid = true;
}

ImageFont::ImageFont(const ImageFont& other)
    : Font(other),
      mFontData(other.mFontData),
      mPointSize(other.mPointSize),
      mTags(other.mTags),
      mActiveLayersValid(other.mActiveLayersValid),
      mScale(other.mScale) {
    mFontData->AddRef();
    // Stale layers are not worth copying; the clone then builds its own on first use.
    if (mActiveLayersValid)
        for (const auto& layer : other.mActiveLayers)
            mActiveLayers.push_back(std::make_unique<ActiveFontLayer>(*layer, mFontData->mHost));
}

ImageFont::~ImageFont() {
    // The active layers point into the font data, which Release may delete, so they go first.
    mActiveLayers.clear();
    mFontData->Release();
}

Font* ImageFont::Clone() { return new ImageFont(*this); }

// A layer with point size 0 follows the scale alone. Otherwise a layer made for 12 points, used at
// 24 with scale 1.5, gets 1.5 * 24 / 12 = 3.
double ImageFont::LayerFactor(const FontLayerDef& layer) const {
    if (layer.mPointSize == 0) return mScale;
    return mScale * mPointSize / layer.mPointSize;
}

// Both size limits are inclusive, and a maximum of -1 means none. Every required tag must be set
// and no excluded one; tags are compared exactly with mTags, which holds upper case.
bool ImageFont::LayerTakesPart(const FontLayerDef& layer) const {
    if (mPointSize < layer.mMinPointSize) return false;
    if (layer.mMaxPointSize != -1 && mPointSize > layer.mMaxPointSize) return false;
    for (const auto& tag : layer.mRequiredTags)
        if (std::find(mTags.begin(), mTags.end(), tag) == mTags.end()) return false;
    for (const auto& tag : mTags)
        if (std::find(layer.mExcludedTags.begin(), layer.mExcludedTags.end(), tag) !=
            layer.mExcludedTags.end())
            return false;
    return true;
}

void ImageFont::RebuildActiveLayers() {
    if (!mFontData->mLoaded) return;
    mActiveLayers.clear();
    mAscent = mAscentPadding = mHeight = mLineSpacingOffset = 0;
    bool first = true;
    for (FontLayerDef& layer : mFontData->mLayers) {
        if (!LayerTakesPart(layer)) continue;
        auto active = std::make_unique<ActiveFontLayer>();
        active->mLayer = &layer;
        const double f = LayerFactor(layer);
        // Scale and size are tested apart, not through f: scale 2 at 12 points with a layer made
        // for 24 has factor 1 and still gets its own copy.
        if (mScale != 1.0 || (layer.mPointSize != 0 && layer.mPointSize != mPointSize)) {
            int64_t totalWidth = 0, maxHeight = 0;
            for (int i = 0; i < 256; ++i) {
                const Rect& r = layer.mGlyphs[i].mImageRect;
                const int w = std::max(0, Scaled(f, r.mWidth));
                const int h = std::max(0, Scaled(f, r.mHeight));
                // Glyphs stand side by side in one row, each starting where the widths before it
                // end: widths 5 and 8 at factor 2 become 10 and 16, placed at 0 and 10, and the
                // third glyph starts at 26.
                active->mGlyphRects[i] = Rect(int(std::min<int64_t>(totalWidth, INT32_MAX)), 0, w, h);
                totalWidth += w;
                maxHeight = std::max<int64_t>(maxHeight, h);
            }
            // Given to the active layer before its pixels are allocated, so the image is freed
            // even if a later step throws.
            auto* image = new MemoryImage();
            active->mImage = image;
            active->mOwnsImage = true;
            // A description asking for an absurd size gets empty glyphs instead of a huge image.
            if (ImageLib::ImageSizeAllowed(size_t(totalWidth), size_t(maxHeight))) {
                image->Allocate(int(totalWidth), int(maxHeight));
                image->ClearPixels();
                if (MemoryImage* source = layer.mImage.GetImage()) {
                    Graphics g(image);
                    for (int i = 0; i < 256; ++i) {
                        const Rect& cell = active->mGlyphRects[i];
                        if (cell.IsEmpty()) continue;
                        g.DrawImageStretched(source, cell, layer.mGlyphs[i].mImageRect);
                    }
                }
                image->ConvertToPalette();
            } else {
                // Only the pictures vanish: advances come from the layer's own widths, so the text
                // keeps its length.
                for (Rect& r : active->mGlyphRects) r = Rect();
            }
        } else {
            active->mImage = layer.mImage.GetImage();
            for (int i = 0; i < 256; ++i) active->mGlyphRects[i] = layer.mGlyphs[i].mImageRect;
        }
        const int ascent = Scaled(f, layer.mAscent);
        const int height = Scaled(f, layer.mHeight);
        const int padding = Scaled(f, layer.mAscentPadding);
        const int lineOffset = Scaled(f, layer.mLineSpacingOffset);
        // The first layer sets the values outright; starting from 0 would hide negative values in
        // the maxima and hold a positive padding down to 0 in the minimum.
        mAscent = first ? ascent : std::max(mAscent, ascent);
        mHeight = first ? height : std::max(mHeight, height);
        mAscentPadding = first ? padding : std::min(mAscentPadding, padding);
        mLineSpacingOffset = first ? lineOffset : std::max(mLineSpacingOffset, lineOffset);
        first = false;
        mActiveLayers.push_back(std::move(active));
    }
}

void ImageFont::EnsureLayersReady() {
    if (mActiveLayersValid) return;
    RebuildActiveLayers();
    mActiveLayersValid = true;
}

// A previous character of 0 means there is none, so no kerning or spacing applies. Width and
// kerning are cut separately, as in drawing: at factor 1.5 a width of 7 gives 10, kerning -1 plus
// spacing 2 gives 1, together 11. The widest layer counts, and the result is never below 0.
int ImageFont::GlyphWidthAfter(char ch, char previous) {
    EnsureLayersReady();
    // The cast keeps characters above 127 from becoming negative indexes where char is signed.
    const uint8_t c = mFontData->mCharMap[uint8_t(ch)];
    const uint8_t p = previous == 0 ? 0 : mFontData->mCharMap[uint8_t(previous)];
    int best = 0;
    for (const auto& active : mActiveLayers) {
        const FontLayerDef& layer = *active->mLayer;
        const double f = LayerFactor(layer);
        double width = Scaled(f, layer.mGlyphs[c].mWidth);
        if (p != 0) width += Scaled(f, double(layer.mGlyphs[p].mKerning[c]) + layer.mSpacing);
        best = std::max(best, ClampToInt(width));
    }
    return best;
}

int ImageFont::GlyphWidth(char ch) { return GlyphWidthAfter(ch, 0); }

int ImageFont::TextWidth(const std::string& text) {
    double width = 0;
    char previous = 0;
    for (char ch : text) {
        width += GlyphWidthAfter(ch, previous);
        previous = ch;
    }
    return ClampToInt(width);
}

void ImageFont::DrawText(Graphics* g, int x, int y, const std::string& text, const Color& color,
                         const Rect& clip) {
    DrawTextDetailed(g, x, y, text, color, clip, nullptr, nullptr);
}

void ImageFont::DrawTextDetailed(Graphics* g, int x, int y, const std::string& text, const Color& color,
                                 const Rect& clip, std::vector<Rect>* rects, int* width) {
    (void)clip;  // the graphics clips each glyph itself
    GlyphQueue& queue = TheGlyphQueue();
    ScopedLock hold(queue.lock);
    // Resetting the bucket ends is enough, since records are refilled from the first one on.
    std::fill(std::begin(queue.heads), std::end(queue.heads), nullptr);
    std::fill(std::begin(queue.tails), std::end(queue.tails), nullptr);
    if (rects) rects->clear();
    if (!mFontData->mLoaded) {
        if (width) *width = 0;
        return;
    }
    EnsureLayersReady();
    const bool savedTint = g->GetTintImages();
    g->SetTintImages(true);

    int used = 0;
    int pen = x;
    bool full = false;
    for (size_t i = 0; i < text.size() && !full; ++i) {
        const uint8_t c = mFontData->mCharMap[uint8_t(text[i])];
        const uint8_t n = i + 1 < text.size() ? mFontData->mCharMap[uint8_t(text[i + 1])] : 0;
        // All layers place their glyph from the same pen, which then moves by the largest advance
        // and never backwards.
        int nextPen = pen;
        for (const auto& active : mActiveLayers) {
            const FontLayerDef& layer = *active->mLayer;
            const GlyphInfo& glyph = layer.mGlyphs[c];
            const double f = LayerFactor(layer);
            // With f = 1 the products are exact, so one form serves both cases.
            const int gx = ClampToInt(double(pen) + Scaled(f, double(layer.mOffsetX) + glyph.mOffsetX));
            // Offsets push downwards from the ascent line: with y 100, ascent 12, offsets 2 and 1
            // and factor 1, the top is 100 - 9 = 91.
            const int gy =
                ClampToInt(double(y) - Scaled(f, double(layer.mAscent) - glyph.mOffsetY - layer.mOffsetY));
            const int advance = Scaled(f, glyph.mWidth);
            const int kern = n != 0 ? Scaled(f, double(glyph.mKerning[n]) + layer.mSpacing) : 0;
            // Two active layers leave room for 2048 characters. Layers of the current character
            // already queued are still painted, but the pen does not move past it.
            if (used == kGlyphQueueSize) {
                full = true;
                break;
            }
            GlyphRecord& record = queue.records[used++];
            record.image = active->mImage;
            record.x = gx;
            record.y = gy;
            record.source = active->mGlyphRects[c];
            record.drawMode = layer.mDrawMode;
            // The product is cut before the addition: multiplier 128, colour 200 and addend 20
            // give 100 + 20 = 120.
            record.color =
                Color(std::min(255, layer.mColorMult.mRed * color.mRed / 255 + layer.mColorAdd.mRed),
                      std::min(255, layer.mColorMult.mGreen * color.mGreen / 255 + layer.mColorAdd.mGreen),
                      std::min(255, layer.mColorMult.mBlue * color.mBlue / 255 + layer.mColorAdd.mBlue),
                      std::min(255, layer.mColorMult.mAlpha * color.mAlpha / 255 + layer.mColorAdd.mAlpha));
            record.next = nullptr;
            // Order 0 falls in bucket 128; sums below -128 share bucket 0 and those above 127
            // share bucket 255. Low buckets are painted first and so lie beneath.
            const int order = std::clamp(layer.mBaseOrder + glyph.mOrder + 128, 0, 255);
            if (queue.tails[order])
                queue.tails[order]->next = &record;
            else
                queue.heads[order] = &record;
            queue.tails[order] = &record;
            // Added even for a glyph with no picture, so there is one rectangle per queued record,
            // layer by layer within each character.
            if (rects) rects->push_back(Rect(gx, gy, record.source.mWidth, record.source.mHeight));
            nextPen = std::max(nextPen, ClampToInt(double(pen) + advance + kern));
        }
        if (!full) pen = nextPen;
    }
    if (width) *width = ClampToInt(double(pen) - x);

    const Color savedColor = g->GetColor();
    for (int bucket = 0; bucket < 256; ++bucket) {
        for (GlyphRecord* record = queue.heads[bucket]; record; record = record->next) {
            // Restored after each glyph, because a mode of -1 means the caller's mode, not the one
            // the glyph before it used.
            const int savedMode = g->GetDrawMode();
            if (record->drawMode != -1) g->SetDrawMode(record->drawMode);
            g->SetColor(record->color);
            if (record->image && !record->source.IsEmpty())
                g->DrawImageAt(record->image, record->x, record->y, record->source);
            g->SetDrawMode(savedMode);
        }
    }
    g->SetColor(savedColor);
    g->SetTintImages(savedTint);
}

// The rebuild waits for the next use, so several changes cost only one; until then the ascent and
// height keep their old values.
void ImageFont::SetPointSize(int pointSize) {
    mPointSize = pointSize;
    mActiveLayersValid = false;
}

int ImageFont::GetPointSize() { return mPointSize; }

void ImageFont::SetScale(double scale) {
    mScale = scale;
    mActiveLayersValid = false;
}

int ImageFont::GetDefaultPointSize() { return mFontData->mDefaultPointSize; }

bool ImageFont::AddTag(const std::string& tag) {
    if (HasTag(tag)) return false;
    mTags.push_back(UppercaseCopy(tag));
    mActiveLayersValid = false;
    return true;
}

bool ImageFont::RemoveTag(const std::string& tag) {
    auto it = std::find(mTags.begin(), mTags.end(), UppercaseCopy(tag));
    if (it == mTags.end()) return false;
    // One erase is enough, as AddTag refuses duplicates.
    mTags.erase(it);
    mActiveLayersValid = false;
    return true;
}

bool ImageFont::HasTag(const std::string& tag) {
    return std::find(mTags.begin(), mTags.end(), UppercaseCopy(tag)) != mTags.end();
}

std::string ImageFont::GetDefineText(const std::string& name) {
    DataElement* value = mFontData->FindDefine(name);
    return value ? DescParser::DataToString(value) : "";
}

}  // namespace Plinth
