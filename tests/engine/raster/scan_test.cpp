// Scan conversion: which pixels a triangle covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "engine/raster/Rasterizer.h"
#include "raster_test_util.h"

namespace {

using namespace Plinth;
using raster_test::At;
using raster_test::Canvas;

constexpr uint32_t kWhite = 0xFFFFFFFF;

// Untextured opaque white into a 0x888 canvas: every covered pixel becomes 0xFFFFFFFF.
std::vector<uint8_t> Cover(std::array<FillerVertex, 3> tri, int w = 24, int h = 24) {
    // The filler table must be set up before the first draw; the static does this once, on the
    // first call.
    static raster_test::InitTable init;
    for (auto& v : tri) v.a = v.r = v.g = v.b = 255 << 16;
    Canvas<uint32_t> c(w, h);
    gSpanFillerTable[FILLER_GROUP_888 | FILLER_VERTEX_COLORS](tri.data(), c.origin(), c.pitch(), nullptr,
                                                              nullptr);
    // The border check runs on each call, so the tests that draw through here also catch writes
    // outside the canvas.
    EXPECT_TRUE(c.borderIntact());
    // The canvas starts at 0 and white differs from it, so the mask holds 1 for a covered pixel
    // and 0 for the others.
    return c.changed(0);
}

// Lists the rows with at least one covered pixel, in rising order. Comparing with the last entry
// is enough to avoid repeats because the mask is walked row by row. The width must be the one the
// mask was drawn with.
std::vector<int> Rows(const std::vector<uint8_t>& m, int w = 24) {
    std::vector<int> rows;
    for (size_t i = 0; i < m.size(); ++i)
        if (m[i] && (rows.empty() || rows.back() != static_cast<int>(i / w))) rows.push_back(i / w);
    return rows;
}

std::vector<int> Columns(const std::vector<uint8_t>& m, int row, int w = 24) {
    std::vector<int> cols;
    for (int x = 0; x < w; ++x)
        if (m[static_cast<size_t>(row) * w + x]) cols.push_back(x);
    return cols;
}

TEST(ScanConversion, RowsIncludeTopExcludeBottom) {
    // A row y is drawn when top <= y < bottom: 5 to 9 gives 5 through 8, and 5.25 to 9.25 gives 6
    // through 9.
    EXPECT_EQ(Rows(Cover({At(2, 5), At(20, 5), At(10, 9)})), (std::vector<int>{5, 6, 7, 8}));
    EXPECT_EQ(Rows(Cover({At(2, 5.25), At(20, 5.25), At(10, 9.25)})), (std::vector<int>{6, 7, 8, 9}));
    // No whole row inside the y extent: nothing, however wide.
    EXPECT_TRUE(Rows(Cover({At(0, 3.25), At(23, 3.25), At(10, 3.9)})).empty());
}

TEST(ScanConversion, ColumnsIncludeLeftExcludeRight) {
    struct Case {
        double left, right;
        std::vector<int> cols;
    } cases[] = {{2.0, 6.0, {2, 3, 4, 5}}, {2.5, 6.5, {3, 4, 5, 6}}, {2.25, 2.75, {}}};
    for (const auto& c : cases) {
        // Flat top at row 0: the first row spans exactly left..right.
        const auto m = Cover({At(c.left, 0), At(c.right, 0), At(c.left, 8)});
        EXPECT_EQ(Columns(m, 0), c.cols) << c.left << ".." << c.right;
    }
}

TEST(ScanConversion, FlatTopAndFlatBottomHalves) {
    const auto flatTop = Cover({At(4, 2), At(12, 2), At(8, 10)});
    const auto flatBottom = Cover({At(8, 2), At(4, 10), At(12, 10)});
    EXPECT_EQ(Rows(flatTop).front(), 2);
    EXPECT_EQ(Rows(flatTop).back(), 9);
    EXPECT_EQ(Rows(flatBottom).front(), 3);  // row 2 meets only the apex
    EXPECT_EQ(Rows(flatBottom).back(), 9);
    EXPECT_EQ(Columns(flatTop, 2), (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11}));
    // At row 9, seven eighths of the way down, the edges are at 8 - 3.5 = 4.5 and 8 + 3.5 = 11.5,
    // so columns 5 through 11 are covered.
    EXPECT_EQ(Columns(flatBottom, 9), (std::vector<int>{5, 6, 7, 8, 9, 10, 11}));
}

