// A screen still fading in when a modal dialogue comes over it: the fade goes on below the
// dialogue and ends, and the screen shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../engine/fonts/font_test_util.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "game/app/App.h"
#include "game/app/app_env.h"
#include "game/screens/FaderPushScreenEffect.h"
#include "game/screens/NonModalFaderPushScreenEffect.h"
#include "support/framework_app.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::kandrel;
using kandrel::test::ScriptedPlayer;
using kandrel::test::WriteFileBytes;

// The two colours differ, so the dialogue's pixels can be told from the screen's.
constexpr uint32_t kDialogColor = 0xFF2040A0u;
constexpr uint32_t kScreenColor = 0xFF30A050u;
constexpr float kFadeSeconds = 0.75f;
constexpr float kDialogFadeSeconds = 0.25f;

// Writes the whole pack: two solid pictures, the manifest, the skin and an empty text table. The
// image ids must begin with the prefixes the two screens pass to BasicScreen, and each pixel
// vector must hold width times height entries, so 100 x 50 needs the 5000 given here.
std::string MakePack() {
    const std::string dir = kandrel::test::MakeTempDir("covered_fade");
    std::filesystem::create_directories(dir + "/xml");
    std::filesystem::create_directories(dir + "/data");
    fonttest::WritePng(dir + "/data", "dialog.png", 100, 50, std::vector<uint32_t>(5000, kDialogColor));
    fonttest::WritePng(dir + "/data", "screen.png", 800, 600, std::vector<uint32_t>(800 * 600, kScreenColor));
    WriteFileBytes(dir + "/xml/resources.xml",
                   "<ResourceManifest><Resources id=\"Common\">"
                   "<Image id=\"root/dialog/background\" path=\"data/dialog.png\"/>"
                   "<Image id=\"root/screen/background\" path=\"data/screen.png\"/>"
                   "</Resources></ResourceManifest>");
    WriteFileBytes(dir + "/xml/skin.xml",
                   "<root><dialog position=\"0 0\" dimensions=\"100 50\"/>"
                   "<screen position=\"0 0\" dimensions=\"800 600\"/></root>");
    WriteFileBytes(dir + "/xml/texts.xml", "<root/>");
    return dir;
}

// A full-window screen that fades in over what was below it, as the map does.
class FadingScreen : public zelvo::plinth::BasicScreen {
public:
    explicit FadingScreen(App& app)
        : BasicScreen(app.screen_system(), "root/screen"), fade_(this, app, kFadeSeconds) {}
    // Hands out the screen's own member, so the caller must not delete it and the screen has to
    // outlive its push.
    zelvo::plinth::PushScreenEffect* create_push_effect() override { return &fade_; }

private:
    NonModalFaderPushScreenEffect fade_;
};

// A small dialogue with its own fade.
class Dialog : public zelvo::plinth::BasicScreen {
public:
    explicit Dialog(App& app)
        : BasicScreen(app.screen_system(), "root/dialog"), fade_(this, app, kDialogFadeSeconds) {}
    zelvo::plinth::PushScreenEffect* create_push_effect() override { return &fade_; }

private:
    FaderPushScreenEffect fade_;
};

class CoveredFadeTest : public ::testing::Test {
protected:
    void SetUp() override { kandrel::test::StartGameAppOnPack(app); }

    // The dialogue comes `later` seconds after the screen was pushed, while the screen fades in.
    void cover_while_fading(double later) {
        FadingScreen screen(app);
        Dialog dialog(app);
        app.screen_system()->push_screen(&screen);
        // With 0 no update runs between the two pushes, so the dialogue arrives before the fade
        // has made a step. Otherwise the check proves that the screen really was mid-fade when
        // covered.
        if (later > 0) {
            player.advance(later);
            ASSERT_TRUE(screen.effect_running());
        }
        app.screen_system()->push_modal_screen(&dialog);
        // 1.5 seconds, longer than the 0.75 and 0.25 second fades even if they ran one after the
        // other.
        player.advance(2 * kFadeSeconds);
        EXPECT_FALSE(dialog.effect_running());
        EXPECT_FALSE(screen.effect_running());
        EXPECT_TRUE(screen.control().is_visible());
        // The screen system was given the addresses of two locals, so they are taken off while
        // both still exist.
        app.screen_system()->clear_screens();
        player.advance(kDialogFadeSeconds);
    }

    // Members are built in this order: the pack is on disk and the environment set up before the
    // application exists, and the player comes last because it drives the application.
    kandrel::test::HeadlessAppEnvironment env{MakePack()};
    kandrel::test::Headless<App> app;
    ScriptedPlayer player{app};
};

TEST_F(CoveredFadeTest, AFadeCoveredInItsFirstStepGoesOnAndEnds) { cover_while_fading(0); }
// The dialogue comes at 0.375 seconds and its own fade lasts until 0.625, so the screen's fade,
// due to end at 0.75, still has a part to run after the dialogue has settled.
TEST_F(CoveredFadeTest, AFadeCoveredHalfwayGoesOnAndEnds) { cover_while_fading(kFadeSeconds / 2); }

}  // namespace
