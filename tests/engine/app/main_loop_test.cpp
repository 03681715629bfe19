#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "app_fixture.h"
#include "platform/dsound/audio_device.h"
#include "platform/system/clock.h"
#include "platform/window/messages.h"

namespace {

using namespace apptest;
using namespace platform;

class LoopTest : public AppTest {
protected:
    // An initialised application whose loading has finished, with the clock at rest.
    void Ready(TestApp& app) {
        app.InitializeApplication();
        app.mLoopRunning = true;
        app.mLoadingFinished = true;
        app.mLastSample = TickCount();
        app.mTimeOwed = 0;
        app.mStepState = 0;
        app.fake->Take();
    }
    // Runs steps and writes what happened: U update, P paint pass, Sn sleep of n ms.
    std::string Run(TestApp& app, int steps) {
        std::string out;
        for (int i = 0; i < steps; ++i) {
            const uint32_t before = TickCount();
            app.ApplicationStep(nullptr);
            for (const std::string& s : app.fake->Take())
                if (s == "U" || s == "P") out += s;
            const uint32_t slept = TickCount() - before;
            if (slept) out += "S" + std::to_string(slept);
        }
        return out;
    }
    // Runs until the first sleep.
    std::string RunToSleep(TestApp& app) {
        std::string out;
        for (int i = 0; i < 1000 && out.find('S') == std::string::npos; ++i) out += Run(app, 1);
        return out;
    }
};

TEST_F(LoopTest, OwedTimeRunsUpdatesThenDrawsThenSleeps) {
    TestApp app;
    Ready(app);
    app.mTimeOwed = 35;
    EXPECT_EQ(RunToSleep(app), "UUUPS5");
    EXPECT_EQ(app.mUpdateCount, 3);
    EXPECT_EQ(app.mDrawCount, 1);
    EXPECT_EQ(app.display->presents, 1);
    EXPECT_EQ(app.mSleepCount, 1);
}

TEST_F(LoopTest, AStallCatchesUpTwentyUpdatesWithForcedDraws) {
    TestApp app;
    Ready(app);
    hb->Clock().AdvanceMs(5000);
    EXPECT_EQ(RunToSleep(app), "UUUUUUUUUPUUUUUUUUUPUUPS10");
    EXPECT_EQ(app.mUpdateCount, 20);
}

TEST_F(LoopTest, SpeedChangesTheUpdateCapAndPeriod) {
    TestApp app;
    Ready(app);
    app.mSpeed = 2.0;  // 5 ms per update, 19 updates between draws
    app.mTimeOwed = 200;
    const std::string got = RunToSleep(app);
    EXPECT_EQ(got.substr(0, 20), std::string(19, 'U') + "P");
    EXPECT_EQ(app.mUpdateCount, 40);
}

TEST_F(LoopTest, NothingToDrawMeansNoPresentationButASleep) {
    TestApp app;
    Ready(app);
    app.fake->dirty = false;
    app.mLastPresentTime = TickCount();
    app.mTimeOwed = 10;
    EXPECT_EQ(RunToSleep(app), "UPS10");
    EXPECT_EQ(app.display->presents, 0);
    EXPECT_TRUE(app.mLastPassDrewNothing);
    // A second without a presentation presents anyway.
    hb->Clock().AdvanceMs(1000);
    app.mLastSample = TickCount();
    app.mTimeOwed = 10;
    RunToSleep(app);
    EXPECT_EQ(app.display->presents, 1);
}

// A presentation shows what was painted since the last one, also what a pass painted while its
// presentation had to wait.
TEST_F(LoopTest, APresentationCoversEveryPassPaintedSinceTheLastOne) {
    TestApp app;
    Ready(app);
    app.fake->painted = Plinth::Rect(10, 20, 30, 40);
    app.mNextDrawTime = TickCount() + 1000;  // this pass may not present yet
    EXPECT_FALSE(app.PaintDirtyWidgets());
    EXPECT_EQ(app.display->presents, 0);
    app.fake->painted = Plinth::Rect(200, 100, 10, 10);
    app.mNextDrawTime = TickCount();
    EXPECT_TRUE(app.PaintDirtyWidgets());
    ASSERT_EQ(app.display->areas.size(), 1u);
    EXPECT_EQ(app.display->areas[0], Plinth::Rect(10, 20, 200, 90));
    EXPECT_TRUE(app.PaintDirtyWidgets());
    EXPECT_EQ(app.display->areas.back(), Plinth::Rect(200, 100, 10, 10));
    // Nothing painted, yet a second has passed: an empty area, which the display shows whole.
    app.fake->dirty = false;
    hb->Clock().AdvanceMs(1000);
    EXPECT_TRUE(app.PaintDirtyWidgets());
    EXPECT_TRUE(app.display->areas.back().IsEmpty());
}

TEST_F(LoopTest, WhileLoadingTheMainThreadYieldsTwiceItsWork) {
    struct Case {
        uint32_t work;
        uint32_t expectedYield;
    } cases[] = {{7, 14}, {200, 250}, {0, 0}};
    for (const Case& c : cases) {
        TestApp app;
        Ready(app);
        app.mLoadingFinished = false;
        app.mLoadingPriorityRaised = true;
        app.fake->onUpdate = [&] { hb->Clock().AdvanceMs(c.work); };
        app.mTimeOwed = 10;
        app.mStepState = 1;
        const uint32_t before = TickCount();
        EXPECT_TRUE(app.ProcessTimedFrame(true));
        EXPECT_EQ(app.mUpdateCount, 1);
        EXPECT_EQ(TickCount() - before, c.work + c.expectedYield) << c.work;
        // A pass that slept yields nothing more: (0 - 10) x 2 ... is negative.
        app.fake->onUpdate = nullptr;
        app.mStepState = 3;
        app.mUpdateSinceDraw = false;
        app.mTimeOwed = 0;
        app.mLastSample = TickCount();
        const uint32_t t0 = TickCount();
        app.ProcessTimedFrame(true);
        EXPECT_EQ(TickCount() - t0, 10u);
        // Without permission to wait, the pass answers false instead of sleeping.
        app.mStepState = 3;
        app.mUpdateSinceDraw = false;
        app.mTimeOwed = 0;
        EXPECT_FALSE(app.ProcessTimedFrame(false));
    }
}

TEST_F(LoopTest, WhileLoadingTheUpdateCapIsLiftedAndDrawsAreThrottled) {
    TestApp app;
    Ready(app);
    app.mLoadingFinished = false;
    app.mLoadingThreadStarted = true;  // a loader that has not finished
    app.mTimeOwed = 150;
    app.mNextDrawTime = TickCount();
    const std::string got = RunToSleep(app);
    EXPECT_EQ(got.substr(0, 16), std::string(15, 'U') + "P");
    EXPECT_EQ(app.mNextDrawTime, TickCount() - 10 + 50 - 0);  // one draw per 50 ms at most
    app.mLoadingThreadStarted = false;
}

TEST_F(LoopTest, LoadingThreadFinishingRunsTheHookOnce) {
    struct App : TestApp {
        void OnLoadingFinished() override { ++finished; }
        int finished = 0;
    } app;
    Ready(app);
    app.mLoadingFinished = false;
    app.loadingWork = [&] { app.mLoadingTasksTotal = 4, app.mLoadingTasksDone = 1; };
    app.StartLoadingThread();
    app.WaitForLoadingThread();
    EXPECT_DOUBLE_EQ(app.LoadingFraction(), 0.25);
    app.mTimeOwed = 30;
    RunToSleep(app);
    EXPECT_EQ(app.finished, 1);
    EXPECT_TRUE(app.mLoadingFinished);
    EXPECT_FALSE(app.mLoadingPriorityRaised);
    EXPECT_DOUBLE_EQ(app.LoadingFraction(), 1.0);
}

TEST_F(LoopTest, StepModeOneRunsOneUpdateAndDrawThenHolds) {
    TestApp app;
    Ready(app);
    app.mStepMode = 1;
    app.mStepState = 1;
    EXPECT_EQ(Run(app, 1), "UP");
    EXPECT_EQ(app.mStepMode, 2);
    hb->Clock().AdvanceMs(100);
    app.mStepState = 1;
    EXPECT_EQ(Run(app, 1), "S10");
    EXPECT_EQ(app.mUpdateCount, 1);
}

TEST_F(LoopTest, MinimisedUpdatesCountButDoNotTick) {
    TestApp app;
    Ready(app);
    app.mMinimized = true;
    app.RunOneUpdate();
    EXPECT_EQ(app.mUpdateCount, 1);
    EXPECT_TRUE(app.fake->Take().empty());
}

class Tracked : public Plinth::Widget {
public:
    Tracked(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    ~Tracked() override { log_->push_back(name_); }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

TEST_F(LoopTest, DeferredDeletionsWaitForTheirOwnStepLevel) {
    TestApp app;
    Ready(app);
    std::vector<std::string> deleted;
    app.mStepDepth = 1;
    app.DeleteWidgetLater(new Tracked(&deleted, "outer"));
    app.mStepDepth = 2;  // a modal loop inside the step
    app.DeleteWidgetLater(new Tracked(&deleted, "inner"));
    app.DeleteQueuedWidgets();
    EXPECT_EQ(deleted, (std::vector<std::string>{"inner"}));
    app.mStepDepth = 1;
    app.DeleteQueuedWidgets();
    EXPECT_EQ(deleted, (std::vector<std::string>{"inner", "outer"}));
    app.mStepDepth = 0;

    // Through real nested steps: an update asks for a deletion and runs a modal loop.
    int nested = 0;
    app.fake->onUpdate = [&] {
        if (nested++ > 0) return;
        app.DeleteWidgetLater(new Tracked(&deleted, "during modal"));
        for (int i = 0; i < 3; ++i) app.ApplicationStep(nullptr);
        deleted.push_back("modal done");
    };
    app.mTimeOwed = 10;
    RunToSleep(app);
    EXPECT_EQ(deleted.back(), "during modal");
}

TEST_F(LoopTest, ShutdownEndsTheLoopAndRunApplicationCleansUp) {
    TestApp app;
    app.InitializeApplication();
    int updates = 0;
    app.fake->onUpdate = [&] {
        if (++updates == 5) PostWindowMessage(app.mMainWindow, WM_CLOSE, 0, 0);
    };
    app.RunApplication();
    EXPECT_TRUE(app.mShuttingDown);
    EXPECT_GE(updates, 5);
    EXPECT_FALSE(app.mLoopRunning);
    EXPECT_FALSE(app.mCursorThreadRunning);
    EXPECT_TRUE(app.mLoadingThreadFinished);
    EXPECT_FALSE(IsAppWindowVisible(app.mMainWindow));
}

TEST_F(LoopTest, ShutdownFromAnotherThreadIsCarriedOutOnTheMainThread) {
    TestApp app;
    app.InitializeApplication();
    app.loadingWork = [&] { app.RequestShutdown(); };
    app.RunApplication();
    EXPECT_TRUE(app.mShuttingDown);
    EXPECT_FALSE(app.mCrossThreadShutdown);
}

// An application made before the headless window system is up (as a program's main makes it)
// still presents every draw pass: its times are read on the clock the loop runs on.
TEST_F(LoopTest, MadeBeforeTheHeadlessClockItPresentsEveryDraw) {
    StopWindowSystem();  // the machine's clock, as before a program starts its window system
    TestApp app;
    ASSERT_TRUE(StartWindowSystem(WindowBackendKind::Headless));
    hb = ActiveHeadlessBackend();
    Ready(app);
    app.mTimeOwed = 35;
    std::string trace = RunToSleep(app);
    EXPECT_EQ(trace, "UUUPS5");
    for (int i = 0; i < 20; ++i) trace += RunToSleep(app);
    const auto passes = std::count(trace.begin(), trace.end(), 'P');
    EXPECT_GE(passes, 10);
    EXPECT_EQ(app.mDrawCount, passes);
    EXPECT_EQ(app.display->presents, passes);
    EXPECT_LT(app.mStartTick, TickCount());  // a loading time measured on one clock
    EXPECT_LT(TickCount() - app.mStartTick, 10000u);
}

// Nobody hears a headless window: the application opens no audio device beside it.
TEST_F(LoopTest, AHeadlessWindowSelectsTheHeadlessAudio) {
    SetAudioBackend(AudioBackend::Sdl);
    TestApp app;
    app.InitializeApplication();
    EXPECT_EQ(GetAudioBackend(), AudioBackend::Headless);
    EXPECT_FALSE(IsAudioDeviceOpen());
}

// A lost presentation is not reopened while the window is minimised, only once it is back.
TEST_F(LoopTest, AMinimisedWindowDoesNotReopenTheDisplay) {
    TestApp app;
    Ready(app);
    app.mActive = true;
    app.mMinimized = true;
    app.display->presentOk = false;
    app.RepaintWindow(0);
    EXPECT_TRUE(app.mPresentationLost);
    EXPECT_EQ(app.display->opens.size(), 1u);
    app.mMinimized = false;
    app.RepaintWindow(0);
    EXPECT_EQ(app.display->opens.size(), 2u);
}

// A playing demo records whether loading had finished at each update: an update runs only when
// the replay's loading state is the recording's.
TEST_F(LoopTest, PlaybackUpdatesWaitForTheRecordedLoadingState) {
    int update = 0;
    Plinth::DemoRecorder recording(update);
    recording.mRecording = true;
    update = 40;
    recording.WriteCommand(9);
    TestApp app;
    Ready(app);
    app.mDemo->mStream = recording.mStream;
    app.mDemo->mPlaying = true;
    app.mUpdateCount = 3;
    struct Case {
        bool finished, markerSeen, runs;
    } cases[] = {{true, false, false}, {false, true, false}, {true, true, true}, {false, false, true}};
    for (const Case& c : cases) {
        app.mLoadingFinished = c.finished;
        app.mDemo->mLoadingMarkerSeen = c.markerSeen;
        const int before = app.mUpdateCount;
        EXPECT_EQ(app.StepUpdate(), c.runs) << c.finished << c.markerSeen;
        EXPECT_EQ(app.mUpdateCount, before + (c.runs ? 1 : 0));
    }
    // Nor beyond the last recorded update.
    app.mDemo->mLastRecordUpdate = app.mUpdateCount;
    EXPECT_FALSE(app.StepUpdate());
}

// The end of loading is a record of its own in a recording, so a replay can wait for it.
TEST_F(LoopTest, TheEndOfLoadingIsRecorded) {
    int update = 0;
    Plinth::DemoRecorder expected(update);
    expected.mRecording = true;
    update = 2;
    expected.WriteCommand(Plinth::DemoRecorder::kCmdLoadingDone);

    TestApp app;
    Ready(app);
    app.mLoadingFinished = false;
    app.mLoadingThreadFinished = true;
    app.mDemo->mRecording = true;
    app.mUpdateCount = 2;
    EXPECT_TRUE(app.StepUpdate());
    EXPECT_TRUE(app.mLoadingFinished);
    EXPECT_EQ(app.mDemo->mStream.BitLength(), expected.mStream.BitLength());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(app.mDemo->mStream.DataPointer()),
                          size_t(app.mDemo->mStream.ByteLength())),
              std::string(reinterpret_cast<const char*>(expected.mStream.DataPointer()),
                          size_t(expected.mStream.ByteLength())));
    app.mDemo->mRecording = false;
}

// Fast-forwarding a replay mutes the sound (as an automatic mute) and gives it back at the target;
// a second of fast-forwarding draws once and hands the step back.
class FastForwardTest : public LoopTest {
protected:
    struct App : TestApp {
        void SilenceAudio(bool automatic) override {
            calls.push_back(automatic ? "silence auto" : "silence");
            TestApp::SilenceAudio(automatic);
        }
        void RestoreAudio(bool automatic) override {
            calls.push_back(automatic ? "restore auto" : "restore");
            TestApp::RestoreAudio(automatic);
        }
        std::vector<std::string> calls;
    };
    void Play(App& app, int target) {
        int update = 0;
        Plinth::DemoRecorder recording(update);
        recording.mRecording = true;
        update = 100;
        recording.WriteCommand(9);
        Ready(app);
        app.mDemo->mStream = recording.mStream;
        app.mDemo->mPlaying = true;
        app.mUpdateCount = 3;  // past the recording's first update
        app.mDemo->mLoadingMarkerSeen = true;
        app.mDemo->mTargetUpdate = target;
    }
};

TEST_F(FastForwardTest, MutesUntilTheTargetThenRestores) {
    App app;
    Play(app, 8);
    app.ProcessTimedFrame(false);
    EXPECT_EQ(app.mUpdateCount, 8);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"silence auto", "restore auto"}));
    EXPECT_EQ(app.mMuteCount, 0);
    EXPECT_EQ(app.mAutoMuteCount, 0);
    app.mDemo->mPlaying = false;
}

