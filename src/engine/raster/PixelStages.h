#pragma once
// Per-pixel stages shared by every span filler: texel fetch, colour modulation and the store or
// blend of each destination format. All arithmetic is unsigned 32-bit and truncating; channels
// stay packed in one word and are multiplied in place under byte masks.
#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/raster/SpanFillers.h"

namespace Plinth::stage {

// Texels at or beyond the pixel count read as 0 (transparent black).
inline uint32_t Texel(const FillerTexture& t, uint32_t index) {
    return index < static_cast<uint32_t>(t.pixelCount) ? t.pixels[index] : 0u;
}

// Coordinates are taken unsigned, so negative ones land far outside and read as 0.
inline uint32_t FetchNearest(const FillerTexture& t, uint32_t u, uint32_t v) {
    return Texel(t, static_cast<uint32_t>(t.width) * (v >> 16) + (u >> 16));
}

// U and V are already shifted back by half a texel. The result is premultiplied by the texel
// alphas and never quite opaque (at most 254).
inline uint32_t FetchBilinear(const FillerTexture& t, uint32_t U, uint32_t V) {
    const uint32_t width = static_cast<uint32_t>(t.width);
    // Floor of both coordinates, below zero too, so the four texels always enclose the sample.
    const uint32_t column = static_cast<uint32_t>(static_cast<int32_t>(U) >> 16);
    const uint32_t row = static_cast<uint32_t>(static_cast<int32_t>(V) >> 16);
    const uint32_t index = width * row + column;
    const uint32_t t00 = Texel(t, index);
    const uint32_t t10 = Texel(t, index + 1);
    const uint32_t t01 = Texel(t, index + width);
    const uint32_t t11 = Texel(t, index + width + 1);
    // Odd fractions keep every weight product below 2^32.
    const uint32_t fu = (U & 0xFFFE) + 1;
    const uint32_t fv = (V & 0xFFFE) + 1;
    const uint32_t w00 = ((0x10000 - fu) * (0x10000 - fv)) >> 16;
    const uint32_t w10 = (fu * (0x10000 - fv)) >> 16;
    const uint32_t w01 = ((0x10000 - fu) * fv) >> 16;
    const uint32_t w11 = (fu * fv) >> 16;
    const uint32_t a00 = (w00 * (t00 >> 24)) >> 16;
    const uint32_t a10 = (w10 * (t10 >> 24)) >> 16;
    const uint32_t a01 = (w01 * (t01 >> 24)) >> 16;
    const uint32_t a11 = (w11 * (t11 >> 24)) >> 16;
    // Red and blue share one product per texel: each weighted sum stays within its 16 bits.
    const uint32_t rb =
        (t00 & 0xFF00FF) * a00 + (t10 & 0xFF00FF) * a10 + (t01 & 0xFF00FF) * a01 + (t11 & 0xFF00FF) * a11;
    const uint32_t green =
        (t00 & 0xFF00) * a00 + (t10 & 0xFF00) * a10 + (t01 & 0xFF00) * a01 + (t11 & 0xFF00) * a11;
    const uint32_t alpha = a00 + a10 + a01 + a11;
    return (alpha << 24) | ((rb >> 8) & 0xFF00FF) | ((green >> 8) & 0xFF00);
}

// (channel * factor) >> 8 for red, green and blue, each cut to 8 bits; the result's top byte is 0.
inline uint32_t ModulateRgb(uint32_t c, uint32_t mr, uint32_t mg, uint32_t mb) {
    return ((((c & 0xFF0000) * mr) & 0xFF000000) | (((c & 0xFF00) * mg) & 0xFF0000) |
            (((c & 0xFF) * mb) & 0xFF00)) >>
           8;
}

// Straight colour weighted by alpha (alpha below 240): (channel * alpha) >> 8 per channel.
inline uint32_t WeightRgb(uint32_t s, uint32_t alpha) {
    return ((((s & 0xFF00FF) * alpha) >> 8) & 0xFF00FF) | ((((s & 0xFF00) * alpha) >> 8) & 0xFF00);
}

// ---- 0x8888: composite over the destination with its own alpha ----

// w* are the source terms in 1/256 steps; alpha below 240.
inline void Composite8888(uint32_t* p, uint32_t wr, uint32_t wg, uint32_t wb, uint32_t alpha) {
    const uint32_t d = *p;
    const uint32_t da = d >> 24;
    const uint32_t g = 256 - (((256 - da) * (256 - alpha)) >> 8);
    // Nothing over nothing: there is no colour to write, and no divisor.
    if (g == 0) return;
    const uint32_t inv = 256 - alpha;
    const uint32_t nr = ((((d >> 16) & 0xFF) * da) >> 8) * inv + wr;
    const uint32_t ng = ((((d >> 8) & 0xFF) * da) >> 8) * inv + wg;
    const uint32_t nb = (((d & 0xFF) * da) >> 8) * inv + wb;
    uint32_t qr, qg, qb;
    if (g == 256) {  // every source over an opaque destination
        qr = nr >> 8;
        qg = ng >> 8;
        qb = nb >> 8;
    } else if (g == 1) {
        qr = nr;
        qg = ng;
        qb = nb;
    } else {
        // One reciprocal instead of three divisions. The numerators stay below 2^17, so the
        // reciprocal's error (under 2^-15) never reaches the next multiple of 1/g: the quotients
        // are exact.
        const uint64_t m = 0xFFFFFFFFu / g + 1;
        qr = static_cast<uint32_t>((nr * m) >> 32);
        qg = static_cast<uint32_t>((ng * m) >> 32);
        qb = static_cast<uint32_t>((nb * m) >> 32);
    }
    // A premultiplied source over transparency can reach 256; keep it inside its byte.
    if (qr > 255) qr = 255;
    if (qg > 255) qg = 255;
    if (qb > 255) qb = 255;
    *p = ((g - 1) << 24) | (qr << 16) | (qg << 8) | qb;
}

struct Group8888 {
    using Pixel = uint32_t;
    static void Store(Pixel* p, uint32_t c) { *p = 0xFF000000u | c; }

