/*
 * Creates the main window, opens the display on it and turns window messages into application and
 * widget events. The window procedure answers some messages at once and queues input, size,
 * activation and close messages, which ProcessDeferredMessages later hands to one handler each.
 * Focus, mute and cursor state follow from those handlers. A refused display mode leads to the
 * other mode, and a failed 3-D start to 2-D, before the program gives up. In screen saver mode a
 * filter sees each message first and decides whether it ends the run.
 */
#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/app/PlinthAppBase.h"
#include "engine/graphics/D3DTester.h"
#include "engine/graphics/DDInterface.h"
#include "engine/util/Strings.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/system/clock.h"
#include "platform/system/debug.h"

namespace Plinth {

using namespace platform;

// Replaces any present window, opens the display on the new one and finishes the setup. It can be
// entered again from within itself, when OpenDisplayFailed switches modes, so callers must read
// the mode back afterwards.
void PlinthAppBase::CreateMainWindow() {
    // The cursor thread reads the handle meanwhile: it is only ever written whole.
    std::atomic_ref<WindowHandle> mainWindow(mMainWindow);
    if (mMainWindow) {
        // Detached first, so that messages sent during destruction find no application in
        // WindowProcedure and get the default handling.
        SetWindowUserData(mMainWindow, nullptr);
        const WindowHandle old = mMainWindow;
        // Cleared before the window is destroyed, so that the other thread does not read the
        // handle of a window already gone.
        mainWindow.store(0);
        DestroyAppWindow(old);
        mWidgetManager->SetTargetImage(nullptr);
    }

    // Demo playback runs in a window even when full screen is set, which is why mWindowIsWindowed
    // is kept apart from mWindowed.
    if (mDemo->mPlaying || mWindowed) {
        const uint32_t style =
            WS_POPUP | WS_BORDER | WS_DLGFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
        // Widens the picture size by the frame and caption, so that the client area comes out as
        // mWidth by mHeight.
        const IntRect outer = AdjustOuterRect({0, 0, mWidth, mHeight}, style, false);
        const int ow = outer.Width();
        const int oh = outer.Height();
        const IntRect work = GetWorkArea();
        // A preferred x of -1 means that no position is known. Otherwise the window is kept 4
        // pixels inside the work area: with a right edge at 1920, a width of 806 and a preferred x
        // of 1500, it would end at 2306, so x becomes 1110. The right and bottom limits come last
        // and win if the window is too big.
        if (mPreferredX != -1) {
            int x = std::max(mPreferredX, work.left + 4);
            int y = std::max(mPreferredY, work.top + 4);
            if (x + ow >= work.right - 4) x = work.right - 4 - ow;
            if (y + oh >= work.bottom - 4) y = work.bottom - 4 - oh;
            mainWindow.store(CreateAppWindow("MainWindow", mTitle, style, 0, x, y, ow, oh));
        } else {
            mainWindow.store(CreateAppWindow("MainWindow", mTitle, style, 0, 64, 64, ow, oh));
            const int x = work.left + (work.Width() - ow) / 2;
            // Sits somewhat above the middle: with 400 spare pixels of height the top lies 152
            // below the work area's top.
            const int y = work.top + static_cast<int>(std::trunc(0.382 * (work.Height() - oh)));
            MoveAppWindow(mMainWindow, x, y, ow, oh, false);
        }
        mWindowIsWindowed = true;
    } else {
        mainWindow.store(CreateAppWindow("MainWindow", mTitle, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST, 0, 0,
                                         mWidth, mHeight));
        mWindowIsWindowed = false;
    }
    if (!mMainWindow) {
        // No window system (no display to connect to): nothing could ever be shown.
        ShowFatalError("Failed to create the main window.");
        ExitWithCode(1);
    }
    // Attached only now, so messages sent while the window was being created got the default
    // handling.
    SetWindowUserData(mMainWindow, this);

    // The display object outlives its windows, so the stored 3-D choice is read only when the
    // object is first made.
    if (!mDDInterface) {
        mDDInterface.reset(NewDisplayInterface());
        uint32_t is3D = 0;
        if (ReadSettingDword("Is3D", is3D)) {
            // A stored choice turns a test the game asked for into one asked for by the settings.
            // A stored nonzero value asks for the test even if the game did not.
            if (m3DTestRequestedByGame) {
                m3DTestRequestedByGame = false;
                m3DTestRequestedBySettings = true;
            }
            if (is3D != 0) m3DTestRequestedBySettings = true;
            mDDInterface->mIs3D = is3D != 0;
        }
    }

    OnDisplayReopening();
    FreeAllImageDisplayCaches();
    // Noted before Open, which may create the tester; comparing the two moments shows whether this
    // opening ran a new test.
    const bool testedBefore = mDDInterface->mD3DTester != nullptr;
    const int result = mDDInterface->Open(mMainWindow, mWindowIsWindowed);
    ApplyRefreshRate();
    // A fresh verdict replaces the stored choice.
    if (!testedBefore && mDDInterface->mD3DTester) EraseSetting("Is3D");

    if (result != DDInterface::RESULT_OK) {
        // The failure path switches renderer or mode and does the setup that goes with it, so
        // FinishMainWindow must not follow here.
        OpenDisplayFailed(result);
        return;
    }
    FinishMainWindow();
}

// Picks the next thing to try after a refused opening: the other screen mode when the mode was at
// fault, otherwise 2-D. The two unavailable flags record what has been refused, so the modes
// cannot hand the failure back and forth without end.
void PlinthAppBase::OpenDisplayFailed(int result) {
    if (mWindowed && result == DDInterface::RESULT_INVALID_COLORDEPTH) {
        if (mFullScreenUnavailable) {
            ShowFatalError("Please set your desktop color depth to 16 bit.");
            ExitWithCode(1);
        }
        // Set before the switch: ChangeScreenMode then refuses windowed mode, and a full-screen
        // failure on the way finds no mode left.
        mWindowedUnavailable = true;
        SetWindowed(false);
        return;
    }
    if (!mWindowed &&
        (result == DDInterface::RESULT_EXCLUSIVE_FAIL || result == DDInterface::RESULT_DISPCHANGE_FAIL)) {
        // With the window refused as well there is no mode left: running on would use a display that
        // never opened.
        if (mWindowedUnavailable) {
            ShowFatalError("Please set your desktop color depth to 16 bit.");
            ExitWithCode(1);
        }
        mFullScreenUnavailable = true;
        // Enters CreateMainWindow again with the window as the mode; the flag above is already set
        // in case that fails too.
        SetWindowed(true);
        FinishMainWindow();
        return;
    }
    if (result == DDInterface::RESULT_3D_FAIL) {
        SwitchRenderer(false, true);
        return;
    }
    // For other errors 2-D is still worth a try if 3-D was on. If 2-D itself failed, nothing is
    // left to fall back on.
    if (!Is3DActive()) {
        ShowFatalError("Failed to initialize DirectDraw: " + DDInterface::ResultName(result) + " " +
                       mDDInterface->mLastError);
        ExitWithCode(1);
    }
    SwitchRenderer(false, true);
}

void PlinthAppBase::FinishMainWindow() {
    // A newly made window is not minimized, so the old state is undone together with the automatic
    // mute that ApplyMinimizedState added for it.
    if (mMinimized) {
        mMinimized = false;
        if (mMuteWhenInactive) RestoreAudio(true);
        UpdateFocusState();
    }
    ApplyAllImageOptions();
    // CreateMainWindow took the old target away, so the widgets need the new screen image and a
    // full redraw.
    mWidgetManager->SetTargetImage(mDDInterface->ScreenImage());
    mWidgetManager->SetAllDirty();
    // The timer belongs to the window, so each new window needs its own.
    SetWindowTimer(mMainWindow, kFrameTimerId, static_cast<uint32_t>(mFrameTime));
    UpdateScreenSaverInhibit();
}

void PlinthAppBase::UpdateScreenSaverInhibit() {
    // No screen saver or power saving while loading or in full screen.
    InhibitScreenSaver(!mScreenSaverMode && (!mLoadingFinished || !mWindowIsWindowed));
}

// Messages that need an immediate answer are handled here, the rest of the application's input
// goes to QueueWindowMessage. The screen saver filter finds the application through Current(),
// since a window being created has no user data yet.
MessageResult PlinthAppBase::WindowProcedure(WindowHandle window, uint32_t message, uint32_t wParam,
                                             int32_t lParam) {
    PlinthAppBase* current = Current();
    if (current && current->mScreenSaverMode) {
        MessageResult result = 0;
        if (current->ScreenSaverMessageFilter(window, message, wParam, lParam, &result)) return result;
    }
    auto* app = static_cast<PlinthAppBase*>(GetWindowUserData(window));
    if (!app) return DefWindowProcedure(window, message, wParam, lParam);

    switch (message) {
        case WM_DESTROY:
            if (IsDebuggerAttached()) DebugOutput(FormatText("DESTROYED HWND: %u\r\n", window));
            return DefWindowProcedure(window, message, wParam, lParam);
        case WM_PAINT:
            if (app->mInitialized && !app->mHidden) {
                if (app->mLoopRunning) app->RepaintWindow(0);
                DefWindowProcedure(window, message, wParam, lParam);
                return 0;
            }
            return DefWindowProcedure(window, message, wParam, lParam);
        case WM_ENDSESSION:
            app->RequestShutdown();
            return DefWindowProcedure(window, message, wParam, lParam);
        case WM_SETCURSOR:
            if (!app->mHidden) app->ApplyCursor();
            // Reports the cursor as set, so that the default handling does not put the class
            // cursor back.
            return 1;
        // Claims the background is erased, so the system does not fill it before the picture is
        // drawn.
        case WM_ERASEBKGND: return 1;
        case WM_NCLBUTTONDOWN: {
            // The system's move loop may hold the thread for long: that time is not caught up.
            const MessageResult r = DefWindowProcedure(window, message, wParam, lParam);
            app->mTimeOwed = 0;
            app->mLastSample = TickCount();
            return r;
        }
        case WM_SYSCHAR:
            // An Alt shortcut the application knows is swallowed here, because the default
            // handling would look for a menu and beep.
            if (app->IsAltShortcutKey(static_cast<int>(wParam))) return 0;
            return DefWindowProcedure(window, message, wParam, lParam);
        case WM_SYSCOMMAND:
            // The system uses the low four bits of this parameter for itself, so they are masked
            // off before comparing: 0xF012 becomes 0xF010.
            if ((wParam & 0xFFF0u) == SC_MONITORPOWER) {
                // Noted even when the request is refused below; the screen saver filter uses the
                // time to disregard the activation changes that come with it.
                app->mScreenSaver.monitorPowerTick = TickCount();
                app->mScreenSaver.monitorPowerSeen = true;
                if (app->mAllowMonitorPowerOff && app->mLoadingFinished)
                    return DefWindowProcedure(window, message, wParam, lParam);
                return 0;
            }
            if ((wParam & 0xFFF0u) == SC_SCREENSAVE) {
                if (app->mLoadingFinished && app->mWindowIsWindowed)
                    return DefWindowProcedure(window, message, wParam, lParam);
                return 0;
            }
            return DefWindowProcedure(window, message, wParam, lParam);
        case WM_ACTIVATEAPP:
            // Changed on arrival, ahead of the queue, while the focus work waits for
            // OnDeferredActivation. Playback disregards the live activation.
            if (!app->mDemo->mPlaying && window == app->mMainWindow) app->mActive = wParam != 0;
            return app->QueueWindowMessage(window, message, wParam, lParam);
        case WM_MOVE:
        case WM_SIZE:
        case WM_CLOSE:
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_TIMER:
        case WM_MOUSEWHEEL: return app->QueueWindowMessage(window, message, wParam, lParam);
        default:
            if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK)
                return app->QueueWindowMessage(window, message, wParam, lParam);
            // Zero means that no such message was set up. When it arrives, the window is restored
            // if minimized and brought to the front.
            if (app->mNotifyMessage != 0 && message == app->mNotifyMessage) {
                if (app->mMainWindow) {
                    if (GetWindowShowState(app->mMainWindow) == SW_SHOWMINIMIZED)
                        ShowAppWindow(app->mMainWindow, SW_RESTORE);
                    SetForegroundAppWindow(app->mMainWindow);
                }
                return 0;
            }
            return DefWindowProcedure(window, message, wParam, lParam);
    }
}

