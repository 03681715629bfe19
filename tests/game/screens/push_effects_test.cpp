/*
 * Checks three effects that bring a dialog onto the screen: a modal fader, a non-modal fader and a
 * zoom into a picture. The fixture starts a headless app on a small resource pack written to a
 * temporary directory and builds one dialog, which the tests hand to their effects. Each test
 * calls start() first and then drives update() by hand, so progress moves in fixed frame steps and
 * the number of calls can be stated exactly. Drawing is checked by letting an effect paint into a
 * memory image and comparing single pixels with a reference image painted beside it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../engine/fonts/font_test_util.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/App.h"
#include "game/app/app_env.h"
#include "game/screens/AdventureStartLevelPushScreenEffect.h"
#include "game/screens/FaderPushScreenEffect.h"
#include "game/screens/NonModalFaderPushScreenEffect.h"
#include "support/framework_app.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::kandrel;
using kandrel::test::ScriptedPlayer;
using kandrel::test::WriteFileBytes;

constexpr uint32_t kDialogColor = 0xFF2040A0u;
constexpr uint32_t kBelowColor = 0xFF808080u;

// A dialog of 100 x 50 with a plain background picture.
std::string MakeDialogPack() {
    const std::string dir = kandrel::test::MakeTempDir("effects");
    std::filesystem::create_directories(dir + "/xml");
    std::filesystem::create_directories(dir + "/data");
    // The 5000 pixels are the picture's 100 x 50. The dialog's dimensions in skin.xml below name
    // the same size, and the drawing test relies on it when it places the dialog.
    fonttest::WritePng(dir + "/data", "dialog.png", 100, 50, std::vector<uint32_t>(5000, kDialogColor));
    WriteFileBytes(dir + "/xml/resources.xml",
                   "<ResourceManifest><Resources id=\"Common\">"
                   "<Image id=\"root/dialog/background\" path=\"data/dialog.png\"/>"
                   "</Resources></ResourceManifest>");
    WriteFileBytes(dir + "/xml/skin.xml", "<root><dialog position=\"0 0\" dimensions=\"100 50\"/></root>");
    WriteFileBytes(dir + "/xml/texts.xml", "<root/>");
    return dir;
}

// One flat colour makes any drawing over the image show up as a changed pixel. Widening both sides
// to size_t keeps the pixel count out of int arithmetic.
std::unique_ptr<Plinth::MemoryImage> filled(int w, int h, uint32_t pixel) {
    auto image = std::make_unique<Plinth::MemoryImage>();
    image->Allocate(w, h);
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), pixel);
    image->SetPixels(pixels.data(), w, h, true);
    return image;
}

// The environment is declared before the app, so it is built first and destroyed last. The dialog
// needs the started app's screen system, so SetUp makes it only after the start, and TearDown
// drops it while the app still exists.
class PushEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kandrel::test::StartGameAppOnPack(app);
        dialog = std::make_unique<zelvo::plinth::BasicScreen>(app.screen_system(), "root/dialog");
    }
    void TearDown() override { dialog.reset(); }

    kandrel::test::HeadlessAppEnvironment env{MakeDialogPack()};
    kandrel::test::Headless<App> app;
    std::unique_ptr<zelvo::plinth::BasicScreen> dialog;
};

TEST_F(PushEffectsTest, AModalFaderEndsAtTheUpdateThatReachesTheEnd) {
    // The step counts rest on this frame length: 33 ms of a 0.25 s fade is 0.132 an update. Seven
    // updates give 0.924; the eighth would give 1.056 and is held at exactly 1.
    ASSERT_EQ(app.frame_time(), 33u);
    // Other dialogs of the same test program start faders too.
    const size_t started = ScriptedPlayer::log_lines("start FaderPushScreenEffect").size();
    FaderPushScreenEffect fader(dialog.get(), app, 0.25f);
    fader.start();
    for (int i = 1; i <= 7; ++i) EXPECT_TRUE(fader.update()) << i;
    EXPECT_NEAR(fader.progress(), 0.924f, 1e-5f);
    EXPECT_FALSE(fader.update());
    EXPECT_EQ(fader.progress(), 1.0f);
    EXPECT_EQ(ScriptedPlayer::log_lines("start FaderPushScreenEffect").size(), started + 1);
}

TEST_F(PushEffectsTest, ANonModalFaderDrawsOneFrameAtFullStrength) {
    const size_t started = ScriptedPlayer::log_lines("start NonModalFaderPushScreenEffect").size();
    NonModalFaderPushScreenEffect fader(dialog.get(), app, 0.75f);
    fader.start();
    int updates = 0;
    // 22 updates reach 0.968 and the 23rd goes past 1. That update must still return true, so that
    // the dialog gets a frame at full strength; only the next one ends the effect. The bound of
    // 100 keeps a stuck fader from hanging the test.
    while (fader.progress() < 1.0f && updates < 100) {
        EXPECT_TRUE(fader.update());
        ++updates;
    }
    EXPECT_EQ(updates, 23);  // 0.044 a step
    EXPECT_FALSE(fader.update());
    EXPECT_EQ(ScriptedPlayer::log_lines("start NonModalFaderPushScreenEffect").size(), started + 1);
}

// The darkening follows the dim level, and the dialog is centred over it.
TEST_F(PushEffectsTest, FaderDarkensToTheDimLevelAndCentresTheDialog) {
    for (float dim : {0.0f, 0.5f}) {
        dialog->set_dim_level(dim);
        FaderPushScreenEffect fader(dialog.get(), app, 0.25f);
        fader.start();
        // Three steps of 0.132 stop the fade partway, where both the darkening and the dialog are
        // partly transparent and a wrong alpha would show.
        for (int i = 0; i < 3; ++i) fader.update();
        ASSERT_NEAR(fader.progress(), 0.396f, 1e-5f);
        auto target = filled(800, 600, kBelowColor);
        {
            Plinth::Graphics g(target.get());
            fader.draw(g);
        }
        auto expected = filled(800, 600, kBelowColor);
        {
            // The reference repeats the effect's two layers in order: black over the whole window,
            // then the dialog on top, so the dialog itself is not darkened. At dim 0.5 the black
            // has alpha 0.5 * 0.396 * 255 = 50.49, rounded to 50, and the dialog 100.98, rounded
            // to 101. Its corner is ((800 - 100) / 2, (600 - 50) / 2) = (350, 275).
            Plinth::Graphics g(expected.get());
            g.SetColor(Plinth::Color(0, 0, 0, int(dialog->dim_level() * fader.progress() * 255 + 0.5f)));
            g.FillRect(0, 0, 800, 600);
            std::unique_ptr<Plinth::MemoryImage> snapshot(zelvo::plinth::snapshot_screen(*dialog));
            ASSERT_EQ(snapshot->mWidth, 100);
            expected->Blit(snapshot.get(), 350, 275, Plinth::Rect(0, 0, 100, 50),
                           Plinth::Color(255, 255, 255, int(fader.progress() * 255 + 0.5f)), 0);
        }
        const uint32_t* got = target->GetPixels();
        const uint32_t* want = expected->GetPixels();
        // The window's corner, then the dialog's top left pixel with its left neighbour, then its
        // bottom right pixel (449, 324) with its right neighbour. An offset or size wrong by one
        // changes one of these.
        for (int at : {0, 800 * 275 + 349, 800 * 275 + 350, 800 * 324 + 449, 800 * 324 + 450}) {
            EXPECT_EQ(got[at], want[at]) << "dim " << dim << " pixel " << at;
        }
        if (dim == 0.0f) {
            EXPECT_EQ(got[0], kBelowColor);
        }
    }
}

TEST_F(PushEffectsTest, ZoomTimings) {
    const size_t started = ScriptedPlayer::log_lines("AdventureStartLevelPushScreenEffect started").size();
    AdventureStartLevelPushScreenEffect zoom(dialog.get(), app);
    zoom.start();
    int first_fade = 0;
    int zoom_done = 0;
    int updates = 0;
    // Only updates that return true are counted, so the call that ends the effect is not among the
    // 40. Both marks keep the first update at which their condition held, with 0 meaning not yet.
    while (zoom.update() && updates < 100) {
        ++updates;
        if (!first_fade && zoom.fade_progress() > 0) first_fade = updates;
        if (!zoom_done && zoom.zoom_progress() == 1.0f) zoom_done = updates;
    }
    EXPECT_EQ(zoom_done, 23);   // 0.75 s of 33 ms steps
    // 17 steps make 0.561 s, just short of 0.5625 s; the 18th makes 0.594 s.
    EXPECT_EQ(first_fade, 18);  // the zoom is at 0.75 after 0.5625 s
    EXPECT_EQ(updates, 40);     // and the fade takes 23 steps more
    EXPECT_EQ(ScriptedPlayer::log_lines("AdventureStartLevelPushScreenEffect started").size(), started + 1);
}

TEST_F(PushEffectsTest, ZoomSourceStaysInsideThePicture) {
    auto map = filled(800, 600, kBelowColor);
    struct Case {
        const char* name;
        zelvo::plinth::Point point;
        zelvo::plinth::Point offset;
        bool full_zoom;
        Plinth::Rect expected;
    };
    // At scale 2.5 the window shows 800 / 2.5 = 320 by 600 / 2.5 = 240 of the map. Centring (400,
    // 300) puts the corner at (400 - 160, 300 - 120) = (240, 180). For (790, 590) that would be
    // (630, 470), which is held at (800 - 320, 600 - 240) = (480, 360); for (10, 5) it would be
    // negative and is held at 0.
    const Case cases[] = {
        {"no zoom shows the map as it is", {400, 300}, {0, 0}, false, Plinth::Rect(0, 0, 800, 600)},
        {"full zoom centres the point", {400, 300}, {0, 0}, true, Plinth::Rect(240, 180, 320, 240)},
        {"near the right bottom edge", {790, 590}, {0, 0}, true, Plinth::Rect(480, 360, 320, 240)},
        {"near the left top edge", {10, 5}, {0, 0}, true, Plinth::Rect(0, 0, 320, 240)},
        {"an offset before the picture", {400, 300}, {-50, -20}, false, Plinth::Rect(0, 0, 800, 600)},
    };
    for (const Case& c : cases) {
        AdventureStartLevelPushScreenEffect zoom(dialog.get(), app);
        zoom.set_image(map.get());
        zoom.set_scale(2.5f);
        zoom.set_point(c.point);
        zoom.set_offset(c.offset);
        zoom.start();
        if (c.full_zoom) {
            while (zoom.zoom_progress() < 1.0f) zoom.update();
        }
        const Plinth::Rect r = zoom.source_rect();
        EXPECT_EQ(r.mX, c.expected.mX) << c.name;
        EXPECT_EQ(r.mY, c.expected.mY) << c.name;
        EXPECT_EQ(r.mWidth, c.expected.mWidth) << c.name;
        EXPECT_EQ(r.mHeight, c.expected.mHeight) << c.name;
        // What shows is that part of the map over the whole window.
        auto target = filled(800, 600, 0xFF000000u);
        auto expected = filled(800, 600, 0xFF000000u);
        {
            Plinth::Graphics g(target.get());
            zoom.draw(g);
            Plinth::Graphics e(expected.get());
            e.DrawImageStretched(map.get(), Plinth::Rect(0, 0, 800, 600), c.expected);
        }
        // The map has a single colour, so the rectangle is proved by the fields above, while this
        // pixel shows that the drawing reaches the window's far corner. The black start colour
        // tells a drawn pixel from an untouched one.
        EXPECT_EQ(target->GetPixels()[800 * 600 - 1], expected->GetPixels()[800 * 600 - 1]) << c.name;
        EXPECT_NE(target->GetPixels()[800 * 600 - 1], 0xFF000000u) << c.name;
    }
    // A picture smaller than the window is shown whole.
    auto small = filled(400, 300, kBelowColor);
    AdventureStartLevelPushScreenEffect zoom(dialog.get(), app);
    zoom.set_image(small.get());
    zoom.start();
    const Plinth::Rect r = zoom.source_rect();
    EXPECT_EQ(r.mX, 0);
    EXPECT_EQ(r.mWidth, 400);
    EXPECT_EQ(r.mHeight, 300);
}

}  // namespace
