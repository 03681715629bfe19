/*
 * Checks how the manager turns raw pointer, key and wheel input into calls on widgets. Input goes
 * in through the Handle methods, and each LogWidget writes the calls it gets into the tree's
 * shared log, which Take hands over and empties. State carries over from one call to the next: the
 * widget under the pointer, the one holding the buttons, the focus, the modal records and the
 * pop-up. The order of calls within a test therefore matters, and Take is called after the set-up
 * steps so that only the step under test is compared.
 */
#include <gtest/gtest.h>

#include "widget_test_support.h"

using namespace Plinth;
using namespace kandrel::test;

namespace {

// a spans x 0 to 99 and b x 200 to 299, with empty space between. Screen and local coordinates are
// equal on a, while 250,10 on the screen is 50,10 on b.
struct Routing : ::testing::Test {
    Tree t;
    LogWidget a{&t.log, "a", 0, 0, 100, 100};
    LogWidget b{&t.log, "b", 200, 0, 100, 100};
    void SetUp() override {
        t.manager.AttachChild(&a);
        t.manager.AttachChild(&b);
        t.Take();
    }
};

}  // namespace

// The pressed widget keeps the pointer until the release: moves reach it as Drag wherever they
// land, and Enter and Leave, with the cursor change, tell it whether the pointer is still over it.
TEST_F(Routing, PressDragOffDragBackRelease) {
    a.mHandCursor = true;
    t.manager.HandlePointerMove(10, 10);
    t.manager.HandlePointerDown(10, 10, 1);
    t.manager.HandlePointerMove(250, 10);  // onto b: b gets nothing
    t.manager.HandlePointerMove(20, 20);   // back onto a
    t.manager.HandlePointerUp(20, 20, 1);
    t.manager.HandlePointerMove(21, 20);
    EXPECT_EQ(t.Take(), (Log{
                            "a Enter",
                            "cursor 1",
                            "a Move 10,10",  // pointer arrives
                            "a Press 10,10 1",
                            "a Down b0 c1",  // press
                            "a Drag 250,10",
                            "a Leave",
                            "cursor 0",  // drag off
                            "a Drag 20,20",
                            "a Enter",
                            "cursor 1",           // drag back
                            "a Release 20,20 1",  // release, no move
                            "a Move 21,20",
                        }));
}

TEST_F(Routing, RightPressWhileLeftIsHeldGoesToTheHolder) {
    t.manager.HandlePointerDown(10, 10, 1);
    t.manager.HandlePointerMove(250, 10);
    t.manager.HandlePointerDown(250, 10, -1);
    t.manager.HandlePointerUp(250, 10, 1);
    // The second button is still down, so a remains the holder; the hold ends with the last
    // release, not the first.
    EXPECT_EQ(t.manager.mHeldWidget, &a);
    t.manager.HandlePointerUp(250, 10, -1);
    EXPECT_EQ(t.manager.mHeldWidget, nullptr);
    EXPECT_EQ(t.Take(), (Log{
                            "a Enter",
                            "a Move 10,10",
                            "a Press 10,10 1",
                            "a Down b0 c1",
                            "a Drag 250,10",
                            "a Leave",
                            // the press itself updates the pointer, then goes to the holder
                            "b Enter",
                            "b Move 50,10",
                            "a Press 250,10 -1",
                            "a Down b1 c1",
                            "a Release 250,10 1",
                            "a Release 250,10 -1",
                        }));
}

// The sign and size of a code are split: 1 and 2 differ in the c part of the log entry, a minus
// sign turns b0 into b1, and 3 stands apart as b2.
TEST_F(Routing, ButtonCodesTranslate) {
    const std::pair<int, const char*> cases[] = {{1, "a Down b0 c1"},
                                                 {2, "a Down b0 c2"},
                                                 {-1, "a Down b1 c1"},
                                                 {-2, "a Down b1 c2"},
                                                 {3, "a Down b2 c1"}};
    for (auto [code, expect] : cases) {
        t.manager.HandlePointerDown(5, 5, code);
        // A press of 2 or -2 is ended by a release of 1 or -1, so the button is up again before
        // the next case starts.
        t.manager.HandlePointerUp(5, 5, code == 2 ? 1 : code == -2 ? -1 : code);
        // The first press also logs the pointer's arrival on a, so the entry is searched for
        // instead of comparing the whole log.
        Log log = t.Take();
        EXPECT_NE(std::find(log.begin(), log.end(), expect), log.end()) << code;
    }
}

