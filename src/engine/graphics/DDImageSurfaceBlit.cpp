// The software drawing of display images straight into their locked surfaces, in the display's
// 16- or 32-bit format. Sources are read through their display copies (premultiplied, already in
// the surface's layout, alpha in the top byte), so normal blending is one multiply per channel and
// additive blending looks its sums up in the display's clamp tables. One template serves both
// depths; the few places where the depths differ say so.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/graphics/DDImage.h"
#include "platform/system/dxresult.h"
#include "engine/graphics/BlitClip.h"
#include "engine/graphics/D3DInterface.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/LineWalk.h"
#include "engine/graphics/RotatedBounds.h"
#include "engine/graphics/RunWalk.h"
#include "engine/graphics/StretchRows.h"
#include "engine/graphics/StretchRowsAvx2.h"
#include "engine/graphics/VectorWidth.h"
#include "engine/graphics/SurfaceRows.h"

namespace Plinth {

namespace {

struct Format {
    uint32_t m[3];
    int s[3];
    int n[3];
    const int* T[3];
};

Format FormatOf(const DDInterface& d) {
    return Format{{d.mRedMask, d.mGreenMask, d.mBlueMask},
                  {d.mRedShift, d.mGreenShift, d.mBlueShift},
                  {d.mRedBits, d.mGreenBits, d.mBlueBits},
                  {d.mRedClamp.data(), d.mGreenClamp.data(), d.mBlueClamp.data()}};
}

uint32_t Channel(int v) { return uint32_t(std::clamp(v, 0, 255)); }

struct Tint {
    bool white;
    uint32_t A;
    uint32_t c[3];  // colour channels
    uint32_t C[3];  // colour channel x alpha / 255
    explicit Tint(const Color& color)
        : white(color == Color::White),
          A(Channel(color.mAlpha)),
          c{Channel(color.mRed), Channel(color.mGreen), Channel(color.mBlue)},
          C{c[0] * A / 255, c[1] * A / 255, c[2] * A / 255} {}
};

template <class P>
struct Forms {
    static constexpr bool k16 = sizeof(P) == 2;
    const Format& f;

    // P1: packed opaque fill colour.
    uint32_t FillColour(const Tint& t) const {
        uint32_t out = 0;
        for (int i = 0; i < 3; ++i) out |= ((k16 ? (t.c[i] + 1) * f.m[i] : t.c[i] * f.m[i]) >> 8) & f.m[i];
        return out;
    }
    // F1: translucent fill.
    uint32_t FillBlend(const Tint& t, uint32_t d) const {
        uint32_t out = 0;
        for (int i = 0; i < 3; ++i) {
            const uint32_t m = f.m[i], dc = d & m;
            const uint32_t src = (((((t.A * t.c[i] + (k16 ? 128 : 127)) >> 8) + 1) * m) >> 8) & m;
            const uint32_t dst = k16 ? ((dc * (256 - t.A) + m) >> 8) & m : ((dc * (256 - t.A)) >> 8) & m;
            out += src + dst;
        }
        return out;
    }
    // P2: packed line colour.
    uint32_t LineColour(const Tint& t) const {
        uint32_t out = 0;
        for (int i = 0; i < 3; ++i) out |= ((t.c[i] * f.m[i] + (f.m[i] >> 1)) >> 8) & f.m[i];
        return out;
    }
    // L1: translucent line.
    uint32_t LineBlend(const Tint& t, uint32_t d) const {
        uint32_t out = 0;
        for (int i = 0; i < 3; ++i) {
            const uint32_t m = f.m[i];
            const uint32_t src = ((m * ((t.A * t.c[i] + 128) >> 8) + (m >> 1)) >> 8) & m;
            out += src + ((((m >> 1) + (256 - t.A) * (d & m)) >> 8) & m);
        }
        return out;
    }
    // O1: premultiplied source over. With 8-bit fields red and blue share one multiply: a
    // product shifted down keeps its low bits out of the lower field. Narrow fields would not.
    uint32_t Over(uint32_t S, uint32_t d) const {
        const uint32_t k = 256 - (S >> 24);
        if (!k16) {
            const uint32_t outer = f.m[0] | f.m[2];
            return S + ((((d & outer) * k) >> 8) & outer) + ((((d & f.m[1]) * k) >> 8) & f.m[1]);
        }
        uint32_t out = S;
        for (int i = 0; i < 3; ++i) out += (((d & f.m[i]) * k) >> 8) & f.m[i];
        return out;
    }
    // O2: tinted over.
    uint32_t TintedOver(uint32_t S, uint32_t d, const Tint& t) const {
        const uint64_t k = 256 - ((S >> 24) * t.A / 255);
        uint32_t out = 0;
        for (int i = 0; i < 3; ++i)
            out += uint32_t((((d & f.m[i]) * k + uint64_t(S & f.m[i]) * t.C[i]) >> 8) & f.m[i]);
        return out;
    }
    // O3: tinted opaque.
    uint32_t TintedOpaque(uint32_t S, const Tint& t) const {
        uint32_t out = 0;
        for (int i = 0; i < 3; ++i) out += ((t.C[i] * (S & f.m[i])) >> 8) & f.m[i];
        return out;
    }
    // X1: exact over from a straight-alpha 32-bit pixel.
    uint32_t Exact(uint32_t p, uint32_t d) const {
        const uint32_t a = p >> 24;
        const uint32_t v[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
        uint32_t out = 0;
        for (int i = 0; i < 3; ++i) {
            const uint32_t m = f.m[i];
            const uint32_t middle = k16 ? (v[i] * a * m) >> 8 : ((v[i] * a) >> 8) * m;
            out += (((d & m) * (256 - a) + middle + (m >> 1)) >> 8) & m;
        }
        return out;
    }
    // A1: additive.
    uint32_t Add(uint32_t S, uint32_t d) const {
        uint32_t out = 0;
        for (int i = 0; i < 3; ++i)
            out |= uint32_t(f.T[i][((d & f.m[i]) + (S & f.m[i])) >> f.s[i]]) << f.s[i];
        return out;
    }
    // A2: tinted additive.
    uint32_t TintedAdd(uint32_t S, uint32_t d, const Tint& t) const {
        uint32_t out = 0;
        for (int i = 0; i < 3; ++i)
            out |= uint32_t(f.T[i][((d & f.m[i]) >> f.s[i]) + t.C[i] * ((S & f.m[i]) >> f.s[i]) / 256])
                   << f.s[i];
        return out;
    }
    // A3: additive colour; k from AddColour.
    uint32_t AddColour(const uint32_t k[3], uint32_t d) const {
        uint32_t out = 0;
        for (int i = 0; i < 3; ++i) out |= uint32_t(f.T[i][k[i] + ((d & f.m[i]) >> f.s[i])]) << f.s[i];
        return out;
    }
    void AddColourParts(const Tint& t, uint32_t k[3]) const {
        for (int i = 0; i < 3; ++i) k[i] = (t.A * t.c[i] / 255) >> (8 - f.n[i]);
    }
};

// The locked surface.
template <class P>
struct Target {
    uint8_t* bits;
    size_t pitch;
    int width, height;
    P* Row(int y) const { return reinterpret_cast<P*>(bits + size_t(y) * pitch); }
};

// A source read through its display copy: by pixel, or by palette index.
struct Source {
    MemoryImage* image = nullptr;
    const uint32_t* words = nullptr;
    const uint8_t* indices = nullptr;
    int width = 0, height = 0;
    uint32_t At(int x, int y) const {
        const size_t i = size_t(y) * size_t(width) + size_t(x);
        return indices ? words[indices[i]] : words[i];
    }
};

bool ViewOf(Image* image, NativeDisplay* display, Source& out) {
    auto* src = dynamic_cast<MemoryImage*>(image);
    if (!src || src->mWidth <= 0 || src->mHeight <= 0) return false;
    out.image = src;
    out.width = src->mWidth;
    out.height = src->mHeight;
    const bool byIndex = src->HasPaletteForm();
    out.words = src->GetDisplayFormatPixels(display);
    out.indices = byIndex ? src->PeekIndices() : nullptr;
    return out.words != nullptr;
}

template <class P>
void Fill(const Target<P>& t, const Forms<P>& F, const Rect& r, const Color& color, bool additive) {
    const Tint tint(color);
    if (additive) {
        uint32_t k[3];
        F.AddColourParts(tint, k);
        for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
            P* row = t.Row(y);
            for (int x = r.mX; x < r.mX + r.mWidth; ++x) row[x] = P(F.AddColour(k, row[x]));
        }
        return;
    }
    if (tint.A >= 255) {
        const P word = P(F.FillColour(tint));
        for (int y = r.mY; y < r.mY + r.mHeight; ++y)
            std::fill(t.Row(y) + r.mX, t.Row(y) + r.mX + r.mWidth, word);
        return;
    }
    for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
        P* row = t.Row(y);
        for (int x = r.mX; x < r.mX + r.mWidth; ++x) row[x] = P(F.FillBlend(tint, row[x]));
    }
}

template <class P>
void Line(const Target<P>& t, const Forms<P>& F, double x1, double y1, double x2, double y2,
          const Color& color, bool additive) {
    const Tint tint(color);
    uint32_t k[3];
    F.AddColourParts(tint, k);
    const P opaque = P(F.LineColour(tint));
    auto plot = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= t.width || y >= t.height) return;
        P& p = t.Row(y)[x];
        if (additive)
            p = P(F.AddColour(k, p));
        else if (tint.A >= 255)
            p = opaque;
        else
            p = P(F.LineBlend(tint, p));
    };
    // The additive line on 32 bits starts without the fraction of its minor start.
    WalkLine(x1, y1, x2, y2, !additive || Forms<P>::k16, plot);
}

