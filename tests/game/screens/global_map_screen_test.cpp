// The adventure map on the headless application, played as a player would: a new game's first
// dialogue, the locations and their dialogues, the view kept on the map, the shop button, and
// the dialogue that follows a won level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/StaticText.h"
#include "framework/plinth/TextTooltip.h"
#include "framework/plinth/Tooltip.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "game/controls/LocationControl.h"
#include "game/controls/MapNavigatorControl.h"
#include "game/controls/TimedControlSpawner.h"
#include "game/levels/LevelKinds.h"
#include "game/screens/GlobalMapHighlight.h"
#include "game/screens/GlobalMapScreen.h"
#include "game/screens/HighScoresScreen.h"
#include "game/screens/SessionScreenMaker.h"
#include "game/screens/StartLocationScreen.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/tutorial/TutorialIds.h"
#include "game/tutorial/TutorialSimpleScreen.h"
#include "message_pack.h"
#include "game/support/shown_balloon.h"

namespace {

using namespace zelvo::kandrel;
using zelvo::plinth::Point;

// The pack's map: a 1000 x 800 background under an 800 x 600 window, "grandma_home" (4 x 4) at
// (300, 200) behind the opening location "prehistory".
constexpr Point kHome{300, 200};

std::string BalloonText(const TimedControlSpawner& hint) {
    const auto* balloon = dynamic_cast<const zelvo::plinth::TextTooltip*>(hint.control().get());
    return balloon ? balloon->text_control().spot().text() : "<none>";
}

// A hint balloon's lower right corner is at its skin point, give or take its padding.
void ExpectBalloonAt(const TimedControlSpawner& hint, Point anchor) {
    constexpr int kPadding = 10;
    ASSERT_NE(hint.control(), nullptr);
    const zelvo::plinth::Control& balloon = *hint.control();
    EXPECT_EQ(balloon.position().x + balloon.size().x, anchor.x + kPadding);
    EXPECT_EQ(balloon.position().y + balloon.size().y, anchor.y);
}

class GlobalMapScreenTest : public ::testing::Test {
protected:
    explicit GlobalMapScreenTest(const kandrel::test::MapPack& pack = kandrel::test::MapPack())
        : dialogs(pack) {}
    void SetUp() override {
        session = std::make_unique<GameSession>(dialogs.app(), std::make_unique<SessionScreenMaker>(),
                                                level_kinds());
        static int players = 0;
        user = session->users().create_user("mapper_" + std::to_string(++players));
        ASSERT_TRUE(user) << "the player was not made";
        session->set_user(user);
    }
    void TearDown() override { session.reset(); }

    zelvo::screens::Screen* top() const { return dialogs.app().screen_system()->top_screen(); }
    GlobalMapScreen* map() const { return dynamic_cast<GlobalMapScreen*>(top()); }
    StartLocationScreen* story() const { return dynamic_cast<StartLocationScreen*>(top()); }
    void press(int key) {
        dialogs.player().press_key(key);
        dialogs.settle();
    }
    void click(Point at) {
        dialogs.player().click_at(at.x, at.y);
        dialogs.settle();
    }
    // A new adventure, past its opening dialogue.
    GlobalMapScreen& new_adventure() {
        session->play_adventure();
        dialogs.settle();
        EXPECT_EQ(dialogs.top(), "StartLocationScreen");
        press(zelvo::plinth::ScreenControl::kEnterKey);
        EXPECT_EQ(dialogs.top(), "GlobalMapScreen");
        return *map();
    }

