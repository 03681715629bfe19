// The generated pack played through the window from the logos on: a new player goes to the
// adventure's map and back to the main menu through the map's own menu, and switches full
// screen on and off from the options.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "entry_fixture.h"
#include "framework/plinth/Point.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/App.h"
#include "game/app/Options.h"
#include "game/app/UserList.h"
#include "game/main/GameEntry.h"
#include "game/session/GameFile.h"
#include "game/session/GameSession.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "support/framework_app.h"
#include "zelvo/path.h"

namespace kandrel::test {
namespace {

using zelvo::plinth::Point;
using zelvo::plinth::ScreenControl;

constexpr double kLoadLimitSeconds = 120;
constexpr double kScreenLimitSeconds = 5;
// Long enough for any push effect or fade of the pack to end.
constexpr double kEffectSeconds = 1.5;
constexpr int kWidth = 800, kHeight = 600;
// The adventure's opening story in the pack.
constexpr int kOpeningPages = 4;

class PlayerRoads : public testing::Test {
protected:
    PlayerRoads() : env_(CopyOfProgramFolder()) {
        zelvo::detail::set_module_path(env_.data_folder() + "/test_entry");
        zelvo::kandrel::prepare_process();
        zelvo::kandrel::configure_app(app_);
        StartHeadlessApp(app_);
        remove_profiles();
    }
    ~PlayerRoads() override {
        if (session_) zelvo::kandrel::shut_down_game(app_, session_);
        remove_profiles();
    }

    // The profiles folder is the whole test program's: every run starts as a first start.
    static void remove_profiles() {
        zelvo::kandrel::UserList users;
        for (const std::string& name : users.names()) users.remove_user(name);
        users.set_last_user("");
    }

    // From the logos (skipped by a click) and the loading screen to the main menu of a new
    // player.
    void reach_main_menu_as(const std::string& name) {
        session_ = zelvo::kandrel::start_game(app_);
        platform::ShowAppWindow(app_.mMainWindow, platform::SW_SHOW);
        platform::SetKeyboardFocus(app_.mMainWindow);
        ASSERT_TRUE(wait_for("LogoScreen", kScreenLimitSeconds));
        player_.click_at(kWidth / 2, kHeight / 2);
        ASSERT_TRUE(wait_for("NewUserScreen", kLoadLimitSeconds));
        player_.type_text(name);
        player_.press_key(ScreenControl::kEnterKey);
        ASSERT_TRUE(wait_for("MainMenuScreen", kScreenLimitSeconds));
        player_.advance(kEffectSeconds);
    }

    bool wait_for(const std::string& screen, double limit) {
        const bool reached = player_.run_until([&] { return player_.top_screen_name() == screen; }, limit);
        // The screen's push effect ends before the player acts on it.
        player_.advance(kEffectSeconds);
        return reached && player_.top_screen_name() == screen;
    }

    // A button at a skin key, inside a dialog centred on the window (the whole window for a
    // full screen). Clicked just inside its position, which is its left edge or its centre
    // depending on the screen: inside the button either way.
    void click(const std::string& dialog, const std::string& button) {
        const Point size = zelvo::plinth::skin()->dimensions(dialog);
        const Point at = zelvo::plinth::skin()->position(dialog + "/" + button);
        player_.click_at((kWidth - size.x) / 2 + at.x + 2, (kHeight - size.y) / 2 + at.y + 4);
    }
    // The centre of a keyed rectangle inside a centred dialog.
    void click_middle(const std::string& dialog, const std::string& key) {
        const Point size = zelvo::plinth::skin()->dimensions(dialog);
        const Point at = zelvo::plinth::skin()->position(dialog + "/" + key);
        const Point box = zelvo::plinth::skin()->dimensions(dialog + "/" + key);
        player_.click_at((kWidth - size.x) / 2 + at.x + box.x / 2, (kHeight - size.y) / 2 + at.y + box.y / 2);
    }

