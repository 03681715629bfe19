/*
 * Checks when butterflies arrive on the board, how they leave it, and how the manager's three
 * numbers follow: those on the board, those left and the countdown in chains. Most tests set these
 * numbers through Books, which reads them from a stream, and then either report chains and deaths
 * to the manager directly or let the board run. The numbers and the overlays in the grid are
 * separate, so a test that needs both to agree has to set both.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/board/BoardManager.h"
#include "game/board/ButterflyManager.h"
#include "game/board/CutBonus.h"
#include "game/board/GameSound.h"
#include "game/memory_streams.h"
#include "game/support/sound_trace.h"
#include "game/support/test_level.h"
#include "platform/system/crand.h"

using namespace zelvo::kandrel;
using kandrel::test::SoundTrace;
using kandrel::test::World;

namespace {

// Collects the cells reported as getting a butterfly. It must be declared after the World whose
// game it listens to, so that it is destroyed first and its destructor still finds the listeners.
struct Placed : GameEventsListener {
    explicit Placed(Game& game) : game_(game) { game_.listeners().add_listener(this); }
    ~Placed() override { game_.listeners().remove_listener(this); }
    void on_butterfly_placed(BoardManager&, const CellIndex& c) override { cells.push_back(c); }
    Game& game_;
    std::vector<CellIndex> cells;
};

// Sets the manager's books as a saved level would.
void Books(ButterflyManager& butterflies, int on_board, int left, int countdown) {
    kandrel::test::MemoryIn in(kandrel::test::Words({0, on_board, left, countdown}));
    butterflies.read(in.in);
    // A failed ASSERT_TRUE leaves only this helper, not the test that called it, and it needs a
    // function returning void.
    ASSERT_TRUE(in.in.good());
}

int ButterfliesOnBoard(const CellGrid& grid) {
    int n = 0;
    for (int i = 0; i < grid.size(); ++i) n += grid.at_index(i).overlay() == overlay_butterfly;
    return n;
}

constexpr const char* kMeadow = "1 2 3 4\n 5 6 7 1\n2 3 4 5";

}  // namespace

TEST(ButterflyManager, TheFirstComesAfterFiveToNineChains) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        // Has to come before the World, whose manager already has its first countdown by the time
        // the test reads it.
        platform::CSrand(seed);
        // The chain's own flowers are ill, so the placement cannot pick one of them.
        World world("1 2 3 4\n 5 6 7 1\n2i 3i 4i 5", 0, 2);
        ButterflyManager& butterflies = world.level->butterflies();
        const int countdown = butterflies.countdown();
        EXPECT_GE(countdown, 5);
        EXPECT_LE(countdown, 9);
        BoardManager& board = world.level->build_board();
        Placed placed(world.game);
        SoundTrace sounds;
        const CellSet chain{{0, 2}, {1, 2}, {2, 2}};
        // Runs one chain short of the countdown: with 5, four chains must leave the board empty
        // and the fifth, below, brings the butterfly.
        for (int i = 1; i < countdown; ++i) butterflies.on_chain(board, chain);
        EXPECT_EQ(ButterfliesOnBoard(world.level->cells()), 0);
        butterflies.on_chain(board, chain);
        ASSERT_EQ(placed.cells.size(), 1u);
        EXPECT_EQ(world.level->cells().at(placed.cells[0]).overlay(), overlay_butterfly);
        EXPECT_EQ(sounds.keys, "/board/butterfly_arrive ");
        EXPECT_EQ(butterflies.on_board(), 1);
        EXPECT_GE(butterflies.countdown(), 5);
        EXPECT_LE(butterflies.countdown(), 9);
    }
}

TEST(ButterflyManager, PlacementRules) {
    struct Case {
        const char* name;
        const char* picture;
        int on_board, left;
        int placed;
        bool all_busy = false;
    };
    // The number left includes those on the board, so a new one needs on_board below left: 1 and 1
    // place none, 1 and 2 place one.
    const Case cases[] = {
        {"one left and one on the board", kMeadow, 1, 1, 0},
        {"room for a second", kMeadow, 1, 2, 1},
        // Nothing but ill, dead, grass, empty and overlaid cells: 20 draws find nothing.
        {"no plain flower", "1i 2d g 4W\n 5B 6I 7F 1i\n2d g 4W 5B", 0, 3, 0},
        // Plain flowers, each held by an animation.
        {"every flower moving", kMeadow, 0, 3, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world(c.picture, 0, c.left);
        BoardManager& board = world.level->build_board();
        if (c.all_busy) {
            const CellGrid& grid = world.level->cells();
            for (int i = 0; i < grid.size(); ++i) board.views().at(i % grid.width(), i / grid.width()).hold();
        }
        ButterflyManager& butterflies = world.level->butterflies();
        Books(butterflies, c.on_board, c.left, 1);
        // The third picture already carries a butterfly, 7F, and in the first two cases the books
        // claim one that the meadow lacks, so only the difference counts.
        const int before = ButterfliesOnBoard(world.level->cells());
        butterflies.on_chain(board, {});
        EXPECT_EQ(ButterfliesOnBoard(world.level->cells()) - before, c.placed);
        EXPECT_EQ(butterflies.on_board(), c.on_board + c.placed);
        // The countdown starts again either way.
        EXPECT_GE(butterflies.countdown(), 5);
    }
}

TEST(ButterflyManager, ChainedOnesPayAndGoForGoodOnesOnDeadFlowersComeBack) {
    World world("1F 1 1 1F\n 2 3 4 5\n6 7 2 3", 0, 3);
    world.level->deal_.deal({5, 6, 7});
    ButterflyManager& butterflies = world.level->butterflies();
    // Matches the two F cells. Both are in the chain of four, so 3 left becomes 1, and a countdown
    // of 9 keeps that chain from bringing a new one.
    Books(butterflies, 2, 3, 9);
    SoundTrace sounds;
    world.level->build_board();
    world.step();
    // A chain of four carrying two.
    EXPECT_EQ(sounds.keys, "/board/chain_submit /board/butterfly_submit /board/butterfly_submit ");
    EXPECT_EQ(world.level->stat().butterflies(), 2);
    ASSERT_TRUE(world.settle());
    EXPECT_EQ(butterflies.on_board(), 0);
    EXPECT_EQ(butterflies.left(), 1);
    EXPECT_EQ(ButterfliesOnBoard(world.level->cells()), 0);

    // One on a flower that dies is taken off the board but not off the books.
    world.level->cells().at(1, 1).set_overlay(overlay_butterfly);
    Books(butterflies, 1, 1, 9);
    world.level->cells().at(1, 1).set_state(state_dead);
    // Setting the state does not go through the manager here, so the test reports the death
    // itself. With 0 on the board and 1 left, there is room for that butterfly to return.
    butterflies.on_cell_died(world.board(), {1, 1});
    EXPECT_EQ(world.level->cells().at(1, 1).overlay(), overlay_none);
    EXPECT_EQ(butterflies.on_board(), 0);
    EXPECT_EQ(butterflies.left(), 1);
}

TEST(ButterflyManager, OneCutOffTheBoardLeavesTheBooksWithoutGold) {
    World world("1 2 3\n 4F 5 6\n1 2 3", 0, 2);
    world.level->deal_.deal({7});
    ButterflyManager& butterflies = world.level->butterflies();
    Books(butterflies, 1, 2, 9);
    BoardManager& board = world.level->build_board();
    ASSERT_TRUE(world.settle());
    SoundTrace sounds;
    ASSERT_TRUE(CutBonus().use(board, {{0, 1}, {1, 1}, {0, 2}}));
    ASSERT_TRUE(world.settle());
    // Searches for the key instead of comparing the whole trace, which also holds the sound of the
    // cut.
    EXPECT_EQ(sounds.keys.find("butterfly_submit"), std::string::npos);
    EXPECT_EQ(world.level->stat().butterflies(), 0);
    EXPECT_EQ(butterflies.on_board(), 0);
    EXPECT_EQ(butterflies.left(), 1);
}

TEST(ButterflyManager, StoredForm) {
    World world(kMeadow, 0, 4);
    ButterflyManager& butterflies = world.level->butterflies();
    Books(butterflies, 1, 3, 6);
    kandrel::test::MemoryOut out;
    butterflies.write(out.out);
    EXPECT_EQ(out.bytes(), kandrel::test::Words({0, 1, 3, 6}));
}

// A countdown below 1 would never bring a butterfly and one below the int range would wrap;
// negative books are damage. Each fails the read and leaves the books as they were.
TEST(ButterflyManager, ReadingRefusesBooksOutOfRange) {
    World world(kMeadow, 0, 4);
    ButterflyManager& butterflies = world.level->butterflies();
    Books(butterflies, 0, 0, 1);
    Books(butterflies, 1, 2, 9);
    // 0 and 10 lie just outside the accepted countdowns, whose ends 1 and 9 were read successfully
    // above. The lowest int is written as a subtraction because 2147483648 does not fit an int.
    // The last two cases have a valid countdown and one negative number each.
    const int cases[][3] = {{1, 2, 0}, {1, 2, 10}, {1, 2, -2147483647 - 1}, {-1, 2, 5}, {1, -1, 5}};
    for (const auto& c : cases) {
        kandrel::test::MemoryIn in(kandrel::test::Words({0, c[0], c[1], c[2]}));
        butterflies.read(in.in);
        EXPECT_FALSE(in.in.good()) << c[0] << " " << c[1] << " " << c[2];
        EXPECT_EQ(butterflies.on_board(), 1);
        EXPECT_EQ(butterflies.left(), 2);
        EXPECT_EQ(butterflies.countdown(), 9);
    }
}
