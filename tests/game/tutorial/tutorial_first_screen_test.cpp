// The first-game lesson on the headless game application: the adventure's first level, its board
// replaced by the lesson's board file, played through the window's pointer on the virtual clock.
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
#include "game/levels/level_skin.h"
#include "game/screens/GameScreen.h"
#include "game/screens/GlobalMapScreen.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/tutorial/TutorialFirstScreen.h"
#include "platform/system/crand.h"
#include "platform/window/headless.h"
#include "support/board_picture.h"
#include "support/framework_app.h"
#include "support/test_env.h"
#include "zelvo/stream.h"

namespace {

using namespace zelvo::kandrel;
using kandrel::test::HudSkin;
using kandrel::test::LevelSkin;
using kandrel::test::ScriptedPlayer;
using zelvo::plinth::Point;

constexpr int kEnter = zelvo::plinth::ScreenControl::kEnterKey;
constexpr int kRightButton = 1;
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

const CellList kFirstTriangle{{4, 7}, {5, 7}, {5, 8}};
const CellList kSecondTriangle{{0, 6}, {1, 6}, {0, 7}};
const CellList kChain{{3, 8}, {4, 8}, {5, 8}};

std::string BoardCells(int width, int height) {
    std::string cells;
    for (int i = 0; i < width * height; ++i) cells += i ? ",1" : "1";
    return cells;
}

void WriteBoard(const std::string& path, const CellGrid& grid) {
    zelvo::io::OFStream out(path);
    grid.write(out);
    out.close();
}

std::string WritePack() {
    const std::string dir = kandrel::test::MakeTempDir("tutorialfirst");
    std::filesystem::create_directories(dir + "/xml");
    std::filesystem::create_directories(dir + "/data/tutorial");
    kandrel::test::WriteFileBytes(
        dir + "/xml/levels.xml",
        "<?xml version=\"1.0\"?>\n<root><lives><at_start adventure=\"2\" survival=\"1\"/></lives>\n"
        "<boards><tut width=\"7\" height=\"9\" cells=\"" +
            BoardCells(kBoardWidth, kBoardHeight) +
            "\" position=\"100 20\" dimensions=\"400 300\"/></boards>\n"
            "<adventure board=\"tut\" flowers_count=\"8\" flowers_set=\"test\" skin_size_set=\"test_size\" "
            "percent=\"0.5\" dead_limit=\"5\" turns_to_ill=\"50\">\n"
            " <prehistory enable=\"grandma_home\"/>\n"
            " <grandma_home><l mode=\"gather_flowers\" count=\"50\"/><l mode=\"gather_flowers\" count=\"50\"/></grandma_home>\n"
            "</adventure></root>\n");
    WriteBoard(dir + "/data/tutorial/board.dat", kandrel::test::GridFromPicture(kLessonBoard));
    return dir;
}

std::vector<HudSkin::Picture> Pictures() {
    std::vector<HudSkin::Picture> pictures = LevelSkin::Pictures();
    pictures.push_back({"root/game/decor", 4, 4, 0xFF102030u});
    for (const char* location : {"prehistory", "grandma_home"})
        pictures.push_back({std::string("root/global_map/locations/") + location, 4, 4, 0xFF406040u});
    pictures.push_back({"root/tooltips/baloon", 4, 4, 0xFF303030u});
    pictures.push_back({"root/start_location/grandma", 20, 20, 0xFF808000u});
    pictures.push_back({"root/dagger/normal", 8, 8, 0xFFC0C0C0u});
    pictures.push_back({"root/tutorial/gather_ctrl_fader", 10, 10, 0xFFFFFFFFu});
    pictures.push_back({"root/cell_skin/simple/selection_down", 4, 4, 0xFFFFFFFFu});
    return pictures;
}

std::vector<std::string> Fonts() {
    std::vector<std::string> fonts = LevelSkin::Fonts();
    for (const char* font : {"root/fonts/headers", "root/start_location/font", "root/tooltips/baloon/font",
                             "root/message_screen/font"})
        fonts.push_back(font);
    return fonts;
}

std::string SkinXml() {
    std::string xml = LevelSkin::SkinXml();
    xml.erase(xml.rfind("</root>"));
    return xml +
           "<game position=\"0 0\" dimensions=\"800 600\"><menu_button position=\"700 560\" dimensions=\"80 "
           "30\"><menu position=\"40 0\"/></menu_button></game>"
           "<button><normal normal=\"255 255 255\" active=\"255 255 0\" disabled=\"128 128 128\"/></button>"
           "<global_map position=\"0 0\" dimensions=\"800 600\"><locations><prehistory position=\"100 100\"/>"
           "<grandma_home position=\"300 200\"/></locations></global_map>"
           "<tooltips><baloon><padding left=\"10\" top=\"10\" right=\"10\" bottom=\"10\"/></baloon></tooltips>"
           "<start_location position=\"80 90\" dimensions=\"640 430\"><ok position=\"300 370\"/>"
           "<yes position=\"140 370\"/><no position=\"380 370\"/></start_location>"
           "<below position=\"0 0\" dimensions=\"800 600\"/></root>";
}

std::string TextsXml() {
    std::string xml = LevelSkin::TextsXml();
    xml.erase(xml.rfind("</root>"));
    return xml +
           "<buttons><ok label=\"0\"/><menu label=\"4\"/></buttons>"
           "<tutorial rotate_1=\"1\" show_chain=\"2\" show_gather_ctrl=\"3\" rotate_2=\"4\"/></root>";
}

bool StartApp(App& app) {
    app.mWidth = 800;
    app.mHeight = 600;
    kandrel::test::StartHeadlessApp(app);
    zelvo::plinth::set_screen_size({800, 600});
    return true;
}

class TutorialFirstTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::CSrand(11);
        for (const char* table : {"adventure", "survival"}) high_scores(table).load(table);
        screens().push_screen(&below);
        static int players = 0;
        user = session.users().create_user("pupil_" + std::to_string(++players));
        session.set_user(user);
        session.start_adventure(true);
        player.advance(0.2);
        // A new adventure opens with the first location's dialogue.
        if (player.run_until([&] { return top() == "StartLocationScreen"; }, 2.0)) {
            player.advance(1.0);
            player.press_key(kEnter);
            player.run_until([&] { return top() != "StartLocationScreen"; }, 2.0);
            player.advance(0.2);
        }
        ASSERT_NE(dynamic_cast<GlobalMapScreen*>(screens().top_screen()), nullptr) << top();
    }
    void TearDown() override { screens().clear_screens(); }

    zelvo::plinth::ScreenSystem& screens() { return *app.screen_system(); }
    std::string top() const { return player.top_screen_name(); }
    Game& game() { return session.game(); }
    Level& level() { return *game().level(); }
    TutorialFirstScreen* lesson() { return dynamic_cast<TutorialFirstScreen*>(screens().top_screen()); }
    int mode() { return lesson() ? lesson()->mode() : -1; }

    // The level starts as the map starts it; its screen is pushed.
    void play(int index) {
        ASSERT_TRUE(game().start_level("grandma_home", index));
        level_board = kandrel::test::PictureOf(level().cells());
        screen = std::make_unique<GameScreen>(session);
        screens().push_screen(screen.get());
        // Nothing has run yet: the lesson is built in the screen's first step.
        EXPECT_EQ(lesson(), nullptr);
    }
    bool reaches(int wanted, double limit = 5.0) {
        return player.run_until([&] { return mode() == wanted; }, limit);
    }

    Point cell_centre(const CellIndex& cell) {
        const CellView& view = level().board_manager()->views().at(cell);
        const Point origin = level().skin().board_origin();
        return {origin.x + view.x() + view.image()->GetWidth() / 2, origin.y + view.y() + view.image()->GetHeight() / 2};
    }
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
        player.move_to(at.x, at.y);
        auto* backend = platform::ActiveHeadlessBackend();
        backend->Press(app.mMainWindow, kRightButton, at.x, at.y);
        player.advance(0.05);
        backend->Release(app.mMainWindow, kRightButton, at.x, at.y);
        player.advance(0.1);
    }
    void click_control(const zelvo::plinth::Control& control, Point offset = {2, 2}) {
        const Point at = control.absolute_position();
        player.click_at(at.x + offset.x, at.y + offset.y);
        player.advance(0.1);
    }
    // Turned (0,7) -> (1,6) -> (0,6): the 3s of (0,7) and (1,6) stand on row 6, the 4 below.
    void ExpectSecondMoveMade() {
        EXPECT_EQ(type_at({0, 6}), 3);
        EXPECT_EQ(type_at({1, 6}), 3);
        EXPECT_EQ(type_at({0, 7}), 4);
    }
    std::string cells() { return kandrel::test::PictureOf(level().cells()); }
    int type_at(const CellIndex& cell) { return level().cells().at(cell).type(); }

    kandrel::test::HeadlessAppEnvironment env{WritePack()};
    kandrel::test::Headless<App> app;
    bool started = StartApp(app);
    HudSkin skin{Pictures(), Fonts(), SkinXml(), TextsXml()};
    ScriptedPlayer player{app};
    zelvo::plinth::BasicScreen below{app.screen_system(), "root/below"};
    GameSession session{app};
    std::shared_ptr<User> user;
    std::unique_ptr<GameScreen> screen;
    std::string level_board;
};

