// The generated pack played through the window from the logos on: a new player goes to the
// adventure's map and back to the main menu through the map's own menu, and switches full
// screen on and off from the options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "entry_fixture.h"
#include "framework/plinth/Point.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/App.h"
#include "game/app/DataPaths.h"
#include "game/app/Options.h"
#include "game/app/UserList.h"
#include "game/levels/LevelKinds.h"
#include "game/main/GameEntry.h"
#include "game/controls/LocationControl.h"
#include "game/levels/Level.h"
#include "game/screens/GlobalMapScreen.h"
#include "game/screens/StartLocationScreen.h"
#include "game/session/Game.h"
#include "game/session/GameFile.h"
#include "game/session/GameSession.h"
#include "platform/system/file.h"
#include "platform/system/file_faults.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "support/framework_app.h"
#include "zelvo/path.h"

namespace kandrel::test {
namespace {

using zelvo::plinth::Point;
using zelvo::plinth::ScreenControl;

constexpr double kLoadLimitSeconds = 120;
constexpr double kRoadsScreenLimitSeconds = 5;
// Long enough for any push effect or fade of the pack to end.
constexpr double kEffectSeconds = 1.5;
constexpr int kWidth = 800, kHeight = 600;
// The adventure's opening story in the pack.
constexpr int kOpeningPages = 4;
// More than any location's story in the pack.
constexpr int kMostStoryPages = 20;
// Long enough for a level's board to be in and its first moves to be asked for.
constexpr double kLevelSeconds = 5;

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
        ASSERT_TRUE(wait_for("LogoScreen", kRoadsScreenLimitSeconds));
        player_.click_at(kWidth / 2, kHeight / 2);
        ASSERT_TRUE(wait_for("NewUserScreen", kLoadLimitSeconds));
        player_.type_text(name);
        player_.press_key(ScreenControl::kEnterKey);
        ASSERT_TRUE(wait_for("MainMenuScreen", kRoadsScreenLimitSeconds));
        player_.advance(kEffectSeconds);
    }

