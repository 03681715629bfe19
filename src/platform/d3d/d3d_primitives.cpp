#include "platform/d3d/d3d_primitives.h"

#include <algorithm>
#include <cmath>

#include "platform/d3d/d3d_kernels_avx2.h"

namespace platform::d3d_kernels {

namespace {

struct Edge {
    double x0, y0, dx, dy;
    bool topLeft;
    // The edge function with its row term computed once per row: the same operations, in the
    // same order, as dx * (py - y0) - dy * (px - x0).
    double RowTerm(int py) const { return dx * (double(py) - y0); }
    double At(double rowTerm, int px) const { return rowTerm - dy * (double(px) - x0); }
    bool Covers(double rowTerm, int px) const {
        const double w = At(rowTerm, px);
        return w > 0 || (w == 0 && topLeft);
    }

    // Cuts [lo, hi] down to the pixels of the row on this edge's inner side. The edge function
    // is monotonic in x even as rounded, so the inner side is one run; its end is estimated and
    // then settled by the exact test. False when nothing is left.
    bool Narrow(double rowTerm, int& lo, int& hi) const {
        if (dy == 0) return Covers(rowTerm, lo);
        const double cross = x0 + rowTerm / dy;
        if (dy < 0) {  // inside from some x on
            const double c = std::ceil(cross);
            int s = c < lo ? lo : c > hi + 1.0 ? hi + 1 : int(c);
            while (s > lo && Covers(rowTerm, s - 1)) --s;
            while (s <= hi && !Covers(rowTerm, s)) ++s;
            lo = s;
        } else {  // inside up to some x
            const double f = std::floor(cross);
            int e = f < lo - 1.0 ? lo - 1 : f > hi ? hi : int(f);
            while (e < hi && Covers(rowTerm, e + 1)) ++e;
            while (e >= lo && !Covers(rowTerm, e)) --e;
            hi = e;
        }
        return lo <= hi;
    }
};

Edge MakeEdge(const D3DTLVERTEX& p, const D3DTLVERTEX& q) {
    Edge e{p.sx, p.sy, double(q.sx) - p.sx, double(q.sy) - p.sy, false};
    e.topLeft = (e.dy == 0 && e.dx > 0) || e.dy < 0;
    return e;
}

struct Interp {
    float r, g, b, a, u, v;
};

Interp Unpack(const D3DTLVERTEX& v) {
    return {float((v.color >> 16) & 0xFF),
            float((v.color >> 8) & 0xFF),
            float(v.color & 0xFF),
            float(v.color >> 24),
            v.tu,
            v.tv};
}

}  // namespace

// An axis-aligned quad whose texels map one to one onto pixels, corners on half-pixel
// positions: every pixel centre falls on a texel centre, so both filters give that texel and the
// quad is drawn row by row straight from the texture.
bool FastQuad(const Raster& r, const D3DTLVERTEX* v) {
    const float left = v[0].sx, top = v[0].sy, right = v[2].sx, bottom = v[1].sy;
    if (v[1].sx != left || v[2].sy != top || v[3].sx != right || v[3].sy != bottom) return false;
    if (v[1].tu != v[0].tu || v[2].tv != v[0].tv || v[3].tu != v[2].tu || v[3].tv != v[1].tv) return false;
    if (v[0].color != v[1].color || v[0].color != v[2].color || v[0].color != v[3].color) return false;
    const int tw = r.tex.width, th = r.tex.height;
    const float u0 = v[0].tu * tw, v0 = v[0].tv * th;
    const float u1 = v[2].tu * tw, v1 = v[1].tv * th;
    if (left - std::floor(left) != 0.5f || top - std::floor(top) != 0.5f) return false;
    if (right <= left || bottom <= top || u1 - u0 != right - left || v1 - v0 != bottom - top) return false;
    if (u0 != std::floor(u0) || v0 != std::floor(v0) || u0 < 0 || v0 < 0 || u1 > tw || v1 > th) return false;
    const int px0 = int(left + 0.5f), py0 = int(top + 0.5f);
    const int pw = int(right - left), ph = int(bottom - top);
    const int x1 = std::max(px0, r.vx1), y1 = std::max(py0, r.vy1);
    const int x2 = std::min(px0 + pw, r.vx2), y2 = std::min(py0 + ph, r.vy2);
    const uint32_t diffuse = v[0].color;
    const int tx0 = int(u0) - px0, ty0 = int(v0) - py0;
    if (r.opaqueRow && CombineKeepsTexel(diffuse, r.alphaOp, r.colorOp)) {
        for (int y = y1; y < y2 && x1 < x2; ++y)
            r.opaqueRow(r.Row(y), x1, r.tex.bits + (size_t(y + ty0) * size_t(tw) + size_t(x1 + tx0)) * 2,
                        x2 - x1);
        return true;
    }
    if (r.colorTexels && CombineKeepsTexel(diffuse, r.alphaOp, r.colorOp)) {
        // The texture's rows are the colours to blend: no copy through a buffer.
        const auto* texels = reinterpret_cast<const uint32_t*>(r.tex.bits);
        for (int y = y1; y < y2 && x1 < x2; ++y)
            r.Blend(x1, y, texels + size_t(y + ty0) * size_t(tw) + size_t(x1 + tx0), x2 - x1);
        return true;
    }
    uint32_t buf[kChunk];
    const int w = x2 - x1;
    if (w > 0 && w <= kChunk / 2) {
        // Narrow quads (glyphs): several rows read and combined in one pass.
        const int rows = kChunk / w;
        for (int y = y1; y < y2; y += rows) {
            const int n = std::min(rows, y2 - y);
            for (int k = 0; k < n; ++k)
                r.readRow(r.tex, size_t(y + k + ty0) * size_t(tw) + size_t(x1 + tx0), w, buf + k * w);
            CombineSpan(buf, n * w, diffuse, r.alphaOp, r.colorOp);
            for (int k = 0; k < n; ++k) r.Blend(x1, y + k, buf + k * w, w);
        }
        return true;
    }
    for (int y = y1; y < y2; ++y) {
        const size_t texRow = size_t(y + ty0) * size_t(tw);
        for (int x = x1; x < x2; x += kChunk) {
            const int n = std::min(kChunk, x2 - x);
            r.readRow(r.tex, texRow + size_t(x + tx0), n, buf);
            CombineSpan(buf, n, diffuse, r.alphaOp, r.colorOp);
            r.Blend(x, y, buf, n);
        }
    }
    return true;
}

// Pixel centres at integer coordinates, top-left fill rule, colour and texture coordinates
// interpolated by barycentric weights.
void Triangle(const Raster& r, const D3DTLVERTEX& a, const D3DTLVERTEX& bIn, const D3DTLVERTEX& cIn) {
    const D3DTLVERTEX* b = &bIn;
    const D3DTLVERTEX* c = &cIn;
    double area = double(b->sx - a.sx) * (c->sy - a.sy) - double(b->sy - a.sy) * (c->sx - a.sx);
    // A vertex at infinity or NaN has no area to fill.
    if (area == 0.0 || !std::isfinite(area)) return;
    if (area < 0) {
        std::swap(b, c);
        area = -area;
    }
    const Edge e0 = MakeEdge(*b, *c), e1 = MakeEdge(*c, a), e2 = MakeEdge(a, *b);
    const double minX = std::min({double(a.sx), double(b->sx), double(c->sx)});
    const double maxX = std::max({double(a.sx), double(b->sx), double(c->sx)});
    const double minY = std::min({double(a.sy), double(b->sy), double(c->sy)});
    const double maxY = std::max({double(a.sy), double(b->sy), double(c->sy)});
    const int x1 = std::max(r.vx1, int(std::max(std::ceil(minX), -1e9)));
    const int x2 = std::min(r.vx2 - 1, int(std::min(std::floor(maxX), 1e9)));
    const int y1 = std::max(r.vy1, int(std::max(std::ceil(minY), -1e9)));
    const int y2 = std::min(r.vy2 - 1, int(std::min(std::floor(maxY), 1e9)));
    if (x1 > x2 || y1 > y2) return;

    const Interp ia = Unpack(a), ib = Unpack(*b), ic = Unpack(*c);
    const bool flat = a.color == b->color && a.color == c->color;
    const double inv = 1.0 / area;
    const double edgeDy[3] = {e0.dy, e1.dy, e2.dy}, edgeX0[3] = {e0.x0, e1.x0, e2.x0};
    // The eight-pixel loops fill a pass rounded up to eight pixels, which kChunk holds.
    static_assert(kChunk % 8 == 0);
    float l0[kChunk], l1[kChunk], l2[kChunk], tu[kChunk], tv[kChunk];
    uint32_t diffuse[kChunk], color[kChunk];
    if (flat && !r.textured) std::fill(color, color + kChunk, a.color);
    for (int y = y1; y <= y2; ++y) {
        const double t0 = e0.RowTerm(y), t1 = e1.RowTerm(y), t2 = e2.RowTerm(y);
        int lo = x1, hi = x2;
        if (!e0.Narrow(t0, lo, hi) || !e1.Narrow(t1, lo, hi) || !e2.Narrow(t2, lo, hi)) continue;
        for (int xs = lo; xs <= hi; xs += kChunk) {
            const int n = std::min(kChunk, hi - xs + 1);
            if ((!flat || r.textured) && r.wide) {
                const double terms[3] = {t0, t1, t2};
                avx2::Barycentrics(terms, edgeDy, edgeX0, inv, xs, n, l0, l1, l2);
            } else if (!flat || r.textured) {
                // w0 weighs vertex a (opposite edge b-c), w1 vertex b, w2 vertex c.
                for (int i = 0; i < n; ++i) {
                    l0[i] = float(e0.At(t0, xs + i) * inv);
                    l1[i] = float(e1.At(t1, xs + i) * inv);
                    l2[i] = float(e2.At(t2, xs + i) * inv);
                }
            }
            if (!flat) {
                for (int i = 0; i < n; ++i)
                    diffuse[i] = (ToByte(ia.a * l0[i] + ib.a * l1[i] + ic.a * l2[i]) << 24) |
                                 (ToByte(ia.r * l0[i] + ib.r * l1[i] + ic.r * l2[i]) << 16) |
                                 (ToByte(ia.g * l0[i] + ib.g * l1[i] + ic.g * l2[i]) << 8) |
                                 ToByte(ia.b * l0[i] + ib.b * l1[i] + ic.b * l2[i]);
            }
            if (r.textured) {
                if (r.wide) {
                    avx2::Interpolate(ia.u, ib.u, ic.u, l0, l1, l2, n, tu);
                    avx2::Interpolate(ia.v, ib.v, ic.v, l0, l1, l2, n, tv);
                } else {
                    for (int i = 0; i < n; ++i) {
                        tu[i] = ia.u * l0[i] + ib.u * l1[i] + ic.u * l2[i];
                        tv[i] = ia.v * l0[i] + ib.v * l1[i] + ic.v * l2[i];
                    }
                }
                r.sample(r.tex, tu, tv, n, color);
                if (flat) {
                    CombineSpan(color, n, a.color, r.alphaOp, r.colorOp);
                } else {
                    for (int i = 0; i < n; ++i)
                        color[i] = Combine(color[i], diffuse[i], r.alphaOp, r.colorOp);
                }
                r.Blend(xs, y, color, n);
            } else {
                r.Blend(xs, y, flat ? color : diffuse, n);
            }
        }
    }
}

void Line(const Raster& r, const D3DTLVERTEX& a, const D3DTLVERTEX& b) {
    const double dx = double(b.sx) - a.sx, dy = double(b.sy) - a.sy;
    const long steps = std::lround(std::max(std::fabs(dx), std::fabs(dy)));
    if (steps <= 0 || steps > (1L << 20)) return;
    const Interp ia = Unpack(a), ib = Unpack(b);
    // The end pixel is left out, so strips do not draw shared vertices twice.
    for (long i = 0; i < steps; ++i) {
        const double t = double(i) / double(steps);
        const int x = int(std::floor(a.sx + dx * t + 0.5)), y = int(std::floor(a.sy + dy * t + 0.5));
        if (x < r.vx1 || x >= r.vx2 || y < r.vy1 || y >= r.vy2) continue;
        const float ft = float(t);
        uint32_t color = (ToByte(ia.a + (ib.a - ia.a) * ft) << 24) |
                         (ToByte(ia.r + (ib.r - ia.r) * ft) << 16) |
                         (ToByte(ia.g + (ib.g - ia.g) * ft) << 8) | ToByte(ia.b + (ib.b - ia.b) * ft);
        if (r.textured) {
            const float u = ia.u + (ib.u - ia.u) * ft, v = ia.v + (ib.v - ia.v) * ft;
            uint32_t texel;
            r.samplePoint(r.tex, &u, &v, 1, &texel);
            color = Combine(texel, color, r.alphaOp, r.colorOp);
        }
        r.Blend(x, y, &color, 1);
    }
}

}  // namespace platform::d3d_kernels
