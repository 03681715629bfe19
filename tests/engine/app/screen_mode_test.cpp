/*
 * Drives the application through changes of window mode and renderer, volume and mute changes, and
 * the opening of links, then checks what reached the display, sound, music and window backend.
 * ModeApp supplies recording doubles through the application's factory methods and keeps raw
 * pointers to them, so Init must run before a test reads them. Tests script the answers of coming
 * display opens in openResults and compare the recorded lists afterwards. Window state, native
 * events and time come from the headless backend, so the link time limits are stepped exactly,
 * without waiting.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app_fixture.h"
#include "engine/audio/DSoundManager.h"
#include "engine/audio/MusicInterface.h"
#include "platform/ddraw/ddraw.h"
#include "platform/system/links.h"
#include "support/test_env.h"

namespace {

using namespace apptest;
using namespace platform;
using R = Plinth::DDInterface;

// The sound manager and music player as the application drives them.
class RecordingSound : public Plinth::DSoundManager {
public:
    RecordingSound() : DSoundManager(nullptr, false) {}
    // Stores the value without passing it to the base, so the list holds exactly what the
    // application sent, in order. Tests use its last entry for the volume in force and its length
    // to show that nothing was sent again.
    void SetVolume(double volume) override { volumes.push_back(volume); }
    // Adds an entry per call, even when the mode is the same as before, so a test can see the last
    // mode announced as well as the sequence leading to it.
    void SetCooperativeWindow(Plinth::AudioWindow, bool windowed) override {
        windowedFlags.push_back(windowed);
    }
    // The system volume lives in its own field and never enters volumes, so changing it cannot be
    // mistaken for a change of the effects volume.
    double GetSystemWaveVolume() override { return systemVolume; }
    void SetSystemWaveVolume(double volume) override { systemVolume = volume; }
    std::vector<double> volumes;
    std::vector<bool> windowedFlags;
    double systemVolume = 1.0;
};

class RecordingMusic : public Plinth::MusicInterface {
public:
    void SetMusicVolume(double volume) override { volumes.push_back(volume); }
    std::vector<double> volumes;
};

// Remembers whether each open asked for 3-D.
class ModeDisplay : public FakeDisplay {
public:
    using FakeDisplay::FakeDisplay;
    // mIs3D is read before the base opens, so the entry is what was asked for, whatever the open
    // answers. A refused 3-D open followed by a 2-D one leaves true, false.
    int Open(WindowHandle window, bool windowed) override {
        opened3D.push_back(mIs3D);
        return FakeDisplay::Open(window, windowed);
    }
    std::vector<bool> opened3D;
};

// The application under test with its display, sound and music replaced by recorders. The raw
// pointers only observe: the objects are handed to the application through the factory methods, so
// they must not be deleted here or used after the application is gone.
class ModeApp : public TestApp {
public:
    ModeApp() {
        mSoundOff = false;
        mDemoFileName = kandrel::test::MakeTempDir("rec") + "/unused.dmo";
    }
    // The same object is kept under two types: display for the fields of the common fake,
    // modeDisplay for opened3D. The display gets the address of openResults, not a copy, which
    // lets a test refill the list between opens.
    Plinth::DDInterface* NewDisplayInterface() override {
        modeDisplay = new ModeDisplay(this, &openResults);
        display = modeDisplay;
        return display;
    }
    Plinth::DSoundManager* NewSoundManager() override {
        sound = new RecordingSound;
        return sound;
    }
    Plinth::MusicInterface* MakeMusicPlayer(WindowHandle) override {
        music = new RecordingMusic;
        return music;
    }
    bool SkipChangeDirectory(const std::string&) override { return true; }
    // Counts the hook's calls. The tests that read it expect one per display open, with the first
    // open and refused ones included.
    void OnDisplayReopening() override { ++reopenings; }
    using PlinthAppBase::ReplayDemoEvents;

    // Sets mLoopRunning by hand because these tests call the application directly and never enter
    // RunApplication. Emptying the fake's log last means that later checks see only what the test
    // itself caused.
    void Init() {
        InitializeApplication();
        mLoopRunning = true;
        fake->Take();
    }
    // Checks that widgets paint into the image the display has now. It matters after a reopen,
    // when a target left from the earlier open would no longer be the one shown.
    bool DrawsOnTheScreenImage() const { return fake->TargetImage() == display->ScreenImage(); }
    // Take empties the log, so this answers for the time since the last Take and also clears it
    // for the next check. Calling it twice in a row gives false the second time.
    bool MarkedAllDirty() {
        auto log = fake->Take();
        return std::find(log.begin(), log.end(), "all dirty") != log.end();
    }

    // These three pointers stay null until Init has made the application call the factories.
    ModeDisplay* modeDisplay = nullptr;
    RecordingSound* sound = nullptr;
    RecordingMusic* music = nullptr;
    int reopenings = 0;
};

class ScreenModeTest : public AppTest {
protected:
    void TearDown() override {
        // Desktop settings and the link opener are set through free functions and belong to no
        // application object, so a test that changed them would otherwise pass them on to the next
        // one.
        ResetDesktopSettings();
        // LinkTest installs an opener that captures the fixture. It has to be dropped here, while
        // the fixture still exists.
        SetLinkOpener(nullptr);
        AppTest::TearDown();
    }
};

TEST_F(ScreenModeTest, SwitchingTheModeRebuildsTheWindowAndOnlyThen) {
    ModeApp app;
    app.Init();
    ASSERT_TRUE(app.mWindowIsWindowed);
    const WindowHandle first = app.mMainWindow;

    // The mode in force and no force: only the renderer, on the same window.
    app.ChangeScreenMode(true, false, false);
    EXPECT_EQ(app.display->opens.size(), 1u);
    // One scripted answer: the coming 3-D open is accepted, so no second open as a fallback may
    // follow.
    app.openResults = {R::RESULT_OK};
    app.ChangeScreenMode(true, true, false);
    EXPECT_EQ(app.mMainWindow, first);
    EXPECT_EQ(app.display->opens, (std::vector<bool>{true, true}));
    EXPECT_EQ(app.modeDisplay->opened3D.back(), true);
    EXPECT_TRUE(app.Is3DActive());
    EXPECT_TRUE(app.DrawsOnTheScreenImage());

    // Forced: a new window in the same mode, keeping 3-D.
    app.ReapplyScreenMode();
    EXPECT_NE(app.mMainWindow, first);
    EXPECT_FALSE(IsAppWindow(first));
    EXPECT_EQ(app.display->opens, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(app.modeDisplay->opened3D.back(), true);
    EXPECT_TRUE(app.mWindowed);

    // Full screen is a borderless topmost window the backend makes the desktop's full screen.
    app.sound->windowedFlags.clear();
    app.SetWindowed(false);
    // The mode is held by the application, by its record of the window, and by the display. A
    // switch has to leave the three in agreement.
    EXPECT_FALSE(app.mWindowed);
    EXPECT_FALSE(app.mWindowIsWindowed);
    EXPECT_FALSE(app.display->mWindowed);
    const HeadlessBackend::WindowState* full = hb->Window(app.mMainWindow);
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->spec.fullScreen);
    EXPECT_FALSE(full->spec.decorated);
    EXPECT_EQ(full->show, SW_SHOW);
    EXPECT_EQ(full->raised, 1);
    EXPECT_TRUE(app.DrawsOnTheScreenImage());
    EXPECT_EQ(app.sound->windowedFlags, (std::vector<bool>{false}));

    app.SetWindowed(true);
    // The switch built another window, so its state is looked up again by the new handle; the
    // pointer in full belonged to the window before.
    const HeadlessBackend::WindowState* window = hb->Window(app.mMainWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->spec.fullScreen);
    EXPECT_TRUE(window->spec.decorated);
    EXPECT_EQ(window->spec.client.Width(), 640);
    EXPECT_TRUE(app.mWindowIsWindowed);
    EXPECT_EQ(app.sound->windowedFlags, (std::vector<bool>{false, true}));
    EXPECT_EQ(app.display->opens, (std::vector<bool>{true, true, true, false, true}));
    EXPECT_EQ(app.reopenings, 5);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ScreenModeTest, WithoutAWindowedModeTheWindowStaysFullScreen) {
    ModeApp app;
    // The windowed open at start-up is refused for its colour depth and the full-screen one
    // accepted, which gives the opens true, false below.
    app.openResults = {R::RESULT_INVALID_COLORDEPTH, R::RESULT_OK};
    app.Init();
    ASSERT_TRUE(app.mWindowedUnavailable);
    ASSERT_FALSE(app.mWindowed);
    const WindowHandle window = app.mMainWindow;

    app.SetWindowed(true);  // the same mode as before: nothing is rebuilt
    EXPECT_FALSE(app.mWindowed);
    EXPECT_EQ(app.mMainWindow, window);
    EXPECT_EQ(app.display->opens, (std::vector<bool>{true, false}));

    app.ChangeScreenMode(true, false, true);  // forced: rebuilt, still in full screen
    EXPECT_NE(app.mMainWindow, window);
    EXPECT_FALSE(app.mWindowIsWindowed);
    // The forced rebuild adds a single full-screen open. The windowed mode is not tried again,
    // although the caller asked for it, because its refusal at start-up is remembered.
    EXPECT_EQ(app.display->opens, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(app.sound->windowedFlags.back(), false);
}

TEST_F(ScreenModeTest, ARefusedModeLeavesTheSoundWithTheModeTheWindowGot) {
    ModeApp app;
    app.Init();
    // The full-screen open is refused and the windowed one after it accepted. With the open from
    // Init that makes true, false, true.
    app.openResults = {R::RESULT_EXCLUSIVE_FAIL, R::RESULT_OK};
    app.SetWindowed(false);
    EXPECT_TRUE(app.mFullScreenUnavailable);
    EXPECT_TRUE(app.mWindowIsWindowed);
    EXPECT_EQ(app.display->opens, (std::vector<bool>{true, false, true}));
    ASSERT_FALSE(app.sound->windowedFlags.empty());
    // Only the last flag is checked, so the sound manager may also hear of the refused attempt, as
    // long as it ends on the mode that the window really has.
    EXPECT_EQ(app.sound->windowedFlags.back(), true);
    EXPECT_TRUE(app.DrawsOnTheScreenImage());
}

TEST_F(ScreenModeTest, WhileALinkIsPendingTheRebuiltWindowLeavesTheFocusAlone) {
    // Accepts the link without starting anything, which leaves it pending for the switch below.
    SetLinkOpener([](const std::string&) { return true; });
    ModeApp app;
    app.Init();
    ASSERT_TRUE(app.OpenLinkInBrowser("https://example.org/", false));
    app.SetWindowed(false);
    const HeadlessBackend::WindowState* quiet = hb->Window(app.mMainWindow);
    ASSERT_NE(quiet, nullptr);
    // The rebuilt window is shown without activation and not raised, so that it does not cover a
    // browser that may be about to appear.
    EXPECT_EQ(quiet->show, SW_SHOWNOACTIVATE);
    EXPECT_EQ(quiet->raised, 0);
    EXPECT_TRUE(IsAppWindowVisible(app.mMainWindow));

    // Ends the pending link, so the next rebuild may take the focus again.
    app.OnLinkOpenFailed("https://example.org/");
    app.SetWindowed(true);
    const HeadlessBackend::WindowState* raised = hb->Window(app.mMainWindow);
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->show, SW_SHOW);
    EXPECT_EQ(raised->raised, 1);
}

TEST_F(ScreenModeTest, RendererSwitchBranches) {
    ModeApp app;
    app.Init();
    const auto opens = [&] { return app.display->opens.size(); };

    // The second argument decides whether the display is reopened now. Since the wanted renderer
    // is already in use, even true opens nothing.
    app.SwitchRenderer(false, true);  // already 2-D
    EXPECT_EQ(opens(), 1u);
    EXPECT_FALSE(app.m3DSettingChanged);

    app.SwitchRenderer(true, false);  // only the wish is stored
    // Is3DActive follows the stored wish, not the open display: the display has still been opened
    // once, in 2-D.
    EXPECT_TRUE(app.Is3DActive());
    EXPECT_TRUE(app.m3DSettingChanged);
    EXPECT_EQ(opens(), 1u);
    // Takes the wish back, again without an open, so that the next call is a real change from 2-D
    // to 3-D.
    app.SwitchRenderer(false, false);

    // 3-D refused by the display: 2-D again, reopened, silently.
    app.openResults = {R::RESULT_3D_FAIL, R::RESULT_OK};
    app.SwitchRenderer(true, true);
    EXPECT_FALSE(app.Is3DActive());
    EXPECT_EQ(app.modeDisplay->opened3D, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(app.DrawsOnTheScreenImage());
    EXPECT_TRUE(app.MarkedAllDirty());
    EXPECT_TRUE(boxes.empty());

    // 3-D accepted, then switched off again.
    app.openResults = {R::RESULT_OK};
    app.SwitchRenderer(true, true);
    EXPECT_TRUE(app.Is3DActive());
    EXPECT_TRUE(app.DrawsOnTheScreenImage());
    app.SwitchRenderer(false, true);
    EXPECT_FALSE(app.Is3DActive());
    EXPECT_EQ(app.modeDisplay->opened3D, (std::vector<bool>{false, true, false, true, false}));
    // One open from Init, two for the refused 3-D attempt and its fallback, one for the accepted
    // 3-D, and one for the return to 2-D.
    EXPECT_EQ(app.reopenings, 5);
    EXPECT_TRUE(boxes.empty());
}

using ScreenModeDeathTest = ScreenModeTest;

// Body of the death test, run in the child process. Storing the 3-D wish first makes the later
// call for 2-D a real change that must reopen the display, and that open is scripted to fail.
[[noreturn]] void ReopenIn2DFailing() {
    ModeApp app;
    app.Init();
    app.SwitchRenderer(true, false);
    app.openResults = {R::RESULT_SURFACE_FAIL};
    app.SwitchRenderer(false, true);
    // Reached only if the application survives the failed open. The code differs from the expected
    // 1, so surviving fails the test.
    std::exit(7);
}

TEST_F(ScreenModeDeathTest, A2DDisplayThatCannotReopenEndsTheProgram) {
    SetMessageBoxHandler(nullptr);  // the box is written out
    // Both the exit code and the text count: googletest matches the pattern against what the child
    // writes to standard error, which is why the box has to be written out rather than handed to
    // the fixture's handler.
    EXPECT_EXIT(ReopenIn2DFailing(), ::testing::ExitedWithCode(1),
                "Failed to initialize DirectDraw: RESULT_SURFACE_FAIL");
}

// The display itself, with the renderer it has: whatever a 3-D open answers, the application ends
// on an open display and agrees with it about 3-D.
TEST_F(ScreenModeTest, TheRealDisplaySwitchesRendererAndMode) {
    struct RealDisplayApp : TestApp {
        Plinth::DDInterface* NewDisplayInterface() override { return new Plinth::DDInterface(this); }
        bool SkipChangeDirectory(const std::string&) override { return true; }
    } app;
    app.InitializeApplication();
    // Taken once and used to the end: switching the renderer or the mode reopens this same display
    // object and does not replace it.
    Plinth::DDInterface* dd = app.mDDInterface.get();
    ASSERT_TRUE(dd->mInitialized);

    app.SwitchRenderer(true, true);
    EXPECT_TRUE(dd->mInitialized);
    EXPECT_EQ(app.fake->TargetImage(), dd->ScreenImage());
    // Whether 3-D opens depends on the renderer at hand, so both results are accepted. If the
    // application fell back to 2-D, the display must still hold the reason.
    if (!app.Is3DActive()) {
        EXPECT_NE(dd->mLastError.find("3D init error"), std::string::npos);
    }
    app.SwitchRenderer(false, true);
    EXPECT_FALSE(app.Is3DActive());
    EXPECT_TRUE(dd->mInitialized);

    app.SetWindowed(false);
    EXPECT_TRUE(dd->mInitialized);
    EXPECT_FALSE(dd->mWindowed);
    EXPECT_EQ(app.fake->TargetImage(), dd->ScreenImage());

    // A desktop that refuses the exclusive mode sends the program back to a window.
    app.SetWindowed(true);
    // Reads the settings, changes one field and writes them back, so the rest of the desktop stays
    // as it was.
    DesktopSettings desktop = GetDesktopSettings();
    desktop.exclusiveRefused = true;
    SetDesktopSettings(desktop);
    app.SetWindowed(false);
    EXPECT_TRUE(app.mFullScreenUnavailable);
    EXPECT_TRUE(app.mWindowed);
    EXPECT_TRUE(dd->mInitialized);
    EXPECT_TRUE(dd->mWindowed);
    EXPECT_TRUE(boxes.empty());
}

// Each display open is recorded with the refresh rate it found, reopenings for the renderer too.
TEST_F(ScreenModeTest, DisplayOpensAreRecordedWithTheirRefreshRate) {
    const std::string file = kandrel::test::MakeTempDir("demo") + "/modes.dmo";
    {
        // The recording application is destroyed at the end of this block, before the second one
        // reads the file.
        ModeApp app;
        app.mRecording = true;
        app.mDemoFileName = file;
        app.Init();
        DesktopSettings desktop = GetDesktopSettings();
        // Changed after Init, so the first open met the earlier rate, while the refused 3-D open
        // and its 2-D fallback meet 85. A replay that stopped at the first record would not have
        // to end on 85.
        desktop.refreshRate = 85;
        SetDesktopSettings(desktop);
        app.openResults = {R::RESULT_3D_FAIL, R::RESULT_OK};
        app.SwitchRenderer(true, true);
        EXPECT_EQ(app.mRefreshRate, 85);
        app.m3DSettingChanged = false;
    }
    ModeApp app;
    app.mPlaying = true;
    app.mDemoFileName = file;
    std::string message;
    ASSERT_TRUE(app.ReadDemoFile(&message)) << message;
    // Both fields start with values the recording does not end on, so 85 and true below can only
    // come from the replay.
    app.mRefreshRate = 0;
    app.mWindowed = false;
    // No update ran between the recorded opens, so this single call must work through the whole
    // recording; the check that playback has ended depends on it.
    app.ReplayDemoEvents();
    EXPECT_EQ(app.mRefreshRate, 85);
    EXPECT_TRUE(app.mWindowed);
    EXPECT_FALSE(app.mDemoDesynced);
    EXPECT_TRUE(app.DemoPlaybackEnded());
}

TEST_F(ScreenModeTest, DrawingInVideoMemoryRedrawsOnlyWhenItChanges) {
    ModeApp app;
    app.Init();
    app.SetDrawInVideoMemory(false);
    EXPECT_TRUE(app.fake->Take().empty());
    app.SetDrawInVideoMemory(true);
    EXPECT_TRUE(app.mDrawInVideoMemory);
    EXPECT_TRUE(app.MarkedAllDirty());
    EXPECT_TRUE(app.DrawsOnTheScreenImage());
    app.SetDrawInVideoMemory(true);
    // MarkedAllDirty has emptied the log above, so an entry here could only come from setting the
    // same value a second time.
    EXPECT_TRUE(app.fake->Take().empty());
}

// Volumes and mutes.

TEST_F(ScreenModeTest, VolumesReachTheManagersAsZeroWhileMuted) {
    ModeApp app;
    app.Init();
    // Comparing the whole list also shows that start-up sends each volume once, not repeatedly.
    EXPECT_EQ(app.music->volumes, (std::vector<double>{0.85}));
    EXPECT_EQ(app.sound->volumes, (std::vector<double>{0.85}));

    app.ChangeMusicVolume(0.4);
    app.ChangeEffectsVolume(0.6);
    // Exact comparison of doubles is right here, since the value is passed through unchanged. Any
    // scaling on the way would break it.
    EXPECT_EQ(app.music->volumes.back(), 0.4);
    EXPECT_EQ(app.sound->volumes.back(), 0.6);

    // Mutes are counted: two of them need two restores. The first restore below takes the count
    // from 2 to 1 and stays silent; the second reaches 0 and sends the stored 0.3 and 0.6.
    app.SilenceAudio(false);
    app.SilenceAudio(false);
    EXPECT_TRUE(app.SoundIsMuted());
    EXPECT_EQ(app.music->volumes.back(), 0.0);
    EXPECT_EQ(app.sound->volumes.back(), 0.0);
    app.ChangeMusicVolume(0.3);  // stored, but silent
    EXPECT_EQ(app.music->volumes.back(), 0.0);
    EXPECT_EQ(app.MusicVolumeLevel(), 0.3);
    EXPECT_EQ(app.EffectsVolumeLevel(), 0.6);

    app.RestoreAudio(false);
    EXPECT_TRUE(app.SoundIsMuted());
    EXPECT_EQ(app.music->volumes.back(), 0.0);
    app.RestoreAudio(false);
    EXPECT_FALSE(app.SoundIsMuted());
    EXPECT_EQ(app.music->volumes.back(), 0.3);
    EXPECT_EQ(app.sound->volumes.back(), 0.6);

    // More restores than mutes change nothing.
    const size_t applied = app.music->volumes.size();
    app.RestoreAudio(false);
    app.RestoreAudio(true);
    EXPECT_EQ(app.mMuteCount, 0);
    EXPECT_EQ(app.mAutoMuteCount, 0);
    EXPECT_EQ(app.music->volumes.size(), applied);

    // The system volume is the mixer's own; the two volumes stay.
    app.ChangeSystemVolume(0.25);
    EXPECT_EQ(app.SystemVolumeLevel(), 0.25);
    EXPECT_EQ(app.MusicVolumeLevel(), 0.3);
    EXPECT_EQ(app.EffectsVolumeLevel(), 0.6);
}

TEST_F(ScreenModeTest, AutomaticAndUserMutesAreCountedApart) {
    ModeApp app;
    app.Init();
    app.SilenceAudio(true);
    app.SilenceAudio(false);
    // mMuteCount includes the automatic mutes, and mAutoMuteCount is the part of it they make up.
    // The automatic mute gives 1 and 1, the player's 2 and 1; the automatic restore lowers both,
    // to 1 and 0.
    EXPECT_EQ(app.mMuteCount, 2);
    EXPECT_EQ(app.mAutoMuteCount, 1);
    app.RestoreAudio(true);  // the focus came back; the player's own mute holds
    EXPECT_EQ(app.mMuteCount, 1);
    EXPECT_EQ(app.mAutoMuteCount, 0);
    EXPECT_TRUE(app.SoundIsMuted());
    EXPECT_EQ(app.music->volumes.back(), 0.0);
}

TEST_F(ScreenModeTest, LosingTheFocusMutesUnlessSwitchedOff) {
    // With muting switched off, the volume while inactive is expected to stay at the 0.5 set
    // below.
    struct Case {
        bool muteWhenInactive;
        double whileInactive;
    } cases[] = {{true, 0.0}, {false, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.muteWhenInactive ? "mute when inactive" : "play on when inactive");
        ModeApp app;
        app.Init();
        app.mMuteWhenInactive = c.muteWhenInactive;
        app.ChangeMusicVolume(0.5);
        app.ChangeEffectsVolume(0.5);
        // Signal only reports the event. The messages it causes must be dispatched, and those the
        // application put aside must then be processed, before its state can be checked.
        hb->Signal(app.mMainWindow, NativeEvent::Kind::FocusLost);
        Message m;
        while (PeekWindowMessage(m)) DispatchWindowMessage(m);
        while (app.ProcessDeferredMessages(true)) {}
        EXPECT_FALSE(app.mHasFocus);
        EXPECT_EQ(app.music->volumes.back(), c.whileInactive);
        EXPECT_EQ(app.sound->volumes.back(), c.whileInactive);
        hb->Signal(app.mMainWindow, NativeEvent::Kind::FocusGained);
        while (PeekWindowMessage(m)) DispatchWindowMessage(m);
        while (app.ProcessDeferredMessages(true)) {}
        EXPECT_TRUE(app.mHasFocus);
        EXPECT_EQ(app.music->volumes.back(), 0.5);
        EXPECT_EQ(app.sound->volumes.back(), 0.5);
        // Holds for both cases: regaining the focus must undo a mute that was made, and must not
        // push the count below zero where none was.
        EXPECT_EQ(app.mMuteCount, 0);
    }
}

// Links, judged on the timer with the virtual clock.

class LinkTest : public ScreenModeTest {
protected:
    void SetUp() override {
        ScreenModeTest::SetUp();
        SetLinkOpener([this](const std::string& link) {
            opened.push_back(link);
            // Read at the time of the call, so a test can change the opener's answer between two
            // links.
            return openerAnswer;
        });
    }
    // Timer messages every 100 ms for the given time.
    void RunTimers(ModeApp& app, int ms) {
        for (int t = 0; t < ms; t += 100) {
            // The clock moves before the message is delivered, so the timer handler sees the new
            // time. 300 ms gives three ticks, at 100, 200 and 300; a time that is no multiple of
            // 100 is rounded up.
            hb->Clock().AdvanceMs(100);
            // Calls the window procedure directly rather than posting, so each tick is handled at
            // exactly the time just set.
            Plinth::PlinthAppBase::WindowProcedure(app.mMainWindow, WM_TIMER,
                                                   Plinth::PlinthAppBase::kFrameTimerId, 0);
            while (app.ProcessDeferredMessages(true)) {}
        }
    }
    // Takes the application through a real loss of focus. Tests call it before opening a link to
    // begin inactive, or afterwards to act as the browser coming to the front.
    void Deactivate(ModeApp& app) {
        hb->Signal(app.mMainWindow, NativeEvent::Kind::FocusLost);
        Message m;
        while (PeekWindowMessage(m)) DispatchWindowMessage(m);
        while (app.ProcessDeferredMessages(true)) {}
    }
    // An application whose timer has been running steadily for a second.
    void Start(ModeApp& app) {
        app.Init();
        RunTimers(app, 1000);
    }
    std::vector<std::string> opened;
    bool openerAnswer = true;
};

TEST_F(LinkTest, OpeningAndRepeatingALink) {
    ModeApp app;
    Start(app);
    // Returns false before the opener is reached, as the empty list shows; this differs from the
    // refusal by the opener below, where the link is recorded.
    EXPECT_FALSE(app.OpenLinkInBrowser("ftp://example.org/", false));  // never handed on
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(app.mLinkPending);

    openerAnswer = false;
    EXPECT_FALSE(app.OpenLinkInBrowser("https://example.org/a", false));
    EXPECT_FALSE(app.mLinkPending);

    openerAnswer = true;
    EXPECT_TRUE(app.OpenLinkInBrowser("https://example.org/a", false));
    EXPECT_TRUE(app.mLinkPending);
    EXPECT_EQ(app.mLinkTime, TickCount());
    hb->Clock().AdvanceMs(50);
    EXPECT_TRUE(app.OpenLinkInBrowser("https://example.org/a", false));  // pending: not again
    // The repeat reports success but leaves the opening time alone, so asking again cannot put off
    // the judgement.
    EXPECT_EQ(app.mLinkTime, TickCount() - 50);
    EXPECT_TRUE(app.OpenLinkInBrowser("https://example.org/b", false));
    // The first entry for a is the attempt the opener refused, the second the accepted one. The
    // repeat while pending is missing, whereas b went through although a was still pending.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a", "https://example.org/a",
                                                "https://example.org/b"}));
    EXPECT_EQ(app.mLastLink, "https://example.org/b");
}

TEST_F(LinkTest, StayingActiveFor12SecondsMeansTheBrowserNeverCame) {
    ModeApp app;
    Start(app);
    ASSERT_TRUE(app.OpenLinkInBrowser("https://example.org/", true));
    // The limit must be exceeded, not just reached: the tick at 12000 ms leaves the link pending
    // and the one at 12100 ms gives it up.
    RunTimers(app, 12000);
    EXPECT_TRUE(app.mLinkPending);
    RunTimers(app, 100);
    EXPECT_FALSE(app.mLinkPending);
    EXPECT_FALSE(app.mShuttingDown);  // a failed link never quits
}

TEST_F(LinkTest, StayingInactiveFor8SecondsMeansTheBrowserCame) {
    ModeApp app;
    Start(app);
    // Done before the link is opened, because losing activation while a link is pending counts as
    // success at once. This way the 8 seconds alone decide.
    Deactivate(app);
    ASSERT_FALSE(app.mActive);
    ASSERT_TRUE(app.OpenLinkInBrowser("https://example.org/", true));
    RunTimers(app, 8000);
    EXPECT_TRUE(app.mLinkPending);
    RunTimers(app, 100);
    EXPECT_FALSE(app.mLinkPending);
    EXPECT_TRUE(app.mShuttingDown);  // quit after the link
}

TEST_F(LinkTest, AStalledTimerPutsTheJudgementOffForFiveSeconds) {
    ModeApp app;
    Start(app);
    Deactivate(app);
    ASSERT_TRUE(app.OpenLinkInBrowser("https://example.org/", false));
    RunTimers(app, 3000);
    // Without the postponement, the 8-second limit for an inactive application would end the wait
    // at 8100 ms. The gap noticed at 5100 ms moves the judgement to after 10100 ms, so the tick at
    // 10200 ms makes it.
    hb->Clock().AdvanceMs(2000);  // no timer for 2 s, as while the system was busy
    RunTimers(app, 100);          // the gap is noticed 5100 ms after opening
    RunTimers(app, 5000);         // 10100 ms after opening, but only 5000 after the gap
    EXPECT_TRUE(app.mLinkPending);
    RunTimers(app, 100);
    EXPECT_FALSE(app.mLinkPending);
    // The link succeeded, but it was opened without the request to quit afterwards.
    EXPECT_FALSE(app.mShuttingDown);
}

TEST_F(LinkTest, LosingActivationWhileALinkIsPendingIsSuccess) {
    ModeApp app;
    Start(app);
    ASSERT_TRUE(app.OpenLinkInBrowser("https://example.org/", true));
    // Just 300 ms, far below the 8 and 12 second limits, so the success that follows can only come
    // from the loss of activation.
    RunTimers(app, 300);
    Deactivate(app);
    EXPECT_FALSE(app.mLinkPending);
    EXPECT_TRUE(app.mShuttingDown);
}

}  // namespace
