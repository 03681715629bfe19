// The software drawing operations of memory images.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/graphics/BlendForms.h"
#include "engine/graphics/ChannelPairs.h"
#include "engine/graphics/ImageHost.h"
#include "engine/graphics/LineWalk.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/MemoryRowsAvx2.h"
#include "engine/graphics/RotatedBounds.h"
#include "engine/graphics/RunWalk.h"
#include "engine/graphics/StretchRows.h"
#include "engine/graphics/TriangleRaster.h"
#include "engine/graphics/VectorWidth.h"
#include "engine/util/Matrix.h"

namespace Plinth {

namespace {

// Reads a source through its palette when it is held that way, else through its pixels.
struct SourceView {
    const uint32_t* pixels = nullptr;
    const uint32_t* palette = nullptr;
    const uint8_t* indices = nullptr;
    int width = 0;
    int height = 0;

    uint32_t At(int x, int y) const {
        const size_t i = size_t(y) * size_t(width) + size_t(x);
        return palette ? palette[indices[i]] : pixels[i];
    }
    uint32_t AtIndex(size_t i) const { return palette ? palette[indices[i]] : pixels[i]; }
    // The nearest pixel inside the image.
    uint32_t Clamped(int x, int y) const {
        return At(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
    }
};

SourceView ViewOf(MemoryImage* image) {
    SourceView v;
    v.width = image->mWidth;
    v.height = image->mHeight;
    if (image->HasPaletteForm()) {
        v.palette = image->PeekPalette();
        v.indices = image->PeekIndices();
    } else {
        v.pixels = image->GetPixels();
    }
    return v;
}

const uint8_t* TableOf(ImageHost* host) { return host ? host->GetSaturationTable() : SaturationTable(); }

Rect Bounds(const Image& image) { return Rect(0, 0, image.mWidth, image.mHeight); }

uint8_t LineChannel(int c) { return uint8_t(std::clamp((c * 255 + 127) >> 8, 0, 255)); }

}  // namespace

void MemoryImage::FillRect(const Rect& rect, const Color& color, int) {
    // Callers without a Graphics draw unclipped: keep the fill inside the image.
    const Rect r = rect.Intersection(Bounds(*this));
    if (r.IsEmpty() || color.mAlpha <= 0) return;
    uint32_t* pixels = GetPixels();
    if (color.mAlpha >= 255) {
        const uint32_t word = 0xFF000000 | (color.ToInt() & 0xFFFFFF);
        for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
            uint32_t* row = pixels + size_t(y) * size_t(mWidth) + size_t(r.mX);
            std::fill(row, row + r.mWidth, word);
        }
    } else {
        const uint32_t src = color.ToInt();
        const uint32_t s = uint32_t(color.mAlpha);
        for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
            uint32_t* row = pixels + size_t(y) * size_t(mWidth) + size_t(r.mX);
            for (int x = 0; x < r.mWidth; ++x) row[x] = Blend::OverWithAlpha(src, s, row[x]);
        }
    }
    NotePixelsChanged();
}

void MemoryImage::ClearRect(const Rect& rect) {
    const Rect r = rect.Intersection(Bounds(*this));
    if (r.IsEmpty()) return;
    uint32_t* pixels = GetPixels();
    for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
        uint32_t* row = pixels + size_t(y) * size_t(mWidth) + size_t(r.mX);
        std::fill(row, row + r.mWidth, 0u);
    }
    NotePixelsChanged();
}

void MemoryImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int mode) {
    if (Rect r; AxisAlignedLine(x1, y1, x2, y2, r)) {
        FillRect(r, color, mode);
        return;
    }
    uint32_t* pixels = GetPixels();
    const uint8_t* table = TableOf(mHost);
    uint32_t opaque = 0, partR = 0, partG = 0, partB = 0;
    const int a = color.mAlpha;
    if (mode != DRAWMODE_ADDITIVE) {
        if (a >= 255) {
            opaque = Blend::Pack(255, LineChannel(color.mRed), LineChannel(color.mGreen),
                                 LineChannel(color.mBlue));
        } else {
            auto part = [a](int c) { return uint32_t(((((c * a + 128) >> 8) * 255 + 127) >> 8)); };
            partR = part(color.mRed);
            partG = part(color.mGreen);
            partB = part(color.mBlue);
        }
    }
    auto addOf = [a](int c) { return uint32_t(std::clamp(c * a / 255, 0, 255)); };
    const uint32_t addR = addOf(color.mRed), addG = addOf(color.mGreen), addB = addOf(color.mBlue);
    auto plot = [&](int x, int y) {
        // A line that leaves the image is cut at its edge.
        if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
        uint32_t& p = pixels[size_t(y) * size_t(mWidth) + size_t(x)];
        if (mode == DRAWMODE_ADDITIVE) {
            p = Blend::Pack(255, table[Blend::R(p) + addR], table[Blend::G(p) + addG],
                            table[Blend::B(p) + addB]);
        } else if (a >= 255) {
            p = opaque;
        } else {
            auto mix = [a](uint32_t part, uint32_t d) {
                return std::min<uint32_t>(255, part + ((d * uint32_t(256 - a) + 127) >> 8));
            };
            p = Blend::Pack(255, mix(partR, Blend::R(p)), mix(partG, Blend::G(p)), mix(partB, Blend::B(p)));
        }
    };

    WalkLine(x1, y1, x2, y2, mode != DRAWMODE_ADDITIVE, plot);
    NotePixelsChanged();
}

namespace {

// The row kernels give exactly the per-pixel forms; where SSE2 is there they take four pixels
// at a time and finish the row with the plain loop.

#if defined(__SSE2__)
inline __m128i Load4(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// 16-bit lanes of two unpacked pixels: each pixel's alpha in all four of its lanes.
inline __m128i SpreadAlpha(__m128i px) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0xFF), 0xFF); }
inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
// Blue takes its two terms truncated apart; red and green (and the unused alpha) the sum.
inline __m128i BlueLanes() { return _mm_set_epi16(0, 0, 0, -1, 0, 0, 0, -1); }

// The opaque-destination forms work on channels in pairs of 16-bit lanes (ChannelPairs.h);
// blue is the low lane of its pair.
using namespace ChannelPairs;
inline __m128i BlueOfPair() { return _mm_set1_epi32(0x0000FFFF); }
// Red and blue back with green, alpha opaque.
inline __m128i JoinOpaque(__m128i rb, __m128i g) {
    return _mm_or_si128(Join(rb, g), _mm_set1_epi32(int(0xFF000000)));
}

// OverOpaque for four pixels (alphas `a32`, one per pixel); right only where the alpha is neither
// 0 nor 255, the caller choosing the others.
inline __m128i OverOpaque4(__m128i p, __m128i d, __m128i a32) {
    const __m128i a = BothLanes(a32);
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(256), a);
    const __m128i spRB = _mm_mullo_epi16(RedBlue(p), a), dpRB = _mm_mullo_epi16(RedBlue(d), ia);
    const __m128i spAG = _mm_mullo_epi16(GreenAlpha(p), a), dpAG = _mm_mullo_epi16(GreenAlpha(d), ia);
    const __m128i sumRB = _mm_srli_epi16(_mm_add_epi16(spRB, dpRB), 8);
    const __m128i apartB = _mm_add_epi16(_mm_srli_epi16(spRB, 8), _mm_srli_epi16(dpRB, 8));
    const __m128i g = _mm_srli_epi16(_mm_add_epi16(spAG, dpAG), 8);
    return JoinOpaque(Select(BlueOfPair(), apartB, sumRB), g);
}
#endif

// Source over an opaque destination: opaque pixels are copied, clear ones leave the destination.
void OverOpaqueRow(uint32_t* out, const uint32_t* in, int n) {
    int k = WideVectors() ? MemoryRows::Avx2::OverOpaque(out, in, n) : 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; k + 4 <= n; k += 4) {
        const __m128i p = Load4(in + k);
        const __m128i a = _mm_srli_epi32(p, 24);
        const __m128i opaque = _mm_cmpeq_epi32(a, _mm_set1_epi32(255));
        // Sprites are mostly opaque inside: that test first.
        if (_mm_movemask_epi8(opaque) == 0xFFFF) {
            Store4(out + k, p);
            continue;
        }
        const __m128i clear = _mm_cmpeq_epi32(a, zero);
        if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
        const __m128i d = Load4(out + k);
        Store4(out + k, Select(clear, d, Select(opaque, p, OverOpaque4(p, d, a))));
    }
