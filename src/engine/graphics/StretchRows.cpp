#include "engine/graphics/StretchRows.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/graphics/StretchRowsAvx2.h"
#include "engine/graphics/VectorWidth.h"

namespace Plinth {

namespace {

using Tap = SmoothStretch::Tap;

// Spreads source unit i over cells [m, m + k) of a line of cells.
void ShrinkWeights(double m, double k, int unit, int& cell, int& w1, int& w2) {
    const double fm = std::floor(m), fmk = std::floor(m + k);
    cell = int(fm);
    if (fm == fmk) {
        w1 = int(k * unit);
        w2 = 0;
    } else {
        w1 = int((fmk - m) * unit);
        w2 = int((m + k - fmk) * unit);
    }
}

// The taps of one pass, made once per call: cells 1..count of a line take their share of source
// units [0, span) (shrinking, `unit` the whole weight), or of the two units about their sample
// point (growing). `start` is the source position of cell 1, `extent` the source length the cells
// cover, `first` the unit 0's source position; growing reads clamped to [0, last].
void MakeTaps(std::vector<Tap>& taps, int count, double start, double extent, int first, int span, int last,
              int unit, bool clampToSpan) {
    taps.clear();
    auto add = [&](int to, int from, int weight) {
        if (to >= 1 && to <= count && weight != 0) taps.push_back(Tap{to, from, weight});
    };
    if (count <= extent) {
        const double k = count / extent;
        for (int i = 0; i < span; ++i) {
            int cell, w1, w2;
            ShrinkWeights(1 + k * (first - start) + k * i, k, unit, cell, w1, w2);
            add(cell, i, w1);
            add(cell + 1, i, w2);
        }
        return;
    }
    // A single cell steps by 0 instead of dividing by zero.
    const double step = count > 1 ? (extent - 1) / (count - 1) : 0.0;
    const double origin = clampToSpan ? start - std::floor(start) : start;
    for (int i = 1; i <= count; ++i) {
        const double n = origin + step * (i - 1);
        const int t = int(n);
        const int l = int((1 - (n - std::floor(n))) * unit);
        add(i, std::clamp(t, 0, last), l);
        add(i, std::clamp(t + 1, 0, last), unit - l);
    }
}

// The two taps of each of cells 1..count, in order: a cell with one tap reads it twice, the
// second time with weight 0. False when a cell has none or more than two, or when the weights
// of a cell pass `most`.
bool PairTaps(const std::vector<Tap>& taps, int count, int most, std::vector<int>& from0,
              std::vector<int>& from1, std::vector<int>& w0, std::vector<int>& w1) {
    from0.assign(size_t(count), -1);
    from1.assign(size_t(count), -1);
    w0.assign(size_t(count), 0);
    w1.assign(size_t(count), 0);
    for (const Tap& t : taps) {
        const size_t c = size_t(t.to - 1);
        if (t.to < 1 || t.to > count || t.weight < 0) return false;
        if (from0[c] < 0) {
            from0[c] = t.from;
            w0[c] = t.weight;
        } else if (from1[c] < 0) {
            from1[c] = t.from;
            w1[c] = t.weight;
        } else {
            return false;
        }
    }
    for (size_t c = 0; c < size_t(count); ++c) {
        if (from0[c] < 0 || w0[c] + w1[c] > most) return false;
        if (from1[c] < 0) from1[c] = from0[c];
    }
    return true;
}

inline int Channel(uint32_t p, int c) { return int((p >> (8 * c)) & 0xFF); }

// sum (+)= h * w over n channels. Built for AVX2 as well, taken where the processor has it: the
// 32-bit multiplies are what the general pass spends its time on. Under ThreadSanitizer the
// chooser would run before the sanitizer's runtime is up, so that build keeps the portable copy.
#if defined(__SANITIZE_THREAD__)
#define KANDREL_AVX2_CLONES
#else
#define KANDREL_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#endif

KANDREL_AVX2_CLONES void WeightedSum(int* sum, const int* h, int n, int w, bool first) {
    if (first)
        for (int c = 0; c < n; ++c) sum[c] = h[c] * w;
    else
        for (int c = 0; c < n; ++c) sum[c] += h[c] * w;
}

// Channel sums / 65536 held to 0..255, as words.
KANDREL_AVX2_CLONES void SumsToWords(uint32_t* out, const int* sums, int n) {
    for (int j = 0; j < n; ++j) {
        uint32_t w = 0;
        for (int c = 0; c < 4; ++c) w |= uint32_t(std::clamp(sums[4 * j + c] >> 16, 0, 255)) << (8 * c);
        out[j] = w;
    }
}

// One growing source row: each cell's two source pixels by its 16-bit weights, four lanes a
// pixel. The sums stay within 16 bits: the weights of a cell add up to 257 at most.
void GrowColumns(uint16_t* out, const uint32_t* in, const int* from0, const int* from1, const uint16_t* w0,
                 const uint16_t* w1, int n) {
    int j = WideVectors() ? StretchRows::Avx2::GrowColumns(out, in, from0, from1, w0, w1, n) : 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    auto load = [](const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    for (; j + 4 <= n; j += 4) {
        const __m128i a = _mm_setr_epi32(int(in[from0[j]]), int(in[from0[j + 1]]), int(in[from0[j + 2]]),
                                         int(in[from0[j + 3]]));
        const __m128i b = _mm_setr_epi32(int(in[from1[j]]), int(in[from1[j + 1]]), int(in[from1[j + 2]]),
                                         int(in[from1[j + 3]]));
        const size_t at = size_t(4 * j);
        const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), load(w0 + at)),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), load(w1 + at)));
        const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), load(w0 + at + 8)),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), load(w1 + at + 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 8), hi);
    }
