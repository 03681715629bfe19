/*
 * Drives a whole application through a headless window, sending pointer, button and text input to
 * a form and checking what its three wrapper widgets report. MakeFormPack writes fonts, images and
 * skin to a temporary directory; the fixture starts the app on that pack, loads the skin, hangs
 * the widgets on the form of one screen and pushes that screen. The tests send input through the
 * player or straight to the backend, let time pass with player.advance, then compare widget state
 * and the values gathered by callbacks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../engine/fonts/font_test_util.h"
#include "framework/plinth/App.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/EditBox.h"
#include "framework/plinth/ListBox.h"
#include "framework/plinth/ResourceManager.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/Slidebar.h"
#include "platform/window/headless.h"
#include "support/framework_app.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::plinth;
using kandrel::test::ScriptedPlayer;

constexpr int kLeftButton = 0;
constexpr int kDoubleClick = 2;
constexpr int kEnter = 13;

// A form of the three wrappers: a name field at (100, 100), a volume slider at (100, 200) whose
// 10-pixel thumb travels 500 pixels, and a list at (100, 300) with 10-pixel lines.
std::string MakeFormPack() {
    const std::string dir = kandrel::test::MakeTempDir("form");
    std::filesystem::create_directories(dir + "/xml");
    std::filesystem::create_directories(dir + "/data");
    // Six glyphs of 4 pixels each, a to f, make the strip 24 pixels wide; 24 x 10 gives the 240
    // pixels passed here.
    fonttest::WritePng(dir + "/data", "glyphs.png", 24, 10, std::vector<uint32_t>(240, 0xFFFFFFFFu));
    fonttest::WriteFile(dir + "/data", "widths.txt", "4 8 a 4 b 4 c 4 d 4 e 4 f 4");
    fonttest::WritePng(dir + "/data", "thumb.png", 10, 10, std::vector<uint32_t>(100, 0xFF808080u));
    std::string fonts;
    // A widget's font is registered under the widget's own skin path plus "/font", so each path
    // needs an entry even though both share the same files.
    for (const char* id : {"root/form/name/font", "root/form/users/font"})
        fonts += "<Font id=\"" + std::string(id) + "\" path=\"data/widths.txt\" image=\"data/glyphs.png\"/>";
    fonttest::WriteFile(dir + "/xml", "resources.xml",
                        "<ResourceManifest><Resources id=\"Common\">" + fonts +
                            "<Image id=\"root/form/volume/thumb\" path=\"data/thumb.png\"/>"
                            "</Resources></ResourceManifest>");
    // The tests' coordinates depend on these boxes. The 510-pixel track less the 10-pixel thumb
    // leaves 500 pixels, 5 to a percent; the list's 58 pixels hold five lines of 10 plus 8.
    fonttest::WriteFile(dir + "/xml", "skin.xml",
                        "<root><form position=\"0 0\" dimensions=\"800 600\">"
                        "<name position=\"100 100\" dimensions=\"200 20\"/>"
                        "<volume position=\"100 200\" dimensions=\"510 10\"/>"
                        "<users position=\"100 300\" dimensions=\"200 58\"/>"
                        "</form></root>");
    fonttest::WriteFile(dir + "/xml", "texts.xml", "<root/>");
    return dir;
}

class FormApp : public App {
public:
    // The App base is complete before screens_ is built, so its widget and resource managers can
    // be passed on; on destruction screens_ goes first.
    FormApp() : screens_(std::make_unique<ScreenSystem>(mWidgetManager.get(), resource_manager())) {}
    bool is_finished() override { return false; }
    ScreenSystem* screen_system() override { return screens_.get(); }

private:
    std::unique_ptr<ScreenSystem> screens_;
};

class EngineWidgetsScenario : public ::testing::Test {
protected:
    // The file paths must be set before create_skin_and_load uses them, and the skin must be
    // loaded before the widgets are built, since they get their places, fonts and thumb from it.
    void SetUp() override {
        kandrel::test::StartHeadlessApp(app);
        set_skin_file("xml/skin.xml");
        set_texts_file("xml/texts.xml");
        set_resources_file("xml/resources.xml");
        set_screen_size({800, 600});
        create_skin_and_load(app.resource_manager(), "Common");
        screen = std::make_unique<BasicScreen>(app.screen_system(), "root/form");
        Plinth::Widget* form = &screen->control().widget();
        name = std::make_unique<EditBox>(form, "root/form/name");
        volume = std::make_unique<Slidebar>(form, "root/form/volume");
        users = std::make_unique<ListBox>(form, "root/form/users");
        app.screen_system()->push_screen(screen.get());
        player.advance(0.1);
    }
    // Unwinds SetUp backwards: the screen leaves the screen system before it is destroyed, and the
    // widgets go before the screen that holds their parent form.
    void TearDown() override {
        app.screen_system()->pop_screen();
        player.advance(0.1);
        users.reset();
        volume.reset();
        name.reset();
        screen.reset();
    }

    auto window() const { return app.mMainWindow; }
    platform::HeadlessBackend& backend() { return *platform::ActiveHeadlessBackend(); }

    // Members are destroyed in reverse order, so env, declared first, outlives the app, and the
    // app outlives the player that refers to it.
    kandrel::test::HeadlessAppEnvironment env{MakeFormPack()};
    kandrel::test::Headless<FormApp> app;
    ScriptedPlayer player{app};
    std::unique_ptr<BasicScreen> screen;
    std::unique_ptr<EditBox> name;
    std::unique_ptr<Slidebar> volume;
    std::unique_ptr<ListBox> users;
};

TEST_F(EngineWidgetsScenario, TypingIntoTheNameFieldAndPressingEnter) {
    std::vector<std::string> commits;
    int changes = 0;
    name->set_on_commit([&](const std::string& text) { commits.push_back(text); });
    name->set_on_change([&] { ++changes; });
    player.click_at(150, 110);
    backend().Type(window(), "bad");
    player.advance(0.05);
    player.press_key(kEnter);
    EXPECT_EQ(name->text(), "bad");
    EXPECT_EQ(commits, std::vector<std::string>{"bad"});
    // At least one report for each of the three letters; the exact number is left open.
    EXPECT_GE(changes, 3);
}

TEST_F(EngineWidgetsScenario, DraggingTheSliderReportsWholePercent) {
    std::vector<int> values;
    volume->set_on_change([&](int percent) { values.push_back(percent); });
    // Grabbed 5 pixels into the thumb; 499 of 500 pixels is 99.8 percent.
    player.move_to(105, 205);
    backend().Press(window(), kLeftButton, 105, 205);
    player.advance(0.05);
    // The thumb's left edge follows at 355 - 5 - 100 = 250 of 500 pixels, the 50 expected first.
    // At 604 it is at 499, and 99.8 is cut to 99, not rounded to 100.
    player.move_to(355, 205);
    player.move_to(604, 205);
    backend().Release(window(), kLeftButton, 604, 205);
    player.advance(0.05);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front(), 50);
    EXPECT_EQ(values.back(), 99);
    EXPECT_EQ(volume->value_percent(), 99);
}

TEST_F(EngineWidgetsScenario, ClickSelectsAndDoubleClickActivatesALine) {
    std::vector<int> chosen;
    users->set_on_select([&](int line) { chosen.push_back(line); });
    for (const char* line : {"ada", "bea", "cid", "dee"}) users->add_line(line);
    EXPECT_EQ(users->scroll_bar(), nullptr);  // four lines fit in 58 pixels
    // Line i lies at y = 304 + 10 i.
    player.click_at(150, 315);
    EXPECT_EQ(users->selected_index(), 1);
    EXPECT_TRUE(chosen.empty());
    player.move_to(150, 325);
    backend().Press(window(), kLeftButton, 150, 325);
    player.advance(0.02);
    backend().Release(window(), kLeftButton, 150, 325);
    backend().Press(window(), kLeftButton, 150, 325, kDoubleClick);
    player.advance(0.02);
    backend().Release(window(), kLeftButton, 150, 325);
    player.advance(0.02);
    EXPECT_EQ(users->selected_index(), 2);
    EXPECT_EQ(chosen, std::vector<int>{2});
}

}  // namespace