#endif
    for (; k < n; ++k) {
        const uint32_t p = in[k], s = p >> 24;
        if (s == 255)
            out[k] = p;
        else if (s != 0)
            out[k] = Blend::OverOpaque(p, s, out[k]);
    }
}

#if defined(__SSE2__)
// The tinted form's channel for one 16-bit lane of each pair: with s' = s * w,
// (s' * c + (d * iw << 8)) >> 16 when the terms are summed, else (s' * c >> 16) + (d * iw >> 8).
// `apart` gets the second; the first is it plus the carry out of the low 16 bits.
inline __m128i TintedChannels(__m128i s16, __m128i d16, __m128i w, __m128i iw, __m128i c, __m128i& apart) {
    const __m128i a = _mm_mullo_epi16(s16, w);  // at most 65025
    const __m128i lo = _mm_mullo_epi16(a, c), hi = _mm_mulhi_epu16(a, c);
    const __m128i q = _mm_mullo_epi16(d16, iw);  // at most 65280
    const __m128i sumLow = _mm_add_epi16(lo, _mm_slli_epi16(q, 8));
    const __m128i flip = _mm_set1_epi16(short(0x8000));
    const __m128i carry = _mm_cmpgt_epi16(_mm_xor_si128(lo, flip), _mm_xor_si128(sumLow, flip));
    apart = _mm_add_epi16(hi, _mm_srli_epi16(q, 8));
    return _mm_sub_epi16(apart, carry);
}
#endif

// The tinted form over a destination whose pixels are all opaque: N = 255 and w = o.
void TintedOverOpaqueRow(uint32_t* out, const uint32_t* in, int n, const Color& tint) {
    const uint32_t ta = uint32_t(tint.mAlpha), tr = uint32_t(tint.mRed);
    const uint32_t tg = uint32_t(tint.mGreen), tb = uint32_t(tint.mBlue);
    const uint32_t parts[4] = {ta, tr, tg, tb};
    int k = WideVectors() ? MemoryRows::Avx2::TintedOverOpaque(out, in, n, parts) : 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i taVec = _mm_set1_epi32(int(ta));
    const __m128i cRB = _mm_set1_epi32(int((tr << 16) | tb)), cGA = _mm_set1_epi32(int(tg));
    for (; k + 4 <= n; k += 4) {
        const __m128i p = Load4(in + k);
        const __m128i a32 = _mm_srli_epi32(p, 24);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a32, zero)) == 0xFFFF) continue;
        const __m128i d = Load4(out + k);
        const __m128i o = ScaleBy255(a32, taVec);
        const __m128i w = BothLanes(o);
        const __m128i iw = _mm_sub_epi16(_mm_set1_epi16(256), w);
        __m128i apartRB, apartGA;
        const __m128i rb = TintedChannels(RedBlue(p), RedBlue(d), w, iw, cRB, apartRB);
        const __m128i g = TintedChannels(GreenAlpha(p), GreenAlpha(d), w, iw, cGA, apartGA);
        // Pixels that show nothing (o = 0) keep the destination.
        Store4(out + k,
               Select(_mm_cmpeq_epi32(o, zero), d, JoinOpaque(Select(BlueOfPair(), apartRB, rb), g)));
    }
#endif
    for (; k < n; ++k) {
        const uint32_t p = in[k], d = out[k];
        const uint32_t w = ta * (p >> 24) / 255, iw = 256 - w;
        if (w == 0) continue;
        const uint32_t r = (w * Blend::R(p) * tr + 256 * iw * Blend::R(d)) >> 16;
        const uint32_t g = (w * Blend::G(p) * tg + 256 * iw * Blend::G(d)) >> 16;
        const uint32_t b = ((w * Blend::B(p) * tb) >> 16) + ((iw * Blend::B(d)) >> 8);
        out[k] = Blend::Pack(255, r, g, b);
    }
}