    mutable kandrel::test::DialogScreens dialogs;
    std::unique_ptr<GameSession> session;
    std::shared_ptr<User> user;
};

TEST_F(GlobalMapScreenTest, ANewAdventureReadsItsOpeningStoryAndReachesTheMapAtHome) {
    session->play_adventure();
    dialogs.settle();
    ASSERT_NE(story(), nullptr);
    // The opening location has no level to accept.
    EXPECT_TRUE(story()->ok_button().is_visible());
    EXPECT_FALSE(story()->accept_button().is_visible());
    press(zelvo::plinth::ScreenControl::kEnterKey);
    ASSERT_NE(map(), nullptr);
    GlobalMapScreen& m = *map();
    EXPECT_TRUE(m.control().is_visible());
    EXPECT_EQ(m.selected_location(), "prehistory");
    // The opening location's result opened the next one, drawn where its skin puts it: the home
    // is near the map's corner, so the view stops where the background still fills the window.
    ASSERT_EQ(m.location_controls().size(), 1u);
    EXPECT_EQ(m.view_center(), (Point{400, 300}));
    EXPECT_EQ(m.background().position(), (Point{0, 0}));
    EXPECT_EQ(m.location_controls()[0]->position(), kHome);
    ASSERT_NE(m.navigator(), nullptr);
    EXPECT_NE(m.navigator()->point("grandma_home"), nullptr);
    EXPECT_EQ(m.navigator()->point("prehistory"), nullptr);
    // No bonus kind is enabled yet: no shop.
    EXPECT_FALSE(m.shop_button().is_visible());
}

TEST_F(GlobalMapScreenTest, TheViewCentreStaysWhereTheBackgroundFillsTheWindow) {
    GlobalMapScreen& m = new_adventure();
    const struct {
        Point asked;
        Point kept;
    } cases[] = {
        {{500, 400}, {500, 400}}, {{0, 0}, {400, 300}},     {{5000, 5000}, {600, 500}},
        {{-10, 450}, {400, 450}}, {{600, 500}, {600, 500}}, {{601, 299}, {600, 300}},
    };
    for (const auto& c : cases) {
        m.set_view_center(c.asked);
        EXPECT_EQ(m.view_center(), c.kept) << c.asked.x << "," << c.asked.y;
        // Everything on the map moves with the view.
        EXPECT_EQ(m.background().position(), (Point{400 - c.kept.x, 300 - c.kept.y}));
        EXPECT_EQ(m.location_controls()[0]->position(),
                  (Point{400 + kHome.x - c.kept.x, 300 + kHome.y - c.kept.y}));
    }
}

TEST_F(GlobalMapScreenTest, AFlightSpeedsUpThenSlowsDownAndEndsOnTheClampedTarget) {
    GlobalMapScreen& m = new_adventure();
    m.set_view_center({400, 300});
    // Beyond the map: the flight aims at the nearest view that fits.
    m.flight().fly_to({5000, 300});
    int last = 400;
    int steps = 0;
    std::vector<int> moves;
    while (m.flight().flying() && steps < 1000) {
        m.flight().update(0.01f);
        moves.push_back(m.view_center().x - last);
        last = m.view_center().x;
        ++steps;
    }
    EXPECT_FALSE(m.flight().flying());
    EXPECT_EQ(m.view_center(), (Point{600, 300}));
    ASSERT_GE(moves.size(), 4u);
    // It arrives rather than stalling short of the target; faster in the middle than at
    // either end; never backwards.
    const int middle = moves[moves.size() / 2];
    EXPECT_GT(middle, moves.front());
    EXPECT_GT(middle, moves[moves.size() - 2]);
    for (int move : moves) EXPECT_GE(move, 0);

    // No distance to cover: the first step arrives.
    m.flight().fly_to(m.view_center());
    m.flight().update(0.01f);
    EXPECT_FALSE(m.flight().flying());
    EXPECT_EQ(m.view_center(), (Point{600, 300}));
}

TEST_F(GlobalMapScreenTest, ClickingALocationOpensItsStoryWithTheChoiceToPlay) {
    GlobalMapScreen& m = new_adventure();
    click({kHome.x + 2, kHome.y + 2});
    ASSERT_NE(story(), nullptr);
    EXPECT_EQ(m.selected_location(), "grandma_home");
    EXPECT_EQ(m.start_location_screen(), story());
    EXPECT_TRUE(story()->accept_button().is_visible());
    EXPECT_TRUE(story()->decline_button().is_visible());
    press(zelvo::plinth::ScreenControl::kEscapeKey);
    EXPECT_EQ(top(), &m);
    // Back on the map, the dialogue is let go.
    EXPECT_EQ(m.start_location_screen(), nullptr);
}

TEST_F(GlobalMapScreenTest, TheShopButtonShowsOnceABonusKindIsEnabled) {
    // The shop's lesson has its own tests.
    user->add_item(tutorial_id::kShopButton);
    GlobalMapScreen& m = new_adventure();
    EXPECT_FALSE(m.shop_button().is_visible());
    session->game().catalog().enable_all();
    // The map looks again when it is uncovered.
    click({kHome.x + 2, kHome.y + 2});
    press(zelvo::plinth::ScreenControl::kEscapeKey);
    ASSERT_EQ(top(), &m);
    EXPECT_TRUE(m.shop_button().is_visible());
}

TEST_F(GlobalMapScreenTest, AfterAWonLevelTheLocationsNextStageOpensAtOnce) {
    GlobalMapScreen& m = new_adventure();
    session->game().count_level_won("grandma_home");
    session->open_location_after_level("grandma_home", true);
    dialogs.settle();
    ASSERT_NE(story(), nullptr);
    EXPECT_EQ(m.start_location_screen(), story());
    // The selected location is the one last clicked on the map, not the one the level names.
    EXPECT_EQ(m.selected_location(), "prehistory");
    EXPECT_TRUE(story()->accept_button().is_visible());
    press(zelvo::plinth::ScreenControl::kEscapeKey);
    EXPECT_EQ(top(), &m);
}

TEST_F(GlobalMapScreenTest, AnUnlockedModeIsAnnouncedAloneWhenTheMapIsNextUncovered) {
    GlobalMapScreen& m = new_adventure();
    session->enable_mode("survival");
    click({kHome.x + 2, kHome.y + 2});
    press(zelvo::plinth::ScreenControl::kEscapeKey);
    EXPECT_EQ(dialogs.top(), "MessageScreen");
    EXPECT_EQ(m.pending_mode(), "");
    // The dialogue closed under the message is let go at the activation after it.
    EXPECT_NE(m.start_location_screen(), nullptr);
    press(zelvo::plinth::ScreenControl::kEnterKey);
    EXPECT_EQ(top(), &m);
    EXPECT_EQ(m.start_location_screen(), nullptr);
}

TEST_F(GlobalMapScreenTest, TheLocationsHintComesOnTopAndOnceSeenWaitsTenSeconds) {
    GlobalMapScreen& m = new_adventure();
    TimedControlSpawner& hint = m.locations_hint();
    ASSERT_TRUE(dialogs.player().run_until([&] { return hint.control() != nullptr; }, 2.1));
    EXPECT_EQ(BalloonText(hint), "click a place");
    ExpectBalloonAt(hint, {700, 500});

    // Covered, it goes; uncovered, the next one waits longer.
    click({kHome.x + 2, kHome.y + 2});
    EXPECT_EQ(hint.control(), nullptr);
    press(zelvo::plinth::ScreenControl::kEscapeKey);
    ASSERT_EQ(top(), &m);
    dialogs.player().advance(9.0);
    EXPECT_EQ(hint.control(), nullptr);
    EXPECT_TRUE(dialogs.player().run_until([&] { return hint.control() != nullptr; }, 1.5));
}

// Each open location throws ten sparkles at a time from its centre, upward within a quarter turn
// either way; they play out and are thrown anew, and stop while something covers the map.
TEST_F(GlobalMapScreenTest, OpenLocationsSparkleWhileTheMapIsUncovered) {
    using Highlight = GlobalMapScreen::DrawHighlightLocationsControl;
    GlobalMapScreen& m = new_adventure();
    ASSERT_EQ(m.location_controls().size(), 1u);
    const Highlight::Sparkles* sparkles = m.highlighter().sparkles(m.location_controls()[0].get());
    ASSERT_NE(sparkles, nullptr);
    ASSERT_EQ(sparkles->size(), Highlight::kSparklesPerLocation);
    const float centre_x = kHome.x + 2;
    const float centre_y = kHome.y + 2;
    const float side = kandrel::test::DialogScreens::kSparkleSide;
    // Held here, so that no new sparkle can take one's place in memory.
    std::set<std::shared_ptr<zelvo::plinth::AnimationSpot>> first;
    for (const Highlight::HighlightSparkle& sparkle : *sparkles) {
        first.insert(sparkle.spot);
        EXPECT_TRUE(sparkle.spot->is_playing());
        EXPECT_GT(sparkle.elapsed, 0.0f);
        EXPECT_LE(std::abs(sparkle.velocity_x), 100.0f * std::sqrt(0.5f) + 0.01f);
        EXPECT_LT(sparkle.velocity_y, 0.0f);
        EXPECT_EQ(sparkle.spot->frame_size(), (Point{6, 6}));
        const auto at = sparkle.spot->float_position();
        EXPECT_NEAR(at.x + side / 2, centre_x + sparkle.velocity_x * sparkle.elapsed, 0.01f);
        EXPECT_NEAR(at.y + side / 2, centre_y + sparkle.velocity_y * sparkle.elapsed, 0.01f);
        EXPECT_LT(at.y + side / 2, centre_y);
    }
    // Drawn where they are: the pack's sparkle colour at one's middle, nothing far from them.
    Plinth::MemoryImage canvas;
    canvas.Allocate(800, 600);
    {
        Plinth::Graphics g(&canvas);
        m.highlighter().draw(g);
    }
    const auto at = sparkles->front().spot->position();
    const uint32_t* pixels = canvas.GetPixels();
    EXPECT_EQ(pixels[(at.y + 3) * 800 + at.x + 3], kandrel::test::DialogScreens::kDrawnSparkleColor);
    EXPECT_EQ(pixels[10 * 800 + 10], 0u);
    // Their animations last half a second: then every one has been thrown anew.
    const auto renewed = [&] {
        if (sparkles->size() != Highlight::kSparklesPerLocation) return false;
        return std::none_of(sparkles->begin(), sparkles->end(),
                            [&](const auto& sparkle) { return first.count(sparkle.spot) != 0; });
    };
    EXPECT_TRUE(dialogs.player().run_until(renewed, 0.6));
    for (const auto& spot : first) EXPECT_FALSE(spot->is_playing());

    click({kHome.x + 2, kHome.y + 2});
    ASSERT_NE(story(), nullptr);
    EXPECT_EQ(m.highlighter().sparkles(m.location_controls()[0].get()), nullptr);
    press(zelvo::plinth::ScreenControl::kEscapeKey);
    ASSERT_EQ(top(), &m);
    sparkles = m.highlighter().sparkles(m.location_controls()[0].get());
    ASSERT_NE(sparkles, nullptr);
    EXPECT_EQ(sparkles->size(), Highlight::kSparklesPerLocation);
}

// A map smaller than the window: its far edges pin the view, so the background stands away from
// the window's top-left corner.
class SmallMapTest : public GlobalMapScreenTest {
protected:
    SmallMapTest() : GlobalMapScreenTest(SmallMap()) {}
    static kandrel::test::MapPack SmallMap() {
        kandrel::test::MapPack pack;
        pack.background = {600, 500};
        return pack;
    }
};

TEST_F(SmallMapTest, TheBackgroundsFarEdgesPinTheView) {
    GlobalMapScreen& m = new_adventure();
    // 600 - 800 / 2 and 500 - 600 / 2: less than half the window.
    const Point pinned{200, 200};
    for (const Point asked : {Point{302, 202}, Point{0, 0}, Point{5000, 5000}}) {
        m.set_view_center(asked);
        EXPECT_EQ(m.view_center(), pinned) << asked.x << "," << asked.y;
        EXPECT_EQ(m.background().position(), (Point{200, 100}));
        EXPECT_EQ(m.location_controls()[0]->position(), (Point{kHome.x + 200, kHome.y + 100}));
    }
    // Drawn there: the background's corners on the window, nothing above or left of it.
    Plinth::MemoryImage canvas;
    canvas.Allocate(800, 600);
    {
        Plinth::Graphics g(&canvas);
        m.draw(g);
    }
    const uint32_t* pixels = canvas.GetPixels();
    const auto at = [&](int x, int y) { return pixels[y * 800 + x]; };
    EXPECT_EQ(at(200, 100), kandrel::test::DialogScreens::kDrawnMapColor);
    EXPECT_EQ(at(799, 599), kandrel::test::DialogScreens::kDrawnMapColor);
    EXPECT_EQ(at(199, 100), 0u);
    EXPECT_EQ(at(200, 99), 0u);
}

// A location without a level whose result enables a bonus kind and opens the lake: clicked, it
// brings shop news at once.
class ShopNewsMapTest : public GlobalMapScreenTest {
protected:
    ShopNewsMapTest() : GlobalMapScreenTest(NewsMap()) {}
    static kandrel::test::MapPack NewsMap() {
        kandrel::test::MapPack pack;
        pack.adventure =
            "<prehistory enable=\"grandma_home\"/><grandma_home enable=\"lake\" enable_bonuses=\"cut\"/>"
            "<lake><l0 mode=\"gather_flowers\"/></lake>";
        return pack;
    }
    static constexpr Point kLake{500, 300};
    // Home read: the map is uncovered with the news.
    void read_home() {
        click({kHome.x + 2, kHome.y + 2});
        ASSERT_NE(story(), nullptr);
        EXPECT_TRUE(session->game().shop_news());
        press(zelvo::plinth::ScreenControl::kEnterKey);
    }
};

TEST_F(ShopNewsMapTest, ShopNewsIsHintedTwoSecondsAfterEachUncovering) {
    // The shop's lesson would read the news itself.
    user->add_item(tutorial_id::kShopButton);
    GlobalMapScreen& m = new_adventure();
    // Without news, no word of new bonuses.
    dialogs.player().advance(3.0);
    EXPECT_NE(m.locations_hint().control(), nullptr);
    EXPECT_EQ(m.new_bonus_hint().control(), nullptr);

    ASSERT_NO_FATAL_FAILURE(read_home());
    ASSERT_EQ(top(), &m);
    TimedControlSpawner& hint = m.new_bonus_hint();
    // The dialogue's close took a few steps of the delay already.
    dialogs.player().advance(1.5);
    EXPECT_EQ(hint.control(), nullptr);
    ASSERT_TRUE(dialogs.player().run_until([&] { return hint.control() != nullptr; }, 0.6));
    EXPECT_EQ(BalloonText(hint), "new in the shop");
    ExpectBalloonAt(hint, {300, 400});

    // Covered, it goes; the news still unread, it comes back as soon as before.
    click({kLake.x + 2, kLake.y + 2});
    ASSERT_NE(story(), nullptr);
    EXPECT_EQ(hint.control(), nullptr);
    press(zelvo::plinth::ScreenControl::kEscapeKey);
    ASSERT_EQ(top(), &m);
    EXPECT_TRUE(dialogs.player().run_until([&] { return hint.control() != nullptr; }, 2.1));
}

TEST_F(ShopNewsMapTest, TheShopLessonReadsTheNewsSoNoHintFollows) {
    GlobalMapScreen& m = new_adventure();
    ASSERT_NO_FATAL_FAILURE(read_home());
    // The lesson closes at a click on its balloon.
    ASSERT_EQ(dialogs.top(), "TutorialSimpleScreen");
    EXPECT_FALSE(session->game().shop_news());
    dialogs.player().advance(0.6);
    zelvo::plinth::Tooltip* tip = kandrel::test::ShownBalloon(*dialogs.app().mWidgetManager);
    ASSERT_NE(tip, nullptr);
    const Point at = tip->content()->absolute_position();
    click({at.x + 1, at.y + 1});
    dialogs.player().advance(0.6);
    dialogs.settle();
    ASSERT_EQ(top(), &m) << dialogs.top();
    dialogs.player().advance(3.0);
    EXPECT_NE(m.locations_hint().control(), nullptr);
    EXPECT_EQ(m.new_bonus_hint().control(), nullptr);
}

// The adventure's last location has no level: opening it applies its result at once, and that
// leaves no location open.
class LastLocationMapTest : public GlobalMapScreenTest {
protected:
    LastLocationMapTest() : GlobalMapScreenTest(LastLocation()) {}
    static kandrel::test::MapPack LastLocation() {
        kandrel::test::MapPack pack;
        pack.adventure = "<prehistory enable=\"grandma_home\"/><grandma_home/>";
        return pack;
    }
};

TEST_F(LastLocationMapTest, NoLocationLeftEndsTheAdventureWhoseResultFinishesTheGameAndLeavesTheMap) {
    GlobalMapScreen& m = new_adventure();
    click({kHome.x + 2, kHome.y + 2});
    ASSERT_NE(story(), nullptr);
    EXPECT_TRUE(story()->ok_button().is_visible());
    EXPECT_FALSE(session->game().is_open("grandma_home"));
    press(zelvo::plinth::ScreenControl::kEnterKey);
    ASSERT_EQ(dialogs.top(), "AdventureCompleteScreen");
    EXPECT_TRUE(session->has_game());
    EXPECT_TRUE(m.location_controls().empty());

    press(zelvo::plinth::ScreenControl::kEnterKey);
    // The game is finished: its score waits for the main menu, and the map has gone.
    EXPECT_EQ(top(), &dialogs.menu());
    EXPECT_FALSE(session->has_game());
    EXPECT_NE(session->take_high_scores_screen(), nullptr);
    EXPECT_FALSE(m.control().is_visible());
}

// The map's shop lesson: shown the first time the shop button shows in the adventure, once per
// player (survival's map has its own test).
class ShopLessonTest : public GlobalMapScreenTest {
protected:
    TutorialSimpleScreen* lesson() const { return dynamic_cast<TutorialSimpleScreen*>(top()); }
    // The map looks at its shop button again when a location's dialogue is closed over it.
    void uncover_map() {
        click({kHome.x + 2, kHome.y + 2});
        press(zelvo::plinth::ScreenControl::kEscapeKey);
    }
    // The lesson's balloon, up once its veil has faded in.
    zelvo::plinth::Tooltip* balloon() {
        dialogs.player().advance(0.6);
        return kandrel::test::ShownBalloon(*dialogs.app().mWidgetManager);
    }
};

TEST_F(ShopLessonTest, TheFirstShownShopButtonIsExplainedOnceAndItsNewsCleared) {
    GlobalMapScreen& shown_map = new_adventure();
    // No shop button yet: no lesson.
    EXPECT_EQ(top(), &shown_map);
    session->game().catalog().enable_all();
    uncover_map();
    ASSERT_NE(lesson(), nullptr) << dialogs.top();
    EXPECT_TRUE(shown_map.shop_button().is_visible());
    EXPECT_EQ(lesson()->id(), tutorial_id::kShopButton);
    EXPECT_EQ(lesson()->text(), "buy here");
    EXPECT_EQ(lesson()->anchor(), (Point{679, 381}));
    EXPECT_FALSE(lesson()->flip_h());
    EXPECT_FALSE(lesson()->flip_v());
    // The veil is clear over the button's place, dark elsewhere.
    Plinth::MemoryImage& veil = *lesson()->overlay();
    EXPECT_EQ(veil.GetPixels()[380 * 800 + 650] >> 24, 0u);
    EXPECT_EQ(veil.GetPixels()[379 * 800 + 650] >> 24, 125u);
    EXPECT_FALSE(session->game().shop_news());

    zelvo::plinth::Tooltip* tip = balloon();
    ASSERT_NE(tip, nullptr);
    const Point at = tip->content()->absolute_position();
    click({at.x + 1, at.y + 1});
    dialogs.player().advance(0.6);
    dialogs.settle();
    EXPECT_EQ(top(), &shown_map);
    EXPECT_TRUE(user->has_item(tutorial_id::kShopButton));

    // Seen: the map opens plainly from now on.
    uncover_map();
    EXPECT_EQ(top(), &shown_map);
}

TEST_F(ShopLessonTest, APlayerWhoHasSeenTheLessonGetsNone) {
    user->add_item(tutorial_id::kShopButton);
    GlobalMapScreen& shown_map = new_adventure();
    session->game().catalog().enable_all();
    uncover_map();
    EXPECT_EQ(top(), &shown_map);
    EXPECT_TRUE(shown_map.shop_button().is_visible());
}

}  // namespace
