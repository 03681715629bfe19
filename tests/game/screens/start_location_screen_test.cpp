/*
 * Drives the location dialogue through a test fixture: screens are opened on a skin and texts
 * written inline, then clicked, keyed and timed, and judged by their page text, picture, visible
 * answers and hints. The tests share one path: open a stage, turn its pages, answer or leave, then
 * look at the starts the session's recording game has noted. What carries over from one screen to
 * the next within a test is the session with its user, and the record of dialogues already read.
 * Tests that open a second screen close the first one beforehand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/Skin.h"
#include "game/controls/TimedControlSpawner.h"
#include "game/screens/StartLocationScreen.h"
#include "game/support/session_fixture.h"

namespace {

using kandrel::test::DialogFixture;
using zelvo::kandrel::SeenDialogPages;
using zelvo::kandrel::StartLocationScreen;
using zelvo::plinth::Point;
using zelvo::plinth::ScreenControl;

using Started = std::vector<std::pair<std::string, int32_t>>;

// Equals the balloon padding in the skin text below; change the two together, because the hint
// tests add it to the expected right edge.
constexpr int kBalloonPadding = 10;

// "forest" has a three-page stage 0 (page 1 with its own picture) and a one-text stage 1; every
// text is digits, which the test font draws.
class StartLocationScreenTest : public ::testing::Test {
protected:
    // The caller owns the screen and must keep the pointer while it uses it. Each screen gets the
    // same session and the same record of read pages, so a second call shows how an earlier
    // dialogue affects a later one.
    std::unique_ptr<StartLocationScreen> open(const std::string& location, int stage, bool may_decline) {
        auto screen =
            std::make_unique<StartLocationScreen>(&fixture.session, location, stage, &seen, may_decline);
        fixture.open(*screen);
        EXPECT_EQ(fixture.player.top_screen_name(), "StartLocationScreen");
        return screen;
    }
    // The answer buttons showing: "accept decline", "ok" or "".
    static std::string answers(StartLocationScreen& screen) {
        // Names are joined in a fixed order, so a test compares one string and also catches a
        // button that should be hidden: accept and decline together give "accept decline", and
        // nothing visible gives "".
        std::string shown;
        const auto add = [&shown](bool visible, const char* name) {
            if (visible) shown += std::string(shown.empty() ? "" : " ") + name;
        };
        add(screen.accept_button().is_visible(), "accept");
        add(screen.decline_button().is_visible(), "decline");
        add(screen.ok_button().is_visible(), "ok");
        return shown;
    }
    // Returns the skin's own image pointer. The tests compare it by identity, so a different image
    // of equal size or colour would not pass.
    Plinth::Image* picture(const std::string& name) {
        return zelvo::plinth::skin()->find_image("root/start_location/" + name).GetImage();
    }
    // A reference to the live list of location and stage pairs, not a copy: it grows as answers
    // are given and stays until a test clears it.
    const Started& started() { return fixture.session.recording_game().started; }

    // The positions here are the source of the numbers in the hint tests: dialog_prev starts at x
    // 256, dialog_next at 556, both 48 wide at y 284. In the texts, image1 goes with ph1; ph0 and
    // ph2 name no picture and fall back to the location's.
    DialogFixture fixture{
        {{"root/start_location/forest", 20, 20, 0xFF208020u},
         {"root/start_location/girl", 10, 12, 0xFFE0A0A0u},
         {"root/start_location/prev_back", 60, 44, 0xFF604020u},
         {"root/start_location/next_back", 60, 44, 0xFF604021u},
         {"root/start_location/dialog_prev/normal", 48, 36, 0xFF0000FFu},
         {"root/start_location/dialog_next/normal", 48, 36, 0xFF00FF00u}},
        {"root/start_location/font"},
        "<root><start_location position=\"80 90\" dimensions=\"640 430\"><image position=\"30 30\"/>"
        "<text position=\"250 40\" dimensions=\"360 220\" color=\"90 60 40\"/>"
        "<prev_back position=\"250 280\"/><next_back position=\"550 280\"/>"
        "<dialog_prev position=\"256 284\" dimensions=\"48 36\"/>"
        "<dialog_next position=\"556 284\" dimensions=\"48 36\"/>"
        "<yes position=\"140 370\"/><no position=\"380 370\"/><ok position=\"300 370\"/></start_location>"
        "<tooltips><baloon><padding left=\"10\" top=\"10\" right=\"10\" "
        "bottom=\"10\"/></baloon></tooltips></root>",
        "<root><start_location><forest><p0 ph0=\"10\" ph1=\"11\" image1=\"girl\" ph2=\"12\"/><p1 "
        "text=\"20\"/>"
        "</forest></start_location><tooltips dialog_next_hint=\"1\" dialog_prev_hint=\"2\"/>"
        "<buttons><ok label=\"0\"/><accept_location label=\"1\"/><decline_location "
        "label=\"2\"/></buttons></root>"};
    // Maps a location to the stages read to their end. It outlives the screens of one test and
    // starts empty in the next, since each test gets a new fixture object.
    SeenDialogPages seen;
};

TEST_F(StartLocationScreenTest, AStageWithoutPagesShowsItsTextAndTheAnswersAtOnce) {
    const struct {
        bool may_decline;
        const char* answers;
    } cases[] = {{true, "accept decline"}, {false, "ok"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        auto screen = open("forest", 1, c.may_decline);
        EXPECT_EQ(screen->text().text(), "20");
        EXPECT_FALSE(screen->previous_page_button().is_visible());
        EXPECT_FALSE(screen->next_page_button().is_visible());
        EXPECT_EQ(answers(*screen), c.answers);
        EXPECT_EQ(screen->next_hint(), nullptr);
        // The location's own picture, at its skin place.
        EXPECT_EQ(screen->picture().image(), picture("forest"));
        EXPECT_EQ(screen->picture().position(), (Point{30, 30}));
        // Escape closes in both cases, because an answer is already showing even where declining
        // is not allowed.
        fixture.press_key(ScreenControl::kEscapeKey);
        ASSERT_TRUE(fixture.closed());
    }
}

TEST_F(StartLocationScreenTest, PagesOfferTheAnswersFromTheLastPageOnAndWhenOpenedAgain) {
    auto screen = open("forest", 0, true);
    EXPECT_EQ(screen->text().text(), "10");
    EXPECT_EQ(answers(*screen), "");
    // With pages, an unusable arrow stays visible but disabled; only a stage without pages hides
    // both.
    EXPECT_FALSE(screen->previous_page_button().is_enabled());
    EXPECT_TRUE(screen->next_page_button().is_enabled());

    fixture.click(screen->next_page_button());
    EXPECT_EQ(screen->text().text(), "11");
    EXPECT_EQ(screen->picture().image(), picture("girl"));
    EXPECT_EQ(answers(*screen), "");
    EXPECT_TRUE(screen->previous_page_button().is_enabled());

    fixture.click(screen->next_page_button());
    EXPECT_EQ(screen->text().text(), "12");
    EXPECT_EQ(screen->picture().image(), picture("forest"));
    EXPECT_FALSE(screen->next_page_button().is_enabled());
    EXPECT_EQ(answers(*screen), "accept decline");

    // Going back from page 2 to page 1 must not take the answers away again: once the end was
    // reached, they stay.
    fixture.click(screen->previous_page_button());
    EXPECT_EQ(screen->page(), 1);
    EXPECT_EQ(answers(*screen), "accept decline");
    // Stage 0 is on record before any answer is given, so reading to the end is what counts, not
    // accepting.
    EXPECT_EQ(seen, (SeenDialogPages{{"forest", {0}}}));
    fixture.click(screen->decline_button());
    ASSERT_TRUE(fixture.closed());

    auto again = open("forest", 0, true);
    // Only the fact of having read is remembered, not the place: the dialogue starts over at page
    // 0, this time with its answers.
    EXPECT_EQ(again->page(), 0);
    EXPECT_EQ(answers(*again), "accept decline");
    EXPECT_TRUE(started().empty());
}

TEST_F(StartLocationScreenTest, EachAnswerAndEnterDoWhatTheVisibleButtonSays) {
    enum Action { kAccept, kDecline, kOk, kEnter };
    const struct {
        const char* name;
        bool may_decline;
        Action action;
        bool starts;
    } cases[] = {
        {"accept", true, kAccept, true},
        {"decline", true, kDecline, false},
        {"enter with accept showing", true, kEnter, true},
        {"ok", false, kOk, false},
        // OK only starts nothing, so Enter does not either.
        {"enter with ok showing", false, kEnter, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The session lasts through all the cases, so without this the start noted by "accept"
        // would still be there when "decline" expects none.
        fixture.session.recording_game().started.clear();
        auto screen = open("forest", 1, c.may_decline);
        switch (c.action) {
            case kAccept: fixture.click(screen->accept_button()); break;
            case kDecline: fixture.click(screen->decline_button()); break;
            case kOk: fixture.click(screen->ok_button()); break;
            case kEnter: fixture.press_key(ScreenControl::kEnterKey); break;
        }
        ASSERT_TRUE(fixture.closed());
        // Compares the whole list, so a second start from one click or key would fail too, as
        // would a wrong stage number.
        EXPECT_EQ(started(), c.starts ? (Started{{"forest", 1}}) : Started{});
    }
}

TEST_F(StartLocationScreenTest, EnterWaitsForTheAnswersAndEscapeForAWayOut) {
    // Declining is always allowed; a dialogue that must be read waits for its OK.
    auto may_decline = open("forest", 0, true);
    // Page 0 shows no answers yet, so Enter has no button to stand for and the screen stays.
    fixture.press_key(ScreenControl::kEnterKey);
    EXPECT_EQ(fixture.player.top_screen_name(), "StartLocationScreen");
    fixture.press_key(ScreenControl::kEscapeKey);
    ASSERT_TRUE(fixture.closed());
    EXPECT_TRUE(started().empty());

    // Makes sure the second dialogue counts as unread; a read one would show its OK at once and
    // let both keys through.
    seen.clear();
    auto must_read = open("forest", 0, false);
    fixture.press_key(ScreenControl::kEscapeKey);
    fixture.press_key(ScreenControl::kEnterKey);
    EXPECT_EQ(fixture.player.top_screen_name(), "StartLocationScreen");
    // Two turns, from page 0 to 1 to 2, reach the last page, where OK appears and Escape becomes a
    // way out.
    fixture.click(must_read->next_page_button());
    fixture.click(must_read->next_page_button());
    EXPECT_EQ(answers(*must_read), "ok");
    fixture.press_key(ScreenControl::kEscapeKey);
    ASSERT_TRUE(fixture.closed());
    EXPECT_TRUE(started().empty());
}

TEST_F(StartLocationScreenTest, TheNextPageHintPointsAtItsButtonAndIsShownOnce) {
    auto screen = open("forest", 0, true);
    ASSERT_NE(screen->next_hint(), nullptr);
    // The hint object exists from the opening, but its balloon is made only after a delay, here
    // within 2.2 seconds.
    EXPECT_EQ(screen->next_hint()->control(), nullptr);
    fixture.player.advance(2.0);
    ASSERT_TRUE(fixture.player.run_until([&] { return screen->next_hint()->control() != nullptr; }, 0.2));
    // Shared ownership keeps the balloon alive after the screen drops its hint, so the test can
    // still ask whether it is attached.
    const std::shared_ptr<zelvo::plinth::Control> balloon = screen->next_hint()->control();
    EXPECT_TRUE(fixture.attached(*balloon));
    // Its lower right corner at the button's top centre, give or take the balloon's padding. The
    // dialogue is centred on the window.
    const Point root = screen->control().position();
    // Centring overrides the skin's "80 90": a 640 by 430 dialogue at 80, 85 leaves equal margins
    // in an 800 by 600 window.
    EXPECT_EQ(root, (Point{80, 85}));
    // In numbers: 556 + 24 + 80 + 10 = 670 for the right edge, and 284 + 85 = 369 for the bottom,
    // where no padding is added.
    EXPECT_EQ(balloon->position().x + balloon->size().x, 556 + 48 / 2 + root.x + kBalloonPadding);
    EXPECT_EQ(balloon->position().y + balloon->size().y, 284 + root.y);
    EXPECT_TRUE(fixture.session.user().has_item("dialog_page"));

    // Seen once, the hint for the way back never comes.
    fixture.click(screen->next_page_button());
    EXPECT_FALSE(fixture.attached(*balloon));
    EXPECT_EQ(screen->next_hint(), nullptr);
    EXPECT_EQ(screen->previous_hint(), nullptr);

    // The next dialogue waits much longer before it reminds the player.
    fixture.press_key(ScreenControl::kEscapeKey);
    ASSERT_TRUE(fixture.closed());
    // Clears the read pages only. The user's "dialog_page" item remains, and that is what delays
    // the next hint: after 5 seconds, well past the first hint's 2.2, there is still no balloon.
    seen.clear();
    auto later = open("forest", 0, true);
    fixture.player.advance(5.0);
    ASSERT_NE(later->next_hint(), nullptr);
    EXPECT_EQ(later->next_hint()->control(), nullptr);
}

TEST_F(StartLocationScreenTest, TurningThePageBeforeTheHintOffersTheWayBackInstead) {
    auto screen = open("forest", 0, true);
    fixture.click(screen->next_page_button());
    // Turning the page drops the waiting hint before its balloon was ever made, and the hint for
    // the other arrow takes its place.
    EXPECT_EQ(screen->next_hint(), nullptr);
    ASSERT_NE(screen->previous_hint(), nullptr);
    fixture.player.advance(2.2);
    ASSERT_NE(screen->previous_hint()->control(), nullptr);
    const std::shared_ptr<zelvo::plinth::Control> balloon = screen->previous_hint()->control();
    // The same sum as for the next-page hint, with the other arrow's x: 256 + 24 + 80 + 10 = 370
    // when the dialogue stands at x 80.
    EXPECT_EQ(balloon->position().x + balloon->size().x,
              256 + 48 / 2 + screen->control().position().x + kBalloonPadding);
    EXPECT_FALSE(fixture.session.user().has_item("dialog_page")) << "only the next-page hint counts";
    // Using the button a hint points at removes both the hint and its balloon from the screen.
    fixture.click(screen->previous_page_button());
    EXPECT_EQ(screen->previous_hint(), nullptr);
    EXPECT_FALSE(fixture.attached(*balloon));
}

}  // namespace
