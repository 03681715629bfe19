/*
 * Plays PuzzleLevel inside a KindScene, which supplies the game, the level description and the
 * turns. A puzzle is described by a picture of kinds, and the tests follow it from the bare
 * comparison of board and picture, through turns that lead to the solution, to the failing rule,
 * the shuffled start and the saved record. The picture has to be put into scene.description before
 * the level is built or started. Boards are written as text with kinds from 0 and - for a cell off
 * the board, pictures as numbers one higher.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/controls/PuzzleSampleControl.h"
#include "game/levels/PuzzleLevel.h"
#include "game/levels/PuzzlePoints.h"
#include "game/memory_streams.h"
#include "game/session/GameStat.h"
#include "kinds_scene.h"
#include "platform/system/crand.h"

using namespace zelvo::kandrel;
using kandrel::test::KindScene;

namespace {

using PuzzleScene = KindScene<PuzzleLevel>;

// The picture as the levels file gives it: each kind + 1, 0 for none.
BoardMap Picture(int width, int height, std::vector<int32_t> cells) {
    // Nothing checks the number of cells against the sizes, which lets a test build a picture of 2
    // x 2 with only three cells.
    BoardMap map;
    map.width = width;
    map.height = height;
    map.cells = std::move(cells);
    return map;
}

// The picture's board; one turn of (1,0) (2,0) (1,1) that sends each flower to the next cell
// brings it to the picture, three equal flowers in the bottom row included.
constexpr const char* kShuffled =
    "0 2 4 1\n"
    " 5 1 3 6\n"
    "7 7 7 -\n";
// Row by row, 4 cells wide, this is the board 0 1 2 1, 5 4 3 6, 7 7 7 - with 1 added to each kind;
// the closing 0 stands for the cell off the board.
const std::vector<int32_t> kSolution = {1, 2, 3, 2, 6, 5, 4, 7, 8, 8, 8, 0};

}  // namespace

TEST(PuzzleLevel, SolvedCheckComparesEveryPresentCellWithThePicture) {
    struct Case {
        const char* board;
        BoardMap picture;
        bool solved;
        const char* why;
    };
    // The wider picture shows why the index must use the picture's own width: with width 3, the
    // cell at column 0, row 1 is entry 3, which holds 3 and so matches kind 2. Read with the
    // board's width of 2 it would be entry 2, the 9, and fail.
    const Case cases[] = {
        {"0 1\n 2 3\n", Picture(2, 2, {1, 2, 3, 4}), true, "each cell its kind"},
        {"0 1\n 2 3\n", Picture(2, 2, {1, 2, 4, 3}), false, "two swapped"},
        {"0 -\n 2 3\n", Picture(2, 2, {1, 0, 3, 4}), true, "a cell off the board is skipped"},
        {"0 -\n 2 3\n", Picture(2, 2, {1, 7, 3, 4}), true, "whatever the picture says there"},
        {"0 1\n 2 3\n", Picture(2, 2, {1, 0, 3, 4}), false, "a present cell the picture leaves empty"},
        {"0 1\n 2 3\n", Picture(2, 1, {1, 2}), false, "a picture smaller than the board"},
        {"0 1\n 2 3\n", Picture(2, 2, {1, 2, 3}), false, "a picture shorter than its sizes"},
        {"0 1\n 2 3\n", Picture(3, 2, {1, 2, 9, 3, 4, 9}), true, "a wider picture, read by its own rows"},
        {"0 1\n 2 3\n", Picture(0, 0, {}), false, "no picture"},
    };
    PuzzleScene scene(cases[0].board);
    for (const Case& c : cases) {
        scene.description.puzzle_map = c.picture;
        PuzzleLevel level(scene.game, scene.description);
        // The board is put straight into the cells, with no scene started and no turn made, so the
        // result depends on the comparison alone and a solution scores for 0 turns.
        level.cells() = kandrel::test::GridFromPicture(c.board);
        // All cases share one game, whose points add up from case to case; only the difference can
        // be compared with the points of a new level.
        const int game_points = scene.game.stat().points();
        EXPECT_EQ(level.check_solved(), c.solved) << c.why;
        // A solution scores the points of its turns, for the level and the game alike.
        EXPECT_EQ(level.stat().points(), c.solved ? puzzle_points(0) : 0) << c.why;
        EXPECT_EQ(scene.game.stat().points() - game_points, level.stat().points()) << c.why;
    }
}

TEST(PuzzleLevel, PlayedUntilSolved) {
    PuzzleScene scene(kShuffled);
    scene.description.puzzle_map = Picture(4, 3, kSolution);
    PuzzleLevel& level = scene.start();
    ASSERT_NE(level.sample(), nullptr);
    EXPECT_TRUE(level.sample()->is_visible());
    EXPECT_FALSE(level.is_complete());
    EXPECT_FALSE(level.is_failed());

    // The three cells form a ring. This turn leaves 0 4 1 1 over 5 2 3 6, the opposite one
    // restores the start, and the same one again reaches the picture. The detours count as well,
    // hence 3 turns and puzzle_points(3) at the end.
    scene.turn({{2, 0}, {1, 0}, {1, 1}});  // the wrong way: 4 to (1,0), 2 to (1,1), 1 to (2,0)
    ASSERT_TRUE(scene.settle());
    EXPECT_FALSE(level.is_complete());
    scene.turn({{1, 0}, {2, 0}, {1, 1}});  // back
    ASSERT_TRUE(scene.settle());
    EXPECT_FALSE(level.is_complete());
    scene.turn({{1, 0}, {2, 0}, {1, 1}});
    ASSERT_TRUE(scene.settle());
    // Nothing chains away, however many equal flowers stand in a row, and nothing ages.
    EXPECT_EQ(scene.picture(),
              "0 1 2 1\n"
              " 5 4 3 6\n"
              "7 7 7 -\n");
    for (const CellIndex& cell : {CellIndex{1, 0}, CellIndex{2, 0}, CellIndex{1, 1}})
        EXPECT_EQ(level.cells().at(cell).age(), 0);
    // The answer is true only once for a solved board, as the last check of this test shows, so
    // asking earlier just to look would use it up.
    EXPECT_TRUE(level.is_complete());
    EXPECT_FALSE(level.sample()->is_visible());
    EXPECT_EQ(level.stat().turns(), 3);
    EXPECT_EQ(level.stat().points(), puzzle_points(3));
    // Asked again without a move, the board is not tested again.
    EXPECT_FALSE(level.is_complete());
}

TEST(PuzzleLevel, FailsOnlyWithNoDeadFlowerAllowed) {
    {
        // With both limits at 1, a flower that aged by turns would soon fall ill and a single dead
        // one could end the level; four turns must leave neither trace.
        PuzzleScene scene(kShuffled);
        scene.description.puzzle_map = Picture(4, 3, kSolution);
        scene.description.turns_to_ill = 1;
        scene.description.dead_limit = 1;
        PuzzleLevel& level = scene.start();
        for (int i = 0; i < 4; ++i) {
            scene.turn({{2, 0}, {1, 0}, {1, 1}});
            ASSERT_TRUE(scene.settle());
        }
        EXPECT_FALSE(level.is_failed()) << "flowers never age in a puzzle";
        EXPECT_EQ(level.cells().at(1, 0).state(), state_normal);
    }
    PuzzleScene scene(kShuffled);
    scene.description.puzzle_map = Picture(4, 3, kSolution);
    // No turn is made here: a limit of 0 already counts as reached with no dead flowers, so the
    // level has failed as soon as it starts.
    scene.description.dead_limit = 0;
    EXPECT_TRUE(scene.start().is_failed());
}

TEST(PuzzleLevel, StartsFromThePictureShuffledAndSavesItsBoard) {
    PuzzleScene scene(kShuffled);
    scene.description.puzzle_map = Picture(4, 3, kSolution);
    // The fixed seed makes the shuffle the same on every run.
    platform::CSrand(5);
    PuzzleLevel& level = scene.start(nullptr, PuzzleScene::kInitialised);
    // The picture's flowers, each as often as in the picture, on the picture's cells.
    std::vector<int> counts(8, 0);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            const Cell& cell = level.cells().at(c, r);
            // The last entry of kSolution is 0, so this cell must stay off the board; it has no
            // kind to count.
            if (c == 3 && r == 2) {
                EXPECT_EQ(cell.flags(), 0);
                continue;
            }
            // These stop the test before a kind outside 0..7 could index past the end of counts.
            ASSERT_GE(cell.type(), 0);
            ASSERT_LT(cell.type(), 8);
            ++counts[static_cast<size_t>(cell.type())];
        }
    }
    // Taken from kSolution less 1: kind 1 occurs twice, kind 7 three times and the others once, 11
    // flowers on 12 cells.
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 1, 1, 1, 1, 1, 3}));

    kandrel::test::MemoryOut saved;
    level.write(saved.out);
    PuzzleLevel restored(scene.game, scene.description);
    kandrel::test::MemoryIn in(saved.bytes());
    restored.read(in.in);
    ASSERT_TRUE(in.in.good());
    EXPECT_EQ(kandrel::test::PictureOf(restored.cells()), scene.picture());
    // Writing the restored level again and comparing bytes also catches saved state that the
    // picture of the board doesn't show.
    kandrel::test::MemoryOut again;
    restored.write(again.out);
    EXPECT_EQ(again.bytes(), saved.bytes());
}
