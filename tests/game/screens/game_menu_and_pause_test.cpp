// The game menu and the pause overlay, driven by the player over a game screen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialog_pack.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/ScreenControl.h"
#include "game/screens/GameMenuScreen.h"
#include "game/screens/PauseScreen.h"

namespace {

using namespace zelvo::kandrel;
using kandrel::test::ScriptedPlayer;
using zelvo::plinth::ScreenControl;

const std::string kMenu = "root/game_menu";
constexpr int kSpace = PauseScreen::InputHandler::kSpaceKey;
constexpr int kLetterA = 'A';

class GameMenuTest : public kandrel::test::DialogTest {};

// The buttons are centred on their skin x, so a click there hits each of them.
TEST_F(GameMenuTest, EachWayOutRecordsWhetherToLeaveTheGame) {
    struct Case {
        const char* name;
        std::function<void()> act;
        bool exit;
    };
    const std::vector<Case> cases = {
        {"exit button", [&] { click_in(kMenu, "/exit_game", 0); }, true},
        {"return button", [&] { click_in(kMenu, "/cancel", 0); }, false},
        {"Escape", [&] { player->press_key(ScreenControl::kEscapeKey); }, false},
    };
    for (const Case& c : cases) {
        GameMenuScreen menu(*session);
        show(menu);
        c.act();
        player->advance(0.1);
        EXPECT_EQ(player->top_screen_name(), "BasicScreen") << c.name;
        EXPECT_EQ(menu.exit_requested(), c.exit) << c.name;
    }
}

TEST_F(GameMenuTest, EnterDoesNothingAndAClickBesideAButtonMissesIt) {
    GameMenuScreen menu(*session);
    show(menu);
    player->press_key(ScreenControl::kEnterKey);
    // Left of the exit button's left edge: it was moved left by half its width only.
    click_in(kMenu, "/exit_game", -60);
    player->advance(0.1);
    EXPECT_EQ(player->top_screen_name(), "GameMenuScreen");
    EXPECT_FALSE(menu.exit_requested());
}

TEST_F(GameMenuTest, ComingBackFromTheOptionsClosesTheMenuAtOnce) {
    GameMenuScreen menu(*session);
    show(menu);
    const size_t activations = ScriptedPlayer::log_lines("GameMenuScreen::on_activated").size();
    click_in(kMenu, "/options", 0);
    ASSERT_TRUE(player->run_until([&] { return player->top_screen_name() == "OptionsScreen"; }, 1.0));
    player->advance(0.5);
    player->press_key(ScreenControl::kEscapeKey);
    player->advance(0.1);
    EXPECT_EQ(player->top_screen_name(), "BasicScreen");
    EXPECT_EQ(app.screen_system()->depth(), 1);
    EXPECT_FALSE(menu.exit_requested());
    EXPECT_EQ(ScriptedPlayer::log_lines("GameMenuScreen::on_activated").size(), activations + 1);
}

class PauseTest : public kandrel::test::DialogTest {};

// One Space pops exactly the pause screen; other keys and clicks leave it.
TEST_F(PauseTest, OnlySpacePopsItAndOnlyIt) {
    zelvo::plinth::BasicScreen under(app.screen_system(), "root/pause_screen");
    show(under);
    PauseScreen pause(app.screen_system());
    EXPECT_EQ(ScriptedPlayer::log_lines("PauseScreen Constructed").size(), 1u);
    show(pause);
    player->press_key(kLetterA);
    player->press_key(ScreenControl::kEscapeKey);
    player->press_key(ScreenControl::kEnterKey);
    player->click_at(400, 300);
    player->advance(0.1);
    EXPECT_EQ(player->top_screen_name(), "PauseScreen");
    player->press_key(kSpace);
    player->advance(0.1);
    EXPECT_EQ(app.screen_system()->depth(), 2);
    EXPECT_EQ(app.screen_system()->top_screen(), &under);
}

// The text wraps at the skin width and its widest line is centred on the skin x.
TEST_F(PauseTest, TheTextIsWrappedAndCentredOnTheSkinPoint) {
    PauseScreen pause(app.screen_system());
    std::unique_ptr<Plinth::MemoryImage> picture(zelvo::plinth::snapshot_screen(pause));
    // Nothing else is drawn: the screen has no background.
    int left = picture->mWidth, right = -1, top = picture->mHeight, bottom = -1;
    const uint32_t* pixels = picture->GetPixels();
    for (int y = 0; y < picture->mHeight; ++y)
        for (int x = 0; x < picture->mWidth; ++x)
            if (pixels[y * picture->mWidth + x] != 0u) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no text drawn";
    const int width = right - left + 1;
    EXPECT_LE(width, 60);
    EXPECT_EQ(left, 150 - width / 2);
    EXPECT_EQ(top, 40);
    EXPECT_GT(bottom - top + 1, kandrel::test::DialogPack::kGlyphHeight) << "one line only";
}

}  // namespace