    const platform::HeadlessBackend::WindowState& window() {
        const platform::HeadlessBackend::WindowState* state =
            platform::ActiveHeadlessBackend()->Window(app_.mMainWindow);
        EXPECT_NE(state, nullptr);
        static const platform::HeadlessBackend::WindowState none;
        return state ? *state : none;
    }

    HeadlessAppEnvironment env_;
    Headless<zelvo::kandrel::App> app_;
    ScriptedPlayer player_{app_};
    std::unique_ptr<zelvo::kandrel::GameSession> session_;
};

std::string SavedAdventure(const std::string& user) {
    const zelvo::kandrel::UserList users;
    for (const auto& entry : users.entries()) {
        if (entry.name != user) continue;
        std::string path = zelvo::kandrel::GameFile::path(entry.folder, "adventure");
        std::replace(path.begin(), path.end(), '\\', '/');
        return path;
    }
    return {};
}

TEST_F(PlayerRoads, PlayLeadsThroughTheOpeningDialogueToTheMapWhoseMenuLeadsBackAndTheGameIsSaved) {
    reach_main_menu_as("Zoe");
    const std::string saved = SavedAdventure("Zoe");
    ASSERT_FALSE(saved.empty());
    EXPECT_FALSE(zelvo::file_exists(saved));

    click("root/main_menu", "play");
    ASSERT_TRUE(wait_for("StartLocationScreen", kScreenLimitSeconds));
    // The story's pages are turned to its last, which alone offers OK.
    for (int page = 1; page < kOpeningPages; ++page) {
        click_middle("root/start_location", "dialog_next");
        player_.advance(0.1);
    }
    click("root/start_location", "ok");
    ASSERT_TRUE(wait_for("GlobalMapScreen", kScreenLimitSeconds));
    EXPECT_TRUE(session_->has_game());

    click_middle("root/global_map", "menu_button");
    ASSERT_TRUE(wait_for("GameMenuScreen", kScreenLimitSeconds));
    click("root/game_menu", "exit_game");
    ASSERT_TRUE(wait_for("MainMenuScreen", kScreenLimitSeconds));
    EXPECT_EQ(app_.screen_system()->depth(), 1) << "the map went with the game menu";
    EXPECT_FALSE(session_->has_game());
    EXPECT_TRUE(zelvo::file_exists(saved)) << saved;

    // The saved game is offered at the next Play; going back from the question stays in the menu.
    click("root/main_menu", "play");
    ASSERT_TRUE(wait_for("NewOrContinueGameScreen", kScreenLimitSeconds));
    player_.press_key(ScreenControl::kEscapeKey);
    ASSERT_TRUE(wait_for("MainMenuScreen", kScreenLimitSeconds));
    EXPECT_FALSE(session_->has_game());
}

TEST_F(PlayerRoads, TheOptionsFullScreenBoxSwitchesTheWindowAndBackAndTheChoiceIsStored) {
    reach_main_menu_as("Zoe");
    // The stored option chose the first mode; the player switches away from it and back.
    const bool initially_full = window().spec.fullScreen;
    ASSERT_EQ(app_.mWindowed, !initially_full);

    for (const bool full : {!initially_full, initially_full}) {
        SCOPED_TRACE(full ? "to full screen" : "to a window");
        click("root/main_menu", "options");
        ASSERT_TRUE(wait_for("OptionsScreen", kScreenLimitSeconds));
        click_middle("root/options", "fullscreen");
        player_.advance(0.1);
        click("root/options", "ok");
        ASSERT_TRUE(wait_for("MainMenuScreen", kScreenLimitSeconds));
        EXPECT_EQ(window().spec.fullScreen, full);
        EXPECT_EQ(app_.mWindowed, !full);
        EXPECT_EQ(zelvo::kandrel::option_full_screen(), full);
    }
}

}  // namespace
}  // namespace kandrel::test
