#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/ResourceManager.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/ScreenSystem.h"
#include "game/app/App.h"
#include "game/main/ContentCheck.h"
#include "game/main/GameEntry.h"
#include "game/screens/LS.h"
#include "engine/graphics/MemoryImage.h"
#include "game/session/GameSession.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "entry_fixture.h"
#include "support/framework_app.h"
#include "support/log_lines.h"
#include "zelvo/path.h"

namespace kandrel::test {
namespace {

using zelvo::kandrel::App;
using zelvo::kandrel::GameSession;
using zelvo::plinth::ScreenControl;

constexpr double kLoadLimitSeconds = 120;

class StartupTest : public testing::Test {
protected:
    StartupTest() : env_(CopyOfProgramFolder()) {
        zelvo::detail::set_module_path(env_.data_folder() + "/test_entry");
        zelvo::kandrel::prepare_process();
        zelvo::kandrel::configure_app(app_);
        StartHeadlessApp(app_);
    }
    ~StartupTest() override {
        if (session_) zelvo::kandrel::shut_down_game(app_, session_);
    }

    std::string ScreenName(int index) {
        zelvo::screens::Screen* screen = app_.screen_system()->screen_at(index);
        if (!screen) return std::string();
        const std::string name = typeid(*screen).name();
        return name.find("MainMenuScreen") != std::string::npos ? "MainMenuScreen" : name;
    }

    // What the program does before its loop, and what the loop's start does to the window, which
    // the options may have made anew.
    void start() {
        session_ = zelvo::kandrel::start_game(app_);
        platform::ShowAppWindow(app_.mMainWindow, platform::SW_SHOW);
        platform::SetKeyboardFocus(app_.mMainWindow);
    }

    // The screen-stack entries and the engine's modal layers.
    int depth() { return app_.screen_system()->depth(); }
    size_t layers() { return app_.mWidgetManager->mModalRecords.size(); }