// Notes the Ctrl and Alt state, appends the message for ProcessDeferredMessages and then decides
// what the system gets to see. Returning 0 keeps the default handling away from it.
MessageResult PlinthAppBase::QueueWindowMessage(WindowHandle window, uint32_t message, uint32_t wParam,
                                                int32_t lParam) {
    // While a system box is open over full screen, nothing is queued or tracked, so its keys and
    // clicks do not act on the game.
    if (mSystemPopupOpen) return DefWindowProcedure(window, message, wParam, lParam);
    const bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const bool keyUp = message == WM_KEYUP || message == WM_SYSKEYUP;
    if (keyDown || keyUp) {
        if (wParam == VK_CONTROL) mCtrlDown = keyDown;
        if (wParam == VK_MENU) mAltDown = keyDown;
        // The raw hook runs before queueing; a key it accepts never reaches the widgets.
        if (keyDown && OnRawKeyDown(static_cast<int>(wParam), mCtrlDown, mAltDown)) return 0;
    }
    // Live keys steer the playback from here, because ProcessDeferredMessages drops live input
    // while a demo plays.
    if (mDemo->mPlaying) {
        if (message == WM_CHAR) SteerDemoPlayback(static_cast<int>(wParam));
        if (message == WM_KEYDOWN) OnDebugKey(static_cast<int>(wParam));
    }

    bool appended = false;
    bool passOn = false;
    if (!mDeferredMessages.empty() && mDeferredMessages.back().message == WM_CLOSE) {
        // Nothing after a close.
    } else if (message == WM_TIMER && !mDeferredMessages.empty() &&
               mDeferredMessages.back().message == WM_TIMER) {
        passOn = true;  // at most one pending timer message
    } else {
        mDeferredMessages.push_back(QueuedMessage{window, message, wParam, lParam});
        appended = true;
    }
    if (passOn) return DefWindowProcedure(window, message, wParam, lParam);

    if (message == WM_SYSKEYDOWN) {
        if (wParam == VK_RETURN) {
            if (!mWindowedUnavailable && !mFullScreenUnavailable) {
                // Removes the key just queued while it is still the last entry, so the widgets do
                // not see the Enter. After a pending close nothing was appended, and popping would
                // lose the close.
                if (appended) mDeferredMessages.pop_back();
                SetWindowed(!mWindowed);
                // The old window went away with Alt and Enter still down, so their releases are
                // not waited for.
                ClearKeyState();
                return 0;
            }
            return 0;
        }
        // The default handling turns Alt+F4 into a close message, which then comes back through
        // this queue.
        if (wParam == VK_F4) return DefWindowProcedure(window, message, wParam, lParam);
        return 0;  // no system menu, no beep
    }
    if (message == WM_CLOSE) {
        OnCloseRequest();
        // The default handling would destroy the window at once. The queued close asks for the
        // shutdown instead, once the input before it has been handled.
        return 0;
    }
    return DefWindowProcedure(window, message, wParam, lParam);
}

