// The game screen on the headless game application: a player's session with its files, levels of
// a small levels file played through the window's pointer and keys on the virtual clock, and
// what follows their end read back from the screens and the saved game.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/ConfigStore.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/App.h"
#include "game/app/HighScoreTable.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "game/board/BoardManager.h"
#include "game/controls/BoardControl.h"
#include "game/controls/LocationControl.h"
#include "game/controls/hud_skin.h"
#include "game/levels/Level.h"
#include "game/levels/LevelKinds.h"
#include "game/levels/level_skin.h"
#include "game/screens/AdventureStartLevelPushScreenEffect.h"
#include "game_screen_pack.h"
#include "game/screens/GameScreen.h"
#include "game/screens/GlobalMapScreen.h"
#include "game/screens/SessionScreenMaker.h"
#include "game/screens/StartLocationScreen.h"
#include "game/session/Game.h"
#include "game/session/GameFile.h"
#include "game/session/GameSession.h"
#include "game/support/seen_tutorials.h"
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
// The map's background is larger than the window, so that the view can centre on a location.
constexpr Point kMap{1200, 800};
constexpr int kLocationSide = 4;

// Each board has three webs (3/8 of its cells), as many as the board the tests lay on it.
// meadow: two levels; brook: one, whose result opens the forest and pays a prize; swamp: a
// level lost at its first step; bog: a level without webs, so both won and lost at its first step. Two lives at the start.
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
            "percent=\"0.375\" dead_limit=\"5\" turns_to_ill=\"10\">\n"
            " <prehistory enable=\"meadow\"/>\n"
            " <meadow><l mode=\"clear_web\"/><l mode=\"clear_web\"/></meadow>\n"
            " <brook enable=\"forest\" money_prize=\"" +
            std::to_string(kPrize) +
            "\"><l mode=\"clear_web\"/></brook>\n"
            " <swamp><l mode=\"clear_web\" dead_limit=\"0\"/></swamp>\n"
            " <bog><l mode=\"clear_web\" dead_limit=\"0\" percent=\"0\"/></bog>\n"
            "</adventure></root>\n");
    return dir;
}

// The map under the game: its background, the locations the tests play besides the pack's, the
// locations' sparkles.
std::vector<HudSkin::Picture> MapPictures() {
    std::vector<HudSkin::Picture> pictures{{"root/global_map/bkg", kMap.x, kMap.y, 0xFF205020u}};
    for (const char* location : {"brook", "swamp", "bog"})
        pictures.push_back({std::string("root/global_map/locations/") + location, kLocationSide,
                            kLocationSide, 0xFF406040u});
    for (int look = 0; look < 4; ++look)
        pictures.push_back({"root/highlight_location/t" + std::to_string(look), 4, 4, 0xFFFFFF80u, 2});
    return pictures;
}

constexpr const char* kSparklesXml =
    "<highlight_location><t0 play_time=\"0.5\"/><t1 play_time=\"0.5\"/><t2 play_time=\"0.5\"/>"
    "<t3 play_time=\"0.5\"/></highlight_location>";

class GameScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::CSrand(7);
        for (const char* table : {"adventure", "survival"}) high_scores(table).load(table);
        screens().push_screen(&below);
        static int players = 0;
        user = session.users().create_user("screen_player_" + std::to_string(++players));
        ASSERT_TRUE(user) << "the player was not made";
        session.set_user(user);
        // The lessons have their own tests.
        kandrel::test::SeeEveryTutorial(*user);
        session.start_adventure(true);
        settle();
        // The locations the tests play besides the one the opening opens, as a game further on holds them.
        for (const char* location : {"brook", "swamp", "bog"}) session.game().open_item(location);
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
        // The game goes as the main menu lets it go: its map takes a level's screen along.
        session.close_game();
        screens().clear_screens();
        settle();
    }

    zelvo::plinth::ScreenSystem& screens() { return *app.screen_system(); }
    void settle() { player.advance(0.2); }
    std::string top() const { return player.top_screen_name(); }
    GameScreen* game_screen() const { return map->game_screen(); }

    // Clicks the location where the map shows it now.
    void click_location(const std::string& map_key) {
        for (const auto& location : map->location_controls()) {
            if (location->map_key() != map_key) continue;
            const Point at = location->position();
            player.click_at(at.x + location->size().x / 2, at.y + location->size().y / 2);
            return;
        }
        ADD_FAILURE() << map_key << " is not on the map";
    }
    // The player's way into a level: the location on the map, its dialogue accepted with Enter;
    // the map pushes the level's screen, which zooms in from the map.
    void start(const std::string& location) {
        click_location(location);
        ASSERT_TRUE(shows("StartLocationScreen", 3.0)) << top();
        player.press_key(kEnter);
        ASSERT_TRUE(player.run_until([&] { return top() == "GameScreen"; }, 2.0)) << top();
        ASSERT_NE(session.game().level(), nullptr);
        ASSERT_EQ(screens().top_screen(), game_screen());
    }
    // A level started and shown; on the webs board its three webs are all the level has to clear.
    // The board is laid while the screen zooms in, before the game's first step.
    void play(const std::string& location, const char* board = nullptr) {
        ASSERT_NO_FATAL_FAILURE(start(location));
        ASSERT_TRUE(game_screen()->effect_running());
        if (board) {
            const CellGrid grid = kandrel::test::GridFromPicture(board);
            BoardManager& manager = *session.game().level()->board_manager();
            for (int r = 0; r < grid.height(); ++r)
                for (int c = 0; c < grid.width(); ++c) manager.set_cell(c, r, grid.at(c, r));
        }
        ASSERT_TRUE(player.run_until([&] { return !game_screen()->effect_running(); }, 5.0));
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
    // The win key pressed: how long after it the board starts to leave, and whether anything
    // still moved on the board then.
    struct BoardLeave {
        bool left = false;
        bool busy = true;
        float waited = 0;
    };
    BoardLeave win_by_key() {
        BoardLeave leave;
        Level& level = *session.game().level();
        const BoardControl& board = *level.board_control();
        const Point origin = board.position();
        const float won_at = session.game().stat().play_time();
        player.press_key(Keys::kF11Key);
        leave.left = player.run_until(
            [&] {
                if (board.position() == origin) return false;
                const BoardManager& b = *level.board_manager();
                leave.busy = b.arrivals_pending() > 0 || b.falls_pending() > 0 || b.removals_pending() > 0 ||
                             b.has_float_points();
                leave.waited = session.game().stat().play_time() - won_at;
                return true;
            },
            5.0);
        return leave;
    }
    // The adventure as its file holds it now.
    std::unique_ptr<GameFile> stored() {
        auto file = std::make_unique<GameFile>(user->folder(), nullptr, level_kinds());
        if (!file->load("adventure")) return nullptr;
        return file;
    }

    kandrel::test::HeadlessAppEnvironment env{WritePack()};
    kandrel::test::Headless<App> app;
    bool started = pack::StartApp(app);
    HudSkin skin{pack::Pictures(MapPictures()), pack::Fonts(), pack::SkinXml(kSparklesXml), pack::TextsXml()};
    ScriptedPlayer player{app};
    zelvo::plinth::BasicScreen below{app.screen_system(), "root/below"};
    GameSession session{app, std::make_unique<zelvo::kandrel::SessionScreenMaker>(), level_kinds()};
    std::shared_ptr<User> user;
    GlobalMapScreen* map = nullptr;
};

// The turn chains the three webs; the level ends once their flights have landed, the board has
// slid out, and the statistics show. The level's last step deletes nothing under its own feet.
TEST_F(GameScreenTest, ALevelWonWithRealMovesShowsItsStatisticsAndLeadsToTheNextStage) {
    ASSERT_NO_FATAL_FAILURE(play("meadow", kWebs));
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

    // Accepted, the next level's screen comes at once: no zoom, no fade.
    player.advance(1.0);
    player.press_key(kEnter);
    ASSERT_TRUE(player.run_until([&] { return top() == "GameScreen" && game.level() != nullptr; }, 2.0))
        << top();
    EXPECT_EQ(screens().top_screen(), game_screen());
    EXPECT_FALSE(game_screen()->effect_running());
    ASSERT_NE(game.level(), nullptr);
    EXPECT_EQ(game.level()->location_name(), "meadow");
    EXPECT_EQ(game.level()->index(), 1);
    // One level screen over the map.
    EXPECT_EQ(screens().depth(), 3);
    EXPECT_EQ(screens().screen_at(1), map);
}