TEST_F(Routing, PressOnNothingKeepsTheButtonAsADragWithoutHolder) {
    b.SetInactive(true);
    t.manager.HandlePointerDown(500, 500, 1);  // empty space
    t.manager.HandlePointerMove(10, 10);       // over a, but it is a drag
    EXPECT_EQ(t.manager.mOverWidget, nullptr);
    // With the button up the drag is over and the pointer is looked up afresh, which is when a
    // gets its Enter and Move. The next press, over inactive b, then makes a lose the pointer
    // without anything else being entered.
    t.manager.HandlePointerUp(10, 10, 1);
    t.manager.HandlePointerDown(250, 10, 1);  // inactive b is not hit
    t.manager.HandlePointerUp(250, 10, 1);
    EXPECT_EQ(t.Take(), (Log{"a Enter", "a Move 10,10", "a Leave"}));
}

// Pushing a layer takes the pointer, the held button and the focus from widgets below it at once,
// so they are not left waiting for a release that can no longer reach them.
TEST_F(Routing, ModalLayerWithDefaultMasks) {
    LogWidget modal(&t.log, "modal", 0, 0, 50, 50);
    LogWidget inside(&t.log, "inside", 0, 0, 10, 10);
    modal.AttachChild(&inside);
    a.mAcceptsFocus = true;
    // 60,60 is on a but outside the 50 x 50 modal widget attached next, so a is still the holder
    // when the layer is pushed.
    t.manager.HandlePointerDown(60, 60, 1);  // a: focus, held, over
    t.manager.AttachChild(&modal);
    t.Take();
    t.manager.PushModalLayerWithDefaults(&modal);
    EXPECT_EQ(t.Take(), (Log{"a Leave", "a Release 60,60 1", "a FocusLost"}));
    EXPECT_EQ(t.manager.mBelowModalRemoveMask, 48);
    // a was sent its release when the layer was pushed, so the real one adds nothing to the log.
    t.manager.HandlePointerUp(60, 60, 1);
    t.manager.HandlePointerMove(70, 70);  // over a, below the modal one
    t.manager.HandlePointerMove(5, 5);    // inside the modal one
    LogWidget later(&t.log, "later", 200, 0, 10, 10);
    t.manager.AttachChild(&later);
    t.manager.HandlePointerMove(205, 5);  // added later: above, works
    // Neither the release nor the move at 70,70 appears here. Coordinates are local to the
    // receiver: 205 on the screen is 5 on later.
    EXPECT_EQ(t.Take(),
              (Log{"inside Enter", "inside Move 5,5", "inside Leave", "later Enter", "later Move 5,5"}));
    // Removing the layer gives the focus back.
    t.manager.RemoveModalLayer(&modal);
    EXPECT_EQ(t.manager.mFocusWidget, &a);
    EXPECT_EQ(t.Take(), (Log{"a FocusGained"}));
    EXPECT_EQ(t.manager.mModalWidget, nullptr);
    t.manager.DetachChild(&later);
    t.manager.DetachChild(&modal);
}

TEST_F(Routing, RemovingALayerKeepsAFocusTakenMeanwhileAndDropsStaleLayers) {
    LogWidget m1(&t.log, "m1", 0, 0, 10, 10), m2(&t.log, "m2", 0, 0, 10, 10), m3(&t.log, "m3", 0, 0, 10, 10);
    a.mAcceptsFocus = true;
    t.manager.MoveFocusTo(&a);
    for (auto* m : {&m1, &m2, &m3}) t.manager.AttachChild(m);
    // The first push saves a as the focus to restore; m2's record saves m1 as the modal widget and
    // m3's saves m2.
    t.manager.PushModalLayerWithDefaults(&m1);
    t.manager.PushModalLayerWithDefaults(&m2);
    t.manager.PushModalLayerWithDefaults(&m3);
    // RemoveModalLayer acts on the newest layer alone, unlike DropModalLayer, which can take one
    // from the middle.
    t.manager.RemoveModalLayer(&m1);  // not the newest: nothing
    EXPECT_EQ(t.manager.mModalWidget, &m3);
    // m2's record stays in the list without a usable widget, and the next removal has to skip past
    // it.
    t.manager.DetachChild(&m2);  // m3's saved modal widget is gone
    t.manager.MoveFocusTo(&b);
    t.Take();
    t.manager.RemoveModalLayer(&m3);
    // The stale m2 layer went with m3's; m1's layer remains.
    EXPECT_EQ(t.manager.mModalWidget, &m1);
    EXPECT_EQ(t.manager.mModalRecords.size(), 1u);
    EXPECT_EQ(t.manager.mFocusWidget, nullptr);  // b is below m1: it lost the focus
    // No widget has the focus at this point, so the one saved by the first push is given back to
    // a.
    t.manager.RemoveModalLayer(&m1);
    EXPECT_EQ(t.manager.mModalRecords.size(), 0u);
    EXPECT_EQ(t.manager.mFocusWidget, &a);
}

