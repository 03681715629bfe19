/*
 * Runs ClipBlit over a table of placements of one source size on one destination size. A table row
 * gives the placement and source rectangle going in, whether something is left to draw, and the
 * adjusted values coming out. ClipBlit changes x, y and the rectangle in place, so the loop hands
 * it copies and compares those with the row afterwards.
 */
#include "engine/graphics/BlitClip.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Plinth;

namespace {

struct ClipCase {
    const char* what;
    int x, y;
    Rect from;
    bool drawn;
    int wantX, wantY;
    Rect want;
};

}  // namespace

// A 64 x 64 source onto a 100 x 80 destination: what is left of the source rectangle and where
// it lands, for placements cut on each side, source rectangles reaching past the source, and
// edges near the ends of the int range.
TEST(ClipBlit, CutsTheSourceToBothImagesAndMovesThePlacementAlong) {
    // Both cuts can hit one row: with x = -2 and source columns 60 to 69, columns from 64 on fall
    // away and leave 4, then the destination takes 2 off the left, giving x = 0 and Rect(62, 0, 2,
    // 8).
    const ClipCase cases[] = {
        {"inside", 10, 10, Rect(0, 0, 64, 64), true, 10, 10, Rect(0, 0, 64, 64)},
        {"off the left and top", -5, -3, Rect(0, 0, 64, 64), true, 0, 0, Rect(5, 3, 59, 61)},
        {"off the right and bottom", 90, 70, Rect(0, 0, 64, 64), true, 90, 70, Rect(0, 0, 10, 10)},
        {"source rectangle past the source", 10, 10, Rect(-4, -2, 70, 70), true, 14, 12, Rect(0, 0, 64, 64)},
        {"cut in the source and then the destination", -2, 0, Rect(60, 0, 10, 8), true, 0, 0,
         Rect(62, 0, 2, 8)},
        {"touching the right edge", 100, 0, Rect(0, 0, 64, 64), false, 0, 0, Rect()},
        {"touching the left edge", -64, 0, Rect(0, 0, 64, 64), false, 0, 0, Rect()},
        {"source rectangle beside the source", 0, 0, Rect(64, 0, 10, 10), false, 0, 0, Rect()},
        {"no width", 0, 0, Rect(0, 0, 0, 10), false, 0, 0, Rect()},
        {"negative height", 0, 0, Rect(0, 0, 10, -5), false, 0, 0, Rect()},
        {"placed near the largest int", INT_MAX - 10, 0, Rect(0, 0, 64, 64), false, 0, 0, Rect()},
        {"placed near the smallest int", INT_MIN + 5, 0, Rect(0, 0, 64, 64), false, 0, 0, Rect()},
        {"widest source rectangle", -5, 0, Rect(0, 0, INT_MAX, 64), true, 0, 0, Rect(5, 0, 59, 64)},
        {"source rectangle from the smallest int", 0, 0, Rect(INT_MIN, 0, INT_MAX, 64), false, 0, 0, Rect()},
    };
    for (const ClipCase& c : cases) {
        int x = c.x, y = c.y;
        Rect s = c.from;
        const bool drawn = ClipBlit(100, 80, 64, 64, x, y, s);
        ASSERT_EQ(drawn, c.drawn) << c.what;
        // After a false return x, y and s are not compared, so the zeros in those rows promise
        // nothing.
        if (!drawn) continue;
        EXPECT_EQ(x, c.wantX) << c.what;
        EXPECT_EQ(y, c.wantY) << c.what;
        EXPECT_EQ(s, c.want) << c.what;
    }
}
