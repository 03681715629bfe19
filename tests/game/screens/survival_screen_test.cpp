// The survival game on the headless game application: its level on the game screen, played
// through the window's pointer and keys on the virtual clock; the shop opened from the level and
// the bonus panel as the player finds it afterwards; the clock run out and the gold drained.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/ImagePushButton.h"
#include "framework/plinth/KeyboardEvents.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Tooltip.h"
#include "game/app/App.h"
#include "game/app/HighScoreTable.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "game/board/CutBonus.h"
#include "game/controls/BoardControl.h"
#include "game/controls/hud_skin.h"
#include "game/levels/LevelKinds.h"
#include "game/levels/SurvivalLevel.h"
#include "game/levels/level_skin.h"
#include "game_screen_pack.h"
#include "game/screens/GameScreen.h"
#include "game/screens/SessionScreenMaker.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/session/GameStat.h"
#include "game/tutorial/TutorialIds.h"
#include "game/support/sound_trace.h"
#include "platform/system/crand.h"
#include "platform/window/headless.h"
#include "support/board_picture.h"
#include "support/framework_app.h"
#include "support/test_env.h"
#include "game/support/shown_balloon.h"

namespace {

using namespace zelvo::kandrel;
using kandrel::test::HudSkin;
using kandrel::test::ScriptedPlayer;
namespace pack = kandrel::test::game_screen_pack;

// No three alike in a line anywhere: nothing moves unless the player acts.
constexpr const char* kBoard = "0 2 4 1\n 5 1 3 6";
constexpr int kEscape = zelvo::plinth::ScreenControl::kEscapeKey;
constexpr int kSpace = GameScreen::InputHandler::kSpaceKey;
constexpr float kSurvivalTime = 2.0f;
constexpr int kGold = 3;
// Window points: the triangle of the first two top cells and the first of the second row; the
// bonus panel's first button; the shop button.
constexpr int kFirstCornerX = 140, kFirstCornerY = 80;
constexpr int kPanelButtonX = 720, kPanelButtonY = 120;
constexpr int kShopX = 48, kShopY = 488;
constexpr const char* kGoldTick = "/board/survival_gold_tick";

// The survival game of one survival level, two seconds long, with a single life.
std::string WritePack() {
    const std::string dir = kandrel::test::MakeTempDir("survivalscreen");
    std::filesystem::create_directories(dir + "/xml");
    kandrel::test::WriteFileBytes(
        dir + "/xml/levels.xml",
        "<?xml version=\"1.0\"?>\n<root><lives><at_start adventure=\"2\" survival=\"1\"/></lives>\n"
        "<survival_time time=\"" +
            std::to_string(kSurvivalTime) +
            "\"/>\n"
            "<bonus_price cut=\"60\" heal_all_ill=\"90\" heal_all=\"150\"/>\n"
            "<boards><small width=\"4\" height=\"2\" cells=\"" +
            pack::BoardCells(kBoard) +
            "\" position=\"100 50\" dimensions=\"400 300\"/></boards>\n"
            "<survival board=\"small\" flowers_count=\"5\" flowers_set=\"test\" skin_size_set=\"test_size\" "
            "dead_limit=\"5\" turns_to_ill=\"10\">\n"
            " <survival><l mode=\"survival\"/></survival>\n"
            "</survival></root>\n");
    return dir;
}

// The clock, the shop button, the bonus panel with two places, and the shop.
std::vector<HudSkin::Picture> Pictures() {
    std::vector<HudSkin::Picture> pictures{{"root/survival_shop_button/normal", 56, 56, 0xFFC0A000u},
                                           {"root/select_bonus_control/back", 40, 90, 0xFF204020u},
                                           {"root/shop_screen/gold", 24, 16, 0xFFFFD700u},
                                           {"root/shop_screen/buy/normal", 40, 30, 0xFF00FF00u},
                                           {"root/shop_screen/sell/normal", 40, 30, 0xFFFF0000u},
                                           // The lesson on the clock run out.
                                           {"root/tutorial/time_survival_fader", 145, 30, 0xFFFFFFFFu},
                                           {"root/start_location/grandma", 20, 16, 0xFFC08040u},
                                           {"root/dagger/normal", 6, 6, 0xFF800000u}};
    for (const char* kind : {"cut", "heal_all_ill", "heal_all"}) {
        pictures.push_back({std::string("root/bonuses/select/") + kind, 20, 20, 0xFFFF0000u});
        pictures.push_back({std::string("root/shop_screen/") + kind, 30, 30, 0xFF10A010u});
        pictures.push_back({std::string("root/shop_screen/") + kind + "/disabled", 30, 30, 0xFF808080u});
    }
    return pack::Pictures(pictures);
}

std::string SkinXml() {
    return pack::SkinXml(
        "<time position=\"0 40\" dimensions=\"145 30\" color=\"255 246 220\" offset=\"16 23\"/>"
        "<survival_shop_button position=\"20 460\" dimensions=\"56 56\"/>"
        "<select_bonus_control position=\"700 100\" dimensions=\"40 90\">"
        "<b0 position=\"0 0\" dimensions=\"40 40\"><target position=\"5 5\" dimensions=\"30 30\"/></b0>"
        "<b1 position=\"0 40\" dimensions=\"40 40\"><target position=\"5 45\" dimensions=\"30 30\"/></b1>"
        "</select_bonus_control>" +
        pack::ShopScreenXml());
}

class SurvivalScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::CSrand(11);
        for (const char* table : {"adventure", "survival"}) high_scores(table).load(table);
        screens().push_screen(&below);
        static int players = 0;
        user = session.users().create_user("survivor_" + std::to_string(++players));
        ASSERT_TRUE(user) << "the player was not made";
        session.set_user(user);
    }
    void TearDown() override {
        // The game goes as the main menu lets it go: its map takes the level's screen along.
        session.close_game();
        screens().clear_screens();
        player.advance(0.1);
    }

    zelvo::plinth::ScreenSystem& screens() { return *app.screen_system(); }
    std::string top() const { return player.top_screen_name(); }
    // The screen is on top and its push effect has ended: it takes input.
    bool shows(const std::string& name, double limit = 10.0) {
        if (!player.run_until([&] { return top() == name; }, limit)) return false;
        player.advance(0.5);
        return top() == name;
    }
    // The new survival game as the main menu starts it, with the player's gold and shears laid in
    // before the map comes up and pushes the level's screen.
    SurvivalLevel* start() {
        session.start_survival(true);
        auto* level = dynamic_cast<SurvivalLevel*>(session.game().level());
        if (!level) return nullptr;
        level->cells() = kandrel::test::GridFromPicture(kBoard);
        session.game().stat().set_gold(kGold);
        session.game().inventory().add(CutBonus(), 1);
        EXPECT_TRUE(
            player.run_until([&] { return top() == "GameScreen" && !game_screen()->effect_running(); }, 2.0))
            << top();
        // The board slides in.
        player.advance(1.0);
        return level;
    }
    // The level's screen, over the hidden map that pushed it.
    GameScreen* game_screen() { return dynamic_cast<GameScreen*>(screens().top_screen()); }
    BoardControl& board(SurvivalLevel& level) { return *level.board_control(); }

    kandrel::test::HeadlessAppEnvironment env{WritePack()};
    kandrel::test::Headless<App> app;
    bool started = pack::StartApp(app);
    HudSkin skin{
        Pictures(),
        pack::Fonts({"root/bonuses/select/font", "root/shop_screen/font", "root/shop_screen/bonuses/font"}),
        SkinXml(),
        pack::TextsXml("<shop_apply label=\"1\"/><shop_cancel label=\"0\"/>",
                       "<shop><count text=\"%count%\"/><price text=\"%price%\"/></shop>"
                       "<tutorial time_sutvival=\"6\"/>")};
    ScriptedPlayer player{app};
    zelvo::plinth::BasicScreen below{app.screen_system(), "root/below"};
    GameSession session{app, std::make_unique<zelvo::kandrel::SessionScreenMaker>(), level_kinds()};
    std::shared_ptr<User> user;
};

}  // namespace

