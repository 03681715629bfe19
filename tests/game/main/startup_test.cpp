#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/FlashLogoFaderObject.h"
#include "framework/plinth/ImageLogoFaderObject.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/ConfigStore.h"
#include "framework/plinth/ResourceManager.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/ScreenSystem.h"
#include "game/app/App.h"
#include "game/app/Options.h"
#include "game/main/ContentCheck.h"
#include "game/main/GameEntry.h"
#include "game/screens/LS.h"
#include "game/screens/StartupScreens.h"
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
    EXPECT_TRUE(InOrder(LogLinesSince("start_logo_screen"),
                        {"start_logo_screen", "LogoScreen::on_activated", "start_loading_screen",
                         "LogoScreen::on_deactivated", "start_main_menu", "LS::on_deactivated",
                         "destroy_logo_screen", "destroy_loading_screen", "destroy_main_menu"}));
    // The loading screen's end, seen again until its pop is applied, starts one menu.
    const std::vector<std::string> lines = LogLinesSince("start_logo_screen");
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& line) { return line.find("start_main_menu") != std::string::npos; }),
              1);
}

// A screen mode switched during the run is the one the next start asks for.
TEST_F(StartupTest, TheScreenModeAtShutDownIsRemembered) {
    start();
    const bool full_screen = zelvo::kandrel::option_full_screen();
    app_.mWindowed = full_screen;
    zelvo::kandrel::shut_down_game(app_, session_);
    EXPECT_EQ(zelvo::kandrel::option_full_screen(), !full_screen);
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
    // Part faded in, the bar and caption show; a second picture at the same point is the same, so
    // nothing of the earlier frame stays in the layer they fade through.
    std::unique_ptr<Plinth::MemoryImage> first(zelvo::plinth::snapshot_screen(*ls));
    std::unique_ptr<Plinth::MemoryImage> again(zelvo::plinth::snapshot_screen(*ls));
    const size_t count = size_t(first->mWidth) * first->mHeight;
    const uint32_t* shown = first->GetPixels();
    EXPECT_FALSE(std::all_of(shown, shown + count, [](uint32_t p) { return p == 0xFF000000; }));
    EXPECT_TRUE(std::equal(shown, shown + count, again->GetPixels()));
    // With the whole group in, the bar stands at the end of its run; the screen goes only at the
    // next step.
    ASSERT_TRUE(player_.run_until(
        [&] { return player_.top_screen_name() != "LS" || app_.resource_manager()->GroupIsLoaded("Common"); },
        10));
    ASSERT_EQ(player_.top_screen_name(), "LS");
    EXPECT_EQ(ls->bar().time_ms(), ls->bar().play_time_ms());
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

// A logo is the file of its name, else its name with ".png", then ".jpg" (what a name with a dot
// of its own needs), else a movie of its name with ".swf".
TEST_F(StartupTest, ALogoIsThePictureOfItsNameOrTheFirstFallbackThatExists) {
    const std::string dir = MakeTempDir("logos");
    const auto picture = [&](const std::string& file, int side) {
        auto image = ImageLib::NewImage(side, side);
        for (size_t i = 0; i < image->PixelCount(); ++i) image->bits[i] = 0xFF808080u;
        const std::string path = dir + "/" + file;
        ASSERT_TRUE(file.ends_with(".jpg") ? ImageLib::SaveJpegFile(path, *image)
                                           : ImageLib::SavePngFile(path, *image));
    };
    picture("plain.png", 2);
    picture("dotted.v2.png", 2);
    picture("dotted.v2.jpg", 3);
    picture("dotted.v3.jpg", 3);
    picture("both.png", 1);
    for (const char* movie : {"both.swf", "movie.swf"}) WriteFileBytes(dir + "/" + movie, "FWS");
    struct Case {
        const char* name;
        int pixels;  // drawn by the picture; -1 for a movie, 0 for no logo
    };
    const Case cases[] = {{"plain.png", 4}, {"dotted.v2", 4}, {"dotted.v3", 9},
                          {"both", 1},      {"movie", -1},    {"nothing", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<zelvo::plinth::LogoFaderObject> logo =
            zelvo::kandrel::make_logo(app_, dir + "/" + c.name);
        if (c.pixels <= 0) {
            EXPECT_EQ(logo != nullptr, c.pixels < 0);
            EXPECT_EQ(dynamic_cast<zelvo::plinth::FlashLogoFaderObject*>(logo.get()) != nullptr,
                      c.pixels < 0);
            continue;
        }
        ASSERT_NE(dynamic_cast<zelvo::plinth::ImageLogoFaderObject*>(logo.get()), nullptr);
        Plinth::MemoryImage target;
        target.Allocate(8, 8);
        target.ClearPixels();
        {
            Plinth::Graphics g(&target);
            logo->draw(&g, 1.0f);
        }
        const uint32_t* px = target.GetPixels();
        EXPECT_EQ(std::count_if(px, px + 64, [](uint32_t p) { return p >> 24 == 0xFF; }), c.pixels);
    }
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

// Without the loading screen the start loads its group itself: the game's fonts copy its fonts.
TEST_F(StartupTest, WithoutTheLoadProgressTheGameStartsOnTheMainMenu) {
    zelvo::plinth::ConfigStore& store = zelvo::plinth::config();
    // The other tests of this program start with the option as shipped.
    struct Restore {
        zelvo::plinth::ConfigStore& store;
        ~Restore() {
            store.set_bool("debug/@show_load_progress", true);
            store.store_defaults();
        }
    } restore{store};
    const std::string file = MakeTempDir("config") + "/kandrel.cfg.xml";
    WriteFileBytes(file, "<root><debug show_load_progress=\"false\"/></root>");
    ASSERT_TRUE(store.load(file));
    store.store_defaults();
    ASSERT_FALSE(zelvo::kandrel::show_load_progress());
    start();
    EXPECT_NE(player_.top_screen_name(), "LogoScreen");
    EXPECT_TRUE(app_.resource_manager()->GroupIsLoaded("Loading"));
    EXPECT_TRUE(app_.resource_manager()->GroupIsLoaded("Common"));
    // The menu asks who plays: for a name, or from the profiles earlier tests of this program made.
    ASSERT_TRUE(player_.run_until(
        [&] {
            const std::string top = player_.top_screen_name();
            return top == "NewUserScreen" || top == "SelectUserScreen";
        },
        5));
    EXPECT_EQ(ScreenName(0), "MainMenuScreen");
}

// A levels file that names a flower set, a size set or a fairy the skin lacks stops the start
// with each missing picture named, before any level could fail to build.
TEST_F(StartupTest, ALevelsFileNamingPicturesTheSkinLacksStopsTheStart) {
    const std::string path = env_.data_folder() + "/xml/levels.xml";
    std::string text = ReadFileBytes(path);
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"flowers_set=\"meadow\"", "flowers_set=\"nosuch\""},
          {"fairy_type=\"blue\"", "fairy_type=\"plaid\""}}) {
        ASSERT_NE(text.find(from), std::string::npos) << from;
        text.replace(text.find(from), from.size(), to);
    }
    WriteFileBytes(path, text);
    try {
        session_ = zelvo::kandrel::start_game(app_);
        FAIL() << "started";
    } catch (const zelvo::kandrel::MissingContent& e) {
        const std::string what = e.what();
        for (const char* id : {"root/fairy/stand/plaid", "root/fairy/fly/plaid", "/cell_type_1/normal"})
            EXPECT_NE(what.find(id), std::string::npos) << id << " in " << what;
        EXPECT_NE(what.find("root/cell_skin/nosuch/"), std::string::npos) << what;
        EXPECT_EQ(what.find("root/fairy/stand/blue"), std::string::npos) << what;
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
        // Cut inside an element: a manifest may end between its elements, with its last group open.
        const size_t inside = whole.find('<', whole.size() / 2) + 2;
        ASSERT_LT(inside, whole.size());
        WriteFileBytes(path, whole.substr(0, inside));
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
