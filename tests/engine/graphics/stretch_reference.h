/*
 * SmoothStretch maps the clipped destination rectangle back into the source, squeezes or widens
 * each covered source row into plane h, does the same down the rows into plane v, and blends v
 * onto the caller's pixels. Both planes hold weighted channel sums rather than pixels, and the
 * scale comes off only in the last loop. They keep a margin cell before the visible ones, so
 * visible cell j sits at index j + 1. RandomPixels makes input from a generator that the caller
 * owns and seeds.
 */
#pragma once
// The smooth stretch of memory images written plainly, in doubles per pixel and per row, with
// whole temporary planes: the yardstick its table-driven form must match bit for bit.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/graphics/BlendForms.h"
#include "engine/graphics/Rect.h"

namespace stretchref {

using namespace Plinth;

// Random straight-alpha pixels: clear, opaque and translucent ones, or opaque only.
inline std::vector<uint32_t> RandomPixels(int n, std::mt19937& rng, bool opaque) {
    std::vector<uint32_t> p(static_cast<size_t>(n));
    const uint32_t alphas[] = {0, 255, 255, 128, 7, 250};
    // An opaque pixel takes one draw and the others two, so the flag also changes what the
    // generator hands out next. Clear pixels keep a random colour, which the stretch averages in
    // like any other.
    for (uint32_t& w : p) w = ((opaque ? 255 : alphas[rng() % 6]) << 24) | (rng() & 0xFFFFFF);
    return p;
}

// Draws source (straight alpha, srcWidth x srcHeight) stretched from sourceRect to destRect,
// cut to clip, onto dst (dstWidth x dstHeight).
inline void SmoothStretch(const uint32_t* pixels, int srcWidth, int srcHeight, uint32_t* dst, int dstWidth,
                          int dstHeight, const Rect& destRect, const Rect& sourceRect, const Rect& clip) {
    if (destRect.mWidth <= 0 || destRect.mHeight <= 0) return;
    const Rect cd = destRect.Intersection(clip).Intersection(Rect(0, 0, dstWidth, dstHeight));
    // Clipping moves the source start too: 25 columns placed at -5 over a source 7 wide begin at 5
    // * 7 / 25 = 1.4. The divisions rely on the size check above.
    const double sx = double(cd.mX - destRect.mX) * sourceRect.mWidth / destRect.mWidth + sourceRect.mX;
    const double sy = double(cd.mY - destRect.mY) * sourceRect.mHeight / destRect.mHeight + sourceRect.mY;
    const double sw = double(cd.mWidth) * sourceRect.mWidth / destRect.mWidth;
    const double sh = double(cd.mHeight) * sourceRect.mHeight / destRect.mHeight;
    if (cd.mWidth <= 0 || cd.mHeight <= 0 || sw <= 0 || sh <= 0) return;
    const int DW = cd.mWidth, DH = cd.mHeight;
    struct View {
        const uint32_t* pixels;
        int width, height;
        uint32_t Clamped(int x, int y) const {
            return pixels[size_t(std::clamp(y, 0, height - 1)) * size_t(width) +
                          size_t(std::clamp(x, 0, width - 1))];
        }
    } view{pixels, srcWidth, srcHeight};

    // Smooth: area-weighted horizontal then vertical pass.
    const int x0 = std::max(0, int(std::floor(sx))), y0 = std::max(0, int(std::floor(sy)));
    const int spanW = std::min(int(std::ceil(sx - x0 + sw)), srcWidth - x0);
    const int spanH = std::min(int(std::ceil(sy - y0 + sh)), srcHeight - y0);
    if (spanW <= 0 || spanH <= 0) return;

    struct Cell {
        int v[4];  // blue, green, red, alpha
    };
    const int cols = DW + 4;
    auto addScaled = [](Cell& to, const Cell& from, int weight) {
        for (int k = 0; k < 4; ++k) to.v[k] += from.v[k] * weight;
    };
    auto addPixel = [](Cell& to, uint32_t p, int weight) {
        to.v[0] += int(Blend::B(p)) * weight;
        to.v[1] += int(Blend::G(p)) * weight;
        to.v[2] += int(Blend::R(p)) * weight;
        to.v[3] += int(Blend::A(p)) * weight;
    };
    // Spreads source unit i over cells [m, m + k) of a line of cells.
    auto shrinkWeights = [](double m, double k, int unit, int& cell, int& w1, int& w2) {
        // Callers shrink, so k is at most 1 and a unit touches no more than two cells. With m =
        // 1.75, k = 0.5 and unit = 256, cells 1 and 2 get 64 each. Weights round down, so a cell's
        // total can fall short of unit.
        const double fm = std::floor(m), fmk = std::floor(m + k);
        cell = int(fm);
        if (fm == fmk) {
            w1 = int(k * unit);
            w2 = 0;
        } else {
            w1 = int((fmk - m) * unit);
            w2 = int((m + k - fmk) * unit);
        }
    };

    std::vector<Cell> h, v;
    h.assign(size_t(spanH) * size_t(cols), Cell{{0, 0, 0, 0}});
    for (int r = 0; r < spanH; ++r) {
        Cell* line = h.data() + size_t(r) * size_t(cols);
        const int row = y0 + r;
        if (DW <= sw) {
            const double k = DW / sw;
            for (int i = 0; i < spanW; ++i) {
                int cell, w1, w2;
                // A source column that starts left of sx begins below cell 1, and its outside part
                // goes to the margin cell.
                shrinkWeights(1 + k * (x0 - sx) + k * i, k, 257, cell, w1, w2);
                const uint32_t p = view.Clamped(x0 + i, row);
                if (cell >= 0 && cell < cols) addPixel(line[cell], p, w1);
                if (w2 && cell + 1 >= 0 && cell + 1 < cols) addPixel(line[cell + 1], p, w2);
            }
        } else {
            // A single destination column steps by 0 instead of dividing by zero.
            const double step = DW > 1 ? (sw - 1) / (DW - 1) : 0.0;
            for (int i = 1; i <= DW + 2 && i < cols; ++i) {
                const double n = sx + step * (i - 1);
                const int t = int(n);
                // Over a whole source of 3 columns widened to 5, step is 0.5, so column 2 samples
                // at 0.5 with weights 128 and 129. The second weight is the remainder, which keeps
                // the sum at 257.
                const int l = int((1 - (n - std::floor(n))) * 257);
                addPixel(line[i], view.Clamped(t, row), l);
                addPixel(line[i], view.Clamped(t + 1, row), 257 - l);
            }
        }
    }

    const int rows = DH + 4;
    v.assign(size_t(rows) * size_t(cols), Cell{{0, 0, 0, 0}});
    auto addRow = [&](int to, int from, int weight) {
        if (to < 0 || to >= rows || weight == 0) return;
        // Rows clamp to the span gathered in h, whereas the widening pass above clamps columns to
        // the whole source and may look past the span.
        from = std::clamp(from, 0, spanH - 1);
        Cell* dst = v.data() + size_t(to) * size_t(cols);
        const Cell* srcLine = h.data() + size_t(from) * size_t(cols);
        for (int j = 0; j < cols; ++j) addScaled(dst[j], srcLine[j], weight);
    };
    if (DH <= sh) {
        const double k = DH / sh;
        for (int i = 0; i < spanH; ++i) {
            int cell, w1, w2;
            shrinkWeights(1 + k * (y0 - sy) + k * i, k, 256, cell, w1, w2);
            addRow(cell, i, w1);
            addRow(cell + 1, i, w2);
        }
    } else {
        const double step = DH > 1 ? (sh - 1) / (DH - 1) : 0.0;
        const double fy = sy - std::floor(sy);
        for (int i = 1; i <= DH; ++i) {
            const double n = fy + step * (i - 1);
            const int t = int(n);
            const int l = int((1 - (n - std::floor(n))) * 256);
            addRow(i, t, l);
            addRow(i, t + 1, 256 - l);
        }
    }

    uint32_t* dstPixels = dst;
    for (int i = 0; i < DH; ++i) {
        uint32_t* out = dstPixels + size_t(cd.mY + i) * size_t(dstWidth) + size_t(cd.mX);
        const Cell* line = v.data() + size_t(i + 1) * size_t(cols) + 1;
        for (int j = 0; j < DW; ++j) {
            // Full weights scale a channel by 257 * 256, so 255 becomes 16776960 and shifts back
            // to 255.
            auto ch = [&](int k) { return uint32_t(std::clamp(line[j].v[k] >> 16, 0, 255)); };
            const uint32_t o = ch(3);
            if (o == 0) continue;
            const uint32_t dst = out[j], D = Blend::A(dst);
            // n cannot be 0 because o is above 0. With D and o both 128, n is 191, w 170 and iw
            // 86. At full source alpha w is 255, so a channel of 255 lands as 254.
            const uint32_t n = D + (255 - D) * o / 255;
            const uint32_t w = o * 255 / n, iw = 256 - w;
            auto mix = [&](uint32_t s, uint32_t d) { return ((d * iw) >> 8) + ((s * w) >> 8); };
            out[j] = Blend::Pack(n, mix(ch(2), Blend::R(dst)), mix(ch(1), Blend::G(dst)),
                                 mix(ch(0), Blend::B(dst)));
        }
    }
}

}  // namespace stretchref