TEST(ScanConversion, DegenerateTrianglesDrawNothing) {
    const std::array<FillerVertex, 3> cases[] = {
        {At(1, 1), At(5, 5), At(9, 9)},    // collinear, middle on the long edge
        {At(3, 3), At(3, 3), At(15, 10)},  // two equal vertices
        {At(3, 3), At(3, 3), At(3, 3)},    // one point
        {At(1, 7), At(20, 7), At(9, 7)},   // one row height of zero
    };
    // The list has triangles without area, including ones whose corners span several rows, so an
    // early exit on zero height would not handle them all.
    for (const auto& tri : cases) {
        const auto m = Cover(tri);
        EXPECT_EQ(std::count(m.begin(), m.end(), 1), 0);
    }
}

TEST(ScanConversion, RowStrideIgnoresPitchRemainder) {
    raster_test::InitTable init;
    struct Case {
        int group;
        int pitch;
        // The pitch is rounded down to a whole number of pixels: 515 becomes 512 with 4-byte
        // pixels and 257 becomes 256 with 2-byte ones.
        int bytesPerRow;
    } cases[] = {{FILLER_GROUP_888, 515, 512}, {FILLER_GROUP_565, 257, 256}};
    for (const auto& c : cases) {
        std::vector<uint8_t> buf(4096, 0);
        std::array<FillerVertex, 3> tri = {raster_test::Colored(0, 0, kWhite),
                                           raster_test::Colored(3, 0, kWhite),
                                           raster_test::Colored(0, 3, kWhite)};
        gSpanFillerTable[c.group | FILLER_VERTEX_COLORS](tri.data(), buf.data(), c.pitch, nullptr, nullptr);
        EXPECT_NE(buf[c.bytesPerRow], 0) << "row 1 starts at the rounded-down pitch";
        EXPECT_NE(buf[2 * c.bytesPerRow], 0);
        // The triangle is at most three pixels wide, so the last byte before row 1 stays zero
        // unless a row starts too early.
        EXPECT_EQ(buf[c.bytesPerRow - 1], 0);
    }
}

// Corners on whole or half pixels; convex by construction (a quad around a centre with sorted
// angles, its corners snapped to the half-pixel grid).
std::array<FillerVertex, 4> RandomQuad(std::mt19937& rng, bool& convex) {
    // The centre lies between 8 and 16 and the radius stays under 8, so the corners keep within 0
    // to 24 and the quad fits the canvas of Cover.
    std::uniform_real_distribution<double> d(0, 1);
    const double cx = 8 + d(rng) * 8, cy = 8 + d(rng) * 8;
    std::array<FillerVertex, 4> q;
    double px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        // Each corner gets its own quarter turn, between 0.1 and 0.9 of the way through it, which
        // keeps the corners in angular order and apart.
        const double ang = (i + 0.1 + 0.8 * d(rng)) * 3.14159265 / 2;
        const double r = 2 + d(rng) * 6;
        // Half pixels are exact in 16.16, so the shape tested for convexity below is the shape
        // that is drawn.
        px[i] = std::round((cx + r * std::cos(ang)) * 2) / 2;
        py[i] = std::round((cy + r * std::sin(ang)) * 2) / 2;
        q[i] = At(px[i], py[i]);
    }
    // Unequal radii and snapping can still leave a corner straight or dented, so the snapped
    // corners are measured: the four turns must all be nonzero and go the same way. The caller
    // throws away quads that fail.
    convex = true;
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4, k = (i + 2) % 4;
        const double cross = (px[j] - px[i]) * (py[k] - py[j]) - (py[j] - py[i]) * (px[k] - px[j]);
        const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s == 0 || (sign != 0 && s != sign)) convex = false;
        sign = s;
    }
    return q;
}

