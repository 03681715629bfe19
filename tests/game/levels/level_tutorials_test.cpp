// The levels' tutorial triggers on the headless application: a level of each kind runs on a
// screen that asks it for a tutorial after every game step and shows what it answers, as the
// game screen does; the player turns flowers and clicks balloons with the pointer.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/Tooltip.h"
#include "game/app/App.h"
#include "game/app/DataPaths.h"
#include "game/app/User.h"
#include "game/board/BoardManager.h"
#include "game/board/BoardSelection.h"
#include "game/board/CellView.h"
#include "game/board/CellViews.h"
#include "game/board/Comb.h"
#include "game/board/CombPrices.h"
#include "game/controls/BouquetsBuyer.h"
#include "game/controls/BouquetsControl.h"
#include "game/controls/BuyerBalloon.h"
#include "game/controls/BoardControl.h"
#include "game/controls/FlyFlowersEffectLayer.h"
#include "game/levels/ClearWebLevel.h"
#include "game/levels/ClearWeedLevel.h"
#include "game/levels/FairyLevel.h"
#include "game/levels/Level.h"
#include "game/levels/PuzzleLevel.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/support/session_fixture.h"
#include "game/support/test_level.h"
#include "game/tutorial/TutorialIds.h"
#include "game/tutorial/TutorialSimpleScreen.h"
#include "level_skin.h"
#include "platform/system/crand.h"
#include "support/board_picture.h"
#include "support/framework_app.h"
#include "support/test_env.h"
#include "game/support/shown_balloon.h"

namespace {

using namespace zelvo::kandrel;
using kandrel::test::HudSkin;
using kandrel::test::LevelSkin;
using zelvo::plinth::Point;

// Between the two top cells and the first of the second row: a select turns them clockwise.
constexpr Point kFirstCorner{140, 80};
constexpr Point kBoardOrigin{100, 50};
constexpr uint32_t kShade = 125;
// The clearing gauge's hole in the veil: the fader's size and place.
constexpr Point kGaugeFaderAt{0, 132};
constexpr int kGaugeFaderSide = 10;
constexpr int kDeadFaderSide = 8;

// Two rows of 40 x 30 flowers: along the top every kind k twice, at (2k, 0) and (2k + 1, 0); under
// each pair another kind at (2k, 1), then k at (2k + 1, 1). The select at the corner under a pair
// turns (2k, 0) (2k + 1, 0) (2k, 1) clockwise, which stands three flowers of k in the triangle
// (2k + 1, 0) (2k, 1) (2k + 1, 1): a small comb of k. Nothing lines up three, before or after.
constexpr const char* kPairs =
    "0 0 1 1 2 2 3 3 4 4 5 5 6 6 7 7 0\n"
    " 4 0 5 1 6 2 7 3 0 4 1 5 2 6 3 7 1B";
constexpr Point kPairsBoardSize{700, 60};

class LessonGame : public Game {
public:
    explicit LessonGame(GameSession* session) : Game("root", "adventure", session) {}
    void set_level(std::unique_ptr<Level> level) { level_ = std::move(level); }
};

class LessonSession : public GameSession {
public:
    explicit LessonSession(App& app) : app_(app), user_(std::make_shared<User>("Mira")), game_(this) {}
    App& app() override { return app_; }
    std::shared_ptr<User> current_user() const override { return user_; }
    Game& game() override { return game_; }
    LessonGame& lesson_game() { return game_; }
    User& user() { return *user_; }

private:
    App& app_;
    std::shared_ptr<User> user_;
    LessonGame game_;
};

// Runs the game and asks its level for a tutorial after each step, as the game screen does, and
// shows the answer modal over itself.
class LevelHost : public zelvo::plinth::BasicScreen {
public:
    LevelHost(App& app, GameSession& session)
        : BasicScreen(app.screen_system(), "root/below"), session_(session) {}
    void on_calculate() override {
        BasicScreen::on_calculate();
        Game& game = session_.game();
        game.tick(kStep);
        if (tutorial || !game.level()) return;
        tutorial = game.level()->start_tutorials(session_);
        if (!tutorial) return;
        if (auto* simple = dynamic_cast<TutorialSimpleScreen*>(tutorial.get())) shown.push_back(simple->id());
        system()->push_modal_screen(tutorial.get());
    }
    // A tutorial that has closed is let go when the host is on top again.
    void on_activated() override {
        BasicScreen::on_activated();
        tutorial.reset();
    }
    TutorialSimpleScreen* lesson() const { return dynamic_cast<TutorialSimpleScreen*>(tutorial.get()); }

