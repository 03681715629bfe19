// The survival game on the headless game application: its level on the game screen, played
// through the window's pointer and keys on the virtual clock; the shop opened from the level and
// the bonus panel as the player finds it afterwards; the clock run out and the gold drained.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/plinth/ImagePushButton.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "game/app/App.h"
#include "game/app/HighScoreTable.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "game/board/CutBonus.h"
#include "game/controls/BoardControl.h"
#include "game/controls/hud_skin.h"
#include "game/levels/SurvivalLevel.h"
#include "game/levels/level_skin.h"
#include "game/screens/GameScreen.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/session/GameStat.h"
#include "game/support/sound_trace.h"
#include "platform/system/crand.h"
#include "support/board_picture.h"
#include "support/framework_app.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::kandrel;
using kandrel::test::HudSkin;
using kandrel::test::LevelSkin;
using kandrel::test::ScriptedPlayer;

// No three alike in a line anywhere: nothing moves unless the player acts.
constexpr const char* kBoard = "0 2 4 1\n 5 1 3 6";
constexpr int kEscape = zelvo::plinth::ScreenControl::kEscapeKey;
constexpr float kSurvivalTime = 2.0f;
constexpr int kGold = 3;
// Window points: the triangle of the first two top cells and the first of the second row; the
// bonus panel's first button; the shop button.
constexpr int kFirstCornerX = 140, kFirstCornerY = 80;
constexpr int kPanelButtonX = 720, kPanelButtonY = 120;
constexpr int kShopX = 48, kShopY = 488;
constexpr const char* kGoldTick = "/board/survival_gold_tick";

std::string BoardCells() {
    const CellGrid grid = kandrel::test::GridFromPicture(kBoard);
    std::string cells;
    for (int r = 0; r < grid.height(); ++r) {
        for (int c = 0; c < grid.width(); ++c)
            cells += (cells.empty() ? "" : ",") + std::to_string(grid.at(c, r).flags());
    }
    return cells;
}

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
            BoardCells() +
            "\" position=\"100 50\" dimensions=\"400 300\"/></boards>\n"
            "<survival board=\"small\" flowers_count=\"5\" flowers_set=\"test\" skin_size_set=\"test_size\" "
            "dead_limit=\"5\" turns_to_ill=\"10\">\n"
            " <survival><l mode=\"survival\"/></survival>\n"
            "</survival></root>\n");
    return dir;
}

std::vector<HudSkin::Picture> Pictures() {
    std::vector<HudSkin::Picture> pictures = LevelSkin::Pictures();
    pictures.push_back({"root/game/decor", 4, 4, 0xFF102030u});
    pictures.push_back({"root/tooltips/baloon", 4, 4, 0xFF303030u});
    pictures.push_back({"root/survival_shop_button/normal", 56, 56, 0xFFC0A000u});
    pictures.push_back({"root/select_bonus_control/back", 40, 90, 0xFF204020u});
    for (const char* kind : {"cut", "heal_all_ill", "heal_all"}) {
        pictures.push_back({std::string("root/bonuses/select/") + kind, 20, 20, 0xFFFF0000u});
        pictures.push_back({std::string("root/shop_screen/") + kind, 30, 30, 0xFF10A010u});
        pictures.push_back({std::string("root/shop_screen/") + kind + "/disabled", 30, 30, 0xFF808080u});
    }
    pictures.push_back({"root/shop_screen/gold", 24, 16, 0xFFFFD700u});
    pictures.push_back({"root/shop_screen/buy/normal", 40, 30, 0xFF00FF00u});
    pictures.push_back({"root/shop_screen/sell/normal", 40, 30, 0xFFFF0000u});
    return pictures;
}

std::vector<std::string> Fonts() {
    std::vector<std::string> fonts = LevelSkin::Fonts();
    for (const char* font : {"root/fonts/headers", "root/level_failed/table/font", "root/game_over/table/font",
                             "root/message_screen/font", "root/tooltips/baloon/font", "root/bonuses/select/font",
                             "root/shop_screen/font", "root/shop_screen/bonuses/font"})
        fonts.push_back(font);
    return fonts;
}

std::string ResultSkin(const std::string& prefix, const char* headers) {
    return "<" + prefix + " position=\"0 0\" dimensions=\"400 300\">" + headers +
           "<table position=\"20 40\"><row height=\"10\"/><col_0 width=\"100\"/><col_1 width=\"60\"/></table>"
           "<ok position=\"180 260\"/></" +
           prefix + ">";
}

std::string Shelf(const std::string& kind, int y) {
    return "<" + kind + " position=\"20 " + std::to_string(y) +
           "\" dimensions=\"360 40\"><image position=\"0 0\"/><count_text position=\"50 0\"/>"
           "<price_text position=\"50 20\"/><buy position=\"200 0\" dimensions=\"40 30\"/>"
           "<sell position=\"250 0\" dimensions=\"40 30\"/></" +
           kind + ">";
}