TEST_F(Routing, KeysCtrlTabAndTabOrder) {
    LogWidget ctrlTab(&t.log, "ct");
    t.manager.AttachChild(&ctrlTab);
    t.manager.mCtrlTabWidget = &ctrlTab;
    // The links join just a and b, so Tab leads from a to b and Shift+Tab from b to a. The
    // Ctrl+Tab widget is outside this chain and gets the typed character without ever having the
    // focus.
    a.mTabNext = &b;
    b.mTabPrev = &a;
    t.manager.MoveFocusTo(&a);
    t.Take();
    t.manager.HandleKeyDown(17);
    t.manager.HandleKeyDown(9);  // reaches the focus widget: Tab moves the focus
    t.manager.HandleChar(9);     // typed Tab goes to the Ctrl+Tab widget
    t.manager.HandleKeyUp(9);    // swallowed
    t.manager.HandleKeyUp(17);
    t.manager.HandleKeyDown(16);
    t.manager.HandleKeyDown(9);  // Shift+Tab back
    t.manager.HandleChar('x');
    t.manager.HandleKeyDown(300);  // not recorded, still passed on
    // The key-down is delivered before the focus moves, so "a KeyDown 9" comes ahead of "a
    // FocusLost". No "KeyUp 9" appears, and the x arrives as its character code, 120.
    EXPECT_EQ(t.Take(), (Log{"a KeyDown 17", "a KeyDown 9", "a FocusLost", "b FocusGained", "ct Char 9",
                             "b KeyUp 17", "b KeyDown 16", "b KeyDown 9", "b FocusLost", "a FocusGained",
                             "a Char 120", "a KeyDown 300"}));
    // No tab neighbour: the focus stays.
    t.manager.HandleKeyUp(16);
    a.mTabNext = nullptr;
    t.manager.HandleKeyDown(9);
    EXPECT_EQ(t.manager.mFocusWidget, &a);
}

TEST_F(Routing, WindowFocusLossReleasesKeysAndComesBack) {
    t.manager.MoveFocusTo(&a);
    t.manager.HandleKeyDown(65);
    t.manager.HandleKeyDown(17);
    // a has no tab neighbour here, so this Tab leaves the focus where it is.
    t.manager.HandleKeyDown(9);
    t.manager.HandlePointerDown(5, 5, 1);
    t.Take();
    t.manager.OnWindowFocusLost();
    t.manager.OnWindowFocusLost();  // twice: nothing more
    // Keys are released in ascending order of their codes, not in the order pressed: 17 comes
    // before 65 although 65 went down first. Tab, 9, gets no key-up here either. The releases come
    // before FocusLost, while a can still receive them.
    EXPECT_EQ(t.Take(), (Log{"a KeyUp 17", "a KeyUp 65", "a FocusLost"}));
    EXPECT_EQ(t.manager.mPhysicalButtons, 0);
    EXPECT_FALSE(t.manager.IsKeyDown(65));
    t.manager.OnWindowFocusGained();
    EXPECT_EQ(t.Take(), (Log{"a FocusGained"}));
    // Losing the window focus cleared mPhysicalButtons but sent no release, so a was still the
    // holder. This call ends the hold, using the last pointer position, 5,5.
    t.manager.ReleaseHeldButtons();
    EXPECT_EQ(t.Take(), (Log{"a Release 5,5 1"}));
    EXPECT_EQ(t.manager.mHeldWidget, nullptr);
}

