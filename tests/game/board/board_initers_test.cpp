/*
 * Board descriptions built by hand go through each board initer, and the resulting grids are
 * checked as text, by single cells or by counts. The initers draw random numbers, so a shared
 * helper seeds the generator before building each grid, which lets a test repeat a board exactly
 * or compare two initers from the same seed. Exact counts are expected only where proportions or
 * the map fix them; elsewhere the tests check rules that hold wherever the flowers land.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/board/CellGrid.h"
#include "game/board/ChainFinder.h"
#include "game/board/FairyBoardIniter.h"
#include "game/board/PuzzleBoardIniter.h"
#include "game/board/SimpleBoardIniter.h"
#include "game/board/SimpleCellGenerator.h"
#include "game/board/WebBoardIniter.h"
#include "game/board/WeedBoardIniter.h"
#include "game/descriptions/LevelDescription.h"
#include "platform/system/crand.h"
#include "support/board_picture.h"

using namespace zelvo::kandrel;
using kandrel::test::PictureOf;
using kandrel::test::TokenOf;

namespace {

LevelDescription Board(int width, int height, std::vector<int32_t> cells, int flowers = 4) {
    LevelDescription d;
    d.board.width = width;
    d.board.height = height;
    d.board.cells = std::move(cells);
    d.flowers_count = flowers;
    // The ill flower test expects this same 6 as the age of a freshly placed ill flower.
    d.turns_to_ill = 6;
    return d;
}

LevelDescription Full(int width, int height, int flowers = 4) {
    return Board(width, height, std::vector<int32_t>(static_cast<size_t>(width * height), cell_present),
                 flowers);
}

template <class Pred>
int Count(const CellGrid& grid, Pred pred) {
    int n = 0;
    // Absent cells are visited too, so a predicate must rule them out itself where they matter.
    for (int i = 0; i < grid.size(); ++i) n += pred(grid.at_index(i)) ? 1 : 0;
    return n;
}

size_t ChainCount(const CellGrid& grid) {
    ChainFinder finder(grid);
    for (int r = 0; r < grid.height(); ++r) {
        for (int c = 0; c < grid.width(); ++c) {
            // Grass and empty cells have types outside the flower kinds and are kept out of the
            // search.
            if (grid.at(c, r).type() < kFlowerKinds) finder.insert({c, r});
        }
    }
    ChainSet chains;
    finder.find_chains(chains, nullptr);
    return chains.size();
}

template <class Initer>
CellGrid Init(const LevelDescription& d, unsigned seed) {
    // Neither the cell generator nor the initer is given a seed, so this must come before both for
    // a board to be repeatable.
    platform::CSrand(seed);
    SimpleCellGenerator generator(d);
    CellGrid grid;
    Initer(d, generator).init(grid);
    return grid;
}

}  // namespace

TEST(SimpleBoardIniter, ASeedGivesOneBoard) {
    const LevelDescription d = Full(5, 4);
    const std::string picture = PictureOf(Init<SimpleBoardIniter>(d, 5));
    EXPECT_EQ(picture, PictureOf(Init<SimpleBoardIniter>(d, 5)));
    // A second seed shows that the match above does not come from a board that ignores the seed.
    EXPECT_NE(picture, PictureOf(Init<SimpleBoardIniter>(d, 6)));
    // Worked out apart from this code with the classic generator: kinds 1 2 3 5 remain, and
    // each place is drawn again while it completes a chain with the places before it.
    EXPECT_EQ(picture,
              "1 3 5 2 1\n"
              " 1 3 2 2 1\n"
              "3 5 5 3 5\n"
              " 2 1 2 5 1\n");
}

TEST(SimpleBoardIniter, FlagWordsShapeTheBoard) {
    // 0 absent, 17 present and forced empty, 9 present and iced, 5 an arrival point.
    const CellGrid grid = Init<SimpleBoardIniter>(Board(4, 1, {0, 17, 9, 5}), 3);
    EXPECT_EQ(TokenOf(grid.at(0, 0)), "-");
    EXPECT_EQ(grid.at(0, 0).type(), cell_empty);
    EXPECT_EQ(TokenOf(grid.at(1, 0)), ".e");
    EXPECT_EQ(grid.at(2, 0).overlay(), overlay_ice);
    EXPECT_LT(grid.at(2, 0).type(), kFlowerKinds);
    EXPECT_EQ(grid.at(3, 0).flags(), cell_present | cell_arrival_point);
    // A short flag list reads as cells off the board.
    const CellGrid shortList = Init<SimpleBoardIniter>(Board(3, 2, {1, 1}), 3);
    // Cells are listed row by row, so (2, 1) is entry 1 * 3 + 2 = 5, past the two given.
    EXPECT_EQ(shortList.at(2, 1).flags(), 0);
}

TEST(SimpleBoardIniter, NoReadyMadeChains) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        EXPECT_EQ(ChainCount(Init<SimpleBoardIniter>(Full(8, 9, 4), seed)), 0u) << seed;
    }
}

TEST(SimpleBoardIniter, IllAndGrassByProportion) {
    LevelDescription d = Full(5, 2);
    d.ill = 0.25f;  // 10 candidates: 2.5 + 0.5 cut to 3
    CellGrid grid = Init<SimpleBoardIniter>(d, 9);
    EXPECT_EQ(Count(grid, [](const Cell& c) { return c.state() == state_ill && c.age() == 6; }), 3);
    EXPECT_EQ(Count(grid, [](const Cell& c) { return c.type() == cell_grass; }), 0);

    // Ill flowers are switched off so that the grass share is measured alone: half of 10 cells is
    // 5.
    d.ill = 0;
    d.grass = 0.5f;
    grid = Init<SimpleBoardIniter>(d, 9);
    EXPECT_EQ(Count(grid, [](const Cell& c) { return c.type() == cell_grass; }), 5);
    d.grass = 0.0f;
    EXPECT_EQ(Count(Init<SimpleBoardIniter>(d, 9), [](const Cell& c) { return c.type() == cell_grass; }), 0);
}

TEST(WeedBoardIniter, WeedMayCoverIceAndIllFlowersCarryNone) {
    std::vector<int32_t> cells(20, cell_present);
    // Every second cell is iced, 10 of the 20, so full weed cover has to include iced cells.
    for (int i = 0; i < 20; i += 2) cells[i] = cell_present | cell_ice;
    LevelDescription d = Board(5, 4, cells);
    d.percent = 1.0f;
    d.ill = 0.5f;
    const CellGrid all = Init<WeedBoardIniter>(d, 4);
    EXPECT_EQ(Count(all, [](const Cell& c) { return c.overlay() == overlay_weed; }), 20);
    EXPECT_EQ(Count(all, [](const Cell& c) { return c.state() == state_ill; }), 0);  // none is uncovered

    d.percent = 0.5f;
    const CellGrid half = Init<WeedBoardIniter>(d, 4);
    EXPECT_EQ(Count(half, [](const Cell& c) { return c.overlay() == overlay_weed; }), 10);
    // Any overlay counts here, so an ill flower under ice would fail as well as one under weed.
    EXPECT_EQ(
        Count(half, [](const Cell& c) { return c.state() == state_ill && c.overlay() != overlay_none; }), 0);
    // Without this, the check above would also pass on a board with no ill flowers.
    EXPECT_GT(Count(half, [](const Cell& c) { return c.state() == state_ill; }), 0);
    const CellGrid web = Init<WebBoardIniter>(d, 4);
    EXPECT_EQ(Count(web, [](const Cell& c) { return c.overlay() == overlay_web; }), 10);
}

TEST(FairyBoardIniter, BoundCellsTakeTheFairyKindUnderWeed) {
    std::vector<int32_t> cells(48, cell_present);
    // An index is row * 6 + column: 20, 23 and 46 are the cells (2, 3), (5, 3) and (4, 7) read
    // back below.
    cells[3 * 6 + 2] = cells[3 * 6 + 5] = cells[7 * 6 + 4] = cell_present | cell_fairy_bound;
    const LevelDescription d = Board(6, 8, cells, 5);
    const CellGrid grid = Init<FairyBoardIniter>(d, 11);
    std::map<int, int> bound;
    for (const CellIndex at : {CellIndex(2, 3), CellIndex(5, 3), CellIndex(4, 7)}) {
        EXPECT_EQ(grid.at(at).overlay(), overlay_weed);
        ++bound[grid.at(at).type()];
    }
    // The one kind the bound flowers share (unless a chain forced a redraw) is rare elsewhere.
    const int fairy = bound.rbegin()->first;
    EXPECT_LE(Count(grid, [&](const Cell& c) { return c.type() == fairy && c.overlay() != overlay_weed; }),
              2);
}

// With a single kind, drawing again can never break up a chain, so an initer that redraws until
// none is left would hang; reaching the size check is the real test.
TEST(FairyBoardIniter, OneOrNoFlowerKindStillEnds) {
    for (int flowers : {1, 0}) {
        std::vector<int32_t> cells(12, cell_present);
        cells[5] = cell_present | cell_fairy_bound;
        cells[0] = 0;
        const CellGrid grid = Init<FairyBoardIniter>(Board(4, 3, cells, flowers), 2);
        EXPECT_EQ(grid.size(), 12) << flowers;
    }
}

TEST(PuzzleBoardIniter, ThePicturesFlowersShuffledOntoItsCells) {
    LevelDescription d = Full(3, 2);
    d.puzzle_map.width = 3;
    d.puzzle_map.height = 2;
    // A 0 leaves its cell off the board and a value n stands for kind n - 1, so two 1s and one 2
    // give two flowers of type 0 and one of type 1. The shuffle makes their places unpredictable,
    // hence counts.
    d.puzzle_map.cells = {1, 0, 1, 0, 2, 0};
    const CellGrid grid = Init<PuzzleBoardIniter>(d, 8);
    EXPECT_EQ(Count(grid, [](const Cell& c) { return c.flags() == 0 && c.type() == cell_empty; }), 3);
    EXPECT_EQ(Count(grid, [](const Cell& c) { return c.type() == 0; }), 2);
    EXPECT_EQ(Count(grid, [](const Cell& c) { return c.type() == 1; }), 1);

    // A picture of another size leaves the plain board.
    d.puzzle_map.cells = {1, 0, 1};
    // The map still says 3 by 2 but lists three cells instead of six; seed 8 on both sides makes
    // the two boards comparable.
    EXPECT_EQ(PictureOf(Init<PuzzleBoardIniter>(d, 8)), PictureOf(Init<SimpleBoardIniter>(d, 8)));
}
