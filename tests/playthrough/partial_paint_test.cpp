// A level played as a player plays it repaints only what changed: after every game step the
// window's picture is what repainting every widget draws, and a pointer
// moving over the board paints a small part of the window. The main menu's star trail repaints
// where its stars are, and once they are gone the menu presents nothing new.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/DDImage.h"
#include "engine/widgets/WidgetManager.h"
#include "game/controls/BoardControl.h"
#include "game/levels/Level.h"
#include "game/main/entry_fixture.h"
#include "game_player.h"
#include "game_steps.h"
#include "level_player.h"
#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/present.h"
#include "platform/window/headless.h"

namespace kandrel::test {
namespace {

constexpr double kStepSeconds = 0.02;
constexpr int kStepsPerMove = 60;
constexpr int kMoves = 4;
constexpr int kPointerSteps = 12;
constexpr int kLessonStepLimit = 400;
constexpr int kLessonSteps = 3;
constexpr double kSettleSeconds = 3;
constexpr int kWindowPixels = 800 * 600;
constexpr int kTrailSteps = 30;
// A resting pointer's stars spray about a hundred pixels each way from it.
constexpr int kSprayPixels = 120 * 100;
constexpr int kStillMenuUpdates = 90;
constexpr int kWatchedUpdates = 300;
constexpr double kOneUpdateSeconds = 0.001;

class PartialPaintTest : public ::testing::TestWithParam<int> {
protected:
    // The desktop has the test's depth before the game starts.
    void SetUp() override { platform::SetDesktopSettings(platform::DesktopOfDepth(GetParam())); }
    void TearDown() override { platform::ResetDesktopSettings(); }

    void Steps(GamePlayer& game, int count, const std::string& when) {
        for (int i = 0; i < count; ++i) {
            game.advance(kStepSeconds);
            ASSERT_EQ(game.stale_pixels(), "") << when << " step " << i;
        }
    }
};

TEST_P(PartialPaintTest, ALevelShowsAfterEveryStepWhatRepaintingEveryWidgetShows) {
    GamePlayer game(CopyOfProgramFolder());
    ASSERT_NO_FATAL_FAILURE(NewPlayerAtTheMenu(game, "Ada"));
    game.click_menu("play");
    ASSERT_NO_FATAL_FAILURE(NextStage(game, "ok"));
    ASSERT_TRUE(game.wait_for("GlobalMapScreen")) << game.top();
    game.settle();
    ASSERT_NO_FATAL_FAILURE(StartLocationLevel(game, "grandma_home"));
    ASSERT_NE(game.level(), nullptr);
    // The program draws through the 3-D device, as the real one does on this desktop.
    ASSERT_TRUE(game.app().Is3DActive());
    const zelvo::plinth::Control& board = *game.level()->board_control();
    const zelvo::plinth::Point at = board.absolute_position(), size = board.size();

    // The pointer looking for a move: its highlight follows it.
    for (int i = 0; i < kPointerSteps; ++i) {
        game.player().move_to(at.x + size.x / 4 + i * size.x / (2 * kPointerSteps), at.y + size.y / 2);
        ASSERT_NO_FATAL_FAILURE(Steps(game, 2, "pointer " + std::to_string(i)));
    }
    // The first lesson followed to its end: veils fade in and out, their holes move, balloons come
    // and go, the hint pulses.
    for (int i = 0; i < kLessonStepLimit && game.top().rfind("Tutorial", 0) == 0; ++i) {
        FollowLesson(game);
        ASSERT_NO_FATAL_FAILURE(Steps(game, kLessonSteps, "lesson " + std::to_string(i)));
    }
    ASSERT_EQ(game.top(), "GameScreen");
    // Turns where the pointer is: cells swap, chains go, flowers fall.
    for (int move = 0; move < kMoves; ++move) {
        game.click_at({at.x + size.x / 3 + move * size.x / 10, at.y + size.y / 3 + move * size.y / 9});
        ASSERT_NO_FATAL_FAILURE(Steps(game, kStepsPerMove, "move " + std::to_string(move)));
    }
    // Pointer steps over a settled board upload a part of the window a frame, not all of it.
    game.advance(kSettleSeconds);
    const uint64_t uploaded = platform::UploadedPixelCount(), frames = platform::PresentedFrameCount();
    for (int i = 0; i < kPointerSteps; ++i) {
        game.player().move_to(at.x + size.x / 2 + 7 * i, at.y + size.y / 2 + 5 * i);
        game.advance(kStepSeconds);
    }
    const uint64_t presented = platform::PresentedFrameCount() - frames;
    ASSERT_GT(presented, 0u);
    EXPECT_LT((platform::UploadedPixelCount() - uploaded) / presented, uint64_t(kWindowPixels / 2));
}

TEST_P(PartialPaintTest, TheMenuRepaintsWhereItsStarsAreAndPresentsNothingOnceTheyAreGone) {
    GamePlayer game(CopyOfProgramFolder());
    ASSERT_NO_FATAL_FAILURE(NewPlayerAtTheMenu(game, "Ada"));

    // A resting pointer sprays a star every step; a moving one a line of them.
    game.player().move_to(300, 450);
    ASSERT_NO_FATAL_FAILURE(Steps(game, kTrailSteps, "resting"));
    for (int i = 0; i < kTrailSteps; ++i) {
        game.player().move_to(300 + 9 * i, 450 - 6 * i);
        ASSERT_NO_FATAL_FAILURE(Steps(game, 1, "moving " + std::to_string(i)));
    }
    // The trail of a resting pointer moves every frame, but each frame uploads a small part of
    // the window, once the line's stars are gone.
    game.advance(1);
    const uint64_t uploaded = platform::UploadedPixelCount(), frames = platform::PresentedFrameCount();
    for (int i = 0; i < kTrailSteps; ++i) game.advance(kStepSeconds);
    const uint64_t presented = platform::PresentedFrameCount() - frames;
    ASSERT_GE(presented, uint64_t(kTrailSteps / 2));
    EXPECT_LT((platform::UploadedPixelCount() - uploaded) / presented, uint64_t(kSprayPixels));

    // Once the pointer has left and the last stars are gone, nothing moves: at most the
    // once-a-second presentation.
    platform::ActiveHeadlessBackend()->MovePointer(game.app().mMainWindow, 900, 700);
    platform::ActiveHeadlessBackend()->Signal(game.app().mMainWindow,
                                              platform::NativeEvent::Kind::PointerLeft);
    ASSERT_NO_FATAL_FAILURE(Steps(game, kTrailSteps, "fading"));
    game.advance(kSettleSeconds);
    std::vector<int> at;
    uint64_t seen = platform::PresentedFrameCount();
    for (const int first = game.app().mUpdateCount; game.app().mUpdateCount - first < kWatchedUpdates;) {
        game.advance(kOneUpdateSeconds);
        if (platform::PresentedFrameCount() != seen) at.push_back(game.app().mUpdateCount - first);
        seen = platform::PresentedFrameCount();
    }
    for (size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], kStillMenuUpdates) << i;
}

INSTANTIATE_TEST_SUITE_P(Depths, PartialPaintTest, ::testing::Values(16, 32),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Bits" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace kandrel::test
