// Built for processors with AVX2; d3d_kernels.cpp calls it only where the processor has them.
// Byte and 16-bit steps stay within 128-bit halves, so the unpackings and packings pair up as in
// the four-pixel forms and pixels come out in the order they went in.
#include "platform/d3d/d3d_kernels_avx2.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace platform::d3d_kernels::avx2 {

namespace {

inline __m256i Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
inline void Store(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
inline bool All(__m256i mask) { return _mm256_movemask_epi8(mask) == -1; }
inline bool None(__m256i v) { return _mm256_testz_si256(v, v) != 0; }

// Texel positions along one axis and the second texel's weight (0..256), for eight points: the
// scalar LinearAxis step for step. Where |fx| < 2^31 fails (NaN too) both positions are texel 0
// and the weight 0, as there.
struct Axis {
    __m256i lo, hi, weight;
};

inline Axis LinearAxis8(__m256 f, int size) {
    const __m256 fx = _mm256_sub_ps(_mm256_mul_ps(f, _mm256_set1_ps(float(size))), _mm256_set1_ps(0.5f));
    const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), fx);
    const __m256i inside =
        _mm256_castps_si256(_mm256_cmp_ps(magnitude, _mm256_set1_ps(2147483648.0f), _CMP_LT_OQ));
    const __m256 down = _mm256_floor_ps(fx);
    // fx less its floor is exact, and so is scaling it by 256.
    const __m256 scaled = _mm256_mul_ps(_mm256_sub_ps(fx, down), _mm256_set1_ps(256.0f));
    const __m256 whole = _mm256_floor_ps(scaled);
    // All ones where the fraction rounds up: subtracting it adds one.
    const __m256i up =
        _mm256_castps_si256(_mm256_cmp_ps(_mm256_sub_ps(scaled, whole), _mm256_set1_ps(0.5f), _CMP_GE_OQ));
    const __m256i weight = _mm256_and_si256(_mm256_sub_epi32(_mm256_cvttps_epi32(whole), up), inside);
    // Outside, the conversion gives INT_MIN, which the clamp takes to texel 0.
    const __m256i x0 = _mm256_cvttps_epi32(down);
    const __m256i zero = _mm256_setzero_si256(), last = _mm256_set1_epi32(size - 1);
    const __m256i x1 = _mm256_add_epi32(x0, _mm256_set1_epi32(1));
    return {_mm256_min_epi32(_mm256_max_epi32(x0, zero), last),
            _mm256_min_epi32(_mm256_max_epi32(x1, zero), last), weight};
}

// Each point's 32-bit value in the four 16-bit lanes of its channels, for the points whose bytes
// the low (points 0, 1 and 4, 5) or the high (2, 3 and 6, 7) byte unpacking spreads.
inline __m256i SpreadLow(__m256i v32) {
    const __m256i v = _mm256_or_si256(v32, _mm256_slli_epi32(v32, 16));
    return _mm256_unpacklo_epi32(v, v);
}
inline __m256i SpreadHigh(__m256i v32) {
    const __m256i v = _mm256_or_si256(v32, _mm256_slli_epi32(v32, 16));
    return _mm256_unpackhi_epi32(v, v);
}

// One row's texels weighed across: a * (256 - wx) + b * wx per channel, at most 255 * 256.
inline void Across(__m256i a, __m256i b, __m256i wx, __m256i& low, __m256i& high) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ix = _mm256_sub_epi32(_mm256_set1_epi32(256), wx);
    low = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), SpreadLow(ix)),
                           _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), SpreadLow(wx)));
    high = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), SpreadHigh(ix)),
                            _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), SpreadHigh(wx)));
}

// (top * (256 - wy) + bottom * wy + 32768) >> 16 for the channels of one point per half (pick
// chooses which of each half's four): a signed multiply-add, with both rows moved down by 32768
// into its range and the 32768 * 256 that takes off given back with the rounding.
template <int Pick>
inline __m256i Down(__m256i topBottom, __m256i yw) {
    const __m256i sum = _mm256_madd_epi16(topBottom, _mm256_shuffle_epi32(yw, Pick * 0x55));
    return _mm256_srli_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(32768 * 256 + 32768)), 16);
}

