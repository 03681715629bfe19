// Built for processors with AVX2; MemoryImageBlit.cpp calls it only where the processor has them.
// Every operation works within 32-bit pixels, so eight pixels are the four-pixel forms twice.
#include "engine/graphics/MemoryRowsAvx2.h"

#if defined(__AVX2__)
#include "engine/graphics/Avx2Lanes.h"

namespace Plinth::MemoryRows::Avx2 {

namespace {

using namespace Avx2Lanes;

// Channels in pairs of 16-bit lanes (Avx2Lanes.h): blue is the low lane of its pair.
constexpr int kRedOfPair = 0xAA;  // the high lane of each pair, for _mm256_blend_epi16
// Red and blue back with green, alpha opaque.
inline __m256i JoinOpaque(__m256i rb, __m256i g) {
    return _mm256_or_si256(Join(rb, g), _mm256_set1_epi32(int(0xFF000000)));
}

// OverOpaque for pixels whose alphas (`a32`) are neither 0 nor 255; the caller chooses the others.
inline __m256i OverOpaque8(__m256i p, __m256i d, __m256i a32) {
    const __m256i a = BothLanes(a32);
    const __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(256), a);
    const __m256i spRB = _mm256_mullo_epi16(RedBlue(p), a), dpRB = _mm256_mullo_epi16(RedBlue(d), ia);
    const __m256i spAG = _mm256_mullo_epi16(GreenAlpha(p), a), dpAG = _mm256_mullo_epi16(GreenAlpha(d), ia);
    // Red and green take the sum of their terms; blue each term truncated apart.
    const __m256i sumRB = _mm256_srli_epi16(_mm256_add_epi16(spRB, dpRB), 8);
    const __m256i apartB = _mm256_add_epi16(_mm256_srli_epi16(spRB, 8), _mm256_srli_epi16(dpRB, 8));
    const __m256i g = _mm256_srli_epi16(_mm256_add_epi16(spAG, dpAG), 8);
    return JoinOpaque(_mm256_blend_epi16(apartB, sumRB, kRedOfPair), g);
}

// The tinted form's channel for one lane of each pair: with s' = s * w, (s' * c + (d * iw << 8)) >> 16
// when the terms are summed, else (s' * c >> 16) + (d * iw >> 8). `apart` gets the second; the
// first is it plus the carry out of the low 16 bits.
inline __m256i TintedChannels(__m256i s16, __m256i d16, __m256i w, __m256i iw, __m256i c, __m256i& apart) {
    const __m256i a = _mm256_mullo_epi16(s16, w);  // at most 65025
    const __m256i lo = _mm256_mullo_epi16(a, c), hi = _mm256_mulhi_epu16(a, c);
    const __m256i q = _mm256_mullo_epi16(d16, iw);  // at most 65280
    const __m256i sumLow = _mm256_add_epi16(lo, _mm256_slli_epi16(q, 8));
    const __m256i flip = _mm256_set1_epi16(short(0x8000));
    const __m256i carry = _mm256_cmpgt_epi16(_mm256_xor_si256(lo, flip), _mm256_xor_si256(sumLow, flip));
    apart = _mm256_add_epi16(hi, _mm256_srli_epi16(q, 8));
    return _mm256_sub_epi16(apart, carry);
}

}  // namespace

int OverOpaque(uint32_t* out, const uint32_t* in, int n) {
    const __m256i zero = _mm256_setzero_si256();
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i p = Load(in + k);
        const __m256i a = _mm256_srli_epi32(p, 24);
        const __m256i opaque = _mm256_cmpeq_epi32(a, _mm256_set1_epi32(255));
        // Sprites are mostly opaque inside: that test first.
        if (All(opaque)) {
            Store(out + k, p);
            continue;
        }
        const __m256i clear = _mm256_cmpeq_epi32(a, zero);
        if (All(clear)) continue;
        const __m256i d = Load(out + k);
        Store(out + k, Select(clear, d, Select(opaque, p, OverOpaque8(p, d, a))));
    }
    return k;
}

int TintedOverOpaque(uint32_t* out, const uint32_t* in, int n, const uint32_t tint[4]) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i taVec = _mm256_set1_epi32(int(tint[0]));
    const __m256i cRB = _mm256_set1_epi32(int((tint[1] << 16) | tint[3])),
                  cGA = _mm256_set1_epi32(int(tint[2]));
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i p = Load(in + k);
        const __m256i a32 = _mm256_srli_epi32(p, 24);
        if (All(_mm256_cmpeq_epi32(a32, zero))) continue;
        const __m256i d = Load(out + k);
        const __m256i o = ScaleBy255(a32, taVec);
        const __m256i w = BothLanes(o);
        const __m256i iw = _mm256_sub_epi16(_mm256_set1_epi16(256), w);
        __m256i apartRB, apartGA;
        const __m256i rb = TintedChannels(RedBlue(p), RedBlue(d), w, iw, cRB, apartRB);
        const __m256i g = TintedChannels(GreenAlpha(p), GreenAlpha(d), w, iw, cGA, apartGA);
        // Pixels that show nothing (o = 0) keep the destination.
        Store(out + k, Select(_mm256_cmpeq_epi32(o, zero), d,
                              JoinOpaque(_mm256_blend_epi16(apartRB, rb, kRedOfPair), g)));
    }
    return k;
}

void OverOpaqueRows(uint32_t* out, size_t outStride, const uint32_t* in, size_t inStride, int n, int rows) {
    OverRowsWith(out, outStride, in, inStride, n, rows, OverOpaque, OverOpaque8);
}

void AddAmountsRows(uint32_t* out, size_t outStride, const uint32_t* amounts, size_t inStride, int n,
                    int rows) {
    const int tail = n % 8;
    const __m256i lanes = FirstLanes(tail);
    EachRow(out, outStride, amounts, inStride, n, rows, [&](uint32_t* o, const uint32_t* a) {
        const int k = AddAmounts(o, a, n);
        if (tail)
            StoreFirst(o + k, lanes, _mm256_adds_epu8(LoadFirst(o + k, lanes), LoadFirst(a + k, lanes)));
    });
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
void OverOpaqueRows(uint32_t*, size_t, const uint32_t*, size_t, int, int) {}
void AddAmountsRows(uint32_t*, size_t, const uint32_t*, size_t, int, int) {}
}  // namespace Plinth::MemoryRows::Avx2
#endif