TEST(ScanConversion, SplitQuadCoversEachPixelExactlyOnceEitherWay) {
    std::mt19937 rng(7);
    int tested = 0;
    while (tested < 300) {
        bool convex = false;
        const auto q = RandomQuad(rng, convex);
        if (!convex) continue;
        ++tested;
        // The quad is split along q0-q2 here and along q1-q3 below. Masks hold 0 or 1, so a sum of
        // 2 means that both halves drew a pixel on their shared edge.
        const auto a1 = Cover({q[0], q[1], q[2]}), a2 = Cover({q[0], q[2], q[3]});
        const auto b1 = Cover({q[0], q[1], q[3]}), b2 = Cover({q[1], q[2], q[3]});
        for (size_t i = 0; i < a1.size(); ++i) {
            ASSERT_LE(a1[i] + a2[i], 1) << "pixel drawn twice, quad " << tested;
            ASSERT_LE(b1[i] + b2[i], 1) << "pixel drawn twice, quad " << tested;
            // Either split must cover the same set of pixels; a gap along one diagonal would show
            // up as a difference.
            ASSERT_EQ(a1[i] | a2[i], b1[i] | b2[i]) << "diagonals differ, quad " << tested;
        }
    }
}

TEST(ScanConversion, VertexOrderDoesNotChangeCoverage) {
    std::mt19937 rng(11);
    // Coordinates are quarter pixels from 0 to 23, so many corners and edges fall exactly on pixel
    // positions, where ties matter.
    std::uniform_int_distribution<int> d(0, 23 * 4);
    for (int n = 0; n < 200; ++n) {
        std::array<FillerVertex, 3> t;
        for (auto& v : t) v = At(d(rng) / 4.0, d(rng) / 4.0);
        const auto ref = Cover(t);
        // Starting from sorted order, next_permutation visits the other five orders and then
        // stops; the first order is the reference.
        std::array<int, 3> perm = {0, 1, 2};
        while (std::next_permutation(perm.begin(), perm.end()))
            ASSERT_EQ(Cover({t[perm[0]], t[perm[1]], t[perm[2]]}), ref) << "triangle " << n;
    }
}

// Steep slivers: the slope product would overflow 64 bits; each triangle must stay within its own
// bounding box and two triangles sharing the sliver's long edge must not overlap.
TEST(ScanConversion, SliversStayInsideTheirBoundsAndDoNotOverlap) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> d(0, 1);
    for (int n = 0; n < 500; ++n) {
        const double h = std::pow(10.0, -1 - 4 * d(rng));  // 0.1 down to 1e-5 pixels
        // The sliver straddles a row boundary, so its steep edge is stepped onto a drawn row.
        const double y0 = 4 + (n % 14) - h / 2;
        FillerVertex a = At(0.5 + d(rng) * 2, y0), b = At(21 + d(rng) * 2, y0 + h);
        FillerVertex c = At(d(rng) * 23, y0 + h + 0.5 + d(rng) * 3);
        FillerVertex e = At(d(rng) * 23, y0 - 0.5 - d(rng) * 3);
        // One 16.16 step is about 1.5e-5 pixels, so the smallest heights can round to zero. This
        // keeps b at least one step below a.
        b.y = std::max(b.y, a.y + 1);
        // Both triangles share the edge a-b, with c below it and e above it.
        for (const auto& tri : {std::array<FillerVertex, 3>{a, b, c}, {a, e, b}}) {
            const auto m = Cover(tri);
            int minx = 24, maxx = -1;
            for (const auto& v : tri) {
                // The bounds are widened to whole pixels, rounding the left down and the right up,
                // so a partly covered column is allowed.
                minx = std::min(minx, v.x >> 16);
                maxx = std::max(maxx, (v.x + 0xFFFF) >> 16);
            }
            for (int i = 0; i < 24 * 24; ++i) {
                if (m[i]) {
                    ASSERT_TRUE(i % 24 >= minx && i % 24 <= maxx) << "sliver " << n;
                }
            }
        }
        const auto m1 = Cover({a, b, c}), m2 = Cover({a, e, b});
        // A pixel on the shared edge may belong to one of the two triangles but not to both.
        for (int i = 0; i < 24 * 24; ++i) ASSERT_LE(m1[i] + m2[i], 1) << "sliver " << n;
    }
}

}  // namespace
