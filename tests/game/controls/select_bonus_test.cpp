#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/board/BoardSelection.h"
#include "game/board/Bonus.h"
#include "game/board/CutBonus.h"
#include "game/board/HealAllBonus.h"
#include "game/controls/BoardControl.h"
#include "game/controls/SelectBonusControl.h"
#include "game/support/sound_trace.h"
#include "game/support/test_level.h"
#include "hud_skin.h"
#include "pointer.h"

namespace {

using kandrel::test::HudSkin;
using kandrel::test::SoundTrace;
using kandrel::test::World;
using zelvo::kandrel::BoardControl;
using zelvo::kandrel::SelectBonusControl;
using zelvo::plinth::Control;
using zelvo::plinth::Point;

// A game on a small board with the bonus panel at (700, 100) on an 800-pixel screen: button n
// is at (0, 40 n) in the panel, its hit rectangle 30 x 30 at (5, 40 n + 5).
struct BonusGame {
    BonusGame() : control(world.level->build_board()) {
        control.set_position({100, 50});
        control.set_size({400, 300});
        screen.set_size({800, 600});
        zelvo::plinth::set_screen_size({800, 600});
    }
    SelectBonusControl& make_panel() {
        panel = std::make_unique<SelectBonusControl>(screen, "root/select_bonus_control",
                                                     world.game.inventory(), control);
        return *panel;
    }
    // Clicks the middle of the n-th button's hit rectangle.
    bool click_button(int n) { return pointer.select_at(panel->button(n), {720, 120 + 40 * n}); }
    int count(const char* name) { return world.game.inventory().count(name); }

    World world{"0 1 2\n 3 4 5\n6 7 0"};
    BoardControl control;
    HudSkin skin{
        {{"root/select_bonus_control/back", 40, 90, 0xFF204020u},
         {"root/bonuses/select/cut", 20, 20, 0xFFFF0000u},
         {"root/bonuses/select/heal_all", 20, 20, 0xFF00FF00u}},
        {"root/bonuses/select/font"},
        "<root><select_bonus_control position=\"700 100\" dimensions=\"40 90\">"
        "<b0 position=\"0 0\" dimensions=\"40 40\"><target position=\"5 5\" dimensions=\"30 30\"/></b0>"
        "<b1 position=\"0 40\" dimensions=\"40 40\"><target position=\"5 45\" dimensions=\"30 30\"/></b1>"
        "</select_bonus_control></root>"};
    Control screen;
    std::unique_ptr<SelectBonusControl> panel;
    kandrel::test::Pointer pointer;
};

TEST(SelectBonusControl, TheLastCutIsPaidWhenUsedAndThePanelSlidesOut) {
    BonusGame game;
    game.world.game.inventory().add(zelvo::kandrel::CutBonus(), 1);
    SoundTrace sounds;
    SelectBonusControl& panel = game.make_panel();
    ASSERT_EQ(panel.button_count(), 1);
    EXPECT_EQ(panel.button(0).position(), (Point{0, 0}));
    EXPECT_EQ(panel.button(0).size(), (Point{40, 40}));
    // Clicking twice keeps one armed cut and takes nothing yet.
    EXPECT_TRUE(game.click_button(0));
    EXPECT_TRUE(game.click_button(0));
    ASSERT_NE(game.control.armed_bonus(), nullptr);
    EXPECT_EQ(game.control.armed_bonus()->name(), "cut");
    EXPECT_EQ(game.count("cut"), 1);
    EXPECT_FALSE(game.pointer.select_at(panel.button(0), {700, 100}));  // outside the hit rectangle

    game.pointer.move_to(game.control, {140, 80});
    game.pointer.select(game.control);
    EXPECT_EQ(game.control.armed_bonus(), nullptr);
    EXPECT_EQ(game.count("cut"), 0);
    EXPECT_EQ(panel.button_count(), 0);
    EXPECT_EQ(sounds.count("/bonuses/remove_board"), 1);

    // 100 pixels a second: 3 whole pixels in a step of 0.033 s, until one move past the edge.
    std::vector<int> xs;
    int steps = 0;
    while (!panel.is_gone() && steps++ < 100) {
        panel.tick(0.033f);
        if (xs.size() < 2) xs.push_back(panel.position().x);
    }
    EXPECT_EQ(xs, (std::vector<int>{703, 706}));
    EXPECT_TRUE(panel.is_gone());
    // 802 is past the edge; the step that finds it there still moves once more.
    EXPECT_EQ(panel.position().x, 805);
}

TEST(SelectBonusControl, AHealIsUsedOnlyOnAnIdleBoardAndPaidAtTheNextUpdate) {
    BonusGame game;
    game.world.game.inventory().add(zelvo::kandrel::HealAllBonus(), 2);
    game.world.game.inventory().add(zelvo::kandrel::CutBonus(), 3);
    SelectBonusControl& panel = game.make_panel();
    ASSERT_EQ(panel.button_count(), 2);  // "cut" first, then "heal_all"
    ASSERT_TRUE(game.world.settle());

    // A turn keeps the board busy: the heal does nothing and costs nothing.
    game.pointer.move_to(game.control, {140, 80});
    game.pointer.select(game.control);
    game.world.step();
    ASSERT_FALSE(zelvo::kandrel::board_is_idle(game.world.board()));
    EXPECT_TRUE(game.click_button(1));
    game.world.step();
    EXPECT_EQ(game.count("heal_all"), 2);

    ASSERT_TRUE(game.world.settle());
    ASSERT_TRUE(zelvo::kandrel::board_is_idle(game.world.board()));
    EXPECT_TRUE(game.click_button(1));
    EXPECT_EQ(game.count("heal_all"), 2);  // paid when the level's controllers next run
    game.world.step();
    EXPECT_EQ(game.count("heal_all"), 1);
    EXPECT_EQ(game.count("cut"), 3);
    EXPECT_EQ(panel.button_count(), 2);
    EXPECT_EQ(game.control.armed_bonus(), nullptr);
}

}  // namespace

namespace {

TEST(SelectBonusControl, TheCountIsDrawnInBlackCentredInTheHitRectangle) {
    BonusGame game;
    game.world.game.inventory().add(zelvo::kandrel::CutBonus(), 12);
    SelectBonusControl& panel = game.make_panel();
    Plinth::MemoryImage target;
    target.Allocate(40, 40);
    {
        Plinth::Graphics g(&target);
        g.SetColor(Plinth::Color(255, 255, 255));
        g.FillRect(0, 0, 40, 40);
        panel.button(0).draw(g);
    }
    // "12" is two 3-pixel glyphs with a bar on top: 6 pixels wide in the 30-pixel rectangle at
    // x 5, so from x 17; the glyphs' rows are centred on the rectangle's height too.
    Plinth::Font* font = zelvo::plinth::skin()->font("root/bonuses/select/font");
    // The baseline sits an ascent below the centred line's top, and the glyphs reach up to it.
    const int top = 5 + (30 - font->GetHeight()) / 2;
    int left = 40, right = -1, rows_top = 40;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            if ((target.GetPixels()[y * 40 + x] & 0xFFFFFFu) != 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            rows_top = std::min(rows_top, y);
        }
    }
    EXPECT_EQ(left, 17);
    EXPECT_EQ(right, 22);
    EXPECT_EQ(rows_top, top);
}

}  // namespace