#endif
    for (; j < n; ++j) {
        const uint32_t a = in[from0[j]], b = in[from1[j]];
        for (int c = 0; c < 4; ++c)
            out[4 * j + c] = uint16_t(Channel(a, c) * w0[4 * j] + Channel(b, c) * w1[4 * j]);
    }
}

// Two 16-bit rows by their weights, / 65536 and held to 0..255, as words.
void GrowRows(uint32_t* out, const uint16_t* h0, const uint16_t* h1, int w0, int w1, int n) {
    int j = WideVectors() ? StretchRows::Avx2::GrowRows(out, h0, h1, w0, w1, n) : 0;
#if defined(__SSE2__)
    // The rows' lanes go in as signed (less 32768) to the paired multiply-add; the bias puts the
    // 32768 times the weights back.
    const __m128i flip = _mm_set1_epi16(int16_t(0x8000));
    const __m128i weights = _mm_set1_epi32(w0 | (w1 << 16));
    const __m128i bias = _mm_set1_epi32(32768 * (w0 + w1));
    auto half = [&](size_t at) {
        const __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h0 + at)), flip);
        const __m128i y = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h1 + at)), flip);
        const __m128i lo = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(x, y), weights), bias);
        const __m128i hi = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(x, y), weights), bias);
        return _mm_packs_epi32(_mm_srli_epi32(lo, 16), _mm_srli_epi32(hi, 16));
    };
    for (; j + 4 <= n; j += 4) {
        const size_t at = size_t(4 * j);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_packus_epi16(half(at), half(at + 8)));
    }
#endif
    for (; j < n; ++j) {
        uint32_t w = 0;
        for (int c = 0; c < 4; ++c) {
            const size_t at = size_t(4 * j + c);
            w |= uint32_t(std::clamp((h0[at] * w0 + h1[at] * w1) >> 16, 0, 255)) << (8 * c);
        }
        out[j] = w;
    }
}

}  // namespace

bool SmoothStretch::Prepare(int dw, int dh, double sx, double sy, double sw, double sh, int sourceWidth,
                            int sourceHeight) {
    const int x0 = std::max(0, int(std::floor(sx))), y0 = std::max(0, int(std::floor(sy)));
    const int spanW = std::min(int(std::ceil(sx - x0 + sw)), sourceWidth - x0);
    const int spanH = std::min(int(std::ceil(sy - y0 + sh)), sourceHeight - y0);
    if (dw <= 0 || dh <= 0 || spanW <= 0 || spanH <= 0) return false;
    mWidth = dw;
    mY0 = y0;
    MakeTaps(mColumns, dw, sx, sw, x0, spanW, sourceWidth - 1, 257, false);
    // Shrinking counts columns from x0; growing reads them where they are.
    if (dw <= sw)
        for (Tap& t : mColumns) t.from += x0;
    MakeTaps(mRowTaps, dh, sy, sh, y0, spanH, spanH - 1, 256, true);
    std::stable_sort(mRowTaps.begin(), mRowTaps.end(),
                     [](const Tap& a, const Tap& b) { return a.to < b.to; });
    mRowStart.assign(size_t(dh) + 2, 0);
    for (const Tap& t : mRowTaps) ++mRowStart[size_t(t.to) + 1];
    for (size_t i = 1; i < mRowStart.size(); ++i) mRowStart[i] += mRowStart[i - 1];
    // Rows needed by two neighbouring destination rows fit the ring together.
    int reach = 1;
    for (int i = 1; i <= dh; ++i) {
        const auto [lo, hi] = Span(i, std::min(i + 1, dh));
        if (hi >= lo) reach = std::max(reach, hi - lo + 1);
    }
    mRing = reach + 1;
    mTags.assign(size_t(mRing), -1);
    mOut.resize(size_t(dw));
    mGrowing = MakeGrowing();
    if (!mGrowing) {
        mCells.assign(size_t(mRing) * size_t(dw + 1), Cell{{0, 0, 0, 0}});
        mLine.assign(size_t(dw + 1), Cell{{0, 0, 0, 0}});
        MakeShrinkPairs();
    }
    return true;
}

