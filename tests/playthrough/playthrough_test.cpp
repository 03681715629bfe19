// The whole game as a player meets it, on the generated pack: the first run from the logos to
// the exit, and a second run that continues it. Only the window's input and the virtual clock
// drive the game; the files it writes, its log and its frames are checked afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/plinth/ScreenControl.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "game/session/GameFile.h"
#include "game/main/entry_fixture.h"
#include "game/support/golden.h"
#include "platform/system/file.h"
#include "game_player.h"

namespace kandrel::test {
namespace {

using zelvo::plinth::ScreenControl;

constexpr double kLoadLimitSeconds = 120;
// Frames are compared as every 8th pixel of every 8th row: 100 x 75.
constexpr int kFrameStep = 8;
constexpr int kFrameWidth = 800 / kFrameStep;
constexpr int kFrameHeight = 600 / kFrameStep;
const std::string kPlayer = "Mira";

const std::string kNewUser = "root/new_user";
const std::string kLocation = "root/start_location";
const std::string kGameMenu = "root/game_menu";
const std::string kMenuExit = "root/menu_exit";
const std::string kNewOrContinue = "root/new_or_continue_game";
const std::string kHighScores = "root/highscores";

// The end of the log, for a failure's message.
std::string LogTail() {
    constexpr size_t kTail = 3000;
    std::string all;
    for (const std::string& line : ScriptedPlayer::log_lines()) all += line + "\n";
    return all.substr(all.size() > kTail ? all.size() - kTail : 0);
}

void ExpectFrameLikeGolden(const GamePlayer& game, const std::string& name) {
    SCOPED_TRACE(name);
    ExpectLikeGolden(game.frame(kFrameStep), kFrameWidth, kFrameHeight, "playthrough/" + name + ".png");
}

// The logos skipped by a click, the loading screen to its end.
void StartUp(GamePlayer& game, const std::string& first_screen) {
    ASSERT_TRUE(game.wait_for("LogoScreen", 1));
    game.click_at({400, 300});
    ASSERT_TRUE(game.wait_for("LS", 1));
    ASSERT_TRUE(game.wait_for(first_screen, kLoadLimitSeconds)) << game.top();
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

bool Exists(const std::string& game_path) { return platform::FileExists(platform::NativePath(game_path)); }

// A run's log: the trace lines in order, and nothing thrown or failed on the way.
void ExpectLogOfARun(const std::vector<std::string>& run, const std::vector<std::string>& trace) {
    EXPECT_TRUE(InOrder(run, trace)) << ::testing::PrintToString(run);
    for (const std::string& line : run) {
        EXPECT_EQ(line.find("[exception]"), std::string::npos) << line;
        EXPECT_EQ(line.find(" failed"), std::string::npos) << line;
    }
}

class Playthrough : public testing::Test {
protected:
    Playthrough() : folder_(CopyOfProgramFolder()) {}

    // From the logos to the exit with a new player.
    void FirstRun() {
        GamePlayer game(folder_);
        home_ = GamePlayer::home();
        ASSERT_NO_FATAL_FAILURE(StartUp(game, "NewUserScreen"));
        game.type_text(kPlayer);
        game.click_dialog_left(kNewUser, "ok");
        ASSERT_TRUE(game.wait_for("MainMenuScreen")) << game.top() << LogTail();
        game.settle();
        ExpectFrameLikeGolden(game, "main_menu");

        // A new adventure opens with its story; its OK leads to the map.
        game.click_menu("play");
        ASSERT_TRUE(game.wait_for("StartLocationScreen")) << game.top();
        game.settle();
        ASSERT_TRUE(game.answer_dialogue("ok"));
        ASSERT_TRUE(game.wait_for("GlobalMapScreen")) << game.top();
        game.settle();
        ExpectFrameLikeGolden(game, "map");

        // The map's menu button, then the game menu's way out to the main menu.
        game.press_key(ScreenControl::kEscapeKey);
        ASSERT_TRUE(game.wait_for("GameMenuScreen")) << game.top();
        game.settle();
        game.click_dialog(kGameMenu, "exit_game");
        ASSERT_TRUE(game.wait_for("MainMenuScreen")) << game.top();
        game.settle();
        ASSERT_NO_FATAL_FAILURE(ExitFromMenu(game));
    }

    // The same player comes back: the menu knows them, and Play offers the saved game.
    void SecondRun() {
        GamePlayer game(folder_, home_);
        ASSERT_NO_FATAL_FAILURE(StartUp(game, "MainMenuScreen"));
        game.click_menu("play");
        ASSERT_TRUE(game.wait_for("NewOrContinueGameScreen")) << game.top();
        game.settle();
        game.click_dialog(kNewOrContinue, "continue_game");
        ASSERT_TRUE(game.wait_for("GlobalMapScreen")) << game.top();
        game.settle();

        game.press_key(ScreenControl::kEscapeKey);
        ASSERT_TRUE(game.wait_for("GameMenuScreen")) << game.top();
        game.settle();
        game.click_dialog(kGameMenu, "exit_game");
        ASSERT_TRUE(game.wait_for("MainMenuScreen")) << game.top();
        game.settle();

        game.click_menu("highscores");
        ASSERT_TRUE(game.wait_for("HighScoresScreen")) << game.top();
        game.settle();
        ExpectFrameLikeGolden(game, "high_scores");
        game.click_dialog(kHighScores, "ok");
        ASSERT_TRUE(game.wait_for("MainMenuScreen")) << game.top();
        game.settle();
        ASSERT_NO_FATAL_FAILURE(ExitFromMenu(game));
    }

    std::string folder_;
    std::string home_;
};

TEST_F(Playthrough, APlayerStartsTheGameTwiceAndPlaysOnWhereTheyLeftOff) {
    ASSERT_NO_FATAL_FAILURE(FirstRun());

    ExpectLogOfARun(LogLinesSince("start_logo_screen"),
                    {"start_logo_screen", "start_loading_screen", "start_main_menu", "push SelectUserScreen",
                     "new user submitted: " + kPlayer, "StartLocationScreen Constructed. LocName: prehistory",
                     "GameMenuScreen::on_activated", "destroy_main_menu"});
    ASSERT_NO_FATAL_FAILURE(SecondRun());
    ExpectLogOfARun(LogLinesSince("start_logo_screen"),
                    {"start_logo_screen", "start_main_menu", "NewOrContinueGameScreen", "GlobalMapScreen",
                     "HighScoresScreen", "destroy_main_menu"});

    // One profile, the one used last, readable and holding what the player saw.
    zelvo::kandrel::UserList users;
    EXPECT_EQ(users.names(), std::set<std::string>{kPlayer});
    EXPECT_EQ(users.last_user(), kPlayer);
    const std::shared_ptr<zelvo::kandrel::User> user = users.load_user(kPlayer);
    ASSERT_NE(user, nullptr);
    EXPECT_FALSE(Exists(user->folder() + "/user.dat.bad"));
    EXPECT_TRUE(Exists(zelvo::kandrel::GameFile::path(user->folder(), "adventure")));
    EXPECT_FALSE(Exists(zelvo::kandrel::GameFile::damaged_path(user->folder(), "adventure")));
}

}  // namespace
}  // namespace kandrel::test