// The whole lesson by the player's hand: only the prepared triangles turn, and only with their
// buttons; the chain waits while its balloon is read; the game is never saveable meanwhile.
TEST_F(TutorialFirstTest, TheLessonRunsThroughEachStepToItsEnd) {
    play(0);
    ASSERT_TRUE(player.run_until([&] { return lesson() != nullptr; }, 3.0)) << top();
    EXPECT_FALSE(game().saveable());
    EXPECT_EQ(cells(), kandrel::test::PictureOf(kandrel::test::GridFromPicture(kLessonBoard)));
    EXPECT_EQ(lesson()->overlay_alpha(), 0.0f);
    // Before the balloon is up nothing turns.
    ASSERT_TRUE(player.run_until([&] { return mode() == 1; }, 3.0));
    left_click(kFirstTriangle);
    EXPECT_EQ(cells(), kandrel::test::PictureOf(kandrel::test::GridFromPicture(kLessonBoard)));

    ASSERT_TRUE(reaches(2));
    ASSERT_NE(lesson()->balloon(), nullptr);
    EXPECT_EQ(lesson()->overlay_alpha(), 1.0f);
    const std::string before = cells();
    // Another triangle, or the right button on the lesson's one, changes nothing.
    left_click(kSecondTriangle);
    right_click(kFirstTriangle);
    player.advance(0.5);
    EXPECT_EQ(cells(), before);
    EXPECT_EQ(mode(), 2);
    // The lesson's own move plays with the game running.
    const float played = game().stat().play_time();
    left_click(kFirstTriangle);
    ASSERT_TRUE(reaches(3));
    EXPECT_GT(game().stat().play_time(), played);
    for (const CellIndex& cell : kChain) EXPECT_EQ(type_at(cell), 0) << cell.col << "," << cell.row;
    EXPECT_EQ(type_at({4, 7}), 1);

    // The chain stands still under its balloon: the game is held.
    const float held = game().stat().play_time();
    const std::string chained = cells();
    player.advance(1.0);
    EXPECT_EQ(game().stat().play_time(), held);
    EXPECT_EQ(cells(), chained);
    EXPECT_FALSE(game().saveable());
    // A click beside the balloon does nothing; one on it goes on and the chain goes.
    zelvo::plinth::Tooltip* balloon = lesson()->balloon();
    ASSERT_NE(balloon, nullptr);
    player.click_at(2, 598);
    player.advance(0.3);
    EXPECT_EQ(mode(), 3);
    click_control(*balloon->content());
    EXPECT_EQ(mode(), 4);
    EXPECT_TRUE(player.run_until([&] { return game().stat().play_time() > held; }, 1.0));

    ASSERT_TRUE(reaches(7, 10.0));
    for (const CellIndex& cell : kChain) EXPECT_NE(type_at(cell), 0) << cell.col << "," << cell.row;
    EXPECT_FALSE(game().saveable());
    player.click_at(790, 2);
    player.advance(0.3);
    EXPECT_EQ(mode(), 7);
    click_control(*lesson()->balloon()->content());
    ASSERT_EQ(mode(), 8);

    // The second lesson turns with the right button only.
    const std::string second = cells();
    left_click(kSecondTriangle);
    right_click(kFirstTriangle);
    player.advance(0.5);
    EXPECT_EQ(cells(), second);
    right_click(kSecondTriangle);
    ASSERT_TRUE(reaches(9));
    ExpectSecondMoveMade();
    EXPECT_FALSE(user->has_item("first_screen"));
    EXPECT_FALSE(game().saveable());
    ASSERT_TRUE(player.run_until([&] { return top() == "GameScreen"; }, 3.0)) << top();
    EXPECT_TRUE(user->has_item("first_screen"));
    EXPECT_TRUE(game().saveable());
}

