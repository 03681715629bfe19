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

// Colour channels in pairs of 16-bit lanes (Avx2Lanes.h); alpha is masked off or unused.

// 256 - a * A / 255 per pixel (the division exact for products up to 65534), or 0 where an opaque
// pixel meets an opaque tint.
inline __m256i Keep(__m256i a32, __m256i tintAlpha, bool opaqueTint) {
    const __m256i q = ScaleBy255(a32, tintAlpha);
    const __m256i k = _mm256_sub_epi32(_mm256_set1_epi32(256), q);
    return opaqueTint ? _mm256_andnot_si256(_mm256_cmpeq_epi32(a32, _mm256_set1_epi32(255)), k) : k;
}

}  // namespace

namespace {

// Source over for pixels that are neither clear nor opaque: d * (256 - a) >> 8 per colour byte
// added to the source; the alpha byte of d is masked off first.
inline __m256i OverPartial(__m256i s, __m256i d, __m256i a) {
    const __m256i k = BothLanes(_mm256_sub_epi32(_mm256_set1_epi32(256), a));
    const __m256i dc = _mm256_and_si256(d, ColourBytes());
    const __m256i rb = _mm256_srli_epi16(_mm256_mullo_epi16(RedBlue(dc), k), 8);
    const __m256i g = _mm256_srli_epi16(_mm256_mullo_epi16(GreenAlpha(dc), k), 8);
    return _mm256_add_epi32(s, Join(rb, g));
}

}  // namespace

int Over(uint32_t* out, const uint32_t* in, int n) {
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = Load(in + i);
        const __m256i a = _mm256_srli_epi32(s, 24);
        const __m256i opaque = _mm256_cmpeq_epi32(a, _mm256_set1_epi32(255));
        // Sprites are mostly opaque inside: that test first.
        if (All(opaque)) {
            Store(out + i, s);
            continue;
        }
        const __m256i clear = _mm256_cmpeq_epi32(a, zero);
        if (All(clear)) continue;
        const __m256i d = Load(out + i);
        Store(out + i, Select(clear, d, Select(opaque, s, OverPartial(s, d, a))));
    }
    return i;
}

void OverRows(uint32_t* out, size_t outStride, const uint32_t* in, size_t inStride, int n, int rows) {
    OverRowsWith(out, outStride, in, inStride, n, rows, Over, OverPartial);
}

int TintedOver(uint32_t* out, const uint32_t* in, int n, const ByteTint& tint) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i cRB = _mm256_set1_epi32(int((uint32_t(tint.colour[2]) << 16) | tint.colour[0]));
    const __m256i cGA = _mm256_set1_epi32(int(tint.colour[1]));
    const __m256i tintAlpha = _mm256_set1_epi32(int(tint.alpha));
    const bool opaqueTint = tint.alpha >= 255;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = Load(in + i);
        const __m256i a = _mm256_srli_epi32(s, 24);
        const __m256i clear = _mm256_cmpeq_epi32(a, zero);
        if (All(clear)) continue;
        const __m256i d = Load(out + i);
        const __m256i k = BothLanes(Keep(a, tintAlpha, opaqueTint));
        // (d * k + s * c) >> 8 keeps its low byte only: bits 8-15 of the sum, which the 16-bit
        // sum of the two products still holds.
        const __m256i rb = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(RedBlue(d), k), _mm256_mullo_epi16(RedBlue(s), cRB)), 8);
        const __m256i g = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(GreenAlpha(d), k), _mm256_mullo_epi16(GreenAlpha(s), cGA)),
            8);
        Store(out + i, Select(clear, d, _mm256_and_si256(Join(rb, g), ColourBytes())));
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
void OverRows(uint32_t*, size_t, const uint32_t*, size_t, int, int) {}
int TintedOver(uint32_t*, const uint32_t*, int, const ByteTint&) { return 0; }
int Add(uint32_t*, const uint32_t*, int) { return 0; }
int TintedAdd(uint32_t*, const uint32_t*, int, const ByteTint&) { return 0; }
}  // namespace Plinth::SurfaceRows::Avx2
#endif
