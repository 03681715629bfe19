#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/board/BoardManager.h"
#include "game/board/GameSound.h"
#include "game/board/SmallComb.h"
#include "game/board/animations/FloatPointsController.h"
#include "game/board/CombsManager.h"
#include "game/support/sound_trace.h"
#include "game/support/test_level.h"

using namespace zelvo::kandrel;
using kandrel::test::SoundTrace;
using kandrel::test::World;

namespace {

// Writes every board event into a trace.
struct EventTrace : GameEventsListener {
    explicit EventTrace(Game& game) : game_(game) { game_.listeners().add_listener(this); }
    ~EventTrace() override { game_.listeners().remove_listener(this); }
    void on_cell_rotated(BoardManager&, const CellIndex& c) override { add("rotated", c); }
    void on_chain(BoardManager& board, const CellSet& chain) override {
        text += "chain" + std::to_string(chain.size()) + "@" + std::to_string(board.chain_count()) + " ";
    }
    void on_cell_removed(BoardManager&, const CellIndex& c) override { add("removed", c); }
    void on_comb(BoardManager&, const std::shared_ptr<Comb>&, const CellList& cells) override {
        text += "comb" + std::to_string(cells.size()) + " ";
    }
    void add(const char* what, const CellIndex& c) {
        text += std::string(what) + std::to_string(c.col) + std::to_string(c.row) + " ";
    }
    Game& game_;
    std::string text;
};

}  // namespace

TEST(BoardManager, AMoveTurnsTheFlowersOnePlaceForward) {
    World world("1 2 3\n 4 5 6");
    BoardManager& board = world.level->build_board();
    SoundTrace sounds;
    EventTrace events(world.game);
    board.rotate({{0, 0}, {1, 0}, {0, 1}});
    EXPECT_EQ(sounds.keys, "/board/rotate ");
    EXPECT_EQ(world.level->stat().turns(), 1);
    EXPECT_TRUE(board.views().at(0, 0).is_busy());
    // The turn takes a seventh of a second, and the flowers change places at its end.
    for (int i = 0; i < 4; ++i) world.step();
    EXPECT_EQ(world.picture(), "1 2 3\n 4 5 6\n");
    ASSERT_TRUE(world.settle());
    EXPECT_EQ(world.picture(), "4 1 3\n 2 5 6\n");
    EXPECT_EQ(events.text, "rotated00 rotated10 rotated01 ");
    EXPECT_FALSE(board.views().at(0, 0).is_busy());
    EXPECT_EQ(board.views().at(1, 0).x(), kandrel::test::TestCellSkin::kCellWidth);
}

