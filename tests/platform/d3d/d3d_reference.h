/*
 * Rasterises lists, strips and fans of screen-space vertices into a 16- or 32-bit target. Draw
 * splits the vertices into triangles, and Triangle tests the pixels of the clipped bounding box
 * against three edges and interpolates colour and texture coordinates. With a texture set, Sample
 * and Combine rework that colour; Shade then blends it with what Read finds, if blending is on,
 * and Write stores it. Between these steps a colour is 0xAARRGGBB whatever the target's format.
 * Nothing is remembered between calls except the target's pixels, so the order of triangles
 * matters when blending.
 */
#pragma once
// The device's drawing rules written one pixel at a time, with no fast path and no
// specialisation: the yardstick the device's fast loops must match bit for bit.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/d3d/d3d.h"

namespace d3dref {

using namespace platform;

// The defaults draw unblended and untextured. The viewport starts with no area, in which no pixel
// is drawn, so a caller has to set it.
struct States {
    bool blend = false;
    uint32_t src = D3DBLEND_ONE, dst = D3DBLEND_ZERO;
    uint32_t colorOp = D3DTOP_MODULATE, alphaOp = D3DTOP_SELECTARG1;
    bool linear = false;
    const D3DTexture* texture = nullptr;
    int vx = 0, vy = 0, vw = 0, vh = 0;  // viewport
};

// Product of two bytes divided by 255 and rounded, without a division. For 255 and 128: 32640 +
// 128 = 32768, plus its own high byte 128 is 32896, and the shift gives 128. A factor of 255
// returns the other operand unchanged.
inline uint32_t Mul255(uint32_t a, uint32_t b) {
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

inline uint32_t Read(const RenderTarget& t, int x, int y) {
    const uint8_t* row = static_cast<const uint8_t*>(t.pixels) + ptrdiff_t(y) * t.pitch;
    // The target keeps no alpha, so a pixel reads back as opaque in each format.
    if (t.format == TargetFormat::X8R8G8B8) return reinterpret_cast<const uint32_t*>(row)[x] | 0xFF000000u;
    const uint32_t p = reinterpret_cast<const uint16_t*>(row)[x];
    if (t.format == TargetFormat::R5G6B5) {
        const uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
        // The top bits are repeated below, so that zero stays 0 and the largest value reaches 255:
        // 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
        return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
    const uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
    return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
}

// Drops the alpha and, for 16 bits, the low bits of each channel without rounding. The position is
// not checked here; Triangle's clipping to the viewport has to keep it inside the target.
inline void Write(const RenderTarget& t, int x, int y, uint32_t c) {
    uint8_t* row = static_cast<uint8_t*>(t.pixels) + ptrdiff_t(y) * t.pitch;
    if (t.format == TargetFormat::X8R8G8B8)
        reinterpret_cast<uint32_t*>(row)[x] = c & 0xFFFFFFu;
    else if (t.format == TargetFormat::R5G6B5)
        reinterpret_cast<uint16_t*>(row)[x] =
            uint16_t(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x1F));
    else
        reinterpret_cast<uint16_t*>(row)[x] =
            uint16_t(((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x1F));
}

// The factor for one channel, 0 to 255, where s is the source's value in that channel.
// D3DBLEND_ONE and modes not listed fall to the default, which leaves the operand as it is.
inline uint32_t Factor(uint32_t blend, uint32_t s, uint32_t sa) {
    switch (blend) {
        case D3DBLEND_ZERO: return 0;
        case D3DBLEND_SRCCOLOR: return s;
        case D3DBLEND_INVSRCCOLOR: return 255 - s;
        case D3DBLEND_SRCALPHA: return sa;
        case D3DBLEND_INVSRCALPHA: return 255 - sa;
        default: return 255;
    }
}

inline void Shade(const RenderTarget& t, const States& st, int x, int y, uint32_t c) {
    if (!st.blend) return Write(t, x, y, c);
    const uint32_t sa = c >> 24, d = Read(t, x, y);
    uint32_t out = 0xFF000000u;
    for (int s = 0; s < 24; s += 8) {
        const uint32_t sc = (c >> s) & 0xFF, dc = (d >> s) & 0xFF;
        // Each product is rounded before the sum, and the sum is capped, so regrouping the terms
        // can change the result. Source alpha 128 with its inverse, white over white: 128 + 127 =
        // 255.
        const uint32_t v = Mul255(sc, Factor(st.src, sc, sa)) + Mul255(dc, Factor(st.dst, sc, sa));
        out |= std::min<uint32_t>(v, 255) << s;
    }
    Write(t, x, y, out);
}

// A whole float as an int; where it has none (beyond the int range, NaN) the processor's answer,
// INT_MIN, which the clamps below take to texel 0.
inline int ToInt(float whole) {
    // The upper bound is exclusive because 2^31 does not fit an int, and NaN fails both
    // comparisons. The test comes first since C++ leaves an out-of-range conversion undefined.
    return whole >= -2147483648.0f && whole < 2147483648.0f ? int(whole) : INT_MIN;
}

// The second texel's weight in 1/256ths; none where the position is not finite.
inline uint32_t Weight(float f, float whole) {
    const float fraction = f - whole;
    // The weight can be 256: a fraction of 0.999 gives 255.7, which rounds up, and the first texel
    // then counts for nothing.
    return std::isfinite(fraction) ? uint32_t(std::lround(fraction * 256.0f)) : 0;
}

inline uint32_t Sample(const D3DTexture& tex, float u, float v, bool linear) {
    const int w = tex.Width(), h = tex.Height();
    if (!linear)
        return tex.Texel(std::clamp(ToInt(std::floor(u * w)), 0, w - 1),
                         std::clamp(ToInt(std::floor(v * h)), 0, h - 1));
    // Texel centres lie at half positions. With a width of 4 and u = 0.5, 2.0 - 0.5 = 1.5, so
    // texels 1 and 2 share equally with a weight of 128.
    const float fx = u * w - 0.5f, fy = v * h - 0.5f;
    const float flx = std::floor(fx), fly = std::floor(fy);
    const uint32_t wx = Weight(fx, flx), wy = Weight(fy, fly);
    const int x0 = ToInt(flx), y0 = ToInt(fly);
    // Both neighbours are clamped separately, so at a border they become the same texel: x0 = -1
    // gives 0 and 0. The coordinates do not wrap.
    const int xa = std::clamp(x0, 0, w - 1), xb = std::clamp(x0 + 1, 0, w - 1);
    const int ya = std::clamp(y0, 0, h - 1), yb = std::clamp(y0 + 1, 0, h - 1);
    const uint32_t p00 = tex.Texel(xa, ya), p10 = tex.Texel(xb, ya), p01 = tex.Texel(xa, yb),
                   p11 = tex.Texel(xb, yb);
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        const uint32_t top = ((p00 >> s) & 0xFF) * (256 - wx) + ((p10 >> s) & 0xFF) * wx;
        const uint32_t bot = ((p01 >> s) & 0xFF) * (256 - wx) + ((p11 >> s) & 0xFF) * wx;
        // The four weights add up to 65536, so adding 32768 before the shift rounds to nearest.
        // Rounding only here, not after the horizontal pass, keeps the result exact.
        out |= std::min<uint32_t>((top * (256 - wy) + bot * wy + 32768) >> 16, 255) << s;
    }
    return out;
}

// Here t is the texel and d the interpolated vertex colour. Colour and alpha choose their
// operations independently, and an operation other than the two selections multiplies.
inline uint32_t Combine(uint32_t t, uint32_t d, uint32_t alphaOp, uint32_t colorOp) {
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
        const uint32_t tc = (t >> s) & 0xFF, dc = (d >> s) & 0xFF;
        out |= (colorOp == D3DTOP_SELECTARG1 ? tc : colorOp == D3DTOP_SELECTARG2 ? dc : Mul255(tc, dc)) << s;
    }
    const uint32_t ta = t >> 24, da = d >> 24;
    return out | ((alphaOp == D3DTOP_SELECTARG1   ? ta
                   : alphaOp == D3DTOP_SELECTARG2 ? da
                                                  : Mul255(ta, da))
                  << 24);
}

// Rounds to nearest, so an interpolated 127.9999 becomes 128 and not 127.
inline uint32_t ToByte(float f) { return f <= 0.0f ? 0 : f >= 255.0f ? 255 : uint32_t(f + 0.5f); }

inline void Triangle(const RenderTarget& t, const States& st, const D3DTLVERTEX& a, const D3DTLVERTEX& bIn,
                     const D3DTLVERTEX& cIn) {
    const D3DTLVERTEX *b = &bIn, *c = &cIn;
    double area = double(b->sx - a.sx) * (c->sy - a.sy) - double(b->sy - a.sy) * (c->sx - a.sx);
    if (area == 0.0) return;
    if (area < 0) {
        // Swapping two corners makes the area positive, so inside is the non-negative side of all
        // three edges. Both windings are therefore drawn; nothing is culled.
        std::swap(b, c);
        area = -area;
    }
    struct Edge {
        double x0, y0, dx, dy;
        bool topLeft;
        double At(double px, double py) const { return dx * (py - y0) - dy * (px - x0); }
    };
    auto edge = [](const D3DTLVERTEX& p, const D3DTLVERTEX& q) {
        Edge e{p.sx, p.sy, double(q.sx) - p.sx, double(q.sy) - p.sy, false};
        // A pixel exactly on an edge belongs to the triangle only if that edge is a top or left
        // one, so triangles sharing an edge do not both draw it. With corners (0,0), (4,0), (0,4),
        // row 0 covers columns 0 to 3; (4,0) lies on the slanted edge and is left out.
        e.topLeft = (e.dy == 0 && e.dx > 0) || e.dy < 0;
        return e;
    };
    // Each edge lies opposite the corner with its number, so its value divided by the area is the
    // weight of a, b or c in turn.
    const Edge e0 = edge(*b, *c), e1 = edge(*c, a), e2 = edge(a, *b);
    // Pixels are sampled at whole coordinates, so a leftmost corner at 0.3 starts at column 1.
    const int x1 = std::max(
        st.vx, int(std::max(std::ceil(std::min({double(a.sx), double(b->sx), double(c->sx)})), -1e9)));
    const int x2 =
        std::min(st.vx + st.vw - 1,
                 int(std::min(std::floor(std::max({double(a.sx), double(b->sx), double(c->sx)})), 1e9)));
    const int y1 = std::max(
        st.vy, int(std::max(std::ceil(std::min({double(a.sy), double(b->sy), double(c->sy)})), -1e9)));
    const int y2 =
        std::min(st.vy + st.vh - 1,
                 int(std::min(std::floor(std::max({double(a.sy), double(b->sy), double(c->sy)})), 1e9)));
    struct I {
        float r, g, b, a, u, v;
    };
    auto unpack = [](const D3DTLVERTEX& v) {
        return I{float((v.color >> 16) & 0xFF),
                 float((v.color >> 8) & 0xFF),
                 float(v.color & 0xFF),
                 float(v.color >> 24),
                 v.tu,
                 v.tv};
    };
    const I ia = unpack(a), ib = unpack(*b), ic = unpack(*c);
    const bool flat = a.color == b->color && a.color == c->color;
    const double inv = 1.0 / area;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const double w0 = e0.At(x, y), w1 = e1.At(x, y), w2 = e2.At(x, y);
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            if ((w0 == 0 && !e0.topLeft) || (w1 == 0 && !e1.topLeft) || (w2 == 0 && !e2.topLeft)) continue;
            // The weights are linear on the screen; colour and texture coordinates get no
            // perspective correction.
            const float l0 = float(w0 * inv), l1 = float(w1 * inv), l2 = float(w2 * inv);
            uint32_t color = a.color;
            if (!flat)
                color = (ToByte(ia.a * l0 + ib.a * l1 + ic.a * l2) << 24) |
                        (ToByte(ia.r * l0 + ib.r * l1 + ic.r * l2) << 16) |
                        (ToByte(ia.g * l0 + ib.g * l1 + ic.g * l2) << 8) |
                        ToByte(ia.b * l0 + ib.b * l1 + ic.b * l2);
            if (st.texture)
                color = Combine(Sample(*st.texture, ia.u * l0 + ib.u * l1 + ic.u * l2,
                                       ia.v * l0 + ib.v * l1 + ic.v * l2, st.linear),
                                color, st.alphaOp, st.colorOp);
            Shade(t, st, x, y, color);
        }
}

// Strips, fans and lists of triangles.
inline void Draw(const RenderTarget& t, const States& st, D3DPRIMITIVETYPE type, const D3DTLVERTEX* v,
                 uint32_t n) {
    // Every other triangle of a strip has the opposite winding, which Triangle accepts. Fewer than
    // three vertices draw nothing, and a list ignores an incomplete last triangle: five vertices
    // give one.
    if (type == D3DPT_TRIANGLESTRIP)
        for (uint32_t i = 2; i < n; ++i) Triangle(t, st, v[i - 2], v[i - 1], v[i]);
    else if (type == D3DPT_TRIANGLEFAN)
        for (uint32_t i = 2; i < n; ++i) Triangle(t, st, v[0], v[i - 1], v[i]);
    else if (type == D3DPT_TRIANGLELIST)
        for (uint32_t i = 2; i < n; i += 3) Triangle(t, st, v[i - 2], v[i - 1], v[i]);
}

}  // namespace d3dref