TEST_F(FastForwardTest, DrawsOnceASecondAndHandsTheStepBack) {
    App app;
    Play(app, 50);
    app.fake->onUpdate = [&] { hb->Clock().AdvanceMs(app.mUpdateCount == 5 ? 1000 : 0); };
    app.ProcessTimedFrame(false);
    std::string seen;
    for (const std::string& e : app.fake->Take())
        if (e == "U" || e == "P") seen += e;
    EXPECT_EQ(seen, "UUP");
    EXPECT_EQ(app.mUpdateCount, 5);
    EXPECT_EQ(app.mMuteCount, 1);  // still muted: the target is ahead
    app.mDemo->mPlaying = false;
}

TEST_F(LoopTest, LostPresentationReopensTheDisplay) {
    TestApp app;
    Ready(app);
    app.display->presentOk = false;
    EXPECT_TRUE(app.PaintDirtyWidgets());  // the pass drew, the presentation failed
    EXPECT_TRUE(app.mPresentationLost);
    EXPECT_EQ(app.display->opens.size(), 2u);
    app.display->presentOk = true;
    EXPECT_FALSE(app.PaintDirtyWidgets());  // only retries
    EXPECT_FALSE(app.mPresentationLost);
}

}  // namespace

namespace {

// Runs the cursor thread's body on a thread of the test's own.
struct CursorApp : apptest::TestApp {
    using PlinthAppBase::ReplayDemoEvents;
    void StartCursor() {
        cursor = std::thread([this] { CursorThreadBody(); });
    }
    void StopCursor() {
        mShuttingDown = true;
        cursor.join();
    }
    std::thread cursor;
};

struct MoveRecordingDisplay : apptest::FakeDisplay {
    using FakeDisplay::FakeDisplay;
    void MoveCursor(int x, int y) override {
        moves.fetch_add(1);
        DDInterface::MoveCursor(x, y);
    }
    std::atomic<int> moves{0};
};

struct CursorTestApp : CursorApp {
    Plinth::DDInterface* NewDisplayInterface() override {
        recorder = new MoveRecordingDisplay(this, &openResults);
        display = recorder;
        return recorder;
    }
    MoveRecordingDisplay* recorder = nullptr;
};

bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

using CursorThreadTest = apptest::AppTest;

// Starts the thread with the last presentation long ago, so that it draws the cursor itself, and
// waits for its first drawing of the pointer at (x, y).
void StartDrawingAt(CursorTestApp& app, platform::HeadlessBackend* hb, int x, int y) {
    app.InitializeApplication();
    ShowAppWindow(app.mMainWindow, SW_SHOW);
    app.mNextDrawTime = TickCount() - 100;
    hb->MovePointer(app.mMainWindow, x, y);
    app.StartCursor();
    EXPECT_TRUE(WaitFor([&] { return app.recorder->moves.load() > 0; }));
}

TEST_F(CursorThreadTest, DrawsAtOnceWhileTheLoopIsBlockedElseHandsOver) {
    CursorTestApp app;
    StartDrawingAt(app, hb, 50, 60);
    {
        Plinth::ScopedLock lock(app.display->mLock);
        EXPECT_EQ(app.display->mDrawnCursorX, 50);
        EXPECT_EQ(app.display->mDrawnCursorY, 60);
    }
    app.StopCursor();

    // A presentation is due: only the requested position moves; the next one draws it.
    app.mShuttingDown = false;
    app.recorder->moves = 0;
    app.mNextDrawTime = TickCount();
    app.mDrawCount = 1;
    hb->MovePointer(app.mMainWindow, 70, 20);
    app.StartCursor();
    EXPECT_TRUE(WaitFor([&] {
        Plinth::ScopedLock lock(app.display->mLock);
        return app.display->mRequestedCursorX == 70 && app.display->mRequestedCursorY == 20;
    }));
    app.StopCursor();
    EXPECT_EQ(app.recorder->moves.load(), 0);
}

// A demo starts playing while the thread runs: the thread draws the demo's pointer, not the
// hand's, reading it while the playback moves it (the thread-sanitizer pass watches the fields).
TEST_F(CursorThreadTest, DrawsAPlayingDemosPointer) {
    int update = 0;
    Plinth::DemoRecorder recording(update);
    recording.mRecording = true;
    const int kUpdates = 30;
    for (update = 0; update < kUpdates; ++update)
        recording.RecordMessage(WM_MOUSEMOVE, 0, MakeLParam(103 + 3 * update, 199 - update), true, false);

    CursorTestApp app;
    StartDrawingAt(app, hb, 50, 60);
    app.mDemo->mStream = recording.mStream;
    app.mDemo->mPlaying = true;
    for (int u = 0; u < kUpdates; ++u) {
        app.mUpdateCount = u;
        app.ReplayDemoEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(WaitFor([&] {
        Plinth::ScopedLock lock(app.display->mLock);
        return app.display->mDrawnCursorX == 190 && app.display->mDrawnCursorY == 170;
    }));
    app.StopCursor();
}

}  // namespace

namespace {

// The cursor thread draws the pointer itself only when the next presentation is more than a
// refresh and 5 ms overdue; up to that it leaves the pointer to the presentation.
TEST_F(CursorThreadTest, DrawsItselfOnlyWhenThePresentationIsOverdue) {
    for (int late : {5, 6}) {
        CursorTestApp app;
        app.InitializeApplication();
        ShowAppWindow(app.mMainWindow, SW_SHOW);
        app.mNextDrawTime = TickCount() - static_cast<uint32_t>(app.display->mMillisPerRefresh + late);
        hb->MovePointer(app.mMainWindow, 30 + late, 40);
        app.StartCursor();
        EXPECT_TRUE(WaitFor([&] {
            Plinth::ScopedLock lock(app.display->mLock);
            return app.recorder->moves.load() > 0 || app.display->mRequestedCursorX == 30 + late;
        }));
        app.StopCursor();
        EXPECT_EQ(app.recorder->moves.load() > 0, late == 6) << late;
    }
}

}  // namespace