    static constexpr float kStep = 0.02f;
    std::shared_ptr<zelvo::plinth::BasicScreen> tutorial;
    std::vector<std::string> shown;

private:
    GameSession& session_;
};

std::vector<HudSkin::Picture> Pictures() {
    std::vector<HudSkin::Picture> pictures = LevelSkin::Pictures();
    pictures.push_back({"root/tooltips/baloon", 30, 30, 0xFF303030u});
    pictures.push_back({"root/start_location/grandma", 20, 16, 0xFFC08040u});
    pictures.push_back({"root/dagger/normal", 6, 6, 0xFF800000u});
    pictures.push_back(
        {"root/tutorial/remove_spec_cell_ctrl_fader", kGaugeFaderSide, kGaugeFaderSide, 0xFFFFFFFFu});
    pictures.push_back({"root/tutorial/dead_ctrl_fader", kDeadFaderSide, kDeadFaderSide, 0xFFFFFFFFu});
    return pictures;
}

std::string SkinXml() {
    std::string xml = LevelSkin::SkinXml();
    xml.erase(xml.rfind("</root>"));
    return xml +
           "<tooltips><baloon><border left=\"4\" top=\"4\" right=\"4\" bottom=\"4\"/></baloon></tooltips>"
           "<puzzle_sample_control position=\"600 400\" dimensions=\"120 90\"/>"
           "<below position=\"0 0\" dimensions=\"800 600\"/></root>";
}

std::string TextsXml() {
    std::string xml = LevelSkin::TextsXml();
    xml.erase(xml.rfind("</root>"));
    return xml +
           "<tutorial clear_web=\"11\" clear_weed=\"12\" clear_weed_fairy=\"16\" ill_flower=\"13\" "
           "butterfly=\"14\" "
           "dead_flower=\"%left% 15\" bouquets_buers_comb=\"21\" bouquets_buers_gold=\"22\" "
           "bouquets_first_comb=\"23\" puzzle=\"24\"/></root>";
}

// The common levels file, whose buyers order small combs of three flowers paid two coins.
std::string LevelsFolder() {
    const std::string dir = kandrel::test::MakeLevelsFolder();
    kandrel::test::WriteFileBytes(dir + "/xml/levels.xml",
                                  "<root><bonus_price cut=\"60\" heal_all_ill=\"90\" heal_all=\"150\"/>"
                                  "<lives><at_start adventure=\"3\" survival=\"1\"/></lives>"
                                  "<comb_prob small=\"1\"/><comb_price small=\"2\"/></root>");
    return dir;
}

bool StartApp(App& app) {
    app.mWidth = 800;
    app.mHeight = 600;
    kandrel::test::StartHeadlessApp(app);
    zelvo::plinth::set_screen_size({800, 600});
    return true;
}

class LevelTutorialsTest : public ::testing::Test {
protected:
    LevelTutorialsTest() {
        platform::CSrand(7);
        screens().push_screen(&host);
        player.advance(0.1);
    }
    ~LevelTutorialsTest() override { screens().clear_screens(); }

    zelvo::plinth::ScreenSystem& screens() { return *app.screen_system(); }