// Walks source row `sy` across `s` run by run: runs whose first word does not `show` are skipped,
// the others go to `draw(i, n)`, i counted from the rectangle's left.
template <class Shows, class Draw>
void ForEachShownRun(const Source& src, const uint8_t* runs, int sy, const Rect& s, Shows shows, Draw draw) {
    int i = 0;
    while (i < s.mWidth) {
        const int sx = s.mX + i;
        int n = runs ? runs[size_t(sy) * size_t(src.width) + size_t(sx)] : 1;
        n = std::clamp(n, 1, s.mWidth - i);
        if (shows(src.At(sx, sy))) draw(i, n);
        i += n;
    }
}

bool Shows(uint32_t word) { return (word >> 24) != 0; }
bool HasColour(uint32_t word) { return (word & 0xFFFFFF) != 0; }

// Whether a 32-bit format's fields are whole bytes with green in the middle one: the row kernels'
// layout (the red and blue fields may change places).
bool ByteLayout(const Format& f) {
    const bool redHigh = f.m[0] == 0xFF0000 && f.m[2] == 0xFF;
    const bool blueHigh = f.m[0] == 0xFF && f.m[2] == 0xFF0000;
    return f.m[1] == 0xFF00 && (redHigh || blueHigh);
}

SurfaceRows::ByteTint ByteTintOf(const Format& f, const Tint& t) {
    SurfaceRows::ByteTint b{{0, 0, 0, 0}, t.A};
    for (int i = 0; i < 3; ++i) b.colour[f.s[i] / 8] = uint16_t(t.C[i]);
    return b;
}

// The source row of a blit as plain words, left to right as it lands: read in place where it can
// be, else gathered (through the palette, or from the right end when mirrored) into `buffer`.
const uint32_t* SourceRow(const Source& src, int sy, const Rect& s, bool mirrored,
                          std::vector<uint32_t>& buffer) {
    if (!src.indices && !mirrored) return src.words + size_t(sy) * size_t(src.width) + size_t(s.mX);
    buffer.resize(size_t(s.mWidth));
    for (int i = 0; i < s.mWidth; ++i)
        buffer[size_t(i)] = src.At(mirrored ? s.mX + s.mWidth - 1 - i : s.mX + i, sy);
    return buffer.data();
}

// A row without translucent pixels: copied whole, or word by word past the clear ones.
template <class P>
void CopyRow(P* out, const uint32_t* in, int n, bool transparent) {
    if (!transparent) {
        if constexpr (sizeof(P) == 4)
            std::memcpy(out, in, size_t(n) * 4);
        else
            for (int i = 0; i < n; ++i) out[i] = P(in[i]);
        return;
    }
    for (int i = 0; i < n; ++i)
        if (in[i] > 0x00FFFFFF) out[i] = P(in[i]);
}