// Handles the queue from the front, or just its first entry, and returns whether anything is left.
// During playback live messages are taken off without effect, except a close, which still ends the
// program.
bool PlinthAppBase::ProcessDeferredMessages(bool oneOnly) {
    while (!mDeferredMessages.empty()) {
        // Copied and removed before dispatch, since a handler may add messages or run this loop
        // again.
        const QueuedMessage m = mDeferredMessages.front();
        mDeferredMessages.pop_front();
        if (!mDemo->mPlaying) {
            // The input's record goes first: records its handler makes (a paste reading the
            // clipboard) follow it, and an input that shuts the program down is kept too.
            const bool mouseWasInWindow = mMouseInWindow;
            // Decided before the handler runs, because the handler itself may start the shutdown.
            const bool record = mDemo->mRecording && !mShuttingDown;
            if (record) RecordDeferredMessage(m);
            DispatchDeferred(m);
            // Recording may have ended inside the handler, so it is tested again before the
            // pointer's change is noted.
            if (record && mDemo->mRecording && mMouseInWindow != mouseWasInWindow)
                mDemo->RecordPointerPresence(mMouseInWindow);
        }
        if (m.message == WM_CLOSE && (m.window == mMainWindow || m.window == mInvisibleWindow)) {
            mDemo->mCloseSeen = true;
            RequestShutdown();
        }
        if (oneOnly) break;
    }
    return !mDeferredMessages.empty();
}

