// The first-game lesson on the headless game application: the adventure's first level, its board
// replaced by the lesson's board file, played through the window's pointer on the virtual clock.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/tutorial/TutorialFirstScreen.h"
#include "tutorial_game.h"

namespace {

using namespace zelvo::kandrel;
using namespace kandrel::test;

class TutorialFirstTest : public kandrel::test::TutorialGame {
protected:
    TutorialFirstScreen* lesson() { return dynamic_cast<TutorialFirstScreen*>(screens().top_screen()); }
    int mode() { return lesson() ? lesson()->mode() : -1; }
    bool reaches(int wanted, double limit = 5.0) {
        return player.run_until([&] { return mode() == wanted; }, limit);
    }
    // Both moves by the balloon's dagger, up to the lesson's last fade.
    void PlayByDagger() {
        ASSERT_TRUE(reaches(2, 5.0));
        ASSERT_NE(lesson()->dagger(), nullptr);
        click_control(*lesson()->dagger());
        ASSERT_TRUE(reaches(3));
        for (const CellIndex& cell : kChain) EXPECT_EQ(type_at(cell), 0);
        EXPECT_EQ(type_at({4, 7}), 1);
        click_control(*lesson()->balloon()->content());
        ASSERT_TRUE(reaches(7, 10.0));
        click_control(*lesson()->balloon()->content());
        ASSERT_EQ(mode(), 8);
        ASSERT_NE(lesson()->dagger(), nullptr);
        click_control(*lesson()->dagger());
        ASSERT_TRUE(reaches(9));
    }
    // Turned (0,7) -> (1,6) -> (0,6): the 3s of (0,7) and (1,6) stand on row 6, the 4 below.
    void ExpectSecondMoveMade() {
        EXPECT_EQ(type_at({0, 6}), 3);
        EXPECT_EQ(type_at({1, 6}), 3);
        EXPECT_EQ(type_at({0, 7}), 4);
    }
};

// The whole lesson by the player's hand: only the prepared triangles turn, and only with their
// buttons; the chain waits while its balloon is read; the game is never saveable meanwhile.
TEST_F(TutorialFirstTest, TheLessonRunsThroughEachStepToItsEnd) {
    play(0);
    ASSERT_TRUE(player.run_until([&] { return lesson() != nullptr; }, 3.0)) << top();
    EXPECT_FALSE(game().saveable());
    EXPECT_EQ(cells(), kandrel::test::PictureOf(kandrel::test::GridFromPicture(kLessonBoard)));
    EXPECT_EQ(lesson()->overlay_alpha(), 0.0f);
    // Before the balloon is up nothing turns.
    ASSERT_TRUE(player.run_until([&] { return mode() == 1; }, 3.0));
    left_click(kFirstTriangle);
    EXPECT_EQ(cells(), kandrel::test::PictureOf(kandrel::test::GridFromPicture(kLessonBoard)));

    ASSERT_TRUE(reaches(2));
    ASSERT_NE(lesson()->balloon(), nullptr);
    EXPECT_EQ(lesson()->overlay_alpha(), 1.0f);
    const std::string before = cells();
    // Another triangle, or the right button on the lesson's one, changes nothing.
    left_click(kSecondTriangle);
    right_click(kFirstTriangle);
    player.advance(0.5);
    EXPECT_EQ(cells(), before);
    EXPECT_EQ(mode(), 2);
    // The lesson's own move plays with the game running.
    const float played = game().stat().play_time();
    left_click(kFirstTriangle);
    ASSERT_TRUE(reaches(3));
    EXPECT_GT(game().stat().play_time(), played);
    for (const CellIndex& cell : kChain) EXPECT_EQ(type_at(cell), 0) << cell.col << "," << cell.row;
    EXPECT_EQ(type_at({4, 7}), 1);

    // The chain stands still under its balloon: the game is held.
    const float held = game().stat().play_time();
    const std::string chained = cells();
    player.advance(1.0);
    EXPECT_EQ(game().stat().play_time(), held);
    EXPECT_EQ(cells(), chained);
    EXPECT_FALSE(game().saveable());
    // A click beside the balloon does nothing; one on it goes on and the chain goes.
    zelvo::plinth::Tooltip* balloon = lesson()->balloon();
    ASSERT_NE(balloon, nullptr);
    player.click_at(2, 598);
    player.advance(0.3);
    EXPECT_EQ(mode(), 3);
    click_control(*balloon->content());
    EXPECT_EQ(mode(), 4);
    EXPECT_TRUE(player.run_until([&] { return game().stat().play_time() > held; }, 1.0));

    ASSERT_TRUE(reaches(7, 10.0));
    for (const CellIndex& cell : kChain) EXPECT_NE(type_at(cell), 0) << cell.col << "," << cell.row;
    EXPECT_FALSE(game().saveable());
    EXPECT_FALSE(game_held());
    player.click_at(790, 2);
    player.advance(0.3);
    EXPECT_EQ(mode(), 7);
    click_control(*lesson()->balloon()->content());
    ASSERT_EQ(mode(), 8);
    EXPECT_FALSE(game_held());

    // The second lesson turns with the right button only.
    const std::string second = cells();
    left_click(kSecondTriangle);
    right_click(kFirstTriangle);
    player.advance(0.5);
    EXPECT_EQ(cells(), second);
    right_click(kSecondTriangle);
    ASSERT_TRUE(reaches(9));
    ExpectSecondMoveMade();
    EXPECT_FALSE(user->has_item("first_screen"));
    EXPECT_FALSE(game().saveable());
    ASSERT_TRUE(player.run_until([&] { return top() == "GameScreen"; }, 3.0)) << top();
    EXPECT_TRUE(user->has_item("first_screen"));
    EXPECT_TRUE(game().saveable());
}

// The balloon's dagger makes the lesson's move itself, in the order its button would.
TEST_F(TutorialFirstTest, TheDaggerPlaysEachLessonsMove) {
    play(0);
    ASSERT_NO_FATAL_FAILURE(PlayByDagger());
    ExpectSecondMoveMade();
    ASSERT_TRUE(player.run_until([&] { return top() == "GameScreen"; }, 3.0)) << top();
    EXPECT_TRUE(user->has_item("first_screen"));
}

// Nobody to record the lesson for: it still ends.
TEST_F(TutorialFirstTest, TheLessonEndsWithoutAUser) {
    play(0);
    ASSERT_NO_FATAL_FAILURE(PlayByDagger());
    session.no_user = true;
    EXPECT_TRUE(player.run_until([&] { return top() == "GameScreen"; }, 3.0)) << top();
    EXPECT_FALSE(user->has_item("first_screen"));
}

// A lesson gone off script may aim at an empty cell: that fails the test, not the program.
TEST_F(TutorialFirstTest, AimingAtAnEmptyCellFailsOnlyTheTest) {
    play(0);
    ASSERT_TRUE(reaches(2, 5.0));
    level().cells().at(kChain[0]).set_type(cell_empty);
    level().board_manager()->views().at(kChain[0]).refresh_image();
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        EXPECT_EQ(cell_centre(kChain[0]), level().skin().board_origin());
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("no flower at (3, 8)"),
              std::string::npos);
}