// The row kernels of a depth, and whether a format is theirs.
template <class P>
struct RowKernels;

template <>
struct RowKernels<uint32_t> {
    static bool Fit(const Format& f) { return ByteLayout(f); }
    static SurfaceRows::ByteTint TintOf(const Format& f, const Tint& t) { return ByteTintOf(f, t); }
    static void Over(uint32_t* o, const uint32_t* i, int n) { SurfaceRows::Over(o, i, n); }
    static void TintedOver(uint32_t* o, const uint32_t* i, int n, const SurfaceRows::ByteTint& t) {
        SurfaceRows::TintedOver(o, i, n, t);
    }
    static void Add(uint32_t* o, const uint32_t* i, int n) { SurfaceRows::Add(o, i, n); }
    static void TintedAdd(uint32_t* o, const uint32_t* i, int n, const SurfaceRows::ByteTint& t) {
        SurfaceRows::TintedAdd(o, i, n, t);
    }
};

template <>
struct RowKernels<uint16_t> {
    static bool Fit(const Format& f) { return f.m[0] == 0xF800 && f.m[1] == 0x07E0 && f.m[2] == 0x001F; }
    static SurfaceRows::ByteTint TintOf(const Format&, const Tint& t) {
        return SurfaceRows::ByteTint{{uint16_t(t.C[2]), uint16_t(t.C[1]), uint16_t(t.C[0]), 0}, t.A};
    }
    static void Over(uint16_t* o, const uint32_t* i, int n) { SurfaceRows::R565::Over(o, i, n); }
    static void TintedOver(uint16_t* o, const uint32_t* i, int n, const SurfaceRows::ByteTint& t) {
        SurfaceRows::R565::TintedOver(o, i, n, t);
    }
    static void Add(uint16_t* o, const uint32_t* i, int n) { SurfaceRows::R565::Add(o, i, n); }
    static void TintedAdd(uint16_t* o, const uint32_t* i, int n, const SurfaceRows::ByteTint& t) {
        SurfaceRows::R565::TintedAdd(o, i, n, t);
    }
};

// A row of display words through the kernel of its blend.
template <class P>
void KernelRow(P* out, const uint32_t* in, int n, const Tint& tint, const SurfaceRows::ByteTint& bytes,
               bool additive) {
    using K = RowKernels<P>;
    if (additive)
        tint.white ? K::Add(out, in, n) : K::TintedAdd(out, in, n, bytes);
    else
        tint.white ? K::Over(out, in, n) : K::TintedOver(out, in, n, bytes);
}

// The normal and additive blits' rows through the row kernels, for the formats they fit.
template <class P>
void KernelBlit(const Target<P>& t, const Format& f, const Source& src, const uint8_t* runs, int x, int y,
                const Rect& s, const Color& color, bool mirrored, bool additive) {
    const Tint tint(color);
    const SurfaceRows::ByteTint bytes = RowKernels<P>::TintOf(f, tint);
    auto kernel = [&](P* out, const uint32_t* in, int n) { KernelRow(out, in, n, tint, bytes, additive); };
    // Additive runs class by colour: those without are skipped, none is copied.
    auto kind = [&](uint32_t word) {
        if (additive) return HasColour(word) ? RunKind::Blend : RunKind::Skip;
        const RunKind k = ByAlpha(word);
        return k == RunKind::Copy && !tint.white ? RunKind::Blend : k;
    };
    if constexpr (sizeof(P) == 4) {
        // With eight-pixel steps a narrow plain blit goes through one call for all its rows.
        if (!additive && tint.white && !mirrored && !src.indices && s.mWidth < kWideRow &&
            t.pitch % sizeof(P) == 0 && WideVectors()) {
            SurfaceRows::Avx2::OverRows(t.Row(y) + x, t.pitch / sizeof(P),
                                        src.words + size_t(s.mY) * size_t(src.width) + size_t(s.mX),
                                        size_t(src.width), s.mWidth, s.mHeight);
            return;
        }
    }
    thread_local std::vector<uint32_t> buffer;
    for (int row = 0; row < s.mHeight; ++row) {
        const int sy = s.mY + row;
        const uint32_t* in = SourceRow(src, sy, s, mirrored, buffer);
        P* out = t.Row(y + row) + x;
        if (s.mWidth < kWideRow && row + kPrefetchRows < s.mHeight)
            PrefetchForWrite(t.Row(y + row + kPrefetchRows) + x, s.mWidth);
        // Mirrored rows run the other way from their run bytes.
        if (runs && !mirrored && s.mWidth >= kWideRow)
            WalkRuns(in, runs + size_t(sy) * size_t(src.width) + size_t(s.mX), s.mWidth, kind, kernel, out);
        else
            kernel(out, in, s.mWidth);
    }
}

// The run path of the plain blit (and, written leftwards, of the mirrored one).
template <class P>
void RunBlit(const Target<P>& t, const Forms<P>& F, const Source& src, const uint8_t* runs, int x, int y,
             const Rect& s, const Color& color, bool mirrored) {
    if (RowKernels<P>::Fit(F.f)) return KernelBlit(t, F.f, src, runs, x, y, s, color, mirrored, false);
    const Tint tint(color);
    for (int row = 0; row < s.mHeight; ++row) {
        P* out = t.Row(y + row);
        const int sy = s.mY + row;
        ForEachShownRun(src, runs, sy, s, Shows, [&](int i, int n) {
            const int sx = s.mX + i;
            const uint32_t a = src.At(sx, sy) >> 24;
            if (a >= 255 && tint.white && !mirrored && !src.indices) {
                // An opaque run is the display copy's words as they stand.
                const uint32_t* from = src.words + size_t(sy) * size_t(src.width) + size_t(sx);
                std::copy(from, from + n, out + x + i);
                return;
            }
            for (int j = i; j < i + n; ++j) {
                P& d = out[mirrored ? x + s.mWidth - 1 - j : x + j];
                const uint32_t S = src.At(s.mX + j, sy);
                if (tint.white)
                    d = a >= 255 ? P(S) : P(F.Over(S, d));
                else if (a >= 255 && tint.A >= 255)
                    d = P(F.TintedOpaque(S, tint));
                else
                    d = P(F.TintedOver(S, d, tint));
            }
        });
    }
}

