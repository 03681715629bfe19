#include "platform/d3d/d3d_kernels.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "platform/d3d/d3d_kernels_avx2.h"
#include "platform/system/vector_width.h"

namespace platform::d3d_kernels {

namespace {

inline uint32_t Factor(uint32_t blend, uint32_t src, uint32_t srcAlpha) {
    switch (blend) {
        case D3DBLEND_ZERO: return 0;
        case D3DBLEND_ONE: return 255;
        case D3DBLEND_SRCCOLOR: return src;
        case D3DBLEND_INVSRCCOLOR: return 255 - src;
        case D3DBLEND_SRCALPHA: return srcAlpha;
        case D3DBLEND_INVSRCALPHA: return 255 - srcAlpha;
        default: return 255;
    }
}

// The blends the renderer uses get loops of their own; any other pair takes the general one.
enum class Blend { Replace, Over, AddAlpha, Add, General };

// c * a + d * (1 - a) for each channel. It gives c itself for a = 255 and d (as written back) for
// a = 0, so the spans below may take those two shortcuts without changing a pixel.
template <TargetFormat T>
inline typename Pixel<T>::Word OverPixel(uint32_t c, typename Pixel<T>::Word p) {
    const uint32_t sa = c >> 24, d = Pixel<T>::Load(p);
    // Each channel's two rounded terms sum to at most 255: no clamp needed.
    const uint32_t rb = Mul255Pair(c & 0xFF00FFu, sa) + Mul255Pair(d & 0xFF00FFu, 255 - sa);
    const uint32_t g = Mul255Pair((c >> 8) & 0xFFu, sa) + Mul255Pair((d >> 8) & 0xFFu, 255 - sa);
    return Pixel<T>::Store(rb | (g << 8));
}

#if defined(__SSE2__)
// Mul255 on eight 16-bit lanes: the same rounding, as every step stays below 1 << 16.
inline __m128i Mul255x8(__m128i a, __m128i b) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// OverPixel on two pixels spread to 16-bit channels.
inline __m128i Over2(__m128i s, __m128i d) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    return _mm_add_epi16(Mul255x8(s, a), Mul255x8(d, _mm_sub_epi16(_mm_set1_epi16(255), a)));
}

// OverPixel on four pixels at once, giving 0x??RRGGBB (the alpha byte is left unspecified).
inline __m128i Over4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = Over2(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = Over2(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    return _mm_packus_epi16(lo, hi);
}
#endif

// Over a span: four pixels at a time, a group all opaque stored, one all clear kept, any other
// mixed.
template <TargetFormat T>
void OverSpan(typename Pixel<T>::Word* row, const uint32_t* src, int n) {
    using P = Pixel<T>;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi32(-1);
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // The alpha bytes' top bits of the byte compares.
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi8(s, ones)) & 0x8888;
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi8(s, zero)) & 0x8888;
        if (opaque == 0x8888) {
            P::Store4(s, row + i);
        } else if (clear == 0x8888) {
            P::Keep4(row + i);
        } else {
            P::Store4(Over4(s, P::Load4(row + i)), row + i);
        }
    }
#endif
    for (; i < n; ++i) {
        const uint32_t sa = src[i] >> 24;
        row[i] = sa == 255 ? P::Store(src[i]) : sa == 0 ? P::Keep(row[i]) : OverPixel<T>(src[i], row[i]);
    }
}