void PlinthAppBase::DispatchDeferred(const QueuedMessage& m) {
    switch (m.message) {
        case WM_MOVE: OnDeferredMove(m); return;
        case WM_SIZE: OnDeferredSize(m); return;
        case WM_ACTIVATEAPP: OnDeferredActivation(m); return;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: OnDeferredKeyDown(m); return;
        case WM_KEYUP:
        case WM_SYSKEYUP: OnDeferredKeyUp(m); return;
        case WM_CHAR: OnDeferredChar(m); return;
        case WM_TIMER: OnDeferredTimer(m); return;
        case WM_MOUSEWHEEL: OnDeferredWheel(m); return;
        default:
            if (m.message >= WM_MOUSEMOVE && m.message <= WM_MBUTTONDBLCLK) OnDeferredPointer(m);
            return;
    }
}

// Reads the position from the window's placement, not from the message, and only in the normal
// state; a minimized window thus leaves the remembered position alone.
void PlinthAppBase::OnDeferredMove(const QueuedMessage& m) {
    if (m.window != mMainWindow || !mWindowIsWindowed) return;
    const WindowPlacement p = GetAppWindowPlacement(mMainWindow);
    if (p.showCommand == SW_SHOW || p.showCommand == SW_SHOWNORMAL) {
        mPreferredX = p.normal.left;
        mPreferredY = p.normal.top;
    }
}

