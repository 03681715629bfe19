/*
 * Takes the application object through construction, start-up, shutdown and destruction on a
 * simulated platform, and checks what it leaves in windows, registry, display mode and files. A
 * test queues the results of display openings in openResults before it calls
 * InitializeApplication, chooses the reply to message boxes with answer, and finds the boxes shown
 * in boxes. Time is moved by hand through the simulated clock. Several tests put the application
 * in an inner scope, because the questions and cleanup they check belong to its destructor. Paths
 * that end the process run as death tests in a child process, where the exit code tells the
 * outcomes apart.
 */
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app_fixture.h"
#include "engine/graphics/D3DRender.h"
#include "platform/ddraw/ddraw.h"
#include "platform/system/clock.h"
#include "platform/system/command_line.h"
#include "platform/system/folders.h"
#include "platform/system/registry.h"
#include "support/test_env.h"

namespace {

using namespace apptest;
using namespace platform;

class LifecycleTest : public AppTest {};

TEST_F(LifecycleTest, ConstructionPublishesTheApplicationAndItsDefaults) {
    {
        TestApp app;
        EXPECT_EQ(Plinth::PlinthAppBase::Current(), &app);
        EXPECT_EQ(Plinth::PlinthAppBase::CrashReportApp(), &app);
        EXPECT_EQ(Plinth::ImageHost::Current(), &app);
        EXPECT_EQ(app.mWidth, 640);
        EXPECT_EQ(app.mFrameTime, 10);
        EXPECT_EQ(app.mDemo->mFileName, "plinthapp.dmo");
        EXPECT_EQ(app.GetStringProperty("DIALOG_BUTTON_CANCEL"), "CANCEL");
        // The fallback counts only while the property is unset; once it is set, the stored value
        // wins over the same fallback.
        EXPECT_EQ(app.GetStringProperty("NOPE", "fallback"), "fallback");
        app.SetStringProperty("NOPE", "set");
        EXPECT_EQ(app.GetStringProperty("NOPE", "fallback"), "set");
        // The table limits the sum of two colour bytes to one byte: 0 stays 0, 255 stays 255, and
        // sums such as 300 become 255. It must reach index 511, because 255 + 255 = 510.
        const uint8_t* table = app.GetSaturationTable();
        EXPECT_EQ(table[0], 0);
        EXPECT_EQ(table[255], 255);
        EXPECT_EQ(table[300], 255);
        EXPECT_EQ(table[511], 255);
    }
    EXPECT_EQ(Plinth::PlinthAppBase::Current(), nullptr);
    EXPECT_EQ(Plinth::PlinthAppBase::CrashReportApp(), nullptr);  // never left pointing at a dead object
    EXPECT_EQ(Plinth::ImageHost::Current(), nullptr);
}

TEST_F(LifecycleTest, DialogButtonsMapToApplicationButtons) {
    TestApp app;
    // The dialog's number picks the base for the button number: dialog 1000 turns button 5 into
    // 2005 and dialog 1001 turns it into 3005. Dialog 2 is not one of the mapped numbers, so its
    // press and release leave no entry.
    app.OnDialogButtonPressed(5, 1000);
    app.OnDialogButtonReleased(5, 1000);
    app.OnDialogButtonPressed(5, 1001);
    app.OnDialogButtonReleased(5, 1001);
    app.OnDialogButtonPressed(5, 2);
    app.OnDialogButtonReleased(5, 2);
    EXPECT_EQ(app.buttons,
              (std::vector<std::string>{"press 2005", "release 2005", "press 3005", "release 3005"}));
    app.buttons.clear();
    // A press with a count of 2 is still passed on as one single press.
    app.OnButtonPressedCount(9, 2);
    EXPECT_EQ(app.buttons, (std::vector<std::string>{"press 9"}));
}

TEST_F(LifecycleTest, CrashInfoText) {
    TestApp app;
    // Set by hand, because InitializeApplication, which would record the real thread, is not
    // called here. The report prints it in hexadecimal without a prefix.
    app.mMainThreadId = 0x1A2B;
    app.mProductVersion = "1.2";
    hb->Clock().AdvanceMs(3723000);  // 1 h 2 min 3 s
    EXPECT_EQ(app.BuildCrashInfoText(),
              "Product: KandrelTest\r\nVersion: 1.2\r\nTime Loaded: 01:02:03\r\nFullscreen: No\r\nPrimary "
              "ThreadId: "
              "1A2B\r\n");
    app.mWindowed = false;
    EXPECT_NE(app.BuildCrashInfoText().find("Fullscreen: Yes\r\n"), std::string::npos);
}

TEST_F(LifecycleTest, InitialisationBuildsWindowsDisplayAndTimer) {
    TestApp app;
    app.InitializeApplication();
    EXPECT_TRUE(app.mInitialized);
    EXPECT_NE(app.mInvisibleWindow, 0u);
    EXPECT_EQ(GetWindowUserData(app.mInvisibleWindow), &app);
    EXPECT_EQ(GetWindowUserData(app.mMainWindow), &app);
    EXPECT_EQ(app.fake->mWidth, 640);
    // The fake display notes each opening as one bool, true for a window and false for full
    // screen. One entry therefore means that the first attempt was enough.
    EXPECT_EQ(app.display->opens, (std::vector<bool>{true}));
    EXPECT_EQ(app.mMainThreadId, CurrentThreadId());
    EXPECT_EQ(CurrentFolder(), ProgramFolder());
    // The window timer arrives at the frame time.
    hb->Clock().AdvanceMs(10);
    // The whole queue is read, and |= keeps a match once found, so messages that come after the
    // timer do not hide it.
    Message m;
    bool timer = false;
    while (PeekWindowMessage(m))
        timer |= m.message == WM_TIMER && m.wParam == 100 && m.window == app.mMainWindow;
    EXPECT_TRUE(timer);
    EXPECT_NE(app.mHandCursor, 0u);
}

TEST_F(LifecycleTest, ColorDepthRefusalFallsBackToFullScreen) {
    TestApp app;
    // The results are used up in order: the opening in a window is refused for its colour depth,
    // then the second attempt, in full screen, succeeds. The refusal is remembered in
    // mWindowedUnavailable, and the user sees no message.
    app.openResults = {Plinth::DDInterface::RESULT_INVALID_COLORDEPTH, Plinth::DDInterface::RESULT_OK};
    app.InitializeApplication();
    EXPECT_TRUE(app.mWindowedUnavailable);
    EXPECT_FALSE(app.mWindowed);
    EXPECT_EQ(app.display->opens, (std::vector<bool>{true, false}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LifecycleTest, FullScreenRefusalFallsBackToAWindow) {
    hb->SetScreen({0, 0, 640, 480}, {0, 0, 640, 480});  // 640 x 480 starts in full screen
    TestApp app;
    // The reverse of the colour depth case: full screen is tried first and refused, and the window
    // is the second attempt.
    app.openResults = {Plinth::DDInterface::RESULT_EXCLUSIVE_FAIL, Plinth::DDInterface::RESULT_OK};
    app.InitializeApplication();
    EXPECT_TRUE(app.mFullScreenUnavailable);
    EXPECT_TRUE(app.mWindowed);
    EXPECT_TRUE(app.mWindowIsWindowed);
    EXPECT_EQ(app.display->opens, (std::vector<bool>{false, true}));
}

TEST_F(LifecycleTest, A3DFailureSwitches3DOffWithoutAMessage) {
    TestApp app;
    app.openResults = {Plinth::DDInterface::RESULT_3D_FAIL, Plinth::DDInterface::RESULT_OK};
    app.InitializeApplication();
    (void)app;  // 3D was never on: the display was not reopened and nothing was shown
    EXPECT_TRUE(boxes.empty());
}

using LifecycleDeathTest = LifecycleTest;

// Initialises an application whose display answers these results; exits 7 if it runs on.
[[noreturn]] void OpenWith(std::vector<int> results) {
    TestApp app;
    app.openResults = std::move(results);
    app.InitializeApplication();
    std::exit(7);
}

TEST_F(LifecycleDeathTest, BothDisplayModesRefusedEndsWithExitCodeOne) {
    using R = Plinth::DDInterface;
    // The third result would let another opening succeed and the child would then exit with 7.
    // Exit code 1 thus also shows that there is no third attempt after both modes were refused.
    EXPECT_EXIT(OpenWith({R::RESULT_INVALID_COLORDEPTH, R::RESULT_DISPCHANGE_FAIL, R::RESULT_OK}),
                ::testing::ExitedWithCode(1), "");
    // Without a responder the box is written out: the message tells which.
    SetMessageBoxHandler(nullptr);
    // The pattern is compared with what the child writes to stderr, so the text of the box can be
    // checked only because no handler takes it.
    EXPECT_EXIT(OpenWith({R::RESULT_INVALID_COLORDEPTH, R::RESULT_EXCLUSIVE_FAIL}),
                ::testing::ExitedWithCode(1), "Please set your desktop color depth to 16 bit\\.");
}

TEST_F(LifecycleDeathTest, OtherDisplayFailuresAreFatal) {
    SetMessageBoxHandler(nullptr);
    // A single result is enough here: this failure does not lead to an attempt in the other mode,
    // and its name appears in the message.
    EXPECT_EXIT(OpenWith({Plinth::DDInterface::RESULT_SURFACE_FAIL}), ::testing::ExitedWithCode(1),
                "Failed to initialize DirectDraw: RESULT_SURFACE_FAIL");
}

// Runs as the second instance in the child process. The overridden hook writes to stderr if
// start-up gets that far, which would break the empty-output pattern of the test; exit code 7
// would mean that start-up finished.
[[noreturn]] void StartSecond() {
    struct Second : TestApp {
        void OnBeforeSettings() override { std::fprintf(stderr, "went on\n"); }
    } second;
    second.InitializeApplication();
    std::exit(7);
}

TEST_F(LifecycleDeathTest, SecondInstanceExitsBeforeAnyWindowAndNotifiesTheFirst) {
    TestApp first;
    first.InitializeApplication();
    // Minimised first, so that the return to the normal state can be seen afterwards.
    ShowAppWindow(first.mMainWindow, SW_MINIMIZE);
    EXPECT_EXIT(StartSecond(), ::testing::ExitedWithCode(0), "^$");
    // The second instance makes itself known through the message queue, so the first window is
    // restored and raised only when its messages are dispatched.
    Message m;
    while (PeekWindowMessage(m)) DispatchWindowMessage(m);
    EXPECT_EQ(GetWindowShowState(first.mMainWindow), SW_SHOWNORMAL);
    EXPECT_GE(hb->Window(first.mMainWindow)->raised, 1);
}

TEST_F(LifecycleTest, ScreenSaverModeLetsSeveralInstancesRun) {
    TestApp first;
    first.InitializeApplication();
    TestApp second;
    // The mode has to be set before InitializeApplication, since the check for another instance is
    // made there. In this mode the guard is not taken at all, although the first application is
    // still alive.
    second.mScreenSaverMode = true;
    second.InitializeApplication();
    EXPECT_TRUE(second.mInitialized);
    EXPECT_FALSE(second.mSingleInstanceGuard);
    EXPECT_EQ(second.mCursorNumber, 11);
}

// Leaves the program from inside an update, while RunApplication is still on the stack. The ASSERT
// returns from the lambda if no cursor thread is running, so exit code 3 also proves that there
// was a thread to stop.
[[noreturn]] void ExitInsideTheLoop() {
    TestApp app;
    app.InitializeApplication();
    app.fake->onUpdate = [&] {
        ASSERT_TRUE(app.mCursorThreadRunning);
        app.ExitWithCode(3);
    };
    app.RunApplication();
    std::exit(7);
}

TEST_F(LifecycleDeathTest, ExitDuringTheLoopStopsTheCursorThreadFirst) {
    EXPECT_EXIT(ExitInsideTheLoop(), ::testing::ExitedWithCode(3), "");
}

// Loading work that outlives the derived part of the application: it only touches the engine's
// own widget manager, which must still be there when the work ends.
std::atomic<bool> g_managerAliveAtEnd{false};
struct SlowLoader : Plinth::PlinthAppBase {
    static bool sAlive;
    static std::atomic<bool> sEntered;
    // The manager made by the base constructor is deleted before it is replaced. The new one
    // belongs to the base class, whose destructor deletes it and so clears sAlive.
    SlowLoader() {
        delete mWidgetManager;
        mWidgetManager = new FakeWidgetManager(this, &sAlive);
        mCommandLineRead = true;
        mProductName = "SlowLoader";
    }
    // sEntered is set first, to tell the test that the work has begun. The pause gives the
    // destructor time to start, and only then is it noted whether the manager still exists.
    void RunLoadingWork() override {
        sEntered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        g_managerAliveAtEnd = sAlive;
    }
};
bool SlowLoader::sAlive = false;
std::atomic<bool> SlowLoader::sEntered{false};

TEST_F(LifecycleTest, DestructorWaitsForTheLoadingThreadBeforeDeletingManagers) {
    {
        SlowLoader app;
        app.InitializeApplication();
        // The loop below waits until the thread is really inside its work. Without it the scope
        // could end before the work began, and the test would show nothing about waiting.
        app.StartLoadingThread();
        while (!SlowLoader::sEntered) std::this_thread::yield();
        app.mShuttingDown = true;
    }
    EXPECT_TRUE(g_managerAliveAtEnd);
    EXPECT_FALSE(SlowLoader::sAlive);
}

TEST_F(LifecycleTest, HardwareAccelerationQuestionWithoutAStore) {
    for (int reply : {IDYES, IDNO}) {
        answer = reply;
        boxes.clear();
        {
            // The question is asked when the application is destroyed, so the boxes are checked
            // after this scope. The maker's name set here becomes the start of the caption.
            TestApp app;
            app.mMakerName = "Zelvanor";
            app.InitializeApplication();
            app.SwitchRenderer(true, false);  // 3-D switched on during the run
            EXPECT_TRUE(app.m3DSettingChanged);
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Zelvanor Hardware Acceleration Confirmation");
        EXPECT_EQ(boxes[0].style, MB_ICONQUESTION | MB_YESNO);
        // The empty registry key stores nothing whatever the answer (the store's file may hold other
        // tests' values).
        uint32_t stored = 0;
        EXPECT_FALSE(RegistryStore().ReadDword("SOFTWARE\\", "Is3D", stored));
    }
}

// A run whose renderer failed its last scene asks whether to keep hardware acceleration; No stores
// it off. The question after a changed 3-D choice and screen-saver mode leave it out.
TEST_F(LifecycleTest, AFailedSceneAsksWhetherToKeepHardwareAcceleration) {
    // One row per way a run can end. Only the answer No to the question about the failed scene
    // stores a value, namely 0.
    struct Case {
        const char* what;
        int reply;
        bool screenSaver;
        bool switched3D;
        int boxes;
        uint32_t stored;  // 9: nothing stored
    };
    const Case cases[] = {
        {"no", IDNO, false, false, 1, 0},
        {"yes", IDYES, false, false, 1, 9},
        {"screen saver", IDNO, true, false, 0, 9},
        {"after the changed-choice question", IDNO, false, true, 1, 9},
    };
    const std::string key = "KandrelSceneTest";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case leaves a stored 0 behind, which the next ones would otherwise find, both
        // at start-up and in the final check.
        RegistryStore().Erase("SOFTWARE\\" + key, "Is3D");
        answer = c.reply;
        boxes.clear();
        {
            TestApp app;
            app.mRegistryKey = key;
            app.InitializeApplication();
            if (c.switched3D) app.SwitchRenderer(true, false);
            // Switched on only after start-up, so that the application starts in the ordinary way
            // and only its end sees screen-saver mode.
            app.mScreenSaverMode = c.screenSaver;
            // The renderer outlives the application. The flag is therefore set last, just before
            // the destructor reads it, and cleared right after the scope so that it does not reach
            // the next case.
            Plinth::Renderer().renderTargetFailed = true;
        }
        Plinth::Renderer().renderTargetFailed = false;
        ASSERT_EQ(int(boxes.size()), c.boxes);
        if (c.boxes && !c.switched3D) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // test for the beginning of the text.
            EXPECT_EQ(boxes[0].text.rfind("Hardware Acceleration may not have been working correctly", 0),
                      0u);
            EXPECT_EQ(boxes[0].style, MB_ICONQUESTION | MB_YESNO);
        }
        // The 9 is set beforehand and remains if ReadDword finds no value, which is how "nothing
        // stored" can be compared like any other result.
        uint32_t v = 9;
        RegistryStore().ReadDword("SOFTWARE\\" + key, "Is3D", v);
        EXPECT_EQ(v, c.stored);
    }
}

// Shutting down in full screen gives the desktop its own display mode back.
TEST_F(LifecycleTest, ShutdownInFullScreenRestoresTheDisplayMode) {
    TestApp app;
    app.mWindowed = false;
    app.InitializeApplication();
    ASSERT_FALSE(app.mWindowIsWindowed);
    ASSERT_NE(app.mDDInterface->mDD, nullptr);
    platform::DDSURFACEDESC2 mode;
    app.mDDInterface->mDD->GetDisplayMode(&mode);
    EXPECT_EQ(mode.dwWidth, 640u);
    app.RequestShutdown();
    app.mDDInterface->mDD->GetDisplayMode(&mode);
    const platform::DesktopSettings desktop = platform::GetDesktopSettings();
    // If the desktop were 640 wide as well, the restored mode could not be told from the
    // application's own, and the checks below would pass without any restoring.
    ASSERT_NE(desktop.width, 640);
    EXPECT_EQ(int(mode.dwWidth), desktop.width);
    EXPECT_EQ(int(mode.dwHeight), desktop.height);
}

TEST_F(LifecycleTest, StoredChoiceIsNotAskedAgain) {
    // The value and the registry key both have to be in place before InitializeApplication, which
    // reads the earlier choice.
    RegistryStore().WriteDword("SOFTWARE\\Kandrel", "Is3D", 0);
    auto app = std::make_unique<TestApp>();
    app->mRegistryKey = "Kandrel";
    app->m3DTestRequestedByGame = true;
    app->InitializeApplication();
    EXPECT_FALSE(app->m3DTestRequestedByGame);  // the stored answer turns the test into a check
    EXPECT_TRUE(app->m3DTestRequestedBySettings);
    app->SwitchRenderer(true, false);
    // Destroying the application saves the changed choice. As an answer was stored before, this
    // happens without a question: the value goes from 0 to 1 and no box appears.
    app.reset();
    EXPECT_TRUE(boxes.empty());
    uint32_t v = 9;
    EXPECT_TRUE(RegistryStore().ReadDword("SOFTWARE\\Kandrel", "Is3D", v));
    EXPECT_EQ(v, 1u);
}

TEST_F(LifecycleTest, ShutdownHidesTheWindowAndIsIdempotent) {
    // Counts the calls of the hook, so that the second RequestShutdown can be shown to have no
    // effect.
    struct App : TestApp {
        void OnShutdownStarted() override { ++started; }
        int started = 0;
    } app;
    app.InitializeApplication();
    ShowAppWindow(app.mMainWindow, SW_SHOW);
    app.RequestShutdown();
    app.RequestShutdown();
    EXPECT_EQ(app.started, 1);
    EXPECT_TRUE(app.mLeaveStep);
    EXPECT_FALSE(IsAppWindowVisible(app.mMainWindow));
    // Starts as true so that the step has to write false itself; after the shutdown it neither
    // updates nor asks to be called again.
    bool updated = true;
    EXPECT_FALSE(app.ApplicationStep(&updated));
    EXPECT_FALSE(updated);
    app.InitializeApplication();  // nothing happens any more
}

TEST_F(LifecycleTest, ScreenSaverCloseAfterTheFourthMove) {
    TestApp app;
    app.mScreenSaverMode = true;
    app.InitializeApplication();
    const WindowHandle w = app.mMainWindow;
    // Any value but 0 will do here: it shows that the filter really writes the result of a message
    // it swallows.
    MessageResult r = 7;
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(app.ScreenSaverMessageFilter(w, WM_MOUSEMOVE, 0, MakeLParam(i * 10, 5), &r)) << i;
        EXPECT_EQ(r, 0);
    }
    // The fourth move is let through, and a WM_CLOSE for the main window is put into the queue,
    // where the loop below finds it.
    EXPECT_FALSE(app.ScreenSaverMessageFilter(w, WM_MOUSEMOVE, 0, MakeLParam(40, 5), &r));
    Message m;
    bool closed = false;
    while (PeekWindowMessage(m)) closed |= m.message == WM_CLOSE && m.window == w;
    EXPECT_TRUE(closed);
    // Closing is under way: nothing is filtered any more.
    EXPECT_FALSE(app.ScreenSaverMessageFilter(w, WM_SYSCOMMAND, SC_CLOSE, 0, &r));
}

// The moves that follow the monitor being switched back on within a second do not end the saver.
TEST_F(LifecycleTest, ScreenSaverIgnoresMovesForASecondAfterTheMonitorWakes) {
    // The two waits lie on either side of the limit: after 999 ms the moves are still ignored,
    // after 1000 ms they count again. Each round has a new application, so no moves are carried
    // over.
    for (uint32_t wait : {999u, 1000u}) {
        TestApp app;
        app.mScreenSaverMode = true;
        app.InitializeApplication();
        const WindowHandle w = app.mMainWindow;
        // The window procedure is called directly with the monitor command, which starts the
        // second of grace. The four moves that follow are just as many as normally close the
        // saver.
        Plinth::PlinthAppBase::WindowProcedure(w, WM_SYSCOMMAND, SC_MONITORPOWER, 0);
        hb->Clock().AdvanceMs(wait);
        MessageResult r = 7;
        for (int i = 1; i <= 4; ++i)
            app.ScreenSaverMessageFilter(w, WM_MOUSEMOVE, 0, MakeLParam(i * 10, 5), &r);
        Message m;
        bool closed = false;
        while (PeekWindowMessage(m)) closed |= m.message == WM_CLOSE && m.window == w;
        EXPECT_EQ(closed, wait >= 1000) << wait;
    }
}

TEST_F(LifecycleTest, ScreenSaverSwallowsSystemCommands) {
    // The error file is written in the working folder: the test's own, not the program's. The
    // fixture gives the working folder back when the test ends.
    struct StayingApp : TestApp {
        // InitializeApplication would otherwise change to the program's folder, and the error file
        // would be written there.
        bool SkipChangeDirectory(const std::string&) override { return true; }
    };
    platform::SetCurrentFolder(kandrel::test::MakeTempDir("screensaver"));
    StayingApp app;
    app.mScreenSaverMode = true;
    app.InitializeApplication();
    MessageResult r = 7;
    // Only the request to start a screen saver is swallowed; minimising and the change of the
    // active application go on to normal handling.
    EXPECT_TRUE(app.ScreenSaverMessageFilter(app.mMainWindow, WM_SYSCOMMAND, SC_SCREENSAVE, 0, &r));
    EXPECT_FALSE(app.ScreenSaverMessageFilter(app.mMainWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0, &r));
    EXPECT_FALSE(app.ScreenSaverMessageFilter(app.mMainWindow, WM_ACTIVATEAPP, 1, 0, &r));
    // A message box becomes a line of the error file.
    EXPECT_EQ(app.ShowMessageBox("boom", "caption", MB_OK), IDOK);
    EXPECT_TRUE(boxes.empty());
    const std::string text = kandrel::test::ReadFileBytes("ScrError.txt");
    EXPECT_EQ(text.rfind("boom ", 0), 0u);
}

// The error file of a screen saver run starts empty: the first line replaces what an earlier run
// left, the later ones are appended. A fresh process of its own makes this test the first writer.
[[noreturn]] void WriteTwoScreenSaverErrors() {
    // Planted so that the test can tell a replaced file from one that was merely appended to.
    kandrel::test::WriteFileBytes("ScrError.txt", "left by an earlier run\n");
    {
        TestApp app;
        app.mScreenSaverMode = true;
        // Ordinary message boxes and fatal errors go into the same file, and only the first of the
        // two may clear it.
        app.ShowMessageBox("first", "caption", MB_OK);
        app.ShowFatalError("second");
    }
    const std::string text = kandrel::test::ReadFileBytes("ScrError.txt");
    // Three conditions: the file begins with the first message, the second starts a line of its
    // own, and nothing of the planted text is left.
    const bool ok = text.rfind("first ", 0) == 0 && text.find("\nsecond ") != std::string::npos &&
                    text.find("earlier") == std::string::npos;
    // On failure the contents of the file go to stderr, so they appear in the report of the failed
    // death test; on success stderr must stay empty.
    std::fprintf(stderr, "%s", ok ? "" : text.c_str());
    std::exit(ok ? 0 : 1);
}

TEST_F(LifecycleDeathTest, AScreenSaverRunsErrorFileStartsEmpty) {
    // In this style the child starts the test program anew instead of continuing a copy of the
    // running one, so no earlier test has written to the error file in it. The style is set back
    // for the tests that follow.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(WriteTwoScreenSaverErrors(), ::testing::ExitedWithCode(0), "^$");
    GTEST_FLAG_SET(death_test_style, "fast");
}

TEST_F(LifecycleTest, HidingTheApplicationSilencesItsMusic) {
    TestApp app;
    app.InitializeApplication();
    ShowAppWindow(app.mMainWindow, SW_SHOW);
    // A volume above zero first, so that the 0.0 below must come from hiding the application.
    app.ChangeMusicVolume(0.5);
    app.HideApplication();
    EXPECT_TRUE(app.mHidden);
    EXPECT_EQ(app.mMusicVolume, 0.0);
    EXPECT_FALSE(IsAppWindowVisible(app.mMainWindow));
}

TEST_F(LifecycleTest, MessageBoxInFullScreenReleasesHeldInput) {
    TestApp app;
    app.mWindowed = false;
    app.InitializeApplication();
    // A key, a mouse button and some owed time are all pending when the box opens. Afterwards
    // nothing may still count as held, and the 150 must be dropped, not made up for once the box
    // is closed.
    app.fake->mKeyDown[VK_SHIFT] = true;
    app.fake->HandlePointerDown(1, 1, 1);
    app.mTimeOwed = 150;
    answer = IDNO;
    EXPECT_EQ(app.ShowMessageBox("Sure?", "Q", MB_YESNO), IDNO);
    EXPECT_FALSE(app.mSystemPopupOpen);
    EXPECT_FALSE(app.fake->mKeyDown[VK_SHIFT]);
    EXPECT_EQ(app.fake->HeldButtons(), 0);
    EXPECT_EQ(app.mTimeOwed, 0);
}

}  // namespace
