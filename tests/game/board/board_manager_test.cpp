#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/board/BoardManager.h"
#include "game/board/GameSound.h"
#include "game/support/test_level.h"

using namespace zelvo::kandrel;
using kandrel::test::World;

namespace {

// Every sound played while it lives, as "key key ...".
struct SoundTrace {
    SoundTrace() {
        set_sound_observer([this](const std::string& key) { keys += key + " "; });
    }
    ~SoundTrace() { set_sound_observer(nullptr); }
    int count(const std::string& key) const {
        int n = 0;
        for (size_t at = keys.find(key + " "); at != std::string::npos; at = keys.find(key + " ", at + 1)) ++n;
        return n;
    }
    std::string keys;
};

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