    // w holds the source terms divided by 256, one byte a channel. Weighted is true when w is a
    // colour already weighted by alpha, whose channels are then known to lie below alpha.
    template <bool Weighted>
    static void Composite(Pixel* p, uint32_t w, uint32_t alpha) {
        // Over an opaque pixel the composite's alpha is 256, and while no source term exceeds alpha
        // (a weighted channel never does) each channel sum stays below 2^16, so the channels can
        // share two products and need no division.
        const uint32_t d = *p;
        if ((d >> 24) == 255 && alpha != 0 &&
            (Weighted ||
             (((w >> 16) & 0xFF) <= alpha && ((w >> 8) & 0xFF) <= alpha && (w & 0xFF) <= alpha))) {
            const uint32_t inv = 256 - alpha;
            const uint32_t rb = ((((d & 0xFF00FF) * 255) >> 8) & 0xFF00FF) * inv + ((w & 0xFF00FF) << 8);
            const uint32_t g = ((((d & 0xFF00) * 255) >> 8) & 0xFF00) * inv + ((w & 0xFF00) << 8);
            *p = 0xFF000000u | ((rb >> 8) & 0xFF00FF) | ((g >> 8) & 0xFF00);
            return;
        }
        Composite8888(p, (w >> 8) & 0xFF00, w & 0xFF00, (w << 8) & 0xFF00, alpha);
    }
    template <bool Premultiplied>
    static void Blend(Pixel* p, uint32_t s, uint32_t alpha) {
        if constexpr (Premultiplied) {
            Composite<false>(p, s, alpha);
        } else {
            Composite<true>(p, WeightRgb(s, alpha), alpha);
        }
    }
    static void Untextured(Pixel* p, uint32_t A, uint32_t R, uint32_t G, uint32_t B) {
        if (A > 0xF00000) {
            *p = 0xFF000000u | (R & 0xFF0000) | ((G >> 8) & 0xFF00) | ((B >> 16) & 0xFF);
        } else if (A > 0x80000) {
            const uint32_t a = A >> 16;
            // Red keeps its whole fraction, green the top 8 bits of it, blue none. A channel that has
            // strayed above 255 gives a term beyond its byte; at 255 it already yields a full channel.
            const uint32_t wr = (a * R) >> 24;
            const uint32_t wg = std::min((a * (G >> 8)) >> 16, 255u);
            const uint32_t wb = std::min((a * (B >> 16)) >> 8, 255u);
            Composite<false>(p, (wr << 16) | (wg << 8) | wb, a);
        }
    }
};

// A fetched texel as the textured blend without modulation shades it: alpha 8 or less leaves the
// pixel, 240 or more stores the texel, the rest composite.
template <class Stage, bool Premultiplied>
inline void BlendTexel(typename Stage::Pixel* p, uint32_t t) {
    const uint32_t ta = t >> 24;
    if (ta <= 8) return;
    if (ta < 240) {
        Stage::template Blend<Premultiplied>(p, t & 0xFFFFFF, ta);
        return;
    }
    Stage::Store(p, t);
}

// The same over a span of 8888 pixels. Four pixels whose destinations are all opaque go at once
// through Group8888::Composite's opaque form, in 16-bit lanes: every channel sum there stays below
// 2^16. A premultiplied texel with a channel above its alpha, or a destination that is not opaque,
// sends its four pixels through the one-pixel form.
template <bool Premultiplied>
inline void BlendSpan8888(uint32_t* p, const uint32_t* t, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), k255 = _mm_set1_epi16(255), k256 = _mm_set1_epi16(256);
    const __m128i top = _mm_set1_epi32(int(0xFF000000u));
    const __m128i colourLanes = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    // Two pixels' composites: ((d * 255 >> 8) * (256 - a) + w * 256) >> 8 per channel.
    auto two = [&](__m128i s16, __m128i d16, bool& plain) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
        __m128i w = s16;
        if constexpr (Premultiplied) {
            plain = plain && _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi16(s16, a), colourLanes)) == 0;
        } else {
            w = _mm_srli_epi16(_mm_mullo_epi16(s16, a), 8);
        }
        const __m128i kept =
            _mm_mullo_epi16(_mm_srli_epi16(_mm_mullo_epi16(d16, k255), 8), _mm_sub_epi16(k256, a));
        return _mm_srli_epi16(_mm_add_epi16(kept, _mm_slli_epi16(w, 8)), 8);
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i sa = _mm_srli_epi32(s, 24);
        const __m128i skip = _mm_cmplt_epi32(sa, _mm_set1_epi32(9));
        const __m128i store = _mm_cmpgt_epi32(sa, _mm_set1_epi32(239));
        const __m128i blend = _mm_andnot_si128(_mm_or_si128(skip, store), _mm_set1_epi32(-1));
        // Pixels that blend need an opaque destination (and, premultiplied, no channel above alpha).
        bool plain =
            _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(d, top), top), blend)) == 0;
        const __m128i lo = two(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), plain);
        const __m128i hi = two(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), plain);
        if (!plain) {
            for (int k = i; k < i + 4; ++k) BlendTexel<Group8888, Premultiplied>(p + k, t[k]);
            continue;
        }
        const __m128i blended = _mm_or_si128(_mm_packus_epi16(lo, hi), top);
        const __m128i out = _mm_or_si128(_mm_and_si128(store, _mm_or_si128(s, top)),
                                         _mm_or_si128(_mm_and_si128(blend, blended), _mm_and_si128(skip, d)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), out);
    }