TEST(BoardManager, ARefusedMoveChangesNothing) {
    struct Case {
        const char* name;
        const char* picture;
        CellList cells;
    };
    const Case cases[] = {
        {"weed", "1 2 3\n 4 5W 6", {{1, 0}, {2, 0}, {1, 1}}},
        {"ice", "1 2 3I\n 4 5 6", {{1, 0}, {2, 0}, {1, 1}}},
        // Nothing can fall into the empty cell past the ice and the absent cell above it.
        {"empty", "- 1I 2\n . 4 5", {{1, 1}, {2, 1}, {0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first fill removes a chain, so the cascade stands at 1 before the move.
        World world(std::string("7 7 7\n") + c.picture);
        world.level->deal_.deal({0, 1, 2});
        BoardManager& board = world.level->build_board();
        ASSERT_TRUE(world.settle());
        const std::string before = world.picture();
        ASSERT_EQ(board.chain_count(), 1);
        SoundTrace sounds;
        const CellList shifted{{c.cells[0].col, c.cells[0].row + 1},
                               {c.cells[1].col, c.cells[1].row + 1},
                               {c.cells[2].col, c.cells[2].row + 1}};
        board.rotate(shifted);
        EXPECT_EQ(sounds.keys, "");
        EXPECT_EQ(world.level->stat().turns(), 0);
        EXPECT_EQ(board.chain_count(), 1);
        ASSERT_TRUE(world.settle());
        EXPECT_EQ(world.picture(), before);
    }
}

TEST(BoardManager, AMoveWaitsForItsCellsToBeIdle) {
    World world("1 2 3\n 4 5 6");
    BoardManager& board = world.level->build_board();
    SoundTrace sounds;
    board.rotate({{0, 0}, {1, 0}, {0, 1}});
    board.rotate({{1, 0}, {2, 0}, {1, 1}});
    EXPECT_EQ(sounds.count("/board/rotate"), 1);
    EXPECT_EQ(world.level->stat().turns(), 1);
    ASSERT_TRUE(world.settle());
    EXPECT_EQ(world.picture(), "4 1 3\n 2 5 6\n");
}

TEST(BoardManager, AChainGoesTheGapsFillAndTheCascadeCounts) {
    // The move puts three 5s on a "/" diagonal; when they go, a 7 falls into the bottom row
    // beside two 7s, which is the second chain of the cascade.
    World world(
        "1 2 3 5\n"
        " 6 7 5 2\n"
        "7 7 3 5");
    world.level->deal_.deal({0, 1, 4, 6});
    BoardManager& board = world.level->build_board();
    ASSERT_TRUE(world.settle());
    SoundTrace sounds;
    EventTrace events(world.game);
    // The secondary button's order on the triangle (2, 1), (2, 2), (3, 2).
    board.rotate({{2, 2}, {3, 2}, {2, 1}});
    ASSERT_TRUE(world.settle());
    EXPECT_EQ(events.text.substr(0, events.text.find("removed")), "rotated22 rotated32 rotated21 chain3@1 ");
    EXPECT_NE(events.text.find("chain3@2"), std::string::npos) << events.text;
    EXPECT_EQ(board.chain_count(), 2);
    EXPECT_EQ(world.level->stat().max_avalanche(), 2);
    // 5 a cell for the first chain, 5 + 2 for the second.
    EXPECT_EQ(world.game.stat().points(), 3 * 5 + 3 * 7);
    EXPECT_EQ(sounds.count("/board/chain_submit"), 2);
    // Each gap takes the flower straight above it, or the other upper one when that is
    // still moving; the top row is refilled from the generator.
    EXPECT_EQ(world.picture(),
              "6 0 1 0\n"
              " 1 4 1 2\n"
              "6 2 3 3\n");
}

TEST(BoardManager, FallsPreferTheCellStraightAboveAndFrozenFlowersStay) {
    struct Case {
        const char* name;
        const char* picture;
        CellIndex removed;
        const char* after;
    };
    const Case cases[] = {
        // An even row takes (c, r - 1); the odd row above it takes (c, r - 1) in turn, and
        // the top row is refilled.
        {"straight", "1 2 3\n 4 5 6\n7 0 1", {1, 2}, "1 0 3\n 4 2 6\n7 5 1\n"},
        // With that one iced, an even row takes (c - 1, r - 1).
        {"even row, ice above", "1 2 3\n 4 5I 6\n7 0 1", {1, 2}, "0 2 3\n 1 5I 6\n7 4 1\n"},
        // An odd row whose straight neighbour is iced takes (c + 1, r - 1).
        {"odd row, ice above", "1 2I 3\n 4 5 6\n7 0 1", {1, 1}, "1 2I 0\n 4 3 6\n7 0 1\n"},
        // Fairy-bound flowers never fall; the gap waits.
        {"fairy-bound above", "1f 2f 3\n 4 5 6\n7 0 1", {0, 1}, "1f 2f 3\n . 5 6\n7 0 1\n"},
        // Nothing falls from outside the board.
        {"absent above", "- - 3\n 4 5 6\n7 0 1", {0, 1}, "- - 3\n . 5 6\n7 0 1\n"},
        // A removed cell of the arrival mask is refilled in place.
        {"arrival point", "1 2 3\n 4 5a 6\n7 0 1", {1, 1}, "1 2 3\n 4 0 6\n7 0 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world(c.picture);
        world.level->deal_.deal({0});
        BoardManager& board = world.level->build_board();
        ASSERT_TRUE(world.settle());
        board.remove(c.removed, 2);
        ASSERT_TRUE(world.settle());
        EXPECT_EQ(world.picture(), c.after);
    }
}

// A flower may fall into a cell whose own flower is already falling out of it: the whole
// column above a gap moves at once, not one cell after another.
TEST(BoardManager, AColumnFallsInOnePass) {
    World world("1 2 3\n 4 5 6\n7 6 1\n 2 3 4");
    world.level->deal_.deal({0});
    BoardManager& board = world.level->build_board();
    ASSERT_TRUE(world.settle());
    board.remove({1, 3}, 2);
    int most = 0;
    for (int i = 0; i < 10; ++i) {
        world.step();
        most = std::max(most, board.falls_pending());
    }
    EXPECT_EQ(most, 3);
    ASSERT_TRUE(world.settle());
    EXPECT_EQ(world.picture(), "1 0 3\n 4 2 6\n7 5 1\n 2 6 4\n");
}

TEST(BoardManager, CrossingChainsAreMergedAndScoredOnce) {
    World world(
        "2 1 3 4\n"
        " 1 1 1 5\n"
        "6 7 1 2");
    world.level->deal_.deal({0, 3, 4, 6});
    EventTrace events(world.game);
    world.level->build_board();
    world.step();
    EXPECT_EQ(events.text, "chain5@1 ");
    EXPECT_EQ(world.board().chain_count(), 1);
    EXPECT_EQ(world.game.stat().points(), 5 * 15);
}

TEST(BoardManager, RemovalKinds) {
    struct Case {
        const char* name;
        bool hold_override;
        int kind;
        // Steps of 0.033 s until the cell is empty, and the flower's alpha after the first.
        int steps;
        float alpha_after_one;
    };
    const Case cases[] = {
        // 1 - 0.033 * 2.5 per step: 13 steps to reach 0.
        {"fade", false, 0, 13, 1.0f - 0.033f * 2.5f},
        {"at once", false, 2, 1, 1.0f},
        // The level's override holds the flower 0.2 s unchanged, whatever was asked.
        {"held by the level", true, 0, 7, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world("- - 3\n 4 5 6");
        world.level->hold_removals_ = c.hold_override;
        BoardManager& board = world.level->build_board();
        board.remove({0, 1}, c.kind);
        EXPECT_EQ(board.removals_pending(), 1);
        int steps = 0;
        while (world.level->cells().at(0, 1).type() != cell_empty && steps < 100) {
            world.step();
            if (++steps == 1 && c.steps > 1) {
                EXPECT_FLOAT_EQ(board.views().at(0, 1).alpha(), c.alpha_after_one);
            }
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(board.removals_pending(), 0);
        EXPECT_EQ(board.views().at(0, 1).alpha(), 1.0f);
    }
}

TEST(BoardManager, ACombIsTakenBeforeAChainThroughItsFlowers) {
    World world(
        "1 1 1 2\n"
        " 1 3 4 5",
        1);
    world.level->deal_.deal({0, 6});
    auto comb = std::make_shared<SmallComb>(static_cast<CellType>(1), world.game.holder());
    world.level->combs_manager().add(comb);
    EventTrace events(world.game);
    SoundTrace sounds;
    world.level->build_board();
    world.step();
    // The comb is the downward triangle (0, 0), (1, 0), (0, 1); the row of three shares two of
    // its flowers and is not scored now.
    EXPECT_EQ(events.text, "comb3 ");
    EXPECT_EQ(sounds.count("/board/comb_submit"), 1);
    EXPECT_EQ(world.game.stat().points(), 3 * 30);
    EXPECT_EQ(world.level->stat().combs(), 1);
    EXPECT_EQ(world.level->combs_manager().budget(), 0);
    // Comb flowers go at once.
    world.step();
    EXPECT_EQ(events.text, "comb3 removed00 removed01 removed10 ");
}

TEST(BoardManager, AnArrivingFlowerIsDrawnAgainWhileItWouldCompleteAChain) {
    struct Case {
        const char* name;
        std::vector<int> deal;
        int dealt;
        const char* picture;
    };
    const Case cases[] = {
        {"third draw fits", {7, 7, 1}, 3, "7 7 1\n 1 2 3\n"},
        // After 20 draws again the flower stays, chain or not.
        {"never fits", {7}, 21, "7 7 7\n 1 2 3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world("7 7 .\n 1 2 3");
        world.level->deal_.deal(c.deal);
        world.level->build_board();
        EXPECT_EQ(world.level->deal_.dealt(), c.dealt);
        EXPECT_EQ(world.picture(), c.picture);
        EXPECT_EQ(world.board().arrivals_pending(), 1);
    }
}

TEST(BoardManager, ScoredCellsShowTheirPointsAsRisingTextsForASecond) {
    World world("1 1 1 2\n 3 4 5 6");
    world.level->deal_.deal({0, 7});
    BoardManager& board = world.level->build_board();
    EXPECT_FALSE(board.has_float_points());
    world.step();  // the chain is scored
    EXPECT_FALSE(board.has_float_points());
    world.step();  // its texts appear in the next step, one per cell
    EXPECT_TRUE(board.has_float_points());
    EXPECT_EQ(board.float_points_controller()->text_count(), 3u);
    // They rise from the next step on for a second, and go on the step after.
    for (int i = 0; i < 31; ++i) world.step();
    EXPECT_TRUE(board.has_float_points());
    world.step();
    EXPECT_FALSE(board.has_float_points());
}

TEST(BoardManager, AGoneBoardLeavesItsAnimationsUnrunInTheLevelsList) {
    World world("1 2 3\n 4 5 6\n1 2 3");
    world.level->deal_.deal({7});
    BoardManager& board = world.level->build_board();
    board.remove({1, 1}, 0);
    board.rotate({{0, 0}, {1, 0}, {0, 1}});
    ASSERT_GT(world.level->controllers().size(), 2u);
    world.step();
    world.level->destroy_board();
    world.level->controllers().update(World::kStep);
    EXPECT_TRUE(world.level->controllers().empty());
}