    // A level of the mode on the board picture, its scene on the host, its board sliding in.
    template <class Kind>
    Kind& start(const std::string& mode, const std::string& picture, int dead_limit = 5,
                int turns_to_ill = 10) {
        const CellGrid grid = kandrel::test::GridFromPicture(picture);
        description.board = kandrel::test::BoardMapOf(grid);
        description.board.position = kBoardOrigin;
        description.board.dimensions = board_size;
        description.flowers_set = "test";
        description.skin_size_set = "test_size";
        description.flowers_count = 5;
        description.mode = mode;
        description.dead_limit = dead_limit;
        description.turns_to_ill = turns_to_ill;
        auto made = std::make_unique<Kind>(session.game(), description);
        Kind& level = *made;
        level.cells() = grid;
        session.lesson_game().set_level(std::move(made));
        level.create_scene(host.control());
        level.create_effects(layer);
        level.start_board_arrival();
        return level;
    }
    bool board_in_place() {
        Level& level = *session.game().level();
        return level.board_control() && level.board_control()->position() == level.skin().board_origin();
    }
    bool lesson_shown(double limit = 3.0) {
        return player.run_until(
            [&] { return screens().top_screen() == host.tutorial.get() && host.lesson(); }, limit);
    }
    // The player clicks the lesson's balloon once it is up and waits until the host is on top.
    void close_lesson() {
        player.advance(0.6);
        zelvo::plinth::Tooltip* tip = kandrel::test::ShownBalloon(*app.mWidgetManager);
        ASSERT_NE(tip, nullptr);
        const Point at = tip->content()->absolute_position();
        player.click_at(at.x + 1, at.y + 1);
        ASSERT_TRUE(player.run_until([&] { return screens().top_screen() == &host; }, 2.0));
        player.advance(0.1);
    }
    // Asked while the board slides in, the level answers nothing; its lesson comes once the board
    // is in place.
    void await_lesson_after_slide_in() {
        player.advance(0.1);
        ASSERT_FALSE(board_in_place());
        EXPECT_TRUE(host.shown.empty());
        ASSERT_TRUE(lesson_shown());
        EXPECT_TRUE(board_in_place());
    }
    void expect_lesson(const char* id, const std::string& text, Point anchor, bool flip_h, bool flip_v) {
        TutorialSimpleScreen& lesson = *host.lesson();
        EXPECT_EQ(lesson.id(), id);
        EXPECT_EQ(lesson.text(), text);
        EXPECT_EQ(lesson.anchor(), anchor);
        EXPECT_EQ(lesson.flip_h(), flip_h);
        EXPECT_EQ(lesson.flip_v(), flip_v);
    }
    void turn(Point corner = kFirstCorner) {
        player.click_at(corner.x, corner.y);
        player.advance(0.1);
    }
    // Off the veil: a value no pixel has.
    static constexpr uint32_t kOffVeil = 0x100;
    uint32_t veil_alpha(Point at) {
        Plinth::MemoryImage& veil = *host.lesson()->overlay();
        if (at.x < 0 || at.y < 0 || at.x >= veil.GetWidth() || at.y >= veil.GetHeight()) return kOffVeil;
        return veil.GetPixels()[at.y * veil.GetWidth() + at.x] >> 24;
    }
    // The centre of the cell's flower on the window.
    Point cell_centre(const CellIndex& cell) {
        const CellView& view = session.game().level()->board_manager()->views().at(cell);
        return {kBoardOrigin.x + view.x() + view.image()->GetWidth() / 2,
                kBoardOrigin.y + view.y() + view.image()->GetHeight() / 2};
    }

    // Comb prices are read from the first levels file a run asks, then kept: every test starts
    // without them, so the buyers pay by this fixture's levels file.
    static bool buyers_pay() {
        EXPECT_EQ(CombPrices::read(levels_xml_path()).small, kSmallCombPrice);
        return CombPrices::get().small == kSmallCombPrice;
    }
    static constexpr int kSmallCombPrice = 2;

    // A buyer's lesson points at the middle of the bottom edge of the buyer's balloon, opening
    // downwards; the balloon and the buyer's 6 x 6 picture are cut out, the roll below stays shaded.
    void expect_buyer_lesson(const char* id, const std::string& text, const BouquetsControl::Buyer& buyer) {
        const zelvo::plinth::Tooltip& balloon = buyer.balloon()->frame();
        const Point at = balloon.absolute_position();
        const Point size = balloon.size();
        expect_lesson(id, text, {at.x + size.x / 2, at.y + size.y}, false, true);
        // The balloon may rise above the window: its bottom row is inside.
        EXPECT_EQ(veil_alpha({at.x + size.x / 2, at.y + size.y - 1}), 0u);
        const Point seat = buyer.absolute_position();
        EXPECT_EQ(veil_alpha(seat), 0u);
        EXPECT_EQ(veil_alpha({seat.x + 5, seat.y + 5}), 0u);
        EXPECT_EQ(veil_alpha({seat.x + 5, seat.y + 6}), kShade);
    }

