#include "platform/d3d/d3d.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/system/folders.h"

// Every draw picks its loops once: a texel reader per texture format, a sampler per filter and a
// blender per (target format, blend); the loops then run whole spans with no state lookups. Each
// loop computes exactly what the one-pixel-at-a-time rules do, so the fast paths never change a
// pixel (the device tests hold them against a plain per-pixel rendering).

namespace platform {

namespace {

DDPIXELFORMAT MakeFormat(uint32_t flags, uint32_t bits, uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    DDPIXELFORMAT f;
    f.dwFlags = flags;
    f.dwRGBBitCount = bits;
    f.dwRGBAlphaBitMask = a;
    f.dwRBitMask = r;
    f.dwGBitMask = g;
    f.dwBBitMask = b;
    return f;
}

// a * b / 255, rounded, for bytes.
inline uint32_t Mul255(uint32_t a, uint32_t b) {
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Mul255 on the two bytes at bits 0 and 16 at once (each product and its rounding stay below
// 1 << 16, so the halves never carry into each other).
inline uint32_t Mul255Pair(uint32_t pair, uint32_t f) {
    uint32_t t = pair * f + 0x00800080u;
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

inline uint32_t Expand4(uint32_t n) { return n * 17; }

inline uint32_t From565(uint32_t p) {
    const uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

inline uint32_t From555(uint32_t p) {
    const uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
    return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
}

inline uint32_t From4444(uint32_t p) {
    return (Expand4(p >> 12) << 24) | (Expand4((p >> 8) & 15) << 16) | (Expand4((p >> 4) & 15) << 8) |
           Expand4(p & 15);
}

inline uint32_t PaletteColor(const PALETTEENTRY& e) {
    return (uint32_t(e.peFlags) << 24) | (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
}

// ---- Target pixels: read as 0xFFRRGGBB, written from 0xAARRGGBB (alpha dropped).

template <TargetFormat T>
struct Pixel;

template <>
struct Pixel<TargetFormat::X8R8G8B8> {
    using Word = uint32_t;
    static uint32_t Load(Word p) { return p | 0xFF000000u; }
    static Word Store(uint32_t c) { return c & 0xFFFFFFu; }
    // What reading a pixel and writing it back leaves.
    static Word Keep(Word p) { return p & 0xFFFFFFu; }
#if defined(__SSE2__)
    // Load and Store on four pixels.
    static __m128i Load4(const Word* p) {
        return _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                            _mm_set1_epi32(int(0xFF000000u)));
    }
    static void Store4(__m128i c, Word* p) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_and_si128(c, _mm_set1_epi32(0xFFFFFF)));
    }
#endif
};

template <>
struct Pixel<TargetFormat::R5G6B5> {
    using Word = uint16_t;
    static uint32_t Load(Word p) { return From565(p); }
    static Word Store(uint32_t c) {
        return Word(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
    }
    static Word Keep(Word p) { return p; }
#if defined(__SSE2__)
    static __m128i Load4(const Word* p) {
        const __m128i v =
            _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
        const __m128i r = _mm_and_si128(_mm_srli_epi32(v, 11), _mm_set1_epi32(31));
        const __m128i g = _mm_and_si128(_mm_srli_epi32(v, 5), _mm_set1_epi32(63));
        const __m128i b = _mm_and_si128(v, _mm_set1_epi32(31));
        const __m128i r8 = _mm_or_si128(_mm_slli_epi32(r, 3), _mm_srli_epi32(r, 2));
        const __m128i g8 = _mm_or_si128(_mm_slli_epi32(g, 2), _mm_srli_epi32(g, 4));
        const __m128i b8 = _mm_or_si128(_mm_slli_epi32(b, 3), _mm_srli_epi32(b, 2));
        return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(r8, 16), _mm_slli_epi32(g8, 8)),
                            _mm_or_si128(b8, _mm_set1_epi32(int(0xFF000000u))));
    }
    static void Store4(__m128i c, Word* p) {
        const __m128i w =
            _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(c, 8), _mm_set1_epi32(0xF800)),
                                      _mm_and_si128(_mm_srli_epi32(c, 5), _mm_set1_epi32(0x07E0))),
                         _mm_and_si128(_mm_srli_epi32(c, 3), _mm_set1_epi32(0x001F)));
        // Sign-extended from 16 bits, the words survive the signed pack unchanged.
        const __m128i s = _mm_srai_epi32(_mm_slli_epi32(w, 16), 16);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packs_epi32(s, s));
    }
#endif
};

