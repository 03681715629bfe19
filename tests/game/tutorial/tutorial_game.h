/*
 * Builds a small adventure on disk, starts the application over it on the headless backend, and
 * lets tests play it by pointer and read the board back. The free functions make the level pack,
 * pictures, fonts, skin and texts, and the fixture's member initialisers use them in declaration
 * order, before SetUp runs. SetUp then makes a player, starts the adventure and gets past the
 * opening dialogue to the map, where a test body begins. The cell and board helpers go through the
 * current level, so play() has to come before them. The clicks and game_held() advance the virtual
 * clock, so calling them moves the game on.
 */
#pragma once
// The tutorials on the headless game application: a player's adventure whose first location,
// "grandma_home", holds the lesson level and the buyers' level, with the lesson's board file,
// played through the window's pointer on the virtual clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/Tooltip.h"
#include "game/app/App.h"
#include "game/app/HighScoreTable.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "game/board/BoardManager.h"
#include "game/board/CellGrid.h"
#include "game/board/CellSkin.h"
#include "game/board/CellView.h"
#include "game/board/CellViews.h"
#include "game/controls/hud_skin.h"
#include "game/levels/Level.h"
#include "game/levels/LevelKinds.h"
#include "game/levels/level_skin.h"
#include "game/screens/GameScreen.h"
#include "game/screens/GlobalMapScreen.h"
#include "game/screens/SessionScreenMaker.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "platform/system/crand.h"
#include "platform/window/headless.h"
#include "support/board_picture.h"
#include "support/framework_app.h"
#include "support/test_env.h"
#include "zelvo/stream.h"

