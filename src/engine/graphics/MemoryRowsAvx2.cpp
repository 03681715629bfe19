// Built for processors with AVX2; MemoryImageBlit.cpp calls it only where the processor has them.
// Every operation works within 32-bit pixels, so eight pixels are the four-pixel forms twice.
#include "engine/graphics/MemoryRowsAvx2.h"

#if defined(__AVX2__)
#include <algorithm>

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

namespace {

// One row's span of m pixels. Rows of eight or more are covered by eight-pixel steps whose first
// and last sums are taken before any store and stored last, over pixels the middle steps drew
// already with the same values: no masked store (slow), no scalar ends.
inline void AddSpan(uint32_t* o, const uint32_t* a, int m) {
    if (m < 8) {
        // A clear row has nothing to add: its masked loads and store would cost as much as a step.
        if (m <= 0) return;
        const __m256i lanes = FirstLanes(m);
        StoreFirst(o, lanes, _mm256_adds_epu8(LoadFirst(o, lanes), LoadFirst(a, lanes)));
        return;
    }
    const __m256i head = _mm256_adds_epu8(Load(o), Load(a));
    const __m256i last = _mm256_adds_epu8(Load(o + m - 8), Load(a + m - 8));
    int k = 8;
    // Two steps a turn: both loads go ahead of both stores.
    for (; k + 16 <= m; k += 16) {
        const __m256i x = _mm256_adds_epu8(Load(o + k), Load(a + k));
        const __m256i y = _mm256_adds_epu8(Load(o + k + 8), Load(a + k + 8));
        Store(o + k, x);
        Store(o + k + 8, y);
    }
    if (k + 8 <= m) Store(o + k, _mm256_adds_epu8(Load(o + k), Load(a + k)));
    Store(o, head);
    Store(o + m - 8, last);
}

// Rows cut on neither side take their spans as stored; a cut row clamps its span to the cut.
template <bool Cut>
void AddSpans(uint32_t* out, size_t outStride, const uint32_t* amounts, size_t inStride, int n, int rows,
              const uint32_t* spans, int column) {
    for (int j = 0; j < rows; ++j, out += outStride, amounts += inStride, spans += 2) {
        int first = int(spans[0]), end = int(spans[1]);
        if (Cut) {
            first = std::clamp(first - column, 0, n);
            end = std::clamp(end - column, first, n);
        }
        AddSpan(out + first, amounts + first, end - first);
    }
}

}  // namespace

void AddAmountsRows(uint32_t* out, size_t outStride, const uint32_t* amounts, size_t inStride, int n,
                    int rows, const uint32_t* spans, int column) {
    if (column == 0 && size_t(n) == inStride)
        AddSpans<false>(out, outStride, amounts, inStride, n, rows, spans, column);
    else
        AddSpans<true>(out, outStride, amounts, inStride, n, rows, spans, column);
}

int AddAmounts(uint32_t* out, const uint32_t* amounts, int n) {
    int k = 0;
    for (; k + 8 <= n; k += 8) Store(out + k, _mm256_adds_epu8(Load(out + k), Load(amounts + k)));
    return k;
}

namespace {

// The bilinear weight of a corner: (a * b) >> 16 of two 16-bit factors, whose product fits 32 bits.
inline __m256i Weight(__m256i a, __m256i b) { return _mm256_srli_epi32(_mm256_mullo_epi32(a, b), 16); }
inline __m256i Channel(__m256i px, int shift) {
    return _mm256_and_si256(_mm256_srli_epi32(px, shift), _mm256_set1_epi32(0xFF));
}

// Channel sums of four texels by their coverages.
struct Coverage {
    __m256i total = _mm256_setzero_si256(), r = total, g = total, b = total;
    void Add(__m256i px, __m256i w) {
        const __m256i c = _mm256_srli_epi32(_mm256_mullo_epi32(w, _mm256_srli_epi32(px, 24)), 16);
        total = _mm256_add_epi32(total, c);
        r = _mm256_add_epi32(r, _mm256_mullo_epi32(Channel(px, 16), c));
        g = _mm256_add_epi32(g, _mm256_mullo_epi32(Channel(px, 8), c));
        b = _mm256_add_epi32(b, _mm256_mullo_epi32(Channel(px, 0), c));
    }
};

// floor(num / den) for 0 <= num < 2^24 and 0 < den < 2^24: the correctly rounded quotient never
// reaches the next whole number, so truncating it is exact.
inline __m256i Quotient(__m256i num, __m256 den) {
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(num), den));
}

}  // namespace