template <>
struct Pixel<TargetFormat::X1R5G5B5> {
    using Word = uint16_t;
    static uint32_t Load(Word p) { return From555(p); }
    static Word Store(uint32_t c) {
        return Word(((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F));
    }
    static Word Keep(Word p) { return p & 0x7FFF; }
#if defined(__SSE2__)
    static __m128i Load4(const Word* p) {
        return _mm_set_epi32(int(Load(p[3])), int(Load(p[2])), int(Load(p[1])), int(Load(p[0])));
    }
    static void Store4(__m128i c, Word* p) {
        alignas(16) uint32_t v[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(v), c);
        for (int k = 0; k < 4; ++k) p[k] = Store(v[k]);
    }
#endif
};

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

// Writes n shaded colours into a target row from pixel x on.
using BlendFn = void (*)(void* row, int x, const uint32_t* src, int n, uint32_t sb, uint32_t db);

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
            for (int k = 0; k < 4; ++k) row[i + k] = P::Keep(row[i + k]);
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

template <TargetFormat T, Blend B>
void BlendSpan(void* rowPtr, int x, const uint32_t* src, int n, [[maybe_unused]] uint32_t sb,
               [[maybe_unused]] uint32_t db) {
    using P = Pixel<T>;
    auto* row = static_cast<typename P::Word*>(rowPtr) + x;
    if constexpr (B == Blend::Over) {
        OverSpan<T>(row, src, n);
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
    if (sb == D3DBLEND_SRCALPHA && db == D3DBLEND_INVSRCALPHA) return BlendSpan<T, Blend::Over>;
    if (sb == D3DBLEND_SRCALPHA && db == D3DBLEND_ONE) return BlendSpan<T, Blend::AddAlpha>;
    if (sb == D3DBLEND_ONE && db == D3DBLEND_ONE) return BlendSpan<T, Blend::Add>;
    return BlendSpan<T, Blend::General>;
}

BlendFn PickBlend(TargetFormat format, bool enabled, uint32_t sb, uint32_t db) {
    switch (format) {
        case TargetFormat::R5G6B5: return PickBlendFor<TargetFormat::R5G6B5>(enabled, sb, db);
        case TargetFormat::X1R5G5B5: return PickBlendFor<TargetFormat::X1R5G5B5>(enabled, sb, db);
        case TargetFormat::X8R8G8B8: break;
    }
    return PickBlendFor<TargetFormat::X8R8G8B8>(enabled, sb, db);
}

// Copies n texels of a 16-bit opaque texture into a target row: what reading, combining with
// white and storing (replaced or blended over, alpha being 255) comes to.
using OpaqueRowFn = void (*)(void* row, int x, const uint8_t* texels, int n);

template <TargetFormat T>
void OpaqueRow(void* rowPtr, int x, const uint8_t* texels, int n) {
    auto* row = static_cast<typename Pixel<T>::Word*>(rowPtr) + x;
    if constexpr (T == TargetFormat::R5G6B5) {
        std::memcpy(row, texels, size_t(n) * 2);
    } else {
        for (int i = 0; i < n; ++i) {
            uint16_t p;
            std::memcpy(&p, texels + size_t(i) * 2, 2);
            row[i] = Pixel<T>::Store(From565(p));
        }
    }
}

OpaqueRowFn PickOpaqueRow(TargetFormat format) {
    switch (format) {
        case TargetFormat::R5G6B5: return OpaqueRow<TargetFormat::R5G6B5>;
        case TargetFormat::X1R5G5B5: return OpaqueRow<TargetFormat::X1R5G5B5>;
        case TargetFormat::X8R8G8B8: break;
    }
    return OpaqueRow<TargetFormat::X8R8G8B8>;
}

// ---- Texels.

struct TexView {
    const uint8_t* bits = nullptr;
    int width = 0, height = 0;
    const uint32_t* palette = nullptr;  // P8: the palette as 0xAARRGGBB
};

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

using SampleFn = void (*)(const TexView& t, const float* u, const float* v, int n, uint32_t* out);
using RowFn = void (*)(const TexView& t, size_t start, int n, uint32_t* out);

// Pixels shaded per pass of the span loops: small enough for the stack, long enough that the
// per-pass setup does not count.
constexpr int kChunk = 256;

template <TexelFormat F, bool Linear>
void SampleSpan(const TexView& t, const float* u, const float* v, int n, uint32_t* out) {
    if constexpr (!Linear) {
        for (int i = 0; i < n; ++i) out[i] = SamplePoint<F>(t, u[i], v[i]);
    } else {
        // Positions and weights first, in a loop of arithmetic alone; then the texel reads.
        int xa[kChunk], xb[kChunk], ya[kChunk], yb[kChunk];
        uint32_t wx[kChunk], wy[kChunk];
        for (int i = 0; i < n; ++i) {
            LinearAxis(u[i], t.width, xa[i], xb[i], wx[i]);
            LinearAxis(v[i], t.height, ya[i], yb[i], wy[i]);
        }
        const size_t w = size_t(t.width);
        for (int i = 0; i < n; ++i) {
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
    sample = linear ? SampleSpan<F, true> : SampleSpan<F, false>;
    point = SampleSpan<F, false>;
    row = ReadRow<F>;
}

// ---- Stage 0: texture times diffuse for colour; alpha as the alpha operation says.

inline uint32_t Combine(uint32_t texel, uint32_t diffuse, uint32_t alphaOp, uint32_t colorOp) {
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
        uint32_t t = (texel >> s) & 0xFF, d = (diffuse >> s) & 0xFF;
        uint32_t c = colorOp == D3DTOP_SELECTARG1 ? t : colorOp == D3DTOP_SELECTARG2 ? d : Mul255(t, d);
        out |= c << s;
    }
    uint32_t ta = texel >> 24, da = diffuse >> 24;
    uint32_t a = alphaOp == D3DTOP_SELECTARG1 ? ta : alphaOp == D3DTOP_SELECTARG2 ? da : Mul255(ta, da);
    return out | (a << 24);
}

// Whether combining with this diffuse colour leaves every texel as it is (white and opaque
// under modulation).
inline bool CombineKeepsTexel(uint32_t diffuse, uint32_t alphaOp, uint32_t colorOp) {
    const bool colorKept =
        colorOp == D3DTOP_SELECTARG1 || (colorOp != D3DTOP_SELECTARG2 && (diffuse & 0xFFFFFFu) == 0xFFFFFFu);
    const bool alphaKept =
        alphaOp == D3DTOP_SELECTARG1 || (alphaOp != D3DTOP_SELECTARG2 && diffuse >> 24 == 255);
    return colorKept && alphaKept;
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

inline uint32_t ToByte(float f) {
    if (f <= 0.0f) return 0;
    if (f >= 255.0f) return 255;
    return uint32_t(f + 0.5f);
}

}  // namespace

DDPIXELFORMAT PixelFormatA8R8G8B8() {
    return MakeFormat(uint32_t(DDPF_RGB) | DDPF_ALPHAPIXELS, 32, 0xFF000000u, 0xFF0000u, 0xFF00u, 0xFFu);
}
DDPIXELFORMAT PixelFormatA4R4G4B4() {
    return MakeFormat(uint32_t(DDPF_RGB) | DDPF_ALPHAPIXELS, 16, 0xF000u, 0x0F00u, 0x00F0u, 0x000Fu);
}
DDPIXELFORMAT PixelFormatR5G6B5() { return MakeFormat(DDPF_RGB, 16, 0, 0xF800u, 0x07E0u, 0x001Fu); }
DDPIXELFORMAT PixelFormatP8() { return MakeFormat(uint32_t(DDPF_RGB) | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0); }

bool SamePixelFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b) {
    return a.dwSize == b.dwSize && a.dwFlags == b.dwFlags && a.dwRGBBitCount == b.dwRGBBitCount &&
           a.dwRBitMask == b.dwRBitMask && a.dwGBitMask == b.dwGBitMask && a.dwBBitMask == b.dwBBitMask &&
           a.dwRGBAlphaBitMask == b.dwRGBAlphaBitMask;
}

TexelFormat TexelFormatOf(const DDPIXELFORMAT& format) {
    if (SamePixelFormat(format, PixelFormatA8R8G8B8())) return TexelFormat::A8R8G8B8;
    if (SamePixelFormat(format, PixelFormatA4R4G4B4())) return TexelFormat::A4R4G4B4;
    if (SamePixelFormat(format, PixelFormatR5G6B5())) return TexelFormat::R5G6B5;
    if (SamePixelFormat(format, PixelFormatP8())) return TexelFormat::P8;
    return TexelFormat::None;
}

int TexelBytes(TexelFormat format) {
    switch (format) {
        case TexelFormat::A8R8G8B8: return 4;
        case TexelFormat::A4R4G4B4:
        case TexelFormat::R5G6B5: return 2;
        case TexelFormat::P8: return 1;
        case TexelFormat::None: break;
    }
    return 0;
}

AdapterIdentifier SoftwareAdapterIdentifier() {
    AdapterIdentifier id;
    // The "driver" is this program itself, so its date is the build's.
    id.driver = ProgramPath();
    id.description = "Kandrel software 3-D device";
    static const uint8_t kGuid[16] = {0x4B, 0x61, 0x6E, 0x64, 0x72, 0x65, 0x6C, 0x33,
                                      0x44, 0x2D, 0x73, 0x6F, 0x66, 0x74, 0x00, 0x01};
    std::memcpy(id.deviceIdentifier.bytes, kGuid, 16);
    return id;
}

D3DTexture::D3DTexture(int width, int height, TexelFormat format)
    : mWidth(width),
      mHeight(height),
      mFormat(format),
      mBits(static_cast<size_t>(width) * height * TexelBytes(format)) {}

HRESULT D3DTexture::Lock(void** bits, int* pitch) {
    if (mLocked) return DDERR_SURFACEBUSY;
    mLocked = true;
    *bits = mBits.data();
    *pitch = Pitch();
    return S_OK;
}

HRESULT D3DTexture::Unlock() {
    if (!mLocked) return DDERR_NOTLOCKED;
    mLocked = false;
    return S_OK;
}

uint32_t D3DTexture::Texel(int x, int y) const {
    const size_t i = static_cast<size_t>(y) * mWidth + x;
    switch (mFormat) {
        case TexelFormat::A8R8G8B8: {
            uint32_t p;
            std::memcpy(&p, &mBits[i * 4], 4);
            return p;
        }
        case TexelFormat::A4R4G4B4: return From4444(mBits[i * 2] | (mBits[i * 2 + 1] << 8));
        case TexelFormat::R5G6B5: return From565(mBits[i * 2] | (mBits[i * 2 + 1] << 8));
        case TexelFormat::P8: return mPalette ? PaletteColor(mPalette->entries[mBits[i]]) : 0xFF000000u;
        case TexelFormat::None: break;
    }
    return 0;
}

D3DDevice::D3DDevice(const RenderTarget& target) : mTarget(target) {
    mViewport.dwWidth = uint32_t(std::max(target.width, 0));
    mViewport.dwHeight = uint32_t(std::max(target.height, 0));
    mRenderStates[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    mRenderStates[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    mRenderStates[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    mStageStates[D3DTSS_COLOROP] = D3DTOP_MODULATE;
    mStageStates[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    mStageStates[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    mStageStates[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    mStageStates[D3DTSS_MAGFILTER] = D3DTFG_POINT;
    mStageStates[D3DTSS_MINFILTER] = D3DTFN_POINT;
    mStageStates[D3DTSS_MIPFILTER] = D3DTFP_NONE;
}

HRESULT D3DDevice::GetCaps(D3DDEVICEDESC7* desc) const {
    if (!desc) return DDERR_INVALIDPARAMS;
    desc->dwTextureCaps = D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_ALPHAPALETTE;
    desc->dwMinTextureWidth = desc->dwMinTextureHeight = 1;
    desc->dwMaxTextureWidth = desc->dwMaxTextureHeight = 1024;
    desc->dwMaxTextureAspectRatio = 1024;
    return S_OK;
}

std::vector<DDPIXELFORMAT> D3DDevice::EnumTextureFormats() const {
    return {PixelFormatA8R8G8B8(), PixelFormatA4R4G4B4(), PixelFormatR5G6B5(), PixelFormatP8()};
}

HRESULT D3DDevice::SetRenderTarget(const RenderTarget& target) {
    if (!target.pixels || target.width <= 0 || target.height <= 0) return DDERR_INVALIDPARAMS;
    mTarget = target;
    return S_OK;
}

HRESULT D3DDevice::SetViewport(const D3DVIEWPORT7& viewport) {
    if (viewport.dwX + viewport.dwWidth > uint32_t(mTarget.width) ||
        viewport.dwY + viewport.dwHeight > uint32_t(mTarget.height))
        return DDERR_INVALIDPARAMS;
    mViewport = viewport;
    return S_OK;
}

HRESULT D3DDevice::GetViewport(D3DVIEWPORT7* viewport) const {
    if (!viewport) return DDERR_INVALIDPARAMS;
    *viewport = mViewport;
    return S_OK;
}

HRESULT D3DDevice::Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, uint32_t color, float,
                         uint32_t) {
    if (!mTarget.pixels) return D3DERR_INVALID_DEVICE;
    if (!(flags & D3DCLEAR_TARGET)) return S_OK;
    auto fill = [&](int x1, int y1, int x2, int y2) {
        x1 = std::max<int>(x1, mViewport.dwX);
        y1 = std::max<int>(y1, mViewport.dwY);
        x2 = std::min<int>(x2, mViewport.dwX + mViewport.dwWidth);
        y2 = std::min<int>(y2, mViewport.dwY + mViewport.dwHeight);
        for (int y = y1; y < y2 && x1 < x2; ++y) {
            uint8_t* row = static_cast<uint8_t*>(mTarget.pixels) + static_cast<ptrdiff_t>(y) * mTarget.pitch;
            switch (mTarget.format) {
                case TargetFormat::X8R8G8B8: {
                    auto* p = reinterpret_cast<uint32_t*>(row);
                    std::fill(p + x1, p + x2, Pixel<TargetFormat::X8R8G8B8>::Store(color));
                    break;
                }
                case TargetFormat::R5G6B5: {
                    auto* p = reinterpret_cast<uint16_t*>(row);
                    std::fill(p + x1, p + x2, Pixel<TargetFormat::R5G6B5>::Store(color));
                    break;
                }
                case TargetFormat::X1R5G5B5: {
                    auto* p = reinterpret_cast<uint16_t*>(row);
                    std::fill(p + x1, p + x2, Pixel<TargetFormat::X1R5G5B5>::Store(color));
                    break;
                }
            }
        }
    };
    if (count == 0 || !rects) {
        fill(0, 0, mTarget.width, mTarget.height);
    } else {
        for (uint32_t i = 0; i < count; ++i) fill(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    }
    return S_OK;
}

HRESULT D3DDevice::BeginScene() {
    if (mInScene) return D3DERR_SCENE_IN_SCENE;
    mInScene = true;
    return S_OK;
}

HRESULT D3DDevice::EndScene() {
    if (!mInScene) return D3DERR_SCENE_NOT_IN_SCENE;
    mInScene = false;
    return S_OK;
}

HRESULT D3DDevice::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
    if (state >= mRenderStates.size()) return DDERR_INVALIDPARAMS;
    mRenderStates[state] = value;
    return S_OK;
}

uint32_t D3DDevice::GetRenderState(D3DRENDERSTATETYPE state) const {
    return state < mRenderStates.size() ? mRenderStates[state] : 0;
}

HRESULT D3DDevice::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value) {
    // One texture stage is all the renderer uses.
    if (stage != 0 || state >= mStageStates.size()) return DDERR_INVALIDPARAMS;
    mStageStates[state] = value;
    return S_OK;
}

uint32_t D3DDevice::GetTextureStageState(D3DTEXTURESTAGESTATETYPE state) const {
    return state < mStageStates.size() ? mStageStates[state] : 0;
}

HRESULT D3DDevice::SetTexture(uint32_t stage, D3DTexture* texture) {
    if (stage != 0) return DDERR_INVALIDPARAMS;
    mTexture = texture;
    return S_OK;
}

namespace {

// What one draw call needs, looked up once.
struct Raster {
    uint8_t* pixels = nullptr;
    ptrdiff_t pitch = 0;
    int vx1 = 0, vy1 = 0, vx2 = 0, vy2 = 0;  // viewport, right and bottom exclusive
    BlendFn blend = nullptr;
    uint32_t srcBlend = 0, destBlend = 0;
    bool textured = false;
    bool linear = false;
    TexView tex;
    SampleFn sample = nullptr;       // with the draw's filter
    SampleFn samplePoint = nullptr;  // lines always sample the nearest texel
    RowFn readRow = nullptr;
    OpaqueRowFn opaqueRow = nullptr;  // for an opaque 16-bit texture replacing or blended over
    uint32_t alphaOp = 0, colorOp = 0;
    uint32_t palette[256];

    void* Row(int y) const { return pixels + ptrdiff_t(y) * pitch; }
    void Blend(int x, int y, const uint32_t* src, int n) const {
        blend(Row(y), x, src, n, srcBlend, destBlend);
    }
};

// A texture without texels (no format or no size) reads as transparent black.
void SampleNothing(const TexView&, const float*, const float*, int n, uint32_t* out) {
    std::fill(out, out + n, 0u);
}
void ReadNothing(const TexView&, size_t, int n, uint32_t* out) { std::fill(out, out + n, 0u); }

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

// An axis-aligned quad whose texels map one to one onto pixels, corners on half-pixel
// positions: every pixel centre falls on a texel centre, so both filters give that texel and the
// quad is drawn row by row straight from the texture.
bool FastQuad(const Raster& r, const D3DTLVERTEX* v) {
    const float left = v[0].sx, top = v[0].sy, right = v[2].sx, bottom = v[1].sy;
    if (v[1].sx != left || v[2].sy != top || v[3].sx != right || v[3].sy != bottom) return false;
    if (v[1].tu != v[0].tu || v[2].tv != v[0].tv || v[3].tu != v[2].tu || v[3].tv != v[1].tv) return false;
    if (v[0].color != v[1].color || v[0].color != v[2].color || v[0].color != v[3].color) return false;
    const int tw = r.tex.width, th = r.tex.height;
    const float u0 = v[0].tu * tw, v0 = v[0].tv * th;
    const float u1 = v[2].tu * tw, v1 = v[1].tv * th;
    if (left - std::floor(left) != 0.5f || top - std::floor(top) != 0.5f) return false;
    if (right <= left || bottom <= top || u1 - u0 != right - left || v1 - v0 != bottom - top) return false;
    if (u0 != std::floor(u0) || v0 != std::floor(v0) || u0 < 0 || v0 < 0 || u1 > tw || v1 > th) return false;
    const int px0 = int(left + 0.5f), py0 = int(top + 0.5f);
    const int pw = int(right - left), ph = int(bottom - top);
    const int x1 = std::max(px0, r.vx1), y1 = std::max(py0, r.vy1);
    const int x2 = std::min(px0 + pw, r.vx2), y2 = std::min(py0 + ph, r.vy2);
    const uint32_t diffuse = v[0].color;
    const int tx0 = int(u0) - px0, ty0 = int(v0) - py0;
    if (r.opaqueRow && CombineKeepsTexel(diffuse, r.alphaOp, r.colorOp)) {
        for (int y = y1; y < y2 && x1 < x2; ++y)
            r.opaqueRow(r.Row(y), x1, r.tex.bits + (size_t(y + ty0) * size_t(tw) + size_t(x1 + tx0)) * 2,
                        x2 - x1);
        return true;
    }
    uint32_t buf[kChunk];
    const int w = x2 - x1;
    if (w > 0 && w <= kChunk / 2) {
        // Narrow quads (glyphs): several rows read and combined in one pass.
        const int rows = kChunk / w;
        for (int y = y1; y < y2; y += rows) {
            const int n = std::min(rows, y2 - y);
            for (int k = 0; k < n; ++k)
                r.readRow(r.tex, size_t(y + k + ty0) * size_t(tw) + size_t(x1 + tx0), w, buf + k * w);
            CombineSpan(buf, n * w, diffuse, r.alphaOp, r.colorOp);
            for (int k = 0; k < n; ++k) r.Blend(x1, y + k, buf + k * w, w);
        }
        return true;
    }
    for (int y = y1; y < y2; ++y) {
        const size_t texRow = size_t(y + ty0) * size_t(tw);
        for (int x = x1; x < x2; x += kChunk) {
            const int n = std::min(kChunk, x2 - x);
            r.readRow(r.tex, texRow + size_t(x + tx0), n, buf);
            CombineSpan(buf, n, diffuse, r.alphaOp, r.colorOp);
            r.Blend(x, y, buf, n);
        }
    }
    return true;
}

struct Edge {
    double x0, y0, dx, dy;
    bool topLeft;
    // The edge function with its row term computed once per row: the same operations, in the
    // same order, as dx * (py - y0) - dy * (px - x0).
    double RowTerm(int py) const { return dx * (double(py) - y0); }
    double At(double rowTerm, int px) const { return rowTerm - dy * (double(px) - x0); }
    bool Covers(double rowTerm, int px) const {
        const double w = At(rowTerm, px);
        return w > 0 || (w == 0 && topLeft);
    }

    // Cuts [lo, hi] down to the pixels of the row on this edge's inner side. The edge function
    // is monotonic in x even as rounded, so the inner side is one run; its end is estimated and
    // then settled by the exact test. False when nothing is left.
    bool Narrow(double rowTerm, int& lo, int& hi) const {
        if (dy == 0) return Covers(rowTerm, lo);
        const double cross = x0 + rowTerm / dy;
        if (dy < 0) {  // inside from some x on
            const double c = std::ceil(cross);
            int s = c < lo ? lo : c > hi + 1.0 ? hi + 1 : int(c);
            while (s > lo && Covers(rowTerm, s - 1)) --s;
            while (s <= hi && !Covers(rowTerm, s)) ++s;
            lo = s;
        } else {  // inside up to some x
            const double f = std::floor(cross);
            int e = f < lo - 1.0 ? lo - 1 : f > hi ? hi : int(f);
            while (e < hi && Covers(rowTerm, e + 1)) ++e;
            while (e >= lo && !Covers(rowTerm, e)) --e;
            hi = e;
        }
        return lo <= hi;
    }
};

Edge MakeEdge(const D3DTLVERTEX& p, const D3DTLVERTEX& q) {
    Edge e{p.sx, p.sy, double(q.sx) - p.sx, double(q.sy) - p.sy, false};
    e.topLeft = (e.dy == 0 && e.dx > 0) || e.dy < 0;
    return e;
}

struct Interp {
    float r, g, b, a, u, v;
};

Interp Unpack(const D3DTLVERTEX& v) {
    return {float((v.color >> 16) & 0xFF),
            float((v.color >> 8) & 0xFF),
            float(v.color & 0xFF),
            float(v.color >> 24),
            v.tu,
            v.tv};
}

// Pixel centres at integer coordinates, top-left fill rule, colour and texture coordinates
// interpolated by barycentric weights.
void Triangle(const Raster& r, const D3DTLVERTEX& a, const D3DTLVERTEX& bIn, const D3DTLVERTEX& cIn) {
    const D3DTLVERTEX* b = &bIn;
    const D3DTLVERTEX* c = &cIn;
    double area = double(b->sx - a.sx) * (c->sy - a.sy) - double(b->sy - a.sy) * (c->sx - a.sx);
    // A vertex at infinity or NaN has no area to fill.
    if (area == 0.0 || !std::isfinite(area)) return;
    if (area < 0) {
        std::swap(b, c);
        area = -area;
    }
    const Edge e0 = MakeEdge(*b, *c), e1 = MakeEdge(*c, a), e2 = MakeEdge(a, *b);
    const double minX = std::min({double(a.sx), double(b->sx), double(c->sx)});
    const double maxX = std::max({double(a.sx), double(b->sx), double(c->sx)});
    const double minY = std::min({double(a.sy), double(b->sy), double(c->sy)});
    const double maxY = std::max({double(a.sy), double(b->sy), double(c->sy)});
    const int x1 = std::max(r.vx1, int(std::max(std::ceil(minX), -1e9)));
    const int x2 = std::min(r.vx2 - 1, int(std::min(std::floor(maxX), 1e9)));
    const int y1 = std::max(r.vy1, int(std::max(std::ceil(minY), -1e9)));
    const int y2 = std::min(r.vy2 - 1, int(std::min(std::floor(maxY), 1e9)));
    if (x1 > x2 || y1 > y2) return;

    const Interp ia = Unpack(a), ib = Unpack(*b), ic = Unpack(*c);
    const bool flat = a.color == b->color && a.color == c->color;
    const double inv = 1.0 / area;
    float l0[kChunk], l1[kChunk], l2[kChunk], tu[kChunk], tv[kChunk];
    uint32_t diffuse[kChunk], color[kChunk];
    if (flat && !r.textured) std::fill(color, color + kChunk, a.color);
    for (int y = y1; y <= y2; ++y) {
        const double t0 = e0.RowTerm(y), t1 = e1.RowTerm(y), t2 = e2.RowTerm(y);
        int lo = x1, hi = x2;
        if (!e0.Narrow(t0, lo, hi) || !e1.Narrow(t1, lo, hi) || !e2.Narrow(t2, lo, hi)) continue;
        for (int xs = lo; xs <= hi; xs += kChunk) {
            const int n = std::min(kChunk, hi - xs + 1);
            if (!flat || r.textured) {
                // w0 weighs vertex a (opposite edge b-c), w1 vertex b, w2 vertex c.
                for (int i = 0; i < n; ++i) {
                    l0[i] = float(e0.At(t0, xs + i) * inv);
                    l1[i] = float(e1.At(t1, xs + i) * inv);
                    l2[i] = float(e2.At(t2, xs + i) * inv);
                }
            }
            if (!flat) {
                for (int i = 0; i < n; ++i)
                    diffuse[i] = (ToByte(ia.a * l0[i] + ib.a * l1[i] + ic.a * l2[i]) << 24) |
                                 (ToByte(ia.r * l0[i] + ib.r * l1[i] + ic.r * l2[i]) << 16) |
                                 (ToByte(ia.g * l0[i] + ib.g * l1[i] + ic.g * l2[i]) << 8) |
                                 ToByte(ia.b * l0[i] + ib.b * l1[i] + ic.b * l2[i]);
            }
            if (r.textured) {
                for (int i = 0; i < n; ++i) {
                    tu[i] = ia.u * l0[i] + ib.u * l1[i] + ic.u * l2[i];
                    tv[i] = ia.v * l0[i] + ib.v * l1[i] + ic.v * l2[i];
                }
                r.sample(r.tex, tu, tv, n, color);
                if (flat) {
                    CombineSpan(color, n, a.color, r.alphaOp, r.colorOp);
                } else {
                    for (int i = 0; i < n; ++i)
                        color[i] = Combine(color[i], diffuse[i], r.alphaOp, r.colorOp);
                }
                r.Blend(xs, y, color, n);
            } else {
                r.Blend(xs, y, flat ? color : diffuse, n);
            }
        }
    }
}

void Line(const Raster& r, const D3DTLVERTEX& a, const D3DTLVERTEX& b) {
    const double dx = double(b.sx) - a.sx, dy = double(b.sy) - a.sy;
    const long steps = std::lround(std::max(std::fabs(dx), std::fabs(dy)));
    if (steps <= 0 || steps > (1L << 20)) return;
    const Interp ia = Unpack(a), ib = Unpack(b);
    // The end pixel is left out, so strips do not draw shared vertices twice.
    for (long i = 0; i < steps; ++i) {
        const double t = double(i) / double(steps);
        const int x = int(std::floor(a.sx + dx * t + 0.5)), y = int(std::floor(a.sy + dy * t + 0.5));
        if (x < r.vx1 || x >= r.vx2 || y < r.vy1 || y >= r.vy2) continue;
        const float ft = float(t);
        uint32_t color = (ToByte(ia.a + (ib.a - ia.a) * ft) << 24) |
                         (ToByte(ia.r + (ib.r - ia.r) * ft) << 16) |
                         (ToByte(ia.g + (ib.g - ia.g) * ft) << 8) | ToByte(ia.b + (ib.b - ia.b) * ft);
        if (r.textured) {
            const float u = ia.u + (ib.u - ia.u) * ft, v = ia.v + (ib.v - ia.v) * ft;
            uint32_t texel;
            r.samplePoint(r.tex, &u, &v, 1, &texel);
            color = Combine(texel, color, r.alphaOp, r.colorOp);
        }
        r.Blend(x, y, &color, 1);
    }
}

}  // namespace

HRESULT D3DDevice::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t fvf, const void* vertices, uint32_t count,
                                 uint32_t) {
    if (FAILED(mDrawFault)) return mDrawFault;
    if (fvf != D3DFVF_TLVERTEX_ALL || (!vertices && count > 0)) return DDERR_INVALIDPARAMS;
    if (!mInScene) return D3DERR_SCENE_NOT_IN_SCENE;
    if (!mTarget.pixels) return D3DERR_INVALID_DEVICE;
    if (mTexture && mTexture->IsLocked()) return D3DERR_TEXTURE_LOCKED;
    switch (type) {
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:
        case D3DPT_TRIANGLELIST:
        case D3DPT_LINESTRIP:
        case D3DPT_LINELIST: break;
        default: return DDERR_INVALIDPARAMS;
    }

    Raster r;
    r.pixels = static_cast<uint8_t*>(mTarget.pixels);
    r.pitch = mTarget.pitch;
    r.vx1 = int(mViewport.dwX);
    r.vy1 = int(mViewport.dwY);
    r.vx2 = r.vx1 + int(mViewport.dwWidth);
    r.vy2 = r.vy1 + int(mViewport.dwHeight);
    r.srcBlend = mRenderStates[D3DRENDERSTATE_SRCBLEND];
    r.destBlend = mRenderStates[D3DRENDERSTATE_DESTBLEND];
    r.blend = PickBlend(mTarget.format, mRenderStates[D3DRENDERSTATE_ALPHABLENDENABLE] != 0, r.srcBlend,
                        r.destBlend);
    r.alphaOp = mStageStates[D3DTSS_ALPHAOP];
    r.colorOp = mStageStates[D3DTSS_COLOROP];
    r.textured = mTexture != nullptr;
    if (r.textured) {
        r.linear = mStageStates[D3DTSS_MAGFILTER] == D3DTFG_LINEAR ||
                   mStageStates[D3DTSS_MINFILTER] == D3DTFN_LINEAR;
        r.tex.bits = mTexture->Bits();
        r.tex.width = mTexture->Width();
        r.tex.height = mTexture->Height();
        TexelFormat format = mTexture->Format();
        if (r.tex.width <= 0 || r.tex.height <= 0) format = TexelFormat::None;
        if (format == TexelFormat::P8) {
            const D3DPalette* palette = mTexture->Palette();
            for (int i = 0; i < 256; ++i)
                r.palette[i] = palette ? PaletteColor(palette->entries[i]) : 0xFF000000u;
            r.tex.palette = r.palette;
        }
        PickTexelLoops(format, r.linear, r.sample, r.samplePoint, r.readRow);
        const bool blendEnabled = mRenderStates[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
        if (format == TexelFormat::R5G6B5 &&
            (!blendEnabled || (r.srcBlend == D3DBLEND_SRCALPHA && r.destBlend == D3DBLEND_INVSRCALPHA)))
            r.opaqueRow = PickOpaqueRow(mTarget.format);
    }

    const auto* v = static_cast<const D3DTLVERTEX*>(vertices);
    switch (type) {
        case D3DPT_TRIANGLESTRIP:
            if (count == 4 && r.textured && FastQuad(r, v)) {
                ++mFastQuads;
                break;
            }
            for (uint32_t i = 2; i < count; ++i) Triangle(r, v[i - 2], v[i - 1], v[i]);
            break;
        case D3DPT_TRIANGLEFAN:
            for (uint32_t i = 2; i < count; ++i) Triangle(r, v[0], v[i - 1], v[i]);
            break;
        case D3DPT_TRIANGLELIST:
            for (uint32_t i = 2; i < count; i += 3) Triangle(r, v[i - 2], v[i - 1], v[i]);
            break;
        case D3DPT_LINESTRIP:
            for (uint32_t i = 1; i < count; ++i) Line(r, v[i - 1], v[i]);
            break;
        default:  // D3DPT_LINELIST
            for (uint32_t i = 1; i < count; i += 2) Line(r, v[i - 1], v[i]);
            break;
    }
    return S_OK;
}

}  // namespace platform