template <class P>
void AdditiveBlit(const Target<P>& t, const Forms<P>& F, const Source& src, const uint8_t* runs, int x, int y,
                  const Rect& s, const Color& color, bool mirrored) {
    if (RowKernels<P>::Fit(F.f)) return KernelBlit(t, F.f, src, runs, x, y, s, color, mirrored, true);
    const Tint tint(color);
    for (int row = 0; row < s.mHeight; ++row) {
        P* out = t.Row(y + row);
        const int sy = s.mY + row;
        ForEachShownRun(src, runs, sy, s, HasColour, [&](int i, int n) {
            for (int j = i; j < i + n; ++j) {
                P& d = out[mirrored ? x + s.mWidth - 1 - j : x + j];
                const uint32_t S = src.At(s.mX + j, sy);
                d = tint.white ? P(F.Add(S, d)) : P(F.TintedAdd(S, d, tint));
            }
        });
    }
}

// Source words over a row without a tint: clear ones leave the destination, and a source known
// to be opaque throughout is copied.
template <class P>
void OverRow(P* out, const uint32_t* in, int n, const Forms<P>& F, bool opaque) {
    if (opaque) return CopyRow(out, in, n, false);
    if (RowKernels<P>::Fit(F.f)) return RowKernels<P>::Over(out, in, n);
    for (int i = 0; i < n; ++i)
        if (in[i] >> 24) out[i] = P(F.Over(in[i], out[i]));
}

// Nearest-pixel stretch in 16.16 steps; `mirrored` writes each row from its right end. Each
// row's source words are gathered in landing order through a column table made once (and kept
// while the source row repeats), then blended as a row.
template <class P>
void NearestStretch(const Target<P>& t, const Forms<P>& F, const Source& src, const Rect& cd, double sx,
                    double sy, double sw, double sh, const Color& color, int mode, bool mirrored) {
    const Tint tint(color);
    const int64_t stepX = int64_t(sw * 65536.0 / cd.mWidth);
    const int64_t stepY = int64_t(sh * 65536.0 / cd.mHeight);
    int64_t py = int64_t(sy * 65536.0);
    const int64_t startX = int64_t(sx * 65536.0);
    const int n = cd.mWidth;
    thread_local std::vector<int> columns;
    thread_local std::vector<uint32_t> words;
    columns.resize(size_t(n));
    words.resize(size_t(n));
    int64_t px = startX;
    for (int i = 0; i < n; ++i, px += stepX)
        columns[size_t(mirrored ? n - 1 - i : i)] = std::clamp(int(px >> 16), 0, src.width - 1);
    // Opaque pixels blend to their own words: a source without alpha is copied.
    const bool opaque = !src.image->mHasTranslucent && !src.image->mHasTransparent;
    int gathered = -1;
    for (int row = 0; row < cd.mHeight; ++row, py += stepY) {
        const int srow = std::clamp(int(py >> 16), 0, src.height - 1);
        if (srow != gathered) {
            for (int i = 0; i < n; ++i) words[size_t(i)] = src.At(columns[size_t(i)], srow);
            gathered = srow;
        }
        P* out = t.Row(cd.mY + row) + cd.mX;
        const uint32_t* in = words.data();
        if (mode == DRAWMODE_NORMAL && tint.white) {
            OverRow(out, in, n, F, opaque);
            continue;
        }
        for (int i = 0; i < n; ++i) {
            const uint32_t S = in[i];
            P& d = out[i];
            if (mode == DRAWMODE_NORMAL) {
                if ((S >> 24) * tint.A / 255 >= 1) d = P(F.TintedOver(S, d, tint));
            } else if (mode == DRAWMODE_ADDITIVE && S != 0) {
                d = tint.white ? P(F.Add(S, d)) : P(F.TintedAdd(S, d, tint));
            }
        }
    }
}

// The filtered words of a smooth stretch as display words of a byte layout, red in byte 2 (or
// byte 0 with `blueHigh`). They land as a clear picture's pixels would: each channel at 255/256,
// then premultiplied by alpha + 1 as a display copy is; the alpha stays.
void StretchedToBytes(uint32_t* out, const uint32_t* in, int n, bool blueHigh) {
    int j = WideVectors() ? StretchRows::Avx2::ToBytes(out, in, n, blueHigh) : 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi32(1), ones = _mm_set1_epi8(1);
    const __m128i top = _mm_set1_epi32(int(0xFF000000u));
    constexpr int kSwap = _MM_SHUFFLE(3, 0, 1, 2);
    for (; j + 4 <= n; j += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j));
        // c * 255 >> 8 is c - 1 for every byte but 0.
        const __m128i c = _mm_subs_epu8(x, ones);
        // Alpha + 1 in both 16-bit halves of each pixel's word, then in all four of its lanes.
        const __m128i a = _mm_add_epi32(_mm_srli_epi32(x, 24), one);
        const __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        // (c << 8) * (alpha + 1) >> 16 is c * (alpha + 1) >> 8.
        __m128i lo = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, c), _mm_unpacklo_epi32(a2, a2));
        __m128i hi = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, c), _mm_unpackhi_epi32(a2, a2));
        if (blueHigh) {
            lo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, kSwap), kSwap);
            hi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, kSwap), kSwap);
        }
        const __m128i v =
            _mm_or_si128(_mm_andnot_si128(top, _mm_packus_epi16(lo, hi)), _mm_and_si128(top, x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), v);
    }
#endif
    for (; j < n; ++j) {
        const uint32_t a = in[j] >> 24;
        uint32_t word = in[j] & 0xFF000000;
        for (int b = 0; b < 3; ++b) {
            const uint32_t c = ((((in[j] >> (8 * b)) & 0xFF) * 255) >> 8) * (a + 1) >> 8;
            word |= c << (8 * (blueHigh ? 2 - b : b));
        }
        out[j] = word;
    }
}

// The same for any layout, one pixel at a time.
void StretchedToDisplay(uint32_t* out, const uint32_t* in, int n, const Format& f) {
    for (int j = 0; j < n; ++j) {
        const uint32_t a = in[j] >> 24;
        uint32_t word = in[j] & 0xFF000000;
        for (int i = 0; i < 3; ++i) {
            const uint32_t c = ((((in[j] >> (16 - 8 * i)) & 0xFF) * 255) >> 8) * (a + 1) >> 8;
            word |= ((c >> (8 - f.n[i])) << f.s[i]) & f.m[i];
        }
        out[j] = word;
    }
}

