/*
 * Feeds events by hand into a dispatcher and checks who hears them and in what order. The
 * recorders of a test append to one shared string, so the trace shows the order between listeners
 * as well as the calls each one got. Flags let a recorder change the board or leave from inside
 * its callback, which tests what the dispatcher does when its state changes midway.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/board/BoardManager.h"
#include "game/board/CellGrid.h"
#include "game/board/GameEvents.h"
#include "game/support/test_level.h"
#include "support/board_picture.h"

using namespace zelvo::kandrel;
using kandrel::test::GridFromPicture;

namespace {

// A board manager over a picture's grid.
struct GridBoard {
    explicit GridBoard(const char* picture) : world(picture) { world.level->build_board(); }
    operator BoardManager&() { return world.board(); }
    kandrel::test::World world;
};

// Column first, then row, with nothing between them: {1, 0} becomes "10". This reads clearly only
// while both are single digits, as on these small boards.
std::string Name(const CellIndex& c) { return std::to_string(c.col) + std::to_string(c.row); }

// Writes every event into a shared trace; ages the rotated flower like the level does.
class Recorder : public GameEventsListener {
public:
    // The trace is kept by reference, so the string must be declared before the recorder and
    // outlive it.
    Recorder(std::string name, std::string& trace) : name_(std::move(name)), trace_(trace) {}
    void on_cell_rotated(BoardManager& board, const CellIndex& c) override {
        trace_ += name_ + ":rotated" + Name(c) + " ";
        // Changes the cell while the rotation is still being announced, so listeners later in the
        // order see it dead already.
        if (kill_on_rotate) board.cells().at(c).set_state(state_dead);
        if (leave_on_rotate) events->remove_listener(this);
    }
    void on_chain(BoardManager&, const CellSet& chain) override {
        trace_ += name_ + ":chain" + std::to_string(chain.size()) + " ";
    }
    void on_cell_removed(BoardManager&, const CellIndex& c) override {
        trace_ += name_ + ":removed" + Name(c) + " ";
    }
    void on_cell_died(BoardManager&, const CellIndex& c) override {
        trace_ += name_ + ":died" + Name(c) + " ";
    }
    void on_comb(BoardManager&, const std::shared_ptr<Comb>&, const CellList& cells) override {
        trace_ += name_ + ":comb" + std::to_string(cells.size()) + " ";
    }
    void on_butterfly_placed(BoardManager&, const CellIndex& c) override {
        trace_ += name_ + ":butterfly" + Name(c) + " ";
    }
    bool kill_on_rotate = false;
    bool leave_on_rotate = false;
    // Not owned. It must be set before leave_on_rotate is turned on, because the callback then
    // uses it unchecked.
    GameEvents* events = nullptr;

private:
    std::string name_;
    std::string& trace_;
};

}  // namespace

TEST(GameEvents, ListenersInTheOrderOfTheirLastJoining) {
    GridBoard board("1 2");
    std::string trace;
    Recorder a("a", trace), b("b", trace);
    GameEvents events;
    events.add_listener(&a);
    events.add_listener(&b);
    // Joining again moves a listener to the end instead of adding it twice: the size stays 2 and b
    // now comes before a.
    events.add_listener(&a);
    EXPECT_EQ(events.size(), 2u);
    events.on_chain(board, CellSet{{0, 0}, {1, 0}});
    events.on_cell_removed(board, {1, 0});
    events.on_comb(board, nullptr, CellList{{0, 0}});
    events.on_butterfly_placed(board, {0, 0});
    EXPECT_EQ(trace,
              "b:chain2 a:chain2 b:removed10 a:removed10 b:comb1 a:comb1 b:butterfly00 a:butterfly00 ");
    events.remove_listener(&b);
    trace.clear();
    events.on_cell_died(board, {0, 0});
    EXPECT_EQ(trace, "a:died00 ");
}

TEST(GameEvents, ARotationThatKillsAFlowerAnnouncesItsDeath) {
    GridBoard board("1 2d 3");
    std::string trace;
    Recorder a("a", trace), b("b", trace);
    a.kill_on_rotate = true;
    GameEvents events;
    events.add_listener(&a);
    events.add_listener(&b);
    // The death is announced in a second round: b still hears of the rotation before a hears that
    // the flower died.
    events.on_cell_rotated(board, {0, 0});  // alive, dies
    // The recorder sets this cell dead too, but it was dead before the call, so no died event
    // follows.
    events.on_cell_rotated(board, {1, 0});  // was dead already
    EXPECT_EQ(trace, "a:rotated00 b:rotated00 a:died00 b:died00 a:rotated10 b:rotated10 ");
}

TEST(GameEvents, NoListenersAndAListenerLeavingDuringADispatch) {
    GridBoard board("1");
    GameEvents events;
    EXPECT_NO_THROW(events.on_cell_rotated(board, {0, 0}));
    std::string trace;
    Recorder a("a", trace), b("b", trace), c("c", trace);
    a.events = b.events = &events;
    a.leave_on_rotate = true;
    events.add_listener(&a);
    events.add_listener(&b);
    events.add_listener(&c);
    // a leaves inside its own callback, yet b and c are still reached in this round; the next
    // round skips a alone.
    events.on_cell_rotated(board, {0, 0});
    events.on_cell_rotated(board, {0, 0});
    EXPECT_EQ(trace, "a:rotated00 b:rotated00 c:rotated00 b:rotated00 c:rotated00 ");
}
