/*
 * Exercises the window layer on its headless backend: messages, coordinates, timers, keys,
 * cursors, clipboard and screen metrics, with no real display. A test feeds input or window events
 * in through the backend, moves the backend's clock by hand where time matters, then drains the
 * queue and compares what came out. Two views of the traffic exist: the list a drain returns holds
 * messages taken from the queue, while the global log holds every call the recording procedure
 * received, including messages sent straight to it. Draining clears that log first, so it must be
 * read before the next drain.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/system/clock.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"

namespace {

using namespace platform;

// Calls seen by Recorder since the last Drain began. Being global it outlives a single test, but
// the Drain at the end of SetUp wipes what an earlier test left.
std::vector<Message> g_log;

// Logs before handing on, so a message that the default procedure sends from inside this call
// appears after the one that caused it.
MessageResult Recorder(WindowHandle w, uint32_t m, uint32_t wp, int32_t lp) {
    g_log.push_back(Message{w, m, wp, lp, 0});
    return DefWindowProcedure(w, m, wp, lp);
}

class WindowTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests may use hb and win without
    // checking them again.
    void SetUp() override {
        ASSERT_TRUE(StartWindowSystem(WindowBackendKind::Headless));
        hb = ActiveHeadlessBackend();
        ASSERT_NE(hb, nullptr);
        // Both classes share the procedure and differ only in CS_DBLCLKS, so a difference in click
        // messages between their windows comes from the class style.
        RegisterWindowClass({"Test", CS_DBLCLKS, &Recorder, ""});
        RegisterWindowClass({"Plain", 0, &Recorder, ""});
        // The wanted client size is turned into an outer size, because CreateAppWindow takes the
        // outer one. The client area is then exactly 200 by 100, with its origin at 103,123 on the
        // screen.
        const IntRect outer = AdjustOuterRect({0, 0, 200, 100}, WS_POPUP | WS_CAPTION, false);
        win = CreateAppWindow("Test", "t", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 100, 100, outer.Width(),
                              outer.Height());
        ASSERT_NE(win, 0u);
        // Takes away the messages of creation and first showing, so each test counts only what it
        // caused itself.
        Drain();
    }
    void TearDown() override { StopWindowSystem(); }

    // Every pending message, dispatched.
    std::vector<Message> Drain() {
        g_log.clear();
        std::vector<Message> got;
        Message m;
        // Each message is dispatched before the next look, so anything a procedure posts while
        // handling it is collected in the same call.
        while (PeekWindowMessage(m)) {
            got.push_back(m);
            DispatchWindowMessage(m);
        }
        return got;
    }
    // Both bounds are included. The whole queue is drained, not just this range: messages outside
    // it are dispatched and dropped from the result, so a second call cannot fetch them.
    std::vector<Message> Only(uint32_t lo, uint32_t hi) {
        std::vector<Message> out;
        for (const Message& m : Drain())
            if (m.message >= lo && m.message <= hi) out.push_back(m);
        return out;
    }

    HeadlessBackend* hb = nullptr;
    WindowHandle win = 0;
};

TEST_F(WindowTest, ClientAreaSitsInsideTheFrame) {
    EXPECT_EQ(GetAppClientRect(win), (IntRect{0, 0, 200, 100}));
    const IntRect outer =
        AdjustOuterRect({0, 0, 800, 600}, WS_POPUP | WS_BORDER | WS_DLGFRAME | WS_SYSMENU, false);
    // The frame takes 3 pixels on each side and the caption 20: 800 + 3 + 3 = 806 and 600 + 3 + 20
    // + 3 = 626. The client origin therefore lies 3 right of and 23 below the outer corner.
    EXPECT_EQ(outer.Width(), 806);
    EXPECT_EQ(outer.Height(), 626);
    EXPECT_EQ(ClientToScreen(win, {0, 0}), (IntPoint{103, 123}));
    EXPECT_EQ(hb->Window(win)->spec.client, (IntRect{103, 123, 303, 223}));
}

TEST_F(WindowTest, PointerCoordinatesAreSignedAndMovesCoalesce) {
    hb->MovePointer(win, 5, 6);
    hb->MovePointer(win, 7, 8);
    hb->MovePointer(win, 9, 10);
    auto moves = Only(WM_MOUSEMOVE, WM_MOUSEMOVE);
    // Three moves waiting together become one message that carries the last position.
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(SignedLowWord(moves[0].lParam), 9);
    EXPECT_EQ(SignedHighWord(moves[0].lParam), 10);

    // Outside the window without capture nothing moves; with capture a drag above and left of the
    // window reads negative, not 65535-ish.
    hb->Press(win, 0, 9, 10);
    hb->MovePointer(win, -3, -40);
    auto msgs = Drain();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(msgs[0].wParam & MK_LBUTTON, MK_LBUTTON);
    // The same move is repeated under capture, so capture alone accounts for its delivery this
    // time.
    SetCapture(win);
    hb->MovePointer(win, -3, -40);
    moves = Only(WM_MOUSEMOVE, WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(SignedLowWord(moves[0].lParam), -3);
    EXPECT_EQ(SignedHighWord(moves[0].lParam), -40);
    EXPECT_EQ(HighWord(moves[0].lParam), 65496);  // what an unsigned read would have given
}

TEST_F(WindowTest, PointerOutsideWithoutCaptureIsNotDelivered) {
    hb->MovePointer(win, 10, 10);
    // Drained before tracking starts, so the pointer is already known to be inside and the first
    // move cannot be mistaken for an answer.
    Drain();
    TrackMouse(win, TME_LEAVE, 0);
    // The client area is 200 wide, so x = 300 is outside: the move itself is withheld and only the
    // requested leave message comes.
    hb->MovePointer(win, 300, 10);
    auto msgs = Drain();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].message, WM_MOUSELEAVE);
}

// A window made or shown under a still pointer, as a change of screen mode makes the program's
// window anew, is told where the pointer stands in it; one beside the pointer is told nothing.
TEST_F(WindowTest, AWindowThatAppearsUnderTheStillPointerGetsItsPlace) {
    hb->MovePointer(win, 50, 40);  // the screen's 153,163
    Drain();
    struct Case {
        const char* how;
        uint32_t style;
        IntRect at;  // outer, as the window is made; shown afterwards when not visible
        IntPoint moved;
        bool told;
    };
    // The pointer's 153,163 lies within the first rectangle, and within the second once its corner
    // is moved to 120,130; the third begins at 200,200, right of and below it. The rectangles give
    // edges, not sizes, so the third is 200 by 100.
    const Case cases[] = {
        {"made visible over it", WS_POPUP | WS_VISIBLE, {0, 0, 400, 300}, {}, true},
        {"made hidden, moved under it and shown", WS_POPUP, {0, 0, 400, 300}, {120, 130}, true},
        {"made visible beside it", WS_POPUP | WS_VISIBLE, {200, 200, 400, 300}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const WindowHandle w =
            CreateAppWindow("Plain", "w", c.style, 0, c.at.left, c.at.top, c.at.Width(), c.at.Height());
        ASSERT_NE(w, 0u);
        if (!(c.style & WS_VISIBLE)) {
            MoveAppWindow(w, c.moved.x, c.moved.y, c.at.Width(), c.at.Height(), false);
            ShowAppWindow(w, SW_SHOWNORMAL);
        }
        std::vector<Message> moves;
        // The fixture's own window is still open and may have messages too, so only those of the
        // new window count.
        for (const Message& m : Only(WM_MOUSEMOVE, WM_MOUSEMOVE))
            if (m.window == w) moves.push_back(m);
        if (!c.told) {
            EXPECT_TRUE(moves.empty());
        } else {
            ASSERT_EQ(moves.size(), 1u);
            // The expected place is worked out from the window's present origin, so the hidden
            // case passes only if the position after the move is used, not the one it was made
            // with.
            const IntPoint origin = ClientToScreen(w, {0, 0});
            EXPECT_EQ(SignedLowWord(moves[0].lParam), 153 - origin.x);
            EXPECT_EQ(SignedHighWord(moves[0].lParam), 163 - origin.y);
        }
        DestroyAppWindow(w);
    }
}

TEST_F(WindowTest, DoubleClicksNeedTheClassStyle) {
    hb->Press(win, 0, 1, 1, 1);
    hb->Release(win, 0, 1, 1);
    hb->Press(win, 0, 1, 1, 2);
    hb->Release(win, 0, 1, 1);
    // The last argument is the click count. No first right press came before, yet a count of 2
    // gives a double click: the count the backend reports decides, not the messages that went
    // before.
    hb->Press(win, 1, 1, 1, 2);
    // This range holds the button messages alone; WM_MOUSEMOVE lies just below it and
    // WM_MOUSEWHEEL just above.
    auto got = Only(WM_LBUTTONDOWN, WM_MBUTTONDBLCLK);
    std::vector<uint32_t> ids;
    for (auto& m : got) ids.push_back(m.message);
    EXPECT_EQ(ids, (std::vector<uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                          WM_RBUTTONDBLCLK}));
    hb->Release(win, 1, 1, 1);
    Drain();

    const WindowHandle plain = CreateAppWindow("Plain", "p", WS_POPUP | WS_VISIBLE, 0, 400, 0, 50, 50);
    Drain();
    // The count is 2 again, but without CS_DBLCLKS the press arrives as an ordinary button down.
    hb->Press(plain, 0, 1, 1, 2);
    got = Only(WM_LBUTTONDOWN, WM_MBUTTONDBLCLK);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_LBUTTONDOWN);
}

TEST_F(WindowTest, WheelCarriesSignedNotchesInTheHighWord) {
    hb->Wheel(win, -2, 5, 5);
    hb->Wheel(win, 1, 5, 5);
    auto got = Only(WM_MOUSEWHEEL, WM_MOUSEWHEEL);
    ASSERT_EQ(got.size(), 2u);
    // One notch is 120, so -2 notches give -240. Unlike moves, the two wheel events stay separate
    // messages.
    EXPECT_EQ(WheelDelta(got[0].wParam), -240);
    EXPECT_EQ(WheelDelta(got[1].wParam), 120);
    // Client x 5 plus the client origin's 103.
    EXPECT_EQ(SignedLowWord(got[0].lParam), 108);  // screen coordinates
}

struct KeyCase {
    const char* name;
    std::vector<std::pair<int, bool>> keys;  // key, down
    // Message and wParam, in the exact order they must come.
    std::vector<std::pair<uint32_t, uint32_t>> expected;
};

TEST_F(WindowTest, KeysGiveTheirMessagesAndCharacters) {
    const std::vector<KeyCase> cases = {
        {"plain letter gives no character without text",
         {{'A', true}, {'A', false}},
         {{WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}}},
        {"Ctrl+C is 3",
         {{VK_CONTROL, true}, {'C', true}, {'C', false}, {VK_CONTROL, false}},
         {{WM_KEYDOWN, VK_CONTROL},
          {WM_KEYDOWN, 'C'},
          {WM_CHAR, 3},
          {WM_KEYUP, 'C'},
          {WM_KEYUP, VK_CONTROL}}},
        {"control keys",
         {{VK_BACK, true}, {VK_TAB, true}, {VK_RETURN, true}, {VK_ESCAPE, true}},
         {{WM_KEYDOWN, VK_BACK},
          {WM_CHAR, 8},
          {WM_KEYDOWN, VK_TAB},
          {WM_CHAR, 9},
          {WM_KEYDOWN, VK_RETURN},
          {WM_CHAR, 13},
          {WM_KEYDOWN, VK_ESCAPE},
          {WM_CHAR, 27}}},
        {"Alt combinations are system keys",
         {{VK_MENU, true}, {'X', true}, {'X', false}, {VK_MENU, false}},
         {{WM_SYSKEYDOWN, VK_MENU},
          {WM_SYSKEYDOWN, 'X'},
          {WM_SYSCHAR, 'x'},
          {WM_SYSKEYUP, 'X'},
          {WM_SYSKEYUP, VK_MENU}}},
        {"F10 alone is a system key",
         {{VK_F10, true}, {VK_F10, false}},
         {{WM_SYSKEYDOWN, VK_F10}, {WM_SYSKEYUP, VK_F10}}},
    };
    // The cases share one window and its key state, so a case that presses Ctrl or Alt must also
    // release it, or the next would start with it held.
    for (const KeyCase& c : cases) {
        // A case's keys are all fed before anything is drained. Ctrl+C must still give its
        // character although Ctrl is up again by then, so the modifiers count as they stood at
        // each key. The code is the letter's place in the alphabet: 'C' is 67, less 64 is 3.
        for (auto [k, down] : c.keys) {
            if (down)
                hb->KeyDown(win, k);
            else
                hb->KeyUp(win, k);
        }
        std::vector<std::pair<uint32_t, uint32_t>> got;
        for (const Message& m : Drain())
            if (m.message >= WM_KEYDOWN && m.message <= WM_SYSCHAR) got.push_back({m.message, m.wParam});
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_F(WindowTest, KeyParameterBitsAndTextAsWindows1251) {
    hb->KeyDown(win, 'Q');
    hb->KeyDown(win, 'Q', true);
    hb->KeyDown(win, VK_MENU);
    hb->KeyDown(win, 'Q');
    // The four are Q, its repeat, Alt itself and Q under Alt. The WM_SYSCHAR that Alt+Q brings
    // lies above this range and does not disturb the count.
    auto got = Only(WM_KEYDOWN, WM_SYSKEYDOWN);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].lParam & kKeyRepeatBit, 0);
    EXPECT_NE(got[1].lParam & kKeyRepeatBit, 0);
    EXPECT_EQ(got[1].lParam & kKeyAltDownBit, 0);
    EXPECT_NE(got[3].lParam & kKeyAltDownBit, 0);
    hb->KeyUp(win, 'Q');
    hb->KeyUp(win, VK_MENU);
    Drain();

    hb->Type(win, "a\xD0\x96\xE2\x82\xAC\xE4\xB8\xAD\x01");  // a, Cyrillic Zhe, euro, a CJK sign, a control
    got = Only(WM_CHAR, WM_CHAR);
    std::vector<uint32_t> chars;
    for (auto& m : got) chars.push_back(m.wParam);
    // Text goes in as UTF-8 and comes out as one Windows-1251 byte per character: Zhe is 0xC6 and
    // the euro 0x88. The trailing control character gives no message either, since control codes
    // come from the key presses.
    EXPECT_EQ(chars, (std::vector<uint32_t>{'a', 0xC6, 0x88}));  // the CJK sign has no form: no character
}

TEST_F(WindowTest, AltF4BecomesCloseAndCloseNeverDestroys) {
    hb->KeyDown(win, VK_MENU);
    hb->KeyDown(win, VK_F4);
    Drain();
    std::vector<uint32_t> seen;
    for (auto& m : g_log) seen.push_back(m.message);
    // The procedure saw the key, then the close command and the close message sent from it.
    EXPECT_NE(std::find(seen.begin(), seen.end(), WM_SYSCOMMAND), seen.end());
    // Looked for in the log, not in Drain's result, because a message sent directly to the
    // procedure never passes through the queue.
    EXPECT_NE(std::find(seen.begin(), seen.end(), WM_CLOSE), seen.end());
    // The default procedure here leaves the window alive on WM_CLOSE, unlike the one in Windows;
    // destroying it is left to the program.
    EXPECT_TRUE(IsAppWindow(win));

    hb->Signal(win, NativeEvent::Kind::CloseRequest);
    Drain();
    EXPECT_EQ(std::count_if(g_log.begin(), g_log.end(), [](auto& m) { return m.message == WM_CLOSE; }), 1);
    EXPECT_TRUE(IsAppWindow(win));
}

TEST_F(WindowTest, TimerComesWhenDueAndNeverPilesUp) {
    SetWindowTimer(win, 100, 10);
    EXPECT_TRUE(Only(WM_TIMER, WM_TIMER).empty());
    hb->Clock().AdvanceMs(10);
    auto got = Only(WM_TIMER, WM_TIMER);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wParam, 100u);
    // A long stall still gives one timer message.
    hb->Clock().AdvanceMs(500);
    // The stall covers 50 intervals of 10 ms. Drain looks until the queue is empty, so a single
    // message also shows that taking it puts the next due time after the present.
    EXPECT_EQ(Only(WM_TIMER, WM_TIMER).size(), 1u);
    KillWindowTimer(win, 100);
    hb->Clock().AdvanceMs(500);
    EXPECT_TRUE(Only(WM_TIMER, WM_TIMER).empty());
}

TEST_F(WindowTest, HoverAfterRestingAndLeaveOnExit) {
    hb->MovePointer(win, 20, 20);
    Drain();
    TrackMouse(win, TME_HOVER | TME_LEAVE, HOVER_DEFAULT);
    // The default hover time is 400 ms: nothing at 399, the message at the next millisecond.
    hb->Clock().AdvanceMs(399);
    EXPECT_TRUE(Only(WM_MOUSEHOVER, WM_MOUSELEAVE).empty());
    hb->Clock().AdvanceMs(1);
    auto got = Only(WM_MOUSEHOVER, WM_MOUSELEAVE);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_MOUSEHOVER);
    EXPECT_EQ(got[0].lParam, MakeLParam(20, 20));
    hb->Clock().AdvanceMs(1000);
    EXPECT_TRUE(Only(WM_MOUSEHOVER, WM_MOUSELEAVE).empty());  // answered once
    // The hover request was used up by its answer, but the leave request made in the same call
    // still stands.
    hb->Signal(win, NativeEvent::Kind::PointerLeft);
    got = Only(WM_MOUSEHOVER, WM_MOUSELEAVE);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_MOUSELEAVE);
}

TEST_F(WindowTest, ProceduresChainAndUserDataStays) {
    // Static because the replacement procedure must be a plain function pointer, and a lambda
    // converts to one only when it captures nothing.
    static WindowProcFn previous = nullptr;
    static int wrapped = 0;
    wrapped = 0;
    previous =
        SetWindowProcedure(win, [](WindowHandle w, uint32_t m, uint32_t wp, int32_t lp) -> MessageResult {
            ++wrapped;
            return CallWindowProcedure(previous, w, m, wp, lp);
        });
    EXPECT_EQ(previous, &Recorder);
    int data = 0;
    SetWindowUserData(win, &data);
    PostWindowMessage(win, WM_USER + 1, 7, -9);
    Drain();
    EXPECT_EQ(wrapped, 1);
    // Recorder logged the message too, so the wrapper really passed it down the chain, with the
    // negative lParam intact.
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0].lParam, -9);
    EXPECT_EQ(GetWindowUserData(win), &data);
}

TEST_F(WindowTest, BroadcastReachesEveryWindowAndDestroyDropsQueued) {
    const WindowHandle hidden = CreateAppWindow("Plain", "", 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(NativeWindowObject(hidden), nullptr);  // the invisible window has no native window
    const uint32_t notify = RegisterWindowMessageName("NotifyProduct");
    // Registered names get numbers from 0xC000 up, clear of the WM_USER range, and the same name
    // gives the same number again.
    EXPECT_GE(notify, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageName("NotifyProduct"), notify);
    PostWindowMessage(HWND_BROADCAST, notify, 0, 0);
    auto got = Only(notify, notify);
    // One copy for the fixture's window and one for the hidden window, which is reached although
    // it has no native window.
    EXPECT_EQ(got.size(), 2u);
    PostWindowMessage(hidden, WM_USER, 0, 0);
    DestroyAppWindow(hidden);
    got = Drain();
    EXPECT_TRUE(std::none_of(got.begin(), got.end(), [](auto& m) { return m.message == WM_USER; }));
}

TEST_F(WindowTest, FocusMinimiseAndMoveGiveTheirMessages) {
    hb->Signal(win, NativeEvent::Kind::FocusLost);
    hb->Signal(win, NativeEvent::Kind::Minimized);
    // A repeated minimise changes nothing, so only one WM_SIZE is expected for the two.
    hb->Signal(win, NativeEvent::Kind::Minimized);
    hb->Signal(win, NativeEvent::Kind::Restored);
    hb->Signal(win, NativeEvent::Kind::FocusGained);
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (auto& m : Drain())
        if (m.message != WM_PAINT) got.push_back({m.message, m.wParam});
    EXPECT_EQ(
        got,
        (std::vector<std::pair<uint32_t, uint32_t>>{
            {WM_ACTIVATEAPP, 0}, {WM_SIZE, SIZE_MINIMIZED}, {WM_SIZE, SIZE_RESTORED}, {WM_ACTIVATEAPP, 1}}));
    MoveAppWindow(win, 50, 60, GetAppWindowRect(win).Width(), GetAppWindowRect(win).Height(), false);
    auto moves = Only(WM_MOVE, WM_MOVE);
    ASSERT_EQ(moves.size(), 1u);
    // WM_MOVE carries the client origin, 50 + 3 and 60 + 23, whereas the placement below keeps the
    // outer edge, 50.
    EXPECT_EQ(moves[0].lParam, MakeLParam(53, 83));
    EXPECT_EQ(GetAppWindowPlacement(win).normal.left, 50);
}

TEST_F(WindowTest, CursorsAndClipboard) {
    uint8_t andPlane[32 * 4];
    uint8_t xorPlane[32 * 4];
    // A set AND bit with a clear XOR bit leaves the screen as it is, so the cursor starts fully
    // transparent. Each row is 32 bits, 4 bytes, with the leftmost pixel in the top bit: 0x3F
    // clears the bits of pixels 0 and 1, and 0x40 sets pixel 1 only.
    std::fill(std::begin(andPlane), std::end(andPlane), 0xFF);
    std::fill(std::begin(xorPlane), std::end(xorPlane), 0x00);
    andPlane[0] = 0x3F;  // pixels 0, 1 of row 0 opaque
    xorPlane[0] = 0x40;  // pixel 1 white
    const CursorHandle hand = CreateMonochromeCursor(11, 4, 32, 32, andPlane, xorPlane);
    ASSERT_NE(hand, 0u);
    SetCursor(hand);
    const auto* shown = hb->ShownCursor();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->hotX, 11);
    EXPECT_EQ(shown->argb[0], 0xFF000000u);
    EXPECT_EQ(shown->argb[1], 0xFFFFFFFFu);
    EXPECT_EQ(shown->argb[2], 0u);
    const CursorHandle ibeam = LoadSystemCursor(IDC_IBEAM);
    // Loading the same system cursor twice gives the same handle.
    EXPECT_EQ(LoadSystemCursor(IDC_IBEAM), ibeam);
    SetCursor(ibeam);
    EXPECT_EQ(hb->ShownCursor()->systemId, IDC_IBEAM);
    EXPECT_EQ(SystemCursorId(GetCurrentCursor()), IDC_IBEAM);
    SetCursor(0);
    EXPECT_FALSE(hb->CursorVisible());
    // Destroyed only after another cursor has replaced it, so it is not the current one at that
    // moment.
    DestroyCursorHandle(hand);

    ASSERT_TRUE(SetClipboardText("\xCF\xF0\xE8"));  // Windows-1251 inside
    // The backend holds UTF-8, two bytes for each of these Cyrillic letters; reading back through
    // the window layer returns the original single bytes.
    EXPECT_EQ(hb->GetClipboard(), "\xD0\x9F\xD1\x80\xD0\xB8");
    EXPECT_EQ(GetClipboardText(), "\xCF\xF0\xE8");
}

TEST_F(WindowTest, WorkAreaAndFullScreenMetrics) {
    hb->SetScreen({0, 0, 1280, 1024}, {0, 0, 1280, 994});
    EXPECT_EQ(GetSystemMetric(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetric(SM_CXFULLSCREEN), 1280);
    // The work area's height less the caption: 994 - 20 = 974. The width loses nothing to a frame.
    EXPECT_EQ(GetSystemMetric(SM_CYFULLSCREEN), 974);
    EXPECT_EQ(GetWorkArea().bottom, 994);
}

}  // namespace
