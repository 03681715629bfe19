// The game screen on the headless game application: a player's session with its files, levels of
// a small levels file played through the window's pointer and keys on the virtual clock, and
// what follows their end read back from the screens and the saved game.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/plinth/ConfigStore.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/App.h"
#include "game/app/HighScoreTable.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "game/controls/hud_skin.h"
#include "game/levels/Level.h"
#include "game/levels/level_skin.h"
#include "game_screen_pack.h"
#include "game/screens/GameScreen.h"
#include "game/screens/GlobalMapScreen.h"
#include "game/screens/StartLocationScreen.h"
#include "game/session/Game.h"
#include "game/session/GameFile.h"
#include "game/session/GameSession.h"
#include "platform/system/crand.h"
#include "platform/window/headless.h"
#include "support/board_picture.h"
#include "support/framework_app.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::kandrel;
using kandrel::test::HudSkin;
using kandrel::test::ScriptedPlayer;
using zelvo::plinth::Point;
using Keys = GameScreen::InputHandler;
namespace pack = kandrel::test::game_screen_pack;

// Three webs of kind 1 that one clockwise turn at the first corner lines up.
constexpr const char* kWebs = "1B 2 1B 3\n 1B 4 5 6";
// Between the two top cells and the first of the second row, in window coordinates.
constexpr Point kFirstCorner{140, 80};
constexpr int kEnter = zelvo::plinth::ScreenControl::kEnterKey;
constexpr int kEscape = zelvo::plinth::ScreenControl::kEscapeKey;
constexpr int kPrize = 50;

// meadow: two levels; brook: one, whose result opens the forest and pays a prize; swamp: a
// level lost at its first step. Two lives at the start.
std::string WritePack() {
    const std::string dir = kandrel::test::MakeTempDir("gamescreen");
    std::filesystem::create_directories(dir + "/xml");
    kandrel::test::WriteFileBytes(
        dir + "/xml/levels.xml",
        "<?xml version=\"1.0\"?>\n<root><lives><at_start adventure=\"2\" survival=\"1\"/></lives>\n"
        "<boards><small width=\"4\" height=\"2\" cells=\"" +
            pack::BoardCells(kWebs) +
            "\" position=\"100 50\" dimensions=\"400 300\"/></boards>\n"
            "<adventure board=\"small\" flowers_count=\"5\" flowers_set=\"test\" skin_size_set=\"test_size\" "
            "percent=\"0.5\" dead_limit=\"5\" turns_to_ill=\"10\">\n"
            " <prehistory enable=\"meadow\"/>\n"
            " <meadow><l mode=\"clear_web\"/><l mode=\"clear_web\"/></meadow>\n"
            " <brook enable=\"forest\" money_prize=\"" +
            std::to_string(kPrize) +
            "\"><l mode=\"clear_web\"/></brook>\n"
            " <swamp><l mode=\"clear_web\" dead_limit=\"0\"/></swamp>\n"
            "</adventure></root>\n");
    return dir;
}

class GameScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::CSrand(7);
        for (const char* table : {"adventure", "survival"}) high_scores(table).load(table);
        screens().push_screen(&below);
        static int players = 0;
        user = session.users().create_user("screen_player_" + std::to_string(++players));
        session.set_user(user);
        session.start_adventure(true);
        settle();
        // A new adventure's map opens with the first location's dialogue: read, it leaves the map.
        if (player.run_until([&] { return top() == "StartLocationScreen"; }, 2.0)) {
            player.advance(1.0);  // its push effect ends: it takes keys
            player.press_key(kEnter);
            player.run_until([&] { return top() != "StartLocationScreen"; }, 2.0);
            settle();
        }
        map = dynamic_cast<GlobalMapScreen*>(screens().top_screen());
        ASSERT_NE(map, nullptr) << top();
        zelvo::plinth::config().set_bool("debug/@cheats_enable", true);
    }
    void TearDown() override {
        zelvo::plinth::config().set_bool("debug/@cheats_enable", false);
        screens().clear_screens();
    }

    zelvo::plinth::ScreenSystem& screens() { return *app.screen_system(); }
    void settle() { player.advance(0.2); }
    std::string top() const { return player.top_screen_name(); }

    // The map's way into a level: the level starts, its screen is pushed and slides in; on the
    // webs board its three webs are all the level has to clear.
    void play(const std::string& location, int index, const char* board = nullptr) {
        ASSERT_TRUE(session.game().start_level(location, index));
        if (board) session.game().level()->cells() = kandrel::test::GridFromPicture(board);
        screen = std::make_unique<GameScreen>(session);
        screens().push_screen(screen.get());
        ASSERT_TRUE(player.run_until([&] { return screen->is_active() && !screen->effect_running(); }, 2.0));
        // The board slides in.
        player.advance(1.0);
    }
    // The screen is on top and its push effect has ended: it takes keys.
    bool shows(const std::string& name, double limit = 10.0) {
        if (!player.run_until([&] { return top() == name; }, limit)) return false;
        player.advance(0.5);
        return top() == name;
    }
    // A key pressed with Ctrl held.
    void press_with_ctrl(int key) {
        platform::ActiveHeadlessBackend()->KeyDown(app.mMainWindow, Keys::kCtrlKey);
        player.advance(0.05);
        player.press_key(key);
        platform::ActiveHeadlessBackend()->KeyUp(app.mMainWindow, Keys::kCtrlKey);
        player.advance(0.05);
    }
    // The adventure as its file holds it now.
    std::unique_ptr<GameFile> stored() {
        auto file = std::make_unique<GameFile>(user->folder(), nullptr);
        if (!file->load("adventure")) return nullptr;
        return file;
    }

    kandrel::test::HeadlessAppEnvironment env{WritePack()};
    kandrel::test::Headless<App> app;
    bool started = pack::StartApp(app);
    HudSkin skin{pack::Pictures(), pack::Fonts(), pack::SkinXml(), pack::TextsXml()};
    ScriptedPlayer player{app};
    zelvo::plinth::BasicScreen below{app.screen_system(), "root/below"};
    GameSession session{app};
    std::shared_ptr<User> user;
    GlobalMapScreen* map = nullptr;
    std::unique_ptr<GameScreen> screen;
};

// The turn chains the three webs; the level ends once their flights have landed, the board has
// slid out, and the statistics show. The level's last step deletes nothing under its own feet.
TEST_F(GameScreenTest, ALevelWonWithRealMovesShowsItsStatisticsAndLeadsToTheNextStage) {
    play("meadow", 0, kWebs);
    player.click_at(kFirstCorner.x, kFirstCorner.y);
    ASSERT_TRUE(shows("LevelStatScreen"));
    Game& game = session.game();
    EXPECT_EQ(game.level(), nullptr);
    EXPECT_EQ(game.levels_won("meadow"), 1);
    EXPECT_GT(game.stat().total_points(), 0);
    EXPECT_EQ(game.stat().total_turns(), 1);
    // Not the location's last level: no result applied, no save.
    EXPECT_FALSE(game.is_open("forest"));

    // The map opens the location's next stage, to accept or decline.
    player.press_key(kEnter);
    ASSERT_TRUE(player.run_until([&] { return top() == "StartLocationScreen"; }, 3.0));
    auto* stage = dynamic_cast<StartLocationScreen*>(screens().top_screen());
    ASSERT_NE(stage, nullptr);
    stage->show_answer_buttons();
    EXPECT_TRUE(stage->accept_button().is_visible());
    EXPECT_FALSE(stage->ok_button().is_visible());
    EXPECT_EQ(map->pending_location(), "");
}

