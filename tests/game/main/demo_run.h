#pragma once
// The game on the headless application, recording a demo or playing one back, in a fresh copy
// of the program folder with empty data folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/app/DemoRecorder.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/util/Paths.h"
#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/App.h"
#include "game/main/GameEntry.h"
#include "game/session/GameSession.h"
#include "platform/system/file.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "entry_fixture.h"
#include "support/framework_app.h"
#include "zelvo/path.h"

namespace kandrel::test {

class DemoRun {
public:
    enum class Mode { kRecord, kPlay };
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    DemoRun(Mode mode, const std::string& demo_file) : env_(CopyOfProgramFolder()) {
        // The process keeps the folders it found first: they are emptied instead.
        empty_saved_folders();
        zelvo::detail::set_module_path(env_.data_folder() + "/test_entry");
        zelvo::kandrel::prepare_process();
        zelvo::kandrel::configure_app(app_);
        StartHeadlessDemoApp(app_, mode == Mode::kRecord, demo_file);
        session_ = zelvo::kandrel::start_game(app_);
        platform::ShowAppWindow(app_.mMainWindow, platform::SW_SHOW);
        platform::SetKeyboardFocus(app_.mMainWindow);
    }
    ~DemoRun() {
        if (session_) zelvo::kandrel::shut_down_game(app_, session_);
    }
    DemoRun(const DemoRun&) = delete;
    DemoRun& operator=(const DemoRun&) = delete;

    zelvo::kandrel::App& app() { return app_; }
    ScriptedPlayer& player() { return player_; }
    // The per-user and the shared data folders, as this process knows them.
    static std::set<std::string> saved_folders() {
        return {platform::NativePath(Plinth::GetUserAppDataFolder()),
                platform::NativePath(Plinth::GetSharedAppDataFolder())};
    }

    // Clicks the middle of a skin element whose place is relative to a centred dialog.
    void click_in_dialog(const std::string& dialog, const std::string& element) {
        const zelvo::plinth::Point size = zelvo::plinth::skin()->dimensions(dialog);
        const zelvo::plinth::Point at = zelvo::plinth::skin()->position(dialog + "/" + element);
        const zelvo::plinth::Point own = zelvo::plinth::skin()->dimensions(dialog + "/" + element);
        player_.click_at((kWidth - size.x) / 2 + at.x + own.x / 2 + 2,
                         (kHeight - size.y) / 2 + at.y + own.y / 2 + 2);
    }

    // From the logos to the main menu as a first-time player "Zoe".
    void start_as_new_player() {
        player_.run_until([&] { return player_.top_screen_name() == "LogoScreen"; }, 1);
        player_.click_at(400, 300);
        player_.run_until([&] { return player_.top_screen_name() == "NewUserScreen"; }, 30);
        player_.advance(1.0);
        player_.type_text("Zoe");
        player_.press_key(zelvo::plinth::ScreenControl::kEnterKey);
        player_.run_until([&] { return player_.top_screen_name() == "MainMenuScreen"; }, 5);
        player_.advance(1.5);
    }

    // The menu's exit and the question's own exit button.
    void quit_through_the_menu() {
        player_.press_key(zelvo::plinth::ScreenControl::kEscapeKey);
        player_.run_until([&] { return player_.top_screen_name() == "MenuExitScreen"; }, 5);
        player_.advance(1.5);  // its push effect
        click_in_dialog("root/menu_exit", "exit");
        player_.run_until([&] { return app_.mShuttingDown.load(); }, 5);
    }

    // Replays to the recorded length, where the replay holds. False when it stops short: the
    // engine then never runs another update, so nothing more is stepped.
    bool play_to_the_end(double limit_seconds) {
        const Plinth::DemoRecorder& demo = *app_.mDemo;
        player_.run_until(
            [&] { return (demo.PlaybackEnded() && app_.mUpdateCount >= demo.mLength) || stuck(); },
            limit_seconds);
        return !stuck() && (app_.mShuttingDown || app_.mUpdateCount >= demo.mLength);
    }

    bool stuck() const { return DemoReplayStuck(app_); }

    // The whole window as the widgets draw it now; the pixels outlive the application.
    std::vector<uint32_t> picture() {
        Plinth::MemoryImage image;
        image.Allocate(kWidth, kHeight);
        image.ClearPixels();
        Plinth::Graphics g(&image);
        app_.mWidgetManager->PaintAllTo(g);
        return std::vector<uint32_t>(image.GetPixels(), image.GetPixels() + kWidth * kHeight);
    }

    // Emptied before each run; a test empties them once more when done, for the tests after it.
    static void empty_saved_folders() {
        for (const std::string& folder : saved_folders()) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
        }
    }

    // Every file in the saved folders, by its path.
    static std::map<std::string, std::string> saved_files() {
        std::map<std::string, std::string> files;
        for (const std::string& folder : saved_folders())
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
                if (entry.is_regular_file())
                    files[entry.path().string()] = ReadFileBytes(entry.path().string());
        return files;
    }

private:
    HeadlessAppEnvironment env_;
    Headless<zelvo::kandrel::App> app_;
    ScriptedPlayer player_{app_};
    std::unique_ptr<zelvo::kandrel::GameSession> session_;
};

// How a run ended: its files, its picture, its top screen and its update count.
struct Outcome {
    std::map<std::string, std::string> files;
    std::vector<uint32_t> picture;
    std::string top;
    int updates = 0;
};

// The first pixel that differs, or "" for none.
inline std::string FirstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return "pixel (" + std::to_string(i % DemoRun::kWidth) + ", " +
                   std::to_string(i / DemoRun::kWidth) + ")";
    return a.size() == b.size() ? "" : "size";
}

inline void ExpectSameEnd(const Outcome& recorded, const Outcome& replayed) {
    EXPECT_EQ(replayed.updates, recorded.updates);
    EXPECT_EQ(replayed.top, recorded.top);
    EXPECT_EQ(FirstDifference(recorded.picture, replayed.picture), "");
    ASSERT_EQ(replayed.files.size(), recorded.files.size());
    for (const auto& [path, bytes] : recorded.files) {
        const auto it = replayed.files.find(path);
        ASSERT_NE(it, replayed.files.end()) << path;
        EXPECT_EQ(it->second, bytes) << path;
    }
}

}  // namespace kandrel::test
