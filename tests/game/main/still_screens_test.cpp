// Screens where nothing moves present nothing new: with the shipped pack, the first-run name
// dialogue shows a frame only when its caret blinks, and the main menu with the pointer away none
// but the once-a-second presentation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/App.h"
#include "game/main/GameEntry.h"
#include "game/session/GameSession.h"
#include "platform/ddraw/present.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "entry_fixture.h"
#include "support/framework_app.h"
#include "zelvo/path.h"

namespace kandrel::test {
namespace {

using zelvo::kandrel::App;
using zelvo::kandrel::GameSession;

constexpr double kStillLoadLimitSeconds = 120;
constexpr int kCaretPeriodUpdates = 41;
constexpr int kWatchedUpdates = 400;
constexpr double kOneMillisecond = 0.001;
constexpr int kStillMenuUpdates = 90;
const std::string kMainMenu = "root/main_menu";
constexpr int kInsideItem = 4;
constexpr platform::IntPoint kBesideWindow{900, 700};

class StillScreens : public testing::Test {
protected:
    StillScreens() : env_(CopyOfProgramFolder()) {
        zelvo::detail::set_module_path(env_.data_folder() + "/test_entry");
        zelvo::kandrel::prepare_process();
        zelvo::kandrel::configure_app(app_);
        StartHeadlessApp(app_);
        session_ = zelvo::kandrel::start_game(app_);
        platform::ShowAppWindow(app_.mMainWindow, platform::SW_SHOW);
        platform::SetKeyboardFocus(app_.mMainWindow);
    }
    ~StillScreens() override {
        if (session_) zelvo::kandrel::shut_down_game(app_, session_);
    }

    void ReachNameDialogue() {
        ASSERT_TRUE(player_.run_until([&] { return player_.top_screen_name() == "LogoScreen"; }, 1));
        player_.click_at(400, 300);
        ASSERT_TRUE(player_.run_until([&] { return player_.top_screen_name() == "NewUserScreen"; },
                                      kStillLoadLimitSeconds));
        player_.move_to(5, 595);  // the pointer rests on no control
        player_.advance(3);       // the dialogue's entrance is over
    }

    void ReachMainMenu() {
        ASSERT_NO_FATAL_FAILURE(ReachNameDialogue());
        player_.type_text("Zoe");
        player_.press_key(zelvo::plinth::ScreenControl::kEnterKey);
        ASSERT_TRUE(player_.run_until([&] { return player_.top_screen_name() == "MainMenuScreen"; }, 5));
    }

    // The updates, counted from the first watched one, at which a new frame was presented.
    std::vector<int> PresentingUpdates() {
        std::vector<int> at;
        uint64_t frames = platform::PresentedFrameCount();
        const int first = app_.mUpdateCount;
        while (app_.mUpdateCount - first < kWatchedUpdates) {
            player_.advance(kOneMillisecond);  // one update
            const uint64_t now = platform::PresentedFrameCount();
            if (now != frames) at.push_back(app_.mUpdateCount - first);
            frames = now;
        }
        return at;
    }

    HeadlessAppEnvironment env_;
    Headless<App> app_;
    ScriptedPlayer player_{app_};
    std::unique_ptr<GameSession> session_;
};

std::string Listed(const std::vector<int>& v) {
    std::string s;
    for (int i : v) s += std::to_string(i) + " ";
    return s;
}

TEST_F(StillScreens, TheNameDialoguePresentsOnlyWhenItsCaretBlinks) {
    ReachNameDialogue();
    const std::vector<int> at = PresentingUpdates();
    SCOPED_TRACE("presented at updates " + Listed(at));
    ASSERT_GE(at.size(), 2u) << "the caret still blinks";
    for (size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], kCaretPeriodUpdates - 1) << i;
}

TEST_F(StillScreens, TheMainMenuPresentsNothingWhileThePointerIsAway) {
    ASSERT_NO_FATAL_FAILURE(ReachMainMenu());
    // The pointer leaves the window: a pointer inside keeps the menu's star trail going.
    platform::ActiveHeadlessBackend()->MovePointer(app_.mMainWindow, kBesideWindow.x, kBesideWindow.y);
    platform::ActiveHeadlessBackend()->Signal(app_.mMainWindow, platform::NativeEvent::Kind::PointerLeft);
    player_.advance(3);  // the last stars fade
    const std::vector<int> at = PresentingUpdates();
    SCOPED_TRACE("presented at updates " + Listed(at));
    for (size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], kStillMenuUpdates) << i;
}

// The pointer rests on a menu item, then goes off the window, or onto another program's window
// that lies over the menu (the window system tells that it left, its place unchanged); the exit
// question comes and goes meanwhile, and the screens are told again where the pointer rests. It is
// away all the same: no item stays lit under it and no stars follow it, so the menu presents once
// a second only.
TEST_F(StillScreens, ThePointerAwayStaysAwayWhenADialogueCloses) {
    ASSERT_NO_FATAL_FAILURE(ReachMainMenu());
    const zelvo::plinth::Point item = zelvo::plinth::skin()->position(kMainMenu + "/play");
    const struct {
        const char* away;
        bool moves;
    } cases[] = {{"off the window", true}, {"onto another window over it", false}};
    platform::HeadlessBackend& backend = *platform::ActiveHeadlessBackend();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.away);
        player_.move_to(item.x + kInsideItem, item.y + kInsideItem);
        player_.advance(1);
        ASSERT_NE(app_.mWidgetManager->mOverWidget, nullptr) << "the pointer is over the menu";
        if (c.moves) backend.MovePointer(app_.mMainWindow, kBesideWindow.x, kBesideWindow.y);
        backend.Signal(app_.mMainWindow, platform::NativeEvent::Kind::PointerLeft);
        player_.press_key(zelvo::plinth::ScreenControl::kEscapeKey);
        ASSERT_TRUE(player_.run_until([&] { return player_.top_screen_name() == "MenuExitScreen"; }, 5));
        player_.advance(1);
        player_.press_key(zelvo::plinth::ScreenControl::kEscapeKey);
        ASSERT_TRUE(player_.run_until([&] { return player_.top_screen_name() == "MainMenuScreen"; }, 5));
        player_.advance(3);  // the last stars fade
        EXPECT_EQ(app_.mWidgetManager->mOverWidget, nullptr);
        const std::vector<int> at = PresentingUpdates();
        SCOPED_TRACE("presented at updates " + Listed(at));
        for (size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], kStillMenuUpdates) << i;
    }
}

}  // namespace
}  // namespace kandrel::test