// The shop button opens the shop once; while it is open the clock stands still. Closing it leaves
// one live panel: the shears armed before the visit are put down, and the rebuilt panel arms
// and pays for them.
TEST_F(SurvivalScreenTest, TheShopVisitedFromTheLevelLeavesTheBonusPanelWorking) {
    // The clock may run out on the way: its lesson has its own test.
    user->add_item(tutorial_id::kSurvivalTime);
    SurvivalLevel* level = start();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->shop_button(), nullptr);
    EXPECT_TRUE(level->shop_button()->is_visible());

    player.click_at(kPanelButtonX, kPanelButtonY);
    player.advance(0.1);
    ASSERT_NE(board(*level).armed_bonus(), nullptr);

    player.click_at(kShopX, kShopY);
    ASSERT_TRUE(shows("ShopScreen")) << top();
    const float time_left = level->time_left();
    player.advance(1.0);
    EXPECT_EQ(level->time_left(), time_left);
    player.press_key(kEscape);
    ASSERT_TRUE(shows("GameScreen")) << top();
    // Once: the shop is not offered again without another click.
    player.advance(0.5);
    EXPECT_EQ(top(), "GameScreen");
    EXPECT_EQ(board(*level).armed_bonus(), nullptr);
    EXPECT_EQ(session.game().inventory().count("cut"), 1);

    // The rebuilt panel's button arms the shears; cutting the triangle pays for them once.
    player.click_at(kPanelButtonX, kPanelButtonY);
    player.advance(0.1);
    ASSERT_NE(board(*level).armed_bonus(), nullptr);
    player.click_at(kFirstCornerX, kFirstCornerY);
    player.advance(0.5);
    EXPECT_EQ(board(*level).armed_bonus(), nullptr);
    EXPECT_EQ(session.game().inventory().count("cut"), 0);
}

