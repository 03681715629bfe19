// A level played as a player plays it repaints only what changed: after every game step the
// window's picture is what repainting every widget draws, and a pointer
// moving over the board paints a small part of the window.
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

namespace kandrel::test {
namespace {

constexpr double kStepSeconds = 0.02;
constexpr int kStepsPerMove = 60;
constexpr int kMoves = 4;
constexpr int kPointerSteps = 12;
constexpr int kLessonStepLimit = 400;
constexpr int kLessonSteps = 3;
constexpr double kSettleSeconds = 3;
constexpr double kLoadLimitSeconds = 60;
constexpr int kWindowPixels = 800 * 600;

class PartialPaintTest : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override { platform::ResetDesktopSettings(); }

    void Steps(GamePlayer& game, int count, const std::string& when) {
        for (int i = 0; i < count; ++i) {
            game.advance(kStepSeconds);
            ASSERT_EQ(game.stale_pixels(), "") << when << " step " << i;
        }
    }
};

TEST_P(PartialPaintTest, ALevelShowsAfterEveryStepWhatRepaintingEveryWidgetShows) {
    platform::SetDesktopSettings(platform::DesktopOfDepth(GetParam()));
    GamePlayer game(CopyOfProgramFolder());
    // The logos show at a process's first start only.
    if (game.wait_for("LogoScreen", 1)) game.click_at({400, 300});
    ASSERT_TRUE(game.wait_for("NewUserScreen", kLoadLimitSeconds)) << game.top();
    game.settle();
    game.type_text("Ada");
    game.click_dialog_left(kNewUser, "ok");
    ASSERT_TRUE(game.wait_for("MainMenuScreen")) << game.top();
    game.settle();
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

INSTANTIATE_TEST_SUITE_P(Depths, PartialPaintTest, ::testing::Values(16, 32),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Bits" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace kandrel::test
