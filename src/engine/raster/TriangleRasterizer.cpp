// The strip entry and the triangle clipper.
#include "engine/raster/TriangleRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/raster/Rasterizer.h"

namespace Plinth {

// Holds the vertices that clipping creates. The polygon lists point into it, so a clip result
// stays valid only until the next ClipTriangle on the same thread. A convex polygon crosses a line
// on at most two edges, so the four stages take at most eight entries.
thread_local ClipVertex gClipVertexPool[kClipListSize];
// Only ClipTriangle resets this; the stages just advance it, so a stage called on its own carries
// on after the vertices already made.
thread_local unsigned gClipVertexPoolUsed = 0;

namespace {

// Interpolates from the outside vertex a toward the inside vertex b. Differences are taken in
// double so that far-off (but finite) vertices cannot overflow to infinity and poison the result.
void Interpolate(const ClipVertex& a, const ClipVertex& b, ClipVertex& out, double t) {
    out.x = static_cast<float>(a.x + (double{b.x} - a.x) * t);
    out.y = static_cast<float>(a.y + (double{b.y} - a.y) * t);
    out.u = static_cast<float>(a.u + (double{b.u} - a.u) * t);
    out.v = static_cast<float>(a.v + (double{b.v} - a.v) * t);
    uint32_t color = 0;
    // Each channel is blended apart so that none carries into its neighbour. With t in 0..1 the
    // result stays between the two ends and fits its byte: 255 toward 0 at t = 0.25 gives 191.25,
    // cut to 191.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const double ca = (a.color >> shift) & 0xFF;
        const double cb = (b.color >> shift) & 0xFF;
        color |= static_cast<uint32_t>(static_cast<int>(ca + (cb - ca) * t)) << shift;
    }
    out.color = color;
}

// Both ends of a crossing edge lie on either side of the line, so the divisor is never zero.
double Crossing(float line, float from, float to) {
    return std::clamp((double{line} - from) / (double{to} - from), 0.0, 1.0);
}

// Walks the closed polygon once, passing inside vertices on by pointer and adding a new one
// wherever an edge changes side. Both lists end in null and must be different arrays. The outside
// tests are strict, so a vertex on the line is kept, and an outside neighbour then adds a second
// vertex at the same place.
template <typename Outside, typename Intersect>
unsigned ClipStage(const ClipVertex** out, const ClipVertex* const* in, Outside outside,
                   Intersect intersect) {
    unsigned n = 0;
    if (in[0]) {
        for (const ClipVertex* const* p = in; *p; ++p) {
            const ClipVertex* cur = *p;
            // At the terminator the walk wraps to the first vertex, which closes the polygon.
            const ClipVertex* next = p[1] ? p[1] : in[0];
            const bool curOut = outside(*cur);
            const bool nextOut = outside(*next);
            if (!curOut) out[n++] = cur;
            if (curOut != nextOut) {
                ClipVertex& made = gClipVertexPool[gClipVertexPoolUsed++];
                // The outside end goes first whichever way the edge is walked. Neighbouring
                // triangles walk a shared edge in opposite directions, and this order gives both
                // the same rounded crossing.
                if (curOut) {
                    intersect(*cur, *next, made);
                } else {
                    intersect(*next, *cur, made);
                }
                out[n++] = &made;
            }
        }
    }
    out[n] = nullptr;
    return n;
}

}  // namespace

void IntersectVerticalLine(const ClipVertex& a, const ClipVertex& b, ClipVertex& out, float x) {
    Interpolate(a, b, out, Crossing(x, a.x, b.x));
    // On the line exactly: rounding must not leave a created vertex outside the clip.
    out.x = x;
}

void IntersectHorizontalLine(const ClipVertex& a, const ClipVertex& b, ClipVertex& out, float y) {
    Interpolate(a, b, out, Crossing(y, a.y, b.y));
    out.y = y;
}

unsigned ClipPolygonLeft(const ClipVertex** out, const ClipVertex* const* in, float x) {
    return ClipStage(
        out, in, [x](const ClipVertex& v) { return v.x < x; },
        [x](const ClipVertex& a, const ClipVertex& b, ClipVertex& o) { IntersectVerticalLine(a, b, o, x); });
}

unsigned ClipPolygonRight(const ClipVertex** out, const ClipVertex* const* in, float x) {
    return ClipStage(
        out, in, [x](const ClipVertex& v) { return v.x > x; },
        [x](const ClipVertex& a, const ClipVertex& b, ClipVertex& o) { IntersectVerticalLine(a, b, o, x); });
}