    // The first place where a buyer stands, as the player sees the roll; null while none does.
    BouquetsControl::Buyer* seated_buyer() {
        BouquetsControl* buyers = session.game().level()->bouquets_control();
        if (!buyers) return nullptr;
        for (const auto& place : buyers->places())
            if (place->has_buyer()) return place.get();
        return nullptr;
    }
    // The buyers' level on the pairs with one buyer, who orders when clicked once seated.
    BouquetsControl::Buyer* ordering_buyer() {
        board_size = kPairsBoardSize;
        description.combs = 1;
        start<ClearWebLevel>("clear_web", kPairs);
        if (!player.run_until([&] { return seated_buyer() != nullptr; }, 5.0)) return nullptr;
        BouquetsControl::Buyer* buyer = seated_buyer();
        const Point seat = buyer->absolute_position();
        player.click_at(seat.x + 2, seat.y + 2);
        player.advance(0.02);
        return buyer->order() ? buyer : nullptr;
    }
    // The turn that completes the order: the corner under its kind's pair.
    void complete(const Comb& order) {
        const int kind = order.kind(0);
        turn({kBoardOrigin.x + (2 * kind + 1) * 40, kBoardOrigin.y + 30});
    }

    kandrel::test::HeadlessAppEnvironment env{LevelsFolder()};
    kandrel::test::Headless<App> app;
    bool started = StartApp(app);
    HudSkin skin{Pictures(), LevelSkin::Fonts(), SkinXml(), TextsXml()};
    kandrel::test::ScriptedPlayer player{app};
    LessonSession session{app};
    LevelHost host{app, session};
    LevelDescription description;
    Point board_size{400, 300};
    FlyFlowersEffectLayer layer;
};

TEST_F(LevelTutorialsTest, AClearWebLevelExplainsItsGaugeOnlyOnceTheBoardHasSlidIn) {
    start<ClearWebLevel>("clear_web", "0B 1 2 3\n 4 2B 0 1");
    ASSERT_NO_FATAL_FAILURE(await_lesson_after_slide_in());
    expect_lesson(tutorial_id::kClearWeb, "11", {30, 170}, true, true);
    // Holes: the gauge's fader and the board as it draws itself; shade elsewhere.
    EXPECT_EQ(veil_alpha(kGaugeFaderAt), 0u);
    EXPECT_EQ(veil_alpha({kGaugeFaderAt.x + kGaugeFaderSide - 1, kGaugeFaderAt.y + kGaugeFaderSide - 1}), 0u);
    EXPECT_EQ(veil_alpha({kGaugeFaderAt.x + kGaugeFaderSide, kGaugeFaderAt.y}), kShade);
    EXPECT_EQ(veil_alpha(cell_centre({1, 0})), 0u);
    EXPECT_EQ(veil_alpha({700, 500}), kShade);

    // The level stands still under the lesson: the game's step does nothing.
    const float before = session.game().stat().play_time();
    player.advance(0.5);
    EXPECT_EQ(session.game().stat().play_time(), before);
    close_lesson();
    EXPECT_TRUE(session.user().has_item(tutorial_id::kClearWeb));
    EXPECT_GT(session.game().stat().play_time(), before);
    // Tried once per level: nothing more comes.
    player.advance(0.5);
    EXPECT_EQ(host.shown, std::vector<std::string>{tutorial_id::kClearWeb});
}

TEST_F(LevelTutorialsTest, APlayerWhoHasSeenTheGaugeLessonPlaysOn) {
    session.user().add_item(tutorial_id::kClearWeb);
    start<ClearWebLevel>("clear_web", "0B 1 2 3\n 4 2B 0 1");
    ASSERT_TRUE(player.run_until([&] { return board_in_place(); }, 3.0));
    player.advance(0.5);
    EXPECT_TRUE(host.shown.empty());
}

TEST_F(LevelTutorialsTest, AClearWeedLevelCutsEveryWeedCell) {
    start<ClearWeedLevel>("clear_weed", "0W 1 2 3\n 4 2 0W 1");
    ASSERT_TRUE(lesson_shown());
    EXPECT_EQ(host.lesson()->id(), tutorial_id::kClearWeed);
    EXPECT_EQ(host.lesson()->text(), "12");
    EXPECT_EQ(veil_alpha(kGaugeFaderAt), 0u);
    EXPECT_EQ(veil_alpha(cell_centre({0, 0})), 0u);
    EXPECT_EQ(veil_alpha(cell_centre({2, 1})), 0u);
    EXPECT_EQ(veil_alpha(cell_centre({1, 0})), kShade);
    EXPECT_EQ(veil_alpha(cell_centre({3, 1})), kShade);
}

// Turned once the flowers fall ill, turned again they die: each lesson shows once, at the turn
// that brings it.
TEST_F(LevelTutorialsTest, IllAndDeadFlowersAreExplainedAtTheirFirstTurn) {
    session.user().add_item(tutorial_id::kClearWeb);
    start<ClearWebLevel>("clear_web", "0B 1 2 3\n 4 2B 0 1", 5, 1);
    ASSERT_TRUE(player.run_until([&] { return board_in_place(); }, 3.0));
    turn();
    ASSERT_TRUE(lesson_shown());
    EXPECT_EQ(host.lesson()->id(), tutorial_id::kIllFlower);
    EXPECT_EQ(host.lesson()->text(), "13");
    EXPECT_FALSE(host.lesson()->flip_h());
    EXPECT_FALSE(host.lesson()->flip_v());
    // The balloon points at the centre of an ill flower, cut out of the veil.
    const Point anchor = host.lesson()->anchor();
    bool at_turned = false;
    for (const CellIndex& cell : {CellIndex{0, 0}, CellIndex{1, 0}, CellIndex{0, 1}})
        at_turned = at_turned || anchor == cell_centre(cell);
    EXPECT_TRUE(at_turned) << anchor.x << "," << anchor.y;
    EXPECT_EQ(veil_alpha(anchor), 0u);
    close_lesson();
    EXPECT_TRUE(session.user().has_item(tutorial_id::kIllFlower));

    turn();
    ASSERT_TRUE(lesson_shown());
    TutorialSimpleScreen& dead = *host.lesson();
    EXPECT_EQ(dead.id(), tutorial_id::kDeadFlower);
    // Three died of a limit of five: two more may.
    EXPECT_EQ(session.game().level()->dead_count(), 3);
    EXPECT_EQ(dead.text(), "2 15");
    EXPECT_EQ(dead.anchor(), (Point{100, 200}));
    EXPECT_TRUE(dead.flip_h());
    EXPECT_TRUE(dead.flip_v());
    EXPECT_EQ(veil_alpha({50, 70}), 0u);
    EXPECT_EQ(veil_alpha({50 + kDeadFaderSide, 70}), kShade);
    close_lesson();
    EXPECT_EQ(host.shown, (std::vector<std::string>{tutorial_id::kIllFlower, tutorial_id::kDeadFlower}));
}

// The triangle under the pointer is no longer picked out while a lesson covers the board.
TEST_F(LevelTutorialsTest, ALessonOverTheBoardClearsItsSelection) {
    session.user().add_item(tutorial_id::kClearWeb);
    start<ClearWebLevel>("clear_web", "0B 1 2 3\n 4 2B 0 1", 5, 1);
    ASSERT_TRUE(player.run_until([&] { return board_in_place(); }, 3.0));
    const BoardSelection& selection = session.game().level()->board_control()->selection();
    player.move_to(kFirstCorner.x, kFirstCorner.y);
    player.advance(0.1);
    ASSERT_TRUE(selection.has_selection());
    turn();
    ASSERT_TRUE(lesson_shown());
    EXPECT_FALSE(selection.has_selection());
}

// Seen lessons are passed over in the same question: the butterfly placed in the step a flower
// fell ill is explained at once, and the ill flower is not brought up later.
TEST_F(LevelTutorialsTest, AnIllFlowerAlreadyExplainedGivesWayToTheButterflyOfTheSameStep) {
    session.user().add_item(tutorial_id::kClearWeb);
    session.user().add_item(tutorial_id::kIllFlower);
    start<ClearWebLevel>("clear_web", "0B 1 2 3\n 4 2B 0 1", 5, 1);
    ASSERT_TRUE(player.run_until([&] { return board_in_place(); }, 3.0));
    Level& level = *session.game().level();
    // The butterfly manager's news, heard by the level with the turn's.
    session.game().listeners().on_butterfly_placed(*level.board_manager(), {3, 1});
    turn();
    ASSERT_TRUE(lesson_shown());
    EXPECT_EQ(host.lesson()->id(), tutorial_id::kButterfly);
    EXPECT_EQ(host.lesson()->text(), "14");
    EXPECT_EQ(host.lesson()->anchor(), cell_centre({3, 1}));
    close_lesson();
    player.advance(0.5);
    EXPECT_EQ(host.shown, std::vector<std::string>{tutorial_id::kButterfly});
}

TEST_F(LevelTutorialsTest, ALessonClosedBeforeItsEndIsOfferedByTheNextTrigger) {
    session.user().add_item(tutorial_id::kClearWeb);
    start<ClearWebLevel>("clear_web", "0B 1 2 3\n 4 2B 0 1", 5, 1);
    ASSERT_TRUE(player.run_until([&] { return board_in_place(); }, 3.0));
    turn();
    ASSERT_TRUE(lesson_shown());
    screens().pop_screen(host.tutorial.get());
    player.advance(0.2);
    EXPECT_FALSE(session.user().has_item(tutorial_id::kIllFlower));
    // The next ill flower brings it again.
    turn({220, 80});
    ASSERT_TRUE(lesson_shown());
    EXPECT_EQ(host.lesson()->id(), tutorial_id::kIllFlower);
}

// The fairy's lesson adds the fairy herself to the weed lesson's holes.
TEST_F(LevelTutorialsTest, AFairyLevelCutsTheWeedAndTheFairy) {
    FairyLevel& level = start<FairyLevel>("fairy", "0Wf 1 2 3\n 4 2 0Wf 1");
    ASSERT_TRUE(lesson_shown());
    EXPECT_EQ(host.lesson()->id(), tutorial_id::kClearWeedFairy);
    EXPECT_EQ(host.lesson()->text(), "16");
    EXPECT_EQ(host.lesson()->anchor(), (Point{30, 170}));
    EXPECT_EQ(veil_alpha(kGaugeFaderAt), 0u);
    EXPECT_EQ(veil_alpha(cell_centre({0, 0})), 0u);
    EXPECT_EQ(veil_alpha(cell_centre({2, 1})), 0u);
    EXPECT_EQ(veil_alpha(cell_centre({1, 0})), kShade);
    // Somewhere in the fairy's place she is cut out; beside it the veil is whole.
    const Point fairy = level.fairy().absolute_position();
    const Point size = level.fairy().size();
    int holes = 0;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) holes += veil_alpha({fairy.x + x, fairy.y + y}) == 0u;
    EXPECT_GT(holes, 0);
    EXPECT_EQ(veil_alpha({fairy.x - 1, fairy.y}), kShade);
}

