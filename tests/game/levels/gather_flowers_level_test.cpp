#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "game/board/CutBonus.h"
#include "game/controls/BoardControl.h"
#include "game/controls/DeadLimitControl.h"
#include "game/controls/GatheredFlowersControl.h"
#include "game/levels/GatherFlowersLevel.h"
#include "game/memory_streams.h"
#include "game/session/GameStat.h"
#include "game/support/sound_trace.h"
#include "kinds_scene.h"
#include "platform/system/crand.h"

using namespace zelvo::kandrel;
using kandrel::test::KindScene;
using kandrel::test::ScriptedKinds;

namespace {

// Kinds 0 and 1 are wanted. Turning (3,0) (2,0) (2,1) brings a third 0 into the top row;
// turning (2,1) (2,2) (3,2) afterwards brings a third 1 into the bottom row. New flowers are
// 5, 6 and 7 in turn, which make no chain here.
constexpr const char* kBoard =
    "0 0 1 0\n"
    " 2 3 4 1\n"
    "1 1 5 3\n";

std::shared_ptr<ScriptedKinds> WantedZeroAndOne() {
    return std::make_shared<ScriptedKinds>(std::vector<int>{0, 1}, std::vector<int>{5, 6, 7});
}

using GatherScene = KindScene<GatherFlowersLevel>;

}  // namespace

TEST(GatherFlowersLevel, PlayedUntilEveryKindIsGathered) {
    kandrel::test::SoundTrace sounds;
    GatherScene scene(kBoard);
    scene.description.count = 3;
    GatherFlowersLevel& level = scene.start(WantedZeroAndOne());
    const GatheredFlowersControl& control = *level.control();
    EXPECT_EQ(level.gathered(), (std::map<CellType, int32_t>{{CellType(0), 0}, {CellType(1), 0}}));
    EXPECT_EQ(control.count(CellType(0)), 0);
    EXPECT_FALSE(level.is_complete());

    scene.turn({{3, 0}, {2, 0}, {2, 1}});
    // The chained flowers are held, then fly: the count rises only when they land.
    ASSERT_TRUE(
        scene.run_until([&] { return sounds.keys.find("/board/gather_flowers ") != std::string::npos; }));
    EXPECT_EQ(control.count(CellType(0)), 0);
    EXPECT_GT(scene.game.stat().points(), 3) << "wanted flowers score in full";
    ASSERT_TRUE(scene.settle());
    EXPECT_EQ(scene.picture(),
              "5 6 7 4\n"
              " 2 3 1 1\n"
              "1 1 5 3\n");
    EXPECT_EQ(level.gathered().at(CellType(0)), 3);
    EXPECT_TRUE(control.is_done_type(CellType(0)));
    EXPECT_EQ(control.count(CellType(1)), 0);
    EXPECT_FALSE(level.is_complete());

    scene.turn({{2, 1}, {2, 2}, {3, 2}});
    ASSERT_TRUE(scene.settle());
    EXPECT_EQ(level.gathered(), (std::map<CellType, int32_t>{{CellType(0), 3}, {CellType(1), 3}}));
    EXPECT_TRUE(level.is_complete());
    EXPECT_EQ(level.stat().turns(), 2);

    // The end: the big burst runs, then the callback.
    bool ended = false;
    level.finish(
        scene.root, [&] { ended = true; }, false);
    EXPECT_NE(sounds.keys.find("/board/gather_flowers_level_complete"), std::string::npos);
    scene.step();
    EXPECT_FALSE(ended);
    EXPECT_TRUE(scene.run_until([&] { return ended; }, 20.0f));
}

TEST(GatherFlowersLevel, PlayedUntilTooManyFlowersDie) {
    // Every turned flower ages; the second turn of the same three kills them.
    GatherScene scene(kBoard);
    scene.description.turns_to_ill = 1;
    scene.description.dead_limit = 2;
    GatherFlowersLevel& level = scene.start(WantedZeroAndOne());
    scene.turn({{0, 0}, {1, 0}, {0, 1}});
    ASSERT_TRUE(scene.settle());
    EXPECT_EQ(scene.picture(),
              "2i 0i 1 0\n"
              " 0i 3 4 1\n"
              "1 1 5 3\n");
    EXPECT_FALSE(level.is_failed());
    scene.turn({{0, 0}, {1, 0}, {0, 1}});
    ASSERT_TRUE(scene.settle());
    EXPECT_EQ(level.dead_count(), 3);
    EXPECT_TRUE(level.is_failed());
    EXPECT_FALSE(level.is_complete());
    EXPECT_EQ(level.gathered().at(CellType(0)), 0);

    // A failed level has no end effect of its own.
    bool ended = false;
    level.finish(
        scene.root, [&] { ended = true; }, true);
    scene.step();
    EXPECT_TRUE(ended);
}