bool AllOpaque(const uint32_t* pixels, int n) {
    uint32_t all = 0xFFFFFFFF;
    for (int k = 0; k < n; ++k) all &= pixels[k];
    return (all >> 24) == 255;
}

template <bool Tinted, bool Translucent>
void AdditiveRow(uint32_t* out, const uint32_t* in, int n, const Blend::AdditiveTint& t) {
    int k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i tint =
        _mm_set_epi16(0, short(t.r), short(t.g), short(t.b), 0, short(t.r), short(t.g), short(t.b));
    // What two unpacked pixels add, in 16-bit lanes.
    auto adds2 = [&](__m128i s16) {
        if (!Tinted) return _mm_srli_epi16(_mm_mullo_epi16(s16, SpreadAlpha(s16)), 8);
        const __m128i ts = _mm_mullo_epi16(s16, tint);
        if (!Translucent) return _mm_srli_epi16(ts, 8);
        const __m128i a = SpreadAlpha(s16);
        const __m128i rg = _mm_mulhi_epu16(ts, a);
        const __m128i b = _mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(ts, 8), a), 8);
        return Select(BlueLanes(), b, rg);
    };
    for (; k + 4 <= n; k += 4) {
        const __m128i p = Load4(in + k);
        if (Translucent && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(p, 24), zero)) == 0xFFFF)
            continue;  // clear pixels of a translucent source add nothing
        __m128i add;
        if (!Tinted && !Translucent)
            add = p;
        else
            add = _mm_packus_epi16(adds2(_mm_unpacklo_epi8(p, zero)), adds2(_mm_unpackhi_epi8(p, zero)));
        Store4(out + k, _mm_adds_epu8(Load4(out + k), _mm_and_si128(add, colour)));
    }
#endif
    for (; k < n; ++k) out[k] = Blend::AddPixel<Tinted, Translucent>(in[k], out[k], t);
}

// Adds prepared per-channel amounts (alpha bytes 0), saturating.
void AddAmountsRow(uint32_t* out, const uint32_t* amounts, int n) {
    int k = WideVectors() ? MemoryRows::Avx2::AddAmounts(out, amounts, n) : 0;
#if defined(__SSE2__)
    for (; k + 4 <= n; k += 4) Store4(out + k, _mm_adds_epu8(Load4(out + k), Load4(amounts + k)));
#endif
    for (; k < n; ++k) {
        const uint32_t d = out[k], a = amounts[k];
        out[k] = (d & 0xFF000000) | (Blend::Saturate(Blend::R(d) + Blend::R(a)) << 16) |
                 (Blend::Saturate(Blend::G(d) + Blend::G(a)) << 8) |
                 Blend::Saturate(Blend::B(d) + Blend::B(a));
    }
}

void AdditiveRowFor(bool tinted, bool translucent, uint32_t* out, const uint32_t* in, int n,
                    const Blend::AdditiveTint& t) {
    if (tinted)
        translucent ? AdditiveRow<true, true>(out, in, n, t) : AdditiveRow<true, false>(out, in, n, t);
    else
        translucent ? AdditiveRow<false, true>(out, in, n, t) : AdditiveRow<false, false>(out, in, n, t);
}

}  // namespace

