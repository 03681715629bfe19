#include <gtest/gtest.h>

#include "engine/app/PlinthAppBase.h"
#include "engine/graphics/DDInterface.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/system/msgbox.h"
#include "platform/window/window.h"
#include "support/restored.h"

namespace {

using namespace platform;

struct SmokeApp : Plinth::PlinthAppBase {
    SmokeApp() {
        mCommandLineRead = true;
        mProductName = "KandrelSmoke";
    }
    bool AdvanceOneUpdate() override {
        const bool r = PlinthAppBase::AdvanceOneUpdate();
        if (++updates == 30) RequestShutdown();
        return r;
    }
    int updates = 0;
};

// The real backend with SDL's dummy video and audio drivers, and a small application on it.
class SdlSmoke : public ::testing::Test {
protected:
    void SetUp() override {
        if (!StartWindowSystem(WindowBackendKind::Sdl)) GTEST_SKIP() << "SDL video cannot start here";
        started_ = true;
        SetMessageBoxHandler([](const MessageBoxRequest& r) { return DefaultMessageBoxAnswer(r.style); });
    }
    void TearDown() override {
        if (!started_) return;
        SetMessageBoxHandler(nullptr);
        StopWindowSystem();
    }
    static void Initialise(SmokeApp& app) {
        app.mWidth = 320;
        app.mHeight = 240;
        app.InitializeApplication();
    }

private:
    bool started_ = false;
    // An application's start makes the program's folder the working folder.
    kandrel::test::WorkingFolderRestored workingFolder_;
};

TEST_F(SdlSmoke, ConstructInitialiseRunAndShutDown) {
    SmokeApp app;
    Initialise(app);
    ASSERT_TRUE(app.mInitialized);
    EXPECT_NE(NativeWindowObject(app.mMainWindow), nullptr);
    EXPECT_EQ(NativeWindowObject(app.mInvisibleWindow), nullptr);
    EXPECT_NE(app.GetSoundManager(), nullptr);
    EXPECT_NE(app.GetMusicInterface(), nullptr);
    app.RunApplication();
    EXPECT_GE(app.updates, 30);
    EXPECT_GE(app.mUpdateCount, 30);
    EXPECT_TRUE(app.mShuttingDown);
    EXPECT_FALSE(app.mCursorThreadRunning);
    SetClipboardText("kandrel");
    app.SelectCursor(3);
}

// Switching between a window and the desktop's full screen on the real backend, presenting in each.
TEST_F(SdlSmoke, SwitchesBetweenAWindowAndFullScreen) {
    SmokeApp app;
    Initialise(app);
    ASSERT_TRUE(app.mWindowIsWindowed);
    for (bool windowed : {false, true, false}) {
        app.SetWindowed(windowed);
        EXPECT_EQ(app.mWindowIsWindowed, windowed);
        EXPECT_NE(NativeWindowObject(app.mMainWindow), nullptr);
        ASSERT_TRUE(app.mDDInterface->mInitialized);
        EXPECT_EQ(app.mDDInterface->mWindowed, windowed);
        EXPECT_TRUE(app.mDDInterface->PresentFrame());
    }
    app.RequestShutdown();
}

}  // namespace
