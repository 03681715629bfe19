// The first-game tutorial's board through the game's cell grid: its stored form reads back and
// writes again byte for byte, and the game's chain finder sees both lessons work on it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/board/CellGrid.h"
#include "game/board/ChainFinder.h"
#include "pack.h"
#include "support/test_env.h"
#include "zelvo/stream.h"

namespace contenttest {
namespace {

using zelvo::kandrel::CellGrid;
using zelvo::kandrel::CellIndex;
using zelvo::kandrel::ChainSet;

const std::string kBoard = "data/tutorial/board.dat";

CellGrid ReadBoard() {
    CellGrid grid;
    zelvo::io::IFStream in(InPack(kBoard));
    grid.read(in);
    return grid;
}

// The chains the game would find through every cell of the board.
ChainSet Chains(const CellGrid& grid) {
    zelvo::kandrel::ChainFinder finder(grid);
    for (int32_t r = 0; r < grid.height(); ++r)
        for (int32_t c = 0; c < grid.width(); ++c) finder.insert(CellIndex{c, r});
    ChainSet chains;
    finder.find_chains(chains, nullptr);
    return chains;
}

// A move: each flower goes one place on along the list, the last to the first place.
void Turn(CellGrid& grid, const std::vector<CellIndex>& cells) {
    const zelvo::kandrel::Cell last = grid.at(cells.back());
    for (size_t i = cells.size() - 1; i > 0; --i) grid.set(cells[i].col, cells[i].row, grid.at(cells[i - 1]));
    grid.set(cells[0].col, cells[0].row, last);
}

TEST(TutorialBoard, ReadsBackAsAFullBoardOfNormalFlowersAndWritesTheSameBytes) {
    const CellGrid grid = ReadBoard();
    ASSERT_GE(grid.width(), 6);
    ASSERT_GE(grid.height(), 9);
    ASSERT_EQ(grid.size(), grid.width() * grid.height());
    for (int32_t i = 0; i < grid.size(); ++i) {
        const zelvo::kandrel::Cell& cell = grid.at_index(i);
        EXPECT_TRUE(cell.type() >= 0 && cell.type() <= 7) << i;
        EXPECT_EQ(cell.state(), 0) << i;
        EXPECT_EQ(cell.overlay(), 0) << i;
        EXPECT_EQ(cell.flags(), 1) << i;
        EXPECT_EQ(cell.age(), 0) << i;
    }
    const std::string copy = kandrel::test::MakeTempDir("board") + "/board.dat";
    {
        zelvo::io::OFStream out(copy);
        grid.write(out);
        out.close();
    }
    EXPECT_EQ(kandrel::test::ReadFileBytes(copy), kandrel::test::ReadFileBytes(InPack(kBoard)));
    EXPECT_TRUE(Chains(grid).empty()) << "a chain before the first move";
}

TEST(TutorialBoard, TheFirstMoveMakesTheTaughtChainAndTheSecondMoveAnother) {
    CellGrid grid = ReadBoard();
    ASSERT_EQ(grid.size(), grid.width() * grid.height());
    // The left button's move over the first lesson's triangle, in its turning order.
    Turn(grid, {{4, 7}, {5, 7}, {5, 8}});
    const ChainSet first = Chains(grid);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(*first.begin(), (zelvo::kandrel::CellSet{{3, 8}, {4, 8}, {5, 8}}));
    // The chain goes; the second lesson lies away from it, so nothing falls into its cells.
    for (const CellIndex& at : *first.begin()) grid.at(at).set_type(zelvo::kandrel::cell_empty);
    Turn(grid, {{0, 7}, {1, 6}, {0, 6}});
    bool row6 = false;
    for (const auto& chain : Chains(grid)) row6 = row6 || (chain.count({0, 6}) && chain.count({1, 6}));
    EXPECT_TRUE(row6);
}

}  // namespace
}  // namespace contenttest
