#include "engine/graphics/Rect.h"

#include <algorithm>

namespace Plinth {

namespace {

template <class R>
R Intersect(const R& a, const R& b) {
    auto left = std::max(a.mX, b.mX);
    auto top = std::max(a.mY, b.mY);
    auto width = std::min(a.mX + a.mWidth, b.mX + b.mWidth) - left;
    auto height = std::min(a.mY + a.mHeight, b.mY + b.mHeight) - top;
    if (width < 0 || height < 0) return R();
    return R(left, top, width, height);
}

}  // namespace

Rect Rect::Intersection(const Rect& other) const { return Intersect(*this, other); }
RectD RectD::Intersection(const RectD& other) const { return Intersect(*this, other); }

}  // namespace Plinth
