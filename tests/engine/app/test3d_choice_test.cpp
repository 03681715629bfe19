// The display's 3-D decision from the 3-D test's verdict, the application's hook and the verdict's
// way through a demo.
#include "app_fixture.h"
#include "engine/graphics/D3DTester.h"
#include "platform/system/file.h"
#include "platform/system/registry.h"
#include "support/test_env.h"

namespace {

using namespace apptest;
using namespace platform;
using kandrel::test::MakeTempDir;
using kandrel::test::WriteFileBytes;

// Keeps the verdict and the card lists in a folder of the test's own.
class ChoiceDisplay : public Plinth::DDInterface {
public:
    // The folder has to exist before Open, because NewD3DTester points the tester's files into it.
    // Two displays given the same folder share one stored verdict, which is how a test plays out a
    // second start of the program.
    ChoiceDisplay(Plinth::PlinthAppBase* app, std::string folder)
        : DDInterface(app), folder_(std::move(folder)) {}
    // The base class builds the tester and only its two file locations are changed afterwards, so
    // the test logic that runs is the engine's own. The caller receives the pointer as the base
    // returned it.
    Plinth::D3DTester* NewD3DTester() override {
        Plinth::D3DTester* tester = DDInterface::NewD3DTester();
        tester->mStoreFile = folder_ + "/registry.dat";
        tester->mCardListFolder = folder_;
        return tester;
    }

private:
    std::string folder_;
};

// Counts how often the display reports a test run to the application, so a test can tell a fresh
// verdict from one read back from the store.
class HookApp : public TestApp {
public:
    void On3DTestRun() override { ++testRuns; }
    int testRuns = 0;
};

class Choose3DTest : public AppTest {
protected:
    // Desktop settings are set outside the application object and would carry over into the next
    // test, so they are reset here before the base fixture tears down.
    void TearDown() override {
        ResetDesktopSettings();
        AppTest::TearDown();
    }
    // Opens a display for the application; the display goes with the application.
    ChoiceDisplay* OpenDisplay(HookApp& app, const std::string& folder) {
        // The display is handed to the application before Open, so the application already refers
        // to it while the 3-D decision is made. The returned pointer is only valid while the
        // application lives.
        auto* display = new ChoiceDisplay(&app, folder);
        app.mDDInterface.reset(display);
        display->Open(0, true);
        return display;
    }
};

TEST_F(Choose3DTest, TheVerdictDecides3D) {
    // The two "Before" scenes first run another application on the same folder, so the verdict is
    // already in the store when the checked application opens. The other three start with an empty
    // store.
    enum Scene { kPasses, kPassedBefore, kCardRefused, kCardRefusedBefore, kTooLittleMemory };
    // The first flags say who asks for the test and what mIs3D holds beforehand. The last three
    // are the expected outcome: whether a tester exists after Open, whether 3-D ends up on, and
    // whether the hook ran. Compare the two rows with a stored choice and a refused card: a new
    // warning turns 3-D off, but a known one leaves the stored choice on.
    struct Case {
        const char* name;
        bool byGame, bySettings, preset3D;
        Scene scene;
        bool ran, is3D, hook;
    } cases[] = {
        {"not asked", false, false, true, kPasses, false, true, false},
        {"automatic, passes", true, false, false, kPasses, true, true, true},
        {"automatic, passed before", true, false, false, kPassedBefore, true, true, false},
        {"automatic, card refused", true, false, true, kCardRefused, true, false, true},
        {"automatic, refused before", true, false, true, kCardRefusedBefore, true, false, false},
        {"stored choice kept on a pass", false, true, true, kPasses, true, true, true},
        {"stored choice off stays off", false, true, false, kPasses, true, false, true},
        {"stored choice, new warning", false, true, true, kCardRefused, true, false, true},
        {"stored choice, known warning", false, true, true, kCardRefusedBefore, true, true, false},
        {"stored choice, failure", false, true, true, kTooLittleMemory, true, false, true},
    };
    for (const Case& c : cases) {
        const std::string folder = MakeTempDir("choice");
        // A line "software" in this list is enough to draw a warning for the software 3-D device
        // the tests run on.
        if (c.scene == kCardRefused || c.scene == kCardRefusedBefore)
            WriteFileBytes(folder + "/vhwb.dat", "software\n");
        DesktopSettings desktop = DesktopOfDepth(32);
        // 1u << 20 is 1048576, too little for the test, so this scene gives a real failure and not
        // just a warning.
        if (c.scene == kTooLittleMemory) desktop.videoMemory = 1u << 20;
        SetDesktopSettings(desktop);
        // The earlier application is destroyed at the end of this block, and only the files in the
        // folder carry its verdict over to the next one.
        if (c.scene == kPassedBefore || c.scene == kCardRefusedBefore) {
            HookApp earlier;
            earlier.m3DTestRequestedByGame = true;
            OpenDisplay(earlier, folder);
        }

        HookApp app;
        app.m3DTestRequestedByGame = c.byGame;
        app.m3DTestRequestedBySettings = c.bySettings;
        // OpenDisplay can't be used here, because mIs3D must be set between construction and Open
        // to act as the stored choice.
        auto* display = new ChoiceDisplay(&app, folder);
        app.mDDInterface.reset(display);
        display->mIs3D = c.preset3D;
        display->Open(0, true);
        EXPECT_EQ(display->mD3DTester != nullptr, c.ran) << c.name;
        EXPECT_EQ(display->mIs3D, c.is3D) << c.name;
        // The hook runs once for a fresh verdict and not at all for one found in the store, even
        // though a tester exists in both cases.
        EXPECT_EQ(app.testRuns, c.hook ? 1 : 0) << c.name;
        // A warning is no failure: the test counts as passed.
        EXPECT_EQ(app.Is3DTestPassed(), c.ran && c.scene != kTooLittleMemory) << c.name;
        // The tester is kept with its verdict: the next open decides nothing.
        EXPECT_FALSE(display->Choose3D(0)) << c.name;
    }
}

TEST_F(Choose3DTest, TheVerdictIsKeptUnderTheApplicationsKey) {
    const std::string folder = MakeTempDir("key");
    HookApp app;
    app.mRegistryKey = "Maker\\Game\\";
    app.m3DTestRequestedByGame = true;
    OpenDisplay(app, folder);
    // The key is "SOFTWARE\" plus the application's key plus "Test3D". The backslash that already
    // ends mRegistryKey isn't doubled.
    EXPECT_EQ(app.mDDInterface->mD3DTester->ResultKey(), "SOFTWARE\\Maker\\Game\\Test3D");
    // Starts at 0, so the 2 expected below can only come from the store.
    uint32_t version = 0;
    EXPECT_TRUE(RegistryStore(folder + "/registry.dat")
                    .ReadDword("SOFTWARE\\Maker\\Game\\Test3D", "Version", version));
    EXPECT_EQ(version, 2u);
}

TEST_F(Choose3DTest, AReplayedDemoUsesTheRecordedVerdict) {
    const std::string recorded = MakeTempDir("recorded");
    WriteFileBytes(recorded + "/vhwb.dat", "software\n");
    HookApp recorder;
    // Recording must be on before the display opens, since the verdict goes into the demo during
    // Open.
    recorder.mDemo->mRecording = true;
    recorder.m3DTestRequestedByGame = true;
    OpenDisplay(recorder, recorded);
    const std::string warning = recorder.mDDInterface->mD3DTester->mWarning;
    ASSERT_EQ(warning, "Unsupported video card: Kandrel software 3-D device");
    recorder.mDemo->mRecording = false;

    // The player's own card would pass, and its store is left alone.
    const std::string played = MakeTempDir("played");
    HookApp player;
    player.mDemo->mPlaying = true;
    // The stream has to be in place before OpenDisplay, because the replay takes its verdict from
    // it while opening. The played folder has no card list, so a matching warning can only come
    // from the recording.
    player.mDemo->mStream.AssignBytes(recorder.mDemo->mStream.DataPointer(),
                                      recorder.mDemo->mStream.ByteLength());
    player.m3DTestRequestedByGame = true;
    ChoiceDisplay* display = OpenDisplay(player, played);
    EXPECT_EQ(display->mD3DTester->mWarning, warning);
    EXPECT_EQ(display->mD3DTester->mFailureReason, "");
    // The replayed verdict counts as new, so the hook runs and 3-D goes off, just as it does on a
    // first refusal.
    EXPECT_TRUE(display->mD3DTester->mNewResult);
    EXPECT_FALSE(display->mIs3D);
    EXPECT_EQ(player.testRuns, 1);
    // A demo that read something other than what was recorded would be marked as out of step here.
    EXPECT_FALSE(player.mDemo->mDesynced);
    EXPECT_FALSE(FileExists(played + "/registry.dat"));
}

}  // namespace

