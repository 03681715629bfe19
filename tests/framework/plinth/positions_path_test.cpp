/*
 * Checks how a path of whole-number points is read from a picture, transformed and tested against
 * a rectangle, and how a controller walks along it. picture() makes the image a path is built
 * from, points() reads the points back, and three_points() gives the other tests a known shape. A
 * controller is handed the address of its path, so the path is completed first and outlives it;
 * start() must come before update() can move anything.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/PositionsPath.h"
#include "framework/plinth/PositionsPathController.h"

namespace zelvo::plinth {
// GoogleTest finds this overload by argument-dependent lookup, which is why it stands in Point's
// own namespace; failures then show coordinates instead of raw bytes.
void PrintTo(const Point& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }
}  // namespace zelvo::plinth

namespace {

using zelvo::plinth::Point;
using zelvo::plinth::PositionsPath;
using zelvo::plinth::PositionsPathController;

// A picture of `width` columns whose non-zero words become the path's points.
std::unique_ptr<Plinth::MemoryImage> picture(int width, const std::vector<uint32_t>& words) {
    auto image = std::make_unique<Plinth::MemoryImage>();
    // Integer division, so the words must fill whole rows: six words in three columns give a
    // height of 2.
    const int height = static_cast<int>(words.size()) / width;
    image->SetPixels(words.data(), width, height, true);
    return image;
}

std::vector<Point> points(const PositionsPath& path) {
    std::vector<Point> out;
    for (int i = 0; i < path.count(); ++i) out.push_back(path.point(i));
    return out;
}

// Two segments, 30 along x and 40 along y, 70 in all. The null image gives an empty path to add
// to.
PositionsPath three_points() {
    PositionsPath path(nullptr);
    path.add_point({0, 0});
    path.add_point({30, 0});
    path.add_point({30, 40});
    return path;
}

// The top byte is the same in all three, so the low byte alone decides their order.
constexpr uint32_t kOne = 0xFF000001u;
constexpr uint32_t kTwo = 0xFF000002u;
constexpr uint32_t kThree = 0xFF000003u;

TEST(PositionsPathTest, PixelValuesOrderThePoints) {
    struct Case {
        const char* name;
        std::vector<uint32_t> words;  // three columns
        std::vector<Point> expected;
    };
    // Word i lies at column i % 3, row i / 3. In the first case kOne is word 2 at (2, 0), kTwo
    // word 4 at (1, 1) and kThree word 0 at (0, 0), which is the expected order. Ties among
    // several values come out reversed, but a picture of one colour keeps its scan order, so these
    // are two separate rules.
    const Case cases[] = {
        {"values 3 1 2 in scan order", {kThree, 0, kOne, 0, kTwo, 0}, {{2, 0}, {1, 1}, {0, 0}}},
        {"one colour keeps the scan order", {0, kTwo, kTwo, kTwo, 0, 0}, {{1, 0}, {2, 0}, {0, 1}}},
        {"equal values come last-scanned first",
         {kTwo, kOne, kTwo, 0, kTwo, kThree},
         {{1, 0}, {1, 1}, {2, 0}, {0, 0}, {2, 1}}},
        // 0x80... above 0x7F... only as unsigned numbers.
        {"values compare unsigned", {0x80000001u, 0x7F000001u, 0, 0, 0, 0}, {{1, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        auto image = picture(3, c.words);
        const PositionsPath path(image.get());
        EXPECT_EQ(points(path), c.expected) << c.name;
        EXPECT_EQ(path.width(), 3) << c.name;
        EXPECT_EQ(path.height(), 2) << c.name;
    }
}

TEST(PositionsPathTest, NullImageGivesAnEmptyPathInsideEverything) {
    const PositionsPath path(nullptr);
    EXPECT_EQ(path.count(), 0);
    EXPECT_EQ(path.width(), 0);
    // With no points, none can lie outside, whatever the rectangle.
    EXPECT_TRUE(path.inside({5, 5}, {0, 0}));
}

TEST(PositionsPathTest, TransformationsRoundEveryPoint) {
    PositionsPath path(nullptr);
    path.add_point({10, 0});
    path.add_point({3, 5});
    // A quarter turn takes (x, y) to (-y, x), so (3, 5) becomes (-5, 3) before rounding.
    path.rotate(static_cast<float>(std::numbers::pi / 2), {0, 0});
    // -5 + 0.5 truncates toward zero: -4.
    EXPECT_EQ(points(path), (std::vector<Point>{{0, 10}, {-4, 3}}));
    // The transformations work in place, so this one starts from the rounded points: (-4, 3) moves
    // to (1, 0).
    path.translate({5, -3});
    EXPECT_EQ(points(path), (std::vector<Point>{{5, 7}, {1, 0}}));
    // About (1, 1): 5 -> 1 + 1.5 * 4 = 7; 7 -> 1 + 0.5 * 6 = 4; 0 -> 1 - 0.5 = 0.5 -> 1.
    path.scale(1.5f, 0.5f, {1, 1});
    EXPECT_EQ(points(path), (std::vector<Point>{{7, 4}, {1, 1}}));
}

TEST(PositionsPathTest, InsideIncludesBothFarEdges) {
    const PositionsPath path = three_points();
    EXPECT_TRUE(path.inside({0, 0}, {30, 40}));
    // Each false case puts one edge a single unit past an extreme of the path: x 30, y 40, x 0 and
    // y 0 in turn.
    EXPECT_FALSE(path.inside({0, 0}, {29, 40}));
    EXPECT_FALSE(path.inside({0, 0}, {30, 39}));
    EXPECT_FALSE(path.inside({1, 0}, {40, 40}));
    EXPECT_FALSE(path.inside({0, 1}, {40, 40}));
}

TEST(PositionsPathTest, ControllerCrossesSegmentsWithoutLosingTime) {
    PositionsPath path = three_points();
    PositionsPathController walk(&path);
    // A controller counts as finished until it is started.
    EXPECT_TRUE(walk.is_finished());
    walk.set_speed(10);
    walk.start(false);
    EXPECT_FALSE(walk.is_finished());
    EXPECT_FLOAT_EQ(walk.position().x, 0);
    // 4 at speed 10 is 40 pixels: 30 use up the first segment and the other 10 carry into the
    // second, which gives (30, 10).
    walk.update(4);
    EXPECT_FLOAT_EQ(walk.position().x, 30);
    EXPECT_FLOAT_EQ(walk.position().y, 10);
    EXPECT_FLOAT_EQ(walk.progress(), 40.0f / 70.0f);
    EXPECT_FALSE(walk.is_finished());
    // Only 30 pixels are left of the 40 this step could cover, so the walk stops at the last
    // point.
    walk.update(4);
    EXPECT_TRUE(walk.is_finished());
    EXPECT_FLOAT_EQ(walk.position().x, 30);
    EXPECT_FLOAT_EQ(walk.position().y, 40);
    EXPECT_EQ(walk.progress(), 1.0f);
    walk.update(1);  // finished: nothing moves
    EXPECT_FLOAT_EQ(walk.position().y, 40);
}

TEST(PositionsPathTest, ControllerRunsBackwardsAndRestarts) {
    PositionsPath path = three_points();
    PositionsPathController walk(&path);
    walk.set_speed(10);
    walk.start(false);
    walk.update(1);
    // Starting again midway drops the 10 pixels already walked, and the walk begins at the far
    // end.
    walk.start(true);
    EXPECT_FLOAT_EQ(walk.position().x, 30);
    EXPECT_FLOAT_EQ(walk.position().y, 40);
    EXPECT_EQ(walk.progress(), 0.0f);
    walk.update(5);  // 50 px: the whole first segment (40) and 10 of the second
    EXPECT_FLOAT_EQ(walk.position().x, 20);
    EXPECT_FLOAT_EQ(walk.position().y, 0);
    walk.update(100);
    EXPECT_TRUE(walk.is_finished());
    EXPECT_FLOAT_EQ(walk.position().x, 0);
    EXPECT_FLOAT_EQ(walk.position().y, 0);
}

TEST(PositionsPathTest, ShortPathsFinishAtTheirFirstUpdate) {
    for (int n = 0; n <= 2; ++n) {
        PositionsPath path(nullptr);
        for (int i = 0; i < n; ++i) path.add_point({7, 7});  // two points without length
        PositionsPathController walk(&path);
        walk.start(false);
        walk.update(0.01f);
        // Two points at one spot still form a segment, of length zero, so the first update is not
        // checked for them; the second must finish it.
        if (n < 2) {
            EXPECT_TRUE(walk.is_finished()) << n;
        }
        walk.update(0.01f);
        EXPECT_TRUE(walk.is_finished()) << n;
        // The total length is zero here, so progress can't come from a plain division by it.
        EXPECT_EQ(walk.progress(), 1.0f) << n;
        if (n > 0) {
            EXPECT_FLOAT_EQ(walk.position().x, 7) << n;
        }
    }
}

TEST(PositionsPathTest, RotatedThreePointPathIsWalkedAlongItsNewShape) {
    PositionsPath path = three_points();
    path.rotate(static_cast<float>(std::numbers::pi / 2), {0, 0});  // (0,0) (0,30) (-40,30)
    PositionsPathController walk(&path);
    walk.set_speed(10);
    walk.start(false);
    // 30 pixels reach (0, 30), and the other 10 lead towards (-40, 30), to (-10, 30).
    walk.update(4);
    EXPECT_FLOAT_EQ(walk.position().x, -10);
    EXPECT_FLOAT_EQ(walk.position().y, 30);
}

}  // namespace