// The scalar Bilinear's integer steps on eight points.
inline __m256i Filter(__m256i p00, __m256i p10, __m256i p01, __m256i p11, __m256i wx, __m256i wy) {
    __m256i topLow, topHigh, botLow, botHigh;
    Across(p00, p10, wx, topLow, topHigh);
    Across(p01, p11, wx, botLow, botHigh);
    const __m256i flip = _mm256_set1_epi16(short(0x8000));
    topLow = _mm256_xor_si256(topLow, flip);
    topHigh = _mm256_xor_si256(topHigh, flip);
    botLow = _mm256_xor_si256(botLow, flip);
    botHigh = _mm256_xor_si256(botHigh, flip);
    const __m256i yw =
        _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(256), wy), _mm256_slli_epi32(wy, 16));
    const __m256i c0 = Down<0>(_mm256_unpacklo_epi16(topLow, botLow), yw);
    const __m256i c1 = Down<1>(_mm256_unpackhi_epi16(topLow, botLow), yw);
    const __m256i c2 = Down<2>(_mm256_unpacklo_epi16(topHigh, botHigh), yw);
    const __m256i c3 = Down<3>(_mm256_unpackhi_epi16(topHigh, botHigh), yw);
    // Every channel is at most 255: the signed packs keep it.
    return _mm256_packus_epi16(_mm256_packs_epi32(c0, c1), _mm256_packs_epi32(c2, c3));
}

inline __m256i Gather(const uint8_t* bits, __m256i index) {
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(bits), index, 4);
}

// R5G6B5 words in 16-bit lanes widened to their green and blue bytes (0xGGBB) and their red
// byte, each field's top bits repeated below it as From565 does.
inline void Widen565Lanes(__m256i p, __m256i& gb, __m256i& r8) {
    const __m256i r = _mm256_srli_epi16(p, 11);
    const __m256i g = _mm256_and_si256(_mm256_srli_epi16(p, 5), _mm256_set1_epi16(63));
    const __m256i b = _mm256_and_si256(p, _mm256_set1_epi16(31));
    r8 = _mm256_or_si256(_mm256_slli_epi16(r, 3), _mm256_srli_epi16(r, 2));
    const __m256i g8 = _mm256_or_si256(_mm256_slli_epi16(g, 2), _mm256_srli_epi16(g, 4));
    const __m256i b8 = _mm256_or_si256(_mm256_slli_epi16(b, 3), _mm256_srli_epi16(b, 2));
    gb = _mm256_or_si256(_mm256_slli_epi16(g8, 8), b8);
}

// Eight R5G6B5 pixels as 0xFFRRGGBB. Zero-extended, each word's upper lane widens to nothing.
inline __m256i From565(__m128i p) {
    __m256i gb, r8;
    Widen565Lanes(_mm256_cvtepu16_epi32(p), gb, r8);
    return _mm256_or_si256(_mm256_or_si256(gb, _mm256_slli_epi32(r8, 16)),
                           _mm256_set1_epi32(int(0xFF000000u)));
}

// Eight colours cut to R5G6B5.
inline __m128i To565(__m256i c) {
    const __m256i w =
        _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(c, 8), _mm256_set1_epi32(0xF800)),
                                        _mm256_and_si256(_mm256_srli_epi32(c, 5), _mm256_set1_epi32(0x07E0))),
                        _mm256_and_si256(_mm256_srli_epi32(c, 3), _mm256_set1_epi32(0x001F)));
    // The pack works within halves: pixels 0-3 then 4-7 in the low and high 64 bits of each.
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(w, w), 0x08));
}

// Lanes below n (at most eight) set.
inline __m256i FirstLanes(int n) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Bilinear samples at eight points.
inline __m256i Bilinear8(const uint8_t* bits, int width, int height, __m256 u, __m256 v) {
    const Axis x = LinearAxis8(u, width), y = LinearAxis8(v, height);
    const __m256i w = _mm256_set1_epi32(width);
    const __m256i rowA = _mm256_mullo_epi32(y.lo, w);
    const __m256i p00 = Gather(bits, _mm256_add_epi32(rowA, x.lo));
    // Texels of zero weight take no part in the sum: they are not read.
    const bool across = !None(x.weight), down = !None(y.weight);
    if (!across && !down) return p00;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i p10 = across ? Gather(bits, _mm256_add_epi32(rowA, x.hi)) : zero;
    __m256i p01 = zero, p11 = zero;
    if (down) {
        const __m256i rowB = _mm256_mullo_epi32(y.hi, w);
        p01 = Gather(bits, _mm256_add_epi32(rowB, x.lo));
        if (across) p11 = Gather(bits, _mm256_add_epi32(rowB, x.hi));
    }
    return Filter(p00, p10, p01, p11, x.weight, y.weight);
}