    // Play from the main menu: a new adventure's opening story, read to the map.
    void play_to_the_map() {
        click("root/main_menu", "play");
        ASSERT_TRUE(wait_for("StartLocationScreen", kRoadsScreenLimitSeconds));
        // The story's pages are turned to its last, which alone offers OK.
        for (int page = 1; page < kOpeningPages; ++page) {
            click_middle("root/start_location", "dialog_next");
            player_.advance(0.1);
        }
        click("root/start_location", "ok");
        ASSERT_TRUE(wait_for("GlobalMapScreen", kRoadsScreenLimitSeconds));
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

std::string ProfileFolder(const std::string& user) {
    const zelvo::kandrel::UserList users;
    for (const auto& entry : users.entries())
        if (entry.name == user) return entry.folder;
    return {};
}

std::string SavedAdventure(const std::string& user) {
    const std::string folder = ProfileFolder(user);
    if (folder.empty()) return {};
    std::string path = zelvo::kandrel::GameFile::path(folder, "adventure");
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

TEST_F(PlayerRoads, PlayLeadsThroughTheOpeningDialogueToTheMapWhoseMenuLeadsBackAndTheGameIsSaved) {
    reach_main_menu_as("Zoe");
    const std::string saved = SavedAdventure("Zoe");
    ASSERT_FALSE(saved.empty());
    EXPECT_FALSE(zelvo::file_exists(saved));

    ASSERT_NO_FATAL_FAILURE(play_to_the_map());
    EXPECT_TRUE(session_->has_game());

    click_middle("root/global_map", "menu_button");
    ASSERT_TRUE(wait_for("GameMenuScreen", kRoadsScreenLimitSeconds));
    click("root/game_menu", "exit_game");
    ASSERT_TRUE(wait_for("MainMenuScreen", kRoadsScreenLimitSeconds));
    EXPECT_EQ(app_.screen_system()->depth(), 1) << "the map went with the game menu";
    EXPECT_FALSE(session_->has_game());
    EXPECT_TRUE(zelvo::file_exists(saved)) << saved;

    // The saved game is offered at the next Play; going back from the question stays in the menu.
    click("root/main_menu", "play");
    ASSERT_TRUE(wait_for("NewOrContinueGameScreen", kRoadsScreenLimitSeconds));
    player_.press_key(ScreenControl::kEscapeKey);
    ASSERT_TRUE(wait_for("MainMenuScreen", kRoadsScreenLimitSeconds));
    EXPECT_FALSE(session_->has_game());
}

// Closing the window while a level is on screen: the level's screen and the map go before the
// game whose level they show, and the saved game stays whole.
TEST_F(PlayerRoads, ClosingTheWindowDuringALevelShutsDownInOrderAndLeavesTheSaveWhole) {
    reach_main_menu_as("Zoe");
    ASSERT_NO_FATAL_FAILURE(play_to_the_map());
    auto* map = dynamic_cast<zelvo::kandrel::GlobalMapScreen*>(app_.screen_system()->top_screen());
    ASSERT_NE(map, nullptr);
    ASSERT_FALSE(map->location_controls().empty());
    const zelvo::plinth::Control& location = *map->location_controls().front();
    const Point at = location.absolute_position();
    player_.click_at(at.x + location.size().x / 2, at.y + location.size().y / 2);
    ASSERT_TRUE(wait_for("StartLocationScreen", kRoadsScreenLimitSeconds));
    // The story's pages are turned until the level is offered.
    auto* story = dynamic_cast<zelvo::kandrel::StartLocationScreen*>(app_.screen_system()->top_screen());
    ASSERT_NE(story, nullptr);
    for (int page = 0; page < kMostStoryPages && !story->accept_button().is_visible(); ++page) {
        click_middle("root/start_location", "dialog_next");
        player_.advance(0.1);
    }
    ASSERT_TRUE(story->accept_button().is_visible());
    player_.press_key(ScreenControl::kEnterKey);
    ASSERT_TRUE(player_.run_until([&] { return session_->has_game() && session_->game().level(); },
                                  kRoadsScreenLimitSeconds));
    // The level plays on, its board in and its first lesson shown.
    player_.advance(kLevelSeconds);
    ASSERT_NE(map->game_screen(), nullptr);
    EXPECT_EQ(player_.top_screen_name(), "TutorialFirstScreen");
    const std::string location_name = session_->game().level()->location_name();

    platform::ActiveHeadlessBackend()->Signal(app_.mMainWindow, platform::NativeEvent::Kind::CloseRequest);
    player_.advance(kEffectSeconds);
    EXPECT_TRUE(app_.mShuttingDown);
    EXPECT_EQ(window().show, platform::SW_HIDE);
    zelvo::kandrel::shut_down_game(app_, session_);
    EXPECT_EQ(session_, nullptr);

    // The first level's lesson is not kept: the game stands as it was saved before it, whole.
    zelvo::kandrel::GameFile file(ProfileFolder("Zoe"), nullptr, zelvo::kandrel::level_kinds());
    ASSERT_TRUE(file.load("adventure"));
    EXPECT_EQ(file.game()->level(), nullptr);
    EXPECT_TRUE(file.game()->is_open(location_name));
}

// A data folder that takes no writes, met when the player leaves a game: the main menu tells,
// once a run, that the progress and the scores were not saved and nothing older was lost; the
// game goes on, and every file stays as it was.
TEST_F(PlayerRoads, AFolderThatTakesNoWritesIsToldOnceAndTheGameGoesOn) {
    reach_main_menu_as("Zoe");
    ASSERT_NO_FATAL_FAILURE(play_to_the_map());
    const std::string game = platform::NativePath(SavedAdventure("Zoe"));
    const std::string profile = platform::NativePath(ProfileFolder("Zoe") + "/user.dat");
    const std::string table = platform::NativePath(zelvo::kandrel::high_scores_path("adventure"));
    std::vector<std::pair<std::string, std::string>> kept;
    for (const std::string& file : {game, profile, table}) kept.emplace_back(file, ReadFileBytes(file));
    const std::string text = zelvo::plinth::skin()->text("root/unsaved/@all");
    const auto told = [&text] {
        return ScriptedPlayer::log_lines("MessageScreen constructed: text - " + text).size();
    };
    const size_t before = told();
    struct Disarm {
        ~Disarm() { platform::ClearFileFaults(); }
    } disarm;
    platform::InjectFileFault(platform::FileFault::Write,
                              platform::NativePath(zelvo::kandrel::profiles_folder()), EROFS, 1000);

    click_middle("root/global_map", "menu_button");
    ASSERT_TRUE(wait_for("GameMenuScreen", kRoadsScreenLimitSeconds));
    click("root/game_menu", "exit_game");
    ASSERT_TRUE(wait_for("MessageScreen", kRoadsScreenLimitSeconds));
    EXPECT_EQ(told(), before + 1);
    click("root/message_screen", "ok");
    ASSERT_TRUE(wait_for("MainMenuScreen", kRoadsScreenLimitSeconds));

    // The game goes on, and the next save points fail unsaid.
    click("root/main_menu", "play");
    ASSERT_TRUE(wait_for("NewOrContinueGameScreen", kRoadsScreenLimitSeconds));
    click("root/new_or_continue_game", "continue_game");
    ASSERT_TRUE(wait_for("GlobalMapScreen", kRoadsScreenLimitSeconds));
    click_middle("root/global_map", "menu_button");
    ASSERT_TRUE(wait_for("GameMenuScreen", kRoadsScreenLimitSeconds));
    click("root/game_menu", "exit_game");
    ASSERT_TRUE(wait_for("MainMenuScreen", kRoadsScreenLimitSeconds));
    EXPECT_EQ(told(), before + 1);
    platform::ClearFileFaults();
    for (const auto& [file, bytes] : kept) EXPECT_EQ(ReadFileBytes(file), bytes) << file;
}

TEST_F(PlayerRoads, TheOptionsFullScreenBoxSwitchesTheWindowAndBackAndTheChoiceIsStored) {
    reach_main_menu_as("Zoe");
    // The stored option chose the first mode; the player switches away from it and back.
    const bool initially_full = window().spec.fullScreen;
    ASSERT_EQ(app_.mWindowed, !initially_full);

    for (const bool full : {!initially_full, initially_full}) {
        SCOPED_TRACE(full ? "to full screen" : "to a window");
        click("root/main_menu", "options");
        ASSERT_TRUE(wait_for("OptionsScreen", kRoadsScreenLimitSeconds));
        click_middle("root/options", "fullscreen");
        player_.advance(0.1);
        click("root/options", "ok");
        ASSERT_TRUE(wait_for("MainMenuScreen", kRoadsScreenLimitSeconds));
        EXPECT_EQ(window().spec.fullScreen, full);
        EXPECT_EQ(app_.mWindowed, !full);
        EXPECT_EQ(zelvo::kandrel::option_full_screen(), full);
    }
}

}  // namespace
}  // namespace kandrel::test