namespace {

// When the game asks for no test, only a stored choice of 3-D has the display checked; a stored
// choice of 2-D, or none, opens without a test.
TEST_F(Choose3DTest, OnlyAStoredThreeDChoiceAsksForTheCheck) {
    struct Case {
        const char* name;
        int stored;  // -1: nothing stored
        bool checked;
    } cases[] = {{"nothing stored", -1, false}, {"2-D stored", 0, false}, {"3-D stored", 1, true}};
    for (const Case& c : cases) {
        apptest::TestApp app;
        app.mRegistryKey = "KandrelTest\\Stored";
        // Removes a value that may be left under this key, so the -1 row really starts with
        // nothing stored.
        RegistryStore().Erase("SOFTWARE\\KandrelTest\\Stored", "Is3D");
        if (c.stored >= 0) {
            ASSERT_TRUE(app.WriteRegistryInt("Is3D", c.stored)) << c.name;
        }
        // The stored choice is read and the display opened in this one call, so the value must be
        // written before it.
        app.InitializeApplication();
        EXPECT_EQ(app.m3DTestRequestedBySettings, c.checked) << c.name;
        EXPECT_EQ(app.mDDInterface->mD3DTester != nullptr, c.checked) << c.name;
        EXPECT_EQ(app.mDDInterface->mIs3D, c.stored == 1) << c.name;
    }
}

TEST_F(Choose3DTest, AFreshVerdictErasesTheStoredChoice) {
    apptest::TestApp app;
    app.mRegistryKey = "KandrelTest\\Choice";
    // The value must be there before initialization: it is read first, which sets
    // m3DTestRequestedBySettings, and erased once the fresh verdict is in.
    ASSERT_TRUE(app.WriteRegistryInt("Is3D", 1));
    app.m3DTestRequestedByGame = true;
    app.InitializeApplication();
    ASSERT_NE(app.mDDInterface->mD3DTester, nullptr);
    int stored = 0;
    // A false return means that the value is gone, not that it was changed to 0.
    EXPECT_FALSE(app.ReadRegistryInt("Is3D", stored));
    // The stored choice asked for the check; the verdict of our device keeps 3-D on.
    EXPECT_TRUE(app.m3DTestRequestedBySettings);
    EXPECT_TRUE(app.mDDInterface->mIs3D);
}

}  // namespace
