// The application draws a known scene through its widget pass, presents it, and the frame that
// reaches the window is read back from the headless capture; in 2-D and through the 3-D renderer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>
#include <vector>

#include "engine/app/PlinthAppBase.h"
#include "engine/graphics/D3DInterface.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/ddraw/present.h"
#include "platform/system/msgbox.h"
#include "platform/window/window.h"
#include "support/restored.h"

using namespace Plinth;

namespace {

constexpr int kWidth = 64, kHeight = 48;

// Stands in for the application's widget pass and draws a fixed scene on the display's screen
// image. Neither pointer is owned, so the application and the sprite must outlive it.
class SceneWidgets : public WidgetManager {
public:
    SceneWidgets(PlinthAppBase* app, MemoryImage* sprite) : WidgetManager(app), app_(app), sprite_(sprite) {}
    // Draws the whole scene on each call without looking at what is dirty, so a display that was
    // reopened also gets a complete picture. The return value tells the application that something
    // was drawn.
    bool PaintDirty() override {
        Graphics g(app_->mDDInterface->ScreenImage());
        g.SetColor(Color(0, 0, 255));
        g.FillRect(0, 0, kWidth, kHeight);
        g.SetColor(Color(255, 0, 0));
        g.FillRect(10, 10, 20, 10);
        g.DrawImageAt(sprite_, 40, 20);
        return true;
    }

private:
    PlinthAppBase* app_;
    MemoryImage* sprite_;
};

class SceneApp : public PlinthAppBase {
public:
    SceneApp(MemoryImage* sprite, bool use3D) : use3D_(use3D) {
        // The base constructor has already made a manager; it is freed before its pointer is
        // replaced, or it would leak.
        delete mWidgetManager;
        mWidgetManager = new SceneWidgets(this, sprite);
        mProductName = "KandrelTest";
        mCommandLineRead = true;
        mWidth = kWidth;
        mHeight = kHeight;
    }
    // Sets the 3-D choice on the new display before handing it back, because DDInterface must have
    // it before it is opened.
    DDInterface* NewDisplayInterface() override {
        DDInterface* display = PlinthAppBase::NewDisplayInterface();
        display->mIs3D = use3D_;
        return display;
    }

private:
    bool use3D_;
};

// A 4 x 4 green frame with a clear middle.
std::vector<uint32_t> SpritePixels() {
    std::vector<uint32_t> p(16, 0xFF00FF00);
    // Pixel (x, y) is at y * 4 + x, so these four are (1, 1), (2, 1), (1, 2) and (2, 2).
    for (int i : {5, 6, 9, 10}) p[size_t(i)] = 0x00000000;
    return p;
}

// Builds the frame by hand, without Graphics. At 16 bits the channels keep their top five or six
// bits, giving 0xF8 and 0xFC. At 32 bits the filled colours come out as 0xFE, while the sprite is
// copied and keeps its full 0xFF.
std::vector<uint32_t> Expected(bool sixteen) {
    const uint32_t blue = sixteen ? 0xFF0000F8 : 0xFF0000FE;
    const uint32_t red = sixteen ? 0xFFF80000 : 0xFFFE0000;
    const uint32_t green = sixteen ? 0xFF00FC00 : 0xFF00FF00;
    std::vector<uint32_t> e(size_t(kWidth) * kHeight, blue);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 30; ++x) e[size_t(y) * kWidth + size_t(x)] = red;
    const std::vector<uint32_t> sprite = SpritePixels();
    // The sprite's corner is at (40, 20). Its pixels with zero alpha are skipped, so the blue
    // background shows through the middle.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            if (sprite[size_t(y) * 4 + size_t(x)] >> 24) e[size_t(20 + y) * kWidth + size_t(40 + x)] = green;
    return e;
}

// The scene's application, opened on the current desktop.
struct OpenedScene {
    // The application receives the sprite's address before the sprite has pixels; they are set in
    // time for InitializeApplication.
    explicit OpenedScene(bool use3D) : app(&sprite, use3D) {
        const std::vector<uint32_t> pixels = SpritePixels();
        sprite.SetPixels(pixels.data(), 4, 4, true);
        app.InitializeApplication();
    }
    // Declared before app, so the sprite is built first and destroyed last, and the pointer held
    // by the widgets stays valid throughout.
    MemoryImage sprite{nullptr};
    SceneApp app;
};

class DisplaySceneTest : public ::testing::TestWithParam<std::tuple<int, bool>> {
protected:
    // The window system has to run before an application creates its window. Message boxes are
    // answered with their default, so a failing start cannot wait for a user.
    void SetUp() override {
        ASSERT_TRUE(platform::StartWindowSystem(platform::WindowBackendKind::Headless));
        platform::SetMessageBoxHandler(
            [](const platform::MessageBoxRequest& r) { return platform::DefaultMessageBoxAnswer(r.style); });
    }
    // Runs after the test body has returned, when its local OpenedScene is already destroyed, so
    // no application is left using the window system that stops here.
    void TearDown() override {
        platform::SetMessageBoxHandler(nullptr);
        platform::StopWindowSystem();
        platform::ResetDesktopSettings();
        platform::ForgetPresentedFrames();
    }
    // An application's start makes the program's folder the working folder.
    kandrel::test::WorkingFolderRestored workingFolder;
};

