/*
 * Tests the dialog together with the buttons it creates: their layout, colours, attachment and
 * results, as well as dragging, waiting for an answer and painting. Clicks travel from the widget
 * manager to a button, then to the dialog, which stores the result and reports through the
 * listener of the current host. That host must therefore be set before a dialog is used.
 */
#include <gtest/gtest.h>

#include "engine/graphics/Graphics.h"
#include "engine/widgets/Dialog.h"
#include "widget_test_support.h"

using namespace Plinth;
using namespace kandrel::test;

namespace {

struct LogDialogs : DialogListener {
    Log* log;
    explicit LogDialogs(Log* l) : log(l) {}
    void OnDialogButtonPressed(int d, int b) override {
        log->push_back("dpressed " + std::to_string(d) + " " + std::to_string(b));
    }
    void OnDialogButtonReleased(int d, int b) override {
        log->push_back("dreleased " + std::to_string(d) + " " + std::to_string(b));
    }
};

struct Dialogs : ::testing::Test {
    Tree t;
    LogDialogs listener{&t.log};
    void SetUp() override {
        t.host.dialogListener = &listener;
        WidgetHost::SetCurrent(&t.host);
    }
    void TearDown() override { WidgetHost::SetCurrent(nullptr); }
};

}  // namespace

TEST_F(Dialogs, ButtonLayouts) {
    struct Case {
        int mode;
        int buttons;
        Rect first, second;
        std::string firstLabel;
    };
    // 400 wide at (100, 50), 200 high: content 24 all round, gap 8, height 24.
    const Case cases[] = {
        {0, 0, {}, {}, ""},
        {1, 2, {124, 202, 172, 24}, {304, 202, 172, 24}, "YES"},
        {2, 2, {124, 202, 172, 24}, {304, 202, 172, 24}, "OK"},
        {3, 1, {124, 202, 352, 24}, {}, "Continue"},
    };
    for (const Case& k : cases) {
        Dialog d(nullptr, nullptr, 7, false, "Head", "", "Continue", k.mode);
        d.SetBounds(100, 50, 400, 200);
        EXPECT_EQ(d.mFirstButton != nullptr, k.buttons >= 1) << k.mode;
        EXPECT_EQ(d.mSecondButton != nullptr, k.buttons == 2) << k.mode;
        if (d.mFirstButton) {
            EXPECT_EQ(d.mFirstButton->GetBounds(), k.first) << k.mode;
            EXPECT_EQ(d.mFirstButton->mLabel, k.firstLabel) << k.mode;
        }
        if (d.mSecondButton) {
            EXPECT_EQ(d.mSecondButton->GetBounds(), k.second) << k.mode;
        }
    }
}

TEST_F(Dialogs, ColoursReachTheButtons) {
    Image buttonImage;
    buttonImage.mHeight = 30;
    Dialog plain(nullptr, nullptr, 1, false, "", "", "", 1);
    EXPECT_EQ(plain.mFirstButton->GetColor(0), Color(0, 0, 0));
    Dialog d(nullptr, &buttonImage, 1, false, "", "", "", 1);
    // The button image sets the button height, and its presence changes the default label colour
    // from black to white.
    EXPECT_EQ(d.mButtonHeight, 30);
    EXPECT_EQ(d.mFirstButton->GetColor(0), Color(255, 255, 255));
    d.SetColor(3, Color(1, 2, 3));
    d.SetColor(4, Color(4, 5, 6));
    // The dialog's colours 3 and 4 are handed on to its buttons as their colours 0 and 1.
    EXPECT_EQ(d.mFirstButton->GetColor(0), Color(1, 2, 3));
    EXPECT_EQ(d.mSecondButton->GetColor(0), Color(1, 2, 3));
    EXPECT_EQ(d.mSecondButton->GetColor(1), Color(4, 5, 6));
}

TEST_F(Dialogs, ButtonsTravelWithTheDialogAndSetTheResult) {
    Dialog d(nullptr, nullptr, 7, true, "Head", "Some lines", "", 2);
    d.SetBounds(100, 100, 400, 200);
    t.manager.AttachChild(&d);
    EXPECT_TRUE(t.manager.HasChild(d.mFirstButton));
    EXPECT_TRUE(t.manager.HasChild(d.mSecondButton));
    // Click CANCEL.
    int x = d.mSecondButton->mX + 5, y = d.mSecondButton->mY + 5;
    t.manager.HandlePointerMove(x, y);
    t.manager.HandlePointerDown(x, y, 1);
    t.manager.HandlePointerUp(x, y, 1);
    EXPECT_EQ(d.mResult, DIALOG_BUTTON_SECOND);
    // The cursor entry comes from moving onto a button, which asks for the hand. The other entries
    // carry the dialog's id followed by the button's.
    EXPECT_EQ(t.Take(), (Log{"cursor 1", "dpressed 7 1001", "dreleased 7 1001"}));
    t.manager.DetachChild(&d);
    EXPECT_FALSE(t.manager.HasChild(d.mFirstButton));
    EXPECT_FALSE(t.manager.HasChild(d.mSecondButton));
}

TEST_F(Dialogs, DestroyedWhileAttachedTakesItsButtonsAlong) {
    auto* d = new Dialog(nullptr, nullptr, 7, false, "", "", "", 1);
    d->SetBounds(0, 0, 200, 100);
    t.manager.AttachChild(d);
    // The buttons are children of the manager beside the dialog, not below it, which makes three.
    // Destroying the dialog must therefore remove all three, or the manager would keep dangling
    // pointers.
    EXPECT_EQ(t.manager.mChildren.size(), 3u);
    delete d;
    EXPECT_TRUE(t.manager.mChildren.empty());
}

