/*
 * Blends a row of premultiplied source words onto a surface row in place, either over it or added
 * to it, tinted or not, for 32-bit and 5-6-5 destinations. One index runs through each kernel: the
 * 32-bit ones start from the count returned by the eight-pixel AVX2 step, go on four pixels at a
 * time with SSE2 and finish with the per-pixel form. The 5-6-5 kernels begin directly with an
 * eight-pixel SSE2 loop. Which form handles a pixel depends on its place in the row and on the
 * processor, so a change to the arithmetic of one form has to be made in the others too, or seams
 * appear within a row.
 */
#include "engine/graphics/SurfaceRows.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/graphics/ChannelPairs.h"
#include "engine/graphics/VectorWidth.h"

namespace Plinth::SurfaceRows {

namespace {

constexpr uint32_t kColourBytes = 0x00FFFFFF;

uint32_t Byte(uint32_t w, int b) { return (w >> (8 * b)) & 0xFF; }
uint32_t Saturate(uint32_t v) { return v < 255 ? v : 255; }

// The per-pixel forms, for the ends of rows.
uint32_t OverPixel(uint32_t s, uint32_t d) {
    // The weight is 256 - a, so a destination byte of 255 fades to 255 - a at most. A
    // premultiplied source byte is no larger than a, so the additions cannot carry into the next
    // byte. With a = 128, source 100 and destination 200: 200 * 128 >> 8 = 100, and the result is
    // 200. The top byte stays the source's alpha.
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    uint32_t out = s;
    for (int b = 0; b < 3; ++b) out += ((Byte(d, b) * (256 - a)) >> 8) << (8 * b);
    return out;
}

uint32_t TintedOverPixel(uint32_t s, uint32_t d, const ByteTint& t) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    // Example: a = 128 under tint alpha 128 gives 16384 / 255 = 64, so k = 192; destination 100,
    // source 100 and factor 128 then make (19200 + 12800) >> 8 = 125. Without the opaque case k
    // would be 1 and the destination could still tip the sum over: 255 * 255 + 255 shifts to 255,
    // 255 * 255 alone to 254. As source bytes stay within a and factors within the tint's alpha,
    // the sum is at most 65534. The top byte comes out 0.
    const uint32_t k = a == 255 && t.alpha >= 255 ? 0 : 256 - a * t.alpha / 255;
    uint32_t out = 0;
    for (int b = 0; b < 3; ++b) out |= (((Byte(d, b) * k + Byte(s, b) * t.colour[b]) >> 8) & 0xFF) << (8 * b);
    return out;
}

uint32_t AddPixel(uint32_t s, uint32_t d) {
    // This early return also decides the top byte: a pixel without colour leaves the destination's
    // as it was, while one that adds something clears it.
    if ((s & kColourBytes) == 0) return d;
    uint32_t out = 0;
    for (int b = 0; b < 3; ++b) out |= Saturate(Byte(d, b) + Byte(s, b)) << (8 * b);
    return out;
}

uint32_t TintedAddPixel(uint32_t s, uint32_t d, const ByteTint& t) {
    if ((s & kColourBytes) == 0) return d;
    uint32_t out = 0;
    // The tinted amount is cut to a whole number before the addition, unlike the tinted over,
    // which shifts the joint sum once. A factor of 255 therefore loses a little: 255 * 255 >> 8 =
    // 254.
    for (int b = 0; b < 3; ++b) out |= Saturate(Byte(d, b) + ((t.colour[b] * Byte(s, b)) >> 8)) << (8 * b);
    return out;
}

#if defined(__SSE2__)
// Four pixels a step; a pixel's four bytes widen to four 16-bit lanes, two pixels a register.
inline __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// Takes a where the mask is set and b elsewhere, bit by bit, so each lane of the mask must be all
// ones or all zeros, as the compares produce.
inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
inline bool All(__m128i mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }

using namespace ChannelPairs;

// 256 - a * A / 255 per pixel (the division exact for products up to 65534), or 0 where an opaque
// pixel meets an opaque tint.
inline __m128i Keep(__m128i a32, __m128i tintAlpha, bool opaqueTint) {
    const __m128i q = ScaleBy255(a32, tintAlpha);
    // k runs from 256 down to 1. The opaque case is decided per pixel: the tint's part is the same
    // for the row, and the compare picks the pixels of alpha 255 whose k becomes 0.
    const __m128i k = _mm_sub_epi32(_mm_set1_epi32(256), q);
    return opaqueTint ? _mm_andnot_si128(_mm_cmpeq_epi32(a32, _mm_set1_epi32(255)), k) : k;
}

// The arguments run from the highest lane down, so lane 0 holds the factor of byte 0, matching
// bytes unpacked against zero. The zero in lanes 3 and 7 keeps the top byte's product at 0.
inline __m128i TintColour(const ByteTint& t) {
    const auto c = [&](int b) { return short(t.colour[b]); };
    return _mm_set_epi16(0, c(2), c(1), c(0), 0, c(2), c(1), c(0));
}
#endif

}  // namespace