void PlinthAppBase::OnDeferredSize(const QueuedMessage& m) {
    const bool minimized = m.wParam == SIZE_MINIMIZED;
    // Acts only on a real change, so repeated size messages cannot add a second mute that nothing
    // would take back.
    if (m.window == mMainWindow && !mShuttingDown && minimized != mMinimized) ApplyMinimizedState(minimized);
}

void PlinthAppBase::OnDeferredActivation(const QueuedMessage& m) {
    if (m.window != mMainWindow || mHidden || mShuttingDown) return;
    UpdateFocusState();
    // A full-screen picture may have been covered or lost while inactive, so it is drawn again in
    // full.
    if (mActive && !mWindowIsWindowed) mWidgetManager->SetAllDirty();
    // Losing activation with a link pending is taken as the browser having come up.
    if (mLinkPending && !mActive) OnLinkOpenSucceeded(mLastLink);
}

void PlinthAppBase::OnDeferredKeyDown(const QueuedMessage& m) {
    // Uses the time of the last timer tick, not the clock, so idle time is only as fine as the
    // timer.
    mLastInputTime = mLastTimerTick;
    const int key = static_cast<int>(m.wParam);
    // Ctrl+Alt+D switches the debug keys. The same press then goes on below, under the new
    // setting.
    if (key == 'D' && mWidgetManager->mKeyDown[VK_CONTROL] && mWidgetManager->mKeyDown[VK_MENU])
        mDebugKeysEnabled = !mDebugKeysEnabled;
    // The widgets get the key unless debug keys are on and OnDebugKey has used it.
    if (!(mDebugKeysEnabled && OnDebugKey(key))) mWidgetManager->HandleKeyDown(key);
}

void PlinthAppBase::OnDeferredKeyUp(const QueuedMessage& m) {
    mLastInputTime = mLastTimerTick;
    mWidgetManager->HandleKeyUp(static_cast<int>(m.wParam));
}

void PlinthAppBase::OnDeferredChar(const QueuedMessage& m) {
    mLastInputTime = mLastTimerTick;
    mWidgetManager->HandleChar(static_cast<char>(m.wParam & 0xFF));
}

// The timer also notices the pointer leaving the picture, which sends no message of its own.
void PlinthAppBase::OnDeferredTimer(const QueuedMessage&) {
    if (mHidden || !mLoopRunning) return;
    const uint32_t now = TickCount();
    // More than half a second without a tick means the program was held up; LinkCheck then waits
    // before it trusts its own timing.
    if (now - mLastTimerTick > 500) mTimerGapTime = now;
    mLastTimerTick = now;
    LinkCheck(now);
    platform::IntPoint client;
    const bool inside = PointerInClient(client);
    if (inside != mMouseInWindow) {
        // Sent only on leaving. An entry seen here changes just the flag and the cursor, and the
        // next pointer message brings the position.
        if (!inside) mWidgetManager->HandlePointerExit(client.x, client.y);
        mMouseInWindow = inside;
        ApplyCursor();
    }
}