// The last level of a location: its statistics are in the game the location's result saves.
TEST_F(GameScreenTest, TheLastLevelOfALocationSavesItsStatisticsWithTheResult) {
    ASSERT_NO_FATAL_FAILURE(play("brook", kWebs));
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

// A location clicked on the map: its level's screen zooms from the map as it was into that
// location, 2.5 times, while the map's view moves there; the game waits for the zoom to end.
TEST_F(GameScreenTest, ALevelStartsZoomingIntoItsLocationAndWaitsForTheZoom) {
    ASSERT_EQ(map->view_center(), (Point{400, 300}));
    ASSERT_NO_FATAL_FAILURE(start("swamp"));
    const AdventureStartLevelPushScreenEffect& zoom = game_screen()->start_level_effect();
    ASSERT_NE(zoom.image(), nullptr);
    EXPECT_EQ(zoom.image()->mWidth, kMap.x);
    // The swamp's centre, as near the window's centre as the map allows.
    const Point swamp{700 + kLocationSide / 2, 560 + kLocationSide / 2};
    EXPECT_EQ(map->view_center(), (Point{swamp.x, kMap.y - 300}));
    ASSERT_TRUE(game_screen()->effect_running());
    EXPECT_EQ(session.game().stat().play_time(), 0.0f);
    ASSERT_TRUE(player.run_until([&] { return zoom.zoom_progress() >= 1.0f; }, 2.0));
    // Fully zoomed: a 2.5 times smaller part of the map, centred on the location.
    const Plinth::Rect part = zoom.source_rect();
    EXPECT_EQ(part.mWidth, 320);
    EXPECT_EQ(part.mHeight, 240);
    EXPECT_EQ(part.mX + part.mWidth / 2, swamp.x);
    EXPECT_EQ(part.mY + part.mHeight / 2, swamp.y);
    EXPECT_EQ(session.game().stat().play_time(), 0.0f);
    ASSERT_TRUE(player.run_until([&] { return !game_screen()->effect_running(); }, 2.0));
    player.advance(0.3);
    EXPECT_GT(session.game().stat().play_time(), 0.0f);
}

// The player's road through one level: the map, the dialogue, the level, the win key, the
// statistics, and back on the map with the location's next stage, declined.
TEST_F(GameScreenTest, TheWinKeyCompletesTheLevelWithoutAMoveAndLeadsBackToTheMap) {
    ASSERT_NO_FATAL_FAILURE(play("meadow"));
    EXPECT_TRUE(session.game().level()->board_control()->is_visible());
    EXPECT_FALSE(map->is_active());
    player.press_key(Keys::kF11Key);
    ASSERT_TRUE(shows("LevelStatScreen"));
    EXPECT_EQ(session.game().levels_won("meadow"), 1);
    EXPECT_EQ(session.game().stat().total_turns(), 0);
    EXPECT_EQ(session.game().lives().count(), 2);
    player.press_key(kEnter);
    ASSERT_TRUE(shows("StartLocationScreen", 3.0)) << top();
    player.press_key(kEscape);
    ASSERT_TRUE(shows("GlobalMapScreen", 3.0)) << top();
    EXPECT_EQ(session.game().level(), nullptr);
    EXPECT_TRUE(map->control().is_visible());
    EXPECT_EQ(map->game_screen(), nullptr);
    EXPECT_EQ(screens().depth(), 2);
}

// A lost level costs a life and goes back to the map; losing the last life ends the game: two
// screens go and the saved game with them.
TEST_F(GameScreenTest, AFailedLevelCostsALifeAndTheLastOneEndsTheGame) {
    ASSERT_NO_FATAL_FAILURE(play("swamp"));
    ASSERT_TRUE(shows("LevelFailedScreen"));
    EXPECT_EQ(session.game().lives().count(), 1);
    EXPECT_EQ(session.game().level(), nullptr);
    EXPECT_EQ(session.game().levels_won("swamp"), 0);
    player.press_key(kEnter);
    ASSERT_TRUE(shows("GlobalMapScreen"));

    session.save();
    ASSERT_NE(stored(), nullptr);
    ASSERT_NO_FATAL_FAILURE(play("swamp"));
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
    ASSERT_NO_FATAL_FAILURE(play("meadow"));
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
    EXPECT_FALSE(game_screen()->paused());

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

// Won and lost in one step: the win counts.
TEST_F(GameScreenTest, ALevelWonAndLostInTheSameStepIsWon) {
    ASSERT_NO_FATAL_FAILURE(play("bog"));
    ASSERT_TRUE(shows("LevelStatScreen")) << top();
    EXPECT_EQ(session.game().levels_won("bog"), 1);
    EXPECT_EQ(session.game().lives().count(), 2);
}

// The board leaves a won level only when the level's end effect has stopped (its star burst
// plays 0.1 s here) and nothing moves on the board any more (a chain's points rise for a
// second).
TEST_F(GameScreenTest, TheBoardLeavesOnlyAfterTheEndEffect) {
    ASSERT_NO_FATAL_FAILURE(play("meadow", kWebs));
    const BoardLeave leave = win_by_key();
    EXPECT_TRUE(leave.left);
    EXPECT_GE(leave.waited, 0.1f);
}

TEST_F(GameScreenTest, TheBoardLeavesOnlyOnceItIsIdle) {
    ASSERT_NO_FATAL_FAILURE(play("meadow", kWebs));
    player.click_at(kFirstCorner.x, kFirstCorner.y);
    const BoardLeave leave = win_by_key();
    EXPECT_TRUE(leave.left);
    EXPECT_FALSE(leave.busy);
    EXPECT_GE(leave.waited, 1.0f);
}

// Escape opens the game menu, which stops the level; its exit leaves the game for the main menu.
TEST_F(GameScreenTest, TheGameMenuStopsTheLevelAndItsExitLeavesTheGame) {
    ASSERT_NO_FATAL_FAILURE(play("meadow"));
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
    ASSERT_NO_FATAL_FAILURE(play("meadow", kIll));
    const std::string before = kandrel::test::PictureOf(session.game().level()->cells());
    struct Case {
        int key;
        bool turned;
    };
    // No leaves the board as it was, so the same turn asks again.
    for (const Case c : {Case{kEscape, false}, Case{kEnter, true}}) {
        SCOPED_TRACE(c.key);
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
    }
}

}  // namespace
