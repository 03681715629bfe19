// A game recorded as a demo replays in a fresh application with fresh folders to the same end:
// the same files, the same picture, and live input during the replay changes nothing.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <functional>
#include <vector>
#include <string>

#include "demo_run.h"
#include "engine/imagelib/ImageLib.h"
#include "support/test_env.h"

namespace kandrel::test {
namespace {

using zelvo::plinth::ScreenControl;

// The main menu's play button (skin "root/main_menu/play" at 520, 230).
constexpr int kPlayX = 540, kPlayY = 240;
// The opening story (skin "root/start_location" at 80, 90): its next-page button and, on its last
// page, the OK text.
constexpr int kStoryPages = 8;
constexpr int kNextPageX = 660, kNextPageY = 392;
constexpr int kStoryOkX = 400, kStoryOkY = 465;

// A new player, Play, the opening story and the map.
Outcome RecordAGame(const std::string& demo) {
    Outcome out;
    {
        DemoRun run(DemoRun::Mode::kRecord, demo);
        ScriptedPlayer& p = run.player();
        run.start_as_new_player();
        EXPECT_EQ(p.top_screen_name(), "MainMenuScreen");
        p.click_at(kPlayX, kPlayY);
        EXPECT_TRUE(p.run_until([&] { return p.top_screen_name() == "StartLocationScreen"; }, 5));
        p.advance(1.0);
        // The opening story's pages, then its OK.
        for (int page = 0; page < kStoryPages; ++page) {
            p.click_at(kNextPageX, kNextPageY);
            p.advance(0.5);
        }
        p.click_at(kStoryOkX, kStoryOkY);
        EXPECT_TRUE(p.run_until([&] { return p.top_screen_name() == "GlobalMapScreen"; }, 5));
        p.advance(2.0);
        // Around the map: the navigator's tooltips, a look at the menu and back.
        for (int i = 0; i < 6; ++i) {
            p.move_to(200 + 90 * i, 150 + 60 * i);
            p.advance(0.7);
        }
        p.advance(2.0);
        out.top = p.top_screen_name();
        out.picture = run.picture();
        out.updates = run.app().mUpdateCount;
    }
    out.files = DemoRun::saved_files();
    return out;
}

// Where the player's own cursor rests during a replay, if anywhere.
struct RestingCursor {
    int x = 0;
    int y = 0;
};

// Plays the demo back; with live input, a player at the keyboard and the mouse meanwhile.
Outcome ReplayTheGame(const std::string& demo, bool live_input, const RestingCursor* cursor = nullptr) {
    Outcome out;
    {
        DemoRun run(DemoRun::Mode::kPlay, demo);
        if (cursor)
            platform::ActiveHeadlessBackend()->MovePointer(run.app().mMainWindow, cursor->x, cursor->y);
        if (live_input) {
            // Escape, Enter, clicks and typing, none of which the replay should see.
            ScriptedPlayer& p = run.player();
            const std::vector<std::function<void(int)>> actions = {
                [&](int) { p.press_key(ScreenControl::kEscapeKey); },
                [&](int) { p.click_at(kPlayX, kPlayY); },
                [&](int) { p.type_text("x"); },
                [&](int) { p.press_key(ScreenControl::kEnterKey); },
                [&](int i) { p.click_at(400 + i * 10, 300); },
                [&](int) { p.run_until([&] { return run.stuck(); }, 1.0); },
            };
            for (int i = 0; i < 8; ++i)
                for (const auto& action : actions)
                    if (!run.app().mDemo->PlaybackEnded() && !run.stuck()) action(i);
        }
        EXPECT_TRUE(run.play_to_the_end(300));
        out.top = run.player().top_screen_name();
        out.picture = run.picture();
        out.updates = run.app().mUpdateCount;
    }
    out.files = DemoRun::saved_files();
    return out;
}

// Each test records its own game: a replay plays in the folders its recording found, and every
// test starts on the process-wide folders as a fresh process has them.
class DemoReplayTest : public testing::Test {
protected:
    void SetUp() override {
        demo_ = std::make_unique<std::string>(MakeTempDir("demo") + "/game.dmo");
        recorded_ = std::make_unique<Outcome>(RecordAGame(*demo_));
    }
    void TearDown() override { DemoRun::empty_saved_folders(); }
    std::unique_ptr<std::string> demo_;
    std::unique_ptr<Outcome> recorded_;
};

TEST_F(DemoReplayTest, TheRecordingWentPastTheMenuAndWroteItsFiles) {
    EXPECT_EQ(recorded_->top, "GlobalMapScreen");
    // The profile and the configuration.
    bool profile = false, config = false;
    for (const auto& [path, bytes] : recorded_->files) {
        profile = profile || path.find("Zoe") != std::string::npos || bytes.find("Zoe") != std::string::npos;
        config = config || path.find(".cfg.xml") != std::string::npos;
    }
    EXPECT_TRUE(profile);
    EXPECT_TRUE(config);
    EXPECT_GT(ReadFileBytes(*demo_).size(), 22u);
}

TEST_F(DemoReplayTest, AReplayInAFreshApplicationEndsWithTheSameFilesAndPicture) {
    ExpectSameEnd(*recorded_, ReplayTheGame(*demo_, false));
}

TEST_F(DemoReplayTest, LiveInputDuringAReplayIsIgnored) {
    ExpectSameEnd(*recorded_, ReplayTheGame(*demo_, true));
}

// The menu's cursor stars draw random numbers wherever the pointer is: they must follow the
// recorded pointer, not the desktop's cursor resting outside the window or in its middle.
TEST_F(DemoReplayTest, TheDesktopCursorDoesNotMoveTheReplaysPointer) {
    const RestingCursor cursors[] = {{-100, -100}, {400, 300}};
    for (const RestingCursor& cursor : cursors) {
        SCOPED_TRACE(std::to_string(cursor.x) + ", " + std::to_string(cursor.y));
        ExpectSameEnd(*recorded_, ReplayTheGame(*demo_, false, &cursor));
    }
}

}  // namespace
}  // namespace kandrel::test