void SmoothStretch::MakeShrinkPairs() {
    std::vector<Tap> byCell = mColumns;
    std::stable_sort(byCell.begin(), byCell.end(), [](const Tap& a, const Tap& b) { return a.to < b.to; });
    mPairStart.assign(size_t(mWidth) + 1, 0);
    mPairFrom0.clear();
    mPairFrom1.clear();
    mPairWeights.clear();
    size_t k = 0;
    for (int cell = 1; cell <= mWidth; ++cell) {
        mPairStart[size_t(cell - 1)] = int(mPairFrom0.size());
        for (; k < byCell.size() && byCell[k].to == cell; k += 2) {
            const bool both = k + 1 < byCell.size() && byCell[k + 1].to == cell;
            const Tap& a = byCell[k];
            const Tap& b = both ? byCell[k + 1] : a;
            mPairFrom0.push_back(a.from);
            mPairFrom1.push_back(b.from);
            mPairWeights.push_back(int(uint32_t(a.weight) | uint32_t(both ? b.weight : 0) << 16));
            if (!both) --k;
        }
    }
    mPairStart[size_t(mWidth)] = int(mPairFrom0.size());
}

bool SmoothStretch::MakeGrowing() {
    std::vector<int> w0, w1, rowFrom0, rowFrom1, rowW0, rowW1;
    // 255 x 257 is the most a 16-bit cell holds.
    if (!PairTaps(mColumns, mWidth, 257, mFrom0, mFrom1, w0, w1)) return false;
    const int dh = int(mRowStart.size()) - 2;
    if (!PairTaps(mRowTaps, dh, 256, rowFrom0, rowFrom1, rowW0, rowW1)) return false;
    mWeight0.resize(size_t(4 * mWidth));
    mWeight1.resize(size_t(4 * mWidth));
    for (size_t c = 0; c < size_t(4 * mWidth); ++c) {
        mWeight0[c] = uint16_t(w0[c / 4]);
        mWeight1[c] = uint16_t(w1[c / 4]);
    }
    mNarrow.assign(size_t(mRing) * size_t(4 * mWidth), 0);
    return true;
}

std::pair<int, int> SmoothStretch::Span(int a, int b) const {
    int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
    for (int k = mRowStart[size_t(a)]; k < mRowStart[size_t(b) + 1]; ++k) {
        lo = std::min(lo, mRowTaps[size_t(k)].from);
        hi = std::max(hi, mRowTaps[size_t(k)].from);
    }
    return {lo, hi};
}

const uint32_t* SmoothStretch::Row(int i, const SourceRow& sourceRow) {
    return mGrowing ? GrowingRow(i, sourceRow) : GeneralRow(i, sourceRow);
}

const uint32_t* SmoothStretch::GeneralRow(int i, const SourceRow& sourceRow) {
    // The cells as one flat run of channels, so that the sums go four and more at a time.
    int* sum = mLine[1].v;
    const int n = 4 * mWidth;
    const int begin = mRowStart[size_t(i) + 1], end = mRowStart[size_t(i) + 2];
    if (begin == end) std::fill(sum, sum + n, 0);
    for (int k = begin; k < end; ++k) {
        const Tap& t = mRowTaps[size_t(k)];
        const int* h = Horizontal(t.from, sourceRow)[1].v;
        WeightedSum(sum, h, n, t.weight, k == begin);
    }
    SumsToWords(mOut.data(), sum, mWidth);
    return mOut.data();
}

const SmoothStretch::Cell* SmoothStretch::Horizontal(int r, const SourceRow& sourceRow) {
    Cell* h = mCells.data() + size_t(r % mRing) * size_t(mWidth + 1);
    if (mTags[size_t(r % mRing)] == r) return h;
    mTags[size_t(r % mRing)] = r;
    const uint32_t* in = sourceRow(mY0 + r);
    if (WideVectors() && StretchRows::Avx2::ShrinkColumns(h[1].v, in, mPairStart.data(), mPairFrom0.data(),
                                                          mPairFrom1.data(), mPairWeights.data(), mWidth))
        return h;
    std::fill(h, h + mWidth + 1, Cell{{0, 0, 0, 0}});
    for (const Tap& t : mColumns)
        for (int c = 0; c < 4; ++c) h[t.to].v[c] += Channel(in[t.from], c) * t.weight;
    return h;
}

const uint32_t* SmoothStretch::GrowingRow(int i, const SourceRow& sourceRow) {
    const int begin = mRowStart[size_t(i) + 1], end = mRowStart[size_t(i) + 2];
    const Tap& first = mRowTaps[size_t(begin)];
    const Tap& second = mRowTaps[size_t(end - 1)];
    const uint16_t* h0 = GrowingHorizontal(first.from, sourceRow);
    const uint16_t* h1 = GrowingHorizontal(second.from, sourceRow);
    GrowRows(mOut.data(), h0, h1, first.weight, end - begin > 1 ? second.weight : 0, mWidth);
    return mOut.data();
}

const uint16_t* SmoothStretch::GrowingHorizontal(int r, const SourceRow& sourceRow) {
    uint16_t* h = mNarrow.data() + size_t(r % mRing) * size_t(4 * mWidth);
    if (mTags[size_t(r % mRing)] == r) return h;
    mTags[size_t(r % mRing)] = r;
    GrowColumns(h, sourceRow(mY0 + r), mFrom0.data(), mFrom1.data(), mWeight0.data(), mWeight1.data(),
                mWidth);
    return h;
}

}  // namespace Plinth
