#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/SkinSettings.h"
#include "game/board/ButterflyManager.h"
#include "game/board/animations/ButterflyGoldEffectController.h"
#include "game/board/animations/FlyCombController.h"
#include "game/board/animations/GatherEffectController.h"
#include "game/board/animations/GetGoldEffectController.h"
#include "game/controls/FlyFlowersEffectLayer.h"
#include "game/support/test_level.h"
#include "platform/system/crand.h"

using namespace zelvo::kandrel;
using kandrel::test::World;

namespace {

std::shared_ptr<Plinth::Image> Picture(int w, int h, uint32_t colour) {
    auto image = std::make_shared<Plinth::MemoryImage>();
    const std::vector<uint32_t> pixels(static_cast<size_t>(w * h), colour);
    image->SetPixels(pixels.data(), w, h, true);
    return image;
}

// The top-left corner the flights' pictures are drawn at, and their size, from a drawing of
// them; the stars of the trails (blue 0x80) are not counted.
struct Drawn {
    int x = -1, y = -1, w = 0, h = 0;
};
Drawn DrawnOf(FlyFlowersVisualizer& flights, int width, int height) {
    Plinth::MemoryImage target;
    target.Allocate(width, height);
    target.ClearPixels();
    {
        Plinth::Graphics g(&target);
        flights.draw(g);
    }
    Drawn d;
    const uint32_t* px = target.GetPixels();
    int right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = px[y * width + x];
            if (!p || (p & 0xFF) >= 0x40) continue;
            if (d.x < 0 || x < d.x) d.x = x;
            if (d.y < 0) d.y = y;
            right = std::max(right, x);
            bottom = y;
        }
    }
    d.w = right - d.x + 1;
    d.h = bottom - d.y + 1;
    return d;
}

}  // namespace

TEST(FlyCombController, ACombStartsAtRestSpeedsUpAndLandsOnce) {
    World world("1 2");
    FlyFlowersEffectLayer layer;
    EXPECT_TRUE(layer.is_empty());
    FlyCombController flights(&layer);
    layer.add_visualizer(&flights);
    EXPECT_FALSE(layer.is_empty());
    int landed = 0;
    // The skin's comb path runs (0, 0) -> (20, 10); the flight appends the way to the buyer.
    flights.fly(Picture(20, 10, 0xFF00FF00u), {100, 100}, {200, 150}, {8, 4}, [&] { ++landed; });
    const Drawn start = DrawnOf(flights, 300, 200);
    EXPECT_EQ(start.x, 100);
    EXPECT_EQ(start.y, 100);
    EXPECT_EQ(start.w, 20);
    EXPECT_EQ(start.h, 10);
    flights.update(0.01f);  // at rest: no way covered yet
    EXPECT_EQ(DrawnOf(flights, 300, 200).x, 100);
    // Ten updates in, at 4000 px/s² (3600 or 4400 would put it a few pixels nearer or further).
    for (int i = 1; i < 10; ++i) flights.update(0.01f);
    const Drawn on_the_way = DrawnOf(flights, 300, 200);
    EXPECT_EQ(on_the_way.x, 126);
    EXPECT_EQ(on_the_way.y, 113);
    int updates = 10;
    while (landed == 0 && updates < 1000) {
        flights.update(0.01f);
        ++updates;
    }
    EXPECT_EQ(landed, 1);
    // 112 pixels from rest at 4000 px/s²: about a fifth of a second, the walker counting each
    // leg's time at the speed reached.
    EXPECT_EQ(updates, 21);
    EXPECT_EQ(flights.flight_count(), 0u);
    flights.update(0.01f);
    EXPECT_EQ(landed, 1);
    EXPECT_FALSE(flights.is_finished());
}

TEST(FlyCombController, ItShrinksToTheTargetSizeOnTheWay) {
    World world("1 2");
    FlyCombController flights(nullptr);
    flights.fly(Picture(20, 10, 0xFF00FF00u), {100, 100}, {200, 150}, {8, 4}, nullptr);
    Drawn last;
    for (int i = 0; i < 200 && flights.flight_count(); ++i) {
        flights.update(0.005f);
        if (flights.flight_count()) last = DrawnOf(flights, 300, 200);
    }
    // The last picture before landing is at the buyer in the target size.
    EXPECT_EQ(last.x, 200);
    EXPECT_EQ(last.y, 150);
    EXPECT_EQ(last.w, 8);
    EXPECT_EQ(last.h, 4);
}

TEST(FlyCombController, ClearLandsEveryFlightAtOnce) {
    World world("1 2");
    FlyCombController flights(nullptr);
    int landed = 0;
    for (int i = 0; i < 3; ++i)
        flights.fly(Picture(2, 2, 0xFF00FF00u), {0, 0}, {50, 50}, {1, 1}, [&] { ++landed; });
    flights.update(0.05f);
    flights.clear();
    EXPECT_EQ(landed, 3);
    EXPECT_EQ(flights.flight_count(), 0u);
}

