#pragma once
#include <algorithm>
#include <cstdint>

#include "engine/graphics/Rect.h"

namespace Plinth {

// A plain blit of the source rectangle `s` placed at (x, y), cut to a source of sourceWidth x
// sourceHeight and a destination of destWidth x destHeight: false when nothing is left, else `s`
// is what is drawn and (x, y) where it lands. Inline because it runs once a sprite; edges are
// found in 64 bits, so a placement near the ends of the int range does not overflow.
inline bool ClipBlit(int destWidth, int destHeight, int sourceWidth, int sourceHeight, int& x, int& y,
                     Rect& s) {
    // One axis: source [from, from + size) landing at `at`.
    auto axis = [](int& at, int& from, int& size, int sourceSize, int destSize) {
        const int64_t first = std::max<int64_t>(from, 0);
        const int64_t end = std::min<int64_t>(int64_t(from) + size, sourceSize);
        const int64_t landFirst = int64_t(at) + (first - from), landEnd = int64_t(at) + (end - from);
        const int64_t cutFirst = std::max<int64_t>(landFirst, 0);
        const int64_t cutEnd = std::min<int64_t>(landEnd, destSize);
        if (cutEnd <= cutFirst) return false;
        from = int(first + (cutFirst - landFirst));
        size = int(cutEnd - cutFirst);
        at = int(cutFirst);
        return true;
    };
    return axis(x, s.mX, s.mWidth, sourceWidth, destWidth) &&
           axis(y, s.mY, s.mHeight, sourceHeight, destHeight);
}

}  // namespace Plinth