    HeadlessAppEnvironment env_;
    Headless<App> app_;
    ScriptedPlayer player_{app_};
    std::unique_ptr<GameSession> session_;
};

TEST_F(StartupTest, ReachesTheMainMenuThroughTheLogosAndTheLoadingScreen) {
    start();
    ASSERT_TRUE(player_.run_until([&] { return player_.top_screen_name() == "LogoScreen"; }, 1));
    EXPECT_EQ(app_.mTitle, "Kandrel");
    EXPECT_EQ(platform::GetAppWindowTitle(app_.mMainWindow), "Kandrel");
    const platform::HeadlessBackend::WindowState* window =
        platform::ActiveHeadlessBackend()->Window(app_.mMainWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_GT(window->iconWidth, 0);
    EXPECT_EQ(window->icon.size(), static_cast<size_t>(window->iconWidth) * window->iconHeight);
    // Some of the flower is opaque.
    EXPECT_TRUE(
        std::any_of(window->icon.begin(), window->icon.end(), [](uint32_t p) { return p >> 24 == 0xFF; }));
    EXPECT_FALSE(app_.resource_manager()->GroupIsLoaded("Common"));

    player_.click_at(400, 300);
    ASSERT_TRUE(player_.run_until([&] { return player_.top_screen_name() == "LS"; }, 1));
    // The logo screen went with its stack entry and its layer.
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(layers(), 1u);
    EXPECT_EQ(
        app_.mWidgetManager->mModalWidget,
        &static_cast<zelvo::plinth::BasicScreen*>(app_.screen_system()->top_screen())->control().widget());

    // Without a profile the menu asks for a name at once.
    ASSERT_TRUE(
        player_.run_until([&] { return player_.top_screen_name() == "NewUserScreen"; }, kLoadLimitSeconds));
    EXPECT_TRUE(app_.resource_manager()->GroupIsLoaded("Common"));
    EXPECT_EQ(ScreenName(0), "MainMenuScreen");
    // Nothing of the start-up screens is left: one live entry and one layer for each screen.
    for (int i = 0; i < depth(); ++i) EXPECT_NE(app_.screen_system()->screen_at(i), nullptr) << i;
    EXPECT_EQ(layers(), static_cast<size_t>(depth()));

    player_.type_text("Zoe");
    player_.press_key(ScreenControl::kEnterKey);
    ASSERT_TRUE(player_.run_until([&] { return player_.top_screen_name() == "MainMenuScreen"; }, 5));
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(layers(), 1u);

    // The menu's exit, then the question's own exit button (centred dialog "root/menu_exit").
    player_.advance(1.5);
    player_.press_key(ScreenControl::kEscapeKey);
    ASSERT_TRUE(player_.run_until([&] { return player_.top_screen_name() == "MenuExitScreen"; }, 5));
    player_.advance(1.5);  // its push effect
    const zelvo::plinth::Point size = zelvo::plinth::skin()->dimensions("root/menu_exit");
    const zelvo::plinth::Point exit = zelvo::plinth::skin()->position("root/menu_exit/exit");
    player_.click_at((800 - size.x) / 2 + exit.x, (600 - size.y) / 2 + exit.y + 2);
    ASSERT_TRUE(player_.run_until([&] { return app_.screen_system()->empty(); }, 5));
    EXPECT_TRUE(app_.is_finished());

    zelvo::kandrel::shut_down_game(app_, session_);
    EXPECT_EQ(session_, nullptr);
    EXPECT_TRUE(InOrder(
        LogLinesSince("start_logo_screen"),
        {"start_logo_screen", "start_loading_screen", "LogoScreen::on_deactivated", "start_main_menu",
         "LS::on_deactivated", "destroy_logo_screen", "destroy_loading_screen", "destroy_main_menu"}));
}

TEST_F(StartupTest, TheLogoScreenLivesWhileCoveredAndGoesOnlyWithItsPop) {
    start();
    ASSERT_TRUE(player_.run_until([&] { return player_.top_screen_name() == "LogoScreen"; }, 1));
    zelvo::screens::Screen* logo = app_.screen_system()->top_screen();
    // A screen over it deactivates it without popping it: its entry must stay a live screen.
    zelvo::plinth::BasicScreen cover(app_.screen_system(), std::string());
    app_.screen_system()->push_screen(&cover);
    player_.advance(0.1);
    ASSERT_EQ(depth(), 2);
    EXPECT_EQ(app_.screen_system()->screen_at(0), logo);
    EXPECT_EQ(layers(), 2u);
    app_.screen_system()->pop_screen();
    player_.advance(0.1);
    EXPECT_EQ(player_.top_screen_name(), "LogoScreen");
    EXPECT_EQ(layers(), 1u);
}

TEST_F(StartupTest, TheLoadingScreenStartsOnOpaqueBlackWithItsBarAndTextFadedOut) {
    start();
    ASSERT_TRUE(player_.run_until([&] { return player_.top_screen_name() == "LogoScreen"; }, 1));
    player_.click_at(400, 300);
    ASSERT_TRUE(player_.run_until([&] { return player_.top_screen_name() == "LS"; }, 1));
    auto* ls = dynamic_cast<zelvo::kandrel::LS*>(app_.screen_system()->top_screen());
    ASSERT_NE(ls, nullptr);
    ASSERT_EQ(ls->alpha(), 0.0f);
    std::unique_ptr<Plinth::MemoryImage> faded(zelvo::plinth::snapshot_screen(*ls));
    // Only the fill shows: the caption "Loading..." centred on (400, 440) and the bar are not there yet.
    const uint32_t* pixels = faded->GetPixels();
    EXPECT_TRUE(std::all_of(pixels, pixels + faded->mWidth * faded->mHeight,
                            [](uint32_t p) { return p == 0xFF000000; }));
    // A step after a drawn frame brings the first part of the fade-in: dt * 5.
    player_.run_until([&] { return player_.top_screen_name() != "LS" || ls->alpha() > 0; }, 1);
    ASSERT_EQ(player_.top_screen_name(), "LS");
    EXPECT_FLOAT_EQ(ls->alpha(), static_cast<float>(app_.frame_time()) * 0.001f * 5.0f);
    // With the whole group in, the bar stands at the end of its run.
    ASSERT_TRUE(player_.run_until(
        [&] { return player_.top_screen_name() != "LS" || app_.resource_manager()->GroupIsLoaded("Common"); },
        10));
    if (player_.top_screen_name() == "LS") {
        EXPECT_EQ(ls->bar().time_ms(), ls->bar().play_time_ms());
    }
}

TEST_F(StartupTest, AKeySkipsTheLogosOnTheFirstFrame) {
    start();
    // Input waits while the logo screen's push is queued; it is shown at the first step.
    ASSERT_TRUE(player_.run_until([&] { return player_.top_screen_name() == "LogoScreen"; }, 1));
    constexpr int kSpace = 0x20;
    player_.press_key(kSpace);
    ASSERT_TRUE(player_.run_until([&] { return player_.top_screen_name() == "LS"; }, 1));
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(layers(), 1u);
}

TEST_F(StartupTest, LogosEndOnTheirOwnAndTheLoadingScreenFollows) {
    start();
    // Two logos of 2 s fade in, 2 s hold and 2 s fade out each.
    ASSERT_TRUE(player_.run_until([&] { return player_.top_screen_name() == "LS"; }, 30));
    EXPECT_EQ(depth(), 1);
}

TEST_F(StartupTest, AResourcesFileWithoutTheLoadingGroupStopsTheStart) {
    const std::string path = env_.data_folder() + "/xml/resource.xml";
    std::string text = ReadFileBytes(path);
    const std::string group = "<Resources id=\"Loading\">";
    ASSERT_NE(text.find(group), std::string::npos);
    text.replace(text.find(group), group.size(), "<Resources id=\"Elsewhere\">");
    WriteFileBytes(path, text);
    try {
        session_ = zelvo::kandrel::start_game(app_);
        FAIL() << "started";
    } catch (const zelvo::kandrel::MissingContent& e) {
        EXPECT_NE(std::string(e.what()).find("\"Loading\""), std::string::npos) << e.what();
    }
}

// A skin, texts or resources file cut short stops the start with the file and its fault named,
// instead of a game without its words or a failure without a name.
TEST_F(StartupTest, ACutSkinTextsOrResourcesFileStopsTheStartNamingIt) {
    const struct {
        const char* file;
        const char* fault;
    } cases[] = {// First: a later start of the same application finds the resources read before.
                 {"xml/resource.xml", "Resources file xml/resource.xml: Unexpected End of File"},
                 {"xml/en/skin_en.xml", "Skin file xml/en/skin_en.xml: Unexpected End of File"},
                 {"xml/en/en.xml", "Texts file xml/en/en.xml: Unexpected End of File"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = env_.data_folder() + "/" + c.file;
        const std::string whole = ReadFileBytes(path);
        WriteFileBytes(path, whole.substr(0, whole.size() / 2));
        try {
            session_ = zelvo::kandrel::start_game(app_);
            ADD_FAILURE() << "started";
        } catch (const zelvo::kandrel::MissingContent& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
        EXPECT_FALSE(LogLinesSince(c.fault).empty());
        WriteFileBytes(path, whole);
    }
}

TEST(ContentCheckTest, AnEmptyFolderNamesEveryMissingFile) {
    const std::string previous = std::filesystem::current_path();
    std::filesystem::current_path(MakeTempDir("empty"));
    const std::vector<std::string> faults = zelvo::kandrel::check_content_files("en");
    std::filesystem::current_path(previous);
    const std::vector<std::string> expected = {"xml/language_id.xml", "xml/en/skin_en.xml", "xml/en/en.xml",
                                               "xml/resource.xml", "xml/levels.xml"};
    for (const std::string& file : expected)
        EXPECT_TRUE(std::any_of(faults.begin(), faults.end(), [&](const std::string& f) {
            return f.find(file) != std::string::npos;
        })) << file;
}

TEST(ContentCheckTest, TheGeneratedPackIsComplete) {
    const std::string previous = std::filesystem::current_path();
    std::filesystem::current_path(KANDREL_PROGRAM_DIR);
    const std::vector<std::string> faults = zelvo::kandrel::check_content_files("en");
    std::filesystem::current_path(previous);
    EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace
}  // namespace kandrel::test