std::string SkinXml() {
    std::string xml = LevelSkin::SkinXml();
    xml.erase(xml.rfind("</root>"));
    return xml +
           "<game position=\"0 0\" dimensions=\"800 600\"><menu_button position=\"700 560\" dimensions=\"80 "
           "30\"><menu position=\"40 0\"/></menu_button></game>"
           "<button><normal normal=\"255 255 255\" active=\"255 255 0\" disabled=\"128 128 128\"/></button>"
           "<time position=\"0 40\" dimensions=\"145 30\" color=\"255 246 220\" offset=\"16 23\"/>"
           "<survival_shop_button position=\"20 460\" dimensions=\"56 56\"/>"
           "<select_bonus_control position=\"700 100\" dimensions=\"40 90\">"
           "<b0 position=\"0 0\" dimensions=\"40 40\"><target position=\"5 5\" dimensions=\"30 30\"/></b0>"
           "<b1 position=\"0 40\" dimensions=\"40 40\"><target position=\"5 45\" dimensions=\"30 30\"/></b1>"
           "</select_bonus_control>"
           "<shop_screen position=\"100 50\" dimensions=\"400 300\"><money position=\"20 20\"/>"
           "<ok position=\"100 250\"/><cancel position=\"300 250\"/>" +
           Shelf("cut", 80) + Shelf("heal_all_ill", 130) + Shelf("heal_all", 180) +
           "</shop_screen>"
           "<tooltips><baloon><padding left=\"10\" top=\"10\" right=\"10\" bottom=\"10\"/></baloon></tooltips>"
           "<below position=\"0 0\" dimensions=\"800 600\"/>" +
           ResultSkin("level_failed", "<header_1 position=\"200 10\"/><header_2 position=\"200 20\"/>") +
           ResultSkin("game_over", "<header position=\"200 10\"/>") + "</root>";
}

std::string TextsXml() {
    std::string xml = LevelSkin::TextsXml();
    xml.erase(xml.rfind("</root>"));
    return xml +
           "<buttons><ok label=\"0\"/><menu label=\"4\"/><shop_apply label=\"1\"/><shop_cancel label=\"0\"/>"
           "</buttons><shop><count text=\"%count%\"/><price text=\"%price%\"/></shop></root>";
}

bool StartApp(App& app) {
    app.mWidth = 800;
    app.mHeight = 600;
    kandrel::test::StartHeadlessApp(app);
    zelvo::plinth::set_screen_size({800, 600});
    return true;
}

class SurvivalScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::CSrand(11);
        for (const char* table : {"adventure", "survival"}) high_scores(table).load(table);
        screens().push_screen(&below);
        static int players = 0;
        user = session.users().create_user("survivor_" + std::to_string(++players));
        session.set_user(user);
    }
    void TearDown() override { screens().clear_screens(); }

    zelvo::plinth::ScreenSystem& screens() { return *app.screen_system(); }
    std::string top() const { return player.top_screen_name(); }
    // The screen is on top and its push effect has ended: it takes input.
    bool shows(const std::string& name, double limit = 10.0) {
        if (!player.run_until([&] { return top() == name; }, limit)) return false;
        player.advance(0.5);
        return top() == name;
    }
    // The new survival game as the main menu starts it, with the player's gold and shears; its
    // game screen is pushed as the map pushes it for a game that holds a level.
    SurvivalLevel* start() {
        session.start_survival(true);
        player.advance(0.2);
        auto* level = dynamic_cast<SurvivalLevel*>(session.game().level());
        if (!level) return nullptr;
        level->cells() = kandrel::test::GridFromPicture(kBoard);
        session.game().stat().set_gold(kGold);
        session.game().inventory().add(CutBonus(), 1);
        screen = std::make_unique<GameScreen>(session);
        screens().push_screen(screen.get());
        EXPECT_TRUE(player.run_until([&] { return screen->is_active() && !screen->effect_running(); }, 2.0));
        // The board slides in.
        player.advance(1.0);
        return level;
    }
    BoardControl& board(SurvivalLevel& level) { return *level.board_control(); }

    kandrel::test::HeadlessAppEnvironment env{WritePack()};
    kandrel::test::Headless<App> app;
    bool started = StartApp(app);
    HudSkin skin{Pictures(), Fonts(), SkinXml(), TextsXml()};
    ScriptedPlayer player{app};
    zelvo::plinth::BasicScreen below{app.screen_system(), "root/below"};
    GameSession session{app};
    std::shared_ptr<User> user;
    std::unique_ptr<GameScreen> screen;
};

}  // namespace

// The shop button opens the shop once; while it is open the clock stands still. Closing it leaves
// one live panel: the shears armed before the visit are put down, and the rebuilt panel arms
// and pays for them.
TEST_F(SurvivalScreenTest, TheShopVisitedFromTheLevelLeavesTheBonusPanelWorking) {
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

// Past its time the survival level drains a gold a second, with the tick each time, and the game
// is over when the gold is gone.
TEST_F(SurvivalScreenTest, PastItsTimeTheGoldDrainsUntilTheGameIsOver) {
    kandrel::test::SoundTrace sounds;
    SurvivalLevel* level = start();
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(player.run_until([&] { return level->clock().time_out(); }, kSurvivalTime + 1.0));
    EXPECT_EQ(sounds.count(kGoldTick), 0);
    player.advance(kGold - 0.5);
    EXPECT_EQ(sounds.count(kGoldTick), kGold - 1);
    EXPECT_EQ(session.game().stat().gold(), 1);
    EXPECT_EQ(top(), "GameScreen");
    ASSERT_TRUE(shows("GameOverScreen")) << top();
    EXPECT_EQ(sounds.count(kGoldTick), kGold);
}
