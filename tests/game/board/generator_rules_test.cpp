/*
 * Tests where new flowers come from and what may be done with a cell. The generator picks its
 * kinds when constructed and draws from them later, both through the shared C random sequence, so
 * a test that expects exact kinds must seed it before constructing. The rules are asked through
 * views laid over a grid, which add whether a cell is busy or being emptied to what the grid
 * stores. The last test checks that link between views and grid.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/board/CellViews.h"
#include "game/board/PuzzleCellOperationRules.h"
#include "game/board/SimpleCellGenerator.h"
#include "game/descriptions/LevelDescription.h"
#include "game/memory_streams.h"
#include "platform/system/crand.h"
#include "support/board_picture.h"

using namespace zelvo::kandrel;
using kandrel::test::GridFromPicture;
using kandrel::test::MemoryIn;
using kandrel::test::MemoryOut;
using kandrel::test::Words;

namespace {

LevelDescription WithFlowers(int count) {
    LevelDescription d;
    d.flowers_count = count;
    return d;
}

std::vector<CellType> KindsOf(const CellGenerator& g) {
    std::vector<CellType> kinds;
    g.types(kinds);
    return kinds;
}

}  // namespace

TEST(SimpleCellGenerator, DrawsOfASeededGenerator) {
    // The classic generator from seed 1 gives 41 18467 6334 26500 19169, then 15724 11478 29358
    // 26962 24464: 8 kinds lose positions 1, 1, 4, 0, 1, leaving 3 5 7 to draw from.
    platform::CSrand(1);
    // The seed must be set before this line, since construction already uses up five numbers.
    // Their remainders by 8, 7, 6, 5 and 4 are the positions 1, 1, 4, 0, 1 that are struck out.
    SimpleCellGenerator g(WithFlowers(3));
    EXPECT_EQ(KindsOf(g), (std::vector<CellType>{CellType(3), CellType(5), CellType(7)}));
    std::vector<int> drawn;
    for (int i = 0; i < 5; ++i) drawn.push_back(g.generate().type());
    // The second five numbers leave remainders 1, 0, 0, 1, 2 when divided by 3, and these index
    // the kinds 3 5 7 in turn.
    EXPECT_EQ(drawn, (std::vector<int>{5, 3, 3, 5, 7}));
}

TEST(SimpleCellGenerator, FlowerCountsAtTheEnds) {
    platform::CSrand(7);
    EXPECT_EQ(KindsOf(SimpleCellGenerator(WithFlowers(8))).size(), 8u);
    // A count above the 8 kinds is capped, so asking for 12 gives the same number as asking for 8.
    EXPECT_EQ(KindsOf(SimpleCellGenerator(WithFlowers(12))).size(), 8u);
    SimpleCellGenerator none(WithFlowers(0));
    EXPECT_TRUE(KindsOf(none).empty());
    // With no kinds to choose from, a draw gives an empty cell instead of indexing an empty list.
    EXPECT_EQ(none.generate().type(), cell_empty);
    SimpleCellGenerator negative(WithFlowers(-3));
    EXPECT_EQ(negative.generate().type(), cell_empty);
    SimpleCellGenerator three(WithFlowers(3));
    const auto kinds = KindsOf(three);
    // The set drops duplicates, so a size of 3 proves that no kind was picked twice.
    EXPECT_EQ(std::set<CellType>(kinds.begin(), kinds.end()).size(), 3u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), three.generate().type()), kinds.end());
    }
}

TEST(SimpleCellGenerator, StoredFormAndDamagedReads) {
    platform::CSrand(3);
    SimpleCellGenerator g(WithFlowers(2));
    const auto kinds = KindsOf(g);
    MemoryOut m;
    g.write(m.out);
    // One leading zero word, then the number of kinds, then the kinds in the order types() lists
    // them.
    EXPECT_EQ(m.bytes(), Words({0, 2, kinds[0], kinds[1]}));

    SimpleCellGenerator back(WithFlowers(8));
    // The count may also come escaped, as -2 and then 2. The reader starts with all eight kinds,
    // so equality with the stored two shows that the old ones were replaced.
    MemoryIn r(Words({0, -2, 2, kinds[0], kinds[1]}));
    back.read(r.in);
    EXPECT_EQ(KindsOf(back), kinds);

    // More kinds than exist fails the stream; kinds without a flower are dropped.
    MemoryIn huge(Words({0, 9, 1, 2, 3, 4, 5, 6, 7, 0, 1}));
    back.read(huge.in);
    EXPECT_FALSE(huge.in.good());
    // The count of 3 is within the limit, but 8 is one past the last kind and -1 is before the
    // first, so 2 alone survives.
    MemoryIn odd(Words({0, 3, 2, 8, -1}));
    back.read(odd.in);
    EXPECT_EQ(KindsOf(back), (std::vector<CellType>{CellType(2)}));
}

namespace {

// A one-cell picture and whether its view is held, followed by the answers expected from the four
// queries.
struct RuleCase {
    const char* token;
    bool busy;
    bool arrive, rotate, chain, remove;
};

}  // namespace

TEST(SimpleCellOperationRules, OneCellQueries) {
    // Being busy turns every answer to no, for a flower and for an empty cell alike. Otherwise
    // only the empty cell accepts an arrival, weed and ice block turning but not chaining or
    // removal, and a dead flower can turn and be removed but not join a chain.
    const RuleCase cases[] = {
        {"3", false, false, true, true, true},   {"3", true, false, false, false, false},
        {".", false, true, false, false, false}, {".", true, false, false, false, false},
        {"3W", false, false, false, true, true}, {"3I", false, false, false, true, true},
        {"3B", false, false, true, true, true},  {"3F", false, false, true, true, true},
        {"3d", false, false, true, false, true}, {"3i", false, false, true, true, true},
        {"g", false, false, true, true, true},
    };
    const SimpleCellOperationRules rules;
    const PuzzleCellOperationRules puzzle;
    for (const auto& c : cases) {
        CellGrid grid = GridFromPicture(c.token);
        CellViews views(grid, nullptr);
        // The hold is not released; each case builds its own grid and views, so it cannot leak
        // into the next one.
        if (c.busy) views.at(0, 0).hold();
        const CellIndex at{0, 0};
        EXPECT_EQ(rules.may_arrive(views, at), c.arrive) << c.token << " busy " << c.busy;
        EXPECT_EQ(rules.may_rotate(views, at), c.rotate) << c.token << " busy " << c.busy;
        EXPECT_EQ(rules.may_chain(views, at), c.chain) << c.token << " busy " << c.busy;
        EXPECT_EQ(rules.may_remove(views, at), c.remove) << c.token << " busy " << c.busy;
        // The puzzle rules refuse chains even for cells that the simple rules would chain, while
        // turning follows the same answers.
        EXPECT_FALSE(puzzle.may_chain(views, at));
        EXPECT_EQ(puzzle.may_rotate(views, at), c.rotate);
    }
}

TEST(SimpleCellOperationRules, Falls) {
    struct Case {
        const char* picture;  // the flower at (0, 0) falls towards (0, 1)
        bool from_busy, to_busy, to_moving_out;
        bool expected;
    };
    const Case cases[] = {
        {"1\n.", false, false, false, true},
        {"1\n.", true, false, false, false},    // the flower is still animating
        {".\n.", false, false, false, false},   // nothing to fall
        {"1f\n.", false, false, false, false},  // fairy-bound
        {"1I\n.", false, false, false, false},  // iced
        {"1W\n.", false, false, false, true},   // weed does not hold a flower up
        {"1\n2", false, false, false, false},   // the cell below is full
        {"1\n.", false, true, false, false},    // the cell below is busy ...
        {"1\n2", false, true, true, true},      // ... unless its flower is falling out of it
    };
    const SimpleCellOperationRules rules;
    for (const auto& c : cases) {
        CellGrid grid = GridFromPicture(c.picture);
        CellViews views(grid, nullptr);
        if (c.from_busy) views.at(0, 0).hold();
        if (c.to_busy) views.at(0, 1).hold();
        // Being busy and being emptied are separate marks on the view. The last case needs both,
        // since it shows that the second overrides the first and also the flower still stored
        // below.
        views.at(0, 1).set_moving_out(c.to_moving_out);
        EXPECT_EQ(rules.may_fall(views, {0, 0}, {0, 1}), c.expected) << c.picture;
    }
}

TEST(CellViews, PositionsOffTheBoardAreHeldForever) {
    CellGrid grid = GridFromPicture("1 -\n . 2");
    CellViews views(grid, nullptr);
    // The gap is busy without any hold() call here, so code that checks for busy cells skips it. A
    // column beyond the grid's width is an error and throws instead.
    EXPECT_TRUE(views.at(1, 0).is_busy());
    EXPECT_FALSE(views.at(0, 0).is_busy());
    EXPECT_THROW(views.at(2, 0), std::out_of_range);
    // A view names its cell by place: a grid read anew (its cells reallocated) is what the
    // views show.
    MemoryOut m;
    GridFromPicture("6 -\n . 2").write(m.out);
    MemoryIn r(m.bytes());
    grid.read(r.in);
    EXPECT_EQ(views.at(0, 0).cell().type(), 6);
}