// The last level of a location: its statistics are in the game the location's result saves.
TEST_F(GameScreenTest, TheLastLevelOfALocationSavesItsStatisticsWithTheResult) {
    play("brook", 0, kWebs);
    player.click_at(kFirstCorner.x, kFirstCorner.y);
    ASSERT_TRUE(shows("LevelStatScreen"));
    const GameStat& now = session.game().stat();
    ASSERT_GT(now.total_points(), 0);
    EXPECT_TRUE(session.game().is_open("forest"));

    const std::unique_ptr<GameFile> file = stored();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->game()->stat().total_points(), now.total_points());
    EXPECT_EQ(file->game()->stat().total_turns(), 1);
    EXPECT_EQ(file->game()->stat().gold(), now.gold());
    EXPECT_GE(file->game()->stat().gold(), kPrize);
    EXPECT_TRUE(file->game()->is_open("forest"));
    EXPECT_EQ(file->game()->levels_won("brook"), 1);
    // The level ended after its last step was over: the save holds that step's play time too.
    EXPECT_EQ(file->game()->stat().play_time(), now.play_time());

    // After its last level the map shows the location's closing stage, with OK only.
    player.press_key(kEnter);
    ASSERT_TRUE(player.run_until([&] { return top() == "StartLocationScreen"; }, 3.0));
    auto* stage = dynamic_cast<StartLocationScreen*>(screens().top_screen());
    ASSERT_NE(stage, nullptr);
    stage->show_answer_buttons();
    EXPECT_FALSE(stage->accept_button().is_visible());
    EXPECT_TRUE(stage->ok_button().is_visible());
    EXPECT_EQ(map->pending_location(), "");
}

// While the screen fades in its root is hidden and the game does not advance.
TEST_F(GameScreenTest, TheGameWaitsForThePushEffect) {
    ASSERT_TRUE(session.game().start_level("meadow", 0));
    screen = std::make_unique<GameScreen>(session);
    screens().push_screen(screen.get());
    player.advance(0.3);
    ASSERT_TRUE(screen->effect_running());
    EXPECT_EQ(session.game().stat().play_time(), 0.0f);
    ASSERT_TRUE(player.run_until([&] { return !screen->effect_running(); }, 2.0));
    player.advance(0.3);
    EXPECT_GT(session.game().stat().play_time(), 0.0f);
}

TEST_F(GameScreenTest, TheWinKeyCompletesTheLevelWithoutAMove) {
    play("meadow", 0);
    player.press_key(Keys::kF11Key);
    ASSERT_TRUE(shows("LevelStatScreen"));
    EXPECT_EQ(session.game().levels_won("meadow"), 1);
    EXPECT_EQ(session.game().stat().total_turns(), 0);
    EXPECT_EQ(session.game().lives().count(), 2);
}

// A lost level costs a life and goes back to the map; losing the last life ends the game: two
// screens go and the saved game with them.
TEST_F(GameScreenTest, AFailedLevelCostsALifeAndTheLastOneEndsTheGame) {
    play("swamp", 0);
    ASSERT_TRUE(shows("LevelFailedScreen"));
    EXPECT_EQ(session.game().lives().count(), 1);
    EXPECT_EQ(session.game().level(), nullptr);
    EXPECT_EQ(session.game().levels_won("swamp"), 0);
    player.press_key(kEnter);
    ASSERT_TRUE(shows("GlobalMapScreen"));

    session.save();
    ASSERT_NE(stored(), nullptr);
    play("swamp", 0);
    ASSERT_TRUE(shows("GameOverScreen")) << top();
    EXPECT_EQ(session.game().lives().count(), 0);
    player.press_key(kEnter);
    ASSERT_TRUE(shows("BasicScreen"));
    EXPECT_EQ(screens().top_screen(), &below);
    EXPECT_EQ(stored(), nullptr);
    // The finished game's score is entered under the player's name.
    const HighScoreTable& table = high_scores("adventure");
    bool entered = false;
    for (size_t i = 0; i < table.size(); ++i)
        entered = entered || (table.at(i).name == user->name() && !table.at(i).in_game);
    EXPECT_TRUE(entered);
}

