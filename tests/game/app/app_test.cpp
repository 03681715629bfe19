/*
 * Tests the game's App headless on a tiny generated pack: how options travel between the
 * configuration file, the option setters and the engine, when the app decides to quit, and how it
 * reports a lost focus. The fixture makes the pack and the configuration's folder; a test then
 * writes its configuration if it needs one, creates the app and calls start(). Screen pushes, pops
 * and window signals take effect only as the scripted player advances time.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../engine/fonts/font_test_util.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/ConfigStore.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/App.h"
#include "game/app/Options.h"
#include "platform/system/file.h"
#include "platform/window/headless.h"
#include "support/framework_app.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::kandrel;
using kandrel::test::ScriptedPlayer;
using kandrel::test::WriteFileBytes;

// A pack with the two cursor pictures in the group "Common".
std::string MakeCursorPack() {
    const std::string dir = kandrel::test::MakeTempDir("game");
    std::filesystem::create_directories(dir + "/xml");
    std::filesystem::create_directories(dir + "/data");
    fonttest::WritePng(dir + "/data", "pointer.png", 2, 2, std::vector<uint32_t>(4, 0xFFFF0000u));
    fonttest::WritePng(dir + "/data", "hand.png", 2, 2, std::vector<uint32_t>(4, 0xFF00FF00u));
    WriteFileBytes(dir + "/xml/resources.xml",
                   "<ResourceManifest><Resources id=\"Common\">"
                   "<Image id=\"cursor/pointer\" path=\"data/pointer.png\"/>"
                   "<Image id=\"cursor/hand\" path=\"data/hand.png\"/>"
                   "</Resources></ResourceManifest>");
    // This one screen is the "root/screen" that the tests build their BasicScreen from.
    WriteFileBytes(dir + "/xml/skin.xml", "<root><screen position=\"0 0\" dimensions=\"800 600\"/></root>");
    WriteFileBytes(dir + "/xml/texts.xml", "<root/>");
    return dir;
}

// The configuration path as the file layer spells it; either separator names the same file.
std::string user_config_file() {
    // Where a backslash is no separator, parent_path() in SetUp would take the whole path for one
    // name and the wrong folder would be made.
    std::string path = App::user_config_path();
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

class GameAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(std::filesystem::path(user_config_file()).parent_path());
    }
    // Left to each test, not called from SetUp, so that a configuration can be written before the
    // app exists. It creates the skin without loading the group "Common", which the options test
    // needs in order to see the cursors both before and after their pictures arrive.
    void start(App& app) {
        kandrel::test::StartHeadlessApp(app);
        zelvo::plinth::set_skin_file("xml/skin.xml");
        zelvo::plinth::set_texts_file("xml/texts.xml");
        zelvo::plinth::set_resources_file("xml/resources.xml");
        zelvo::plinth::set_screen_size({800, 600});
        zelvo::plinth::create_skin(app.resource_manager());
    }
    // Built before SetUp runs, so the pack is in place by the time a test body starts an app.
    kandrel::test::HeadlessAppEnvironment env{MakeCursorPack()};
};

// Follows the options both ways: percentages in the file become fractions in the engine (30 gives
// 0.3), and full_screen is the opposite of mWindowed. The inner block destroys the app before the
// saved file is read, so the check sees what is left once the app is gone.
TEST_F(GameAppTest, OptionsReachTheEngineOnlyWhenAppliedAndAreSavedBack) {
    WriteFileBytes(user_config_file(),
                   "<root><options music_volume=\"30\" sound_volume=\"70\" full_screen=\"true\" "
                   "acceleration=\"true\" custom_cursor=\"true\"/></root>");
    {
        kandrel::test::Headless<App> app;
        start(app);
        apply_options(app);
        EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.3);
        EXPECT_DOUBLE_EQ(app.mEffectsVolume, 0.7);
        EXPECT_FALSE(app.mWindowed);
        // No 3-D without a passed test, and the option is left as the player set it.
        EXPECT_FALSE(app.Is3DActive());
        EXPECT_TRUE(option_acceleration());
        // The cursor pictures are not loaded yet: the cursors stay as they were.
        EXPECT_FALSE(app.mCustomCursors);
        zelvo::plinth::skin()->load_resources("Common");
        // The option was already on; asking again after the group is loaded is what lets the
        // cursors change.
        app.install_cursors();
        EXPECT_TRUE(app.mCustomCursors);
        EXPECT_EQ(app.GetSelectedCursor(), 0);

        // The setters alone leave the engine as it was: music stays at 0.3 and the window full
        // screen until apply_options runs again below.
        set_option_music_volume(80);
        set_option_sound_volume(20);
        set_option_full_screen(false);
        set_option_custom_cursor(false);
        EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.3);
        EXPECT_FALSE(app.mWindowed);
        EXPECT_TRUE(app.mCustomCursors);
        apply_options(app);
        EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.8);
        EXPECT_DOUBLE_EQ(app.mEffectsVolume, 0.2);
        EXPECT_TRUE(app.mWindowed);
        EXPECT_FALSE(app.mCustomCursors);
    }
    std::string saved;
    ASSERT_TRUE(platform::ReadWholeFile(user_config_file(), saved));
    // Options changed through a setter are saved as 0 or 1, while the untouched acceleration keeps
    // its "true". cheats_enable was not in the file written above, yet it is saved too.
    for (const char* text : {"music_volume=\"80\"", "sound_volume=\"20\"", "full_screen=\"0\"",
                             "acceleration=\"true\"", "custom_cursor=\"0\"", "cheats_enable=\"false\""})
        EXPECT_NE(saved.find(text), std::string::npos) << text << "\n" << saved;
}

// Being finished takes both no screen and no queued push. An app that has just started therefore
// counts as finished, and a push must change that at once, before any time passes, or the game
// could quit ahead of its first screen.
TEST_F(GameAppTest, QuitsWhenTheLastScreenIsGoneAndNothingWaits) {
    kandrel::test::Headless<App> app;
    start(app);
    ScriptedPlayer player(app);
    EXPECT_TRUE(app.is_finished());
    zelvo::plinth::BasicScreen screen(app.screen_system(), "root/screen");
    app.screen_system()->push_screen(&screen);
    EXPECT_FALSE(app.is_finished());  // the push waits in the queue
    player.advance(0.1);
    EXPECT_FALSE(app.is_finished());
    app.screen_system()->pop_screen();
    // The pop is carried out during this step, and the same step finds no screen left and begins
    // the shutdown.
    player.advance(0.1);
    EXPECT_TRUE(app.mShuttingDown);
}

// Counts the calls over two losses of focus: the first runs the callback, the second comes after
// it was cleared and must leave the count at 1.
TEST_F(GameAppTest, LosingTheFocusRunsTheCallbackUntilItIsCleared) {
    kandrel::test::Headless<App> app;
    start(app);
    ScriptedPlayer player(app);
    zelvo::plinth::BasicScreen screen(app.screen_system(), "root/screen");
    app.screen_system()->push_screen(&screen);
    player.advance(0.1);
    int lost = 0;
    app.set_focus_lost_callback([&] { ++lost; });
    auto& backend = *platform::ActiveHeadlessBackend();
    backend.Signal(app.mMainWindow, platform::NativeEvent::Kind::FocusLost);
    player.advance(0.1);
    EXPECT_EQ(lost, 1);
    // The focus has to come back first, so that the second signal is a real loss and not a repeat
    // of the first.
    backend.Signal(app.mMainWindow, platform::NativeEvent::Kind::FocusGained);
    player.advance(0.1);
    app.set_focus_lost_callback(nullptr);
    backend.Signal(app.mMainWindow, platform::NativeEvent::Kind::FocusLost);
    player.advance(0.1);
    EXPECT_EQ(lost, 1);
    // The screen is a local destroyed before the app, so it is popped, and time advanced to carry
    // that out, while it still exists.
    app.screen_system()->pop_screen();
    player.advance(0.1);
}

}  // namespace
