/*
 * Tests the HUD's counters for dead flowers, points and gold, and lives through their values, hint
 * texts and pixels. The fixture installs a small skin and texts file first, since the controls
 * look up their pictures, places and hint templates there by id. Pictures are checked by drawing
 * controls in a row into one memory image and comparing it with a stored one. Where a test is
 * about what gets rebuilt or redrawn, it compares tooltip pointers or reads the widget's dirty
 * flag instead.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/Widget.h"
#include "framework/plinth/StaticText.h"
#include "framework/plinth/TextTooltip.h"
#include "game/controls/DeadLimitControl.h"
#include "game/controls/GameStatControl.h"
#include "game/controls/LivesControl.h"
#include "game/levels/LevelKinds.h"
#include "game/session/Game.h"
#include "game/session/Lives.h"
#include "game/support/golden.h"
#include "hud_skin.h"

namespace {

using kandrel::test::ExpectLikeGolden;
using kandrel::test::HudSkin;
using zelvo::kandrel::DeadLimitControl;
using zelvo::kandrel::GameStatControl;
using zelvo::kandrel::Lives;
using zelvo::kandrel::LivesControl;

constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kGrey = 0xFF808080u;

std::string HintOf(const zelvo::plinth::Control& area) {
    auto tooltip = std::dynamic_pointer_cast<zelvo::plinth::TextTooltip>(area.tooltip());
    return tooltip ? tooltip->text_control().spot().text() : "<none>";
}

// Draws the controls side by side, each in a cell of the given size.
template <typename C>
std::vector<uint32_t> DrawRow(const std::vector<C*>& controls, int width, int height) {
    Plinth::MemoryImage target;
    target.Allocate(width * static_cast<int>(controls.size()), height);
    Plinth::Graphics g(&target);
    for (size_t i = 0; i < controls.size(); ++i) controls[i]->draw_to(g, static_cast<int>(i) * width, 0);
    const uint32_t* bits = target.GetPixels();
    // Pointers cannot become pixel values, so the braces pick the range constructor. The pixels
    // are copied out before the local image goes.
    return {bits, bits + target.mWidth * target.mHeight};
}

class HudControlsTest : public ::testing::Test {
protected:
    // As a member, the skin is installed before a test body starts and outlives the controls made
    // there.
    HudSkin skin{
        {{"root/dead/spider", 16, 9, kBlue},
         {"root/stat/gold_back", 14, 7, kGrey},
         {"root/stat/points_back", 14, 7, kBlue},
         {"root/lives/life_back", 24, 9, kGrey},
         {"root/lives/heart", 4, 4, kGreen, 2}},
        {"root/dead/font", "root/fonts/game_stat", "root/lives/font"},
        "<root><dead position=\"10 10\" dimensions=\"16 9\"><tooltip_area dimensions=\"16 9\"/>"
        "<numbers position=\"8 2\" color=\"255 255 0\"/></dead>"
        "<stat position=\"0 0\" dimensions=\"30 16\"><points_tooltip_area dimensions=\"14 7\"/>"
        "<gold_tooltip_area position=\"0 8\" dimensions=\"14 7\"/>"
        "<points_back position=\"0 0\"/><gold_back position=\"0 8\"/>"
        "<points_text position=\"7 1\" color=\"255 255 255\"/>"
        "<gold_text position=\"7 9\" color=\"255 255 0\"/></stat>"
        "<lives position=\"0 0\" dimensions=\"24 9\"><tooltip_area dimensions=\"24 9\"/>"
        "<heart position=\"2 2\" play_time=\"0.2\" loop=\"true\"/>"
        "<lives_text position=\"16 2\" color=\"255 0 0\"/></lives></root>",
        "<root><tooltips dead_limit_hint=\"%left% of %total%, %current% dead\" points_hint=\"P%points%\""
        " gold_hint=\"G%gold%\" lives_hint=\"L%lives%\"/></root>"};
};

TEST_F(HudControlsTest, DeadLimitCountsDownToTheLimit) {
    struct Case {
        int limit, current;
        int adds, removes;
        int expected_current;
        bool reached;
        const char* hint;
    };
    // The number left is the limit minus the current count, so one flower given back at 0 of 3
    // reads 3 - (-1) = 4. A limit of 0 is reached from the start.
    const Case cases[] = {
        {3, 0, 0, 0, 0, false, "3 of 3, 0 dead"},
        {3, 5, 0, 0, 3, true, "0 of 3, 3 dead"},     // clamped when built
        {3, 2, 2, 0, 3, true, "0 of 3, 3 dead"},     // adding stops at the limit
        {3, 0, 0, 1, -1, false, "4 of 3, -1 dead"},  // giving back has no floor
        {0, 0, 0, 0, 0, true, "0 of 0, 0 dead"},
    };
    for (const Case& c : cases) {
        DeadLimitControl control("root/dead", c.limit, c.current);
        // The additions run before the removals. With the order swapped, a row using both could
        // end elsewhere, because only adding stops at the limit.
        for (int i = 0; i < c.adds; ++i) control.add_dead();
        for (int i = 0; i < c.removes; ++i) control.remove_dead();
        EXPECT_EQ(control.current(), c.expected_current) << c.limit << " " << c.current;
        EXPECT_EQ(control.limit_reached(), c.reached) << c.limit << " " << c.current;
        EXPECT_EQ(HintOf(control.tooltip_area()), c.hint);
    }
    EXPECT_EQ(DeadLimitControl("root/dead", 3, 0).position(), (zelvo::plinth::Point{10, 10}));
}

TEST_F(HudControlsTest, DeadLimitPictures) {
    DeadLimitControl fresh("root/dead", 3, 0), one_left("root/dead", 3, 2), full("root/dead", 3, 5),
        over("root/dead", 3, 0);
    // Takes the count to -1, the one state here that the constructor arguments of the other three
    // do not cover.
    over.remove_dead();
    ExpectLikeGolden(DrawRow<DeadLimitControl>({&fresh, &one_left, &full, &over}, 16, 9), 64, 9,
                     "dead_limit.png");
}

TEST_F(HudControlsTest, StatisticsRebuildOnlyTheChangedNumber) {
    zelvo::kandrel::Game game("", "adventure", nullptr, zelvo::kandrel::level_kinds());
    game.stat().add_points(120);
    game.stat().set_gold(7);
    GameStatControl control("root/stat", &game.stat());
    EXPECT_EQ(HintOf(control.numbers().points_tooltip_area()), "<none>");  // built at the first draw
    ExpectLikeGolden(DrawRow<GameStatControl>({&control}, 30, 16), 30, 16, "game_stat.png");
    EXPECT_EQ(HintOf(control.numbers().points_tooltip_area()), "P120");
    EXPECT_EQ(HintOf(control.numbers().gold_tooltip_area()), "G7");

    // Holding the old tooltips keeps their addresses in use, so a rebuilt one cannot land on the
    // same address and pass for the old.
    const auto points_tip = control.numbers().points_tooltip_area().tooltip();
    const auto gold_tip = control.numbers().gold_tooltip_area().tooltip();
    game.stat().set_gold(9);
    // The hints follow the statistics at drawing time, so the new gold shows only after this draw.
    DrawRow<GameStatControl>({&control}, 30, 16);
    EXPECT_EQ(control.numbers().points_tooltip_area().tooltip(), points_tip);  // untouched
    EXPECT_NE(control.numbers().gold_tooltip_area().tooltip(), gold_tip);
    EXPECT_EQ(HintOf(control.numbers().gold_tooltip_area()), "G9");

    // A value that comes back to the shown number is not rebuilt either.
    const auto gold_tip9 = control.numbers().gold_tooltip_area().tooltip();
    // Both changes fall between two draws, so the control meets 9 again and has nothing to
    // rebuild.
    game.stat().set_gold(10);
    game.stat().set_gold(9);
    DrawRow<GameStatControl>({&control}, 30, 16);
    EXPECT_EQ(control.numbers().gold_tooltip_area().tooltip(), gold_tip9);
}

TEST_F(HudControlsTest, LivesShowTheCountBesideTheBeatingHeart) {
    Lives lives("no_levels.xml", "adventure");
    lives.set_count(1);
    lives.lose_one();
    lives.lose_one();  // -1: shown as it is
    LivesControl control(lives, "root/lives");
    Lives one("no_levels.xml", "adventure");
    one.set_count(1);
    LivesControl other(one, "root/lives");
    ExpectLikeGolden(DrawRow<LivesControl>({&control, &other}, 24, 9), 48, 9, "lives.png");
    EXPECT_EQ(HintOf(control.tooltip_area()), "L-1");

    // The heart's two cels take 0.1 s each: only a change of cel redraws.
    control.widget().mDirty = false;
    // The two updates add up to 0.05 + 0.06 = 0.11 s, just past the change of cel at 0.1 s. The
    // flag was cleared by hand above, so only these updates can set it.
    control.update(0.05f);
    EXPECT_FALSE(control.widget().mDirty);
    control.update(0.06f);
    EXPECT_TRUE(control.widget().mDirty);
}

}  // namespace