// The game closed under the lesson: the screens still go quietly.
TEST_F(TutorialFirstTest, TheLessonGoesAfterItsGame) {
    play(0);
    ASSERT_TRUE(reaches(2, 5.0));
    session.close_game();
    ASSERT_FALSE(session.has_game());
    screens().clear_screens();
    // The game's screen takes the lesson with it.
    screen.reset();
    EXPECT_EQ(lesson(), nullptr);
}

// Only the first level of the lesson's location teaches, only a user who has not seen it, and
// only at the level's first question.
TEST_F(TutorialFirstTest, TheLessonIsOfferedOnlyOnTheFirstLevelToAnUnseenUser) {
    user->add_item("first_screen");
    play(0);
    player.advance(2.0);
    EXPECT_EQ(top(), "GameScreen");
    EXPECT_TRUE(game().saveable());
}

// A board file that is missing, damaged or of another size skips the lesson: the screen closes at
// once and the level, the listeners and the saveable flag stay as they were.
enum class BadBoard { kMissing, kTruncated, kNotAStream, kAnotherSize };

class TutorialFirstBadBoardTest : public TutorialFirstTest, public ::testing::WithParamInterface<BadBoard> {};

TEST_P(TutorialFirstBadBoardTest, SkipsTheLessonAndChangesNothing) {
    const std::string file = "data/tutorial/board.dat";
    const std::string good = ReadFileBytes(file);
    std::filesystem::remove(file);
    switch (GetParam()) {
        case BadBoard::kMissing: break;
        case BadBoard::kTruncated: WriteFileBytes(file, good.substr(0, good.size() / 2)); break;
        case BadBoard::kNotAStream: WriteFileBytes(file, "garbage"); break;
        case BadBoard::kAnotherSize: WriteBoard(file, GridFromPicture("1 2 4\n 4 5 6\n")); break;
    }
    const size_t errors = ScriptedPlayer::log_lines("tutorial board").size();
    play(0);
    const size_t listeners = game().listeners().size();
    ASSERT_TRUE(player.run_until([&] { return top() == "GameScreen" && game().level(); }, 3.0));
    player.advance(1.0);
    EXPECT_EQ(top(), "GameScreen");
    EXPECT_EQ(cells(), level_board);
    EXPECT_TRUE(game().saveable());
    EXPECT_EQ(game().listeners().size(), listeners);
    EXPECT_FALSE(user->has_item("first_screen"));
    EXPECT_EQ(ScriptedPlayer::log_lines("tutorial board").size(), errors + 1);
}

INSTANTIATE_TEST_SUITE_P(Files, TutorialFirstBadBoardTest,
                         ::testing::Values(BadBoard::kMissing, BadBoard::kTruncated, BadBoard::kNotAStream,
                                           BadBoard::kAnotherSize));

}  // namespace