int RotatedRow(uint32_t* out, const uint32_t* pixels, int stride, int column, int row, int u, int v, int du,
               int dv, int n, bool& drew) {
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i U = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(steps, _mm256_set1_epi32(du)));
    __m256i V = _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(steps, _mm256_set1_epi32(dv)));
    const __m256i stepU = _mm256_set1_epi32(8 * du), stepV = _mm256_set1_epi32(8 * dv);
    const __m256i one = _mm256_set1_epi32(1), whole = _mm256_set1_epi32(0x10000);
    const __m256i fraction = _mm256_set1_epi32(0xFFFE), byteMask = _mm256_set1_epi32(~0xFF);
    const __m256i c255 = _mm256_set1_epi32(255), c256 = _mm256_set1_epi32(256);
    const __m256i opaqueFrom = _mm256_set1_epi32(250), zero = _mm256_setzero_si256();
    const int* base = reinterpret_cast<const int*>(pixels);
    int k = 0;
    for (; k + 8 <= n; k += 8, U = _mm256_add_epi32(U, stepU), V = _mm256_add_epi32(V, stepV)) {
        const __m256i tx = _mm256_add_epi32(_mm256_set1_epi32(column), _mm256_srai_epi32(U, 16));
        const __m256i ty = _mm256_add_epi32(_mm256_set1_epi32(row), _mm256_srai_epi32(V, 16));
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(ty, _mm256_set1_epi32(stride)), tx);
        const __m256i below = _mm256_add_epi32(at, _mm256_set1_epi32(stride));
        // Odd fractions, as the per-pixel form takes them.
        const __m256i fx = _mm256_or_si256(_mm256_and_si256(U, fraction), one);
        const __m256i fy = _mm256_or_si256(_mm256_and_si256(V, fraction), one);
        const __m256i ifx = _mm256_sub_epi32(whole, fx), ify = _mm256_sub_epi32(whole, fy);
        Coverage c;
        c.Add(_mm256_i32gather_epi32(base, at, 4), Weight(ifx, ify));
        c.Add(_mm256_i32gather_epi32(base, _mm256_add_epi32(at, one), 4), Weight(fx, ify));
        c.Add(_mm256_i32gather_epi32(base, below, 4), Weight(ifx, fy));
        c.Add(_mm256_i32gather_epi32(base, _mm256_add_epi32(below, one), 4), Weight(fx, fy));
        const __m256i none = _mm256_cmpeq_epi32(c.total, zero);
        if (All(none)) continue;
        drew = true;
        const __m256i sr = _mm256_and_si256(c.r, byteMask), sg = _mm256_and_si256(c.g, byteMask);
        const __m256i sb = _mm256_and_si256(c.b, byteMask);
        const __m256i d = Load(out + k);
        // Coverage from 251 replaces the pixel.
        const __m256i full =
            _mm256_or_si256(_mm256_or_si256(_mm256_set1_epi32(int(0xFF000000)), _mm256_slli_epi32(sr, 8)),
                            _mm256_or_si256(sg, _mm256_srli_epi32(sb, 8)));
        // Less blends into the destination by its alpha D: g = 256 - (256 - D) * k / 256.
        const __m256i rest = _mm256_sub_epi32(c256, c.total), D = _mm256_srli_epi32(d, 24);
        const __m256i gain =
            _mm256_sub_epi32(c256, _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(c256, D), rest), 8));
        const __m256 den = _mm256_cvtepi32_ps(gain);
        auto mix = [&](__m256i sum, int shift) {
            const __m256i kept = _mm256_srli_epi32(_mm256_mullo_epi32(Channel(d, shift), D), 8);
            return _mm256_min_epi32(c255,
                                    Quotient(_mm256_add_epi32(sum, _mm256_mullo_epi32(kept, rest)), den));
        };
        const __m256i alpha = _mm256_min_epi32(c255, _mm256_sub_epi32(gain, one));
        const __m256i blended =
            _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(alpha, 24), _mm256_slli_epi32(mix(sr, 16), 16)),
                            _mm256_or_si256(_mm256_slli_epi32(mix(sg, 8), 8), mix(sb, 0)));
        const __m256i opaque = _mm256_cmpgt_epi32(c.total, opaqueFrom);
        Store(out + k, Select(none, d, Select(opaque, full, blended)));
    }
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
void AddAmountsRows(uint32_t*, size_t, const uint32_t*, size_t, int, int, const uint32_t*, int) {}
int RotatedRow(uint32_t*, const uint32_t*, int, int, int, int, int, int, int, int, bool&) { return 0; }
}  // namespace Plinth::MemoryRows::Avx2
#endif
