// A small program on the application shell: opens a window, reports the input it receives on
// standard output and in the title, and closes on Escape or when the window is closed.
// With -scene it draws a fixed test picture (fills, lines, plain, translucent, additive, stretched,
// rotated and mirrored images); -3d=1 or -3d=0 draws it through the 3-D renderer or in 2-D.
//   shell_demo [-screensaver] [-scene] [-3d=0|1]
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/PlinthAppBase.h"
#include "engine/crash/CrashReporter.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/system/command_line.h"
#include "platform/window/window.h"

namespace {

// Each handler reports first. Pointer and key events then go on to the base class, while wheel,
// character and focus events end here, so the base never sees those.
class EchoWidgets : public Plinth::WidgetManager {
public:
    using WidgetManager::WidgetManager;
    bool HandlePointerDown(int x, int y, int code) override {
        Report("press " + std::to_string(code) + " at " + std::to_string(x) + "," + std::to_string(y));
        return WidgetManager::HandlePointerDown(x, y, code);
    }
    bool HandlePointerUp(int x, int y, int code) override {
        Report("release " + std::to_string(code));
        return WidgetManager::HandlePointerUp(x, y, code);
    }
    bool HandleWheel(int notches) override {
        Report("wheel " + std::to_string(notches));
        return true;
    }
    bool HandleKeyDown(int key) override {
        Report("key " + std::to_string(key));
        // The key still goes on to the base class after the request, so Escape is reported and
        // handled like any other key.
        if (key == platform::VK_ESCAPE) mApp->RequestShutdown();
        return WidgetManager::HandleKeyDown(key);
    }
    bool HandleChar(char c) override {
        // Where char is signed, a byte above 127 would print as a negative number; through
        // unsigned char the byte 0xE9 prints as 233 and not as -23.
        Report("char " + std::to_string(static_cast<unsigned char>(c)));
        return true;
    }
    void OnWindowFocusGained() override { Report("focus gained"); }
    void OnWindowFocusLost() override { Report("focus lost"); }

private:
    // The flush makes each line appear at once even when standard output is a pipe or a file,
    // where it would otherwise wait in a buffer.
    void Report(const std::string& what) {
        std::printf("%s\n", what.c_str());
        std::fflush(stdout);
        platform::SetAppWindowTitle(mApp->mMainWindow, "Shell demo: " + what);
    }
};

// A 48 x 48 ball: opaque inside, a translucent rim, transparent corners.
std::unique_ptr<Plinth::MemoryImage> MakeBall(Plinth::ImageHost* host) {
    constexpr int kSize = 48;
    std::vector<uint32_t> pixels(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // 23.5 is the middle of the pixel range 0 to 47, so the ball is symmetric.
            const double d = std::hypot(x - 23.5, y - 23.5);
            // The rim fades over the six pixels from distance 18 to 24: 18 gives 255, 21 gives
            // 127, and from 24 on the pixel is transparent. Both ends meet their neighbours
            // without a step.
            const uint32_t a = d < 18 ? 255u : d < 24 ? uint32_t(255 * (24 - d) / 6) : 0u;
            const uint32_t r = uint32_t(x * 255 / (kSize - 1)), g = uint32_t(y * 255 / (kSize - 1));
            // The word holds alpha in the top byte, then red, green and a fixed blue. Red grows
            // with x and green with y, so a mirrored or rotated copy can be told from a plain one.
            pixels[size_t(y) * kSize + size_t(x)] = (a << 24) | (r << 16) | (g << 8) | 0x60u;
        }
    auto ball = std::make_unique<Plinth::MemoryImage>(host);
    ball->SetPixels(pixels.data(), kSize, kSize, true);
    return ball;
}

// Holds the ball without owning it; DemoApp keeps the image alive for as long as this manager may
// paint.
class SceneWidgets : public EchoWidgets {
public:
    SceneWidgets(Plinth::PlinthAppBase* app, Plinth::MemoryImage* ball) : EchoWidgets(app), ball_(ball) {}
    bool PaintDirty() override {
        using Plinth::Color;
        using Plinth::Rect;
        Plinth::Image* screen = mApp->mDDInterface->ScreenImage();
        if (!screen) return false;
        Plinth::Graphics g(screen);
        for (int y = 0; y < screen->mHeight; y += 8) {
            // Each band is 8 rows high and only its green changes. On a screen 480 high the last
            // band starts at y 472 and gets 30 + 147 = 177.
            g.SetColor(Color(20, 30 + y * 150 / screen->mHeight, 90));
            g.FillRect(0, y, screen->mWidth, 8);
        }
        g.SetColor(Color(220, 40, 40));
        g.FillRect(20, 20, 120, 60);
        g.SetColor(Color(40, 220, 40, 128));
        // Overlaps the red box from (80, 50) to (140, 80), so blending shows there against both
        // red and the background.
        g.FillRect(80, 50, 120, 60);
        screen->DrawLine(20, 140, 300, 200, Color(255, 255, 0), 0);
        screen->DrawLine(20, 220, 300, 220, Color(255, 255, 0), 0);
        const Rect all(0, 0, ball_->mWidth, ball_->mHeight);
        screen->Blit(ball_, 240, 20, all, Color::White, 0);
        screen->Blit(ball_, 300, 20, all, Color(255, 255, 255, 128), 0);
        // The last argument selects the additive drawing; the other images use 0.
        screen->Blit(ball_, 360, 20, all, Color::White, 1);
        screen->BlitMirrored(ball_, 420, 20, all, Color::White, 0);
        const Rect clip(0, 0, screen->mWidth, screen->mHeight);
        // This stretch and the next double the 48-pixel ball to 96 and differ only in the final
        // flag, so the two results can be compared side by side.
        screen->BlitStretched(ball_, Rect(240, 100, 96, 96), all, clip, Color::White, 0, true);
        screen->BlitStretched(ball_, Rect(360, 100, 96, 96), all, clip, Color::White, 0, false);
        // (24, 24) is the middle of the 48-pixel ball, so it turns about its own centre.
        screen->BlitRotated(ball_, 480.0f, 120.0f, all, clip, Color::White, 0, 0.6, 24.0f, 24.0f);
        screen->BlitF(ball_, 540.5f, 120.0f, all, clip, Color::White, 0);
        return true;
    }

private:
    Plinth::MemoryImage* ball_;
};

class DemoApp : public Plinth::PlinthAppBase {
public:
    DemoApp() {
        // The base constructor has already made a widget manager, which must be freed before the
        // pointer is replaced.
        delete mWidgetManager;
        mWidgetManager = new EchoWidgets(this);
        mTitle = "Shell demo";
        mProductName = "ShellDemo";
    }
    void OnCloseRequest() override { std::printf("close requested\n"); }
    void HandleCommandLineOption(const std::string& name, const std::string& value) override {
        if (name == "-scene") {
            // The ball has to exist before SceneWidgets takes its raw pointer, and ball_ goes on
            // owning it.
            ball_ = MakeBall(this);
            delete mWidgetManager;
            mWidgetManager = new SceneWidgets(this, ball_.get());
        } else if (name == "-3d") {
            // Only the exact value 1 turns 3-D on; a bare -3d or -3d=true turns it off.
            use3D_ = value == "1";
        } else {
            PlinthAppBase::HandleCommandLineOption(name, value);
        }
    }
    Plinth::DDInterface* NewDisplayInterface() override {
        Plinth::DDInterface* display = PlinthAppBase::NewDisplayInterface();
        // Set before the base class gets the display back, so the choice counts only if the
        // options were read before the display is made.
        display->mIs3D = use3D_;
        return display;
    }

private:
    std::unique_ptr<Plinth::MemoryImage> ball_;
    bool use3D_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    Plinth::InstallFilter();
    platform::SetProcessCommandLine(argc, argv);
    {
        // The inner block destroys the application before the window system stops, since its
        // window belongs to that system.
        DemoApp app;
        app.InitializeApplication();
        std::printf("3-D %s\n", app.Is3DActive() ? "on" : "off");
        app.SelectCursor(1);
        app.RunApplication();
    }
    platform::StopWindowSystem();
    std::printf("closed cleanly\n");
    return 0;
}