// Wide: eight pixels a step first, where the processor has them.
template <TargetFormat T, Blend B, bool Wide = false>
void BlendSpan(void* rowPtr, int x, const uint32_t* src, int n, [[maybe_unused]] uint32_t sb,
               [[maybe_unused]] uint32_t db) {
    using P = Pixel<T>;
    auto* row = static_cast<typename P::Word*>(rowPtr) + x;
    if constexpr (B == Blend::Over) {
        int done = 0;
        if constexpr (Wide && T == TargetFormat::X8R8G8B8) done = avx2::OverX888(row, src, n);
        if constexpr (Wide && T == TargetFormat::R5G6B5) done = avx2::Over565(row, src, n);
        OverSpan<T>(row + done, src + done, n - done);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const uint32_t c = src[i];
        if constexpr (B == Blend::Replace) {
            row[i] = P::Store(c);
        } else if constexpr (B == Blend::AddAlpha) {
            const uint32_t sa = c >> 24;
            if (sa == 0) {
                row[i] = P::Keep(row[i]);
            } else {
                const uint32_t d = P::Load(row[i]);
                uint32_t rb = Mul255Pair(c & 0xFF00FFu, sa) + (d & 0xFF00FFu);
                uint32_t g = Mul255Pair((c >> 8) & 0xFFu, sa) + ((d >> 8) & 0xFFu);
                rb |= ((rb >> 8) & 0x00010001u) * 0xFF;
                g |= ((g >> 8) & 1u) * 0xFF;
                row[i] = P::Store((rb & 0xFF00FFu) | ((g & 0xFF) << 8));
            }
        } else if constexpr (B == Blend::Add) {
            const uint32_t d = P::Load(row[i]);
            uint32_t rb = (c & 0xFF00FFu) + (d & 0xFF00FFu);
            uint32_t g = ((c >> 8) & 0xFFu) + ((d >> 8) & 0xFFu);
            rb |= ((rb >> 8) & 0x00010001u) * 0xFF;
            g |= ((g >> 8) & 1u) * 0xFF;
            row[i] = P::Store((rb & 0xFF00FFu) | ((g & 0xFF) << 8));
        } else {
            const uint32_t sa = c >> 24;
            const uint32_t d = P::Load(row[i]);
            uint32_t out = 0;
            for (int s = 0; s < 24; s += 8) {
                const uint32_t sc = (c >> s) & 0xFF, dc = (d >> s) & 0xFF;
                const uint32_t v = Mul255(sc, Factor(sb, sc, sa)) + Mul255(dc, Factor(db, sc, sa));
                out |= std::min<uint32_t>(v, 255) << s;
            }
            row[i] = P::Store(out);
        }
    }
}

template <TargetFormat T>
BlendFn PickBlendFor(bool enabled, uint32_t sb, uint32_t db) {
    if (!enabled) return BlendSpan<T, Blend::Replace>;
    if (sb == D3DBLEND_SRCALPHA && db == D3DBLEND_INVSRCALPHA)
        return T != TargetFormat::X1R5G5B5 && WideVectors() ? BlendSpan<T, Blend::Over, true>
                                                            : BlendSpan<T, Blend::Over>;
    if (sb == D3DBLEND_SRCALPHA && db == D3DBLEND_ONE) return BlendSpan<T, Blend::AddAlpha>;
    if (sb == D3DBLEND_ONE && db == D3DBLEND_ONE) return BlendSpan<T, Blend::Add>;
    return BlendSpan<T, Blend::General>;
}

#if defined(__SSE2__)
// Eight 565 texels widened to X8R8G8B8 words (top byte clear): each field's top bits repeat below
// it, as From565 does.
inline void Expand565x8(const uint8_t* texels, uint32_t* out) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels));
    const __m128i r = _mm_srli_epi16(p, 11);
    const __m128i g = _mm_and_si128(_mm_srli_epi16(p, 5), _mm_set1_epi16(63));
    const __m128i b = _mm_and_si128(p, _mm_set1_epi16(31));
    const __m128i r8 = _mm_or_si128(_mm_slli_epi16(r, 3), _mm_srli_epi16(r, 2));
    const __m128i g8 = _mm_or_si128(_mm_slli_epi16(g, 2), _mm_srli_epi16(g, 4));
    const __m128i b8 = _mm_or_si128(_mm_slli_epi16(b, 3), _mm_srli_epi16(b, 2));
    const __m128i gb = _mm_or_si128(_mm_slli_epi16(g8, 8), b8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(gb, r8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(gb, r8));
}
#endif

template <TargetFormat T, bool Wide = false>
void OpaqueRow(void* rowPtr, int x, const uint8_t* texels, int n) {
    auto* row = static_cast<typename Pixel<T>::Word*>(rowPtr) + x;
    if constexpr (T == TargetFormat::R5G6B5) {
        std::memcpy(row, texels, size_t(n) * 2);
    } else {
        int i = 0;
        if constexpr (Wide && T == TargetFormat::X8R8G8B8) i = avx2::Widen565(row, texels, n);
#if defined(__SSE2__)
        if constexpr (T == TargetFormat::X8R8G8B8)
            for (; i + 8 <= n; i += 8) Expand565x8(texels + size_t(i) * 2, row + i);
#endif
        for (; i < n; ++i) {
            uint16_t p;
            std::memcpy(&p, texels + size_t(i) * 2, 2);
            row[i] = Pixel<T>::Store(From565(p));
        }
    }
}

template <TexelFormat F>
inline uint32_t Fetch(const TexView& t, size_t i) {
    if constexpr (F == TexelFormat::A8R8G8B8) {
        uint32_t p;
        std::memcpy(&p, t.bits + i * 4, 4);
        return p;
    } else if constexpr (F == TexelFormat::A4R4G4B4 || F == TexelFormat::R5G6B5) {
        uint16_t p;
        std::memcpy(&p, t.bits + i * 2, 2);
        if constexpr (F == TexelFormat::A4R4G4B4) return From4444(p);
        return From565(p);
    } else {
        return t.palette[t.bits[i]];
    }
}