// The balloon's dagger makes the lesson's move itself, in the order its button would.
TEST_F(TutorialFirstTest, TheDaggerPlaysEachLessonsMove) {
    play(0);
    ASSERT_TRUE(reaches(2, 5.0));
    ASSERT_NE(lesson()->dagger(), nullptr);
    click_control(*lesson()->dagger());
    ASSERT_TRUE(reaches(3));
    for (const CellIndex& cell : kChain) EXPECT_EQ(type_at(cell), 0);
    EXPECT_EQ(type_at({4, 7}), 1);
    click_control(*lesson()->balloon()->content());
    ASSERT_TRUE(reaches(7, 10.0));
    click_control(*lesson()->balloon()->content());
    ASSERT_EQ(mode(), 8);
    ASSERT_NE(lesson()->dagger(), nullptr);
    click_control(*lesson()->dagger());
    ASSERT_TRUE(reaches(9));
    ExpectSecondMoveMade();
    ASSERT_TRUE(player.run_until([&] { return top() == "GameScreen"; }, 3.0)) << top();
    EXPECT_TRUE(user->has_item("first_screen"));
}

// Only the first level of the lesson's location teaches, only a user who has not seen it, and
// only at the level's first question.
TEST_F(TutorialFirstTest, TheLessonIsOfferedOnlyOnTheFirstLevelToAnUnseenUser) {
    user->add_item("first_screen");
    play(0);
    player.advance(2.0);
    EXPECT_EQ(top(), "GameScreen");
    EXPECT_TRUE(game().saveable());
}