TEST(ButterflyGoldEffectController, TurnsThePathToStayInTheWindow) {
    World world("1 2");
    const zelvo::plinth::Point window = zelvo::plinth::screen_size();
    // The value the generator gives after n draws from the seed.
    const auto after = [](int n) {
        platform::CSrand(9);
        for (int i = 0; i < n; ++i) platform::CRand();
        return platform::CRand();
    };
    struct Case {
        const char* name;
        zelvo::plinth::Point window;
        int turns;
    };
    const Case cases[] = {
        // The 30-pixel path from (100, 100) fits an 800 x 600 window at the first turn.
        {"fits", {800, 600}, 1},
        // In no window at all it is turned 20 times and flown as last turned.
        {"never fits", {0, 0}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zelvo::plinth::set_screen_size(c.window);
        ButterflyGoldEffectController flights(nullptr);
        platform::CSrand(9);
        flights.fly(Picture(2, 2, 0xFFFFD700u), {100, 100}, {700, 20}, {2, 2}, nullptr);
        const int next = platform::CRand();
        EXPECT_EQ(next, after(c.turns));
        // It lands on the target itself.
        Drawn last;
        for (int i = 0; i < 500 && flights.flight_count(); ++i) {
            flights.update(0.005f);
            if (flights.flight_count()) last = DrawnOf(flights, 800, 600);
        }
        EXPECT_EQ(last.x, 700);
        EXPECT_EQ(last.y, 20);
    }
    zelvo::plinth::set_screen_size(window);
}

TEST(ButterflyManager, AChainedButterflysGoldFliesFromItsFlower) {
    World world("1F 1 1 2\n 3 4 5 6", 0, 2);
    world.level->deal_.deal({0, 7});
    FlyFlowersEffectLayer layer;
    world.level->butterflies().create_gold_effect(world.level->controllers(), layer);
    ASSERT_FALSE(layer.is_empty());
    world.level->build_board();
    world.step();
    EXPECT_EQ(world.level->stat().butterflies(), 1);
    // From the board origin (100, 50) + the flower's place (0, 0) + the gold's offset (3, -2).
    Plinth::MemoryImage target;
    target.Allocate(800, 600);
    target.ClearPixels();
    {
        Plinth::Graphics g(&target);
        layer.draw(g);
    }
    EXPECT_NE(target.GetPixels()[48 * 800 + 103], 0u);
    EXPECT_EQ(target.GetPixels()[47 * 800 + 103], 0u);
    EXPECT_EQ(target.GetPixels()[48 * 800 + 102], 0u);
    for (int i = 0; i < 100; ++i) world.step();
    target.ClearPixels();
    {
        Plinth::Graphics g(&target);
        layer.draw(g);
    }
    int drawn = 0;
    for (int i = 0; i < 800 * 600; ++i) drawn += target.GetPixels()[i] != 0;
    EXPECT_EQ(drawn, 0);
}

TEST(ButterflyManager, NoFlightsForALevelWithoutButterflies) {
    World world("1 2", 0, 0);
    FlyFlowersEffectLayer layer;
    world.level->butterflies().create_gold_effect(world.level->controllers(), layer);
    EXPECT_TRUE(layer.is_empty());
}

TEST(GatherEffectController, AFlowerFliesStraightAt800PixelsASecond) {
    World world("1 2");
    GatherEffectController flights(nullptr);
    EXPECT_TRUE(flights.is_idle());
    int landed = 0;
    // 400 pixels: there after 0.5 s, landed on the update after.
    flights.fly(Picture(4, 4, 0xFF00FF00u), {100, 100}, {340, 420}, {2, 2}, [&] { ++landed; });
    // One star a step behind the flower; each plays for 0.1 s.
    flights.update(0.1f);
    EXPECT_EQ(flights.star_count(), 1u);
    for (int i = 0; i < 4; ++i) flights.update(0.1f);
    EXPECT_LE(flights.star_count(), 3u);
    const Drawn there = DrawnOf(flights, 400, 450);
    EXPECT_EQ(there.x, 340);
    EXPECT_EQ(there.y, 420);
    EXPECT_EQ(there.w, 2);
    EXPECT_EQ(landed, 0);
    flights.update(0.1f);
    EXPECT_EQ(landed, 1);
    EXPECT_TRUE(flights.is_idle());
    // Clearing drops flights without landing them.
    flights.fly(Picture(4, 4, 0xFF00FF00u), {0, 0}, {100, 0}, {2, 2}, [&] { ++landed; });
    flights.update(0.01f);
    flights.clear();
    EXPECT_TRUE(flights.is_idle());
    EXPECT_EQ(flights.star_count(), 0u);
    flights.update(0.1f);
    EXPECT_EQ(landed, 1);
}

TEST(GetGoldEffectController, ACoinWaitsItsDelayThenFliesToTheCounter) {
    World world("1 2");
    GetGoldEffectController flights(nullptr);
    int landed = 0;
    platform::CSrand(4);
    flights.fly(Picture(4, 4, 0xFFFFD700u), {100, 100}, {300, 40}, {2, 2}, 0.2f, [&] { ++landed; });
    for (int i = 0; i < 20; ++i) {
        flights.update(0.01f);
        ASSERT_EQ(DrawnOf(flights, 400, 200).x, 100) << i;
        if (i < 19) {
            ASSERT_EQ(flights.star_count(), 0u) << i;
        }
    }
    // On its way a coin leaves five stars a step.
    const size_t stars = flights.star_count();
    flights.update(0.01f);
    flights.update(0.01f);
    EXPECT_EQ(flights.star_count(), stars + 10);
    Drawn last;
    for (int i = 0; i < 500 && !landed; ++i) {
        flights.update(0.01f);
        if (!landed) last = DrawnOf(flights, 400, 200);
    }
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(last.x, 300);
    EXPECT_EQ(last.y, 40);
}
