/*
 * Checks the search for runs of three or more like flowers along the row and both diagonals, and
 * the merging of runs that share cells. A caller queues cells with insert, and find_chains looks
 * for runs through each of them, empties the queue and adds what it finds to the caller's set.
 * Merging is a separate step that works on the finished set alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/board/CellViews.h"
#include "game/board/ChainFinder.h"
#include "support/board_picture.h"

using namespace zelvo::kandrel;
using kandrel::test::GridFromPicture;

namespace {

// A CellSet iterates row by row, so the text lists cells from the top row down and not in the
// order they were found.
std::string Text(const CellSet& chain) {
    std::string s;
    for (const auto& c : chain) s += "(" + std::to_string(c.col) + "," + std::to_string(c.row) + ")";
    return s;
}

std::vector<std::string> Text(const ChainSet& chains) {
    std::vector<std::string> out;
    for (const auto& chain : chains) out.push_back(Text(chain));
    return out;
}

// Chains through every cell of the picture.
std::vector<std::string> ChainsOf(const CellGrid& grid, bool merge, const CellViews* views = nullptr) {
    ChainFinder finder(grid);
    for (int r = 0; r < grid.height(); ++r) {
        for (int c = 0; c < grid.width(); ++c) finder.insert({c, r});
    }
    ChainSet chains;
    finder.find_chains(chains, views);
    // The search must use up the queue, otherwise the same cells would be checked again next time.
    EXPECT_TRUE(finder.empty());
    if (merge) ChainFinder::merge_chains(chains);
    return Text(chains);
}

}  // namespace

TEST(ChainFinder, FourInARowFromAnyStartIsOneChain) {
    const CellGrid grid = GridFromPicture(
        "1 2 3 1 2\n"
        " 0 0 0 0 1\n"
        "3 1 2 3 2\n");
    // Only one cell is queued, so the search has to extend in both directions: from column 2 it
    // must find 0 and 1 as well as 3.
    for (int start = 0; start < 4; ++start) {
        ChainFinder finder(grid);
        finder.insert({start, 1});
        ChainSet chains;
        EXPECT_TRUE(finder.find_chains(chains, nullptr));
        EXPECT_EQ(Text(chains), std::vector<std::string>{"(0,1)(1,1)(2,1)(3,1)"}) << start;
    }
    // With every cell queued the run is reached from four starts but reported once.
    EXPECT_EQ(ChainsOf(grid, false), std::vector<std::string>{"(0,1)(1,1)(2,1)(3,1)"});
}

// A diagonal changes column only on every second row. Going down-right, (1, 0) keeps its column to
// (1, 1), then steps to (2, 2), then keeps it to (2, 3).
TEST(ChainFinder, BothDiagonalsFollowTheRowShift) {
    // "\": (1,0) (1,1) (2,2) (2,3); "/": (3,0) (2,1) (2,2)... kept apart by kind.
    EXPECT_EQ(ChainsOf(GridFromPicture("1 4 2 3\n"
                                       " 2 4 1 3\n"
                                       "3 1 4 2\n"
                                       " 1 3 4 1\n"),
                       false),
              std::vector<std::string>{"(1,0)(1,1)(2,2)(2,3)"});
    EXPECT_EQ(ChainsOf(GridFromPicture("1 2 5 3\n"
                                       " 2 5 1 3\n"
                                       "3 5 4 2\n"
                                       " 5 3 1 1\n"),
                       false),
              std::vector<std::string>{"(2,0)(1,1)(1,2)(0,3)"});
}

TEST(ChainFinder, RunsEndAtDeadFlowersGrassAndOtherKinds) {
    const struct {
        const char* row;
        std::vector<std::string> chains;
    } cases[] = {
        {"1 1 1d 1 1 1", {"(3,0)(4,0)(5,0)"}},    // a dead flower neither joins nor starts a run
        {"1 1 g 1 1 2", {}},                      // grass ends a run
        {"1 1 2 1 1 2", {}},                      // runs of two are not chains
        {"1i 1B 1F 2 3 2", {"(0,0)(1,0)(2,0)"}},  // ill flowers and web or butterfly flowers chain
        {"2I 2W 2 1 3 1", {"(0,0)(1,0)(2,0)"}},   // so do iced flowers and flowers under weed
    };
    // Every cell is queued, dead flowers and grass included, so this also shows that starting from
    // one of them yields nothing.
    for (const auto& c : cases) EXPECT_EQ(ChainsOf(GridFromPicture(c.row), false), c.chains) << c.row;
}

TEST(ChainFinder, AnimatingNeighboursEndARunWhenViewsAreGiven) {
    CellGrid grid = GridFromPicture("2 2 2 2 1");
    CellViews views(grid, nullptr);
    // The held view cuts the run from (0, 0) down to two flowers, too few for a chain, though the
    // grid holds four alike.
    views.at(2, 0).hold();  // still falling into place
    ChainFinder finder(grid);
    finder.insert({0, 0});
    ChainSet chains;
    EXPECT_FALSE(finder.find_chains(chains, &views));
    EXPECT_TRUE(chains.empty());
    // The failed search emptied the queue as well, so the cell has to be queued again. With null
    // views only the grid counts and the four flowers chain.
    finder.insert({0, 0});
    EXPECT_TRUE(finder.find_chains(chains, nullptr));
}

TEST(ChainFinder, NothingToCheckLeavesTheResult) {
    const CellGrid grid = GridFromPicture("1 1 1");
    ChainFinder finder(grid);
    // A chain from before the call must survive, because find_chains does not clear the set it is
    // given.
    ChainSet chains{CellSet{{5, 5}}};
    EXPECT_FALSE(finder.find_chains(chains, nullptr));
    EXPECT_EQ(chains.size(), 1u);
}

TEST(ChainFinder, CrossingRunsMergeIntoOneChain) {
    // Row (0,1) (1,1) (2,1) and "/" (2,0) (1,1) (1,2) share (1,1).
    const CellGrid grid = GridFromPicture(
        "1 2 0 3\n"
        " 0 0 0 1\n"
        "2 0 3 2\n");
    // The search reports a run for each direction and leaves them apart even where they cross;
    // only merging joins them.
    EXPECT_EQ(ChainsOf(grid, false).size(), 2u);
    EXPECT_EQ(ChainsOf(grid, true), std::vector<std::string>{"(2,0)(0,1)(1,1)(2,1)(1,2)"});
}

TEST(ChainFinder, TouchingAndSeparateChains) {
    // An L: the row ends where the "\" run starts; and a separate chain far away.
    const CellGrid grid = GridFromPicture(
        "3 3 3 1 2 4 4 4\n"
        " 1 2 3 2 1 2 1 2\n"
        "2 1 1 3 2 1 2 1\n"
        " 1 2 1 3 1 2 1 2\n");
    // The row of 3s and the diagonal share the corner (2, 0), which appears once in the merged
    // chain: 3 + 4 - 1 = 6 cells.
    EXPECT_EQ(ChainsOf(grid, true),
              (std::vector<std::string>{"(0,0)(1,0)(2,0)(2,1)(3,2)(3,3)", "(5,0)(6,0)(7,0)"}));
}

TEST(ChainFinder, MergeJoinsThroughAThirdChain) {
    const CellSet a{{0, 0}, {1, 0}, {2, 0}};
    const CellSet b{{7, 7}, {8, 7}, {9, 7}};
    // This one shares (2, 0) with a and (7, 7) with b, while a and b share nothing. Comparing each
    // pair only once could leave b behind, so merging has to go on as a chain grows. Its cells are
    // not neighbours, as only shared cells matter here.
    const CellSet c{{2, 0}, {5, 5}, {7, 7}};
    const CellSet far{{0, 9}, {1, 9}, {2, 9}};
    ChainSet chains{a, b, c, far};
    EXPECT_TRUE(ChainFinder::merge_chains(chains));
    EXPECT_EQ(Text(chains),
              (std::vector<std::string>{"(0,0)(1,0)(2,0)(5,5)(7,7)(8,7)(9,7)", "(0,9)(1,9)(2,9)"}));
    ChainSet apart{a, far};
    // The result tells whether anything was joined.
    EXPECT_FALSE(ChainFinder::merge_chains(apart));
    EXPECT_EQ(apart.size(), 2u);
}
