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

// A normal blit's pixel: clear pixels leave the destination, opaque ones under no tint land as
// they are, the rest blend.
inline uint32_t Normal(const Layout& l, uint32_t s, uint32_t d, const Tint& t) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    uint32_t out = 0;
    if (t.white) {
        if (a == 255) return l.sixteen ? (s & 0xFFFF) : s;
        out = s;
        for (int i = 0; i < 3; ++i) out += (((d & l.m[i]) * (256 - a)) >> 8) & l.m[i];
    } else if (a == 255 && t.A == 255) {
        for (int i = 0; i < 3; ++i) out += ((t.C[i] * (s & l.m[i])) >> 8) & l.m[i];
    } else {
        const uint64_t k = 256 - a * t.A / 255;
        for (int i = 0; i < 3; ++i)
            out += uint32_t((((d & l.m[i]) * k + uint64_t(s & l.m[i]) * t.C[i]) >> 8) & l.m[i]);
    }
    return l.sixteen ? (out & 0xFFFF) : out;
}

// An additive blit's pixel: a source without colour leaves the destination; sums saturate.
inline uint32_t Additive(const Layout& l, uint32_t s, uint32_t d, const Tint& t) {
    if ((s & 0xFFFFFF) == 0) return d;
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        const uint32_t add = t.white ? Field(l, i, s) : t.C[i] * Field(l, i, s) / 256;
        out |= std::min(Field(l, i, d) + add, l.Max(i)) << l.Shift(i);
    }
    return out;
}

}  // namespace surfaceref