unsigned ClipPolygonTop(const ClipVertex** out, const ClipVertex* const* in, float y) {
    return ClipStage(
        out, in, [y](const ClipVertex& v) { return v.y < y; },
        [y](const ClipVertex& a, const ClipVertex& b, ClipVertex& o) {
            IntersectHorizontalLine(a, b, o, y);
        });
}

unsigned ClipPolygonBottom(const ClipVertex** out, const ClipVertex* const* in, float y) {
    return ClipStage(
        out, in, [y](const ClipVertex& v) { return v.y > y; },
        [y](const ClipVertex& a, const ClipVertex& b, ClipVertex& o) {
            IntersectHorizontalLine(a, b, o, y);
        });
}

// The stages alternate between scratch and out, so the fourth one lands in out. From three or more
// vertices a stage leaves either none or at least three, so the result is zero or a drawable
// polygon.
unsigned ClipTriangle(const ClipVertex* a, const ClipVertex* b, const ClipVertex* c, const ClipVertex** out,
                      float left, float right, float top, float bottom) {
    // Reset once per triangle and not per stage, because later lists still point at vertices made
    // by earlier stages.
    gClipVertexPoolUsed = 0;
    const ClipVertex* input[4] = {a, b, c, nullptr};
    const ClipVertex* scratch[kClipListSize];
    if (ClipPolygonLeft(scratch, input, left) >= 3 && ClipPolygonRight(out, scratch, right) >= 3 &&
        ClipPolygonTop(scratch, out, top) >= 3)
        return ClipPolygonBottom(out, scratch, bottom);
    // If the top stage rejects the triangle, out still holds the right stage's list, so it is
    // emptied here.
    out[0] = nullptr;
    return 0;
}

// ---- strip entry ----

namespace {

// Positions are kept within +-16383 pixels so that every 16.16 difference fits in 32 bits.
constexpr int64_t kCoordinateLimit = 16383;

// Casting NaN or an out-of-range float to an integer is undefined, so NaN becomes 0 and the rest
// saturates. The argument is already scaled by 65536.
int32_t ToFixed(float f) {
    if (f != f) return 0;
    if (!(f > -2147483648.0f)) return std::numeric_limits<int32_t>::min();
    if (!(f < 2147483648.0f)) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(f);
}

// The negated comparisons send NaN to lo.
float ClampTo(float f, float lo, float hi) {
    if (!(f >= lo)) return lo;
    if (!(f <= hi)) return hi;
    return f;
}

bool Finite(const ClipVertex& v, bool textured) {
    return std::isfinite(v.x) && std::isfinite(v.y) &&
           (!textured || (std::isfinite(v.u) && std::isfinite(v.v)));
}

}  // namespace

// The 8888 group is 0, so callers must test for a negative result, not for zero.
int FillerGroupForFormat(int format) {
    switch (format) {
        case RASTER_FORMAT_8888: return FILLER_GROUP_8888;
        case RASTER_FORMAT_888: return FILLER_GROUP_888;
        case RASTER_FORMAT_565: return FILLER_GROUP_565;
        case RASTER_FORMAT_555: return FILLER_GROUP_555;
        default: return -1;
    }
}

int FillerBitsFor(const RasterTexture* texture, const RasterTint& tint, bool smooth, bool vertexColors) {
    int bits = 0;
    // A full white tint skips modulation, which is not quite neutral: 255 * 255 >> 8 is 254.
    if (tint.red != 255 || tint.green != 255 || tint.blue != 255 || tint.alpha != 255)
        bits |= FILLER_MODULATE;
    if (texture) {
        bits |= FILLER_TEXTURED;
        // Bilinear filtering mixes in the transparent texels beyond the edges, so it always blends.
        if (texture->translucentPixels || texture->transparentPixels || smooth) bits |= FILLER_BLEND;
    }
    if (smooth) bits |= FILLER_SMOOTH;
    if (vertexColors) bits |= FILLER_VERTEX_COLORS;
    return bits;
}

