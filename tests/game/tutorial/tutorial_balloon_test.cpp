// The tutorial balloon: its content, where it goes by its flips, when it flips by itself, and the
// click handler over it, clicked as a player does.
#include <gtest/gtest.h>

#include <vector>

#include "framework/plinth/ImagePushButton.h"
#include "framework/plinth/TextSpot.h"
#include "framework/plinth/Tooltip.h"
#include "game/controls/ImageWithTextControl.h"
#include "game/tutorial/TutorialBalloon.h"
#include "tutorial_scene.h"

namespace kandrel::test {
namespace {

using zelvo::kandrel::ClickHandler;
using zelvo::kandrel::TutorialBalloon;
using zelvo::plinth::Point;

// The test framework builds a new fixture for each test, so no balloon or click carries over.
// Tests keep their balloon as a local, so it is destroyed before the scene it was made on.
class TutorialBalloonTest : public ::testing::Test {
protected:
    TutorialBalloonTest() : scene(TutorialScene::Pictures(), {}, TutorialScene::SkinXml(), "<root/>") {}

    DialogFixture scene;
};

TEST_F(TutorialBalloonTest, TheContentIsTheGrandmotherAndTheTextWithRoomForTheDagger) {
    TutorialBalloon balloon(scene.app());
    balloon.show_balloon("12 34", {400, 300}, false, false);
    // The cast checks the content's type as well; the assertion stops the test before a null
    // pointer is used.
    auto* content = dynamic_cast<zelvo::kandrel::ImageWithTextControl*>(balloon.content());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->text().text(), "12 34");
    EXPECT_EQ(content->picture().image_size().x, TutorialScene::kGrandmaWidth);
    // Picture, gap 5, text, then 23 for the dagger.
    EXPECT_EQ(content->size().x, TutorialScene::kGrandmaWidth + 5 + content->text().size().x + 23);
    // The picture alone sets the height; the text adds nothing to it here.
    EXPECT_EQ(content->size().y, TutorialScene::kGrandmaHeight);
    // The frame wraps the content in its borders.
    const Point size = balloon.balloon()->size();
    EXPECT_EQ(size.x, content->size().x + TutorialScene::kBorderLeft + TutorialScene::kBorderRight);
    EXPECT_EQ(size.y, content->size().y + TutorialScene::kBorderTop + TutorialScene::kBorderBottom);
    EXPECT_TRUE(scene.attached(*balloon.balloon()));
}

// Each case gives the flips asked for and the flips expected, then works out the frame's corner
// from the anchor and the frame's own size, so the font's measurements need not be known.
TEST_F(TutorialBalloonTest, TheBalloonPointsAtItsAnchorByItsFlips) {
    struct Case {
        Point anchor;
        bool flip_h;
        bool flip_v;
        bool flipped_h;
        bool flipped_v;
    };
    // The first four anchors have room on both sides, so only the flips asked for count. In the
    // last two the frame may run out of the window: at x 5 without a horizontal flip, its left
    // edge falls below zero.
    const Case cases[] = {
        {{400, 300}, false, false, false, false},
        {{400, 300}, true, false, true, false},
        {{400, 300}, false, true, false, true},
        {{400, 300}, true, true, true, true},
        // Near the left edge it opens to the right, near the top downwards, near both both ways.
        {{30, 300}, false, false, true, false},
        {{400, 10}, false, false, false, true},
        {{5, 5}, false, false, true, true},
        // A flip asked for turns the automatic flips off.
        {{5, 5}, false, true, false, true},
        {{5, 5}, true, false, true, false},
    };
    for (const Case& c : cases) {
        TutorialBalloon balloon(scene.app());
        balloon.show_balloon("12", c.anchor, c.flip_h, c.flip_v);
        const zelvo::plinth::Tooltip& tip = *balloon.balloon();
        // The corner worked out below depends on the flips, so a wrong flip ends the test here
        // instead of adding misleading position failures.
        ASSERT_EQ(tip.is_flipped_horizontally(), c.flipped_h) << c.anchor.x << "," << c.anchor.y;
        ASSERT_EQ(tip.is_flipped_vertically(), c.flipped_v) << c.anchor.x << "," << c.anchor.y;
        // For instance, with a right border of 20 and a frame 200 wide anchored at x 400, the
        // unflipped frame starts at 400 + 10 - 200 = 210 and the flipped one at 400 - 10 = 390.
        const Point size = tip.size();
        // A flipped frame swaps its borders: the tail sits in the middle of the border it points from.
        const int x = c.flipped_h ? c.anchor.x - TutorialScene::kBorderRight / 2
                                  : c.anchor.x + TutorialScene::kBorderRight / 2 - size.x;
        // Vertically there is no border shift: the frame's bottom edge, or its top edge when
        // flipped, lies exactly at the anchor.
        const int y = c.flipped_v ? c.anchor.y : c.anchor.y - size.y;
        EXPECT_EQ(tip.position().x, x) << c.anchor.x << "," << c.anchor.y << " " << c.flip_h << c.flip_v;
        EXPECT_EQ(tip.position().y, y) << c.anchor.x << "," << c.anchor.y << " " << c.flip_h << c.flip_v;
    }
}

// The limit is the full width or height, without the half-border shift used in placing. For a
// frame 200 wide, an anchor at x 200 flips it although its left edge would still be inside the
// window; 201 does not.
TEST_F(TutorialBalloonTest, TheEdgeTestCountsTheWholeBalloonAndTouchingTheEdgeFlips) {
    // The size depends on the text, so the probe must show the same "12" as the cases below.
    TutorialBalloon probe(scene.app());
    probe.show_balloon("12", {400, 300}, false, false);
    const Point size = probe.balloon()->size();
    probe.remove_balloon();
    struct Case {
        Point anchor;
        bool flipped_h;
        bool flipped_v;
    };
    // Each row brings one coordinate to the limit and leaves the other far from it, so the two
    // axes are tested apart.
    const Case cases[] = {{{size.x, 300}, true, false},
                          {{size.x + 1, 300}, false, false},
                          {{400, size.y}, false, true},
                          {{400, size.y + 1}, false, false}};
    for (const Case& c : cases) {
        TutorialBalloon balloon(scene.app());
        balloon.show_balloon("12", c.anchor, false, false);
        EXPECT_EQ(balloon.balloon()->is_flipped_horizontally(), c.flipped_h) << c.anchor.x;
        EXPECT_EQ(balloon.balloon()->is_flipped_vertically(), c.flipped_v) << c.anchor.y;
    }
}

// The same anchor flips both ways under the default flipping, so staying unflipped here comes from
// the mode alone.
TEST_F(TutorialBalloonTest, AsAskedFlippingNeverFlipsByItself) {
    TutorialBalloon balloon(scene.app());
    balloon.show_balloon("12", {5, 5}, false, false, TutorialBalloon::Flipping::kAsAsked);
    EXPECT_FALSE(balloon.balloon()->is_flipped_horizontally());
    EXPECT_FALSE(balloon.balloon()->is_flipped_vertically());
}

TEST_F(TutorialBalloonTest, ANewBalloonReplacesTheShownOneAndRemovingDetachesIt) {
    TutorialBalloon balloon(scene.app());
    balloon.show_balloon("12", {400, 300}, false, false);
    // A weak handle doesn't keep the frame alive, so the test can see that it was destroyed
    // without reading a pointer that may dangle.
    std::weak_ptr<const void> first = balloon.balloon()->life();
    // Added to the first balloon only: the null handler after the second show proves that a
    // replacement starts without one, and a caller must add it again.
    balloon.add_click_handler([](Point) {});
    balloon.show_balloon("34", {400, 300}, false, false);
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(balloon.click_handler(), nullptr);
    ASSERT_NE(balloon.balloon(), nullptr);
    std::weak_ptr<const void> second = balloon.balloon()->life();
    const zelvo::plinth::Tooltip* shown = balloon.balloon();
    EXPECT_TRUE(scene.attached(*shown));
    balloon.remove_balloon();
    EXPECT_TRUE(second.expired());
    EXPECT_EQ(balloon.balloon(), nullptr);
    // Removing with nothing shown must do nothing; reaching the end without a crash is the check.
    balloon.remove_balloon();
}

TEST_F(TutorialBalloonTest, TheClickHandlerCoversTheContentWithTheDaggerAtItsTopRight) {
    TutorialBalloon balloon(scene.app());
    balloon.show_balloon("12", {400, 300}, false, false);
    balloon.add_click_handler([](Point) {});
    const ClickHandler& handler = *balloon.click_handler();
    EXPECT_EQ(handler.parent(), balloon.content());
    // This position is relative to the content, the handler's parent, so zero means the content's
    // own corner and not the window's.
    EXPECT_EQ(handler.position(), (Point{0, 0}));
    EXPECT_EQ(handler.size(), balloon.content()->size());
    EXPECT_EQ(handler.dagger().size(), (Point{TutorialScene::kDaggerSide, TutorialScene::kDaggerSide}));
    EXPECT_EQ(handler.dagger().position(), (Point{handler.size().x - TutorialScene::kDaggerSide, 0}));
}

TEST_F(TutorialBalloonTest, OnlyPressesInsideTheContentReachTheCallbackTheDaggersToo) {
    TutorialBalloon balloon(scene.app());
    balloon.show_balloon("12", {400, 300}, false, false);
    std::vector<Point> pressed;
    balloon.add_click_handler([&](Point at) { pressed.push_back(at); });
    // Clicks are made at window points, so the content's corner is taken as an absolute position.
    const Point corner = balloon.content()->absolute_position();
    const Point size = balloon.content()->size();
    const Point frame = balloon.balloon()->position();

    // Outside: the window elsewhere, the frame's border around the content, just past its corner.
    for (const Point at : {Point{100, 100}, Point{frame.x + 1, frame.y + 1},
                           Point{corner.x + size.x, corner.y}, Point{corner.x, corner.y + size.y}}) {
        scene.player.click_at(at.x, at.y);
        // Input is worked off as the scene's time advances, so each click is given time to finish
        // before the next one or the check.
        scene.player.advance(DialogFixture::kInputSettles);
    }
    // Checked before the inside clicks, so that a wrongly reported press can't hide in the later
    // count.
    EXPECT_TRUE(pressed.empty());

    const Point dagger = balloon.click_handler()->dagger().absolute_position();
    // The far edge is exclusive: content 100 wide starting at x 50 takes presses from 50 to 149,
    // and 150 is already outside. The last point lies on the dagger.
    for (const Point at :
         {corner, Point{corner.x + size.x - 1, corner.y + size.y - 1}, Point{dagger.x + 2, dagger.y + 2}}) {
        scene.player.click_at(at.x, at.y);
        scene.player.advance(DialogFixture::kInputSettles);
    }
    // Exactly three also shows that the press on the dagger is reported once, not by both the
    // dagger and the handler under it. It guards the indexing below too.
    ASSERT_EQ(pressed.size(), 3u);
    EXPECT_EQ(pressed[0], corner);
    EXPECT_EQ(pressed[2], (Point{dagger.x + 2, dagger.y + 2}));
}

TEST_F(TutorialBalloonTest, AHandlerThatReachesEverywhereReportsEveryPressWithItsPoint) {
    TutorialBalloon balloon(scene.app());
    balloon.show_balloon("12", {400, 300}, false, false);
    std::vector<Point> pressed;
    balloon.add_click_handler([&](Point at) { pressed.push_back(at); }, ClickHandler::Reach::kAnywhere);
    // This point is away from the balloon, where a handler with the default reach reports nothing.
    scene.player.click_at(100, 120);
    scene.player.advance(DialogFixture::kInputSettles);
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0], (Point{100, 120}));
    // Once the balloon has gone nothing is reported.
    balloon.remove_balloon();
    scene.player.click_at(100, 120);
    scene.player.advance(DialogFixture::kInputSettles);
    // The same click was reported while the balloon was shown, so an unchanged count shows that
    // removal took the handler away with it.
    EXPECT_EQ(pressed.size(), 1u);
}

}  // namespace
}  // namespace kandrel::test