// Red-high byte words as R5G6B5 display words: the fields' top bits in the low half.
void BytesTo565(uint32_t* words, int n) {
    for (int j = 0; j < n; ++j) {
        const uint32_t w = words[j];
        words[j] = (w & 0xFF000000) | ((w >> 8) & 0xF800) | ((w >> 5) & 0x07E0) | ((w >> 3) & 0x001F);
    }
}

// A row of display words blended as the normal or additive blit does, one pixel at a time, for
// layouts without row kernels.
template <class P>
void FormsRow(P* out, const uint32_t* in, int n, const Forms<P>& F, const Tint& tint, bool additive) {
    for (int j = 0; j < n; ++j) {
        const uint32_t S = in[j], a = S >> 24;
        P& d = out[j];
        if (additive) {
            if (HasColour(S)) d = tint.white ? P(F.Add(S, d)) : P(F.TintedAdd(S, d, tint));
        } else if (a == 0) {
            continue;
        } else if (tint.white) {
            d = a >= 255 ? P(S) : P(F.Over(S, d));
        } else {
            d = a >= 255 && tint.A >= 255 ? P(F.TintedOpaque(S, tint)) : P(F.TintedOver(S, d, tint));
        }
    }
}

// The smooth stretch straight onto the surface: each filtered row becomes display words and is
// blended as a plain blit of the stretched picture would blend it.
template <class P>
void SmoothStretchRows(const Target<P>& t, const Forms<P>& F, MemoryImage& src, const Rect& cd, double sx,
                       double sy, double sw, double sh, const Color& color, bool additive) {
    thread_local SmoothStretch stretch;
    if (!stretch.Prepare(cd.mWidth, cd.mHeight, sx, sy, sw, sh, src.mWidth, src.mHeight)) return;
    const bool byIndex = src.HasPaletteForm();
    const uint32_t* pixels = byIndex ? src.PeekPalette() : src.GetPixels();
    const uint8_t* indices = byIndex ? src.PeekIndices() : nullptr;
    if (!pixels) return;
    const int n = cd.mWidth;
    thread_local std::vector<uint32_t> gathered, words;
    words.resize(size_t(n));
    const SmoothStretch::SourceRow sourceRow = [&](int y) -> const uint32_t* {
        const size_t start = size_t(y) * size_t(src.mWidth);
        if (!indices) return pixels + start;
        gathered.resize(size_t(src.mWidth));
        for (int i = 0; i < src.mWidth; ++i) gathered[size_t(i)] = pixels[indices[start + size_t(i)]];
        return gathered.data();
    };
    const Format& f = F.f;
    const bool kernels = RowKernels<P>::Fit(f);
    const Tint tint(color);
    const SurfaceRows::ByteTint bytes = RowKernels<P>::TintOf(f, tint);
    for (int i = 0; i < cd.mHeight; ++i) {
        const uint32_t* filtered = stretch.Row(i, sourceRow);
        if (!kernels)
            StretchedToDisplay(words.data(), filtered, n, f);
        else if constexpr (Forms<P>::k16) {
            StretchedToBytes(words.data(), filtered, n, false);
            BytesTo565(words.data(), n);
        } else {
            StretchedToBytes(words.data(), filtered, n, f.m[0] == 0xFF);
        }
        P* out = t.Row(cd.mY + i) + cd.mX;
        if (kernels)
            KernelRow(out, words.data(), n, tint, bytes, additive);
        else
            FormsRow(out, words.data(), n, F, tint, additive);
    }
}

// The destination layout as the rotated blit reads it: the display's, known at run time, or the
// usual 32-bit one as constants, so that the inner loop shifts and masks by immediates.
struct DisplayLayout {
    const Format& f;
    uint32_t m(int c) const { return f.m[c]; }
    int s(int c) const { return f.s[c]; }
    int n(int c) const { return f.n[c]; }
    const int* T(int c) const { return f.T[c]; }
};

struct RedHigh888Layout {
    const Format& f;  // for its clamp tables
    static constexpr uint32_t m(int c) { return 0xFF0000u >> (8 * c); }
    static constexpr int s(int c) { return 16 - 8 * c; }
    static constexpr int n(int) { return 8; }
    const int* T(int c) const { return f.T[c]; }
    static bool Fits(const Format& f) {
        for (int c = 0; c < 3; ++c)
            if (f.m[c] != m(c) || f.s[c] != s(c) || f.n[c] != n(c)) return false;
        return true;
    }
};

// The rotated blit's per-pixel sums: four bilinear texels `p` weighted by coverage `w`, blended
// over the surface's word `d` and written in the surface's format.
template <class Layout>
inline uint32_t MixTexels(const uint32_t (&p)[4], const uint32_t (&w)[4], uint32_t d, const Layout& f,
                          const Tint& tint, const uint32_t (&C)[3], int mode) {
    static constexpr uint32_t M[3] = {0xFF0000, 0xFF00, 0xFF};
    static constexpr int q[3] = {32, 24, 16};
    uint32_t cov[4], total = 0;
    for (int k = 0; k < 4; ++k) {
        cov[k] = (w[k] * (p[k] >> 24)) >> 16;
        if (mode == DRAWMODE_NORMAL && !tint.white) cov[k] = (cov[k] * tint.A) >> 8;
        total += cov[k];
    }
    uint32_t sum[3] = {0, 0, 0};
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 3; ++c) sum[c] += (p[k] & M[c]) * cov[k];
    uint32_t word = 0;
    if (mode == DRAWMODE_NORMAL) {
        const uint32_t keep = 256 - total;
        for (int c = 0; c < 3; ++c) {
            const uint32_t field = tint.white
                                       ? (sum[c] >> (q[c] - f.n(c))) << f.s(c)
                                       : ((((sum[c] >> 8) * (tint.c[c] + 1)) >> (q[c] - f.n(c))) << f.s(c));
            word |= field + ((((d & f.m(c)) * keep) >> 8) & f.m(c));
        }
    } else {
        const uint32_t index[3] = {((sum[0] >> (32 - f.n(0))) * C[0]) >> 8, (sum[1] * C[1]) >> (32 - f.n(1)),
                                   (sum[2] * C[2]) >> (24 - f.n(2))};
        for (int c = 0; c < 3; ++c) word |= uint32_t(f.T(c)[index[c] + ((d & f.m(c)) >> f.s(c))]) << f.s(c);
    }
    return word;
}

