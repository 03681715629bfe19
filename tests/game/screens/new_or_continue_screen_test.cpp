/*
 * Tests the question whether to start a new game, continue or go back, with the confirmation box
 * that a new game needs. SetUp opens the question, click presses one of its buttons, and
 * answer_confirmation presses one in the message box that then lies over it. The callback records
 * the result and whether a pop was already waiting. Continue, Return and Escape end the question
 * at once, while New Game ends it only after a Yes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "message_pack.h"
#include "framework/plinth/ScreenSystem.h"
#include "game/screens/NewOrContinueGameScreen.h"

namespace {

using zelvo::kandrel::NewOrContinueGameScreen;
using zelvo::plinth::Point;
using Dialogs = kandrel::test::DialogScreens;

constexpr int kEscapeKey = 27;
constexpr Point kNewGame{80, 180};
constexpr Point kContinue{220, 180};
constexpr Point kReturn{360, 180};
// These two belong to the confirmation, which is a message box, so they count from kMessageOrigin
// and not from the question's origin.
constexpr Point kYesButton{140, 180};
constexpr Point kNoButton{280, 180};

class NewOrContinueTest : public ::testing::Test {
protected:
    void SetUp() override { open(); }
    void open() {
        question = std::make_unique<NewOrContinueGameScreen>(
            dialogs.app(), [this](NewOrContinueGameScreen::Result r) {
                results.push_back(r);
                // The order is the reverse of the message box's: here the pop is already requested
                // when the callback runs.
                pop_queued_first = !dialogs.app().screen_system()->requests_empty();
            });
        dialogs.app().screen_system()->push_modal_screen(question.get());
        dialogs.settle();
        ASSERT_EQ(dialogs.top(), "NewOrContinueGameScreen");
    }
    void click(Point at) {
        dialogs.click_button(Dialogs::kQuestionOrigin, at);
        dialogs.settle();
    }
    // The check comes first because the click would otherwise land on whatever screen is on top.
    // For Yes it goes to (190 + 140, 180 + 180 + 5) = (330, 365).
    void answer_confirmation(Point at) {
        ASSERT_EQ(dialogs.top(), "MessageScreen");
        dialogs.click_button(Dialogs::kMessageOrigin, at);
        dialogs.settle();
    }

    Dialogs dialogs;
    std::unique_ptr<NewOrContinueGameScreen> question;
    std::vector<NewOrContinueGameScreen::Result> results;
    // Starts as false, the opposite of what is expected, so a callback that never ran cannot pass.
    bool pop_queued_first = false;
};

TEST_F(NewOrContinueTest, ContinueReturnAndEscapeEndTheScreenWithTheirResult) {
    struct Case {
        const char* name;
        Point button;  // none: Escape
        bool escape;
        NewOrContinueGameScreen::Result expected;
        const char* trace;
    };
    // Escape and Return expect the same result and the same log line, so the key has to go through
    // the same handler as the button.
    const Case cases[] = {
        {"continue", kContinue, false, NewOrContinueGameScreen::kContinue,
         "NewOrContinueGameScreen::on_continue_game"},
        {"return", kReturn, false, NewOrContinueGameScreen::kReturn, "NewOrContinueGameScreen::on_return"},
        {"escape", {}, true, NewOrContinueGameScreen::kReturn, "NewOrContinueGameScreen::on_return"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp has already opened the question for the first case; the later ones find it reset
        // by the end of the loop and open a new one.
        if (!question) open();
        results.clear();
        pop_queued_first = false;
        const kandrel::test::NewLogLines traced(c.trace);
        if (c.escape)
            dialogs.player().press_key(kEscapeKey);
        else
            dialogs.click_button(Dialogs::kQuestionOrigin, c.button);
        dialogs.settle();
        EXPECT_EQ(results, std::vector<NewOrContinueGameScreen::Result>{c.expected});
        EXPECT_TRUE(pop_queued_first);
        EXPECT_EQ(dialogs.top(), "BasicScreen");
        EXPECT_EQ(traced.count(), 1u);
        question.reset();
    }
}

TEST_F(NewOrContinueTest, NoInTheConfirmationKeepsTheScreenAndAskingAgainBuildsAFreshBox) {
    const kandrel::test::NewLogLines asked("NewOrContinueGameScreen::on_new_game");
    // The text "sure" is the confirmation in the pack's texts. Each box logs its construction, so
    // this counts how many were built.
    const kandrel::test::NewLogLines boxes("MessageScreen constructed: text - sure");
    click(kNewGame);
    EXPECT_EQ(asked.count(), 1u);
    ASSERT_EQ(dialogs.top(), "MessageScreen");
    EXPECT_EQ(boxes.count(), 1u);
    answer_confirmation(kNoButton);
    EXPECT_EQ(dialogs.top(), "NewOrContinueGameScreen");
    EXPECT_TRUE(results.empty());

    click(kNewGame);
    // Two lines by now: the second New Game builds another box and does not show the first one
    // again.
    EXPECT_EQ(boxes.count(), 2u);
    answer_confirmation(kYesButton);
    EXPECT_EQ(results, std::vector<NewOrContinueGameScreen::Result>{NewOrContinueGameScreen::kNewGame});
    EXPECT_TRUE(pop_queued_first);
    // Yes takes away both screens, the confirmation and the question beneath it.
    EXPECT_EQ(dialogs.top(), "BasicScreen");
}

// Escape in the confirmation is its No: only the box closes.
TEST_F(NewOrContinueTest, EscapeInTheConfirmationClosesOnlyTheBox) {
    click(kNewGame);
    ASSERT_EQ(dialogs.top(), "MessageScreen");
    dialogs.player().press_key(kEscapeKey);
    dialogs.settle();
    EXPECT_EQ(dialogs.top(), "NewOrContinueGameScreen");
    EXPECT_TRUE(results.empty());
    // The question still answers.
    click(kContinue);
    // The single result also shows that the escaped confirmation added none of its own.
    EXPECT_EQ(results, std::vector<NewOrContinueGameScreen::Result>{NewOrContinueGameScreen::kContinue});
}

}  // namespace