// With the cheats on: F11 completes, Ctrl+F11 fails, G gives and Ctrl+G takes 100 gold; with them
// off none of these keys does anything. Space pauses only a level that can be paused.
TEST_F(GameScreenTest, TheCheatKeysWorkOnlyWhenSwitchedOn) {
    play("meadow", 0);
    Game& game = session.game();
    const int32_t gold = game.stat().gold();
    player.press_key(Keys::kGKey);
    player.press_key(Keys::kGKey);
    press_with_ctrl(Keys::kGKey);
    settle();
    EXPECT_EQ(game.stat().gold(), gold + Keys::kCheatGold);
    player.press_key(Keys::kSpaceKey);
    settle();
    EXPECT_EQ(top(), "GameScreen");
    EXPECT_FALSE(screen->paused());

    zelvo::plinth::config().set_bool("debug/@cheats_enable", false);
    player.press_key(Keys::kGKey);
    player.press_key(Keys::kF11Key);
    press_with_ctrl(Keys::kF11Key);
    player.advance(2.0);
    EXPECT_EQ(top(), "GameScreen");
    EXPECT_EQ(game.stat().gold(), gold + Keys::kCheatGold);

    zelvo::plinth::config().set_bool("debug/@cheats_enable", true);
    press_with_ctrl(Keys::kF11Key);
    ASSERT_TRUE(shows("LevelFailedScreen"));
    EXPECT_EQ(game.lives().count(), 1);
}

// Escape opens the game menu, which stops the level; its exit leaves the game for the main menu.
TEST_F(GameScreenTest, TheGameMenuStopsTheLevelAndItsExitLeavesTheGame) {
    play("meadow", 0);
    player.press_key(kEscape);
    ASSERT_TRUE(shows("GameMenuScreen"));
    const float played = session.game().stat().play_time();
    player.advance(1.0);
    EXPECT_EQ(session.game().stat().play_time(), played);
    // The menu lies centred; its exit button is centred on its skin x.
    player.click_at(300 + 100, 200 + 22);
    ASSERT_TRUE(shows("BasicScreen")) << top() << " " << session.exit_to_menu_requested();
    EXPECT_EQ(screens().top_screen(), &below);
    EXPECT_TRUE(session.exit_to_menu_requested());
}

// A turn that moves an ill flower waits for the player's answer; the level stands still meanwhile.
TEST_F(GameScreenTest, TurningAnIllFlowerAsksFirstAndOnlyYesTurns) {
    // One web keeps the level going; no turn here lines up three.
    constexpr const char* kIll = "1i 2 3 4B\n 5 1 2 3";
    struct Case {
        int key;
        bool turned;
    };
    for (const Case c : {Case{kEscape, false}, Case{kEnter, true}}) {
        SCOPED_TRACE(c.key);
        play("meadow", 0, kIll);
        ASSERT_NE(session.game().level(), nullptr);
        const std::string before = kandrel::test::PictureOf(session.game().level()->cells());
        player.click_at(kFirstCorner.x, kFirstCorner.y);
        ASSERT_TRUE(shows("MessageScreen"));
        const float played = session.game().stat().play_time();
        player.advance(0.5);
        EXPECT_EQ(session.game().stat().play_time(), played);
        EXPECT_EQ(kandrel::test::PictureOf(session.game().level()->cells()), before);
        player.press_key(c.key);
        ASSERT_TRUE(shows("GameScreen"));
        player.advance(1.0);
        EXPECT_GT(session.game().stat().play_time(), played);
        ASSERT_NE(session.game().level(), nullptr);
        EXPECT_EQ(kandrel::test::PictureOf(session.game().level()->cells()) != before, c.turned);
        EXPECT_EQ(session.game().level()->stat().turns(), c.turned ? 1 : 0);
        screens().pop_screen();
        settle();
        screen.reset();
    }
}

}  // namespace