void Over(uint32_t* out, const uint32_t* in, int n) {
    // With wide vectors a row of 15 splits into 8, then 4, then 3 single pixels; without them i
    // starts at 0 and the loops below cover the row.
    int i = WideVectors() ? Avx2::Over(out, in, n) : 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i s = Load(in + i);
        const __m128i a = _mm_srli_epi32(s, 24);
        const __m128i opaque = _mm_cmpeq_epi32(a, _mm_set1_epi32(255));
        // Sprites are mostly opaque inside: that test first.
        if (All(opaque)) {
            Store(out + i, s);
            continue;
        }
        const __m128i clear = _mm_cmpeq_epi32(a, zero);
        if (All(clear)) continue;
        const __m128i d = Load(out + i);
        // d * (256 - a) >> 8 per colour byte; the alpha byte of d is masked off first.
        const __m128i k = BothLanes(_mm_sub_epi32(_mm_set1_epi32(256), a));
        // Left in, the destination's top byte would be faded along with green and then added to
        // the source's alpha.
        const __m128i dc = _mm_and_si128(d, _mm_set1_epi32(kColourBytes));
        const __m128i rb = _mm_srli_epi16(_mm_mullo_epi16(RedBlue(dc), k), 8);
        const __m128i g = _mm_srli_epi16(_mm_mullo_epi16(GreenAlpha(dc), k), 8);
        // The clear pixels take the unmasked d, which still has its top byte. The 32-bit addition
        // is enough for the reason given at OverPixel: no byte sum passes 255.
        Store(out + i, Select(clear, d, Select(opaque, s, _mm_add_epi32(s, Join(rb, g)))));
    }
#endif
    for (; i < n; ++i) out[i] = OverPixel(in[i], out[i]);
}

void TintedOver(uint32_t* out, const uint32_t* in, int n, const ByteTint& tint) {
    int i = WideVectors() ? Avx2::TintedOver(out, in, n, tint) : 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Factors are laid out to meet their channels: byte 2's in the upper 16 bits and byte 0's in
    // the lower. The green word's upper half is 0, so the source's alpha adds nothing there.
    const __m128i cRB = _mm_set1_epi32(int((uint32_t(tint.colour[2]) << 16) | tint.colour[0]));
    const __m128i cGA = _mm_set1_epi32(int(tint.colour[1]));
    const __m128i tintAlpha = _mm_set1_epi32(int(tint.alpha));
    const bool opaqueTint = tint.alpha >= 255;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = Load(in + i);
        const __m128i a = _mm_srli_epi32(s, 24);
        const __m128i clear = _mm_cmpeq_epi32(a, zero);
        // There is no shortcut for opaque pixels as in Over, because they still have to be
        // multiplied by the tint.
        if (All(clear)) continue;
        const __m128i d = Load(out + i);
        const __m128i k = BothLanes(Keep(a, tintAlpha, opaqueTint));
        // (d * k + s * c) >> 8 keeps its low byte only: bits 8-15 of the sum, which the 16-bit
        // sum of the two products still holds.
        const __m128i rb = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(RedBlue(d), k), _mm_mullo_epi16(RedBlue(s), cRB)), 8);
        const __m128i g = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(GreenAlpha(d), k), _mm_mullo_epi16(GreenAlpha(s), cGA)), 8);
        // The destination's top byte went through the product too, so it is masked to 0 here as in
        // the per-pixel form; clear pixels keep theirs.
        Store(out + i, Select(clear, d, _mm_and_si128(Join(rb, g), _mm_set1_epi32(kColourBytes))));
    }
#endif
    for (; i < n; ++i) out[i] = TintedOverPixel(in[i], out[i], tint);
}

void Add(uint32_t* out, const uint32_t* in, int n) {
    int i = WideVectors() ? Avx2::Add(out, in, n) : 0;
#if defined(__SSE2__)
    const __m128i colourBytes = _mm_set1_epi32(kColourBytes);
    for (; i + 4 <= n; i += 4) {
        // Alpha is dropped before the test, so a pixel with alpha but no colour counts as nothing
        // to add, and alpha never enters the saturating sum.
        const __m128i s = _mm_and_si128(Load(in + i), colourBytes);
        const __m128i none = _mm_cmpeq_epi32(s, _mm_setzero_si128());
        if (All(none)) continue;
        const __m128i d = Load(out + i);
        Store(out + i, Select(none, d, _mm_adds_epu8(_mm_and_si128(d, colourBytes), s)));
    }
#endif
    for (; i < n; ++i) out[i] = AddPixel(in[i], out[i]);
}