void MemoryImage::Blit(Image* source, int x, int y, const Rect& sourceRect, const Color& tint, int mode) {
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src || (mode != DRAWMODE_NORMAL && mode != DRAWMODE_ADDITIVE)) return;
    // Keep reads inside the source and writes inside this image, shifting the other side.
    Rect s = sourceRect.Intersection(Bounds(*src));
    x += s.mX - sourceRect.mX;
    y += s.mY - sourceRect.mY;
    const Rect d = Rect(x, y, s.mWidth, s.mHeight).Intersection(Bounds(*this));
    if (d.IsEmpty()) return;
    s = Rect(s.mX + d.mX - x, s.mY + d.mY - y, d.mWidth, d.mHeight);

    uint32_t* dstPixels = GetPixels();
    src->AnalyseAlpha();
    const bool tinted = tint != Color::White;
    const bool translucent = src->mHasTranslucent;
    // Without a tint, what a translucent source adds depends on the source alone: keep it.
    const uint32_t* amounts =
        mode == DRAWMODE_ADDITIVE && !tinted && translucent ? src->GetAdditiveAmounts() : nullptr;
    uint32_t* const firstOut = dstPixels + size_t(d.mY) * size_t(mWidth) + size_t(d.mX);
    const size_t firstIn = size_t(s.mY) * size_t(src->mWidth) + size_t(s.mX);
    // With eight-pixel steps the commonest narrow blits go through one call for all their rows;
    // kept amounts need nothing else of the source, so they go first.
    if (amounts && WideVectors()) {
        MemoryRows::Avx2::AddAmountsRows(firstOut, size_t(mWidth), amounts + firstIn, size_t(src->mWidth),
                                         d.mWidth, d.mHeight, src->GetAdditiveSpans() + 2 * s.mY, s.mX);
        NotePixelsChanged();
        return;
    }
    const bool opaqueDst = !mHasTransparent && !mHasTranslucent;
    // Flags found by looking at every pixel (not set by a caller) prove whole rows opaque.
    const bool opaqueSrc = !src->mAlphaFlagsExplicit && !src->mHasTransparent && !src->mHasTranslucent;
    const uint8_t* runs = src->GetAlphaRuns();
    const SourceView view = ViewOf(src);
    // A palette source is expanded one row at a time so that every path reads plain words.
    std::vector<uint32_t> rowBuffer(view.palette ? size_t(d.mWidth) : 0);
    const Blend::AdditiveTint addTint(tint);
    const bool plainOver = mode == DRAWMODE_NORMAL && !tinted && opaqueDst && !opaqueSrc && !view.palette;
    if (WideVectors() && plainOver && d.mWidth < kWideRow) {
        MemoryRows::Avx2::OverOpaqueRows(firstOut, size_t(mWidth), view.pixels + firstIn, size_t(src->mWidth),
                                         d.mWidth, d.mHeight);
        NotePixelsChanged();
        return;
    }
    for (int j = 0; j < d.mHeight; ++j) {
        uint32_t* out = dstPixels + size_t(d.mY + j) * size_t(mWidth) + size_t(d.mX);
        const size_t rowStart = size_t(s.mY + j) * size_t(src->mWidth) + size_t(s.mX);
        // A palette source has no pixel words: no address is formed from its null pointer.
        const uint32_t* in = view.palette ? nullptr : view.pixels + rowStart;
        if (view.palette) {
            for (int i = 0; i < d.mWidth; ++i) rowBuffer[size_t(i)] = view.AtIndex(rowStart + size_t(i));
            in = rowBuffer.data();
        }
        const uint8_t* rowRuns = runs + rowStart;
        if (d.mWidth < kWideRow && j + kPrefetchRows < d.mHeight)
            PrefetchForWrite(out + kPrefetchRows * size_t(mWidth), d.mWidth);
        if (amounts) {
            AddAmountsRow(out, amounts + rowStart, d.mWidth);
        } else if (mode == DRAWMODE_ADDITIVE) {
            auto add = [&](uint32_t* o, const uint32_t* p, int n) {
                AdditiveRowFor(tinted, translucent, o, p, n, addTint);
            };
            add(out, in, d.mWidth);
        } else if (tinted) {
            if (AllOpaque(out, d.mWidth))
                TintedOverOpaqueRow(out, in, d.mWidth, tint);
            else
                for (int k = 0; k < d.mWidth; ++k) Blend::TintedOver(in[k], tint, out[k]);
        } else if (!opaqueDst) {
            for (int k = 0; k < d.mWidth; ++k)
                if (const uint32_t a = in[k] >> 24) out[k] = Blend::OverWithAlpha(in[k], a, out[k]);
        } else if (opaqueSrc) {
            std::copy(in, in + d.mWidth, out);
        } else {
            // Opaque destination: opaque pixels are copied, clear ones skipped.
            // Wide rows are split by their run bytes: long clear runs are skipped and long opaque
            // ones copied; a sprite's short runs go faster through the kernel in one piece.
            if (d.mWidth >= kWideRow)
                WalkRuns(in, rowRuns, d.mWidth, ByAlpha, OverOpaqueRow, out);
            else
                OverOpaqueRow(out, in, d.mWidth);
        }
    }
    NotePixelsChanged();
}