// floor(f) as an int for |f| < 2^31; beyond that (and for NaN) the conversion's own answer,
// INT_MIN, so that results match a plain int(std::floor(f)). Free of branches, for the vectoriser.
inline int FloorInt(float f) {
    const bool inside = f >= -2147483648.0f && f < 2147483648.0f;
    const int i = int(inside ? f : 0.0f);
    const int down = i - (float(i) > f);
    return inside ? down : INT_MIN;
}

// std::lround of a fraction scaled to [0, 256], exactly (f minus its whole part is exact).
inline uint32_t RoundWeight(float f) {
    const int whole = int(f);
    return uint32_t(whole + (f - float(whole) >= 0.5f));
}

template <TexelFormat F>
inline uint32_t SamplePoint(const TexView& t, float u, float v) {
    const int tx = std::clamp(FloorInt(u * float(t.width)), 0, t.width - 1);
    const int ty = std::clamp(FloorInt(v * float(t.height)), 0, t.height - 1);
    return Fetch<F>(t, size_t(ty) * size_t(t.width) + size_t(tx));
}

inline uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// Texel positions and the weight of the second (0..256) along one axis. This is FloorInt and
// RoundWeight with every test done on the floats' bits, so that the loop over a span has no
// branch and vectorises.
inline void LinearAxis(float f, int size, int& lo, int& hi, uint32_t& weight) {
    const float fx = f * float(size) - 0.5f;
    // |fx| < 2^31; NaN and the infinities are outside.
    const uint32_t inside = uint32_t(((Bits(fx) >> 23) & 0xFF) < 127 + 31);
    const float safe = std::bit_cast<float>(Bits(fx) & (0u - inside));
    const int t = int(safe);
    // safe - t is exact; below zero exactly when the conversion rounded up.
    const uint32_t rest = Bits(safe - float(t));
    const int x0 = t - int((rest >> 31) & uint32_t((rest & 0x7FFFFFFFu) != 0));
    const float scaled = (safe - float(x0)) * 256.0f;
    const int whole = int(scaled);
    // Non-negative floats order as their bits do: the fraction against 0.5.
    const uint32_t up = uint32_t(Bits(scaled - float(whole)) >= Bits(0.5f));
    weight = (uint32_t(whole) + up) & (0u - inside);
    const int a = inside ? x0 : INT_MIN, b = inside ? x0 + 1 : INT_MIN;
    lo = std::min(std::max(a, 0), size - 1);
    hi = std::min(std::max(b, 0), size - 1);
}

#if defined(__SSE2__)
// Weighs the four texels around a point: across by wx, then down by wy, each in 1/256ths, with
// the same integer steps as the portable form below.
inline uint32_t Bilinear(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t wx, uint32_t wy) {
    const __m128i zero = _mm_setzero_si128();
    const short ix = short(256 - wx), x = short(wx);
    const __m128i across = _mm_set_epi16(x, x, x, x, ix, ix, ix, ix);
    const __m128i up =
        _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(p10), int(p00)), zero), across);
    const __m128i down =
        _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(p11), int(p01)), zero), across);
    // Per channel at most 255 * 256: the row sums fit 16 bits.
    const __m128i top = _mm_add_epi16(up, _mm_srli_si128(up, 8));
    const __m128i bot = _mm_add_epi16(down, _mm_srli_si128(down, 8));
    const __m128i iy = _mm_set1_epi16(short(256 - wy)), y = _mm_set1_epi16(short(wy));
    // Unsigned 16 x 16 -> 32-bit products from their low and high halves.
    const __m128i t = _mm_unpacklo_epi16(_mm_mullo_epi16(top, iy), _mm_mulhi_epu16(top, iy));
    const __m128i b = _mm_unpacklo_epi16(_mm_mullo_epi16(bot, y), _mm_mulhi_epu16(bot, y));
    const __m128i c = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(t, b), _mm_set1_epi32(32768)), 16);
    const __m128i w = _mm_packs_epi32(c, c);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(w, w)));
}

// The bytes of two texels spread to 16-bit lanes, the first in lanes 0-3.
inline __m128i Texels2(uint32_t a, uint32_t b) {
    return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(a)), _mm_cvtsi32_si128(int(b))),
                             _mm_setzero_si128());
}

