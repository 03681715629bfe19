// Built for processors with AVX2; the stretch calls it only where the processor has them.
#include "engine/graphics/StretchRowsAvx2.h"

#if defined(__AVX2__)
#include "engine/graphics/Avx2Lanes.h"

namespace Plinth::StretchRows::Avx2 {

using namespace Avx2Lanes;

namespace {

inline __m256i Load16(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store16(uint16_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// Four gathered pixels widened to sixteen 16-bit lanes, in order.
inline __m256i Gather4(const uint32_t* in, const int* from) {
    return _mm256_cvtepu8_epi16(
        _mm_setr_epi32(int(in[from[0]]), int(in[from[1]]), int(in[from[2]]), int(in[from[3]])));
}

}  // namespace

int GrowColumns(uint16_t* out, const uint32_t* in, const int* from0, const int* from1, const uint16_t* w0,
                const uint16_t* w1, int n) {
    int j = 0;
    for (; j + 8 <= n; j += 8)
        for (int q = 0; q < 8; q += 4) {
            const size_t at = size_t(4 * (j + q));
            const __m256i a = _mm256_mullo_epi16(Gather4(in, from0 + j + q), Load16(w0 + at));
            const __m256i b = _mm256_mullo_epi16(Gather4(in, from1 + j + q), Load16(w1 + at));
            Store16(out + at, _mm256_add_epi16(a, b));
        }
    return j;
}

int GrowRows(uint32_t* out, const uint16_t* h0, const uint16_t* h1, int w0, int w1, int n) {
    const __m256i flip = _mm256_set1_epi16(int16_t(0x8000));
    const __m256i weights = _mm256_set1_epi32(w0 | (w1 << 16));
    const __m256i bias = _mm256_set1_epi32(32768 * (w0 + w1));
    // Four pixels' sums as 16-bit lanes, in order: the unpacks and the pack undo each other.
    auto four = [&](size_t at) {
        const __m256i x = _mm256_xor_si256(Load16(h0 + at), flip);
        const __m256i y = _mm256_xor_si256(Load16(h1 + at), flip);
        const __m256i lo = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(x, y), weights), bias);
        const __m256i hi = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(x, y), weights), bias);
        return _mm256_packs_epi32(_mm256_srli_epi32(lo, 16), _mm256_srli_epi32(hi, 16));
    };
    int j = 0;
    for (; j + 8 <= n; j += 8) {
        const size_t at = size_t(4 * j);
        // The pack interleaves the halves' 64-bit quarters; the permute puts them back in order.
        const __m256i bytes = _mm256_packus_epi16(four(at), four(at + 16));
        Store(out + j, _mm256_permute4x64_epi64(bytes, 0xD8));
    }
    return j;
}

bool ShrinkColumns(int* cells, const uint32_t* in, const int* start, const int* from0, const int* from1,
                   const int* weights, int n) {
    for (int j = 0; j < n; ++j) {
        __m128i sum = _mm_setzero_si128();
        for (int p = start[j]; p < start[j + 1]; ++p) {
            // The two pixels' channels interleaved, so that one multiply-add sums both taps.
            const __m128i both =
                _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(in[from0[p]])), _mm_cvtsi32_si128(int(in[from1[p]])));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_cvtepu8_epi16(both), _mm_set1_epi32(weights[p])));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + 4 * j), sum);
    }
    return true;
}

int ToBytes(uint32_t* out, const uint32_t* in, int n, bool blueHigh) {
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1), ones = _mm256_set1_epi8(1);
    const __m256i top = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i swap = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6,
                                          5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    int j = 0;
    for (; j + 8 <= n; j += 8) {
        const __m256i x = Load(in + j);
        // c * 255 >> 8 is c - 1 for every byte but 0.
        const __m256i c = _mm256_subs_epu8(x, ones);
        // Alpha + 1 in both 16-bit halves of each pixel's word, then in all four of its lanes.
        const __m256i a = _mm256_add_epi32(_mm256_srli_epi32(x, 24), one);
        const __m256i a2 = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
        // (c << 8) * (alpha + 1) >> 16 is c * (alpha + 1) >> 8.
        const __m256i lo = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, c), _mm256_unpacklo_epi32(a2, a2));
        const __m256i hi = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, c), _mm256_unpackhi_epi32(a2, a2));
        const __m256i v =
            _mm256_or_si256(_mm256_andnot_si256(top, _mm256_packus_epi16(lo, hi)), _mm256_and_si256(top, x));
        Store(out + j, blueHigh ? _mm256_shuffle_epi8(v, swap) : v);
    }
    return j;
}

}  // namespace Plinth::StretchRows::Avx2

#else
// Built without AVX2 the eight-pixel steps do nothing; they are not called then.
namespace Plinth::StretchRows::Avx2 {
int GrowColumns(uint16_t*, const uint32_t*, const int*, const int*, const uint16_t*, const uint16_t*, int) {
    return 0;
}
int GrowRows(uint32_t*, const uint16_t*, const uint16_t*, int, int, int) { return 0; }
bool ShrinkColumns(int*, const uint32_t*, const int*, const int*, const int*, const int*, int) {
    return false;
}
int ToBytes(uint32_t*, const uint32_t*, int, bool) { return 0; }
}  // namespace Plinth::StretchRows::Avx2
#endif
