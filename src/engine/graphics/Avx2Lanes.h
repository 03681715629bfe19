#pragma once
// Helpers of the eight-pixel row kernels; only files built for AVX2 include this.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "engine/graphics/RunWalk.h"

namespace Plinth::Avx2Lanes {

inline __m256i Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
// a where the mask is set, else b.
inline __m256i Select(__m256i mask, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, mask); }
// Each widened pixel's top lane (its alpha) in all four of its lanes.
inline __m256i SpreadAlpha(__m256i px) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px, 0xFF), 0xFF);
}
inline bool All(__m256i mask) { return _mm256_movemask_epi8(mask) == -1; }

// The eight-pixel forms of ChannelPairs.h.
inline __m256i RedBlue(__m256i px) { return _mm256_and_si256(px, _mm256_set1_epi32(0x00FF00FF)); }
inline __m256i GreenAlpha(__m256i px) { return _mm256_srli_epi16(px, 8); }
inline __m256i BothLanes(__m256i v32) { return _mm256_or_si256(v32, _mm256_slli_epi32(v32, 16)); }
inline __m256i Join(__m256i rb, __m256i ga) { return _mm256_or_si256(rb, _mm256_slli_epi16(ga, 8)); }
inline __m256i ScaleBy255(__m256i a32, __m256i f32) {
    const __m256i x = _mm256_mullo_epi16(a32, f32);
    return _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(1)), _mm256_srli_epi32(x, 8)), 8);
}

// Lanes [0, n) of eight, for a row's last pixels.
inline __m256i FirstLanes(int n) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}
inline __m256i LoadFirst(const uint32_t* p, __m256i lanes) {
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), lanes);
}
inline void StoreFirst(uint32_t* p, __m256i lanes, __m256i v) {
    _mm256_maskstore_epi32(reinterpret_cast<int*>(p), lanes, v);
}

// Each row of a rectangle, after asking for the destination a few rows ahead when rows are narrow.
template <class Row>
void EachRow(uint32_t* out, size_t outStride, const uint32_t* in, size_t inStride, int n, int rows, Row row) {
    for (int j = 0; j < rows; ++j, out += outStride, in += inStride) {
        if (n < kWideRow && j + kPrefetchRows < rows) PrefetchForWrite(out + kPrefetchRows * outStride, n);
        row(out, in);
    }
}

// Source over on whole rows: `whole(out, in, n)` is a row kernel that returns the pixels it did;
// the rest of each row goes through masks, `partial(s, d, a)` blending the pixels that are neither
// clear (which keep the destination, as masked-off lanes do) nor opaque (which are copied).
template <class Whole, class Partial>
void OverRowsWith(uint32_t* out, size_t outStride, const uint32_t* in, size_t inStride, int n, int rows,
                  Whole whole, Partial partial) {
    const int tail = n % 8;
    const __m256i lanes = FirstLanes(tail);
    EachRow(out, outStride, in, inStride, n, rows, [&](uint32_t* o, const uint32_t* i) {
        const int k = whole(o, i, n);
        if (tail == 0) return;
        const __m256i s = LoadFirst(i + k, lanes);
        const __m256i a = _mm256_srli_epi32(s, 24);
        const __m256i clear = _mm256_cmpeq_epi32(a, _mm256_setzero_si256());
        if (All(clear)) return;
        const __m256i d = LoadFirst(o + k, lanes);
        const __m256i opaque = _mm256_cmpeq_epi32(a, _mm256_set1_epi32(255));
        StoreFirst(o + k, lanes, Select(clear, d, Select(opaque, s, partial(s, d, a))));
    });
}

}  // namespace Plinth::Avx2Lanes
