// The triangle clipper.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

#include "engine/raster/TriangleRasterizer.h"

namespace {

using namespace Plinth;

// The two fields between position and colour are zero, since these tests look at position and
// colour only.
ClipVertex V(float x, float y, uint32_t color = 0xFFFFFFFF) { return ClipVertex{x, y, 0, 0, color}; }

// A triangle within the lines is passed through as the caller's own pointers, in order and closed
// by a null, without taking a vertex from the pool. The output therefore depends on the input
// vertices staying alive.
TEST(Clipper, InsideTriangleKeepsItsPointers) {
    const ClipVertex a = V(1, 1), b = V(8, 2), c = V(3, 9);
    const ClipVertex* out[kClipListSize];
    ASSERT_EQ(ClipTriangle(&a, &b, &c, out, 0, 9, 0, 9), 3u);
    EXPECT_EQ(out[0], &a);
    EXPECT_EQ(out[1], &b);
    EXPECT_EQ(out[2], &c);
    EXPECT_EQ(out[3], nullptr);
    EXPECT_EQ(gClipVertexPoolUsed, 0u);
}

TEST(Clipper, TriangleBeyondAnyLineGivesNothing) {
    const ClipVertex* out[kClipListSize];
    // Each set lies wholly past one line: x below 0, x above 9, y below 0, y above 9. The 9.5 in
    // the last one is a near miss that still counts as outside.
    const ClipVertex sets[][3] = {{V(-5, 1), V(-1, 2), V(-3, 8)},
                                  {V(10, 1), V(12, 2), V(11, 8)},
                                  {V(1, -5), V(5, -1), V(8, -3)},
                                  {V(1, 10), V(5, 12), V(8, 9.5f)}};
    for (const auto& t : sets) {
        EXPECT_EQ(ClipTriangle(&t[0], &t[1], &t[2], out, 0, 9, 0, 9), 0u);
        EXPECT_EQ(gClipVertexPoolUsed, 0u);
    }
}

TEST(Clipper, OneVertexBeyondRightGivesFourInWalkOrder) {
    const ClipVertex a = V(1, 1), b = V(12, 3), c = V(2, 8);
    const ClipVertex* out[kClipListSize];
    ASSERT_EQ(ClipTriangle(&a, &b, &c, out, 0, 9, 0, 9), 4u);
    EXPECT_EQ(out[0], &a);
    EXPECT_EQ(out[1]->x, 9.0f);
    // The edge from a to b covers 11 in x and meets the line after 8, so y is 1 + 2 * 8 / 11,
    // about 2.45.
    EXPECT_NEAR(out[1]->y, 1 + 2 * 8 / 11.0, 1e-5);
    EXPECT_EQ(out[2]->x, 9.0f);
    // The edge from b to c goes back 10 in x and meets the line after 3, so y is 3 + 5 * 3 / 10 =
    // 4.5. x is compared exactly in both new vertices, y within a tolerance.
    EXPECT_NEAR(out[2]->y, 3 + 5 * 3 / 10.0, 1e-5);
    EXPECT_EQ(out[3], &c);
}

TEST(Clipper, CornerCutGivesFiveVertices) {
    const ClipVertex a = V(2, 2), b = V(12, 5), c = V(5, 12);
    const ClipVertex* out[kClipListSize];
    ASSERT_EQ(ClipTriangle(&a, &b, &c, out, 0, 9, 0, 9), 5u);
    // Two vertices are outside, each past a different line. Edge a-b leaves at (9, 4.1), edge b-c
    // crosses both lines at (9, 8) and (8, 9), and edge c-a returns at (4.1, 9).
    const float expect[5][2] = {{2, 2}, {9, 4.1f}, {9, 8}, {8, 9}, {4.1f, 9}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(out[i]->x, expect[i][0], 1e-5) << i;
        EXPECT_NEAR(out[i]->y, expect[i][1], 1e-5) << i;
    }
}

TEST(Clipper, LinesAreInclusive) {
    const ClipVertex* out[kClipListSize];
    const ClipVertex a = V(9, 1), b = V(9, 8), c = V(2, 4);
    EXPECT_EQ(ClipTriangle(&a, &b, &c, out, 0, 9, 0, 9), 3u);
    EXPECT_EQ(gClipVertexPoolUsed, 0u);
    const ClipVertex d = V(9.5f, 1);
    // Moving one vertex to 9.5 gives four: b, c and two crossings, one of which falls on b because
    // b lies on the line.
    EXPECT_EQ(ClipTriangle(&d, &b, &c, out, 0, 9, 0, 9), 4u);
}

TEST(Clipper, VertexOnTheLineRepeatsAtItsOwnPosition) {
    // b lies on the right line and its edge to the outside vertex creates a vertex at b itself.
    const ClipVertex a = V(2, 2), b = V(9, 5), c = V(12, 8);
    const ClipVertex* out[kClipListSize];
    const unsigned n = ClipTriangle(&a, &b, &c, out, 0, 9, 0, 9);
    ASSERT_EQ(n, 4u);
    // b is handed on by pointer, and the crossing made on the edge to c follows with the same
    // coordinates. Callers must accept such a zero-length edge.
    EXPECT_EQ(out[1], &b);
    EXPECT_EQ(out[2]->x, 9.0f);
    EXPECT_EQ(out[2]->y, 5.0f);
}

TEST(Clipper, ColourChannelsTruncate) {
    ClipVertex made{};
    IntersectVerticalLine(V(0, 0, 0xFF000000), V(2, 0, 0x00000000), made, 1);
    // Halfway from 255 to 0 is 127.5, which is cut to 0x7F.
    EXPECT_EQ(made.color, 0x7F000000u);
    IntersectHorizontalLine(V(0, 0, 0x00FF8001), V(0, 4, 0x000000FF), made, 1);
    // The line is a quarter of the way along: red 255 * 0.75 = 191.25 gives BF, green 128 * 0.75 =
    // 96 gives 60, and blue 1 + 254 / 4 = 64.5 gives 40.
    EXPECT_EQ(made.color, 0x00BF6040u);
}

TEST(Clipper, ResultStaysInsideTheLinesForAnyFiniteInput) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> small(-30, 40);
    std::uniform_int_distribution<int> pick(0, 5);
    const float wild[] = {1e30f, -1e30f, 3.4e38f, -3.4e38f, 65536.5f, -1e-30f};
    const ClipVertex* out[kClipListSize];
    for (int n = 0; n < 20000; ++n) {
        ClipVertex t[3];
        for (auto& v : t) {
            v = V(small(rng), small(rng), rng());
            // About one coordinate in six is replaced by an extreme value, some so large that
            // differences between them overflow a float.
            if (pick(rng) == 0) v.x = wild[pick(rng)];
            if (pick(rng) == 0) v.y = wild[pick(rng)];
        }
        const unsigned count = ClipTriangle(&t[0], &t[1], &t[2], out, 0, 9, 0, 9);
        // Cutting a convex shape by a line adds at most one vertex, so four lines turn 3 into at
        // most 7. The list needs one more slot for the closing null.
        ASSERT_TRUE(count == 0 || (count >= 3 && count <= 7)) << count;
        for (unsigned i = 0; i < count; ++i) {
            // There is no tolerance here, and a NaN coordinate fails too because its comparisons
            // are false.
            ASSERT_TRUE(out[i]->x >= 0 && out[i]->x <= 9 && out[i]->y >= 0 && out[i]->y <= 9)
                << out[i]->x << "," << out[i]->y;
        }
        ASSERT_EQ(out[count], nullptr);
    }
}

TEST(Clipper, EachThreadHasItsOwnPool) {
    const ClipVertex a = V(-2, 2), b = V(12, 5), c = V(5, 12);
    const ClipVertex* out[kClipListSize];
    ASSERT_GT(ClipTriangle(&a, &b, &c, out, 0, 9, 0, 9), 3u);
    // The counter and one vertex are copied before the other thread runs, to be compared after it
    // has clipped 100 times.
    const unsigned used = gClipVertexPoolUsed;
    const ClipVertex first = *out[1];
    std::thread other([] {
        // This reads the new thread's counter, which starts at zero although the first thread has
        // already used its own pool.
        EXPECT_EQ(gClipVertexPoolUsed, 0u);
        const ClipVertex d = V(-20, -20), e = V(30, -20), f = V(5, 30);
        const ClipVertex* o[kClipListSize];
        for (int i = 0; i < 100; ++i) ClipTriangle(&d, &e, &f, o, 0, 9, 0, 9);
    });
    other.join();
    EXPECT_EQ(gClipVertexPoolUsed, used);
    EXPECT_EQ(out[1]->x, first.x);
    EXPECT_EQ(out[1]->y, first.y);
}

}  // namespace
