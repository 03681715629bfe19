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

int ToBytes(uint32_t* out, const uint32_t* in, int n, bool blueHigh) {
    const __m256i zero = _mm256_setzero_si256(), k255 = _mm256_set1_epi16(255), one = _mm256_set1_epi16(1);
    const __m256i alphaLanes = _mm256_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1);
    auto half = [&](__m256i x) {
        const __m256i c = _mm256_srli_epi16(_mm256_mullo_epi16(x, k255), 8);
        const __m256i a = _mm256_add_epi16(SpreadAlpha(x), one);
        const __m256i v = Select(alphaLanes, x, _mm256_srli_epi16(_mm256_mullo_epi16(c, a), 8));
        constexpr int kSwap = _MM_SHUFFLE(3, 0, 1, 2);
        return blueHigh ? _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, kSwap), kSwap) : v;
    };
    int j = 0;
    for (; j + 8 <= n; j += 8) {
        const __m256i x = Load(in + j);
        Store(out + j,
              _mm256_packus_epi16(half(_mm256_unpacklo_epi8(x, zero)), half(_mm256_unpackhi_epi8(x, zero))));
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
int ToBytes(uint32_t*, const uint32_t*, int, bool) { return 0; }
}  // namespace Plinth::StretchRows::Avx2
#endif
