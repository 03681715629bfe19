// The play-through's solver on small boards: it must turn the way the board turns, or the
// harness clicks moves that make nothing.
#include <gtest/gtest.h>

#include "move_finder.h"
#include "support/board_picture.h"

namespace kandrel::test {
namespace {

using zelvo::kandrel::SelectionTriangle;

// Two cells on top, one below: the primary button moves a to b, b to c and c to a.
const SelectionTriangle kMakesARow{1, {1, 0}, {2, 0}, {1, 1}, {100, 50}};
const SelectionTriangle kMakesNothing{1, {0, 0}, {1, 0}, {0, 1}, {40, 50}};

TEST(MoveFinder, TurnsTheWayTheBoardTurnsAndCountsTheChain) {
    // The primary turn brings the 0 below up beside the two on top: 0 0 0.
    const zelvo::kandrel::CellGrid cells = GridFromPicture(
        "0 0 1\n"
        " 2 0 4\n");
    const std::vector<SelectionTriangle> triangles = {kMakesNothing, kMakesARow};
    const MoveFinder finder(cells, triangles);
    const std::optional<BoardMove> move = finder.best_chain({});
    ASSERT_TRUE(move.has_value());
    EXPECT_EQ(move->at, kMakesARow.centre);
    EXPECT_FALSE(move->secondary);
    EXPECT_EQ(finder.chained_kinds(*move), (std::map<int, int>{{0, 3}}));

    // Mirrored, only the other button makes the row.
    const zelvo::kandrel::CellGrid mirrored = GridFromPicture(
        "0 1 0\n"
        " 2 0 4\n");
    const std::optional<BoardMove> back = MoveFinder(mirrored, triangles).best_chain({});
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->at, kMakesARow.centre);
    EXPECT_TRUE(back->secondary);
}

TEST(MoveFinder, AnIdleMoveMakesNoChainAndCellsThatCannotTurnAreLeftAlone) {
    const std::vector<SelectionTriangle> triangles = {kMakesARow, kMakesNothing};
    const zelvo::kandrel::CellGrid cells = GridFromPicture(
        "0 0 1\n"
        " 2 0 4\n");
    const std::optional<BoardMove> idle = MoveFinder(cells, triangles).idle_move();
    ASSERT_TRUE(idle.has_value());
    EXPECT_EQ(idle->at, kMakesNothing.centre);

    // Ice or weed on a corner: the triangle does not turn, so it is no move at all.
    for (const char* blocked : {"0 0 1I\n 2 0 4\n", "0 0 1W\n 2 0 4\n"}) {
        const zelvo::kandrel::CellGrid grid = GridFromPicture(blocked);
        EXPECT_FALSE(MoveFinder(grid, triangles).best_chain({}).has_value()) << blocked;
    }
}

// A puzzle is walked towards its picture along a shortest way: the first step of two turns, and
// nothing once the board shows the picture.
TEST(MoveFinder, APuzzleStepLeadsTowardsThePictureByTheShortestWay) {
    const std::vector<SelectionTriangle> triangles = {kMakesNothing, kMakesARow};
    // The picture wants kinds 2 1 0 on top and 3 4 5 below (kind + 1 per cell, row by row).
    const std::vector<int32_t> picture = {3, 2, 1, 4, 5, 6};
    // One primary turn of the right triangle from the picture: one secondary turn back solves it.
    const zelvo::kandrel::CellGrid one_off = GridFromPicture(
        "2 4 1\n"
        " 3 0 5\n");
    const std::optional<BoardMove> back = MoveFinder(one_off, triangles).puzzle_step(picture);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->at, kMakesARow.centre);
    EXPECT_TRUE(back->secondary);

    const zelvo::kandrel::CellGrid solved = GridFromPicture(
        "2 1 0\n"
        " 3 4 5\n");
    EXPECT_FALSE(MoveFinder(solved, triangles).puzzle_step(picture).has_value());
}

}  // namespace
}  // namespace kandrel::test
