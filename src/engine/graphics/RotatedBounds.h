#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/graphics/Rect.h"

namespace Plinth {

// Where a rotated blit draws in both image kinds: the destination area its turned source
// rectangle covers, and for each row of it the steps whose 16.16 sample point, with the sample's
// right and lower neighbours, lies inside the source image.
class RotatedBounds {
public:
    // The source rectangle turned by `angle` about (centerX, centerY) and placed at (x, y); the area
    // is cut to `clip` and to the destination `dest`.
    RotatedBounds(float x, float y, const Rect& sourceRect, int sourceWidth, int sourceHeight,
                  const Rect& clip, const Rect& dest, double angle, float centerX, float centerY)
        : mX(x), mY(y), mCenterX(centerX), mCenterY(centerY), mCos(std::cos(angle)), mSin(std::sin(angle)) {
        double minX = kFar, minY = kFar, maxX = -kFar, maxY = -kFar;
        const double corners[4][2] = {{0, 0},
                                      {double(sourceRect.mWidth), 0},
                                      {0, double(sourceRect.mHeight)},
                                      {double(sourceRect.mWidth), double(sourceRect.mHeight)}};
        for (auto& k : corners) {
            const double px = k[0] - centerX, py = k[1] - centerY;
            const double X = x + centerX + px * mCos + py * mSin;
            const double Y = y + centerY - px * mSin + py * mCos;
            minX = std::min(minX, X);
            maxX = std::max(maxX, X);
            minY = std::min(minY, Y);
            maxY = std::max(maxY, Y);
        }
        // Far corners are held where a pixel coordinate still fits an int.
        minX = std::max(minX, -kFar);
        minY = std::max(minY, -kFar);
        maxX = std::min(maxX, kFar);
        maxY = std::min(maxY, kFar);
        // The far corner's own pixel belongs to the area: a quarter turn lands a column on it.
        const int left = int(std::floor(minX)), top = int(std::floor(minY));
        mArea = Rect(left, top, int(std::floor(maxX)) + 1 - left, int(std::floor(maxY)) + 1 - top)
                    .Intersection(clip)
                    .Intersection(dest);
        // The margins keep each sample's right and lower neighbours off the far edges too.
        const int loX = std::max(0, -sourceRect.mX), loY = std::max(0, -sourceRect.mY);
        const int hiX = std::min(sourceRect.mWidth, sourceWidth - sourceRect.mX);
        const int hiY = std::min(sourceRect.mHeight, sourceHeight - sourceRect.mY);
        mUMin = int64_t(loX) << 16;
        mUMax = (int64_t(hiX) << 16) - kRightMargin;
        mVMin = int64_t(loY) << 16;
        mVMax = (int64_t(hiY) << 16) - kLowerMargin;
        mDu = int64_t(mCos * 65536);
        mDv = int64_t(mSin * 65536);
    }

    const Rect& Area() const { return mArea; }
    bool Empty() const { return mArea.IsEmpty() || mUMax < mUMin || mVMax < mVMin; }
    int64_t Du() const { return mDu; }
    int64_t Dv() const { return mDv; }

    // The steps [first, last] of row Y (counted from the area's left) that sample inside the
    // source, and the sample point (u, v) of step `first`; false when there are none.
    bool Row(int Y, int64_t& first, int64_t& last, int64_t& u, int64_t& v) const {
        const double dx = mArea.mX - mX - mCenterX, dy = Y - mY - mCenterY;
        const int64_t u0 = int64_t((mCenterX + dx * mCos - dy * mSin) * 65536);
        const int64_t v0 = int64_t((mCenterY + dx * mSin + dy * mCos) * 65536);
        first = 0;
        last = mArea.mWidth - 1;
        LimitSteps(u0, mDu, mUMin, mUMax, first, last);
        LimitSteps(v0, mDv, mVMin, mVMax, first, last);
        u = u0 + first * mDu;
        v = v0 + first * mDv;
        return first <= last;
    }

private:
    static constexpr double kFar = 10000000.0;
    static constexpr int64_t kRightMargin = 0x27FFF, kLowerMargin = 0x17FFF;

    static int64_t FloorDiv(int64_t a, int64_t b) {
        int64_t q = a / b;
        if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
        return q;
    }
    // Narrows [lo, hi] to the steps k for which value + k * step lies in [min, max].
    static void LimitSteps(int64_t value, int64_t step, int64_t min, int64_t max, int64_t& lo, int64_t& hi) {
        if (step == 0) {
            if (value < min || value > max) hi = lo - 1;
            return;
        }
        const int64_t a = step > 0 ? -FloorDiv(value - min, step) : -FloorDiv(max - value, -step);
        const int64_t b = step > 0 ? FloorDiv(max - value, step) : FloorDiv(value - min, -step);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    }

    float mX, mY, mCenterX, mCenterY;
    double mCos, mSin;
    Rect mArea;
    int64_t mUMin = 0, mUMax = 0, mVMin = 0, mVMax = 0, mDu = 0, mDv = 0;
};

}  // namespace Plinth
