/*
 * Checks colour construction and rectangle intersection against literal values, in double as well
 * as integer coordinates.
 */
#include <gtest/gtest.h>

#include "engine/graphics/Color.h"
#include "engine/graphics/Rect.h"

using Plinth::Color;
using Plinth::Rect;
using Plinth::RectD;

// A packed word cannot ask for full transparency: a top byte of 0 becomes alpha 255, so the lowest
// alpha it can carry is 1, as in the last case.
TEST(Color, PackedWordsTreatATopByteOfZeroAsOpaque) {
    struct Case {
        uint32_t packed;
        Color expected;
    } cases[] = {
        {0x00FF8000, Color(255, 128, 0, 255)},
        {0x80FF8000, Color(255, 128, 0, 128)},
        {0xFFFFFFFF, Color(255, 255, 255, 255)},
        {0x01000000, Color(0, 0, 0, 1)},
    };
    for (auto& c : cases) EXPECT_EQ(Color(c.packed), c.expected) << std::hex << c.packed;
}

TEST(Color, ConstructorsAndComparison) {
    EXPECT_EQ(Color(), Color(0, 0, 0, 255));
    EXPECT_EQ(Color(1, 2, 3), Color(1, 2, 3, 255));
    const int triple[] = {7, 8, 9};
    EXPECT_EQ(Color(triple), Color(7, 8, 9, 255));
    EXPECT_NE(Color(1, 2, 3, 4), Color(1, 2, 3, 5));
    EXPECT_FALSE(Color(1, 2, 3, 4) != Color(1, 2, 3, 4));
    EXPECT_EQ(Color::White, Color(255, 255, 255, 255));
    EXPECT_EQ(Color(0x12345678).ToInt(), 0x12345678u);
}

// The result runs from the larger start to the smaller end. For {0, 0, 10, 10} and {-5, 3, 8,
// 100}, x goes from 0 to min(10, 3) = 3 and y from 3 to min(10, 103) = 10, giving {0, 3, 3, 7}.
TEST(Rect, IntersectionOfApartTouchingAndOverlappingRectangles) {
    struct Case {
        Rect a, b, expected;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},  // touching: zero width kept
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},   // apart: all zero
        {{0, 0, 10, 10}, {0, 10, 5, 5}, {0, 10, 5, 0}}, {{0, 0, 10, 10}, {-5, 3, 8, 100}, {0, 3, 3, 7}},
        {{2, 2, 4, 4}, {0, 0, 10, 10}, {2, 2, 4, 4}},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.a.Intersection(c.b), c.expected);
        EXPECT_EQ(c.b.Intersection(c.a), c.expected);
    }
}

TEST(RectD, IntersectionFollowsTheSameRule) {
    EXPECT_EQ(RectD(0, 0, 10, 10).Intersection(RectD(10, 0, 5, 5)), RectD(10, 0, 0, 5));
    // A gap of half a unit already counts as apart; the coordinates are not rounded first.
    EXPECT_EQ(RectD(0, 0, 10, 10).Intersection(RectD(10.5, 0, 5, 5)), RectD());
    EXPECT_EQ(RectD(0.5, 0, 1, 1).Intersection(RectD(0, 0.25, 1, 1)), RectD(0.5, 0.25, 0.5, 0.75));
}