void TintedAdd(uint32_t* out, const uint32_t* in, int n, const ByteTint& tint) {
    int i = WideVectors() ? Avx2::TintedAdd(out, in, n, tint) : 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i colourBytes = _mm_set1_epi32(kColourBytes);
    const __m128i colour = TintColour(tint);
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_and_si128(Load(in + i), colourBytes);
        const __m128i none = _mm_cmpeq_epi32(s, zero);
        if (All(none)) continue;
        const __m128i d = Load(out + i);
        // A product is at most 255 * 255 = 65025, which fits an unsigned 16-bit lane, and at most
        // 254 after the shift, so the pack below clamps nothing.
        auto two = [&](__m128i s16) { return _mm_srli_epi16(_mm_mullo_epi16(s16, colour), 8); };
        const __m128i adds =
            _mm_packus_epi16(two(_mm_unpacklo_epi8(s, zero)), two(_mm_unpackhi_epi8(s, zero)));
        Store(out + i, Select(none, d, _mm_adds_epu8(_mm_and_si128(d, colourBytes), adds)));
    }
#endif
    for (; i < n; ++i) out[i] = TintedAddPixel(in[i], out[i], tint);
}

namespace R565 {

namespace {

// Red, green and blue: where each field sits and its largest value.
constexpr int kShift[3] = {11, 5, 0};
// Each maximum is all ones, so it serves both as the field's mask and as the limit for additive
// sums.
constexpr uint32_t kMax[3] = {31, 63, 31};

uint32_t Field(uint32_t w, int i) { return (w >> kShift[i]) & kMax[i]; }
// Fields are counted from red while the factors are stored from blue, hence 2 - i.
uint32_t Factor(const ByteTint& t, int i) { return t.colour[2 - i]; }

uint16_t OverPixel(uint32_t s, uint16_t d) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    // Opaque pixels need no case of their own: the weight is then 1, and even 63 * 1 >> 8 is 0.
    // The source's upper half rides along in the sum and the final cast drops it. The fields are
    // added unmasked, so each source field must leave room for the faded one, or it carries into
    // its neighbour.
    uint32_t out = s;
    for (int i = 0; i < 3; ++i) out += ((Field(d, i) * (256 - a)) >> 8) << kShift[i];
    return uint16_t(out);
}

uint16_t TintedOverPixel(uint32_t s, uint16_t d, const ByteTint& t) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    const uint32_t k = a == 255 && t.alpha >= 255 ? 0 : 256 - a * t.alpha / 255;
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i)
        out |= (((Field(d, i) * k + Field(s, i) * Factor(t, i)) >> 8) & kMax[i]) << kShift[i];
    return uint16_t(out);
}

// A null tint means a plain add. The early return is only a shortcut here: the three fields cover
// the whole 16-bit word, so adding nothing rebuilds d exactly.
uint16_t AddPixel(uint32_t s, uint16_t d, const ByteTint* t) {
    if ((s & kColourBytes) == 0) return d;
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        const uint32_t add = t ? (Factor(*t, i) * Field(s, i)) >> 8 : Field(s, i);
        out |= std::min(Field(d, i) + add, kMax[i]) << kShift[i];
    }
    return uint16_t(out);
}

#if defined(__SSE2__)
// Eight pixels a step, one 16-bit lane each.
struct Eight {
    __m128i word;   // the source's 565 word
    __m128i alpha;  // the source's alpha
};

inline Eight LoadEight(const uint32_t* in) {
    const __m128i a = Load(in), b = Load(in + 4);
    // Sign-extended from 16 bits, the words survive the signed pack unchanged.
    auto low = [](__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); };
    // Without the sign extension a word such as 0xF800 would count as 63488 and be clamped to
    // 32767; as -2048 it packs back to 0xF800. Alphas are at most 255 and pass as they are.
    return {_mm_packs_epi32(low(a), low(b)), _mm_packs_epi32(_mm_srli_epi32(a, 24), _mm_srli_epi32(b, 24))};
}
inline __m128i Load16(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store16(uint16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The shift brings in zeros, so the top five bits need no mask.
inline __m128i Red(__m128i w) { return _mm_srli_epi16(w, 11); }
inline __m128i Green(__m128i w) { return _mm_and_si128(_mm_srli_epi16(w, 5), _mm_set1_epi16(63)); }
inline __m128i Blue(__m128i w) { return _mm_and_si128(w, _mm_set1_epi16(31)); }
// Nothing is masked here: a field above its maximum would spill into the one above it.
inline __m128i Pack565(__m128i r, __m128i g, __m128i b) {
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
}
#endif

}  // namespace

void Over(uint16_t* out, const uint32_t* in, int n) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        const Eight s = LoadEight(in + i);
        const __m128i clear = _mm_cmpeq_epi16(s.alpha, _mm_setzero_si128());
        if (All(clear)) continue;
        const __m128i d = Load16(out + i);
        // k is 256 at most, and 63 * 256 = 16128 stays well within a lane.
        const __m128i k = _mm_sub_epi16(_mm_set1_epi16(256), s.alpha);
        auto fade = [&](__m128i f) { return _mm_srli_epi16(_mm_mullo_epi16(f, k), 8); };
        // An opaque pixel fades the destination to nothing: its word lands as it is.
        const __m128i blended = _mm_add_epi16(s.word, Pack565(fade(Red(d)), fade(Green(d)), fade(Blue(d))));
        // The select matters for a clear pixel whose word is not zero: its colour would otherwise
        // be added to the destination.
        Store16(out + i, Select(clear, d, blended));
    }