// Sources narrower and lower than this keep 16.16 sample points and texel offsets within 32 bits.
constexpr int kLaneImageSide = 1 << 15;

void MemoryImage::BlitF(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                        const Color& color, int mode) {
    BlitRotated(source, x, y, sourceRect, clip, color, mode, 0.0, 0.0f, 0.0f);
}

void MemoryImage::BlitRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                              const Color& tint, int mode, double angle, float centerX, float centerY) {
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src) return;
    const bool tinted = tint != Color::White;
    if (mode == DRAWMODE_NORMAL ? tinted : mode != DRAWMODE_ADDITIVE) return;

    const RotatedBounds bounds(x, y, sourceRect, src->mWidth, src->mHeight, clip, Bounds(*this), angle,
                               centerX, centerY);
    if (bounds.Empty()) return;
    const Rect& area = bounds.Area();
    const int64_t du = bounds.Du(), dv = bounds.Dv();
    const SourceView view = ViewOf(src);
    uint32_t* dstPixels = GetPixels();
    const uint8_t* table = TableOf(mHost);
    const int cr = std::clamp(tint.mRed * tint.mAlpha / 255, 0, 255);
    const int cg = std::clamp(tint.mGreen * tint.mAlpha / 255, 0, 255);
    const int cb = std::clamp(tint.mBlue * tint.mAlpha / 255, 0, 255);
    bool drew = false;
    // Eight steps at a time where sample points and texel offsets fit 32-bit lanes.
    const bool wide = WideVectors() && mode == DRAWMODE_NORMAL && !view.palette &&
                      src->mWidth < kLaneImageSide && src->mHeight < kLaneImageSide;

    for (int Y = area.mY; Y < area.mY + area.mHeight; ++Y) {
        int64_t first, last, u, v;
        if (!bounds.Row(Y, first, last, u, v)) continue;
        uint32_t* out = dstPixels + size_t(Y) * size_t(mWidth) + size_t(area.mX);
        if (wide) {
            const int done = MemoryRows::Avx2::RotatedRow(out + first, view.pixels, src->mWidth,
                                                          sourceRect.mX, sourceRect.mY, int(u), int(v),
                                                          int(du), int(dv), int(last - first + 1), drew);
            first += done;
            u += done * du;
            v += done * dv;
        }
        for (int64_t i = first; i <= last; ++i, u += du, v += dv) {
            const int tx = sourceRect.mX + int(u >> 16), ty = sourceRect.mY + int(v >> 16);
            const uint32_t fx = (uint32_t(u & 0xFFFF) & 0xFFFE) | 1;
            const uint32_t fy = (uint32_t(v & 0xFFFF) & 0xFFFE) | 1;
            const uint32_t p[4] = {view.At(tx, ty), view.At(tx + 1, ty), view.At(tx, ty + 1),
                                   view.At(tx + 1, ty + 1)};
            const uint32_t w[4] = {((0x10000 - fx) * (0x10000 - fy)) >> 16, (fx * (0x10000 - fy)) >> 16,
                                   ((0x10000 - fx) * fy) >> 16, (fx * fy) >> 16};
            uint32_t cov[4], total = 0, sr = 0, sg = 0, sb = 0;
            for (int k = 0; k < 4; ++k) {
                cov[k] = (w[k] * (p[k] >> 24)) >> 16;
                total += cov[k];
                sr += Blend::R(p[k]) * cov[k];
                sg += Blend::G(p[k]) * cov[k];
                sb += Blend::B(p[k]) * cov[k];
            }
            if (total == 0) continue;
            drew = true;
            uint32_t& dst = out[i];
            if (mode == DRAWMODE_NORMAL) {
                sr &= ~0xFFu;
                sg &= ~0xFFu;
                sb &= ~0xFFu;
                if (total >= 251) {
                    dst = Blend::Pack(255, sr >> 8, sg >> 8, sb >> 8);
                } else {
                    const uint32_t k = 256 - total, D = Blend::A(dst);
                    const uint32_t g = 256 - (256 - D) * k / 256;
                    auto ch = [&](uint32_t sum, uint32_t d) {
                        return std::min<uint32_t>(255, (sum + (d * D / 256) * k) / g);
                    };
                    dst = Blend::Pack(std::min<uint32_t>(g - 1, 255), ch(sr, Blend::R(dst)),
                                      ch(sg, Blend::G(dst)), ch(sb, Blend::B(dst)));
                }
            } else if (!tinted) {
                dst = (dst & 0xFF000000) | (uint32_t(table[Blend::R(dst) + (sr >> 8)]) << 16) |
                      (uint32_t(table[Blend::G(dst) + (sg >> 8)]) << 8) | table[Blend::B(dst) + (sb >> 8)];
            } else {
                dst = (dst & 0xFF000000) |
                      (uint32_t(table[Blend::R(dst) + ((sr >> 8) * uint32_t(cr) >> 8)]) << 16) |
                      (uint32_t(table[Blend::G(dst) + (sg * uint32_t(cg) >> 16)]) << 8) |
                      table[Blend::B(dst) + (sb * uint32_t(cb) >> 16)];
            }
        }
    }
    if (drew) NotePixelsChanged();
}