TEST(GatherFlowersLevel, EveryFlowerOfAChainFliesEvenPastTheTarget) {
    // Two missing to the target and three chained: the second arrival completes the kind, the
    // third is counted all the same.
    GatherScene scene(kBoard);
    scene.description.count = 2;
    GatherFlowersLevel& level = scene.start(WantedZeroAndOne());
    scene.turn({{3, 0}, {2, 0}, {2, 1}});
    ASSERT_TRUE(scene.settle());
    EXPECT_EQ(level.gathered().at(CellType(0)), 3);
    EXPECT_TRUE(level.control()->is_done_type(CellType(0)));
    EXPECT_FALSE(level.control()->is_done_type(CellType(1)));
}

TEST(GatherFlowersLevel, WithTargetZeroTheLevelIsCompleteAtOnceAndNothingFlies) {
    kandrel::test::SoundTrace sounds;
    GatherScene scene(kBoard);
    scene.description.count = 0;
    GatherFlowersLevel& level = scene.start(WantedZeroAndOne());
    EXPECT_TRUE(level.is_complete());
    scene.turn({{3, 0}, {2, 0}, {2, 1}});
    ASSERT_TRUE(scene.settle());
    EXPECT_EQ(sounds.keys.find("/board/gather_flowers "), std::string::npos);
    EXPECT_EQ(level.gathered().at(CellType(0)), 0);
    // A done kind scores flat points: one per chained flower.
    EXPECT_EQ(scene.game.stat().points(), 3);
}

TEST(GatherFlowersLevel, SavedLevelKeepsTheCountsReached) {
    GatherScene scene(kBoard);
    scene.description.count = 3;
    GatherFlowersLevel& level = scene.start(WantedZeroAndOne());
    scene.turn({{3, 0}, {2, 0}, {2, 1}});
    ASSERT_TRUE(scene.settle());
    kandrel::test::MemoryOut saved;
    level.write(saved.out);
    ASSERT_TRUE(saved.out.good());

    // After the base's record: the counts by kind, then the generator's record.
    GatherFlowersLevel plain(scene.game, scene.description);
    const std::string counts = kandrel::test::Words({2, 0, 3, 1, 0});
    const std::string bytes = saved.bytes();
    EXPECT_NE(bytes.find(counts), std::string::npos);

    kandrel::test::MemoryIn in(bytes);
    plain.read(in.in);
    ASSERT_TRUE(in.in.good());
    EXPECT_EQ(plain.gathered(), level.gathered());
    EXPECT_EQ(plain.cells().at(3, 1).type(), CellType(1));
    zelvo::plinth::Control root;
    plain.create_level_controls(root);
    EXPECT_TRUE(plain.control()->is_done_type(CellType(0)));
    EXPECT_EQ(plain.control()->count(CellType(1)), 0);
    // Kind 0 is done: kind 1 takes the first place.
    zelvo::plinth::Point centre;
    ASSERT_TRUE(plain.control()->slot_centre(CellType(1), centre));
    EXPECT_EQ(centre, (zelvo::plinth::Point{2, 5}));
    plain.destroy_level_controls();
}

TEST(GatherFlowersLevel, DamagedCountsFailTheRead) {
    GatherScene scene(kBoard);
    GatherFlowersLevel& level = scene.start(WantedZeroAndOne());
    kandrel::test::MemoryOut saved;
    level.write(saved.out);
    const std::string good = saved.bytes();
    const std::string counts = kandrel::test::Words({2, 0, 0, 1, 0});
    const size_t at = good.find(counts);
    ASSERT_NE(at, std::string::npos);
    const std::string damaged[] = {
        kandrel::test::Words({2, 8, 0, 1, 0}),   // no kind 8
        kandrel::test::Words({2, -1, 0, 1, 0}),  // nor -1
        kandrel::test::Words({2, 0, -3, 1, 0}),  // a negative count
        kandrel::test::Words({9, 0, 0, 1, 0}),   // more kinds than flowers
    };
    for (const std::string& words : damaged) {
        std::string bytes = good;
        bytes.replace(at, counts.size(), words);
        GatherFlowersLevel read(scene.game, scene.description);
        kandrel::test::MemoryIn in(bytes);
        read.read(in.in);
        EXPECT_FALSE(in.in.good());
        EXPECT_TRUE(read.gathered().empty());
    }
}

TEST(GatherFlowersLevel, WantedFlowersCutByABonusDoNotFly) {
    kandrel::test::SoundTrace sounds;
    GatherScene scene(kBoard);
    GatherFlowersLevel& level = scene.start(WantedZeroAndOne());
    // The player arms the cut and clicks the triangle of two 0s and a 2.
    level.board_control()->set_armed_bonus(std::make_shared<CutBonus>(), nullptr);
    scene.aim({{0, 0}, {1, 0}, {0, 1}});
    scene.pointer.select(*level.board_control());
    EXPECT_EQ(sounds.count("/bonuses/cut"), 1);
    ASSERT_TRUE(scene.settle());
    EXPECT_EQ(sounds.count("/board/gather_flowers"), 0);
    EXPECT_EQ(level.gathered().at(CellType(0)), 0);
    EXPECT_EQ(level.control()->count(CellType(0)), 0);
}
