// The simple tutorial on the headless application: the veil fading in and out, the balloon
// clicked as a player clicks it, the id recorded only at the end, the game held meanwhile.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/Tooltip.h"
#include "game/tutorial/TutorialOverlay.h"
#include "game/tutorial/TutorialSimpleScreen.h"
#include "tutorial_scene.h"
#include "game/support/shown_balloon.h"

namespace kandrel::test {
namespace {

using zelvo::kandrel::TutorialSimpleScreen;
using zelvo::plinth::Point;

constexpr const char* kId = "ill_flower";
constexpr Point kHole{300, 200};
constexpr int kHoleSide = 4;
// The veil's step: fading, waiting for the click, fading out, done.
constexpr int kWaiting = 1;
constexpr int kFadingOut = 2;

std::shared_ptr<Plinth::MemoryImage> HoledOverlay() {
    auto overlay = std::make_shared<Plinth::MemoryImage>(nullptr);
    overlay->Allocate(800, 600);
    zelvo::kandrel::shade_overlay(*overlay);
    Plinth::MemoryImage shape(nullptr);
    shape.Allocate(kHoleSide, kHoleSide);
    for (int i = 0; i < kHoleSide * kHoleSide; ++i) shape.GetPixels()[i] = 0xFFFFFFFFu;
    // A soft edge: the last column half opaque.
    for (int y = 0; y < kHoleSide; ++y) shape.GetPixels()[y * kHoleSide + kHoleSide - 1] = 0x80FFFFFFu;
    shape.NotePixelsChanged();
    zelvo::kandrel::cut_overlay_hole(*overlay, kHole, shape);
    return overlay;
}

class TutorialSimpleScreenTest : public ::testing::Test {
protected:
    TutorialSimpleScreenTest() : scene(TutorialScene::Pictures(), {}, TutorialScene::SkinXml(), "<root/>") {}

    void open(Point anchor = {400, 300}) {
        // The dialogue scene plays no level.
        screen = std::make_unique<TutorialSimpleScreen>(scene.session, nullptr, HoledOverlay(), "12 34",
                                                        anchor, kId, false, false);
        scene.screens().push_modal_screen(screen.get());
    }
    zelvo::plinth::Tooltip* balloon() { return ShownBalloon(*scene.app().mWidgetManager); }
    void click(Point at) {
        scene.player.click_at(at.x, at.y);
        scene.player.advance(DialogFixture::kInputSettles);
    }
    void click_balloon() {
        ASSERT_NE(balloon(), nullptr);
        zelvo::plinth::Control& content = *balloon()->content();
        const Point at = content.absolute_position();
        click({at.x + content.size().x / 2, at.y + content.size().y / 2});
    }
    bool seen() { return scene.session.user().has_item(kId); }
    // Whether the game advances: its play time grows with its tick unless a tutorial holds it.
    bool game_runs() {
        zelvo::kandrel::Game& game = scene.session.game();
        const float before = game.stat().play_time();
        game.tick(1.0f);
        return game.stat().play_time() > before;
    }
    // The window under the screen's veil: white, drawn over as the screen draws.
    uint32_t drawn(Point at) {
        Plinth::MemoryImage window(nullptr);
        window.Allocate(800, 600);
        for (int i = 0; i < 800 * 600; ++i) window.GetPixels()[i] = 0xFFFFFFFFu;
        window.NotePixelsChanged();
        Plinth::Graphics g(&window);
        screen->draw(g);
        return window.GetPixels()[at.y * 800 + at.x];
    }