// A source's texels as the spans read them: straight pixels or a palette's.
struct Texels {
    const MemoryImage& src;
    const uint32_t* pixels;
    const uint32_t* palette;
    const uint8_t* indices;
    uint32_t at(int x, int y) const {
        const size_t i = size_t(y) * size_t(src.mWidth) + size_t(x);
        return palette ? palette[indices[i]] : pixels[i];
    }
};

inline void TintChannels(const Tint& tint, uint32_t (&C)[3]) {
    for (int c = 0; c < 3; ++c) C[c] = tint.white ? 255 : tint.C[c];
}

// The bilinear weights of the four texels around a 16.16 sample point. The fractions are made odd,
// so that no weight is a whole texel's.
inline void BilinearWeights(int64_t u, int64_t v, uint32_t (&w)[4]) {
    const uint32_t fx = (uint32_t(u & 0xFFFF) & 0xFFFE) | 1;
    const uint32_t fy = (uint32_t(v & 0xFFFF) & 0xFFFE) | 1;
    w[0] = ((0x10000 - fx) * (0x10000 - fy)) >> 16;
    w[1] = (fx * (0x10000 - fy)) >> 16;
    w[2] = ((0x10000 - fx) * fy) >> 16;
    w[3] = (fx * fy) >> 16;
}

template <class P, class Layout>
void RotatedSpan(P* out, int64_t count, int64_t u, int64_t v, int64_t du, int64_t dv, const Texels& src,
                 const Rect& sourceRect, const Layout& f, const Tint& tint, int mode) {
    uint32_t C[3];
    TintChannels(tint, C);
    for (int64_t i = 0; i < count; ++i, u += du, v += dv) {
        const int tx = sourceRect.mX + int(u >> 16), ty = sourceRect.mY + int(v >> 16);
        uint32_t w[4];
        BilinearWeights(u, v, w);
        const uint32_t p[4] = {src.at(tx, ty), src.at(tx + 1, ty), src.at(tx, ty + 1),
                               src.at(tx + 1, ty + 1)};
        out[i] = P(MixTexels(p, w, out[i], f, tint, C, mode));
    }
}

// The same sums for a placement without rotation: the sample steps one whole texel a pixel, so the
// weights hold along the row and each pixel's right texels are the next pixel's left ones. Where
// all four texels are clear a normal draw only drops the bits outside the surface's channels.
template <class P, class Layout>
void PlacedSpan(P* out, int64_t count, int64_t u, int64_t v, const Texels& src, const Rect& sourceRect,
                const Layout& f, const Tint& tint, int mode) {
    uint32_t C[3];
    TintChannels(tint, C);
    uint32_t w[4];
    BilinearWeights(u, v, w);
    const int ty = sourceRect.mY + int(v >> 16);
    int tx = sourceRect.mX + int(u >> 16);
    const uint32_t channels = f.m(0) | f.m(1) | f.m(2);
    uint32_t upper = src.at(tx, ty), lower = src.at(tx, ty + 1);
    for (int64_t i = 0; i < count; ++i) {
        ++tx;
        const uint32_t p[4] = {upper, src.at(tx, ty), lower, src.at(tx, ty + 1)};
        upper = p[1];
        lower = p[3];
        if (mode == DRAWMODE_NORMAL && ((p[0] | p[1] | p[2] | p[3]) >> 24) == 0)
            out[i] = P(out[i] & channels);
        else
            out[i] = P(MixTexels(p, w, out[i], f, tint, C, mode));
    }
}

// Runs `draw` with the locked surface as a target of its depth.
template <class Draw>
void WithTarget(const platform::DDSURFACEDESC2& desc, int width, int height, Draw draw) {
    auto* bits = static_cast<uint8_t*>(desc.lpSurface);
    const size_t pitch = size_t(desc.lPitch);
    if (desc.ddpfPixelFormat.dwRGBBitCount == 16)
        draw(Target<uint16_t>{bits, pitch, width, height});
    else if (desc.ddpfPixelFormat.dwRGBBitCount == 32)
        draw(Target<uint32_t>{bits, pitch, width, height});
}

// Locks the image's surface and runs `body(target, forms)` in its depth.
template <class Body>
void OnLockedSurface(DDImage& image, Body body) {
    if (!image.LockPixels()) return;
    const Format f = FormatOf(*image.mDisplay);
    WithTarget(image.mSurfaceDesc, image.mWidth, image.mHeight, [&](auto t) {
        using P = std::remove_pointer_t<decltype(t.Row(0))>;
        body(t, Forms<P>{f});
    });
    image.UnlockPixels();
}

}  // namespace

void DDImage::SurfaceFillRect(const Rect& rect, const Color& color) {
    if (mNoSoftwareAccess || !mDisplay) return;
    const Rect r = rect.Intersection(Rect(0, 0, mWidth, mHeight));
    if (r.IsEmpty()) return;
    OnLockedSurface(*this, [&](auto t, auto F) { Fill(t, F, r, color, false); });
}

void DDImage::SurfaceFillRectAdditive(const Rect& rect, const Color& color) {
    if (mNoSoftwareAccess || !mDisplay) return;
    const Rect r = rect.Intersection(Rect(0, 0, mWidth, mHeight));
    if (r.IsEmpty()) return;
    OnLockedSurface(*this, [&](auto t, auto F) { Fill(t, F, r, color, true); });
}

void DDImage::SurfaceDrawLine(double x1, double y1, double x2, double y2, const Color& color) {
    if (mNoSoftwareAccess || !mDisplay) return;
    OnLockedSurface(*this, [&](auto t, auto F) { Line(t, F, x1, y1, x2, y2, color, false); });
}

void DDImage::SurfaceDrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color) {
    if (mNoSoftwareAccess || !mDisplay) return;
    OnLockedSurface(*this, [&](auto t, auto F) { Line(t, F, x1, y1, x2, y2, color, true); });
}