namespace kandrel::test {

using namespace zelvo::kandrel;
using zelvo::plinth::Point;

constexpr int kEnter = zelvo::plinth::ScreenControl::kEnterKey;
constexpr int kRightButton = 1;
// WritePack repeats both sizes as text in the board's width and height attributes, so a change
// here needs one there and in kLessonBoard, whose nine rows hold seven digits each. A board file
// of another size makes the lesson skip itself.
constexpr int kBoardWidth = 7;
constexpr int kBoardHeight = 9;

// The lesson's board: no line of three anywhere; the left turn of (4,7) (5,7) (5,8) brings a 0
// to (5,8) beside (3,8) and (4,8); the right turn of (0,6) (1,6) (0,7) lines up the 3s of row 6.
constexpr const char* kLessonBoard =
    "1 2 4 5 6 7 1\n"
    " 4 5 6 7 1 2 4\n"
    "6 7 1 2 4 5 6\n"
    " 1 2 4 5 6 7 1\n"
    "4 5 6 7 1 2 4\n"
    " 6 7 1 2 4 5 6\n"
    "4 3 3 5 6 7 1\n"
    " 3 5 6 7 2 0 4\n"
    "6 7 1 0 0 1 6\n";

// Cells are {column, row}. The types here start as 2, 0 and 1 and end as 1, 2 and 0: (5,8) hands
// its 1 to (4,7), which hands its 2 to (5,7), which hands its 0 to (5,8).
const CellList kFirstTriangle{{4, 7}, {5, 7}, {5, 8}};
// The types start as 4, 3 and 3 and end as 3, 3 and 4; the third 3 of the line already stands at
// (2,6).
const CellList kSecondTriangle{{0, 6}, {1, 6}, {0, 7}};
const CellList kChain{{3, 8}, {4, 8}, {5, 8}};

// One "1" per cell with commas between and none in front, so 2 by 2 gives "1,1,1,1" and the
// lesson's board gives 63 of them.
inline std::string BoardCells(int width, int height) {
    std::string cells;
    for (int i = 0; i < width * height; ++i) cells += i ? ",1" : "1";
    return cells;
}

// The grid goes out at whatever size it has, which lets the bad-board test write one that does not
// fit the level.
inline void WriteBoard(const std::string& path, const CellGrid& grid) {
    zelvo::io::OFStream out(path);
    grid.write(out);
    out.close();
}

// Returns the new directory, which the fixture hands to its environment. The adventure's
// grandma_home holds two levels, so play(0) starts the first and play(1) the one with combs.
inline std::string WritePack() {
    const std::string dir = MakeTempDir("tutorialfirst");
    std::filesystem::create_directories(dir + "/xml");
    std::filesystem::create_directories(dir + "/data/tutorial");
    WriteFileBytes(
        dir + "/xml/levels.xml",
        "<?xml version=\"1.0\"?>\n<root><comb_prob small=\"1\"/><lives><at_start adventure=\"2\" "
        "survival=\"1\"/></lives>\n"
        "<boards><tut width=\"7\" height=\"9\" cells=\"" +
            BoardCells(kBoardWidth, kBoardHeight) +
            "\" position=\"100 20\" dimensions=\"400 300\"/></boards>\n"
            "<adventure board=\"tut\" flowers_count=\"8\" flowers_set=\"test\" skin_size_set=\"test_size\" "
            "percent=\"0.5\" dead_limit=\"5\" turns_to_ill=\"50\">\n"
            " <prehistory enable=\"grandma_home\"/>\n"
            " <grandma_home><l mode=\"gather_flowers\" count=\"50\"/><l mode=\"gather_flowers\" count=\"50\" "
            "combs=\"3\"/></grandma_home>\n"
            "</adventure></root>\n");
    WriteBoard(dir + "/data/tutorial/board.dat", GridFromPicture(kLessonBoard));
    return dir;
}

// Adds to the level skin's own pictures those the map, the dialogue and the lesson need.
inline std::vector<HudSkin::Picture> Pictures() {
    std::vector<HudSkin::Picture> pictures = LevelSkin::Pictures();
    pictures.push_back({"root/game/decor", 4, 4, 0xFF102030u});
    // The same two location names stand in WritePack's adventure and in SkinXml's global map; keep
    // the three in step.
    for (const char* location : {"prehistory", "grandma_home"})
        pictures.push_back({std::string("root/global_map/locations/") + location, 4, 4, 0xFF406040u});
    pictures.push_back({"root/tooltips/baloon", 4, 4, 0xFF303030u});
    pictures.push_back({"root/start_location/grandma", 20, 20, 0xFF808000u});
    pictures.push_back({"root/dagger/normal", 8, 8, 0xFFC0C0C0u});
    pictures.push_back({"root/tutorial/gather_ctrl_fader", 10, 10, 0xFFFFFFFFu});
    pictures.push_back({"root/cell_skin/simple/selection_down", 4, 4, 0xFFFFFFFFu});
    return pictures;
}

inline std::vector<std::string> Fonts() {
    std::vector<std::string> fonts = LevelSkin::Fonts();
    for (const char* font : {"root/fonts/headers", "root/start_location/font", "root/tooltips/baloon/font",
                             "root/message_screen/font"})
        fonts.push_back(font);
    return fonts;
}

inline std::string SkinXml() {
    std::string xml = LevelSkin::SkinXml();
    // Cuts the closing tag off so that more sections can go inside the same root; the text
    // appended below closes it again. The base text must contain the tag, or erase throws on the
    // npos that rfind returns.
    xml.erase(xml.rfind("</root>"));
    return xml +
           "<game position=\"0 0\" dimensions=\"800 600\"><menu_button position=\"700 560\" dimensions=\"80 "
           "30\"><menu position=\"40 0\"/></menu_button></game>"
           "<button><normal normal=\"255 255 255\" active=\"255 255 0\" disabled=\"128 128 128\"/></button>"
           "<global_map position=\"0 0\" dimensions=\"800 600\"><locations><prehistory position=\"100 100\"/>"
           "<grandma_home position=\"300 200\"/></locations></global_map>"
           "<tooltips><baloon><padding left=\"10\" top=\"10\" right=\"10\" "
           "bottom=\"10\"/></baloon></tooltips>"
           "<start_location position=\"80 90\" dimensions=\"640 430\"><ok position=\"300 370\"/>"
           "<yes position=\"140 370\"/><no position=\"380 370\"/></start_location>"
           "<below position=\"0 0\" dimensions=\"800 600\"/></root>";
}

inline std::string TextsXml() {
    std::string xml = LevelSkin::TextsXml();
    xml.erase(xml.rfind("</root>"));
    return xml +
           "<buttons><ok label=\"0\"/><menu label=\"4\"/></buttons>"
           "<tutorial rotate_1=\"1\" show_chain=\"2\" show_gather_ctrl=\"3\" rotate_2=\"4\" "
           "bouquets_buers_order=\"5\" bouquets_buers_comb=\"6\"/></root>";
}

// Returns a value only so that the fixture can run it as a member initialiser, between making the
// app and making the skin.
inline bool StartApp(App& app) {
    app.mWidth = 800;
    app.mHeight = 600;
    StartHeadlessApp(app);
    zelvo::plinth::set_screen_size({800, 600});
    return true;
}

// The session with a switch that makes it answer no current user while the game goes on.
class TutorialSession : public GameSession {
public:
    using GameSession::GameSession;
    // The switch is read at each call, so a test can flip it in the middle of a lesson. The user
    // object itself lives on in the fixture.
    std::shared_ptr<User> current_user() const override {
        return no_user ? nullptr : GameSession::current_user();
    }
    bool no_user = false;
};

class TutorialGame : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes the random draws repeat from run to run.
        platform::CSrand(11);
        for (const char* table : {"adventure", "survival"}) high_scores(table).load(table);
        screens().push_screen(&below);
        // Static, so the count goes on across the tests of one process and each gets a player name
        // of its own: pupil_1, then pupil_2.
        static int players = 0;
        user = session.users().create_user("pupil_" + std::to_string(++players));
        ASSERT_TRUE(user) << "the player was not made";
        session.set_user(user);
        session.start_adventure(true);
        player.advance(0.2);
        // A new adventure opens with the first location's dialogue.
        if (player.run_until([&] { return top() == "StartLocationScreen"; }, 2.0)) {
            player.advance(1.0);
            player.press_key(kEnter);
            // The result is not looked at here: a dialogue that stays up is caught by the map
            // assertion below.
            player.run_until([&] { return top() != "StartLocationScreen"; }, 2.0);
            player.advance(0.2);
        }
        ASSERT_NE(dynamic_cast<GlobalMapScreen*>(screens().top_screen()), nullptr) << top();
    }
    // The screen system was given plain pointers to below and to the game screen, so its stack is
    // emptied while both members are still alive.
    void TearDown() override { screens().clear_screens(); }

    zelvo::plinth::ScreenSystem& screens() { return *app.screen_system(); }
    std::string top() const { return player.top_screen_name(); }
    Game& game() { return session.game(); }
    // Dereferences the level without a check, so one must be running: not before play(), nor after
    // the session has closed its game.
    Level& level() { return *game().level(); }

    // The level starts as the map starts it; its screen is pushed.
    void play(int index) {
        // A failed assertion leaves only play(), not the test that called it.
        ASSERT_TRUE(game().start_level("grandma_home", index));
        // Taken before the screen is pushed, so it keeps the level's own board, from before the
        // lesson can put its own in place.
        level_board = PictureOf(level().cells());
        screen = std::make_unique<GameScreen>(session);
        screens().push_screen(screen.get());
    }

    // Window coordinates: board origin, plus the view's place on the board, plus half its picture.
    // With origin (100,20), view (50,40) and a 20 by 20 picture that is (160,70).
    Point cell_centre(const CellIndex& cell) {
        const CellView& view = level().board_manager()->views().at(cell);
        const Point origin = level().skin().board_origin();
        // Off script the cell may be empty: fail the test, not the whole program.
        if (!view.image()) {
            ADD_FAILURE() << "no flower at (" << cell.col << ", " << cell.row << ")";
            return origin;
        }
        return {origin.x + view.x() + view.image()->GetWidth() / 2,
                origin.y + view.y() + view.image()->GetHeight() / 2};
    }
    // Averages the three cell centres, so the list must hold exactly three cells. Centres (10,10),
    // (20,10) and (15,19) sum to (45,39) and give (15,13).
    Point triangle_centre(const CellList& cells) {
        Point sum{0, 0};
        for (const CellIndex& cell : cells) {
            const Point c = cell_centre(cell);
            sum = {sum.x + c.x, sum.y + c.y};
        }
        return {sum.x / 3, sum.y / 3};
    }
    void left_click(const CellList& triangle) {
        const Point at = triangle_centre(triangle);
        player.click_at(at.x, at.y);
        player.advance(0.1);
    }
    void right_click(const CellList& triangle) {
        const Point at = triangle_centre(triangle);
        // The press and release below go straight to the backend, so the pointer is first brought
        // to the triangle.
        player.move_to(at.x, at.y);
        auto* backend = platform::ActiveHeadlessBackend();
        backend->Press(app.mMainWindow, kRightButton, at.x, at.y);
        // Time passes between press and release, so the application runs with the button down
        // before it comes up.
        player.advance(0.05);
        backend->Release(app.mMainWindow, kRightButton, at.x, at.y);
        player.advance(0.1);
    }
    // Clicks near the control's top-left corner: one standing at (100,50) is hit at (102,52). A
    // control two pixels wide or less needs a smaller offset.
    void click_control(const zelvo::plinth::Control& control, Point offset = {2, 2}) {
        const Point at = control.absolute_position();
        player.click_at(at.x + offset.x, at.y + offset.y);
        player.advance(0.1);
    }
    // The game's clock stands while a tutorial holds the game.
    bool game_held() {
        const float played = game().stat().play_time();
        player.advance(0.5);
        return game().stat().play_time() == played;
    }
    std::string cells() { return PictureOf(level().cells()); }
    int type_at(const CellIndex& cell) { return level().cells().at(cell).type(); }

    // Members are built from here down and destroyed from the bottom up. The pack and environment
    // must exist before the app, the app must be started before the skin and screens are made, and
    // the game screen goes before the session it was built on.
    HeadlessAppEnvironment env{WritePack()};
    Headless<App> app;
    bool started = StartApp(app);
    HudSkin skin{Pictures(), Fonts(), SkinXml(), TextsXml()};
    ScriptedPlayer player{app};
    // The bottom of the screen stack; its name matches the below entry that ends SkinXml.
    zelvo::plinth::BasicScreen below{app.screen_system(), "root/below"};
    TutorialSession session{app, std::make_unique<zelvo::kandrel::SessionScreenMaker>(), level_kinds()};
    // Held here so that a test can still ask what was recorded while the session answers no user.
    std::shared_ptr<User> user;
    std::unique_ptr<GameScreen> screen;
    std::string level_board;
};

}  // namespace kandrel::test