void RasterizeStrip(const ClipVertex* vertices, int count, const RasterTexture* texture,
                    const RasterTint& tint, const RasterRect& clip, void* pixels, int pitch, int format,
                    bool smooth, bool vertexColors) {
    if (count < 3 || !vertices) return;
    // Never write pixels of one size into a buffer of another.
    const int group = FillerGroupForFormat(format);
    if (group < 0) return;

    FillerTexture filler_texture{};
    float texture_width = 0.0f;
    float texture_height = 0.0f;
    if (texture) {
        // Multiplied in 64 bits, since 65536 * 65536 would overflow an int before the limit check.
        const int64_t texels = int64_t{texture->width} * texture->height;
        if (!texture->pixels || texture->width <= 0 || texture->height <= 0 ||
            texels > std::numeric_limits<int>::max())
            return;
        filler_texture = FillerTexture{texture->pixels, texture->width, static_cast<int>(texels)};
        texture_width = static_cast<float>(texture->width);
        texture_height = static_cast<float>(texture->height);
    }

    // Inclusive clip lines.
    const int64_t left = std::max<int64_t>(clip.x, -kCoordinateLimit);
    const int64_t top = std::max<int64_t>(clip.y, -kCoordinateLimit);
    const int64_t right = std::min<int64_t>(int64_t{clip.x} + clip.width - 1, kCoordinateLimit);
    const int64_t bottom = std::min<int64_t>(int64_t{clip.y} + clip.height - 1, kCoordinateLimit);
    // A zero width or height puts right or bottom one below its partner and ends here.
    if (left > right || top > bottom) return;
    const float fl = static_cast<float>(left), fr = static_cast<float>(right);
    const float ft = static_cast<float>(top), fb = static_cast<float>(bottom);

    const FillerColor color{tint.alpha, tint.red, tint.green, tint.blue};
    // Group and feature bits do not overlap, so the index stays within 0..127: a smooth, untinted
    // 565 texture without vertex colours gives 0x40 | 16 | 8 | 1 = 0x59.
    const int index = group | FillerBitsFor(texture, tint, smooth, vertexColors);

    const ClipVertex* polygon[kClipListSize];
    FillerVertex fv[kClipListSize];
    for (int t = 0; t + 2 < count; ++t) {
        const ClipVertex* a = &vertices[t];
        // Odd triangles swap their last two corners to keep the strip's winding: 0 1 2, then 1 3
        // 2.
        const ClipVertex* b = &vertices[t + ((t & 1) ? 2 : 1)];
        const ClipVertex* c = &vertices[t + ((t & 1) ? 1 : 2)];
        // Skips only this triangle; later ones that avoid the bad vertex are still drawn.
        if (!Finite(*a, texture) || !Finite(*b, texture) || !Finite(*c, texture)) continue;
        const unsigned n = ClipTriangle(a, b, c, polygon, fl, fr, ft, fb);
        if (n < 3) continue;
        for (unsigned i = 0; i < n; ++i) {
            const ClipVertex& p = *polygon[i];
            FillerVertex& f = fv[i];
            // The largest difference is 2 * 16383 * 65536 = 2147352576, just inside 32 bits.
            f.x = static_cast<int32_t>(ClampTo(p.x, fl, fr) * 65536.0f);
            f.y = static_cast<int32_t>(ClampTo(p.y, ft, fb) * 65536.0f);
            // Fields the chosen filler does not read are zeroed rather than left undefined.
            f.u = texture ? ToFixed(texture_width * p.u * 65536.0f) : 0;
            f.v = texture ? ToFixed(texture_height * p.v * 65536.0f) : 0;
            const uint32_t col = vertexColors ? p.color : 0u;
            // Each channel moves to bits 16..23: 0x80FF4020 gives a 0x800000, r 0xFF0000, g
            // 0x400000 and b 0x200000.
            f.a = static_cast<int32_t>((col >> 8) & 0xFF0000);
            f.r = static_cast<int32_t>(col & 0xFF0000);
            f.g = static_cast<int32_t>((col & 0xFF00) << 8);
            f.b = static_cast<int32_t>((col & 0xFF) << 16);
        }
        if (SpanFiller filler = gSpanFillerTable[index]) filler(fv, pixels, pitch, &filler_texture, &color);
        // Draws the rest as a fan around fv[0]: five vertices give 0 1 2, 0 2 3 and 0 3 4. Slots 1
        // and 2 are reused, so fv[1] must be set first: at k = 3 it takes the old fv[2].
        for (unsigned k = 3; k < n; ++k) {
            fv[1] = fv[k - 1];
            fv[2] = fv[k];
            if (SpanFiller filler = gSpanFillerTable[index])
                filler(fv, pixels, pitch, &filler_texture, &color);
        }
    }
}

}  // namespace Plinth
