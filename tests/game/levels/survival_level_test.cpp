#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "framework/plinth/ImagePushButton.h"
#include "game/app/DataPaths.h"
#include "game/board/BonusCatalog.h"
#include "game/controls/TimeControl.h"
#include "game/levels/SurvivalLevel.h"
#include "game/memory_streams.h"
#include "game/session/GameStat.h"
#include "game/support/sound_trace.h"
#include "kinds_scene.h"
#include "support/test_env.h"
#include "zelvo/path.h"

using namespace zelvo::kandrel;
using kandrel::test::KindScene;
using kandrel::test::SoundTrace;

namespace {

using SurvivalScene = KindScene<SurvivalLevel>;

constexpr const char* kBoard =
    "0 2 4 1\n"
    " 5 1 3 6\n";
constexpr const char* kGoldTick = "/board/survival_gold_tick";

// The program's levels file gives the survival time; it is removed afterwards, since other tests
// read the absent one.
class SurvivalLevelTest : public ::testing::Test {
protected:
    void SetUp() override { write_survival_time("2"); }
    void TearDown() override { zelvo::delete_file(levels_xml_path()); }

    static void write_survival_time(const std::string& seconds) {
        zelvo::make_directories(levels_xml_path());
        kandrel::test::WriteFileBytes(
            levels_xml_path(),
            "<?xml version=\"1.0\"?>\n<root><survival_time time=\"" + seconds + "\"/></root>\n");
    }
    // Steps until the clock has run out; false when it still runs after `limit` seconds.
    bool run_out_clock(float limit = 10.0f) {
        return scene.run_until([&] { return scene.level->clock().time_out(); }, limit);
    }
    // Steps for this long, answering how many gold ticks were heard.
    int ticks_within(float seconds) {
        const int before = sounds.count(kGoldTick);
        for (float t = 0; t < seconds; t += SurvivalScene::kStep) scene.step();
        return sounds.count(kGoldTick) - before;
    }
    // Steps until the next gold tick is heard, answering how many steps it took; -1 for none
    // within `limit` steps.
    int steps_to_tick(int limit = 1000) {
        const int before = sounds.count(kGoldTick);
        for (int n = 1; n <= limit; ++n) {
            scene.step();
            if (sounds.count(kGoldTick) != before) return n;
        }
        return -1;
    }
    int gold() { return scene.game.stat().gold(); }

    SurvivalScene scene{kBoard};
    SoundTrace sounds;
};

}  // namespace

TEST_F(SurvivalLevelTest, TheClockShowsMinutesAndTwoDigitSeconds) {
    struct Case {
        float seconds;
        const char* text;
    };
    const Case cases[] = {
        {59.9f, "0:59"}, {60.0f, "1:00"},  {5.0f, "0:05"},    {0.0f, "0:00"},
        {0.99f, "0:00"}, {125.5f, "2:05"}, {600.0f, "10:00"}, {3599.5f, "59:59"},
    };
    TimeControl clock("root/time");
    for (const Case& c : cases) {
        clock.set_time(c.seconds);
        EXPECT_EQ(clock.text().text(), c.text) << c.seconds;
    }
    // Counting down stops at zero: the clock never shows a negative time.
    clock.set_time(1.5f);
    clock.advance(1.0f);
    EXPECT_EQ(clock.text().text(), "0:00");
    EXPECT_FALSE(clock.time_out());
    clock.advance(3.0f);
    EXPECT_EQ(clock.time(), 0.0f);
    EXPECT_TRUE(clock.time_out());
    EXPECT_EQ(clock.text().text(), "0:00");
    // The control lies where the key says; the text is centred on the key's offset.
    EXPECT_EQ(clock.position(), (zelvo::plinth::Point{0, 40}));
    EXPECT_EQ(clock.text().position(), (zelvo::plinth::Point{16, 23}));
    EXPECT_EQ(clock.text().size(), clock.text().text_size());
}

TEST_F(SurvivalLevelTest, TheClockRunsDownFromTheSurvivalTimeAndTheLevelNeverCompletes) {
    write_survival_time("75");
    SurvivalLevel& level = scene.start();
    // The board's slide-in took some of the time already.
    EXPECT_LT(level.time_left(), 75.0f);
    EXPECT_GT(level.time_left(), 70.0f);
    EXPECT_EQ(level.time_left(), level.clock().time());
    EXPECT_EQ(level.clock().text().text(), "1:" + std::to_string(static_cast<int>(level.time_left()) - 60));
    EXPECT_TRUE(level.pausable());
    EXPECT_FALSE(level.scores_single_point({0, 0}));
    const float before = level.time_left();
    for (int i = 0; i < 100; ++i) scene.step();
    EXPECT_NEAR(level.time_left(), before - 1.0f, 1e-3f);
    EXPECT_FALSE(level.is_complete());
    EXPECT_FALSE(level.is_failed());
}

