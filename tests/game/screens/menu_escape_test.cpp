// Escape on the main menu after one of its dialogues was closed by its button: the pointer may
// rest on the button first, as a player's does.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/plinth/ScreenControl.h"
#include "menu_pack.h"

namespace {

using kandrel::test::MenuGame;
using zelvo::plinth::ScreenControl;

// A point on the high-score screen's OK button.
constexpr int kOkX = 382, kOkY = 552;

TEST(MenuEscape, TheFirstEscapeAfterADialogClosedAsksToQuit) {
    struct Case {
        const char* button;
        const char* screen;
        const char* how;
        std::function<void(MenuGame&)> close;
    };
    const std::vector<Case> cases = {
        {"highscores", "HighScoresScreen", "OK",
         [](MenuGame& game) { game.click_left("root/highscores", "ok"); }},
        {"highscores", "HighScoresScreen", "OK after a rest on it",
         [](MenuGame& game) {
             game.player().move_to(kOkX, kOkY);
             game.player().advance(1.0);
             game.click_left("root/highscores", "ok");
             game.player().advance(1.0);
         }},
        {"options", "OptionsScreen", "Cancel",
         [](MenuGame& game) { game.click_left("root/options", "cancel"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen << " closed by " << c.how);
        MenuGame game;
        MenuGame::make_profiles({"Ann"});
        game.start();
        game.click_menu(c.button);
        game.settle();
        ASSERT_EQ(game.top(), c.screen);
        c.close(game);
        game.settle();
        ASSERT_EQ(game.top(), "MainMenuScreen");
        game.player().press_key(ScreenControl::kEscapeKey);
        game.settle();
        EXPECT_EQ(game.top(), "MenuExitScreen");
    }
}

}  // namespace