// Past its time the survival level first explains the draining gold, the game held meanwhile;
// then it drains a gold a second, with the tick each time, and the game is over when the gold is
// gone. The pause stops the drain with the level.
TEST_F(SurvivalScreenTest, PastItsTimeTheGoldDrainsUntilTheGameIsOver) {
    kandrel::test::SoundTrace sounds;
    SurvivalLevel* level = start();
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(player.run_until([&] { return level->clock().time_out(); }, kSurvivalTime + 1.0));
    ASSERT_TRUE(shows("TutorialSimpleScreen", 1.0)) << top();
    player.advance(2.0);
    EXPECT_EQ(session.game().stat().gold(), kGold);
    EXPECT_EQ(sounds.count(kGoldTick), 0);
    zelvo::plinth::Tooltip* balloon = kandrel::test::ShownBalloon(*app.mWidgetManager);
    ASSERT_NE(balloon, nullptr);
    const zelvo::plinth::Point at = balloon->content()->absolute_position();
    player.click_at(at.x + 1, at.y + 1);
    ASSERT_TRUE(player.run_until([&] { return top() == "GameScreen"; }, 1.0)) << top();
    EXPECT_TRUE(user->has_item(tutorial_id::kSurvivalTime));
    EXPECT_EQ(sounds.count(kGoldTick), 0);
    player.advance(1.5);
    EXPECT_EQ(sounds.count(kGoldTick), 1);
    EXPECT_EQ(session.game().stat().gold(), kGold - 1);

    player.press_key(kSpace);
    ASSERT_TRUE(shows("PauseScreen")) << top();
    player.advance(3.0);
    EXPECT_EQ(sounds.count(kGoldTick), 1);
    EXPECT_EQ(session.game().stat().gold(), kGold - 1);
    player.press_key(kSpace);
    ASSERT_TRUE(shows("GameScreen")) << top();

    ASSERT_TRUE(player.run_until([&] { return session.game().stat().gold() == 1; }, 1.5));
    EXPECT_EQ(sounds.count(kGoldTick), kGold - 1);
    EXPECT_EQ(top(), "GameScreen");
    ASSERT_TRUE(shows("GameOverScreen")) << top();
    EXPECT_EQ(sounds.count(kGoldTick), kGold);
    EXPECT_EQ(session.game().stat().gold(), 0);
}

// Space, like a lost focus, pauses only a screen on top, and only a key no control took first.
TEST_F(SurvivalScreenTest, OnlyTheScreenOnTopPausesAndOnlyForAKeyNoControlTook) {
    user->add_item(tutorial_id::kSurvivalTime);
    ASSERT_NE(start(), nullptr);
    GameScreen* game = game_screen();
    ASSERT_NE(game, nullptr);
    auto* backend = platform::ActiveHeadlessBackend();

    player.click_at(kShopX, kShopY);
    ASSERT_TRUE(shows("ShopScreen")) << top();
    player.press_key(kSpace);
    backend->Signal(app.mMainWindow, platform::NativeEvent::Kind::FocusLost);
    player.advance(0.2);
    backend->Signal(app.mMainWindow, platform::NativeEvent::Kind::FocusGained);
    player.advance(0.2);
    EXPECT_EQ(top(), "ShopScreen");
    EXPECT_FALSE(game->paused());
    player.press_key(kEscape);
    ASSERT_TRUE(shows("GameScreen")) << top();

    // A control of the screen that takes every key before the screen's own handler.
    class KeyTaker : public zelvo::plinth::Control {
    public:
        using Control::Control;
        zelvo::plinth::EventResult accepts(zelvo::plinth::events::Event& event) override {
            return dynamic_cast<zelvo::plinth::KeyboardEvent*>(&event) != nullptr;
        }
        zelvo::plinth::EventResult handle(zelvo::plinth::events::Event&) override { return true; }
    };
    {
        KeyTaker taker(game->control(), std::string());
        player.press_key(kSpace);
        player.advance(0.2);
        EXPECT_EQ(top(), "GameScreen");
        EXPECT_FALSE(game->paused());
    }
    player.press_key(kSpace);
    EXPECT_TRUE(shows("PauseScreen")) << top();
    EXPECT_TRUE(game->paused());
}