TEST_F(SurvivalLevelTest, PastItsTimeTheGoldDrainsOneASecondUntilTheLevelFails) {
    SurvivalLevel& level = scene.start();
    scene.game.stat().set_gold(3);
    ASSERT_TRUE(run_out_clock());
    EXPECT_EQ(level.clock().text().text(), "0:00");
    EXPECT_FALSE(level.is_failed());
    // The first gold goes one second after the clock reached zero, then one each second: a
    // hundred steps of 10 ms, give or take one for the sum of the steps' rounding.
    for (int tick = 1; tick <= 3; ++tick) {
        SCOPED_TRACE(tick);
        EXPECT_EQ(gold(), 3 - tick + 1);
        EXPECT_FALSE(level.is_failed());
        const int steps = steps_to_tick();
        EXPECT_GE(steps, 99);
        EXPECT_LE(steps, 101);
        EXPECT_EQ(sounds.count(kGoldTick), tick);
        EXPECT_EQ(gold(), 3 - tick);
    }
    // The third gold fails the level in its own step; nothing more is taken or heard.
    EXPECT_TRUE(level.is_failed());
    EXPECT_EQ(ticks_within(3.0f), 0);
    EXPECT_EQ(gold(), 0);
    // The level's own gold is not touched by the drain.
    EXPECT_EQ(level.stat().gold(), 0);
}

TEST_F(SurvivalLevelTest, WithNoGoldWhenTheClockRunsOutTheLevelFailsAtOnceAndSilently) {
    // Longer than the board's slide-in.
    write_survival_time("10");
    SurvivalLevel& level = scene.start();
    scene.game.stat().set_gold(0);
    bool failed_before = false;
    ASSERT_TRUE(scene.run_until([&] {
        if (level.clock().time_out()) return true;
        failed_before = failed_before || level.is_failed();
        return false;
    }));
    EXPECT_FALSE(failed_before);
    EXPECT_TRUE(level.is_failed());
    EXPECT_EQ(ticks_within(3.0f), 0);
    EXPECT_EQ(gold(), 0);
}

TEST_F(SurvivalLevelTest, AStepLongerThanASecondCostsOneGold) {
    SurvivalLevel& level = scene.start();
    scene.game.stat().set_gold(10);
    ASSERT_TRUE(run_out_clock());
    scene.step(3.5f);
    EXPECT_EQ(sounds.count(kGoldTick), 1);
    EXPECT_EQ(gold(), 9);
    EXPECT_FALSE(level.is_failed());
}

TEST_F(SurvivalLevelTest, TheShopButtonShowsOnceTheGameHasBonusKinds) {
    SurvivalLevel& level = scene.start();
    ASSERT_NE(level.shop_button(), nullptr);
    EXPECT_FALSE(level.shop_button()->is_visible());
    level.destroy_scene();
    EXPECT_EQ(level.shop_button(), nullptr);
    EXPECT_EQ(level.clock().parent(), nullptr);

    scene.game.catalog().enable_all();
    level.create_scene(scene.root);
    ASSERT_NE(level.shop_button(), nullptr);
    EXPECT_TRUE(level.shop_button()->is_visible());
    EXPECT_EQ(level.shop_button()->position(), (zelvo::plinth::Point{20, 460}));
    EXPECT_EQ(level.clock().parent(), &scene.root);
}

TEST_F(SurvivalLevelTest, AContinuedGameKeepsItsClockAndTheGoldCountdown) {
    SurvivalLevel& level = scene.start();
    scene.game.stat().set_gold(5);
    const auto continued = [&](const char* name, bool run_out) {
        SCOPED_TRACE(name);
        kandrel::test::MemoryOut saved;
        level.write(saved.out);
        SurvivalLevel restored(scene.game, scene.description);
        kandrel::test::MemoryIn in(saved.bytes());
        restored.read(in.in);
        ASSERT_TRUE(in.in.good());
        EXPECT_EQ(restored.time_left(), level.time_left());
        EXPECT_EQ(restored.gold_countdown(), level.gold_countdown());
        // The saved clock shows once the scene is built.
        zelvo::plinth::Control root;
        restored.create_scene(root);
        EXPECT_EQ(restored.clock().time_out(), run_out);
        EXPECT_EQ(restored.clock().text().text(), level.clock().text().text());
        restored.destroy_scene();
    };
    continued("clock running", false);
    ASSERT_TRUE(run_out_clock());
    for (int i = 0; i < 30; ++i) scene.step();
    EXPECT_LT(level.gold_countdown(), 0.75f);
    continued("draining", true);
}

TEST_F(SurvivalLevelTest, ADamagedClockFailsTheRecord) {
    SurvivalLevel& level = scene.start();
    kandrel::test::MemoryOut saved;
    level.write(saved.out);
    const std::string good = saved.bytes();
    const std::string head = good.substr(0, good.size() - 8);
    const auto word = [](float value) { return std::bit_cast<int32_t>(value); };
    struct Case {
        const char* name;
        float time_left;
        float countdown;
        bool good;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"as written", 1.5f, 1.0f, true},
        {"a countdown overdrawn by a long step", 0.0f, -2.5f, true},
        {"no time is a number", nan, 1.0f, false},
        {"a negative time", -1.0f, 1.0f, false},
        {"an endless time", inf, 1.0f, false},
        {"a time whose minutes do not fit", 3.0e38f, 1.0f, false},
        {"no countdown is a number", 0.0f, nan, false},
        {"an endless countdown", 0.0f, -inf, false},
    };
    for (const Case& c : cases) {
        SurvivalLevel restored(scene.game, scene.description);
        kandrel::test::MemoryIn in(head + kandrel::test::Words({word(c.time_left), word(c.countdown)}));
        restored.read(in.in);
        EXPECT_EQ(in.in.good(), c.good) << c.name;
        if (c.good) {
            EXPECT_EQ(restored.time_left(), c.time_left) << c.name;
        }
    }
    // A cut record fails too.
    SurvivalLevel cut(scene.game, scene.description);
    kandrel::test::MemoryIn short_in(good.substr(0, good.size() - 2));
    cut.read(short_in.in);
    EXPECT_FALSE(short_in.in.good());
}