void DDImage::SurfaceBlit(Image* source, int x, int y, const Rect& sourceRect, const Color& color) {
    if (mNoSoftwareAccess || !mDisplay) return;
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src) return;
    Rect s = sourceRect;
    if (!ClipBlit(mWidth, mHeight, src->mWidth, src->mHeight, x, y, s)) return;
    auto* dd = dynamic_cast<DDImage*>(src);
    const bool white = color == Color::White;

    // Exact path: volatile sources blend from their straight-alpha pixels.
    if (src->mVolatile && !(dd && dd->mSurface) && white) {
        const bool byIndex = src->HasPaletteForm();
        const uint32_t* pixels = byIndex ? src->PeekPalette() : src->GetPixels();
        const uint8_t* indices = byIndex ? src->PeekIndices() : nullptr;
        if (!pixels) return;
        OnLockedSurface(*this, [&](auto t, auto F) {
            using P = std::remove_pointer_t<decltype(t.Row(0))>;
            for (int row = 0; row < s.mHeight; ++row) {
                P* out = t.Row(y + row);
                for (int i = 0; i < s.mWidth; ++i) {
                    const size_t at = size_t(s.mY + row) * size_t(src->mWidth) + size_t(s.mX + i);
                    out[x + i] = P(F.Exact(indices ? pixels[indices[at]] : pixels[at], out[x + i]));
                }
            }
        });
        return;
    }

    src->AnalyseAlpha();
    if (!src->mHasTranslucent && white) {
        // A surface source is copied by the display, except from video into system memory.
        if (dd && dd->mSurface && !(!mVideoMemory && dd->mVideoMemory)) {
            if (!EnsureSurface()) return;
            const platform::RECT to{x, y, x + s.mWidth, y + s.mHeight};
            const platform::RECT from{s.mX, s.mY, s.mX + s.mWidth, s.mY + s.mHeight};
            SurfaceCopy(dd, to, from);
            return;
        }
        Source view;
        if (!ViewOf(src, mDisplay, view)) return;
        const bool transparent = src->mHasTransparent;
        OnLockedSurface(*this, [&](auto t, auto) {
            std::vector<uint32_t> buffer;
            for (int row = 0; row < s.mHeight; ++row)
                CopyRow(t.Row(y + row) + x, SourceRow(view, s.mY + row, s, false, buffer), s.mWidth,
                        transparent);
        });
        return;
    }

    Source view;
    if (!ViewOf(src, mDisplay, view)) return;
    const uint8_t* runs = src->GetAlphaRuns();
    OnLockedSurface(*this, [&](auto t, auto F) { RunBlit(t, F, view, runs, x, y, s, color, false); });
}

void DDImage::SurfaceBlitAdditive(Image* source, int x, int y, const Rect& sourceRect, const Color& color) {
    if (mNoSoftwareAccess || !mDisplay) return;
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src) return;
    Rect s = sourceRect;
    if (!ClipBlit(mWidth, mHeight, src->mWidth, src->mHeight, x, y, s)) return;
    Source view;
    if (!ViewOf(src, mDisplay, view)) return;
    const uint8_t* runs = src->GetAdditiveRuns(mDisplay);
    OnLockedSurface(*this, [&](auto t, auto F) { AdditiveBlit(t, F, view, runs, x, y, s, color, false); });
}

// The mirrored blits clip the destination span and take the matching columns from the source's
// other end.
static bool ClipMirrored(const Image& dest, const Image& source, int& x, int& y, Rect& s) {
    const Rect inSource = s.Intersection(Rect(0, 0, source.mWidth, source.mHeight));
    // Column i of the source lands at x + width - 1 - i: cutting the source's left moves the
    // right end of the destination.
    const int cutLeft = inSource.mX - s.mX, cutRight = (s.mX + s.mWidth) - (inSource.mX + inSource.mWidth);
    x += cutRight;
    y += inSource.mY - s.mY;
    s = inSource;
    (void)cutLeft;
    const Rect d = Rect(x, y, s.mWidth, s.mHeight).Intersection(Rect(0, 0, dest.mWidth, dest.mHeight));
    if (d.IsEmpty() || s.IsEmpty()) return false;
    // Destination cut on the left drops source columns on the right, and the other way round.
    const int dl = d.mX - x, dr = (x + s.mWidth) - (d.mX + d.mWidth);
    s = Rect(s.mX + dr, s.mY + d.mY - y, s.mWidth - dl - dr, d.mHeight);
    x = d.mX;
    y = d.mY;
    return !s.IsEmpty();
}

void DDImage::SurfaceBlitMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color) {
    if (mNoSoftwareAccess || !mDisplay) return;
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src) return;
    src->AnalyseAlpha();
    Rect s = sourceRect;
    if (!ClipMirrored(*this, *src, x, y, s)) return;
    Source view;
    if (!ViewOf(src, mDisplay, view)) return;
    const uint8_t* runs = src->GetAlphaRuns();
    OnLockedSurface(*this, [&](auto t, auto F) { RunBlit(t, F, view, runs, x, y, s, color, true); });
}

void DDImage::SurfaceBlitMirroredAdditive(Image* source, int x, int y, const Rect& sourceRect,
                                          const Color& color) {
    if (mNoSoftwareAccess || !mDisplay) return;
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src) return;
    Rect s = sourceRect;
    if (!ClipMirrored(*this, *src, x, y, s)) return;
    Source view;
    if (!ViewOf(src, mDisplay, view)) return;
    const uint8_t* runs = src->GetAdditiveRuns(mDisplay);
    OnLockedSurface(*this, [&](auto t, auto F) { AdditiveBlit(t, F, view, runs, x, y, s, color, true); });
}

void DDImage::BlitRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                          const Color& color, int mode, double angle, float centerX, float centerY) {
    if (OnScreen3D()) {
        Renderer3D()->BlitRotated(source, x, y, clip, color, mode, angle, centerX, centerY, sourceRect);
        return;
    }
    SoftwareTurnedBlit(source, x, y, sourceRect, clip, color, mode, angle, centerX, centerY, false);
}

