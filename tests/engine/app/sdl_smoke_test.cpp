#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>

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
        if (each_update) each_update(updates + 1);
        if (++updates == 30) RequestShutdown();
        return r;
    }
    int updates = 0;
    std::function<void(int)> each_update;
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

// The pointer leaves the window as SDL tells it on X11: a last motion held at the window's edge,
// then the leave. SDL's global place need not follow: on X11 input sent through XTEST never renews
// it, and the dummy driver keeps the place of its last warp, here the edge read as a screen place,
// which lies inside the window. The application takes the pointer to be outside all the same.
TEST_F(SdlSmoke, ThePointerIsOutsideOnceTheWindowIsLeftWhereverTheGlobalPlaceStands) {
    constexpr int kEnterUpdate = 2, kSeenInsideUpdate = 10, kLeaveUpdate = 12, kSeenOutsideUpdate = 29;
    constexpr IntPoint kInside{100, 100};
    SmokeApp app;
    Initialise(app);
    ASSERT_TRUE(app.mWindowIsWindowed);
    const IntRect outer = GetAppWindowRect(app.mMainWindow);
    MoveAppWindow(app.mMainWindow, 0, 0, outer.Width(), outer.Height(), false);
    auto* native = static_cast<SDL_Window*>(NativeWindowObject(app.mMainWindow));
    ASSERT_NE(native, nullptr);
    // SDL's own place moves by a warp; the window's motion is pushed as the display sends it.
    const auto move = [&](IntPoint at) {
        SDL_WarpMouseInWindow(native, at.x, at.y);
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.windowID = SDL_GetWindowID(native);
        motion.motion.x = at.x;
        motion.motion.y = at.y;
        SDL_PushEvent(&motion);
    };
    bool inside_after_entering = false, inside_after_leaving = true, manager_inside_after_leaving = true;
    WindowHandle under_global_place = 0;
    app.each_update = [&](int update) {
        if (update == kEnterUpdate) move(kInside);
        if (update == kSeenInsideUpdate)
            inside_after_entering = app.mMouseInWindow && app.mWidgetManager->mPointerInWindow;
        if (update == kLeaveUpdate) {
            move({app.mWidth - 1, kInside.y});
            SDL_Event leave{};
            leave.type = SDL_WINDOWEVENT;
            leave.window.windowID = SDL_GetWindowID(native);
            leave.window.event = SDL_WINDOWEVENT_LEAVE;
            SDL_PushEvent(&leave);
        }
        if (update == kSeenOutsideUpdate) {
            inside_after_leaving = app.mMouseInWindow;
            manager_inside_after_leaving = app.mWidgetManager->mPointerInWindow;
            IntPoint global;
            SDL_GetGlobalMouseState(&global.x, &global.y);
            under_global_place = WindowFromScreenPoint(global);
        }
    };
    app.RunApplication();
    EXPECT_TRUE(inside_after_entering);
    ASSERT_EQ(under_global_place, app.mMainWindow) << "the global place no longer lies in the window";
    EXPECT_FALSE(inside_after_leaving);
    EXPECT_FALSE(manager_inside_after_leaving);
}

}  // namespace