inline __m128i Halves(uint32_t a, uint32_t b) {
    const short sa = short(a), sb = short(b);
    return _mm_set_epi16(sb, sb, sb, sb, sa, sa, sa, sa);
}

// Bilinear on two points at once, each in its own half of the registers, with the same steps.
// p holds p00, p10, p01 and p11 of the first point, then of the second.
inline void Bilinear2(const uint32_t* p, const uint32_t* wx, const uint32_t* wy, uint32_t* out) {
    const __m128i ix = Halves(256 - wx[0], 256 - wx[1]), x = Halves(wx[0], wx[1]);
    const __m128i top =
        _mm_add_epi16(_mm_mullo_epi16(Texels2(p[0], p[4]), ix), _mm_mullo_epi16(Texels2(p[1], p[5]), x));
    const __m128i bot =
        _mm_add_epi16(_mm_mullo_epi16(Texels2(p[2], p[6]), ix), _mm_mullo_epi16(Texels2(p[3], p[7]), x));
    const __m128i iy = Halves(256 - wy[0], 256 - wy[1]), y = Halves(wy[0], wy[1]);
    const __m128i tl = _mm_mullo_epi16(top, iy), th = _mm_mulhi_epu16(top, iy);
    const __m128i bl = _mm_mullo_epi16(bot, y), bh = _mm_mulhi_epu16(bot, y);
    const __m128i half = _mm_set1_epi32(32768);
    const __m128i c0 = _mm_srli_epi32(
        _mm_add_epi32(_mm_add_epi32(_mm_unpacklo_epi16(tl, th), _mm_unpacklo_epi16(bl, bh)), half), 16);
    const __m128i c1 = _mm_srli_epi32(
        _mm_add_epi32(_mm_add_epi32(_mm_unpackhi_epi16(tl, th), _mm_unpackhi_epi16(bl, bh)), half), 16);
    const __m128i w = _mm_packs_epi32(c0, c1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(w, w));
}
#else
inline uint32_t Bilinear(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t wx, uint32_t wy) {
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        const uint32_t top = ((p00 >> s) & 0xFF) * (256 - wx) + ((p10 >> s) & 0xFF) * wx;
        const uint32_t bot = ((p01 >> s) & 0xFF) * (256 - wx) + ((p11 >> s) & 0xFF) * wx;
        out |= ((top * (256 - wy) + bot * wy + 32768) >> 16) << s;
    }
    return out;
}
#endif

template <TexelFormat F, bool Linear, bool Wide = false>
void SampleSpan(const TexView& t, const float* u, const float* v, int n, uint32_t* out) {
    if constexpr (!Linear) {
        for (int i = 0; i < n; ++i) out[i] = SamplePoint<F>(t, u[i], v[i]);
    } else {
        if constexpr (Wide && F == TexelFormat::A8R8G8B8) {
            const int done = avx2::BilinearArgb(t.bits, t.width, t.height, u, v, n, out);
            u += done;
            v += done;
            out += done;
            n -= done;
        }
        // Positions and weights first, in a loop of arithmetic alone; then the texel reads.
        int xa[kChunk], xb[kChunk], ya[kChunk], yb[kChunk];
        uint32_t wx[kChunk], wy[kChunk];
        for (int i = 0; i < n; ++i) {
            LinearAxis(u[i], t.width, xa[i], xb[i], wx[i]);
            LinearAxis(v[i], t.height, ya[i], yb[i], wy[i]);
        }
        const size_t w = size_t(t.width);
        int i = 0;
#if defined(__SSE2__)
        for (; i + 2 <= n; i += 2) {
            uint32_t p[8];
            for (int k = 0; k < 2; ++k) {
                const size_t ra = size_t(ya[i + k]) * w, rb = size_t(yb[i + k]) * w;
                p[4 * k] = Fetch<F>(t, ra + size_t(xa[i + k]));
                p[4 * k + 1] = Fetch<F>(t, ra + size_t(xb[i + k]));
                p[4 * k + 2] = Fetch<F>(t, rb + size_t(xa[i + k]));
                p[4 * k + 3] = Fetch<F>(t, rb + size_t(xb[i + k]));
            }
            Bilinear2(p, wx + i, wy + i, out + i);
        }
#endif
        for (; i < n; ++i) {
            const size_t ra = size_t(ya[i]) * w, rb = size_t(yb[i]) * w;
            out[i] = Bilinear(Fetch<F>(t, ra + size_t(xa[i])), Fetch<F>(t, ra + size_t(xb[i])),
                              Fetch<F>(t, rb + size_t(xa[i])), Fetch<F>(t, rb + size_t(xb[i])), wx[i], wy[i]);
        }
    }
}