// The buyers' lessons follow the player's first order: the order as it is shown, the comb as it
// is sent off, the coins as they arrive. The order and coin lessons wait for a buyer to show them.
TEST_F(LevelTutorialsTest, TheBuyersAreExplainedAsTheyOrderAreServedAndPay) {
    ASSERT_TRUE(buyers_pay());
    session.user().add_item(tutorial_id::kClearWeb);
    board_size = kPairsBoardSize;
    description.combs = 1;
    start<ClearWebLevel>("clear_web", kPairs);
    ASSERT_TRUE(player.run_until([&] { return seated_buyer() != nullptr; }, 5.0));
    // Seated, but no order yet: asked at every step, the lessons wait.
    player.advance(0.5);
    EXPECT_TRUE(host.shown.empty());
    BouquetsControl::Buyer& buyer = *seated_buyer();
    const Point seat = buyer.absolute_position();
    player.click_at(seat.x + 2, seat.y + 2);

    ASSERT_TRUE(lesson_shown());
    const std::shared_ptr<Comb> order = buyer.order();
    ASSERT_NE(order, nullptr);
    expect_buyer_lesson(tutorial_id::kBouquetsBuyersComb, "21", buyer);
    EXPECT_EQ(veil_alpha(cell_centre({0, 0})), kShade);
    close_lesson();
    EXPECT_TRUE(session.user().has_item(tutorial_id::kBouquetsBuyersComb));

    // The comb is made and flies off: its cells and buyer are shown before the buyer is paid.
    const int kind = order->kind(0);
    complete(*order);
    ASSERT_TRUE(lesson_shown());
    // The comb (2k + 1, 0) (2k, 1) (2k + 1, 1) spans x 80k + 20 to 80k + 100 and y 0 to 60 on the
    // board; in the window's upper left the balloon opens right and down from its bottom middle.
    const int middle = kBoardOrigin.x + 80 * kind + 60;
    ASSERT_LT(middle, 400) << "kind " << kind;
    expect_lesson(tutorial_id::kBouquetsFirstComb, "23", {middle, kBoardOrigin.y + 60}, true, true);
    EXPECT_EQ(veil_alpha({middle, kBoardOrigin.y + 10}), 0u);
    EXPECT_EQ(veil_alpha({middle - 20, kBoardOrigin.y + 45}), 0u);
    EXPECT_EQ(veil_alpha({middle + 20, kBoardOrigin.y + 45}), 0u);
    // The turned flower left of the comb stays under the veil; the buyer is cut out.
    EXPECT_EQ(veil_alpha({middle - 40, kBoardOrigin.y + 10}), kShade);
    EXPECT_EQ(veil_alpha({seat.x + 1, seat.y + 1}), 0u);
    close_lesson();
    EXPECT_TRUE(session.user().has_item(tutorial_id::kBouquetsFirstComb));

    // The comb lands and the buyer holds the coins.
    ASSERT_TRUE(lesson_shown(5.0));
    EXPECT_EQ(buyer.coins(), kSmallCombPrice);
    expect_buyer_lesson(tutorial_id::kBouquetsGold, "22", buyer);
    close_lesson();
    EXPECT_TRUE(session.user().has_item(tutorial_id::kBouquetsGold));
    player.advance(1.0);
    EXPECT_EQ(host.shown,
              (std::vector<std::string>{tutorial_id::kBouquetsBuyersComb, tutorial_id::kBouquetsFirstComb,
                                        tutorial_id::kBouquetsGold}));
}

