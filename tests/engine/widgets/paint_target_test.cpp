#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/Graphics.h"
#include "../graphics/test_display.h"
#include "widget_test_support.h"

using namespace Plinth;
using namespace kandrel::test;

namespace {

// A display image that logs its locks into the tree's log.
class LoggedScreen : public DDImage {
public:
    LoggedScreen(DDInterface* display, Log* log) : DDImage(display), mLog(log) {}
    bool LockPixels() override {
        const bool ok = DDImage::LockPixels();
        mLog->push_back(ok ? "lock" : "lock failed");
        return ok;
    }
    bool UnlockPixels() override {
        mLog->push_back("unlock");
        return DDImage::UnlockPixels();
    }
    Log* mLog;
};

// Fills its area and notes how deep the target's lock was while it painted.
class Filler : public LogWidget {
public:
    using LogWidget::LogWidget;
    void Paint(Graphics& g) override {
        Add("Paint at lock " + std::to_string(static_cast<DDImage*>(g.mDestImage)->mLockCount));
        g.SetColor(Color(255, 0, 0));
        g.FillRect(0, 0, mWidth, mHeight);
        if (throwOnPaint) throw std::runtime_error("paint");
    }
};

class PaintTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = OpenTestDisplay(platform::DesktopOfDepth(16), 16);
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override {
        screen.reset();
        display.reset();
        ForgetTestDisplay();
    }
    // An opaque black screen-sized target, as the display's own screen image is.
    void MakeScreen(uint32_t fill = 0xFF000000) {
        screen = std::make_unique<LoggedScreen>(display.get(), &t.log);
        std::vector<uint32_t> pixels(16 * 16, fill);
        screen->SetPixels(pixels.data(), 16, 16, true);
        screen->EnsureSurface();
        t.manager.mTargetImage = screen.get();
        t.Take();
    }

    Tree t{16, 16};
    std::unique_ptr<DDInterface> display;
    std::unique_ptr<LoggedScreen> screen;
};

TEST_F(PaintTargetTest, ADisplayTargetStaysLockedForTheWholePass) {
    MakeScreen();
    Filler a(&t.log, "a", 0, 0, 4, 4), b(&t.log, "b", 8, 8, 4, 4);
    t.manager.AttachChild(&a);
    t.manager.AttachChild(&b);
    EXPECT_TRUE(t.manager.PaintDirty());
    // Each fill nests inside the pass's lock: the surface is locked once.
    EXPECT_EQ(t.Take(), (Log{"lock", "a Paint at lock 1", "lock", "unlock", "b Paint at lock 1", "lock",
                             "unlock", "unlock"}));
    EXPECT_EQ(screen->mLockCount, 0);
    EXPECT_EQ(screen->PeekSurface()->PixelAt(0, 0), 0xF800u);
    EXPECT_EQ(screen->PeekSurface()->PixelAt(9, 9), 0xF800u);
    EXPECT_EQ(screen->PeekSurface()->PixelAt(5, 5), 0u);

    // Nothing dirty: nothing painted, but the target is still locked and let go.
    EXPECT_FALSE(t.manager.PaintDirty());
    EXPECT_EQ(t.Take(), (Log{"lock", "unlock"}));
}

TEST_F(PaintTargetTest, APaintThatThrowsStillUnlocks) {
    MakeScreen();
    Filler a(&t.log, "a", 0, 0, 4, 4);
    a.throwOnPaint = true;
    t.manager.AttachChild(&a);
    EXPECT_THROW(t.manager.PaintDirty(), std::runtime_error);
    EXPECT_EQ(screen->mLockCount, 0);
    EXPECT_EQ(t.Take().back(), "unlock");
    EXPECT_EQ(t.manager.mCurrentGraphics, nullptr);
}

TEST_F(PaintTargetTest, ATargetThatCannotLockIsNotUnlocked) {
    // Translucent pixels get no surface, so the lock fails and painting goes to the pixels.
    MakeScreen(0x80000000);
    Filler a(&t.log, "a", 0, 0, 4, 4);
    t.manager.AttachChild(&a);
    EXPECT_TRUE(t.manager.PaintDirty());
    EXPECT_EQ(t.Take(), (Log{"lock failed", "a Paint at lock 0"}));
    EXPECT_EQ(screen->GetPixels()[0], 0xFFFF0000u);
}

}  // namespace