    DialogFixture scene;
    std::unique_ptr<TutorialSimpleScreen> screen;
};

TEST_F(TutorialSimpleScreenTest, TheBalloonWaitsForTheFadeInThenForAClickInsideIt) {
    open();
    scene.player.advance(0.3);
    EXPECT_EQ(balloon(), nullptr);
    EXPECT_GT(screen->overlay_alpha(), 0.0f);
    EXPECT_LT(screen->overlay_alpha(), 1.0f);
    scene.player.advance(0.3);
    ASSERT_NE(balloon(), nullptr);
    EXPECT_EQ(screen->overlay_alpha(), 1.0f);
    EXPECT_EQ(screen->mode(), kWaiting);

    // Presses elsewhere, and Escape and Enter, change nothing.
    click({50, 50});
    click({kHole.x + 1, kHole.y + 1});
    scene.press_key(zelvo::plinth::ScreenControl::kEscapeKey);
    scene.press_key(zelvo::plinth::ScreenControl::kEnterKey);
    EXPECT_EQ(screen->mode(), kWaiting);
    EXPECT_NE(balloon(), nullptr);
    EXPECT_EQ(scene.screens().top_screen(), screen.get());

    click_balloon();
    EXPECT_EQ(balloon(), nullptr);
    EXPECT_EQ(screen->mode(), kFadingOut);
    EXPECT_FALSE(seen());
    EXPECT_TRUE(scene.closed());
    EXPECT_TRUE(seen());
}

TEST_F(TutorialSimpleScreenTest, TheDaggerClosesTheBalloonToo) {
    open();
    scene.player.advance(0.6);
    ASSERT_NE(balloon(), nullptr);
    // The dagger sits at the content's top-right corner.
    zelvo::plinth::Control& content = *balloon()->content();
    const Point corner = content.absolute_position();
    click({corner.x + content.size().x - TutorialScene::kDaggerSide / 2, corner.y + 1});
    EXPECT_EQ(balloon(), nullptr);
    EXPECT_TRUE(scene.closed());
    EXPECT_TRUE(seen());
}

TEST_F(TutorialSimpleScreenTest, AScreenClosedBeforeItsEndLeavesTheTutorialUnseen) {
    open();
    scene.player.advance(0.6);
    click_balloon();
    // Half-way through the fade-out the screen goes.
    scene.player.advance(0.2);
    ASSERT_EQ(screen->mode(), kFadingOut);
    scene.screens().pop_screen(screen.get());
    scene.player.advance(DialogFixture::kInputSettles);
    screen.reset();
    EXPECT_FALSE(seen());
    EXPECT_TRUE(game_runs());

    // Closed with its balloon up: the balloon goes with it.
    open();
    scene.player.advance(0.6);
    ASSERT_NE(balloon(), nullptr);
    scene.screens().pop_screen(screen.get());
    scene.player.advance(DialogFixture::kInputSettles);
    screen.reset();
    EXPECT_EQ(balloon(), nullptr);
    EXPECT_FALSE(seen());
}

TEST_F(TutorialSimpleScreenTest, TheGameStandsStillWhileTheScreenLives) {
    EXPECT_TRUE(game_runs());
    open();
    scene.player.advance(0.6);
    EXPECT_FALSE(game_runs());
    click_balloon();
    ASSERT_TRUE(scene.closed());
    // Popped, not yet destroyed: the game still waits for its owner to let it go.
    EXPECT_FALSE(game_runs());
    screen.reset();
    EXPECT_TRUE(game_runs());
}

TEST_F(TutorialSimpleScreenTest, TheVeilDarkensAllButItsHoleAndFades) {
    open();
    // Before its first step the veil is clear.
    EXPECT_EQ(drawn({10, 10}), 0xFFFFFFFFu);
    scene.player.advance(0.6);
    ASSERT_EQ(screen->overlay_alpha(), 1.0f);
    // Black at 125 over white leaves 130; the hole leaves white, its soft edge in between.
    EXPECT_EQ(drawn({10, 10}), 0xFF828282u);
    EXPECT_EQ(drawn({kHole.x, kHole.y}), 0xFFFFFFFFu);
    EXPECT_EQ(drawn({kHole.x + kHoleSide - 2, kHole.y + kHoleSide - 1}), 0xFFFFFFFFu);
    const uint32_t edge = drawn({kHole.x + kHoleSide - 1, kHole.y});
    EXPECT_GT(edge & 0xFFu, 0x82u);
    EXPECT_LT(edge & 0xFFu, 0xFFu);
    EXPECT_EQ(drawn({kHole.x + kHoleSide, kHole.y}), 0xFF828282u);
    EXPECT_EQ(drawn({kHole.x - 1, kHole.y}), 0xFF828282u);

    click_balloon();
    scene.player.advance(0.1);
    const uint32_t fading = drawn({10, 10});
    EXPECT_GT(fading & 0xFFu, 0x82u);
    EXPECT_LT(fading & 0xFFu, 0xFFu);
}

}  // namespace
}  // namespace kandrel::test
