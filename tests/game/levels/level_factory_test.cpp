// The level factory over the program's levels file, and the level in progress inside the saved
// game.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/app/DataPaths.h"
#include "game/error_of.h"
#include "game/levels/ClearWebLevel.h"
#include "game/levels/ClearWeedLevel.h"
#include "game/levels/FairyLevel.h"
#include "game/levels/GatherFlowersLevel.h"
#include "game/levels/LevelFactory.h"
#include "game/levels/LevelKinds.h"
#include "game/levels/PuzzleLevel.h"
#include "game/levels/SurvivalLevel.h"
#include "game/memory_streams.h"
#include "game/session/Game.h"
#include "level_skin.h"
#include "platform/system/crand.h"
#include "support/test_env.h"
#include "zelvo/path.h"

using namespace zelvo::kandrel;
using kandrel::test::ErrorOf;
using kandrel::test::MemoryIn;
using kandrel::test::MemoryOut;
using kandrel::test::Words;

namespace {

// The program's levels file for one test, removed afterwards: other tests read the absent one.
class LevelFactory : public ::testing::Test {
protected:
    // The fixture's members are built before this runs, so the game already exists when the levels
    // file is written. Its levels are still found because the tests ask for them later.
    void SetUp() override {
        // A fixed seed keeps the C generator's draws the same from run to run.
        platform::CSrand(5);
        zelvo::make_directories(levels_xml_path());
        // A level's place in the meadow is the index the tests use: 0 clear_web, 1 clear_weed, 2
        // survival, 3 Clear_Web, 4 tennis, 5 gather_flowers, 6 fairy, 7 puzzle. Inserting an entry
        // shifts the later ones and breaks those numbers.
        kandrel::test::WriteFileBytes(
            levels_xml_path(),
            "<?xml version=\"1.0\"?>\n<root>\n"
            "<boards><small width=\"3\" height=\"2\" cells=\"1,1,1,1,1,1\" position=\"100 50\" "
            "dimensions=\"400 300\"/></boards>\n"
            "<puzzle_maps><picture width=\"3\" height=\"2\" cells=\"1,2,3,4,5,1\"/></puzzle_maps>\n"
            "<adventure board=\"small\" flowers_count=\"8\" flowers_set=\"test\" skin_size_set=\"test_size\" "
            "percent=\"1\" dead_limit=\"3\" turns_to_ill=\"6\">\n"
            " <meadow mode=\"puzzle\">\n"
            "  <l mode=\"clear_web\"/><l mode=\"clear_weed\" percent=\"0.5\"/><l mode=\"survival\"/>"
            "<l mode=\"Clear_Web\"/><l mode=\"tennis\"/>"
            "<l mode=\"gather_flowers\" count=\"3\"/><l mode=\"fairy\"/><l mode=\"puzzle\" "
            "puzzle_map=\"picture\"/>\n"
            " </meadow>\n"
            "</adventure>\n</root>\n");
    }
    // GoogleTest calls this after a failed ASSERT too, so the file does not reach the next test.
    // The game and the skin are still alive at this point.
    void TearDown() override { zelvo::delete_file(levels_xml_path()); }

    // Declared before the game, so it is built first and destroyed last.
    kandrel::test::LevelSkin skin;
    // The first two names match the root and adventure elements of the levels file.
    Game game{"root", "adventure", nullptr, level_kinds()};
};

}  // namespace

TEST_F(LevelFactory, CreatesTheKindItsModeNames) {
    std::unique_ptr<Level> web = create_level(game, "meadow", 0);
    ASSERT_NE(dynamic_cast<ClearWebLevel*>(web.get()), nullptr);
    EXPECT_EQ(web->location_name(), "meadow");
    EXPECT_EQ(web->index(), 0);
    // The 3 comes from dead_limit on the adventure element, as the level's own element sets none.
    EXPECT_EQ(web->dead_limit(), 3);
    // The factory leaves the board empty.
    EXPECT_EQ(static_cast<ClearWebLevel*>(web.get())->remaining(), -1);
    web.reset();

    std::unique_ptr<Level> weed = create_level(game, "meadow", 1);
    ASSERT_NE(dynamic_cast<ClearWeedLevel*>(weed.get()), nullptr);
    EXPECT_EQ(weed->index(), 1);
    weed.reset();

    // The temporary level lives to the end of the statement, so the cast pointer is good for this
    // comparison but could not be kept.
    EXPECT_NE(dynamic_cast<GatherFlowersLevel*>(create_level(game, "meadow", 5).get()), nullptr);
    EXPECT_NE(dynamic_cast<FairyLevel*>(create_level(game, "meadow", 6).get()), nullptr);
    EXPECT_NE(dynamic_cast<PuzzleLevel*>(create_level(game, "meadow", 7).get()), nullptr);
    EXPECT_NE(dynamic_cast<SurvivalLevel*>(create_level(game, "meadow", 2).get()), nullptr);
}

