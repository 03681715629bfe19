#include <algorithm>

#include "app_fixture.h"
#include "platform/system/clock.h"

namespace {

using namespace apptest;
using namespace platform;

class WindowProcTest : public AppTest {
protected:
    void Init(TestApp& app) {
        app.InitializeApplication();
        ASSERT_NE(app.mMainWindow, 0u);
        app.mLoopRunning = true;
        app.fake->Take();
    }
    // Pumps the native queue through the window procedure, then hands every deferred entry on.
    void Pump(TestApp& app) {
        Message m;
        while (PeekWindowMessage(m)) DispatchWindowMessage(m);
        while (app.ProcessDeferredMessages(true)) {}
    }
    std::vector<uint32_t> Queued(TestApp& app) {
        std::vector<uint32_t> ids;
        for (auto& q : app.mDeferredMessages) ids.push_back(q.message);
        return ids;
    }
};

TEST_F(WindowProcTest, QueueingRules) {
    TestApp app;
    Init(app);
    const WindowHandle w = app.mMainWindow;
    app.mDeferredMessages.clear();

    // At most one pending timer message.
    auto proc = &Plinth::PlinthAppBase::WindowProcedure;
    proc(w, WM_TIMER, 100, 0);
    proc(w, WM_TIMER, 100, 0);
    EXPECT_EQ(Queued(app), (std::vector<uint32_t>{WM_TIMER}));
    proc(w, WM_KEYDOWN, 'A', 1);
    proc(w, WM_TIMER, 100, 0);
    EXPECT_EQ(Queued(app), (std::vector<uint32_t>{WM_TIMER, WM_KEYDOWN, WM_TIMER}));

    // Nothing after a close, not even another close.
    proc(w, WM_CLOSE, 0, 0);
    proc(w, WM_CLOSE, 0, 0);
    proc(w, WM_KEYDOWN, 'B', 1);
    proc(w, WM_MOUSEMOVE, 0, MakeLParam(1, 1));
    EXPECT_EQ(Queued(app), (std::vector<uint32_t>{WM_TIMER, WM_KEYDOWN, WM_TIMER, WM_CLOSE}));
    EXPECT_EQ(app.closeRequests, 2);
    EXPECT_TRUE(IsAppWindow(w));  // a close never destroys the window here
    EXPECT_FALSE(app.mShuttingDown);
    app.mDeferredMessages.clear();

    // Alt+X is queued for the widgets and answered 0 so the system never beeps or opens a menu.
    EXPECT_EQ(proc(w, WM_SYSKEYDOWN, 'X', kKeyAltDownBit), 0);
    EXPECT_EQ(Queued(app), (std::vector<uint32_t>{WM_SYSKEYDOWN}));
    app.mDeferredMessages.clear();
}

TEST_F(WindowProcTest, AltEnterTogglesTheModeAndQueuesNothing) {
    TestApp app;
    Init(app);
    ASSERT_TRUE(app.mWindowed);
    app.mDeferredMessages.clear();
    app.mCtrlDown = true;
    Plinth::PlinthAppBase::WindowProcedure(app.mMainWindow, WM_SYSKEYDOWN, VK_RETURN, kKeyAltDownBit);
    EXPECT_TRUE(app.mDeferredMessages.empty());
    EXPECT_FALSE(app.mWindowed);
    EXPECT_FALSE(app.mWindowIsWindowed);
    EXPECT_FALSE(app.mCtrlDown);  // key state cleared
    EXPECT_EQ(app.display->opens, (std::vector<bool>{true, false}));

    // With one mode unavailable Alt+Enter does nothing.
    app.mFullScreenUnavailable = true;
    Plinth::PlinthAppBase::WindowProcedure(app.mMainWindow, WM_SYSKEYDOWN, VK_RETURN, kKeyAltDownBit);
    EXPECT_FALSE(app.mWindowed);
}

TEST_F(WindowProcTest, AltF4ReachesTheSystemAndBecomesAShutdown) {
    TestApp app;
    Init(app);
    hb->KeyDown(app.mMainWindow, VK_MENU);
    hb->KeyDown(app.mMainWindow, VK_F4);
    Pump(app);
    EXPECT_EQ(app.closeRequests, 1);
    EXPECT_TRUE(app.mShuttingDown);
    EXPECT_TRUE(app.mDemo->mCloseSeen);
    EXPECT_TRUE(IsAppWindow(app.mMainWindow));
}

TEST_F(WindowProcTest, CloseWhileASystemPopupIsOpenIsLeftAlone) {
    TestApp app;
    Init(app);
    app.mSystemPopupOpen = true;
    hb->Signal(app.mMainWindow, NativeEvent::Kind::CloseRequest);
    hb->KeyDown(app.mMainWindow, 'A');
    Pump(app);
    EXPECT_TRUE(IsAppWindow(app.mMainWindow));
    EXPECT_FALSE(app.mShuttingDown);
    EXPECT_TRUE(app.fake->Take().empty());  // no input reaches the widgets while the box is up
}

TEST_F(WindowProcTest, PointerInputReachesTheWidgetsWithCaptureAcrossButtons) {
    TestApp app;
    Init(app);
    const WindowHandle w = app.mMainWindow;
    hb->Press(w, 1, 10, 20);
    Pump(app);
    EXPECT_EQ(GetCapture(), w);
    hb->Press(w, 0, 10, 20);
    hb->Release(w, 0, 10, 20);
    Pump(app);
    EXPECT_EQ(GetCapture(), w);  // the right button is still down
    // A drag above the window while captured reads a negative y.
    hb->MovePointer(w, 10, -7);
    Pump(app);
    hb->Release(w, 1, 10, -7);
    Pump(app);
    EXPECT_EQ(GetCapture(), 0u);
    const auto log = app.fake->Take();
    // The first press brings the pointer's position with it.
    EXPECT_EQ(log, (std::vector<std::string>{"move 10,20", "move 10,20", "down -1", "move 10,20", "down 1",
                                             "move 10,20", "up 1", "move 10,-7", "move 10,-7", "up -1"}));
}

TEST_F(WindowProcTest, DoubleClicksWheelKeysAndCharacters) {
    TestApp app;
    Init(app);
    const WindowHandle w = app.mMainWindow;
    hb->Press(w, 0, 5, 5, 2);
    hb->Release(w, 0, 5, 5);
    hb->Press(w, 1, 5, 5, 2);
    hb->Release(w, 1, 5, 5);
    hb->Wheel(w, -2, 5, 5);
    hb->Wheel(w, 1, 5, 5);
    hb->KeyDown(w, VK_CONTROL);
    hb->KeyDown(w, 'C');
    hb->KeyUp(w, 'C');
    hb->KeyUp(w, VK_CONTROL);
    hb->Type(w, "\xD0\xAF");  // Cyrillic Ya
    Pump(app);
    std::vector<std::string> got;
    for (auto& s : app.fake->Take())
        if (s.rfind("move", 0) != 0) got.push_back(s);
    EXPECT_EQ(got, (std::vector<std::string>{"down 2", "up 1", "down -2", "up -1", "wheel -2", "wheel 1",
                                             "keydown 17", "keydown 67", "char 3", "keyup 67", "keyup 17",
                                             "char 223"}));
}

TEST_F(WindowProcTest, FocusAndMinimiseSilenceAndRestore) {
    TestApp app;
    Init(app);
    const WindowHandle w = app.mMainWindow;
    hb->Signal(w, NativeEvent::Kind::Minimized);
    Pump(app);
    EXPECT_TRUE(app.mMinimized);
    EXPECT_FALSE(app.mHasFocus);
    EXPECT_EQ(app.mMuteCount, 2);  // minimising, and the focus that went with it
    EXPECT_EQ(app.mAutoMuteCount, 2);
    hb->Signal(w, NativeEvent::Kind::Restored);
    Pump(app);
    EXPECT_FALSE(app.mMinimized);
    EXPECT_TRUE(app.mHasFocus);
    EXPECT_EQ(app.mMuteCount, 0);
    auto log = app.fake->Take();
    EXPECT_NE(std::find(log.begin(), log.end(), "all dirty"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "deactivated"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "activated"), log.end());

    hb->Signal(w, NativeEvent::Kind::FocusLost);
    Pump(app);
    EXPECT_FALSE(app.mActive);
    log = app.fake->Take();
    EXPECT_EQ(log, (std::vector<std::string>{"focus-", "deactivated", "release held"}));
    hb->Signal(w, NativeEvent::Kind::FocusGained);
    Pump(app);
    EXPECT_EQ(app.fake->Take(), (std::vector<std::string>{"focus+", "activated"}));
}

TEST_F(WindowProcTest, NotifyMessageBringsTheWindowForward) {
    TestApp app;
    Init(app);
    ShowAppWindow(app.mMainWindow, SW_MINIMIZE);
    ASSERT_NE(app.mNotifyMessage, 0u);
    PostWindowMessage(HWND_BROADCAST, app.mNotifyMessage, 0, 0);
    Pump(app);
    EXPECT_EQ(GetWindowShowState(app.mMainWindow), SW_SHOWNORMAL);
    EXPECT_GE(hb->Window(app.mMainWindow)->raised, 1);
}

TEST_F(WindowProcTest, CursorNumbersPickSystemCursors) {
    TestApp app;
    Init(app);
    app.mMouseInWindow = true;
    struct Case {
        int number;
        int systemId;  // 0: made cursor; -1: hidden
    } cases[] = {{0, IDC_ARROW},  {1, 0},         {2, 0},   {3, IDC_IBEAM}, {4, IDC_NO},
                 {7, IDC_SIZENS}, {10, IDC_WAIT}, {11, -1}, {12, -1},       {99, IDC_ARROW}};
    for (const Case& c : cases) {
        app.SelectCursor(c.number);
        if (c.systemId < 0) {
            EXPECT_FALSE(hb->CursorVisible()) << c.number;
        } else {
            ASSERT_TRUE(hb->CursorVisible()) << c.number;
            EXPECT_EQ(hb->ShownCursor()->systemId, c.systemId) << c.number;
        }
    }
    app.SelectCursor(1);
    EXPECT_EQ(hb->ShownCursor()->width, 32);
    EXPECT_EQ(hb->ShownCursor()->hotX, 11);
    EXPECT_EQ(hb->ShownCursor()->hotY, 4);
    EXPECT_NE(hb->ShownCursor()->argb[4 * 32 + 11], 0u);  // the hot spot is on the finger
    app.SelectCursor(2);
    EXPECT_EQ(hb->ShownCursor()->hotX, 15);

    // A software picture with custom cursors on hides the system cursor.
    Plinth::Image* picture = reinterpret_cast<Plinth::Image*>(&app);  // only compared, never used
    app.AssignCursorPicture(0, picture);
    app.SelectCursor(0);
    EXPECT_TRUE(hb->CursorVisible());
    app.mCursorChanged = false;
    app.SetCustomCursorsOn(true);
    EXPECT_FALSE(hb->CursorVisible());
    EXPECT_EQ(app.display->mCursorImage, picture);
    EXPECT_TRUE(app.mCursorChanged);
    app.AssignCursorPicture(0, nullptr);
}

// While a demo plays, its pointer is the software picture; the live pointer says "no" over the
// picture, where the player's input is not taken, and is the arrow beside it.
TEST_F(WindowProcTest, WhileADemoPlaysTheLivePointerRefusesOverThePicture) {
    TestApp app;
    Init(app);
    app.mMouseInWindow = true;
    Plinth::Image* picture = reinterpret_cast<Plinth::Image*>(&app);  // only compared, never used
    app.AssignCursorPicture(0, picture);
    app.mDemo->mPlaying = true;
    struct Case {
        int x, y, systemId;
    } cases[] = {{10, 10, IDC_NO},
                 {639, 479, IDC_NO},
                 {640, 10, IDC_ARROW},
                 {-1, 10, IDC_ARROW},
                 {10, 480, IDC_ARROW}};
    for (const Case& c : cases) {
        hb->MovePointer(app.mMainWindow, c.x, c.y);
        app.SelectCursor(0);
        ASSERT_TRUE(hb->CursorVisible()) << c.x << "," << c.y;
        EXPECT_EQ(hb->ShownCursor()->systemId, c.systemId) << c.x << "," << c.y;
        EXPECT_EQ(app.display->mCursorImage, picture);
    }
    app.mDemo->mPlaying = false;
    app.AssignCursorPicture(0, nullptr);
}

// A cursor the program overrides with wins over every cursor number, the hidden ones too.
TEST_F(WindowProcTest, AnOverrideCursorWinsOverTheNumbers) {
    TestApp app;
    Init(app);
    app.mMouseInWindow = true;
    app.mOverrideCursor = LoadSystemCursor(IDC_WAIT);
    for (int number : {0, 3, 11}) {
        app.SelectCursor(number);
        ASSERT_TRUE(hb->CursorVisible()) << number;
        EXPECT_EQ(hb->ShownCursor()->systemId, IDC_WAIT) << number;
    }
    app.mOverrideCursor = 0;
}

struct PlacementCase {
    int preferredX, preferredY;
    IntRect work;
    IntRect expectedOuter;
};

TEST_F(WindowProcTest, WindowPlacement) {
    const PlacementCase cases[] = {
        // Clamped into the work area, 4 pixels in.
        {-50, 10000, {0, 0, 1024, 768}, {4, 768 - 4 - 626, 4 + 806, 768 - 4}},
        {200, 100, {0, 0, 1024, 768}, {200, 100, 1006, 726}},
        // Centred across, 0.382 of the free height above.
        {-1, -1, {0, 0, 1024, 768}, {109, 54, 915, 680}},
        {-1, -1, {100, 30, 1124, 798}, {209, 84, 1015, 710}},
    };
    for (const PlacementCase& c : cases) {
        hb->SetScreen({0, 0, 2000, 2000}, c.work);
        TestApp app;
        app.mWidth = 800;
        app.mHeight = 600;
        app.mPreferredX = c.preferredX;
        app.mPreferredY = c.preferredY;
        app.InitializeApplication();
        EXPECT_EQ(GetAppWindowRect(app.mMainWindow), c.expectedOuter) << c.preferredX << "," << c.preferredY;
        EXPECT_EQ(GetAppClientRect(app.mMainWindow), (IntRect{0, 0, 800, 600}));
    }
}

TEST_F(WindowProcTest, LargeSizeStartsInFullScreen) {
    hb->SetScreen({0, 0, 800, 600}, {0, 0, 800, 570});
    TestApp app;
    app.mWidth = 800;
    app.mHeight = 600;
    app.InitializeApplication();
    EXPECT_FALSE(app.mWindowed);
    EXPECT_EQ(GetAppWindowRect(app.mMainWindow), (IntRect{0, 0, 800, 600}));
    EXPECT_TRUE(hb->Window(app.mMainWindow)->spec.fullScreen);
    EXPECT_TRUE(hb->ScreenSaverInhibited());
}

TEST_F(WindowProcTest, MovesRememberThePreferredPosition) {
    TestApp app;
    Init(app);
    ShowAppWindow(app.mMainWindow, SW_SHOW);
    NativeEvent e;
    e.kind = NativeEvent::Kind::Moved;
    e.window = app.mMainWindow;
    e.x = 300;
    e.y = 200;
    hb->Queue(e);
    Pump(app);
    EXPECT_EQ(app.mPreferredX, 297);
    EXPECT_EQ(app.mPreferredY, 177);
}

// Only the moves of a window shown normally are its preferred position.
TEST_F(WindowProcTest, MovesOfAMinimisedWindowAreNotRemembered) {
    TestApp app;
    Init(app);
    ShowAppWindow(app.mMainWindow, SW_MINIMIZE);
    app.mPreferredX = 11;
    app.mPreferredY = 12;
    NativeEvent e;
    e.kind = NativeEvent::Kind::Moved;
    e.window = app.mMainWindow;
    e.x = 300;
    e.y = 200;
    hb->Queue(e);
    Pump(app);
    EXPECT_EQ(app.mPreferredX, 11);
    EXPECT_EQ(app.mPreferredY, 12);
}

// The time the system's move loop held the thread is not caught up afterwards.
TEST_F(WindowProcTest, ATitleBarPressForgetsTheTimeOwed) {
    TestApp app;
    Init(app);
    app.mTimeOwed = 150;
    hb->Clock().AdvanceMs(70);
    Plinth::PlinthAppBase::WindowProcedure(app.mMainWindow, WM_NCLBUTTONDOWN, 0, 0);
    EXPECT_EQ(app.mTimeOwed, 0);
    EXPECT_EQ(app.mLastSample, TickCount());
}

// Coming back to the front in full screen repaints everything; in a window it does not.
TEST_F(WindowProcTest, ActivationInFullScreenRepaintsEverything) {
    for (bool windowed : {true, false}) {
        TestApp app;
        Init(app);
        app.mWindowIsWindowed = windowed;
        hb->Signal(app.mMainWindow, NativeEvent::Kind::FocusLost);
        Pump(app);
        app.fake->Take();
        hb->Signal(app.mMainWindow, NativeEvent::Kind::FocusGained);
        Pump(app);
        const auto log = app.fake->Take();
        EXPECT_EQ(std::count(log.begin(), log.end(), "all dirty"), windowed ? 0 : 1) << windowed;
    }
}

TEST_F(WindowProcTest, TimerTracksThePointerLeavingTheWindow) {
    TestApp app;
    Init(app);
    const WindowHandle w = app.mMainWindow;
    ShowAppWindow(w, SW_SHOW);
    hb->MovePointer(w, 30, 30);
    Pump(app);
    EXPECT_TRUE(app.mMouseInWindow);
    app.fake->Take();
    hb->MovePointer(w, 30, 900);  // outside; the window hears nothing of it
    hb->Clock().AdvanceMs(10);
    Pump(app);
    EXPECT_FALSE(app.mMouseInWindow);
    EXPECT_EQ(app.fake->Take(), (std::vector<std::string>{"exit"}));
}

}  // namespace