// Mul255 on sixteen 16-bit lanes: for every 16-bit t, (t + (t >> 8)) >> 8 is t * 257 >> 16.
inline __m256i Mul255(__m256i a, __m256i b) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(128));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

// OverPixel on pixels spread to 16-bit channels.
inline __m256i Over(__m256i s, __m256i d) {
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    return _mm256_add_epi16(Mul255(s, a), Mul255(d, _mm256_sub_epi16(_mm256_set1_epi16(255), a)));
}

// OverPixel on eight pixels, giving 0x??RRGGBB.
inline __m256i Over8(__m256i s, __m256i d) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = Over(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
    const __m256i high = Over(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
    return _mm256_packus_epi16(low, high);
}

// Eight pixels of an R5G6B5 row with src blended over them: an opaque group is src itself and a
// clear one the row as it was, with no sums.
inline __m128i Over565Group(const uint16_t* row, __m256i s) {
    const __m256i alpha = _mm256_srli_epi32(s, 24);
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    if (None(alpha)) return d;
    if (All(_mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255)))) return To565(s);
    return To565(Over8(s, From565(d)));
}

// Eight pixels of an X8R8G8B8 row with src blended over them, alpha dropped; the same shortcuts.
inline __m256i OverX888Group(__m256i d, __m256i s) {
    const __m256i rgb = _mm256_set1_epi32(0xFFFFFF);
    const __m256i alpha = _mm256_srli_epi32(s, 24);
    if (None(alpha)) return _mm256_and_si256(d, rgb);
    if (All(_mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255)))) return _mm256_and_si256(s, rgb);
    return _mm256_and_si256(Over8(s, d), rgb);
}

}  // namespace

int BilinearArgb(const uint8_t* bits, int width, int height, const float* u, const float* v, int n,
                 uint32_t* out) {
    // The gathers index texels by 32-bit numbers.
    if (int64_t(width) * height >= (int64_t(1) << 31)) return 0;
    int k = 0;
    for (; k + 8 <= n; k += 8)
        Store(out + k, Bilinear8(bits, width, height, _mm256_loadu_ps(u + k), _mm256_loadu_ps(v + k)));
    if (k == n) return n;
    if (n >= 8) {
        // The last eight points again: a sample depends on its point alone.
        Store(out + n - 8,
              Bilinear8(bits, width, height, _mm256_loadu_ps(u + n - 8), _mm256_loadu_ps(v + n - 8)));
        return n;
    }
    // Fewer than eight, with texel (0, 0) for company.
    const __m256i lanes = FirstLanes(n);
    const __m256i few =
        Bilinear8(bits, width, height, _mm256_maskload_ps(u, lanes), _mm256_maskload_ps(v, lanes));
    _mm256_maskstore_epi32(reinterpret_cast<int*>(out), lanes, few);
    return n;
}

int OverX888(uint32_t* row, const uint32_t* src, int n) {
    int k = 0;
    for (; k + 8 <= n; k += 8) Store(row + k, OverX888Group(Load(row + k), Load(src + k)));
    if (k < n) {
        // Lanes past the end are not written; they repeat the first lane, so that the group's
        // shortcuts see only the span's pixels.
        const __m256i lanes = FirstLanes(n - k);
        const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + k), lanes);
        const __m256i first = _mm256_permutevar8x32_epi32(s, _mm256_setzero_si256());
        auto* d = reinterpret_cast<int*>(row + k);
        const __m256i out =
            OverX888Group(_mm256_maskload_epi32(d, lanes), _mm256_blendv_epi8(first, s, lanes));
        _mm256_maskstore_epi32(d, lanes, out);
    }
    return n;
}