void DDImage::SoftwareTurnedBlit(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                                 const Color& color, int mode, double angle, float centerX, float centerY,
                                 bool placed) {
    if (mNoSoftwareAccess || !mDisplay) return;
    AnalyseAlpha();
    if (MemoryPathFlags()) {
        if (PixelsReachable(this) && PixelsReachable(dynamic_cast<MemoryImage*>(source)))
            MemoryImage::BlitRotated(source, x, y, sourceRect, clip, color, mode, angle, centerX, centerY);
        return;
    }
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src || (mode != DRAWMODE_NORMAL && mode != DRAWMODE_ADDITIVE)) return;
    const RotatedBounds bounds(x, y, sourceRect, src->mWidth, src->mHeight, clip, Rect(0, 0, mWidth, mHeight),
                               angle, centerX, centerY);
    if (bounds.Empty()) return;
    const Rect& area = bounds.Area();
    const int64_t du = bounds.Du(), dv = bounds.Dv();
    const bool byIndex = src->HasPaletteForm();
    const uint32_t* pixels = byIndex ? nullptr : src->GetPixels();
    if (!byIndex && !pixels) return;
    const Texels texels{*src, pixels, src->PeekPalette(), src->PeekIndices()};
    const Tint tint(color);
    OnLockedSurface(*this, [&](auto t, auto F) {
        auto rows = [&](const auto& layout) {
            for (int Y = area.mY; Y < area.mY + area.mHeight; ++Y) {
                int64_t first, last, u, v;
                if (!bounds.Row(Y, first, last, u, v)) continue;
                auto* out = t.Row(Y) + area.mX + first;
                if (placed)
                    PlacedSpan(out, last - first + 1, u, v, texels, sourceRect, layout, tint, mode);
                else
                    RotatedSpan(out, last - first + 1, u, v, du, dv, texels, sourceRect, layout, tint, mode);
            }
        };
        if (sizeof(*t.Row(0)) == 4 && RedHigh888Layout::Fits(F.f))
            rows(RedHigh888Layout{F.f});
        else
            rows(DisplayLayout{F.f});
    });
    FreeSoftwareCopies();
}

void DDImage::BlitStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                            const Color& color, int mode, bool quick) {
    AnalyseAlpha();
    if (OnScreen3D()) {
        Renderer3D()->BlitStretched(source, destRect, sourceRect, clip, color, mode, quick, false);
        return;
    }
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src || destRect.mWidth <= 0 || destRect.mHeight <= 0 || !mDisplay) return;
    const Rect cd = destRect.Intersection(clip).Intersection(Rect(0, 0, mWidth, mHeight));
    const double sx = double(cd.mX - destRect.mX) * sourceRect.mWidth / destRect.mWidth + sourceRect.mX;
    const double sy = double(cd.mY - destRect.mY) * sourceRect.mHeight / destRect.mHeight + sourceRect.mY;
    const double sw = double(cd.mWidth) * sourceRect.mWidth / destRect.mWidth;
    const double sh = double(cd.mHeight) * sourceRect.mHeight / destRect.mHeight;
    if (cd.mWidth <= 0 || cd.mHeight <= 0 || sw <= 0 || sh <= 0) return;

    // A translucent image has no surface to draw on; the memory path keeps its picture.
    if (StretchesInMemory()) {
        if (PixelsReachable(this))
            MemoryImage::BlitStretched(source, destRect, sourceRect, clip, color, mode, quick);
        return;
    }
    if (!quick) {
        if (mNoSoftwareAccess || (mode != DRAWMODE_NORMAL && mode != DRAWMODE_ADDITIVE)) return;
        if (src->mWidth <= 0 || src->mHeight <= 0) return;
        OnLockedSurface(*this, [&](auto t, auto F) {
            SmoothStretchRows(t, F, *src, cd, sx, sy, sw, sh, color, mode == DRAWMODE_ADDITIVE);
        });
        FreeSoftwareCopies();
        return;
    }

    auto* dd = dynamic_cast<DDImage*>(src);
    if (dd) dd->AnalyseAlpha();
    if (dd && dd->mSurface && color == Color::White && mode == 0 && !dd->mHasTranslucent) {
        if (!EnsureSurface()) return;
        const platform::RECT to{cd.mX, cd.mY, cd.mX + cd.mWidth, cd.mY + cd.mHeight};
        const platform::RECT from{int(sx), int(sy), int(sx + sw), int(sy + sh)};
        if (!SurfaceCopy(dd, to, from) && mLockCount > 0) return;
        FreeSoftwareCopies();
        return;
    }
    Source view;
    if (ViewOf(src, mDisplay, view))
        OnLockedSurface(*this, [&](auto t, auto F) {
            NearestStretch(t, F, view, cd, sx, sy, sw, sh, color, mode, false);
        });
    FreeSoftwareCopies();
}

void DDImage::BlitStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect,
                                    const Rect& clip, const Color& color, int mode, bool quick) {
    if (OnScreen3D()) {
        Renderer3D()->BlitStretched(source, destRect, sourceRect, clip, color, mode, quick, true);
        return;
    }
    if (!mDisplay) return;
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (destRect.mWidth <= 0 || destRect.mHeight <= 0) return;
    const Rect cd = destRect.Intersection(clip).Intersection(Rect(0, 0, mWidth, mHeight));
    const double scaleX = double(sourceRect.mWidth) / destRect.mWidth;
    const double scaleY = double(sourceRect.mHeight) / destRect.mHeight;
    const double sx = sourceRect.mX + (destRect.mX + destRect.mWidth - cd.mWidth - cd.mX) * scaleX;
    const double sy = sourceRect.mY + (cd.mY - destRect.mY) * scaleY;
    const double sw = sourceRect.mWidth + (cd.mWidth - destRect.mWidth) * scaleX;
    const double sh = sourceRect.mHeight + (cd.mHeight - destRect.mHeight) * scaleY;
    if (cd.mWidth <= 0 || cd.mHeight <= 0 || sw <= 0 || sh <= 0) return;
    // Without a surface (a translucent image) nothing is drawn, and the pixels are the only picture.
    if (src && !EnsureSurface()) return;
    Source view;
    if (src && ViewOf(src, mDisplay, view))
        OnLockedSurface(*this, [&](auto t, auto F) {
            NearestStretch(t, F, view, cd, sx, sy, sw, sh, color, mode, true);
        });
    FreeSoftwareCopies();
}

}  // namespace Plinth
