/*
 * Tests the message box from outside: its answers to clicks and keys, its refusal of unknown
 * button sets, its log line and where it places its text. The fixture's open pushes a box whose
 * callback records into answers and pop_queued_before_answer, and the tests act through the
 * scripted player, settle and then read those two and the name of the top screen. The layout test
 * takes another path: it draws boxes that were never pushed and measures the text's pixels.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "message_pack.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/ScreenSystem.h"
#include "game/screens/MessageScreen.h"

namespace {

using zelvo::kandrel::MessageScreen;
using zelvo::plinth::Point;
using Dialogs = kandrel::test::DialogScreens;

constexpr int kEnter = 13;
constexpr int kEscape = 27;
// These three repeat the message_screen button positions in the pack's skin, relative to the box:
// the centre x and the top of each button.
constexpr Point kOk{210, 180};
constexpr Point kYes{140, 180};
constexpr Point kNo{280, 180};

class MessageScreenTest : public ::testing::Test {
protected:
    // Builds and pushes a box whose callback records each answer and whether the pop was
    // already queued when it ran.
    void open(int32_t button_set, const std::string& text = "hello") {
        // The screen system is given a plain pointer, so box must stay alive while it is on the
        // stack. A test that opens a second box resets the first one beforehand.
        box = std::make_unique<MessageScreen>(
            dialogs.app(), button_set, text, [this](MessageScreen::ButtonType t) {
                answers.push_back(t);
                // An empty request queue at this moment means that the box has not yet asked to be
                // popped, so the callback runs first and the pop follows.
                pop_queued_before_answer = !dialogs.app().screen_system()->requests_empty();
            });
        dialogs.app().screen_system()->push_modal_screen(box.get());
        dialogs.settle();
        ASSERT_EQ(dialogs.top(), "MessageScreen");
    }

    Dialogs dialogs;
    std::unique_ptr<MessageScreen> box;
    std::vector<MessageScreen::ButtonType> answers;
    // Starts as the opposite of what is expected, so that it can become false only by the callback
    // having run.
    bool pop_queued_before_answer = true;
};

enum class Act { kClickOk, kClickYes, kClickNo, kEnterKey, kEscapeKey };

struct AnswerCase {
    const char* name;
    int32_t button_set;
    Act act;
    MessageScreen::ButtonType expected;
};

TEST_F(MessageScreenTest, EachButtonAndKeyAnswersOnceThenTheBoxPops) {
    // On an OK box Enter and Escape both mean OK. On a Yes/No box they differ: Enter is Yes and
    // Escape is No.
    const AnswerCase cases[] = {
        {"ok button", MessageScreen::kOkButton, Act::kClickOk, MessageScreen::kOk},
        {"ok enter", MessageScreen::kOkButton, Act::kEnterKey, MessageScreen::kOk},
        {"ok escape", MessageScreen::kOkButton, Act::kEscapeKey, MessageScreen::kOk},
        {"yes button", MessageScreen::kYesNoButtons, Act::kClickYes, MessageScreen::kYes},
        {"no button", MessageScreen::kYesNoButtons, Act::kClickNo, MessageScreen::kNo},
        {"yes/no enter", MessageScreen::kYesNoButtons, Act::kEnterKey, MessageScreen::kYes},
        {"yes/no escape", MessageScreen::kYesNoButtons, Act::kEscapeKey, MessageScreen::kNo},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by all seven cases, so an answer left from the case before would
        // spoil the count.
        answers.clear();
        open(c.button_set);
        switch (c.act) {
            case Act::kClickOk: dialogs.click_button(Dialogs::kMessageOrigin, kOk); break;
            case Act::kClickYes: dialogs.click_button(Dialogs::kMessageOrigin, kYes); break;
            case Act::kClickNo: dialogs.click_button(Dialogs::kMessageOrigin, kNo); break;
            case Act::kEnterKey: dialogs.player().press_key(kEnter); break;
            case Act::kEscapeKey: dialogs.player().press_key(kEscape); break;
        }
        dialogs.settle();
        // Comparing with a vector of one element checks the count as well as the value: a second
        // answer would fail it too.
        EXPECT_EQ(answers, std::vector<MessageScreen::ButtonType>{c.expected});
        EXPECT_FALSE(pop_queued_before_answer);
        EXPECT_EQ(dialogs.top(), "BasicScreen");
        box.reset();
    }
}

// Only the buttons of the set take clicks: OK is hidden on a Yes/No box and the other way round.
TEST_F(MessageScreenTest, TheOtherSetsButtonsAreNotThere) {
    open(MessageScreen::kYesNoButtons);
    // OK would lie at x 210, between Yes at 140 and No at 280, so this click falls in the gap of a
    // Yes/No box.
    dialogs.click_button(Dialogs::kMessageOrigin, kOk);
    dialogs.settle();
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(dialogs.top(), "MessageScreen");
    // This box got no answer and is still on top when it is destroyed. The settle after it gives
    // the screen system its steps before the next box is pushed.
    box.reset();
    dialogs.settle();
    open(MessageScreen::kOkButton);
    dialogs.click_button(Dialogs::kMessageOrigin, kYes);
    dialogs.click_button(Dialogs::kMessageOrigin, kNo);
    dialogs.settle();
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(dialogs.top(), "MessageScreen");
}

TEST_F(MessageScreenTest, ABoxWithoutCallbackStillPops) {
    // The callback argument is left out here. The pop must not depend on there being one.
    box = std::make_unique<MessageScreen>(dialogs.app(), MessageScreen::kYesNoButtons, "plain");
    dialogs.app().screen_system()->push_modal_screen(box.get());
    dialogs.settle();
    dialogs.click_button(Dialogs::kMessageOrigin, kNo);
    dialogs.settle();
    EXPECT_EQ(dialogs.top(), "BasicScreen");
}

TEST_F(MessageScreenTest, AnUnknownButtonSetThrowsItsText) {
    for (int32_t set : {2, -1, INT32_MAX}) {
        try {
            // The constructor throws a plain C string, not a std::exception, hence the type in the
            // catch. The failure line is reached only when nothing was thrown.
            MessageScreen bad(dialogs.app(), set, "x");
            ADD_FAILURE() << set << " was taken";
        } catch (const char* text) {
            EXPECT_STREQ(text, "unknown button set type");
        }
    }
}

TEST_F(MessageScreenTest, TheTextIsLogged) {
    // Has to be made before the box, since it counts from the moment of its own making and the
    // line is written during construction.
    const kandrel::test::NewLogLines traced("MessageScreen constructed: text - the garden waits");
    open(MessageScreen::kOkButton, "the garden waits");
    EXPECT_EQ(traced.count(), 1u);
}

// The bounds of the text's pixels in a picture of the box.
struct Bounds {
    // The inverted start values let the first matching pixel set all four sides: a pixel at (192,
    // 85) gives 192, 85, 193, 86. Right and bottom are exclusive, so right - left is the width.
    // With no match the values stay extreme and equal no expected bounds.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
};

Bounds TextBounds(MessageScreen& box) {
    std::unique_ptr<Plinth::MemoryImage> picture(zelvo::plinth::snapshot_screen(box));
    Bounds b;
    const uint32_t* pixels = picture->GetPixels();
    for (int y = 0; y < picture->mHeight; ++y) {
        for (int x = 0; x < picture->mWidth; ++x) {
            // Only the exact drawn colour counts, so the background and the button labels must not
            // have it.
            if (pixels[y * picture->mWidth + x] != Dialogs::kDrawnTextColor) continue;
            b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1),
                 std::max(b.bottom, y + 1)};
        }
    }
    return b;
}

// The text area is (30, 30) 360 x 120; a glyph is 4 x 10 and a space draws nothing.
TEST_F(MessageScreenTest, TheTextBlockIsCentredInItsArea) {
    struct Case {
        const char* text;
        Bounds expected;
    };
    const std::string long_line(100, 'a');  // 400 pixels: wrapped at 360 into 90 and 10
    // Each edge is the area's start plus half of what is left over. For 36 x 10 that is 30 + (360
    // - 36) / 2 = 192 and 30 + (120 - 10) / 2 = 85. For thirteen lines the rest is negative: 30 +
    // (120 - 130) / 2 = 25. The doubled backslashes put a backslash and an n into the text, which
    // the box itself turns into line breaks.
    const Case cases[] = {
        // 9 glyph cells, 36 x 10.
        {"abcd efgh", {192, 85, 228, 95}},
        // Two lines of 360 and 40: the block is as wide as the area.
        {long_line.c_str(), {30, 80, 390, 100}},
        // Thirteen lines are 130 high: the block overhangs the 120-pixel area by 5 on each side.
        {"a\\nb\\nc\\nd\\ne\\nf\\ng\\nh\\ni\\nj\\nk\\nl\\nm", {208, 25, 212, 155}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Drawn without being pushed, so the bounds are relative to the box and no origin is
        // added.
        MessageScreen shown(dialogs.app(), MessageScreen::kOkButton, c.text);
        const Bounds b = TextBounds(shown);
        EXPECT_EQ(b.left, c.expected.left);
        EXPECT_EQ(b.top, c.expected.top);
        EXPECT_EQ(b.right, c.expected.right);
        EXPECT_EQ(b.bottom, c.expected.bottom);
    }
}

}  // namespace
