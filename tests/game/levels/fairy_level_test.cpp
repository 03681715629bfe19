/*
 * Plays a fairy level on a fixed board, from turned triangles to the freed fairy or to failure,
 * and checks how the counts, the gauge and her bindings move together. The board, the arriving
 * flowers and the turns are all scripted, so each chain is known beforehand. A test adjusts the
 * description before start, because the level is built from it there, and settles the scene after
 * a turn before it reads the results. The save test reads the record of a half-played level into
 * fresh ones, once intact and once damaged.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "game/board/GameEvents.h"
#include "game/controls/RemoveSpecialCellsProgressControl.h"
#include "game/levels/FairyLevel.h"
#include "game/memory_streams.h"
#include "game/support/sound_trace.h"
#include "kinds_scene.h"
#include "platform/system/crand.h"

using namespace zelvo::kandrel;
using kandrel::test::KindScene;
using kandrel::test::ScriptedKinds;

namespace {

using FairyScene = KindScene<FairyLevel>;

// A fairy board of 6 x 8 without chains, kinds (column + 3 row) mod 6, with weed-covered fairy
// flowers (kind 6) at (1,3) (2,3) (4,5) (5,5) and plain 6s at (3,4) and (3,6). Turning (3,4)
// (3,3) (4,4) chains the top pair; turning (3,6) (3,5) (4,6) then chains the other.
std::string FairyBoard() {
    // Keys are (column, row). The formula yields only 0 to 5, so a 6 can come from nowhere but
    // this table.
    const std::map<std::pair<int, int>, std::string> special = {
        {{1, 3}, "6Wf"}, {{2, 3}, "6Wf"}, {{4, 5}, "6Wf"}, {{5, 5}, "6Wf"}, {{3, 4}, "6"}, {{3, 6}, "6"}};
    std::string picture;
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 6; ++c) {
            auto found = special.find({c, r});
            picture += std::string(c ? " " : "") +
                       (found != special.end() ? found->second : std::to_string((c + 3 * r) % 6));
        }
        picture += "\n";
    }
    return picture;
}

std::shared_ptr<ScriptedKinds> Arrivals() {
    // Every other arrival is a 7, a kind the board does not start with, so three arrivals in a row
    // are never alike.
    return std::make_shared<ScriptedKinds>(std::vector<int>{0, 1, 2, 3, 4, 5},
                                           std::vector<int>{7, 0, 7, 1, 7, 2});
}

std::vector<bool> Bound(const FairyControl& fairy) {
    std::vector<bool> bound;
    for (int n = 0; n < FairyControl::kBindings; ++n) bound.push_back(fairy.is_bound(n));
    return bound;
}

}  // namespace

TEST(FairyLevel, PlayedUntilTheFairyIsFree) {
    kandrel::test::SoundTrace sounds;
    FairyScene scene(FairyBoard());
    // The level's own initialiser runs first to set up its counts; the picture then replaces the
    // cells it made.
    FairyLevel& level = scene.start(Arrivals(), FairyScene::kPictureAfterInit);
    EXPECT_EQ(level.fairies_left(), 4);
    EXPECT_EQ(level.total(), 4);
    EXPECT_EQ(level.remaining(), 4);
    // She came in with the board and stands at her place.
    EXPECT_TRUE(level.fairy().is_visible());
    EXPECT_EQ(level.fairy().position(), (zelvo::plinth::Point{300, 50}));
    EXPECT_EQ(Bound(level.fairy()), std::vector<bool>(6, true));
    ASSERT_NE(level.progress(), nullptr);
    EXPECT_EQ(level.progress()->done(), 0);

    // The plain 6 at (3,4) moves to (3,3), beside those at (1,3) and (2,3), and makes three in row
    // 3.
    scene.turn({{3, 4}, {3, 3}, {4, 4}});
    // The flight is a passing state, so it must be caught here; settling would step past it.
    ASSERT_TRUE(scene.run_until([&] { return level.fairy().is_flying(); }));
    EXPECT_EQ(sounds.count("/board/weed_submit"), 2);
    ASSERT_TRUE(scene.settle());
    EXPECT_EQ(level.fairies_left(), 2);
    EXPECT_EQ(level.remaining(), 2);
    EXPECT_EQ(level.progress()->done(), 2);
    EXPECT_FALSE(level.fairy().is_flying());
    // (2,3) held binding 0; (1,3) held none.
    EXPECT_EQ(Bound(level.fairy()), (std::vector<bool>{false, true, true, true, true, true}));
    EXPECT_FALSE(level.is_complete());

    // The 6 at (3,6) moves to (3,5) and joins (4,5) and (5,5).
    scene.turn({{3, 6}, {3, 5}, {4, 6}});
    ASSERT_TRUE(scene.settle());
    EXPECT_EQ(level.fairies_left(), 0);
    // Four bindings still hold although the level is complete: completion goes by the fairy
    // flowers left, not by the bindings.
    EXPECT_EQ(Bound(level.fairy()), (std::vector<bool>{false, true, false, true, true, true}));
    EXPECT_TRUE(level.is_complete());

    bool ended = false;
    level.finish(
        scene.root, [&] { ended = true; }, false);
    EXPECT_EQ(level.progress(), nullptr) << "the gauge bursts";
    EXPECT_TRUE(scene.run_until([&] { return ended; }, 20.0f));
}

TEST(FairyLevel, PlayedUntilTooManyFlowersDie) {
    FairyScene scene(FairyBoard());
    scene.description.turns_to_ill = 1;
    scene.description.dead_limit = 2;
    FairyLevel& level = scene.start(Arrivals(), FairyScene::kPictureAfterInit);
    // The first turn makes the three flowers ill and the second kills them: three dead against a
    // limit of two. None of them is a fairy flower, so that count stays at 4.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(level.is_failed());
        scene.turn({{0, 0}, {1, 0}, {0, 1}});
        ASSERT_TRUE(scene.settle());
    }
    EXPECT_TRUE(level.is_failed());
    EXPECT_FALSE(level.is_complete());
    EXPECT_EQ(level.fairies_left(), 4);
}

TEST(FairyLevel, SavedLevelKeepsTheFairyAsFarAsFreed) {
    FairyScene scene(FairyBoard());
    FairyLevel& level = scene.start(Arrivals(), FairyScene::kPictureAfterInit);
    scene.turn({{3, 4}, {3, 3}, {4, 4}});
    ASSERT_TRUE(scene.settle());
    kandrel::test::MemoryOut saved;
    level.write(saved.out);
    ASSERT_TRUE(saved.out.good());

    FairyLevel restored(scene.game, scene.description);
    kandrel::test::MemoryIn in(saved.bytes());
    restored.read(in.in);
    ASSERT_TRUE(in.in.good());
    EXPECT_EQ(restored.fairies_left(), 2);
    EXPECT_EQ(restored.remaining(), 2);
    EXPECT_EQ(restored.total(), 4);
    EXPECT_EQ(Bound(restored.fairy()), Bound(level.fairy()));
    // Writing the restored level again must give the same bytes, which would expose a saved value
    // that the read lost or changed.
    kandrel::test::MemoryOut again;
    restored.write(again.out);
    EXPECT_EQ(again.bytes(), saved.bytes());

    // Counts that do not fit the board are refused.
    std::string damaged = saved.bytes();
    const std::string counts = kandrel::test::Words({2, 2, 4});
    // The counts are found by their values, so the test need not know their offset; the assertion
    // keeps replace from being given npos.
    const size_t at = damaged.find(counts);
    ASSERT_NE(at, std::string::npos);
    // The board has 6 x 8 = 48 cells, so a total of 49 is the smallest that cannot fit.
    damaged.replace(at, counts.size(), kandrel::test::Words({2, 2, 49}));
    FairyLevel refused(scene.game, scene.description);
    kandrel::test::MemoryIn bad(damaged);
    refused.read(bad.in);
    EXPECT_FALSE(bad.in.good());
    EXPECT_EQ(refused.fairies_left(), -1);
}

TEST(FairyLevel, TheFairyListensWhileTheSceneLasts) {
    FairyScene scene(FairyBoard());
    FairyLevel& level = scene.start(Arrivals(), FairyScene::kPictureAfterInit);
    // Counted beforehand, since only the difference matters: destroying the scene must remove
    // exactly one listener, whatever else listens to the game.
    const size_t listeners = scene.game.listeners().size();
    level.destroy_scene();
    EXPECT_EQ(scene.game.listeners().size(), listeners - 1);
    EXPECT_EQ(level.fairy().parent(), nullptr);
}
