#include "game_steps.h"

#include <gtest/gtest.h>

#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/levels/Level.h"
#include "game/screens/GlobalMapScreen.h"
#include "game_player.h"
#include "level_player.h"

namespace kandrel::test {

namespace {

using zelvo::plinth::ScreenControl;

constexpr int kStepsWindowWidth = 800;
constexpr int kStepsWindowHeight = 600;
constexpr double kLoadLimitSeconds = 120;
// A location's picture is larger than this on every side of its skin point.
constexpr int kIntoLocation = 12;
constexpr int kMoveLimit = 400;
constexpr double kScreenLimitSeconds = 10;
// Enough steps for a few messages and lessons, each lesson's veil fading in and out.
constexpr int kAnswerLimitSteps = 200;
constexpr double kAnswerStepSeconds = 0.1;

}  // namespace

const std::string kNewUser = "root/new_user";
const std::string kLocation = "root/start_location";
const std::string kGameMenu = "root/game_menu";
const std::string kMenuExit = "root/menu_exit";
const std::string kNewOrContinue = "root/new_or_continue_game";
const std::string kHighScores = "root/highscores";
const std::string kLevelStat = "root/level_stat";
const std::string kLevelFailed = "root/level_failed";
const std::string kGameOver = "root/game_over";
const std::string kShop = "root/shop_screen";

// The end of the log, for a failure's message.
std::string LogTail() {
    constexpr size_t kTail = 3000;
    std::string all;
    for (const std::string& line : ScriptedPlayer::log_lines()) all += line + "\n";
    return all.substr(all.size() > kTail ? all.size() - kTail : 0);
}

// The logos skipped by a click, the loading screen to its end.
void StartUp(GamePlayer& game, const std::string& first_screen) {
    ASSERT_TRUE(game.wait_for("LogoScreen", 1));
    game.click_at({400, 300});
    ASSERT_TRUE(game.wait_for("LS", 1));
    ASSERT_TRUE(game.wait_for(first_screen, kLoadLimitSeconds)) << game.top();
    game.settle();
}

void NewPlayerAtTheMenu(GamePlayer& game, const std::string& name) {
    if (game.wait_for("LogoScreen", 1)) game.click_at({400, 300});
    ASSERT_TRUE(game.wait_for("NewUserScreen", kLoadLimitSeconds)) << game.top();
    game.settle();
    game.type_text(name);
    game.click_dialog_left(kNewUser, "ok");
    ASSERT_TRUE(game.wait_for("MainMenuScreen")) << game.top();
    game.settle();
}

// The main menu's exit and the question's own exit button.
void ExitFromMenu(GamePlayer& game) {
    game.click_menu("exit");
    ASSERT_TRUE(game.wait_for("MenuExitScreen"));
    game.settle();
    game.click_dialog(kMenuExit, "exit");
    game.player().run_until([&] { return game.finished(); }, 5);
    EXPECT_TRUE(game.finished());
}

// Clicks a location where the map draws it: its skin point moved with the map's view.
void OpenLocation(GamePlayer& game, const std::string& location) {
    auto* map = game.top_as<zelvo::kandrel::GlobalMapScreen>();
    ASSERT_NE(map, nullptr) << game.top();
    const zelvo::plinth::Point at = zelvo::plinth::skin()->position("root/global_map/locations/" + location);
    const zelvo::plinth::Point view = map->view_center();
    game.click_at({kStepsWindowWidth / 2 + at.x - view.x + kIntoLocation,
                   kStepsWindowHeight / 2 + at.y - view.y + kIntoLocation});
    ASSERT_TRUE(game.wait_for("StartLocationScreen")) << game.top();
    game.settle();
}

// The location dialogue that comes next, read to its answer buttons and answered.
void NextStage(GamePlayer& game, const std::string& button) {
    ASSERT_TRUE(game.wait_for("StartLocationScreen")) << game.top();
    game.settle();
    ASSERT_TRUE(game.answer_dialogue(button));
}

// The game menu over the map or a level, and its way out to the main menu.
void LeaveForMainMenu(GamePlayer& game) {
    game.press_key(ScreenControl::kEscapeKey);
    ASSERT_TRUE(game.wait_for("GameMenuScreen")) << game.top();
    game.settle();
    game.click_dialog(kGameMenu, "exit_game");
    ASSERT_TRUE(game.wait_for("MainMenuScreen")) << game.top();
    game.settle();
}

// The map pushes the game screen for the level the dialogue started, and its board slides in.
void EnterLevel(GamePlayer& game) {
    game.settle();
    // A lesson may come over the game screen at once.
    const bool shown = game.player().run_until(
        [&] { return game.top() == "GameScreen" || game.top().rfind("Tutorial", 0) == 0; },
        kScreenLimitSeconds);
    ASSERT_TRUE(shown) << game.top();
    game.settle();
}

// A location's next level from the map: its dialogue accepted, its game screen shown.
void StartLocationLevel(GamePlayer& game, const std::string& location) {
    ASSERT_NO_FATAL_FAILURE(OpenLocation(game, location));
    ASSERT_TRUE(game.answer_dialogue("yes"));
    ASSERT_NO_FATAL_FAILURE(EnterLevel(game));
}

// The statistics of a won level, closed.
void CloseStatistics(GamePlayer& game, const LevelOutcome& won) {
    ASSERT_EQ(won.screen, "LevelStatScreen") << won.moves << " moves";
    game.settle();
    game.click_dialog(kLevelStat, "ok");
    game.settle();
}

// Plays the level on the game screen to its statistics and closes them.
void WinLevel(GamePlayer& game, Aim aim, LevelOutcome* outcome) {
    const LevelOutcome won = PlayLevel(game, aim, kMoveLimit);
    if (outcome) *outcome = won;
    ASSERT_NO_FATAL_FAILURE(CloseStatistics(game, won));
}

// A level of a location won; one the player loses (the boards come as the game's random
// generator has them by then) is played again from the map for a life, as a player would.
void WinLocationLevel(GamePlayer& game, const std::string& location) {
    LevelOutcome won = PlayLevel(game, Aim::win, kMoveLimit);
    if (won.screen == "LevelFailedScreen") {
        game.settle();
        game.click_dialog(kLevelFailed, "ok");
        ASSERT_TRUE(game.wait_for("GlobalMapScreen")) << game.top();
        ASSERT_NO_FATAL_FAILURE(StartLocationLevel(game, location));
        won = PlayLevel(game, Aim::win, kMoveLimit);
    }
    ASSERT_NO_FATAL_FAILURE(CloseStatistics(game, won));
}

// Every level of a location, from the map: each stage of its story accepted, each level won.
void PlayLocation(GamePlayer& game, const std::string& location, int levels) {
    for (int level = 0; level < levels; ++level) {
        SCOPED_TRACE(location + " level " + std::to_string(level));
        if (level == 0) {
            ASSERT_NO_FATAL_FAILURE(StartLocationLevel(game, location));
        } else {
            ASSERT_NO_FATAL_FAILURE(NextStage(game, "yes"));
            ASSERT_NO_FATAL_FAILURE(EnterLevel(game));
        }
        ASSERT_NE(game.level(), nullptr);
        ASSERT_EQ(game.level()->location_name(), location);
        ASSERT_NO_FATAL_FAILURE(WinLocationLevel(game, location));
    }
}

// Messages and lessons that come over a screen, such as news of the shop and the lesson on its
// button, read and closed as a player would: Enter for a message, a click on a lesson's balloon.
void AnswerMessages(GamePlayer& game, const std::string& screen, const LessonWatcher& watcher) {
    for (int step = 0; step < kAnswerLimitSteps && game.top() != screen; ++step) {
        if (game.top() == "MessageScreen") {
            if (watcher) watcher(game);
            game.press_key(ScreenControl::kEnterKey);
            game.settle();
        } else if (!FollowLesson(game, watcher)) {
            game.advance(kAnswerStepSeconds);
        }
    }
    game.settle();
    ASSERT_EQ(game.top(), screen);
}

// The words that close a location, and the news and lessons that follow on the map.
void CloseLocation(GamePlayer& game) {
    ASSERT_NO_FATAL_FAILURE(AnswerMessages(game, "StartLocationScreen"));
    ASSERT_TRUE(game.answer_dialogue("ok"));
    game.settle();
    ASSERT_NO_FATAL_FAILURE(AnswerMessages(game, "GlobalMapScreen"));
}

// The map's shop button opens the shop.
void OpenShop(GamePlayer& game) {
    zelvo::plinth::Skin& skin = *zelvo::plinth::skin();
    const zelvo::plinth::Point shop = skin.position("root/global_map/shop");
    const zelvo::plinth::Point shop_size = skin.dimensions("root/global_map/shop");
    game.click_at({shop.x + shop_size.x / 2, shop.y + shop_size.y / 2});
    ASSERT_TRUE(game.wait_for("ShopScreen")) << game.top();
    game.settle();
}

void BuyInOpenShop(GamePlayer& game, const std::string& bonus) {
    zelvo::plinth::Skin& skin = *zelvo::plinth::skin();
    const zelvo::plinth::Point dialog = skin.dimensions(kShop);
    const zelvo::plinth::Point row = skin.position(kShop + "/" + bonus);
    const zelvo::plinth::Point buy = skin.position(kShop + "/" + bonus + "/buy");
    const zelvo::plinth::Point buy_size = skin.dimensions(kShop + "/" + bonus + "/buy");
    game.click_at({(kStepsWindowWidth - dialog.x) / 2 + row.x + buy.x + buy_size.x / 2,
                   (kStepsWindowHeight - dialog.y) / 2 + row.y + buy.y + buy_size.y / 2});
    game.settle();
}

}  // namespace kandrel::test