// A lesson already seen is passed over: the others still come at their moments.
struct SeenLessons {
    std::vector<const char*> seen;
    std::vector<std::string> shown;
};

void PrintTo(const SeenLessons& lessons, std::ostream* out) {
    *out << "shows";
    for (const std::string& id : lessons.shown) *out << " " << id;
}

class SeenBuyersLessons : public LevelTutorialsTest, public ::testing::WithParamInterface<SeenLessons> {};

TEST_P(SeenBuyersLessons, AreNotShownAgain) {
    ASSERT_TRUE(buyers_pay());
    session.user().add_item(tutorial_id::kClearWeb);
    for (const char* id : GetParam().seen) session.user().add_item(id);
    BouquetsControl::Buyer* ordering = ordering_buyer();
    ASSERT_NE(ordering, nullptr);
    BouquetsControl::Buyer& buyer = *ordering;
    complete(*buyer.order());
    // Until the buyer holds the coins and a while after, whatever is due has come.
    for (int i = 0; i < 3 && lesson_shown(3.0); ++i) close_lesson();
    EXPECT_EQ(buyer.coins(), kSmallCombPrice);
    EXPECT_EQ(host.shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    LevelTutorials, SeenBuyersLessons,
    ::testing::Values(SeenLessons{{tutorial_id::kBouquetsBuyersComb, tutorial_id::kBouquetsGold},
                                  {tutorial_id::kBouquetsFirstComb}},
                      SeenLessons{{tutorial_id::kBouquetsBuyersComb, tutorial_id::kBouquetsFirstComb},
                                  {tutorial_id::kBouquetsGold}},
                      SeenLessons{{tutorial_id::kBouquetsBuyersComb, tutorial_id::kBouquetsFirstComb,
                                   tutorial_id::kBouquetsGold},
                                  {}}));

// The first comb's balloon opens from the comb towards the window's middle: rightwards from a
// comb left of it, leftwards from one at or right of it; downwards from its bottom, as the pairs
// lie in the upper half. The seed decides which kind the buyer orders.
struct FirstCombCase {
    unsigned seed;
    int kind;
};

void PrintTo(const FirstCombCase& c, std::ostream* out) { *out << "kind " << c.kind; }

class FirstCombLesson : public LevelTutorialsTest, public ::testing::WithParamInterface<FirstCombCase> {};

TEST_P(FirstCombLesson, OpensTowardsTheWindowsMiddle) {
    session.user().add_item(tutorial_id::kClearWeb);
    session.user().add_item(tutorial_id::kBouquetsBuyersComb);
    platform::CSrand(GetParam().seed);
    BouquetsControl::Buyer* buyer = ordering_buyer();
    ASSERT_NE(buyer, nullptr);
    const int kind = buyer->order()->kind(0);
    ASSERT_EQ(kind, GetParam().kind);
    complete(*buyer->order());
    ASSERT_TRUE(lesson_shown());
    // The comb spans x 80k + 20 to 80k + 100 on the board: its middle is 80k + 60.
    const int middle = kBoardOrigin.x + 80 * kind + 60;
    expect_lesson(tutorial_id::kBouquetsFirstComb, "23", {middle, kBoardOrigin.y + 60}, middle < 400, true);
    EXPECT_EQ(veil_alpha({middle, kBoardOrigin.y + 10}), 0u);
    EXPECT_EQ(veil_alpha({middle - 40, kBoardOrigin.y + 10}), kShade);
}

INSTANTIATE_TEST_SUITE_P(LevelTutorials, FirstCombLesson,
                         ::testing::Values(FirstCombCase{4, 0}, FirstCombCase{3, 3}, FirstCombCase{8, 6}));

// The puzzle's lesson cuts out the picture to rebuild, where it draws flowers.
TEST_F(LevelTutorialsTest, APuzzleLevelShowsItsSampleOnceTheBoardHasSlidIn) {
    // The sample, 120 x 90 at (600, 400), draws the picture at 0.3: each flower 12 x 9.
    description.puzzle_map.width = 2;
    description.puzzle_map.height = 2;
    description.puzzle_map.cells = {1, 0, 3, 4};
    start<PuzzleLevel>("puzzle", "0 1\n 2 3");
    ASSERT_NO_FATAL_FAILURE(await_lesson_after_slide_in());
    expect_lesson(tutorial_id::kPuzzle, "24", {620, 445}, false, false);
    // The sample shrinks its flowers smoothly onto a clear image, which leaves them just short of
    // opaque (alpha 252 or 253): the veil keeps 1 of its 125 there.
    constexpr uint32_t kSampleHole = 1;
    EXPECT_EQ(veil_alpha({600, 400}), kSampleHole);
    EXPECT_EQ(veil_alpha({611, 408}), kSampleHole);
    // The picture's empty cell and the sample's edge stay under the veil.
    EXPECT_EQ(veil_alpha({614, 404}), kShade);
    EXPECT_EQ(veil_alpha({599, 404}), kShade);
    EXPECT_EQ(veil_alpha({600, 399}), kShade);
    // The second row, shifted half a flower: (1, 1) at x 618 to 630, y 409 to 418.
    EXPECT_EQ(veil_alpha({625, 412}), kSampleHole);
    close_lesson();
    EXPECT_TRUE(session.user().has_item(tutorial_id::kPuzzle));
    player.advance(0.5);
    EXPECT_EQ(host.shown, std::vector<std::string>{tutorial_id::kPuzzle});
}

}  // namespace
