/*
 * Checks how a level reacts to its board, driving it through a small test world built from a text
 * picture of cells. Some tests step the game and read back a trace or a line the level wrote down.
 * Others skip real moves and send the rotation or removal news straight to the game's listeners,
 * then look at ages, states and the dead count. The last ones write the level to bytes in memory
 * and read them into a remade level, first intact, then damaged. Settings changed in the
 * description take effect only through a remake, so references to the level are taken after it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/board/ButterflyManager.h"
#include "game/board/CombsManager.h"
#include "game/board/SmallComb.h"
#include "game/controls/BuyerRecord.h"
#include "game/support/test_level.h"
#include "framework/plinth/Control.h"
#include "game/memory_streams.h"
#include "game/support/sound_trace.h"
#include "platform/system/crand.h"

using namespace zelvo::kandrel;
using kandrel::test::TestLevel;
using kandrel::test::World;

TEST(Level, HearsTheBoardAfterTheStatisticsAndItsManagers) {
    platform::CSrand(11);
    World world("1 1 1 2\n 3 4 5 6", 0, 1);
    // Read before the step, since the step itself takes one off and the expected text is built
    // from the value less one.
    const int countdown = world.level->butterflies().countdown();
    world.level->build_board();
    world.step();
    // The chain was scored and counted down before the level heard of it.
    EXPECT_EQ(world.level->heard_, "15 " + std::to_string(countdown - 1) + " 0");

    // Kind 2 stands in a triangle at (0, 0), (1, 0) and (0, 1) with no three in a row, so the 90
    // points can only come from the comb added below.
    World combs("2 2 3\n 2 4 5", 2);
    combs.level->combs_manager().add(
        std::make_shared<SmallComb>(static_cast<CellType>(2), combs.game.holder()));
    combs.level->build_board();
    combs.step();
    EXPECT_EQ(combs.level->heard_.substr(0, 3), "90 ");
    // The last number is 1 here and 0 after the plain chain above: it tells the comb from the
    // chain.
    EXPECT_EQ(combs.level->heard_.substr(combs.level->heard_.size() - 2), " 1");
}

TEST(Level, ArrivalMaskFromTheBoardMap) {
    // The expected mask is indexed by column, then row. Column 2 reads 3, empty, 6a from the top:
    // true because it is the top row, false, then true for the arrival point.
    World world("1a - 3\n 4 5a -\n- 7 6a");
    // The top row is fed wherever the board is; lower rows only at arrival points.
    const Level::ArrivalMask expected{{true, false, false}, {false, true, false}, {true, false, true}};
    EXPECT_EQ(world.level->arrival_mask(), expected);
    // One past the last column and one before the first: an index off the board is answered with
    // false.
    EXPECT_FALSE(world.level->arrival_allowed({3, 0}));
    EXPECT_FALSE(world.level->arrival_allowed({-1, 0}));
}

namespace {

using kandrel::test::MemoryIn;
using kandrel::test::MemoryOut;
using kandrel::test::SoundTrace;

// Appends its name to the level's trace each step.
class TraceController : public Controller {
public:
    // Keeps only a pointer, so the string must outlive the controller.
    explicit TraceController(std::string& trace) : trace_(&trace) {}
    void update(float) override { *trace_ += "controller "; }

private:
    std::string* trace_;
};

// Tells the game's listeners that the board turned this cell, as a move does.
void Turn(World& world, CellIndex cell) { world.game.listeners().on_cell_rotated(world.board(), cell); }

}  // namespace

TEST(Level, GameStepRunsEndCallbackThenAnimationsThenBoardThenKindStep) {
    platform::CSrand(3);
    World world("1 1 1 2\n 3 4 5 6");
    TestLevel& level = *world.level;
    level.build_board();
    level.controllers().add(std::make_shared<TraceController>(level.trace_));
    zelvo::plinth::Control root;
    // Keeps the end effect running for one step, so the first tick must hold the callback back and
    // the second must run it.
    level.end_effect_steps_ = 1;
    level.finish(
        root, [&] { level.trace_ += "callback "; }, false);

    world.game.tick(0.01f);
    // The end effect still runs: no callback yet; the board's chain is found after the animations.
    EXPECT_EQ(level.trace_, "end-effect controller chain tick ");
    level.trace_.clear();
    world.game.tick(0.01f);
    EXPECT_EQ(level.trace_, "end-effect callback controller tick ");
    level.trace_.clear();
    world.game.tick(0.01f);
    EXPECT_EQ(level.trace_, "controller tick ") << "the callback runs once";

    level.trace_.clear();
    // Under the tutorial pause a tick reaches none of the traced parts, so the trace stays empty.
    world.game.set_tutorial_pause(true);
    world.game.tick(0.01f);
    EXPECT_EQ(level.trace_, "");
}

TEST(Level, AgeingTurnsFlowersIllThenDead) {
    SoundTrace sounds;
    World world("0 1 2\n g 3d 4");
    world.description.turns_to_ill = 2;
    world.remake();
    // Taken after the remake, which puts a new level in place with the changed limit.
    TestLevel& level = *world.level;
    level.build_board();
    CellGrid& cells = level.cells();
    // One turn short of the limit of 2, so the next turn is the one that brings the illness.
    cells.at(0, 0).set_age(1);

    Turn(world, {0, 0});  // age 2: ill
    EXPECT_EQ(cells.at(0, 0).state(), state_ill);
    EXPECT_EQ(sounds.keys, "/board/ill ");
    // The picture's own dead flower at (1, 1) is not in this count, which follows deaths brought
    // by turns.
    EXPECT_EQ(level.dead_count(), 0);
    Turn(world, {0, 0});  // age 3, still at least turns_to_ill: dead
    EXPECT_EQ(cells.at(0, 0).state(), state_dead);
    EXPECT_EQ(level.dead_count(), 1);
    EXPECT_EQ(cells.at(0, 0).age(), 3);
    Turn(world, {0, 0});
    EXPECT_EQ(cells.at(0, 0).age(), 3) << "a dead flower keeps its age";

    // Grass at (0, 1) and the flower already dead at (1, 1): neither ages, and the dead one is not
    // counted a second time.
    Turn(world, {0, 1});
    Turn(world, {1, 1});
    EXPECT_EQ(cells.at(0, 1).age(), 0) << "grass keeps its age";
    EXPECT_EQ(cells.at(1, 1).age(), 0);
    EXPECT_EQ(level.dead_count(), 1);

    Turn(world, {1, 0});  // age 1 of 2: still normal
    EXPECT_EQ(cells.at(1, 0).state(), state_normal);
}

TEST(Level, RotationsLowerTurnsToIllDownToOne) {
    World world("0 1 2\n 3 4 5");
    world.description.turns_to_ill = 2;
    world.description.dec_turns = 3;
    world.remake();
    world.level->build_board();
    // With dec_turns at 3 the third turned cell lowers the limit from 2 to 1. The sixth would take
    // it to 0, but it stops at 1.
    const int expected[] = {2, 2, 1, 1, 1, 1, 1};
    for (int turn = 0; turn < 7; ++turn) {
        Turn(world, {turn % 3, 1});
        EXPECT_EQ(world.level->turns_to_ill(), expected[turn]) << "after " << turn + 1 << " turned cells";
    }
}

TEST(Level, RemovingADeadFlowerLowersTheDeadCount) {
    World world("1 1d 2\n 3 4 5");
    // Set by hand to match the dead flower in the picture, which building the board does not
    // count.
    world.level->set_dead_count(1);
    world.level->build_board();
    world.game.listeners().on_cell_removed(world.board(), {0, 0});
    EXPECT_EQ(world.level->dead_count(), 1) << "a living flower leaves no count";
    world.game.listeners().on_cell_removed(world.board(), {1, 0});
    EXPECT_EQ(world.level->dead_count(), 0);
}

namespace {

std::string RecordOf(Level& level) {
    MemoryOut out;
    level.write(out.out);
    return out.bytes();
}

}  // namespace

TEST(Level, SavedRecordReadsBackEqual) {
    World world("0 1i 2\n 3d 4 5", 2, 1);
    world.description.turns_to_ill = 4;
    world.description.dec_turns = 2;
    world.remake();
    world.level->build_board();
    world.level->set_dead_count(1);
    // The ill flower starts at the limit of 4, so the turn below takes it to 5 and it dies,
    // raising the count from 1 to 2.
    world.level->cells().at(1, 0).set_age(4);
    Turn(world, {1, 0});  // the ill flower dies; one rotation counted
    world.level->stat().add_points(30);
    const std::string saved = RecordOf(*world.level);

    // A fresh level, so the values checked below can only have come from the record.
    world.remake();
    MemoryIn in(saved);
    world.level->read(in.in);
    ASSERT_TRUE(in.in.good());
    EXPECT_EQ(world.level->dead_count(), 2);
    EXPECT_EQ(world.level->stat().points(), 30);
    EXPECT_EQ(world.picture(), "0 1d 2\n 3d 4 5\n");
    EXPECT_EQ(world.level->saved_buyers(), nullptr);
    // Comparing the rewritten bytes also covers what the record holds beyond the values checked
    // one by one above.
    EXPECT_EQ(RecordOf(*world.level), saved);
}

TEST(Level, DamagedSavedRecordsFailTheStream) {
    World world("0 1 2\n 3 4 5");
    const std::string saved = RecordOf(*world.level);
    ASSERT_EQ(saved.back(), '\0');  // no buyers
    // The last byte says whether buyers follow. Without it the cases can append '\1' and a buyers'
    // section of their own.
    const std::string body = saved.substr(0, saved.size() - 1);
    const auto buyer = [](const std::string& picture, int coins) {
        BuyerRecord record;
        record.picture_key = picture;
        record.coins = coins;
        MemoryOut out;
        record.write(out.out);
        return out.bytes();
    };
    // Four columns against the three of the level that reads the record.
    World other("0 1 2 3\n 3 4 5 6");
    World many_dead("0 1 2\n 3 4 5");
    // The board has 3 x 2 = 6 cells, so 7 is the first count that cannot be true.
    many_dead.level->set_dead_count(7);
    struct Case {
        const char* what;
        std::string bytes;
        bool good;
        // How many buyers the level holds after reading, even when the stream failed: a buyer
        // whose record is refused still counts as 1, while a refused count leaves 0.
        size_t buyers;
    };
    // A plain count comes straight after the flag, as in {1} and {4}; in {-2, 2} the negative word
    // comes first and the real count of 2 follows it.
    const Case cases[] = {
        {"two buyers after the count escape",
         body + '\1' + kandrel::test::Words({-2, 2}) + buyer("root/buyers/buyer_0", 0) + buyer("", 0), true,
         2},
        {"more buyers than places", body + '\1' + kandrel::test::Words({4}), false, 0},
        {"a picture key from outside the skin", body + '\1' + kandrel::test::Words({1}) + buyer("../x", 0),
         false, 1},
        {"a negative coin count", body + '\1' + kandrel::test::Words({1}) + buyer("root/buyers/buyer_2", -5),
         false, 1},
        {"a record cut short", saved.substr(0, saved.size() / 2), false, 0},
        {"a board of another size", RecordOf(*other.level), false, 0},
        {"more dead flowers than cells", RecordOf(*many_dead.level), false, 0},
    };
    for (const Case& c : cases) {
        // Each case reads into a new level, so buyers left by the case before cannot be mistaken
        // for its own.
        world.remake();
        MemoryIn in(c.bytes);
        world.level->read(in.in);
        EXPECT_EQ(in.in.good(), c.good) << c.what;
        // No list at all counts as no buyers.
        const size_t buyers = world.level->saved_buyers() ? world.level->saved_buyers()->size() : 0;
        EXPECT_EQ(buyers, c.buyers) << c.what;
    }
}