// Besides lying in the picture, the pointer must be over this very window, so another window on
// top counts as outside. The bounds are half open: a width of 800 accepts 0 to 799.
bool PlinthAppBase::PointerInClient(platform::IntPoint& client) const {
    platform::IntPoint screen;
    GetCursorScreenPos(screen);
    client = ScreenToClient(mMainWindow, screen);
    return PointerOverWindow(mMainWindow, screen) && client.x >= 0 && client.y >= 0 && client.x < mWidth &&
           client.y < mHeight;
}

void PlinthAppBase::OnDeferredPointer(const QueuedMessage& m) {
    if (mHidden) return;
    mLastInputTime = mLastTimerTick;
    // Signed, because a captured pointer can lie left of or above the window: a low word of 0xFFFF
    // is -1.
    const int x = SignedLowWord(static_cast<uint32_t>(m.lParam));
    const int y = SignedHighWord(static_cast<uint32_t>(m.lParam));
    // The move goes first, so that the widgets know what lies under the pointer before a press or
    // release arrives.
    mWidgetManager->HandlePointerMove(x, y);
    if (!mMouseInWindow) {
        mMouseInWindow = true;
        ApplyCursor();
    }
    OnDeferredButton(m.message, x, y);
}

// A press takes the capture; the release of the last button held lets it go.
void PlinthAppBase::OnDeferredButton(uint32_t message, int x, int y) {
    // Read before the release is passed on, so it still includes the button going up. Bits 1, 2
    // and 4 are left, right and middle: with left and right held it is 3, a left release leaves 2
    // and keeps the capture, and the right release then leaves 0 and frees it.
    const int held = mWidgetManager->HeldButtons();
    switch (message) {
        case WM_LBUTTONDOWN:
            SetCapture(mMainWindow);
            // The last argument names button and clicks together: 1 and 2 are left single and
            // double, -1 and -2 the same for right, and 3 is middle.
            mWidgetManager->HandlePointerDown(x, y, 1);
            break;
        case WM_LBUTTONDBLCLK:
            SetCapture(mMainWindow);
            mWidgetManager->HandlePointerDown(x, y, 2);
            break;
        case WM_RBUTTONDOWN:
            SetCapture(mMainWindow);
            mWidgetManager->HandlePointerDown(x, y, -1);
            break;
        case WM_RBUTTONDBLCLK:
            SetCapture(mMainWindow);
            mWidgetManager->HandlePointerDown(x, y, -2);
            break;
        case WM_MBUTTONDOWN:
            SetCapture(mMainWindow);
            mWidgetManager->HandlePointerDown(x, y, 3);
            break;
        case WM_LBUTTONUP:
            if ((held & ~1) == 0) ReleaseCapture();
            mWidgetManager->HandlePointerUp(x, y, 1);
            break;
        case WM_RBUTTONUP:
            if ((held & ~2) == 0) ReleaseCapture();
            mWidgetManager->HandlePointerUp(x, y, -1);
            break;
        case WM_MBUTTONUP:
            if ((held & ~4) == 0) ReleaseCapture();
            mWidgetManager->HandlePointerUp(x, y, 3);
            break;
        default: break;
    }
}

void PlinthAppBase::OnDeferredWheel(const QueuedMessage& m) {
    mWidgetManager->HandleWheel(WheelDelta(m.wParam) / kWheelDeltaPerNotch);
}

// Callers pass a changed state only. Minimizing a focused window mutes twice, here and through
// UpdateFocusState, and restoring it undoes both, which works because mutes are counted.
void PlinthAppBase::ApplyMinimizedState(bool minimized) {
    mMinimized = minimized;
    if (minimized) {
        if (mMuteWhenInactive) SilenceAudio(true);
    } else {
        if (mMuteWhenInactive) RestoreAudio(true);
        mWidgetManager->SetAllDirty();
    }
    UpdateFocusState();
}