TEST_F(Dialogs, DragIsClampedToTheScreen) {
    Dialog d(nullptr, nullptr, 7, false, "", "", "", 0);
    d.SetBounds(100, 100, 200, 100);
    t.manager.AttachChild(&d);
    t.manager.HandlePointerDown(150, 150, 1);
    EXPECT_TRUE(d.mDragging);
    t.manager.HandlePointerMove(-500, 150);
    // The panel may overhang each screen edge by 8 pixels, so a far move to the left stops at -8.
    // The grab point, 50 at the press, is pulled to 8.
    EXPECT_EQ(d.mX, -8);
    EXPECT_EQ(d.mDragX, 8);  // the grab point stays inside the panel
    t.manager.HandlePointerMove(2000, 2000);
    EXPECT_EQ(d.mX, 800 - 200 + 8);
    EXPECT_EQ(d.mY, 600 - 100 + 8);
    t.manager.HandlePointerUp(2000, 2000, 1);
    EXPECT_FALSE(d.mDragging);
    EXPECT_EQ(t.host.cursors, (std::vector<int>{2, 0}));
    // A panel narrower than 17 pixels keeps its grab point in its middle.
    d.SetBounds(100, 100, 10, 10);
    t.manager.HandlePointerDown(105, 105, 1);
    t.manager.HandlePointerMove(120, 120);
    // The press was at 105 - 100 = 5 inside the panel, and the move brings that to 4.
    EXPECT_EQ(d.mDragX, 4);
    EXPECT_EQ(d.mDragY, 4);
    t.manager.HandlePointerUp(120, 120, 1);
    t.manager.DetachChild(&d);
}

TEST_F(Dialogs, WaitForResult) {
    struct Case {
        const char* what;
        int clickAtStep;  // 0: never
        int stepLimit;
        bool detachAtStep3;
        int expect;
        int steps;
    };
    // The wait ends on a button's result, when the application stops, or when the dialog leaves
    // the tree. The last two give INT_MAX, since no button was chosen. In each case the dialog is
    // closed exactly once.
    const Case cases[] = {
        {"clicked", 4, 100, false, DIALOG_BUTTON_FIRST, 4},
        {"application stops", 0, 5, false, INT_MAX, 5},
        {"detached", 0, 100, true, INT_MAX, 3},
    };
    for (const Case& k : cases) {
        // A fresh tree and host for each case start the step count and the list of closed dialogs
        // from nothing.
        Tree t2;
        WidgetHost::SetCurrent(&t2.host);
        Dialog d(nullptr, nullptr, 9, true, "", "", "", 1);
        d.SetBounds(0, 0, 200, 100);
        t2.manager.AttachChild(&d);
        t2.host.stepLimit = k.stepLimit;
        t2.host.onStep = [&](int step) {
            // Calls the button handler directly, standing in for a click that arrives while the
            // wait is running.
            if (step == k.clickAtStep) d.OnButtonReleased(DIALOG_BUTTON_FIRST);
            if (k.detachAtStep3 && step == 3) t2.manager.DetachChild(&d);
        };
        EXPECT_EQ(d.WaitForResult(true), k.expect) << k.what;
        EXPECT_EQ(t2.host.steps, k.steps) << k.what;
        EXPECT_EQ(t2.host.closed, (std::vector<int>{9})) << k.what;
        t2.manager.DetachChild(&d);
    }
}

TEST_F(Dialogs, PreferredHeightAndPaintWithoutImages) {
    Dialog d(nullptr, nullptr, 1, false, "Title", "one two", "Foot", 1);
    // Fonts from the host: 10 high, ascent 8, line spacing 12.
    // 48 + header 10 + spacing 10 + one wrapped line 10 + 8 + footer 12 + 8 + 24 + 8
    EXPECT_EQ(d.GetPreferredHeight(400), 48 + 10 + 10 + 10 + 8 + 12 + 8 + 24 + 8);
    d.SetBounds(0, 0, 100, 80);
    RecordingImage img(100, 80);
    Graphics g(&img);
    d.Paint(g);
    // The panel is inset by 12, giving 76 by 56. Its shadow is two strips offset by a further 12:
    // the right one ends at y = 68, where the bottom one begins, so the translucent corner is not
    // darkened twice.
    EXPECT_EQ(img.log, (std::vector<std::string>{
                           "Outline (12,12,75,55) #255.255.255.255",
                           "FillRect (13,13,74,54) #80.80.80.255 0",
                           "FillRect (88,24,12,44) #0.0.0.128 0",
                           "FillRect (24,68,76,12) #0.0.0.128 0",
                       }));
    auto* header = static_cast<FixedFont*>(d.mHeaderFont);
    // The header font draws the title and the footer. The body lines do not go through it, so
    // there are exactly two calls.
    ASSERT_EQ(header->calls.size(), 2u);
    EXPECT_EQ(header->calls[0].text, "Title");
    EXPECT_EQ(header->calls[0].y, 24 + 8);
    EXPECT_EQ(header->calls[1].text, "Foot");
    EXPECT_EQ(header->calls[1].color, Color(255, 255, 255));
    // Below the lines by the header font's line spacing and 8: 44 + 10 + 12 + 8.
    EXPECT_EQ(header->calls[1].y, 44 + 10 + 12 + 8);
}