namespace {

// The AVX2 copy of the stretch's blend is chosen when the program loads. Under ThreadSanitizer
// the chooser would run before the sanitizer's runtime is up and crash, so that build keeps the
// portable copy only.
#if defined(__SANITIZE_THREAD__)
#define KANDREL_AVX2_CLONES
#else
#define KANDREL_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#endif

// The filtered words over a row of opaque pixels: the general form below with its sum at 255
// and its weight the alpha, free of branches so that it goes many pixels a step. A clear word
// leaves the pixel as it was: 256 / 256 of each channel, and the alpha stays 255.
KANDREL_AVX2_CLONES void StretchOverOpaqueRow(uint32_t* out, const uint32_t* in, int n) {
    for (int j = 0; j < n; ++j) {
        const uint32_t s = in[j], o = Blend::A(s), iw = 256 - o, dst = out[j];
        auto mix = [&](uint32_t c, uint32_t d) { return ((d * iw) >> 8) + ((c * o) >> 8); };
        out[j] = Blend::Pack(255, mix(Blend::R(s), Blend::R(dst)), mix(Blend::G(s), Blend::G(dst)),
                             mix(Blend::B(s), Blend::B(dst)));
    }
}

// The filtered words over a row of the destination.
void StretchOverRow(uint32_t* out, const uint32_t* in, int n) {
    if (AllOpaque(out, n)) return StretchOverOpaqueRow(out, in, n);
    for (int j = 0; j < n; ++j) {
        const uint32_t s = in[j], o = Blend::A(s);
        if (o == 0) continue;
        const uint32_t dst = out[j], D = Blend::A(dst);
        // Over an opaque pixel the sum stays 255 and the weight is the alpha: no division.
        const uint32_t sum = D == 255 ? 255 : D + (255 - D) * o / 255;
        const uint32_t w = D == 255 ? o : o * 255 / sum, iw = 256 - w;
        auto mix = [&](uint32_t c, uint32_t d) { return ((d * iw) >> 8) + ((c * w) >> 8); };
        out[j] = Blend::Pack(sum, mix(Blend::R(s), Blend::R(dst)), mix(Blend::G(s), Blend::G(dst)),
                             mix(Blend::B(s), Blend::B(dst)));
    }
}

}  // namespace