// Focus means active and not minimized. Leaving early when nothing changed keeps each automatic
// mute paired with one restore and sends the widgets one notice per change.
void PlinthAppBase::UpdateFocusState() {
    const bool focus = mActive && !mMinimized;
    if (focus == mHasFocus) return;
    mHasFocus = focus;
    if (focus) {
        if (mMuteWhenInactive) RestoreAudio(true);
        mWidgetManager->OnWindowFocusGained();
        OnAppActivated();
    } else {
        if (mMuteWhenInactive) SilenceAudio(true);
        mWidgetManager->OnWindowFocusLost();
        OnAppDeactivated();
        // The release of a button held now may go to another window, so the capture and the held
        // buttons are given up here.
        ReleaseCapture();
        mWidgetManager->ReleaseHeldButtons();
    }
}

// Clears both records of held keys: the widgets' table, filled as the queue is handled, and the
// two flags kept as messages arrive.
void PlinthAppBase::ClearKeyState() {
    for (bool& k : mWidgetManager->mKeyDown) k = false;
    mCtrlDown = false;
    mAltDown = false;
}

namespace {
// Numbers 1, 2, 11 and 12 are dealt with in ApplyCursor before this is reached; other numbers
// without a shape here give the arrow.
int SystemCursorFor(int number) {
    switch (number) {
        case 3: return IDC_IBEAM;
        case 4: return IDC_NO;
        case 5: return IDC_SIZEALL;
        case 6: return IDC_SIZENESW;
        case 7: return IDC_SIZENS;
        case 8: return IDC_SIZENWSE;
        case 9: return IDC_SIZEWE;
        case 10: return IDC_WAIT;
        default: return IDC_ARROW;
    }
}
}  // namespace

// Keeps two pointers in step: the system cursor and the picture the display draws. Outside
// playback one gives way to the other, so that two are not seen at once. It can be called at any
// time and does nothing before the display exists.
void PlinthAppBase::ApplyCursor() {
    if (!mDDInterface) return;
    bool changed = false;
    if (mHidden || !mMouseInWindow) {
        SetCursor(LoadSystemCursor(IDC_ARROW));
        changed = mDDInterface->ChangeCursorImage(nullptr);
    } else {
        const int n = mCursorNumber;
        // An unknown number or one without a picture gives null, which leads to the system cursor
        // below.
        Image* picture = (n >= 0 && n < kCursorCount) ? mCursorImages[n] : nullptr;
        // Number 12 uses its picture even with custom cursors off, and playback uses whatever
        // picture is assigned.
        if (picture && (mDemo->mPlaying || mCustomCursors || n == 12)) {
            changed = mDDInterface->ChangeCursorImage(picture);
            if (mDemo->mPlaying) {
                // The recorded pointer is the software one; the live one shows where it may not act.
                platform::IntPoint screen;
                GetCursorScreenPos(screen);
                const platform::IntPoint c = ScreenToClient(mMainWindow, screen);
                const bool overClient = c.x >= 0 && c.y >= 0 && c.x < mWidth && c.y < mHeight;
                SetCursor(LoadSystemCursor(overClient ? IDC_NO : IDC_ARROW));
            } else {
                SetCursor(0);
            }
        } else {
            // The override wins over the number. Numbers 11 and 12 then hide the system cursor, 12
            // getting here only when it has no picture.
            if (mOverrideCursor)
                SetCursor(mOverrideCursor);
            else if (n == 11 || n == 12)
                SetCursor(0);
            else if (n == 1)
                SetCursor(mHandCursor);
            else if (n == 2)
                SetCursor(mOpenHandCursor);
            else
                SetCursor(LoadSystemCursor(SystemCursorFor(n)));
            changed = mDDInterface->ChangeCursorImage(nullptr);
        }
    }
    // Only ever set here, so a later call that changes nothing does not hide an earlier change.
    if (changed) mCursorChanged = true;
}

void PlinthAppBase::SelectCursor(int number) {
    mCursorNumber = number;
    ApplyCursor();
}

void PlinthAppBase::SetCustomCursorsOn(bool on) {
    mCustomCursors = on;
    ApplyCursor();
}