TEST_P(DisplaySceneTest, PresentedFrameIsTheDrawnScene) {
    // A depth of 555 is a marker for the 16-bit desktop with five green bits, not a real bit
    // count.
    const auto [depth, use3D] = GetParam();
    platform::SetDesktopSettings(depth == 555 ? platform::DesktopOfDepth(16, true)
                                              : platform::DesktopOfDepth(depth));
    OpenedScene scene(use3D);
    SceneApp& app = scene.app;
    ASSERT_NE(app.mMainWindow, 0u);
    ASSERT_NE(app.mDDInterface, nullptr);
    ASSERT_TRUE(app.mDDInterface->mInitialized);
    ASSERT_EQ(app.mDDInterface->mIs3D, use3D);
    // Drops whatever the start of the application presented, so the frame below is the drawn
    // scene.
    platform::ForgetPresentedFrames();
    ASSERT_TRUE(app.PaintDirtyWidgets());

    platform::PresentedFrame frame;
    ASSERT_TRUE(platform::LastPresentedFrame(frame));
    EXPECT_EQ(frame.window, app.mMainWindow);
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);
    std::vector<uint32_t> expected = Expected(depth != 32);
    // Expected assumes six green bits; with five, full green widens to 31 << 3 = 0xF8.
    if (depth == 555)
        for (uint32_t& p : expected)
            if (p == 0xFF00FC00) p = 0xFF00F800;
    // The 32-bit software fill scales its colour by alpha / 256 (255 gives 254); the device blends
    // exactly. Everything else matches to the bit.
    const int tolerance = depth == 32 && use3D ? 1 : 0;
    // Compares the four bytes of a pixel one by one, alpha included, so a difference in one
    // channel cannot carry into the next.
    auto differs = [tolerance](uint32_t a, uint32_t b) {
        for (int s = 0; s < 32; s += 8)
            if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance) return true;
        return false;
    };
    int wrong = 0, first = -1;
    // The count rises at mismatches only, because && skips the right side otherwise, and first
    // keeps the index of the earliest one for the message.
    for (size_t i = 0; i < expected.size(); ++i)
        if (differs(frame.argb[i], expected[i]) && wrong++ == 0) first = int(i);
    EXPECT_EQ(wrong, 0) << "first at " << first % kWidth << "," << first / kWidth << ": " << std::hex
                        << (first >= 0 ? frame.argb[size_t(first)] : 0) << " for "
                        << (first >= 0 ? expected[size_t(first)] : 0);
}

// Three desktops, each in 2-D and 3-D, make six runs.
INSTANTIATE_TEST_SUITE_P(Depths, DisplaySceneTest,
                         ::testing::Combine(::testing::Values(16, 555, 32), ::testing::Bool()));

}  // namespace

namespace {

// A TEST_F on a parameterised fixture has no parameter, so GetParam must not be called here.
TEST_F(DisplaySceneTest, MinimisedWindowDrawsNothingIn3D) {
    platform::SetDesktopSettings(platform::DesktopOfDepth(32));
    OpenedScene scene(true);
    SceneApp& app = scene.app;
    ASSERT_TRUE(app.mDDInterface->mIs3D);
    ASSERT_TRUE(app.PaintDirtyWidgets());
    platform::DirectDrawSurface* surface = app.mDDInterface->mDrawSurface;
    ASSERT_EQ(surface->PixelAt(1, 1) & 0xFFFFFF, 0x0000FFu);

    Image* screen = app.mDDInterface->ScreenImage();
    // While the flag is set, a fill must neither change the surface nor open a scene, and must not
    // be recorded as a runtime error.
    app.mMinimized = true;
    screen->FillRect(Rect(0, 0, 8, 8), Color(255, 255, 255), 0);
    EXPECT_EQ(surface->PixelAt(1, 1) & 0xFFFFFF, 0x0000FFu);
    EXPECT_FALSE(app.mDDInterface->mRenderer->SceneOpen());
    EXPECT_TRUE(Renderer().runtimeError.empty());

    app.mMinimized = false;
    screen->FillRect(Rect(0, 0, 8, 8), Color(255, 255, 255), 0);
    // Clearing the flag is enough for the next fill to reach the surface; nothing has to be
    // reopened.
    EXPECT_EQ(surface->PixelAt(1, 1) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace

namespace {

// A device failure during the frame: that frame is not shown, the application reopens the display
// in 2-D and the next frame is the scene drawn in 2-D.
TEST_F(DisplaySceneTest, FailedDrawFallsBackTo2D) {
    platform::SetDesktopSettings(platform::DesktopOfDepth(16));
    OpenedScene scene(true);
    SceneApp& app = scene.app;
    ASSERT_TRUE(app.mDDInterface->mIs3D);
    // Makes the device's draw calls fail from now on, so the fault strikes in the middle of the
    // next pass.
    app.mDDInterface->mRenderer->Device()->SetDrawFault(platform::DDERR_GENERIC);
    platform::ForgetPresentedFrames();
    app.PaintDirtyWidgets();
    platform::PresentedFrame frame;
    EXPECT_FALSE(platform::LastPresentedFrame(frame));
    EXPECT_FALSE(app.mDDInterface->mIs3D);
    ASSERT_TRUE(app.mDDInterface->mInitialized);
    EXPECT_EQ(app.mDDInterface->mRenderer->Device(), nullptr);

    // The pass after a lost presentation only presents again; the one after it draws.
    bool drew = false;
    // Stops at the first pass that reports drawing; the limit of three keeps a broken fallback
    // from looping for ever.
    for (int pass = 0; pass < 3 && !drew; ++pass) drew = app.PaintDirtyWidgets();
    ASSERT_TRUE(drew);
    ASSERT_TRUE(platform::LastPresentedFrame(frame));
    EXPECT_EQ(frame.argb, Expected(true));
}

}  // namespace