// A board file that is missing, damaged or of another size skips the lesson: the screen closes at
// once and the level, the listeners and the saveable flag stay as they were.
TEST_F(TutorialFirstTest, ABadBoardFileSkipsTheLessonAndChangesNothing) {
    const std::string file = "data/tutorial/board.dat";
    const std::string good = kandrel::test::ReadFileBytes(file);
    CellGrid small = kandrel::test::GridFromPicture("1 2 4\n 4 5 6\n");
    const std::string other = kandrel::test::MakeTempDir("board") + "/small.dat";
    WriteBoard(other, small);
    struct Case {
        const char* name;
        std::string bytes;
        bool present;
    };
    const Case cases[] = {{"missing", "", false},
                          {"truncated", good.substr(0, good.size() / 2), true},
                          {"not a stream", "garbage", true},
                          {"another size", kandrel::test::ReadFileBytes(other), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        if (c.present) kandrel::test::WriteFileBytes(file, c.bytes);
        const size_t errors = ScriptedPlayer::log_lines("tutorial board").size();
        play(0);
        const size_t listeners = game().listeners().size();
        ASSERT_TRUE(player.run_until([&] { return top() == "GameScreen" && game().level(); }, 3.0));
        player.advance(1.0);
        EXPECT_EQ(top(), "GameScreen");
        EXPECT_EQ(cells(), level_board);
        EXPECT_TRUE(game().saveable());
        EXPECT_EQ(game().listeners().size(), listeners);
        EXPECT_FALSE(user->has_item("first_screen"));
        EXPECT_EQ(ScriptedPlayer::log_lines("tutorial board").size(), errors + 1);
        screens().pop_screen();
        player.advance(0.2);
        screen.reset();
        game().close_level();
    }
}

}  // namespace
