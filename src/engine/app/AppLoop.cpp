/*
 * Runs the application: it starts the helper threads, turns the main loop until shutdown, then
 * cleans up and saves the settings. ApplicationStep moves mStepState through a cycle: 0 handles
 * messages and demo events, 1 runs an update or else draws or waits, 2 completes the update and
 * charges its time, and 3 leads back to 0. Elapsed time gathers in mTimeOwed and is paid off one
 * frame time per update, while a demo behind its target runs updates without that clock. The
 * cursor and loading threads run beside this and share flags, draw times and the display with the
 * main thread.
 */
#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/app/PlinthAppBase.h"
#include "engine/graphics/D3DRender.h"
#include "engine/graphics/DDInterface.h"
#include "engine/util/Strings.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/crash/crash_capture.h"
#include "platform/system/clock.h"
#include "platform/system/debug.h"
#include "platform/system/thread.h"

namespace Plinth {

using namespace platform;

namespace {

// A demo played ahead of its target still shows a frame this often.
constexpr uint32_t kFastForwardDrawIntervalMs = 1000;
// Updates allowed between two draws at speed 1; the cap grows with the speed.
constexpr double kUpdatesPerDrawAtSpeedOne = 10;
// Limits a single yield: a frame that worked 200 ms without sleeping would ask for 400 ms and gets
// 250.
constexpr int64_t kMaxLoadingYieldMs = 250;

}  // namespace

void PlinthAppBase::RunApplication() {
    if (mShuttingDown) return;
    if (!mCursorThreadRunning) {
        mCursorThreadRunning = true;
        // A cursor thread that has ended is still joinable, and assigning to a joinable
        // std::thread terminates the program.
        if (mCursorThread.joinable()) mCursorThread.join();
        mCursorThread = std::thread([this] {
            platform::crash::PrepareThread();
            CursorThreadBody();
        });
    }
    if (mAutoStartLoadingThread) StartLoadingThread();
    if (mMainWindow) {
        ShowAppWindow(mMainWindow, SW_SHOW);
        SetKeyboardFocus(mMainWindow);
    }
    const uint32_t start = TickCount();
    mLoopRunning = true;
    mLastInputTime = start;
    mLastTimerTick = start;

    RunMainLoop();
    // With the loop's steps returned, mStepDepth is back at its starting value, so this sweep also
    // takes widgets queued inside those steps.
    DeleteQueuedWidgets();
    mLoopRunning = false;
    // The loader must be done before OnBeforeExit and SaveSettings run.
    WaitForLoadingThread();

    const uint32_t elapsed = TickCount() - start;
    DebugOutput(FormatText("Seconds       = %g\r\n", elapsed * 0.001));
    DebugOutput(FormatText("Sleep Count   = %d\r\n", mSleepCount));
    DebugOutput(FormatText("Update Count  = %d\r\n", mUpdateCount));
    DebugOutput(FormatText("Draw Count    = %d\r\n", mDrawCount.load()));
    DebugOutput(FormatText("Draw Time     = %d\r\n", mDrawTime));
    DebugOutput(FormatText("Screen Blt    = %d\r\n", mPresentTime));
    if (mDrawTime + mPresentTime > 0)
        DebugOutput(
            FormatText("Avg FPS       = %d\r\n", mDrawCount.load() * 1000 / (mDrawTime + mPresentTime)));
    OnBeforeExit();
    SaveSettings();
}

bool PlinthAppBase::RunMainLoop() {
    while (!mShuttingDown) {
        // A request to leave ends only the current AdvanceOneUpdate; the loop goes on until
        // mShuttingDown is set.
        mLeaveStep = false;
        AdvanceOneUpdate();
    }
    return mShuttingDown;
}

// Repeats steps until one of them has raised mUpdateCount. It returns false only when mLeaveStep
// cuts it short.
bool PlinthAppBase::AdvanceOneUpdate() {
    for (;;) {
        bool updated = false;
        if (!ApplicationStep(&updated)) return false;
        if (updated) return true;
    }
}

// Performs one small piece of work and returns, so a full frame takes several calls. mStepMode 0
// is the normal timed run; mode 1 runs one update, paints and turns itself into mode 2, which
// merely sleeps one frame per cycle while messages are still handled.
bool PlinthAppBase::ApplicationStep(bool* updated) {
    if (updated) *updated = false;
    if (mCrashPark.load(std::memory_order_acquire) != 0) WaitWhileParkedForCrashReport();
    if (mLeaveStep) return false;
    if (mStepState == 3) mStepState = 0;
    // DeleteWidgetLater notes this depth. A step run from within a message handler has a higher
    // one, so its sweeps leave alone the widgets queued by the outer step.
    ++mStepDepth;
    if (mStepState == 0) {
        Message m;
        while (!mShuttingDown && PeekWindowMessage(m)) {
            TranslateWindowMessage(m);
            DispatchWindowMessage(m);
        }
        ReplayDemoEvents();
        // While this returns true the state stays 0, and the next step comes back here before any
        // update runs.
        if (!ProcessDeferredMessages(true)) mStepState = 1;
    } else if (mStepMode == 0) {
        const int before = mUpdateCount;
        ProcessTimedFrame(true);
        // The count is compared because a timed frame can run no update, one, or many when a demo
        // is fast-forwarded.
        if (updated) *updated = mUpdateCount != before;
    } else if (mStepMode == 2) {
        SleepMs(static_cast<uint32_t>(mFrameTime));
        mStepState = 3;
    } else if (mStepMode == 1) {
        mStepMode = 2;
        StepUpdate();
        StepFractionalUpdate(1.0f);
        PaintDirtyWidgets();
    }
    --mStepDepth;
    return true;
}

// Adds the time since the last sample to the debt, to at most 200 ms. After a stall of 3 seconds
// with 10 ms frames, about 20 updates are made up instead of 300. The first call, with mLastSample
// at 0, only starts the clock.
void PlinthAppBase::AccumulateElapsedTime() {
    const uint32_t now = TickCount();
    if (mLastSample != 0) mTimeOwed = std::min(mTimeOwed + static_cast<double>(now - mLastSample), 200.0);
    mLastSample = now;
}

// A false result means the frame ought to sleep but mayWait forbids it; the sweep of queued
// widgets is then skipped.
bool PlinthAppBase::ProcessTimedFrame(bool mayWait) {
    // The exchange takes the request and clears it in one step, so one set from another thread
    // during this call isn't lost.
    if (mCrossThreadShutdown.exchange(false)) RequestShutdown();
    if (FastForwardDemo()) return true;

    if (mDemo->mPaused || mSpeed <= 0) {
        DeleteQueuedWidgets();
        return true;
    }

    const uint32_t frameStart = TickCount();
    uint32_t slept = 0;
    AccumulateElapsedTime();
    // At speed 2 a 10 ms frame lasts 5 ms of real time. The return above keeps a speed of zero out
    // of this division.
    const double frameTime = mFrameTime / mSpeed;
    if (!StepTimedCycle(frameTime) && !DrawOrWait(frameTime, mayWait, slept)) return false;
    if (mLoadingPriorityRaised && !YieldToLoadingThread(frameStart, slept, mayWait)) return false;
    DeleteQueuedWidgets();
    return true;
}

// Returns true when it has painted and the frame is finished, false when the timed path should go
// on. The sound is muted once for the whole run, and not at all for a single step.
bool PlinthAppBase::FastForwardDemo() {
    if (!mDemo->mPlaying || (mUpdateCount >= mDemo->mTargetUpdate && !mDemo->mFastForward)) return false;
    if (!mMutedForFastForward && !mDemo->mSingleStep) {
        mMutedForFastForward = true;
        SilenceAudio(true);
    }
    if (!mFastPathTickTaken) {
        mFastPathTickTaken = true;
        mFastPathDrawTick = TickCount();
    }
    if (RunFastForwardUpdates()) return true;
    if (mUpdateCount >= mDemo->mTargetUpdate && !mDemo->mFastForward && mMutedForFastForward) {
        mMutedForFastForward = false;
        // Effects started while muted are stopped first, or their tails would be heard once the
        // audio is back.
        HaltAllSoundInstances();
        RestoreAudio(true);
    }
    return false;
}

bool PlinthAppBase::RunFastForwardUpdates() {
    while (mUpdateCount < mDemo->mTargetUpdate || mDemo->mFastForward) {
        // Resetting the clock in each round keeps the time spent here from being owed when normal
        // speed resumes.
        mLastSample = TickCount();
        mTimeOwed = 0;
        ReplayDemoEvents();
        const int before = mUpdateCount;
        if (StepUpdate()) {
            StepFractionalUpdate(1.0f);
            DeleteQueuedWidgets();
        }
        // StepUpdate can refuse, for instance when the loading state differs from the recording.
        // Without this way out the loop would spin forever.
        if (mUpdateCount == before) return false;
        if (TickCount() - mFastPathDrawTick >= kFastForwardDrawIntervalMs || mDemo->mSingleStep) {
            mDemo->mSingleStep = false;
            mFastPathDrawTick = TickCount();
            PaintDirtyWidgets();
            return true;
        }
    }
    return false;
}

bool PlinthAppBase::StepTimedCycle(double frameTime) {
    if (mStepState == 1) {
        ++mUpdatesSinceDraw;
        // The counter rises before the test, so a cap of 10 lets nine rounds update and the tenth
        // gives way to a draw. At speed 0.25 the cap is 2.5 rounded up to 3. Until loading has
        // finished the cap isn't applied.
        const int cap = static_cast<int>(std::ceil(mSpeed * kUpdatesPerDrawAtSpeedOne));
        if ((mUpdatesSinceDraw < cap || !mLoadingFinished) && mTimeOwed >= frameTime) {
            if (StepUpdate()) mStepState = 2;
            mUpdateSinceDraw = true;
            return true;
        }
        return false;
    }
    // Only an update that really ran gets here and is charged. With 25 ms owed and 10 ms frames,
    // two updates leave 5 ms, too little for a third, so the next round draws.
    if (mStepState == 2) {
        mStepState = 3;
        DeleteQueuedWidgets();
        StepFractionalUpdate(1.0f);
        DeleteQueuedWidgets();
        mTimeOwed -= frameTime;
        return true;
    }
    return false;
}

// Draws if there was an update since the last draw, otherwise sleeps until the next one is due:
// with 10 ms frames and 3.5 ms owed, 6.5 is cut to 6 ms. The caller gets that time in slept, so it
// isn't counted as work.
bool PlinthAppBase::DrawOrWait(double frameTime, bool mayWait, uint32_t& slept) {
    mStepState = 3;
    mUpdatesSinceDraw = 0;
    if (mUpdateSinceDraw) {
        PaintDirtyWidgets();
        return true;
    }
    const int wait = static_cast<int>(frameTime - mTimeOwed);
    if (wait < 1) return true;
    if (!mayWait) return false;
    slept = static_cast<uint32_t>(wait);
    ++mSleepCount;
    SleepMs(slept);
    return true;
}

bool PlinthAppBase::YieldToLoadingThread(uint32_t frameStart, uint32_t slept, bool mayWait) {
    // The main thread yields twice the time it worked to the loading thread.
    const int64_t worked = static_cast<int64_t>(TickCount() - frameStart) - static_cast<int64_t>(slept);
    // A frame of 30 ms that slept 5 worked 25, so it yields 50 - 5 = 45 ms more. A negative result
    // means the sleep already gave the loader its share.
    const int64_t t = std::min<int64_t>(worked * 2 - static_cast<int64_t>(slept), kMaxLoadingYieldMs);
    if (t < 0) return true;
    if (!mayWait) return false;
    SleepMs(static_cast<uint32_t>(t));
    return true;
}

// In playback the switch from loading to loaded must fall at the same update as in the recording.
// A loader that finishes early waits for the marker, and if the marker comes first the updates
// wait for the loader. Updates also stop at the last recorded one.
bool PlinthAppBase::StepUpdate() {
    if (mBlanked) return false;
    if (mDemo->mPlaying) {
        if (mLoadingThreadFinished && !mLoadingFinished && mDemo->mLoadingMarkerSeen) MarkLoadingFinished();
        if (mLoadingFinished != mDemo->mLoadingMarkerSeen || mUpdateCount == mDemo->mLastRecordUpdate)
            return false;
    } else if (mLoadingThreadFinished && !mLoadingFinished) {
        MarkLoadingFinished();
    }
    RunOneUpdate();
    return true;
}

void PlinthAppBase::MarkLoadingFinished() {
    mLoadingFinished = true;
    // The marker is written before OnLoadingFinished, so it precedes whatever that hook may add to
    // the demo.
    if (mDemo->mRecording) mDemo->WriteCommand(DemoRecorder::kCmdLoadingDone);
    mLoadingPriorityRaised = false;
    OnLoadingFinished();
    UpdateScreenSaverInhibit();
}

bool PlinthAppBase::StepFractionalUpdate(float) { return false; }

void PlinthAppBase::RunOneUpdate() {
    // The count rises even while minimized, when the widgets don't tick, because demo positions
    // and the loop's progress tests depend on it.
    ++mUpdateCount;
    if (!mMinimized) mWidgetManager->UpdateTick();
    StepMusicFades();
    CleanUpSharedImages();
}

// Returns true only if a picture was presented. Each way out clears mUpdateSinceDraw, so
// DrawOrWait can sleep next time instead of drawing again.
bool PlinthAppBase::PaintDirtyWidgets() {
    if (mPresentationLost) {
        // No widget is painted while the presentation is lost; this call is what tries to present
        // again and, on failure, to reopen the display.
        RepaintWindow(0);
        mUpdateSinceDraw = false;
        mLastPassDrewNothing = true;
        return false;
    }
    UpdateOverlays();
    const uint32_t now = TickCount();
    if (now - mLastIdleCheck > 1000) {
        mLastIdleCheck = now;
        UpdateIdleBlanking(now);
    }
    if (!mBlanked) {
        const uint32_t paintStart = TickCount();
        // PresentPicture returns at once while this is set, so a half-painted picture can't reach
        // the screen.
        mDrawing = true;
        const bool painted = mWidgetManager->PaintDirty();
        mDrawing = false;
        // The area grows over passes that paint but don't present, until PresentPicture empties
        // it.
        mUnpresentedArea = mUnpresentedArea.Union(mWidgetManager->PaintedArea());
        const uint32_t paintTime = TickCount() - paintStart;
        // The signed difference keeps the time test right when the tick counter wraps: with now at
        // 5 and mNextDrawTime at 0xFFFFFFF0 it gives 21, so the time has come.
        if ((painted || now - mLastPresentTime >= 1000 || mCursorChanged) &&
            static_cast<int32_t>(now - mNextDrawTime) >= 0) {
            mLastPassDrewNothing = false;
            ++mDrawCount;
            mDrawTime += static_cast<int>(paintTime);
            PlaceOverlays();
            if (mWaitForVSync && mWindowIsWindowed && mDDInterface) {
                const uint32_t since = TickCount() - mLastPresentTime;
                const uint32_t per =
                    static_cast<uint32_t>(std::max(mDDInterface->mMillisPerRefresh.load(), 0));
                if (since < per) SleepMs(per - since);
            }
            mLastPresentTime = TickCount();
            // The debugging overlays draw straight onto the screen, outside the widgets.
            PresentPicture(mOverlayShown ? nullptr : &mUnpresentedArea);
            AccumulateElapsedTime();
            const uint32_t after = TickCount();
            mPresentTime = static_cast<int>(after - mLastPresentTime);
            if (!mLoadingThreadStarted || mLoadingThreadFinished) {
                mNextDrawTime = after;
            } else {
                // While loading, at most one draw every 50 ms so that the loader gets the processor.
                const uint32_t pass = after - now;
                // With mNextDrawTime at 1000 and a pass of 8 ms the next draw is due at 1050; a
                // pass of 40 ms moves it to 1075. A result already past is replaced by the present
                // time, so missed draws don't pile up.
                const uint32_t next = mNextDrawTime + std::max<uint32_t>(pass, 15) + 35;
                mNextDrawTime = static_cast<int32_t>(next - after) < 0 ? after : next;
            }
            mUpdateSinceDraw = false;
            mCursorChanged = false;
            return true;
        }
    }
    mLastPassDrewNothing = true;
    mUpdateSinceDraw = false;
    return false;
}

void PlinthAppBase::RepaintWindow(int) { PresentPicture(nullptr); }

// Puts the picture on the screen and, if that fails, tries to reopen the display.
// mPresentationLost is cleared by the next present that succeeds, not by the reopening itself.
void PlinthAppBase::PresentPicture(const Rect* area) {
    if (mDrawing || mShuttingDown || mBlanked || !mDDInterface) return;
    const bool ok = mDDInterface->PresentArea(area);
    mUnpresentedArea = Rect();
    if (ok) {
        if (mPresentationLost) {
            mPresentationLost = false;
            mLastReopenAttempt = 0;
        }
        return;
    }
    Renderer().renderTargetFailed = false;
    mPresentationLost = true;
    const uint32_t now = TickCount();
    // An active window tries at each failure, an inactive one only when windowed and more than a
    // second after the last attempt, a minimized one not at all.
    if ((mActive || (now - mLastReopenAttempt > 1000 && mWindowIsWindowed)) && !mMinimized) {
        mLastReopenAttempt = now;
        // The widget manager lets go of the old screen image before the display is opened again,
        // and gets the new one only after RESULT_OK.
        mWidgetManager->SetTargetImage(nullptr);
        OnDisplayReopening();
        FreeAllImageDisplayCaches();
        const int result = mDDInterface->Open(mMainWindow, mWindowIsWindowed);
        ApplyRefreshRate();
        if (result == DDInterface::RESULT_INVALID_COLORDEPTH && mWindowed) {
            if (mActive) {
                // The desktop's colour depth doesn't suit windowed mode, so an active application
                // goes full screen and notes that windowed mode can't be had.
                SetWindowed(false);
                mWindowedUnavailable = true;
            }
        } else if (result == DDInterface::RESULT_3D_FAIL) {
            SwitchRenderer(false, true);
        } else if (result == DDInterface::RESULT_OK) {
            ApplyAllImageOptions();
            mWidgetManager->SetTargetImage(mDDInterface->ScreenImage());
            mWidgetManager->SetAllDirty();
        }
    }
}

void PlinthAppBase::DeleteWidgetLater(Widget* widget) { mDeferredDeletions.emplace_back(mStepDepth, widget); }

void PlinthAppBase::DeleteQueuedWidgets() {
    // Entries made in a shallower step wait until the steps nested inside it have returned. A
    // deleted widget may ask for more deletions: those are looked at in the same sweep.
    for (auto it = mDeferredDeletions.begin(); it != mDeferredDeletions.end();) {
        // A widget queued at depth 1 survives a sweep at depth 2 and goes in the next sweep at
        // depth 1, when the nested step no longer runs.
        if (it->first >= mStepDepth) {
            Widget* w = it->second;
            // The entry is erased first, so code run by the widget's destructor doesn't find it in
            // the list.
            it = mDeferredDeletions.erase(it);
            delete w;
        } else {
            ++it;
        }
    }
}

// Runs on its own thread and follows the pointer about every 10 ms, so the cursor keeps moving
// while the main thread is busy. In playback the position comes from the demo.
void PlinthAppBase::CursorThreadBody() {
    SetCurrentThreadName("cursor");
    int lastX = 0, lastY = 0;
    while (!mShuttingDown) {
        int x, y;
        if (mDemo->mPlaying) {
            const DemoRecorder::Point p = mDemo->ReplayPointer();
            x = p.x;
            y = p.y;
        } else {
            platform::IntPoint screen;
            GetCursorScreenPos(screen);
            // A change of screen mode makes the window again meanwhile.
            const platform::IntPoint c =
                ScreenToClient(std::atomic_ref<WindowHandle>(mMainWindow).load(), screen);
            x = c.x;
            y = c.y;
        }
        DDInterface* display = mDDInterface.get();
        if (display) {
            // Once something has been drawn, the comparison uses the place where the display last
            // drew the cursor, read under its lock because the main thread draws too.
            if (mDrawCount > 0) {
                ScopedLock lock(display->mLock);
                lastX = display->mDrawnCursorX;
                lastY = display->mDrawnCursorY;
            }
            if (x != lastX || y != lastY) {
                // With 16 ms per refresh the limit is 21 ms: 8 ms after a draw the position is
                // only left as a request, 30 ms after it this thread moves the cursor itself.
                // While loading, mNextDrawTime may lie ahead; the unsigned difference is then huge
                // and the cursor is moved directly.
                const uint32_t since = TickCount() - mNextDrawTime;
                if (since > static_cast<uint32_t>(display->mMillisPerRefresh + 5)) {
                    display->MoveCursor(x, y);
                    lastX = x;
                    lastY = y;
                } else {
                    display->mRequestedCursorX = x;
                    display->mRequestedCursorY = y;
                }
            }
        }
        // Real time: the cursor follows the hand, whatever clock drives the loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Lets RunApplication start a new cursor thread later.
    mCursorThreadRunning = false;
}

// Sets mShuttingDown, which ends the main loop as well, so this belongs to shutdown only. The
// cursor thread itself returns early, since a thread can't join itself.
void PlinthAppBase::StopCursorThread() {
    if (!mCursorThread.joinable()) return;
    if (mCursorThread.get_id() == std::this_thread::get_id()) return;
    mShuttingDown = true;
    mCursorThread.join();
}

// Works once; later calls return at once. mLoadingPriorityRaised makes timed frames yield to the
// loader until MarkLoadingFinished clears it on the main thread.
void PlinthAppBase::StartLoadingThread() {
    if (mLoadingThreadStarted) return;
    mLoadingPriorityRaised = true;
    mLoadingThreadStarted = true;
    mLoadingThread = std::thread([this] {
        platform::crash::PrepareThread();
        SetCurrentThreadName("loading");
        RunLoadingWork();
        DebugOutput(FormatText("Resource Loading Time: %d\r\n", static_cast<int>(TickCount() - mStartTick)));
        // Set last, because StepUpdate takes it to mean that all loading work is done.
        mLoadingThreadFinished = true;
    });
}

void PlinthAppBase::WaitForLoadingThread() {
    while (mLoadingThreadStarted && !mLoadingThreadFinished)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The flag is set just before the thread returns, so the join is still needed to wait for its
    // real end.
    if (mLoadingThread.joinable()) mLoadingThread.join();
}

double PlinthAppBase::LoadingFraction() {
    if (mLoadingFinished) return 1.0;
    // One copy serves both the zero test and the division. With 3 of 4 tasks done the result is
    // 0.75, and more tasks done than announced still gives 1.0.
    const int total = mLoadingTasksTotal;
    if (!mLoadingThreadStarted || total == 0) return 0.0;
    return std::min(1.0, static_cast<double>(mLoadingTasksDone) / total);
}

}  // namespace Plinth
