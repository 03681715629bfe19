/*
 * Supplies the default behaviour of a picture and the timing of its cel animation. Outlines and
 * spans are broken down into FillRect calls, so a subclass that implements FillRect gets both,
 * while the remaining drawing operations do nothing here. An image owns its animation: copies get
 * their own, and the destructor deletes it.
 */
#include "engine/graphics/Image.h"

#include <algorithm>
#include <cstdint>

namespace Plinth {

Image::Image(const Image& other)
    : mWidth(other.mWidth),
      mHeight(other.mHeight),
      mCelRows(other.mCelRows),
      mCelColumns(other.mCelColumns),
      mAnimation(other.mAnimation ? new CelAnimation(*other.mAnimation) : nullptr) {}

Image::~Image() { delete mAnimation; }

// The copy is made before the old animation is deleted, so passing the image itself is harmless.
// Width and height are not touched.
void Image::CopyCelLayoutFrom(const Image& other) {
    mCelRows = other.mCelRows;
    mCelColumns = other.mCelColumns;
    CelAnimation* copy = other.mAnimation ? new CelAnimation(*other.mAnimation) : nullptr;
    delete mAnimation;
    mAnimation = copy;
}

// Settles the frame count first, since the delays are sized by it, then fills in the delays and
// sums them.
void CelAnimation::Prepare(int cels, int beginDelay, int endDelay) {
    CelAnimation& a = *this;
    a.mFrameCount = std::max(cels, 1);
    if (a.mFrameDelay < 1) a.mFrameDelay = 1;
    if (a.mKind == CelAnimation::PingPong && a.mFrameCount > 1) {
        a.mFrameMap.clear();
        // Goes up through the cels and back without repeating either end: 4 cels give 0, 1, 2, 3,
        // 2, 1, which is 6 frames.
        for (int i = 0; i < cels; ++i) a.mFrameMap.push_back(i);
        for (int i = cels - 2; i >= 1; --i) a.mFrameMap.push_back(i);
    }
    // A map given beforehand also decides the count, so frames can outnumber cels.
    if (!a.mFrameMap.empty()) a.mFrameCount = int(a.mFrameMap.size());
    if (beginDelay > 0) {
        // Zeros added here and below mean "not set" and are replaced by the common delay before
        // summing.
        if (a.mPerFrameDelay.empty()) a.mPerFrameDelay.resize(1, 0);
        a.mPerFrameDelay[0] = beginDelay;
    }
    if (endDelay > 0) {
        if (int(a.mPerFrameDelay.size()) < a.mFrameCount) a.mPerFrameDelay.resize(a.mFrameCount, 0);
        a.mPerFrameDelay[a.mFrameCount - 1] = endDelay;
    }
    // Delays come from files: the total is summed wide and saturates rather than wrapping.
    int64_t total = 0;
    if (a.mPerFrameDelay.empty()) {
        total = int64_t{a.mFrameCount} * a.mFrameDelay;
    } else {
        // Brings the list to exactly one entry per frame, dropping extras. Four frames with a
        // common delay of 10 and a begin delay of 50 become 50, 10, 10, 10, a total of 80.
        a.mPerFrameDelay.resize(a.mFrameCount, 0);
        for (int& d : a.mPerFrameDelay) {
            if (d < 1) d = a.mFrameDelay;
            total += d;
        }
    }
    a.mTotalTime = static_cast<int>(std::min<int64_t>(total, INT32_MAX));
}

// The base fills nothing and says so with false.
bool Image::FillPolygonAccelerated(const IntPoint*, int, const Rect&, const Color&, int, int, int) {
    return false;
}

void Image::FillRect(const Rect&, const Color&, int) {}

// Covers w + 1 by h + 1 pixels, each corner painted once. There is no clip here, so the caller
// must make sure the outline fits, as Graphics::DrawRect does.
void Image::DrawRectOutline(const Rect& r, const Color& color, int mode) {
    FillRect(Rect(r.mX, r.mY, r.mWidth + 1, 1), color, mode);
    FillRect(Rect(r.mX, r.mY + r.mHeight, r.mWidth + 1, 1), color, mode);
    FillRect(Rect(r.mX, r.mY + 1, 1, r.mHeight - 1), color, mode);
    FillRect(Rect(r.mX + r.mWidth, r.mY + 1, 1, r.mHeight - 1), color, mode);
}

void Image::ClearRect(const Rect&) {}
void Image::DrawLine(double, double, double, double, const Color&, int) {}

void Image::FillSpans(const Span* spans, int count, const Color& color, int mode) {
    for (int i = 0; i < count; ++i) FillRect(Rect(spans[i].x, spans[i].y, spans[i].width, 1), color, mode);
}

// Blit and BlitMirrored have no clip parameter, so their source rectangle must arrive already cut.
void Image::Blit(Image*, int, int, const Rect&, const Color&, int) {}
void Image::BlitF(Image*, float, float, const Rect&, const Rect&, const Color&, int) {}
void Image::BlitRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int, double, float,
                        float) {}
void Image::BlitStretched(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}
void Image::BlitMatrix(Image*, float, float, const Matrix3x3&, const Rect&, const Color&, int, const Rect&,
                       bool) {}
void Image::BlitTriangles(Image*, const TriVertexTriangle*, int, const Rect&, const Color&, int, float, float,
                          bool) {}
void Image::BlitMirrored(Image*, int, int, const Rect&, const Color&, int) {}
void Image::BlitStretchedMirrored(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

}  // namespace Plinth