// The pop-up is taken out before the press is delivered, so the hit test already sees what lay
// beneath it and one press both closes the pop-up and works on a.
TEST_F(Routing, PopupClosesOnAPressOutsideWhichStillLands) {
    LogWidget pop(&t.log, "pop", 50, 50, 20, 20);
    t.manager.ShowPopupWidget(&pop);
    // The end of mChildren is the top of the stack, so the pop-up is hit before its siblings.
    EXPECT_EQ(t.manager.mChildren.back(), &pop);
    t.manager.HandlePointerDown(55, 55, 1);  // inside: stays
    t.manager.HandlePointerUp(55, 55, 1);
    EXPECT_EQ(t.manager.mPopupWidget, &pop);
    t.Take();
    t.manager.HandlePointerDown(10, 10, 1);  // on a, outside the pop-up
    EXPECT_EQ(t.manager.mPopupWidget, nullptr);
    EXPECT_FALSE(t.manager.HasChild(&pop));
    EXPECT_EQ(t.Take(), (Log{"pop Leave", "a Enter", "a Move 10,10", "a Press 10,10 1", "a Down b0 c1"}));
    t.manager.HandlePointerUp(10, 10, 1);
    // Detached some other way, the pointer is cleared too.
    t.manager.ShowPopupWidget(&pop);
    t.manager.DetachChild(&pop);
    EXPECT_EQ(t.manager.mPopupWidget, nullptr);
}

// The pointer never moves after the press; changing the flag alone makes the manager look again at
// what lies under its last position.
TEST_F(Routing, InactiveAndReactivatedUnderAStillPointer) {
    a.mHandCursor = true;
    a.mAcceptsFocus = true;
    t.manager.HandlePointerDown(5, 5, 1);
    t.manager.HandlePointerUp(5, 5, 1);
    t.Take();
    a.SetInactive(true);
    EXPECT_EQ(t.Take(), (Log{"a Leave", "cursor 0", "a FocusLost"}));
    a.SetInactive(false);
    EXPECT_EQ(t.Take(), (Log{"a Enter", "cursor 1", "a Move 5,5"}));
    // Reactivation gives back the pointer but not the focus.
    EXPECT_EQ(t.manager.mFocusWidget, nullptr);
}

TEST_F(Routing, HitTestHonoursInsetsOpacityNestingAndMasks) {
    struct Holey : LogWidget {
        using LogWidget::LogWidget;
        // The left half of top lets the pointer through, so 15,15 falls to a and its child while
        // 60,15 stops at top.
        bool IsOpaqueAt(int x, int) override { return x >= 50; }
    } top(&t.log, "top", 0, 0, 100, 100);
    LogWidget child(&t.log, "child", 10, 10, 10, 10);
    a.AttachChild(&child);
    t.manager.AttachChild(&top);
    int lx = -1, ly = -1;
    EXPECT_EQ(t.manager.GetWidgetAt(15, 15, &lx, &ly), &child);  // top is clear there
    // The child starts at 10,10, so the hit at 15 is reported as 5 in the child's own coordinates.
    // Both output pointers may be null, as in the calls that follow.
    EXPECT_EQ(lx, 5);
    EXPECT_EQ(t.manager.GetWidgetAt(60, 15, nullptr, nullptr), &top);
    a.mRemoveMask = PASS_POINTER_INPUT;  // a's children are not searched
    EXPECT_EQ(t.manager.GetWidgetAt(15, 15, nullptr, nullptr), &a);
    // The inset narrows the hit area of a to x 20 and beyond. 15 now misses it, and as top is
    // clear there too, nothing is found.
    a.mInsetLeft = 20;
    EXPECT_EQ(t.manager.GetWidgetAt(15, 15, nullptr, nullptr), nullptr);
    t.manager.DetachChild(&top);
    a.DetachChild(&child);
}

TEST_F(Routing, WheelGoesToTheFocusWidget) {
    t.manager.MoveFocusTo(&b);
    // The pointer is put over a to show that it plays no part: the wheel follows the focus, which
    // b has.
    t.manager.HandlePointerMove(5, 5);
    t.Take();
    t.manager.HandleWheel(-2);
    EXPECT_EQ(t.Take(), (Log{"b Wheel -2"}));
}

// Buttons let go of together are released left, right, then middle, whatever the press order.
TEST_F(Routing, HeldButtonsAreReleasedLeftRightMiddle) {
    t.manager.HandlePointerDown(5, 5, 3);
    t.manager.HandlePointerDown(5, 5, -1);
    t.manager.HandlePointerDown(5, 5, 1);
    t.Take();
    t.manager.ReleaseHeldButtons();
    EXPECT_EQ(t.Take(), (Log{"a Release 5,5 1", "a Release 5,5 -1", "a Release 5,5 3"}));
    EXPECT_EQ(t.manager.mHeldWidget, nullptr);
}