void MemoryImage::BlitStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                                const Color& tint, int, bool quick) {
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src || destRect.mWidth <= 0 || destRect.mHeight <= 0) return;
    const Rect cd = destRect.Intersection(clip).Intersection(Bounds(*this));
    const double sx = double(cd.mX - destRect.mX) * sourceRect.mWidth / destRect.mWidth + sourceRect.mX;
    const double sy = double(cd.mY - destRect.mY) * sourceRect.mHeight / destRect.mHeight + sourceRect.mY;
    const double sw = double(cd.mWidth) * sourceRect.mWidth / destRect.mWidth;
    const double sh = double(cd.mHeight) * sourceRect.mHeight / destRect.mHeight;
    if (cd.mWidth <= 0 || cd.mHeight <= 0 || sw <= 0 || sh <= 0) return;
    if (src->mWidth <= 0 || src->mHeight <= 0) return;
    const SourceView view = ViewOf(src);
    const int DW = cd.mWidth, DH = cd.mHeight;

    if (quick) {
        if (tint != Color::White) return;
        uint32_t* dstPixels = GetPixels();
        const double stepX = sw / DW, stepY = sh / DH;
        for (int i = 0; i < DH; ++i) {
            uint32_t* out = dstPixels + size_t(cd.mY + i) * size_t(mWidth) + size_t(cd.mX);
            const int ry = int(sy + i * stepY);
            for (int j = 0; j < DW; ++j) {
                const uint32_t p = view.Clamped(int(sx + j * stepX), ry);
                if (p >> 24) out[j] = Blend::OverWithAlpha(p, p >> 24, out[j]);
            }
        }
        NotePixelsChanged();
        return;
    }

    thread_local SmoothStretch stretch;
    if (!stretch.Prepare(DW, DH, sx, sy, sw, sh, src->mWidth, src->mHeight)) return;
    thread_local std::vector<uint32_t> rowBuffer;
    const SmoothStretch::SourceRow sourceRow = [&](int y) -> const uint32_t* {
        const size_t start = size_t(y) * size_t(src->mWidth);
        if (!view.palette) return view.pixels + start;
        rowBuffer.resize(size_t(src->mWidth));
        for (int i = 0; i < src->mWidth; ++i) rowBuffer[size_t(i)] = view.AtIndex(start + size_t(i));
        return rowBuffer.data();
    };
    uint32_t* dstPixels = GetPixels();
    for (int i = 0; i < DH; ++i) {
        uint32_t* out = dstPixels + size_t(cd.mY + i) * size_t(mWidth) + size_t(cd.mX);
        StretchOverRow(out, stretch.Row(i, sourceRow), DW);
    }
    NotePixelsChanged();
}

void MemoryImage::BlitMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                             const Color& tint, int mode, const Rect& sourceRect, bool smooth) {
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src || src->mWidth <= 0 || src->mHeight <= 0) return;
    const Rect c = clip.Intersection(Bounds(*this));
    if (c.IsEmpty()) return;
    ClipVertex strip[4];
    MatrixBlitStrip(matrix, x, y, sourceRect, *src, strip);
    RasterizeTriangleStrip(strip, 4, src, tint, mode, c, GetPixels(), mWidth * 4, RasterFormat(), smooth,
                           false);
    NotePixelsChanged();
}

void MemoryImage::BlitTriangles(Image* source, const TriVertexTriangle* triangles, int count,
                                const Rect& clip, const Color& tint, int mode, float tx, float ty,
                                bool smooth) {
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src || !triangles || count <= 0) return;
    const Rect c = clip.Intersection(Bounds(*this));
    if (c.IsEmpty()) return;
    uint32_t* pixels = GetPixels();
    for (int t = 0; t < count; ++t) {
        ClipVertex strip[3];
        bool colours = false;
        for (int k = 0; k < 3; ++k) {
            strip[k] = triangles[t].v[k];
            strip[k].x += tx;
            strip[k].y += ty;
            colours = colours || strip[k].color != 0;
        }
        RasterizeTriangleStrip(strip, 3, src, tint, mode, c, pixels, mWidth * 4, RasterFormat(), smooth,
                               colours);
    }
    NotePixelsChanged();
}

}  // namespace Plinth
