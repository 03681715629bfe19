/*
 * Drives the example application without a window, from the logos to the dialog and back, with a
 * scripted player that advances time, clicks and presses keys. The fixture prepares a temporary
 * resource pack before each test body, and each test then starts its own app on it. Progress is
 * judged by the name of the top screen, by log lines and by the pixels last presented.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../engine/fonts/font_test_util.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"
#include "example_app.h"
#include "framework/plinth/ConfigStore.h"
#include "framework/plinth/ResourceManager.h"
#include "support/audio_fixtures.h"
#include "support/framework_app.h"
#include "support/test_env.h"
#include "platform/ddraw/present.h"
#include "platform/system/file.h"

namespace {

using kandrel::test::ScriptedPlayer;

constexpr int kEscape = 27;

// A copy of the example's fixture pack with the pictures and the sound made for it.
std::string MakePack() {
    // The fixture folder is copied first, so the generated files land in the temporary directory
    // and the source data stays as it is.
    const std::string dir = kandrel::test::MakeTempDir("example");
    std::filesystem::copy(kandrel::test::DataDir() + "/framework/example", dir,
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(dir + "/data/images");
    std::filesystem::create_directories(dir + "/data/sounds");
    // The vector needs one pixel for each position: 4 x 4 is 16, 8 x 6 is 48 and 3 x 2 is 6.
    fonttest::WritePng(dir + "/data/images", "logo.png", 4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu));
    fonttest::WritePng(dir + "/data/images", "background.png", 8, 6, std::vector<uint32_t>(48, 0xFF204060u));
    fonttest::WritePng(dir + "/data/images", "dialog.png", 3, 2, std::vector<uint32_t>(6, 0xFF806040u));
    kandrel::test::WriteFileBytes(dir + "/data/sounds/click.wav", kandrel::test::SineWave(22050, 64));
    return dir;
}

class ExampleAppTest : public ::testing::Test {
protected:
    // Built before the test body and destroyed after it, so the pack and environment outlast the
    // app, which is a local of the body.
    kandrel::test::HeadlessAppEnvironment env{MakePack()};
};

TEST_F(ExampleAppTest, RunsFromTheLogosToADialogAndBack) {
    kandrel::test::Headless<example::ExampleApp> app;
    kandrel::test::StartHeadlessApp(app);
    ScriptedPlayer player(app);
    EXPECT_EQ(app.frame_time(), 33u);
    // Every registered value is in the per-user copy written at start-up.
    std::string saved;
    ASSERT_TRUE(platform::ReadWholeFile(zelvo::plinth::App::user_config_path(), saved));
    EXPECT_NE(saved.find("dt=\"0.032\""), std::string::npos);

    player.advance(0.1);
    EXPECT_EQ(player.top_screen_name(), "LogoFaderScreen");
    // One logo: fade in, hold and fade out, six seconds of drawn frames.
    player.advance(4);
    EXPECT_EQ(player.top_screen_name(), "LogoFaderScreen");
    // About 4.1 of the six seconds have passed, so the limit of 10 covers the rest of the logo and
    // the loading screen.
    ASSERT_TRUE(player.run_until([&] { return player.top_screen_name() == "MainScreen"; }, 10));
    EXPECT_TRUE(app.resource_manager()->GroupIsLoaded("Common"));

    player.click("root/main/open");
    ASSERT_TRUE(player.run_until([&] { return player.top_screen_name() == "DialogScreen"; }, 1));
    EXPECT_TRUE(app.dialog()->is_modal());
    // The top byte of a pixel is its alpha, so the shift leaves 128, about half opaque.
    EXPECT_EQ(app.dialog()->dim_image().GetPixels()[0] >> 24, 128u);
    EXPECT_TRUE(app.main_screen()->is_active());  // a modal screen leaves the one below running
    // The dialog is centred: its close button lies at (250 + 10, 200 + 150).
    player.click_at(250 + 50, 200 + 165);
    ASSERT_TRUE(player.run_until([&] { return player.top_screen_name() == "MainScreen"; }, 1));

    player.click("root/main/open");
    ASSERT_TRUE(player.run_until([&] { return player.top_screen_name() == "DialogScreen"; }, 1));
    player.press_key(kEscape);
    ASSERT_TRUE(player.run_until([&] { return player.top_screen_name() == "MainScreen"; }, 1));
    // The main screen is activated once when pushed and once after each of the two dialogs closes,
    // which makes three; the dialog is activated at each of its two openings.
    EXPECT_EQ(ScriptedPlayer::log_lines("MainScreen::on_activated").size(), 3u);
    EXPECT_EQ(ScriptedPlayer::log_lines("DialogScreen::on_activated").size(), 2u);
    EXPECT_EQ(app.mWidgetManager->mModalRecords.size(), 1u);

    // finish only sets the flag that is_finished returns; the app has to run on for a moment
    // before it shuts down.
    app.finish();
    player.advance(0.1);
    EXPECT_TRUE(app.mShuttingDown);
}

// What the window shows at a point of the picture.
uint32_t ShownAt(int x, int y) {
    platform::PresentedFrame frame;
    // With no frame presented the answer is 0, which cannot pass for the opaque colours the tests
    // expect.
    if (!platform::LastPresentedFrame(frame)) return 0;
    // Pixels lie row by row: in a frame 800 wide, (2, 2) is entry 1602.
    return frame.argb[size_t(y) * size_t(frame.width) + size_t(x)];
}

// The background's corner (0xFF204060) under a modal dialog's overlay of black at alpha 128.
TEST_F(ExampleAppTest, AModalDialogDimsWhatLiesBelowItAndTheDimGoesWithIt) {
    kandrel::test::Headless<example::ExampleApp> app;
    kandrel::test::StartHeadlessApp(app);
    ScriptedPlayer player(app);
    player.advance(0.5);
    // This click skips the logos, so the wait for the main screen can be short.
    player.click_at(400, 300);
    ASSERT_TRUE(player.run_until([&] { return player.top_screen_name() == "MainScreen"; }, 2));
    // Leaves time for the new top screen to be drawn and presented before a pixel is read.
    player.advance(0.2);
    EXPECT_EQ(ShownAt(2, 2), 0xFF204060u);
    player.click("root/main/open");
    ASSERT_TRUE(player.run_until([&] { return player.top_screen_name() == "DialogScreen"; }, 1));
    player.advance(0.2);
    // Black at 128 of 255 leaves about half of each channel: 0x20 becomes 0x10, 0x40 becomes 0x20
    // and 0x60 becomes 0x30.
    EXPECT_EQ(ShownAt(2, 2), 0xFF102030u);
    player.press_key(kEscape);
    ASSERT_TRUE(player.run_until([&] { return player.top_screen_name() == "MainScreen"; }, 1));
    player.advance(0.2);
    EXPECT_EQ(ShownAt(2, 2), 0xFF204060u);
}

TEST_F(ExampleAppTest, AClickSkipsTheLogos) {
    kandrel::test::Headless<example::ExampleApp> app;
    kandrel::test::StartHeadlessApp(app);
    ScriptedPlayer player(app);
    player.advance(0.5);
    ASSERT_EQ(player.top_screen_name(), "LogoFaderScreen");
    player.click_at(400, 300);
    // After 0.5 seconds the logo has more than five still to run, so a change within 0.2 must come
    // from the click.
    ASSERT_TRUE(player.run_until([&] { return player.top_screen_name() == "LoadingScreen"; }, 0.2));
    ASSERT_TRUE(player.run_until([&] { return player.top_screen_name() == "MainScreen"; }, 2));
}

}  // namespace
