#pragma once
// The surface blitters' blends written one pixel at a time over any field layout, with no run,
// row or layout shortcut: the yardstick their fast paths must match bit for bit. Words are the
// source's display words (premultiplied, alpha in the top byte) and the surface's pixels.
#include <algorithm>
#include <cstdint>

#include "engine/graphics/Color.h"

namespace surfaceref {

struct Layout {
    uint32_t m[3];  // red, green, blue masks
    bool sixteen;
    int Shift(int i) const { return __builtin_ctz(m[i]); }
    int Bits(int i) const { return __builtin_popcount(m[i]); }
    uint32_t Max(int i) const { return (1u << Bits(i)) - 1; }
};

struct Tint {
    bool white;
    uint32_t A, C[3];
    explicit Tint(const Plinth::Color& c)
        : white(c == Plinth::Color::White), A(uint32_t(std::clamp(c.mAlpha, 0, 255))) {
        const int v[3] = {c.mRed, c.mGreen, c.mBlue};
        for (int i = 0; i < 3; ++i) C[i] = uint32_t(std::clamp(v[i], 0, 255)) * A / 255;
    }
};

inline uint32_t Field(const Layout& l, int i, uint32_t w) { return (w & l.m[i]) >> l.Shift(i); }

inline uint32_t Narrow(const Layout& l, uint32_t w) { return l.sixteen ? (w & 0xFFFF) : w; }

// Premultiplied source over.
inline uint32_t Over(const Layout& l, uint32_t s, uint32_t d) {
    uint32_t out = s;
    for (int i = 0; i < 3; ++i) out += (((d & l.m[i]) * (256 - (s >> 24))) >> 8) & l.m[i];
    return Narrow(l, out);
}

inline uint32_t TintedOver(const Layout& l, uint32_t s, uint32_t d, const Tint& t) {
    const uint64_t k = 256 - (s >> 24) * t.A / 255;
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i)
        out += uint32_t((((d & l.m[i]) * k + uint64_t(s & l.m[i]) * t.C[i]) >> 8) & l.m[i]);
    return out;
}

// Saturating per field; the top byte is left clear.
inline uint32_t Add(const Layout& l, uint32_t s, uint32_t d, const Tint& t) {
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        const uint32_t add = t.white ? Field(l, i, s) : t.C[i] * Field(l, i, s) / 256;
        out |= std::min(Field(l, i, d) + add, l.Max(i)) << l.Shift(i);
    }
    return out;
}

// A blit's pixel: clear pixels leave the destination, opaque ones under no tint land as they are,
// opaque ones under an opaque tint take the tint alone, the rest blend.
inline uint32_t Normal(const Layout& l, uint32_t s, uint32_t d, const Tint& t) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    if (t.white) return a == 255 ? Narrow(l, s) : Over(l, s, d);
    if (a < 255 || t.A < 255) return TintedOver(l, s, d, t);
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) out += ((t.C[i] * (s & l.m[i])) >> 8) & l.m[i];
    return out;
}

// An additive blit's pixel: a source without colour leaves the destination.
inline uint32_t Additive(const Layout& l, uint32_t s, uint32_t d, const Tint& t) {
    return (s & 0xFFFFFF) == 0 ? d : Add(l, s, d, t);
}

// A quick stretch's pixel: any alpha blends (white), a tint blends where it leaves some alpha;
// additive draws every word but zero.
inline uint32_t Stretched(const Layout& l, int mode, uint32_t s, uint32_t d, const Tint& t) {
    if (mode == 1) return s == 0 ? d : Add(l, s, d, t);
    if (t.white) return (s >> 24) ? Over(l, s, d) : d;
    return (s >> 24) * t.A / 255 >= 1 ? TintedOver(l, s, d, t) : d;
}

}  // namespace surfaceref