// An unmatched mode or an index past the end gives null quietly, while a negative index or an
// unknown location raises an error.
TEST_F(LevelFactory, EdgeCases) {
    struct Case {
        const char* location;
        int32_t index;
        const char* error;
    };
    const Case cases[] = {
        {"meadow", 3, "no error"},  // modes compare exactly
        {"meadow", 4, "no error"},
        {"meadow", 8, "no error"},  // past the levels: null without an error
        {"meadow", -1, "Level not exist"},
        {"lake", 0, "Location not exist"},
    };
    for (const Case& c : cases) {
        // Starts null, so a call that throws before assigning leaves it null and one check serves
        // both outcomes.
        std::unique_ptr<Level> level;
        EXPECT_EQ(ErrorOf([&] { level = create_level(game, c.location, c.index); }), c.error)
            << c.location << " " << c.index;
        EXPECT_EQ(level, nullptr) << c.location << " " << c.index;
    }
}

TEST_F(LevelFactory, TheGameStartsALevelWithItsBoardOrGoesOnWithout) {
    ASSERT_TRUE(game.start_level("meadow", 0));
    auto* web = dynamic_cast<ClearWebLevel*>(game.level());
    ASSERT_NE(web, nullptr);
    // Every cell carries web: the share is 1.
    EXPECT_EQ(web->total(), 6);
    // The board is 3 x 2, and no web has been cleared yet.
    EXPECT_EQ(web->remaining(), 6);
    // A failed start also gives up the level that was running, so web must not be used from here
    // on.
    EXPECT_FALSE(game.start_level("lake", 0));
    EXPECT_EQ(game.level(), nullptr);
    EXPECT_FALSE(game.start_level("meadow", 3));
}

TEST_F(LevelFactory, TheCurrentLevelReadsBackAsItWasWritten) {
    ASSERT_TRUE(game.start_level("meadow", 1));
    MemoryOut saved;
    write_current_level(saved.out, game.level());
    MemoryOut own;
    game.level()->write(own.out);
    // The layout is a zero word, a byte 1 for a level present, the location's length and letters,
    // the index, then the level's own record.
    EXPECT_EQ(saved.bytes(), Words({0}) + '\1' + Words({6}) + "meadow" + Words({1}) + own.bytes());

    Game other("root", "adventure", nullptr, level_kinds());
    MemoryIn in(saved.bytes());
    std::unique_ptr<Level> level = read_current_level(in.in, other);
    ASSERT_TRUE(in.in.good());
    ASSERT_NE(dynamic_cast<ClearWeedLevel*>(level.get()), nullptr);
    EXPECT_EQ(static_cast<ClearWeedLevel*>(level.get())->remaining(),
              static_cast<ClearWeedLevel*>(game.level())->remaining());
    // Writing the restored level again catches state that remaining() does not show.
    MemoryOut again;
    write_current_level(again.out, level.get());
    EXPECT_EQ(again.bytes(), saved.bytes());

    MemoryOut none;
    write_current_level(none.out, nullptr);
    // The zero byte is built by count, since a plain literal of it would convert to an empty
    // string.
    EXPECT_EQ(none.bytes(), Words({0}) + std::string(1, '\0'));
    MemoryIn empty(none.bytes());
    EXPECT_EQ(read_current_level(empty.in, other), nullptr);
    // Null is also the result for a misfit record, so the stream's state is what tells an absent
    // level from a failure.
    EXPECT_TRUE(empty.in.good());
}

TEST_F(LevelFactory, ASavedLevelTodaysFileLacksIsDroppedAndAMisfitRecordFails) {
    ASSERT_TRUE(game.start_level("meadow", 0));
    MemoryOut own;
    game.level()->write(own.out);
    // Puts a record behind a header of the test's choosing, so the location and index can disagree
    // with the level that wrote it.
    const auto saved = [&](const std::string& location, int32_t index, const std::string& record) {
        return Words({0}) + '\1' + Words({static_cast<int32_t>(location.size())}) + location +
               Words({index}) + record;
    };
    struct Case {
        const char* what;
        std::string bytes;
        // The stream's state expected after the read: true when the level is merely dropped, false
        // when its record does not fit.
        bool good;
    };
    const Case cases[] = {
        {"a location that is gone", saved("lake", 0, own.bytes()), true},
        {"an index past the location", saved("meadow", 9, own.bytes()), true},
        {"a kind this game does not build", saved("meadow", 4, own.bytes()), true},
        {"another kind's record", saved("meadow", 1, own.bytes().substr(0, own.bytes().size() / 2)), false},
        {"a record cut short", saved("meadow", 0, own.bytes().substr(0, 40)), false},
    };
    for (const Case& c : cases) {
        Game other("root", "adventure", nullptr, level_kinds());
        MemoryIn in(c.bytes);
        EXPECT_EQ(read_current_level(in.in, other), nullptr) << c.what;
        EXPECT_EQ(in.in.good(), c.good) << c.what;
    }
}
