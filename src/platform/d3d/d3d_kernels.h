#pragma once
// The span loops of the software 3-D device: target pixel formats, blenders, texel readers and
// samplers, and the stage-0 combine. A draw picks its loops once from the tables here and then runs
// whole spans with no state lookups. Each loop computes exactly what the one-pixel-at-a-time rules
// do, so the fast paths never change a pixel (the device tests hold them against a plain per-pixel
// rendering).
#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/d3d/d3d.h"

namespace platform::d3d_kernels {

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
    // Keep on four pixels.
    static void Keep4(Word* p) { Store4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), p); }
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
    static void Keep4(Word*) {}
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
    static void Keep4(Word* p) {
        for (int k = 0; k < 4; ++k) p[k] = Keep(p[k]);
    }
#endif
};

// Writes n shaded colours into a target row from pixel x on.
using BlendFn = void (*)(void* row, int x, const uint32_t* src, int n, uint32_t sb, uint32_t db);
BlendFn PickBlend(TargetFormat format, bool enabled, uint32_t sb, uint32_t db);

// Copies n texels of a 16-bit opaque texture into a target row: what reading, combining with
// white and storing (replaced or blended over, alpha being 255) comes to.
using OpaqueRowFn = void (*)(void* row, int x, const uint8_t* texels, int n);
OpaqueRowFn PickOpaqueRow(TargetFormat format);

// ---- Texels.

struct TexView {
    const uint8_t* bits = nullptr;
    int width = 0, height = 0;
    const uint32_t* palette = nullptr;  // P8: the palette as 0xAARRGGBB
};

using SampleFn = void (*)(const TexView& t, const float* u, const float* v, int n, uint32_t* out);
using RowFn = void (*)(const TexView& t, size_t start, int n, uint32_t* out);

// Pixels shaded per pass of the span loops: small enough for the stack, long enough that the
// per-pass setup does not count.
constexpr int kChunk = 256;

// The texel loops of a texture format: the sampler with the draw's filter, the nearest-texel
// sampler lines use, and the straight row reader. A format without texels reads transparent black.
void PickTexelLoops(TexelFormat format, bool linear, SampleFn& sample, SampleFn& point, RowFn& row);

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

void CombineSpan(uint32_t* px, int n, uint32_t diffuse, uint32_t alphaOp, uint32_t colorOp);

inline uint32_t ToByte(float f) {
    if (f <= 0.0f) return 0;
    if (f >= 255.0f) return 255;
    return uint32_t(f + 0.5f);
}

}  // namespace platform::d3d_kernels
