// The 32-bit surface row kernels eight pixels at a time, for processors with AVX2 (this file is
// built for them; SurfaceRows.cpp calls it only where the processor has them). The forms are the
// four-pixel ones of SurfaceRows.cpp; every operation works within 128-bit halves, so each half
// is that form on its own four pixels.
#include "engine/graphics/SurfaceRows.h"

#include <cstdint>

#if defined(__AVX2__)
#include "engine/graphics/Avx2Lanes.h"

namespace Plinth::SurfaceRows::Avx2 {

namespace {

using namespace Avx2Lanes;

inline __m256i ColourBytes() { return _mm256_set1_epi32(0x00FFFFFF); }

inline __m256i TintColour(const ByteTint& t) {
    const auto c = [&](int b) { return short(t.colour[b]); };
    return _mm256_set_epi16(0, c(2), c(1), c(0), 0, c(2), c(1), c(0), 0, c(2), c(1), c(0), 0, c(2), c(1),
                            c(0));
}

inline __m256i Fade2(__m256i s16, __m256i d16) {
    const __m256i k = _mm256_sub_epi16(_mm256_set1_epi16(256), SpreadAlpha(s16));
    return _mm256_srli_epi16(_mm256_mullo_epi16(d16, k), 8);
}

inline __m256i Mix2(__m256i s16, __m256i d16, __m256i k, __m256i c) {
    const __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi16(d16, s16), _mm256_unpacklo_epi16(k, c));
    const __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi16(d16, s16), _mm256_unpackhi_epi16(k, c));
    const __m256i sums = _mm256_packs_epi32(_mm256_srli_epi32(lo, 8), _mm256_srli_epi32(hi, 8));
    return _mm256_and_si256(sums, _mm256_set1_epi16(0xFF));
}

inline __m256i Keep2(__m256i s16, __m256i tintAlpha, bool opaqueTint) {
    const __m256i a = SpreadAlpha(s16);
    const __m256i x = _mm256_mullo_epi16(a, tintAlpha);
    const __m256i q = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
    const __m256i k = _mm256_sub_epi16(_mm256_set1_epi16(256), q);
    return opaqueTint ? _mm256_andnot_si256(_mm256_cmpeq_epi16(a, _mm256_set1_epi16(255)), k) : k;
}

}  // namespace

int Over(uint32_t* out, const uint32_t* in, int n) {
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = Load(in + i);
        const __m256i a = _mm256_srli_epi32(s, 24);
        const __m256i clear = _mm256_cmpeq_epi32(a, zero);
        if (All(clear)) continue;
        const __m256i opaque = _mm256_cmpeq_epi32(a, _mm256_set1_epi32(255));
        if (All(opaque)) {
            Store(out + i, s);
            continue;
        }
        const __m256i d = Load(out + i);
        const __m256i dc = _mm256_and_si256(d, ColourBytes());
        const __m256i faded =
            _mm256_packus_epi16(Fade2(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(dc, zero)),
                                Fade2(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(dc, zero)));
        Store(out + i, Select(clear, d, Select(opaque, s, _mm256_add_epi32(s, faded))));
    }
    return i;
}

int TintedOver(uint32_t* out, const uint32_t* in, int n, const ByteTint& tint) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i colour = TintColour(tint);
    const __m256i tintAlpha = _mm256_set1_epi16(short(tint.alpha));
    const bool opaqueTint = tint.alpha >= 255;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = Load(in + i);
        const __m256i clear = _mm256_cmpeq_epi32(_mm256_srli_epi32(s, 24), zero);
        if (All(clear)) continue;
        const __m256i d = Load(out + i);
        auto two = [&](__m256i s16, __m256i d16) {
            return Mix2(s16, d16, Keep2(s16, tintAlpha, opaqueTint), colour);
        };
        const __m256i mixed =
            _mm256_packus_epi16(two(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero)),
                                two(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero)));
        Store(out + i, Select(clear, d, _mm256_and_si256(mixed, ColourBytes())));
    }
    return i;
}

int Add(uint32_t* out, const uint32_t* in, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_and_si256(Load(in + i), ColourBytes());
        const __m256i none = _mm256_cmpeq_epi32(s, _mm256_setzero_si256());
        if (All(none)) continue;
        const __m256i d = Load(out + i);
        Store(out + i, Select(none, d, _mm256_adds_epu8(_mm256_and_si256(d, ColourBytes()), s)));
    }
    return i;
}

int TintedAdd(uint32_t* out, const uint32_t* in, int n, const ByteTint& tint) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i colour = TintColour(tint);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_and_si256(Load(in + i), ColourBytes());
        const __m256i none = _mm256_cmpeq_epi32(s, zero);
        if (All(none)) continue;
        const __m256i d = Load(out + i);
        auto two = [&](__m256i s16) { return _mm256_srli_epi16(_mm256_mullo_epi16(s16, colour), 8); };
        const __m256i adds =
            _mm256_packus_epi16(two(_mm256_unpacklo_epi8(s, zero)), two(_mm256_unpackhi_epi8(s, zero)));
        Store(out + i, Select(none, d, _mm256_adds_epu8(_mm256_and_si256(d, ColourBytes()), adds)));
    }
    return i;
}

}  // namespace Plinth::SurfaceRows::Avx2
#else
// Built without AVX2 the eight-pixel steps do nothing; they are not called then.
namespace Plinth::SurfaceRows::Avx2 {
int Over(uint32_t*, const uint32_t*, int) { return 0; }
int TintedOver(uint32_t*, const uint32_t*, int, const ByteTint&) { return 0; }
int Add(uint32_t*, const uint32_t*, int) { return 0; }
int TintedAdd(uint32_t*, const uint32_t*, int, const ByteTint&) { return 0; }
}  // namespace Plinth::SurfaceRows::Avx2
#endif