#endif
    for (; i < n; ++i) out[i] = OverPixel(in[i], out[i]);
}

void TintedOver(uint16_t* out, const uint32_t* in, int n, const ByteTint& tint) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i tintAlpha = _mm_set1_epi16(short(tint.alpha));
    const bool opaqueTint = tint.alpha >= 255;
    const __m128i cr = _mm_set1_epi16(short(tint.colour[2])), cg = _mm_set1_epi16(short(tint.colour[1]));
    const __m128i cb = _mm_set1_epi16(short(tint.colour[0]));
    for (; i + 8 <= n; i += 8) {
        const Eight s = LoadEight(in + i);
        const __m128i clear = _mm_cmpeq_epi16(s.alpha, _mm_setzero_si128());
        if (All(clear)) continue;
        const __m128i d = Load16(out + i);
        // 256 - a * A / 255 (exact for products up to 65534), 0 for an opaque pixel under an opaque tint.
        const __m128i x = _mm_mullo_epi16(s.alpha, tintAlpha);
        // Stands in for x / 255: for 128 * 128 = 16384 it gives (16384 + 1 + 64) >> 8 = 64. The
        // largest product, 65025, makes 65025 + 1 + 254 = 65280, so the sum does not wrap.
        const __m128i q =
            _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
        __m128i k = _mm_sub_epi16(_mm_set1_epi16(256), q);
        if (opaqueTint) k = _mm_andnot_si128(_mm_cmpeq_epi16(s.alpha, _mm_set1_epi16(255)), k);
        // At most 63 * 256 + 63 * 255: the sums stay inside the lanes.
        auto mix = [&](__m128i fd, __m128i fs, __m128i c, int max) {
            const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(fd, k), _mm_mullo_epi16(fs, c));
            return _mm_and_si128(_mm_srli_epi16(sum, 8), _mm_set1_epi16(short(max)));
        };
        const __m128i mixed = Pack565(mix(Red(d), Red(s.word), cr, 31), mix(Green(d), Green(s.word), cg, 63),
                                      mix(Blue(d), Blue(s.word), cb, 31));
        Store16(out + i, Select(clear, d, mixed));
    }
#endif
    for (; i < n; ++i) out[i] = TintedOverPixel(in[i], out[i], tint);
}

namespace {

// Serves both the plain and the tinted add; with a null tint the factors are set to 0 and go
// unused.
void AddRow(uint16_t* out, const uint32_t* in, int n, const ByteTint* tint) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi16(short(tint ? tint->colour[2] : 0));
    const __m128i cg = _mm_set1_epi16(short(tint ? tint->colour[1] : 0));
    const __m128i cb = _mm_set1_epi16(short(tint ? tint->colour[0] : 0));
    for (; i + 8 <= n; i += 8) {
        const Eight s = LoadEight(in + i);
        const __m128i none = _mm_cmpeq_epi16(s.word, _mm_setzero_si128());
        if (All(none)) continue;
        const __m128i d = Load16(out + i);
        auto add = [&](__m128i fd, __m128i fs, __m128i c, int max) {
            const __m128i amount = tint ? _mm_srli_epi16(_mm_mullo_epi16(fs, c), 8) : fs;
            // The signed minimum is sound because two fields add up to 126 at most.
            return _mm_min_epi16(_mm_add_epi16(fd, amount), _mm_set1_epi16(short(max)));
        };
        const __m128i sums = Pack565(add(Red(d), Red(s.word), cr, 31), add(Green(d), Green(s.word), cg, 63),
                                     add(Blue(d), Blue(s.word), cb, 31));
        Store16(out + i, Select(none, d, sums));
    }
#endif
    for (; i < n; ++i) out[i] = AddPixel(in[i], out[i], tint);
}

}  // namespace

void Add(uint16_t* out, const uint32_t* in, int n) { AddRow(out, in, n, nullptr); }
void TintedAdd(uint16_t* out, const uint32_t* in, int n, const ByteTint& tint) { AddRow(out, in, n, &tint); }

}  // namespace R565

}  // namespace Plinth::SurfaceRows