int Over565(uint16_t* row, const uint32_t* src, int n) {
    if (n < 8) return 0;
    // A span that is not whole groups ends with a group that overlaps the one before: it is
    // worked out from the row as it was and written last, so the pixels both hold come out alike.
    const int whole = n & ~7, tail = n - 8;
    const __m128i last = whole < n ? Over565Group(row + tail, Load(src + tail)) : __m128i{};
    for (int k = 0; k < whole; k += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + k), Over565Group(row + k, Load(src + k)));
    if (whole < n) _mm_storeu_si128(reinterpret_cast<__m128i*>(row + tail), last);
    return n;
}

int Widen565(uint32_t* row, const uint8_t* texels, int n) {
    int k = 0;
    for (; k + 16 <= n; k += 16) {
        __m256i gb, r8;
        Widen565Lanes(Load(texels + 2 * k), gb, r8);
        // Texels 0-3 and 8-11, then 4-7 and 12-15.
        const __m256i low = _mm256_unpacklo_epi16(gb, r8), high = _mm256_unpackhi_epi16(gb, r8);
        Store(row + k, _mm256_permute2x128_si256(low, high, 0x20));
        Store(row + k + 8, _mm256_permute2x128_si256(low, high, 0x31));
    }
    return k;
}

void Barycentrics(const double rowTerm[3], const double dy[3], const double x0[3], double inv, int x, int n,
                  float* l0, float* l1, float* l2) {
    float* const out[3] = {l0, l1, l2};
    const __m256d scale = _mm256_set1_pd(inv), four = _mm256_set1_pd(4.0);
    __m256d term[3], d[3], o[3];
    for (int e = 0; e < 3; ++e) {
        term[e] = _mm256_set1_pd(rowTerm[e]);
        d[e] = _mm256_set1_pd(dy[e]);
        o[e] = _mm256_set1_pd(x0[e]);
    }
    // Pixel positions as doubles, stepped by adding whole numbers: exact.
    __m256d px = _mm256_add_pd(_mm256_set1_pd(double(x)), _mm256_setr_pd(0, 1, 2, 3));
    for (int k = 0; k < n; k += 8) {
        const __m256d next = _mm256_add_pd(px, four);
        for (int e = 0; e < 3; ++e) {
            const __m256d w0 = _mm256_sub_pd(term[e], _mm256_mul_pd(d[e], _mm256_sub_pd(px, o[e])));
            const __m256d w1 = _mm256_sub_pd(term[e], _mm256_mul_pd(d[e], _mm256_sub_pd(next, o[e])));
            const __m128 f0 = _mm256_cvtpd_ps(_mm256_mul_pd(w0, scale));
            const __m128 f1 = _mm256_cvtpd_ps(_mm256_mul_pd(w1, scale));
            _mm256_storeu_ps(out[e] + k, _mm256_set_m128(f1, f0));
        }
        px = _mm256_add_pd(next, four);
    }
}

void Interpolate(float a, float b, float c, const float* l0, const float* l1, const float* l2, int n,
                 float* out) {
    const __m256 va = _mm256_set1_ps(a), vb = _mm256_set1_ps(b), vc = _mm256_set1_ps(c);
    for (int k = 0; k < n; k += 8) {
        const __m256 sum = _mm256_add_ps(_mm256_mul_ps(va, _mm256_loadu_ps(l0 + k)),
                                         _mm256_mul_ps(vb, _mm256_loadu_ps(l1 + k)));
        _mm256_storeu_ps(out + k, _mm256_add_ps(sum, _mm256_mul_ps(vc, _mm256_loadu_ps(l2 + k))));
    }
}

}  // namespace platform::d3d_kernels::avx2

#else
// Built without AVX2 the eight-pixel steps do nothing; they are not called then.
namespace platform::d3d_kernels::avx2 {
int BilinearArgb(const uint8_t*, int, int, const float*, const float*, int, uint32_t*) { return 0; }
int OverX888(uint32_t*, const uint32_t*, int) { return 0; }
int Widen565(uint32_t*, const uint8_t*, int) { return 0; }
void Barycentrics(const double[3], const double[3], const double[3], double, int, int, float*, float*,
                  float*) {}
void Interpolate(float, float, float, const float*, const float*, const float*, int, float*) {}
}  // namespace platform::d3d_kernels::avx2
#endif