// Numbers out of range are ignored. The pointer is kept as given and the replaced picture is not
// freed here, so a picture must live as long as it is assigned.
void PlinthAppBase::AssignCursorPicture(int number, Image* image) {
    if (number < 0 || number >= kCursorCount) return;
    mCursorImages[number] = image;
    ApplyCursor();
}

// True means the message is fully answered through result; false lets it go on to the normal
// handling. A message that ends the screen saver also returns false, after a close has been
// posted.
bool PlinthAppBase::ScreenSaverMessageFilter(WindowHandle window, uint32_t message, uint32_t wParam,
                                             int32_t lParam, MessageResult* result) {
    ScreenSaverState& s = mScreenSaver;
    // Once closing, nothing is filtered, so the posted close gets through and is not posted twice.
    if (s.closing) return false;
    bool close = false;
    switch (message) {
        case WM_CREATE:
            if (!s.setUp) {
                s.setUp = true;
                GetCursorScreenPos(s.pointer);
            }
            return false;
        case WM_ACTIVATE:
        case WM_ACTIVATEAPP:
        case WM_NCACTIVATE:
            // Gaining activation is harmless; only losing it ends the screen saver.
            if (wParam != 0) return false;
            close = true;
            break;
        case WM_CLOSE:
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: close = true; break;
        case WM_SYSCOMMAND: {
            const uint32_t cmd = wParam & 0xFFF0u;
            if (cmd == SC_CLOSE || cmd == SC_NEXTWINDOW || cmd == SC_PREVWINDOW || cmd == SC_SCREENSAVE) {
                *result = 0;
                return true;
            }
            return false;
        }
        case WM_MOUSEMOVE: {
            const platform::IntPoint p{LowWord(static_cast<uint32_t>(lParam)),
                                       HighWord(static_cast<uint32_t>(lParam))};
            // Counts changes of position, whatever their length, since a message may arrive
            // without real movement. The first three are swallowed and the fourth closes.
            if (!(p == s.pointer)) {
                s.pointer = p;
                ++s.moves;
            }
            if (s.moves > 3) {
                close = true;
                break;
            }
            *result = 0;
            return true;
        }
        default: return false;
    }
    if (!close) return false;
    if (window != mMainWindow) return false;
    const bool activation = message == WM_ACTIVATE || message == WM_ACTIVATEAPP || message == WM_NCACTIVATE;
    // A change of monitor power brings activation, close and move messages of its own, so for one
    // second these do not end the screen saver. Keys and buttons still do.
    if (s.monitorPowerSeen && TickCount() - s.monitorPowerTick < 1000 &&
        (activation || message == WM_CLOSE || message == WM_MOUSEMOVE))
        return false;
    // No password check exists on this system.
    s.closing = true;
    // Posted, so the current message is finished first and the close arrives through the queue
    // like any other.
    PostWindowMessage(window, WM_CLOSE, 0, 0);
    return false;
}

void PlinthAppBase::UpdateIdleBlanking(uint32_t now) {
    if (mScreenSaverMode || !mWindowIsWindowed) return;
    // The settings are looked at again only after more than ten seconds, however often this is
    // called.
    if (now - mLastBlankSettingsCheck > 10000) {
        mLastBlankSettingsCheck = now;
        // The desktop blanks the screen itself here; the application does not mimic it.
        mSystemScreenSaverActive = false;
        mScreenSaverTimeoutMs = 0;
        mBlanked = false;
    }
    if (!mSystemScreenSaverActive) return;
    // The smaller of the two times keeps the unsigned difference from wrapping: with now at 1000
    // and input at 1200, idle is 0 and not a huge number.
    const uint32_t idle = now - std::min(mLastInputTime, now);
    if (mBlanked) {
        if (idle < mScreenSaverTimeoutMs) {
            mBlanked = false;
            mWidgetManager->SetAllDirty();
        }
    } else if (idle > mScreenSaverTimeoutMs) {
        mBlanked = true;
    }
}

// The 3-D tester belongs to the display; without one no test has passed.
bool PlinthAppBase::Is3DTestPassed() {
    // An empty failure reason is what counts as a pass.
    return mDDInterface && mDDInterface->mD3DTester && mDDInterface->mD3DTester->mFailureReason.empty();
}

}  // namespace Plinth
