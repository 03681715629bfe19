#pragma once
#include <cstdint>

#include "engine/graphics/Color.h"

// The per-pixel blends of the software blitters, on 0xAARRGGBB words with straight alpha.
// All divisions truncate; the exact integer forms are what keeps pictures identical.
namespace Plinth::Blend {

inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}
inline uint32_t A(uint32_t p) { return p >> 24; }
inline uint32_t R(uint32_t p) { return (p >> 16) & 0xFF; }
inline uint32_t G(uint32_t p) { return (p >> 8) & 0xFF; }
inline uint32_t B(uint32_t p) { return p & 0xFF; }

// Source over a destination with alpha; s = source alpha, at least 1.
inline uint32_t OverWithAlpha(uint32_t src, uint32_t s, uint32_t dst) {
    const uint32_t d = A(dst);
    const uint32_t n = d + (255 - d) * s / 255;
    const uint32_t w = s * 255 / n;
    const uint32_t iw = 256 - w;
    return Pack(n, (R(src) * w + R(dst) * iw) >> 8, (G(src) * w + G(dst) * iw) >> 8,
                ((B(src) * w) >> 8) + ((B(dst) * iw) >> 8));
}

// Source scaled by a tint, over a destination with alpha. Returns false when nothing shows.
inline bool TintedOver(uint32_t src, const Color& tint, uint32_t& dst) {
    const uint32_t o = uint32_t(tint.mAlpha) * A(src) / 255;
    if (o == 0) return false;
    const uint32_t d = A(dst);
    const uint32_t n = d + (255 - d) * o / 255;
    const uint32_t w = o * 255 / n;
    const uint32_t iw = 256 - w;
    const uint32_t r = (w * R(src) * uint32_t(tint.mRed) + 256 * iw * R(dst)) >> 16;
    const uint32_t g = (w * G(src) * uint32_t(tint.mGreen) + 256 * iw * G(dst)) >> 16;
    const uint32_t b = ((w * B(src) * uint32_t(tint.mBlue)) >> 16) + ((iw * B(dst)) >> 8);
    dst = Pack(n, r, g, b);
    return true;
}

// Source over an opaque destination.
inline uint32_t OverOpaque(uint32_t src, uint32_t s, uint32_t dst) {
    const uint32_t is = 256 - s;
    return Pack(255, (R(src) * s + R(dst) * is) >> 8, (G(src) * s + G(dst) * is) >> 8,
                ((B(src) * s) >> 8) + ((B(dst) * is) >> 8));
}

// Additive blending adds per channel and saturates at 255 (the values of the saturation table);
// the destination keeps its alpha. What is added: sources without translucent pixels add their
// colour whatever their alpha; a tint scales by its colour times its alpha (C' = C * A / 255).
struct AdditiveTint {
    explicit AdditiveTint(const Color& tint)
        : r(Scaled(tint.mRed, tint.mAlpha)),
          g(Scaled(tint.mGreen, tint.mAlpha)),
          b(Scaled(tint.mBlue, tint.mAlpha)) {}
    // Kept within a channel so that every sum stays inside the 512-byte table.
    static uint32_t Scaled(int c, int a) {
        const int v = c * a / 255;
        return uint32_t(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    uint32_t r, g, b;
};

inline uint32_t Saturate(uint32_t v) { return v < 255 ? v : 255; }

template <bool Tinted, bool Translucent>
inline uint32_t AddPixel(uint32_t src, uint32_t dst, const AdditiveTint& t) {
    uint32_t r = R(src), g = G(src), b = B(src);
    const uint32_t s = A(src);
    if (!Tinted) {
        if (Translucent) {
            r = r * s >> 8;
            g = g * s >> 8;
            b = b * s >> 8;
        }
    } else if (!Translucent) {
        r = t.r * r >> 8;
        g = t.g * g >> 8;
        b = t.b * b >> 8;
    } else {
        r = t.r * r * s >> 16;
        g = t.g * g * s >> 16;
        b = s * (t.b * b >> 8) >> 8;
    }
    return (dst & 0xFF000000) | (Saturate(R(dst) + r) << 16) | (Saturate(G(dst) + g) << 8) |
           Saturate(B(dst) + b);
}

}  // namespace Plinth::Blend