template <TexelFormat F>
void ReadRow(const TexView& t, size_t start, int n, uint32_t* out) {
    if constexpr (F == TexelFormat::A8R8G8B8) {
        std::memcpy(out, t.bits + start * 4, size_t(n) * 4);
    } else {
        for (int i = 0; i < n; ++i) out[i] = Fetch<F>(t, start + size_t(i));
    }
}

template <TexelFormat F>
void TexelLoops(bool linear, SampleFn& sample, SampleFn& point, RowFn& row) {
    sample = !linear                                       ? SampleSpan<F, false>
             : F == TexelFormat::A8R8G8B8 && WideVectors() ? SampleSpan<F, true, true>
                                                           : SampleSpan<F, true>;
    point = SampleSpan<F, false>;
    row = ReadRow<F>;
}

// A texture without texels (no format or no size) reads as transparent black.
void SampleNothing(const TexView&, const float*, const float*, int n, uint32_t* out) {
    std::fill(out, out + n, 0u);
}
void ReadNothing(const TexView&, size_t, int n, uint32_t* out) { std::fill(out, out + n, 0u); }

}  // namespace

BlendFn PickBlend(TargetFormat format, bool enabled, uint32_t sb, uint32_t db) {
    switch (format) {
        case TargetFormat::R5G6B5: return PickBlendFor<TargetFormat::R5G6B5>(enabled, sb, db);
        case TargetFormat::X1R5G5B5: return PickBlendFor<TargetFormat::X1R5G5B5>(enabled, sb, db);
        case TargetFormat::X8R8G8B8: break;
    }
    return PickBlendFor<TargetFormat::X8R8G8B8>(enabled, sb, db);
}

OpaqueRowFn PickOpaqueRow(TargetFormat format) {
    switch (format) {
        case TargetFormat::R5G6B5: return OpaqueRow<TargetFormat::R5G6B5>;
        case TargetFormat::X1R5G5B5: return OpaqueRow<TargetFormat::X1R5G5B5>;
        case TargetFormat::X8R8G8B8: break;
    }
    return WideVectors() ? OpaqueRow<TargetFormat::X8R8G8B8, true> : OpaqueRow<TargetFormat::X8R8G8B8>;
}

void PickTexelLoops(TexelFormat format, bool linear, SampleFn& sample, SampleFn& point, RowFn& row) {
    switch (format) {
        case TexelFormat::A8R8G8B8: return TexelLoops<TexelFormat::A8R8G8B8>(linear, sample, point, row);
        case TexelFormat::A4R4G4B4: return TexelLoops<TexelFormat::A4R4G4B4>(linear, sample, point, row);
        case TexelFormat::R5G6B5: return TexelLoops<TexelFormat::R5G6B5>(linear, sample, point, row);
        case TexelFormat::P8: return TexelLoops<TexelFormat::P8>(linear, sample, point, row);
        case TexelFormat::None: break;
    }
    sample = point = SampleNothing;
    row = ReadNothing;
}

void CombineSpan(uint32_t* px, int n, uint32_t diffuse, uint32_t alphaOp, uint32_t colorOp) {
    if (CombineKeepsTexel(diffuse, alphaOp, colorOp)) return;
    if (colorOp != D3DTOP_SELECTARG1 && colorOp != D3DTOP_SELECTARG2 && alphaOp != D3DTOP_SELECTARG1 &&
        alphaOp != D3DTOP_SELECTARG2) {
        // Modulation of all four channels.
        const uint32_t dr = (diffuse >> 16) & 0xFF, dg = (diffuse >> 8) & 0xFF, db = diffuse & 0xFF;
        const uint32_t da = diffuse >> 24;
        int i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i dv = _mm_unpacklo_epi8(_mm_set1_epi32(int(diffuse)), zero);
        for (; i + 4 <= n; i += 4) {
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i));
            const __m128i lo = Mul255x8(_mm_unpacklo_epi8(t, zero), dv);
            const __m128i hi = Mul255x8(_mm_unpackhi_epi8(t, zero), dv);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(px + i), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; i < n; ++i) {
            const uint32_t t = px[i];
            px[i] = (Mul255(t >> 24, da) << 24) | (Mul255((t >> 16) & 0xFF, dr) << 16) |
                    (Mul255((t >> 8) & 0xFF, dg) << 8) | Mul255(t & 0xFF, db);
        }
        return;
    }
    for (int i = 0; i < n; ++i) px[i] = Combine(px[i], diffuse, alphaOp, colorOp);
}

}  // namespace platform::d3d_kernels
