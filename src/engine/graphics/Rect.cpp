#include "engine/graphics/Rect.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Plinth {

namespace {

// Edges are found in a wider type: a rectangle near the ends of the int range (a pen moved far
// off the image) must not overflow on its far edge.
template <class R, class Wide>
R Intersect(const R& a, const R& b) {
    const Wide left = std::max<Wide>(a.mX, b.mX);
    const Wide top = std::max<Wide>(a.mY, b.mY);
    const Wide width = std::min(Wide(a.mX) + a.mWidth, Wide(b.mX) + b.mWidth) - left;
    const Wide height = std::min(Wide(a.mY) + a.mHeight, Wide(b.mY) + b.mHeight) - top;
    if (width < 0 || height < 0) return R();
    using Field = decltype(a.mWidth);
    return R(Field(left), Field(top), Field(std::min<Wide>(width, std::numeric_limits<Field>::max())),
             Field(std::min<Wide>(height, std::numeric_limits<Field>::max())));
}

}  // namespace

Rect Rect::Intersection(const Rect& other) const { return Intersect<Rect, int64_t>(*this, other); }
Rect Rect::Union(const Rect& other) const {
    if (IsEmpty()) return other;
    if (other.IsEmpty()) return *this;
    const int left = std::min(mX, other.mX), top = std::min(mY, other.mY);
    const int right = std::max(mX + mWidth, other.mX + other.mWidth);
    const int bottom = std::max(mY + mHeight, other.mY + other.mHeight);
    return Rect(left, top, right - left, bottom - top);
}

RectD RectD::Intersection(const RectD& other) const { return Intersect<RectD, double>(*this, other); }

}  // namespace Plinth