#endif
    for (; i < n; ++i) BlendTexel<Group8888, Premultiplied>(p + i, t[i]);
}

// ---- 0x888: no destination alpha, weights on the 0-255 scale divided by 256 ----

// (s + d * (255 - alpha) >> 8) per channel, s already weighted.
inline uint32_t Mix888(uint32_t d, uint32_t s, uint32_t alpha) {
    const uint32_t f = 255 - alpha;
    const uint32_t dt = ((((d & 0xFF00FF) * f) & 0xFF00FF00) | (((d & 0xFF00) * f) & 0xFF0000)) >> 8;
    return dt + s;
}

struct Group888 {
    using Pixel = uint32_t;
    static void Store(Pixel* p, uint32_t c) { *p = c; }
    template <bool Premultiplied>
    static void Blend(Pixel* p, uint32_t s, uint32_t alpha) {
        *p = Mix888(*p, Premultiplied ? s : WeightRgb(s, alpha), alpha) | 0xFF000000u;
    }
    static void Untextured(Pixel* p, uint32_t A, uint32_t R, uint32_t G, uint32_t B) {
        const uint32_t c = (R & 0xFF0000) | ((G >> 8) & 0xFF00) | ((B >> 16) & 0xFF);
        if (A > 0xF00000) {
            *p = 0xFF000000u | c;
        } else if (A > 0x80000) {
            const uint32_t a = A >> 16;
            *p = Mix888(*p, WeightRgb(c, a), a);
        }
    }
};

// ---- 16-bit destinations: the destination is weighted in 5-bit steps ----

template <uint32_t RedShift, uint32_t RedMask, uint32_t GreenShift, uint32_t GreenMask>
struct Group16 {
    using Pixel = uint16_t;
    static constexpr uint32_t kRedBlue = RedMask | 0x1F;

    static uint32_t Pack(uint32_t c) {
        return ((c >> RedShift) & RedMask) | ((c >> GreenShift) & GreenMask) | ((c >> 3) & 0x1F);
    }
    static void Store(Pixel* p, uint32_t c) { *p = static_cast<Pixel>(Pack(c)); }
    static void Mix(Pixel* p, uint32_t s, uint32_t alpha) {
        const uint32_t d = *p;
        const uint32_t f = (255 - alpha) >> 3;
        const uint32_t x = (((d & kRedBlue) * f) >> 5) & kRedBlue;
        const uint32_t y = (((d & GreenMask) * f) >> 5) & GreenMask;
        *p = static_cast<Pixel>((x | y) + Pack(s));
    }
    template <bool Premultiplied>
    static void Blend(Pixel* p, uint32_t s, uint32_t alpha) {
        Mix(p, Premultiplied ? s : WeightRgb(s, alpha), alpha);
    }
    static void Untextured(Pixel* p, uint32_t A, uint32_t R, uint32_t G, uint32_t B) {
        const uint32_t c = (R & 0xFF0000) | ((G >> 8) & 0xFF00) | ((B >> 16) & 0xFF);
        if (A > 0xF00000) {
            Store(p, c);
        } else if (A > 0x80000) {
            const uint32_t a = A >> 16;
            Mix(p, WeightRgb(c, a), a);
        }
    }
};

using Group565 = Group16<8, 0xF800, 5, 0x07E0>;
using Group555 = Group16<9, 0x7C00, 6, 0x03E0>;

}  // namespace Plinth::stage
