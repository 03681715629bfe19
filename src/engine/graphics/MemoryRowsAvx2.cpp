// Built for processors with AVX2; MemoryImageBlit.cpp calls it only where the processor has them.
// Every operation works within 128-bit halves, so each half is the four-pixel form on its own
// four pixels.
#include "engine/graphics/MemoryRowsAvx2.h"

#if defined(__AVX2__)
#include "engine/graphics/Avx2Lanes.h"

namespace Plinth::MemoryRows::Avx2 {

namespace {

using namespace Avx2Lanes;

// Blue takes its two terms truncated apart; red and green (and the unused alpha) the sum.
inline __m256i BlueLanes() { return _mm256_set_epi16(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1); }

inline __m256i OverOpaque2(__m256i s16, __m256i d16) {
    const __m256i s = SpreadAlpha(s16);
    const __m256i is = _mm256_sub_epi16(_mm256_set1_epi16(256), s);
    const __m256i sp = _mm256_mullo_epi16(s16, s), dp = _mm256_mullo_epi16(d16, is);
    const __m256i sum = _mm256_srli_epi16(_mm256_add_epi16(sp, dp), 8);
    const __m256i apart = _mm256_add_epi16(_mm256_srli_epi16(sp, 8), _mm256_srli_epi16(dp, 8));
    return Select(BlueLanes(), apart, sum);
}

}  // namespace

int OverOpaque(uint32_t* out, const uint32_t* in, int n) {
    const __m256i zero = _mm256_setzero_si256();
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i p = Load(in + k);
        const __m256i a = _mm256_srli_epi32(p, 24);
        const __m256i clear = _mm256_cmpeq_epi32(a, zero);
        const __m256i opaque = _mm256_cmpeq_epi32(a, _mm256_set1_epi32(255));
        if (All(clear)) continue;
        if (All(opaque)) {
            Store(out + k, p);
            continue;
        }
        const __m256i d = Load(out + k);
        __m256i blended =
            _mm256_packus_epi16(OverOpaque2(_mm256_unpacklo_epi8(p, zero), _mm256_unpacklo_epi8(d, zero)),
                                OverOpaque2(_mm256_unpackhi_epi8(p, zero), _mm256_unpackhi_epi8(d, zero)));
        blended = _mm256_or_si256(blended, _mm256_set1_epi32(int(0xFF000000)));
        Store(out + k, Select(clear, d, Select(opaque, p, blended)));
    }
    return k;
}

int TintedOverOpaque(uint32_t* out, const uint32_t* in, int n, const uint32_t tint[4]) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i taVec = _mm256_set1_epi16(short(tint[0]));
    const short tr = short(tint[1]), tg = short(tint[2]), tb = short(tint[3]);
    const __m256i c = _mm256_set_epi16(0, tr, tg, tb, 0, tr, tg, tb, 0, tr, tg, tb, 0, tr, tg, tb);
    // Two unpacked pixels a half; `keep` gets the lanes whose pixel shows nothing (o = 0).
    auto tinted2 = [&](__m256i p16, __m256i d16, __m256i& keep) {
        const __m256i x = _mm256_mullo_epi16(SpreadAlpha(p16), taVec);
        const __m256i w = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
        keep = _mm256_cmpeq_epi16(w, zero);
        const __m256i iw = _mm256_sub_epi16(_mm256_set1_epi16(256), w);
        const __m256i a = _mm256_mullo_epi16(p16, w);
        const __m256i lo = _mm256_mullo_epi16(a, c), hi = _mm256_mulhi_epu16(a, c);
        const __m256i q = _mm256_mullo_epi16(d16, iw);
        // (a * c + (q << 8)) >> 16 in 16-bit lanes: the high words plus the carry of the low ones.
        const __m256i sumLow = _mm256_add_epi16(lo, _mm256_slli_epi16(q, 8));
        const __m256i flip = _mm256_set1_epi16(short(0x8000));
        const __m256i carry = _mm256_cmpgt_epi16(_mm256_xor_si256(lo, flip), _mm256_xor_si256(sumLow, flip));
        const __m256i together = _mm256_sub_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(q, 8)), carry);
        const __m256i apart = _mm256_add_epi16(hi, _mm256_srli_epi16(q, 8));
        return Select(BlueLanes(), apart, together);
    };
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i p = Load(in + k);
        if (All(_mm256_cmpeq_epi32(_mm256_srli_epi32(p, 24), zero))) continue;
        const __m256i d = Load(out + k);
        __m256i keepLo, keepHi;
        const __m256i lo = tinted2(_mm256_unpacklo_epi8(p, zero), _mm256_unpacklo_epi8(d, zero), keepLo);
        const __m256i hi = tinted2(_mm256_unpackhi_epi8(p, zero), _mm256_unpackhi_epi8(d, zero), keepHi);
        const __m256i blended =
            _mm256_or_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(int(0xFF000000)));
        Store(out + k, Select(_mm256_packs_epi16(keepLo, keepHi), d, blended));
    }
    return k;
}

int AddAmounts(uint32_t* out, const uint32_t* amounts, int n) {
    int k = 0;
    for (; k + 8 <= n; k += 8) Store(out + k, _mm256_adds_epu8(Load(out + k), Load(amounts + k)));
    return k;
}

}  // namespace Plinth::MemoryRows::Avx2

#else
// Built without AVX2 the eight-pixel steps do nothing; they are not called then.
namespace Plinth::MemoryRows::Avx2 {
int OverOpaque(uint32_t*, const uint32_t*, int) { return 0; }
int TintedOverOpaque(uint32_t*, const uint32_t*, int, const uint32_t[4]) { return 0; }
int AddAmounts(uint32_t*, const uint32_t*, int) { return 0; }
}  // namespace Plinth::MemoryRows::Avx2
#endif
