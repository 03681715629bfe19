// The application on the headless window system: start-up to the first presented frame, and a
// whole frame (the widgets' paint pass and the present) of an 800 x 600 scene, a background and
// 500 partly transparent sprites, beside pixman drawing the same scene.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_scene.h"
#include "case_failures.h"
#include "engine/app/PlinthAppBase.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/present.h"
#include "platform/system/msgbox.h"
#include "platform/window/window.h"
#include "ratio_reporter.h"

using namespace Plinth;

namespace {

using namespace benchscene;

// Every pixel is opaque, with red rising along x and green along y. The division is in whole
// numbers, so the last column gets 799 * 255 / 800 = 254, not 255.
std::vector<uint32_t> Background() {
    std::vector<uint32_t> p(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            p[size_t(y * kWidth + x)] =
                0xFF000000u | uint32_t((x * 255 / kWidth) << 16) | uint32_t((y * 255 / kHeight) << 8) | 0x40;
    return p;
}

struct Scene {
    MemoryImage background{nullptr}, sprite{nullptr};
    // The generator behind this has a fixed seed, so PixmanFrame's own call gets the same 500
    // places in the same order.
    std::vector<std::pair<int, int>> at = Positions();
    Scene() {
        const auto b = Background(), s = SpritePixels();
        background.SetPixels(b.data(), kWidth, kHeight, true);
        sprite.SetPixels(s.data(), kSprite, kSprite, true);
    }
};

class SceneWidgets : public WidgetManager {
public:
    SceneWidgets(PlinthAppBase* app, Scene* scene) : WidgetManager(app), app_(app), scene_(scene) {}
    // Stands in for the paint pass of real widgets. With no scene, as in StartUp, it draws nothing
    // but still returns true, as it does after a full drawing.
    bool PaintDirty() override {
        if (!scene_) return true;
        Graphics g(app_->mDDInterface->ScreenImage());
        g.DrawImageAt(&scene_->background, 0, 0);
        for (const auto& [x, y] : scene_->at) g.DrawImageAt(&scene_->sprite, x, y);
        return true;
    }

private:
    PlinthAppBase* app_;
    Scene* scene_;
};

class BenchApp : public PlinthAppBase {
public:
    explicit BenchApp(Scene* scene) {
        // The base class has already made a manager by now, so it is deleted before the pointer is
        // replaced. The scene is only borrowed and must outlive the application.
        delete mWidgetManager;
        mWidgetManager = new SceneWidgets(this, scene);
        mProductName = "KandrelBench";
        mCommandLineRead = true;
        mWidth = kWidth;
        mHeight = kHeight;
    }
};

// The headless window system, as a program run with KANDREL_WINDOW_BACKEND=headless starts it.
void Desktop(int depth) {
    setenv("KANDREL_WINDOW_BACKEND", "headless", 1);
    platform::DesktopSettings desktop = platform::DesktopOfDepth(depth);
    desktop.width = 1024;
    desktop.height = 768;
    platform::SetDesktopSettings(desktop);
    // Answers each message box at once with the default for its style, so that a run with nobody
    // at the screen does not wait.
    platform::SetMessageBoxHandler(
        [](const platform::MessageBoxRequest& r) { return platform::DefaultMessageBoxAnswer(r.style); });
}

// From an application object to its first presented frame, as a program starts.
void StartUp(benchmark::State& state) {
    Desktop(32);
    for (auto _ : state) {
        // Without this, the check below could find a frame left by the iteration before.
        platform::ForgetPresentedFrames();
        auto* app = new BenchApp(nullptr);
        app->InitializeApplication();
        // The step limit turns an application that never draws into a failed case instead of an
        // endless loop.
        for (int i = 0; i < 1000 && app->mDrawCount == 0; ++i) app->ApplicationStep(nullptr);
        platform::PresentedFrame frame;
        if (!platform::LastPresentedFrame(frame)) {
            FailCase(state, "no frame was presented");
            // The break skips the untimed clean-up below, so the application is deleted here.
            delete app;
            break;
        }
        // Tearing down is not part of start-up. Stopping the window system as well keeps the next
        // iteration from finding it already running.
        state.PauseTiming();
        delete app;
        platform::StopWindowSystem();
        state.ResumeTiming();
    }
}

// One paint pass and its present.
void Frame(benchmark::State& state, int depth) {
    Desktop(depth);
    platform::StartWindowSystem(platform::WindowBackendKind::Headless);
    // Declared before the application, so it is destroyed after it; the widgets hold a pointer to
    // it.
    Scene scene;
    BenchApp app(&scene);
    app.InitializeApplication();
    for (auto _ : state)
        if (!app.PaintDirtyWidgets()) FailCase(state, "nothing was presented");
    platform::StopWindowSystem();
}

// Adding 127 rounds to the nearest value: alpha 128 on a channel of 201 gives (25728 + 127) / 255
// = 101, where plain division would give 100.
uint32_t Premultiplied(uint32_t p) {
    const uint32_t a = p >> 24;
    auto c = [a](uint32_t v) { return (v * a + 127) / 255; };
    return (a << 24) | (c((p >> 16) & 0xFF) << 16) | (c((p >> 8) & 0xFF) << 8) | c(p & 0xFF);
}

// The same scene's drawing through pixman (no present).
void PixmanFrame(benchmark::State& state, int depth) {
    // Sized for 32-bit pixels; at depth 16 the stride is 1600 bytes instead of 3200 and only the
    // first half is used.
    std::vector<uint32_t> screen(size_t(kWidth) * kHeight);
    pixman_image_t* dst = pixman_image_create_bits(depth == 16 ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, kWidth,
                                                   kHeight, screen.data(), kWidth * (depth == 16 ? 2 : 4));
    auto background = Background();
    auto sprite = SpritePixels();
    // pixman's OVER expects colours already multiplied by alpha. The background is opaque and
    // needs no change.
    for (uint32_t& p : sprite) p = Premultiplied(p);
    pixman_image_t* back =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, background.data(), kWidth * 4);
    pixman_image_t* spr =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite, sprite.data(), kSprite * 4);
    const auto at = Positions();
    for (auto _ : state) {
        // SRC overwrites the whole screen, so each frame starts without the last one's sprites.
        pixman_image_composite32(PIXMAN_OP_SRC, back, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        for (const auto& [x, y] : at)
            pixman_image_composite32(PIXMAN_OP_OVER, spr, nullptr, dst, 0, 0, 0, 0, x, y, kSprite, kSprite);
    }
    pixman_image_unref(spr);
    pixman_image_unref(back);
    pixman_image_unref(dst);
}

// The fixed count becomes part of the reported name, StartUp/iterations:20, which main looks up;
// change both together.
BENCHMARK(StartUp)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(Frame, 565, 16)->Apply(SteadyRuns);
BENCHMARK_CAPTURE(PixmanFrame, 565, 16)->Apply(SteadyRuns);
BENCHMARK_CAPTURE(Frame, 888, 32)->Apply(SteadyRuns);
BENCHMARK_CAPTURE(PixmanFrame, 888, 32)->Apply(SteadyRuns);

}  // namespace

int main(int argc, char** argv) {
    auto args = TakingTurns(argc, argv);
    // Initialize removes the flags it knows from the array and lowers the count, so it needs a
    // variable it can write to.
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nstart-up to the first presented frame: %.2f ms CPU\n",
                reporter.Time("StartUp/iterations:20"));
    reporter.PrintRatios("frame (paint pass and present) / pixman's drawing of the scene, CPU time",
                         {{"Frame/565", "PixmanFrame/565"}, {"Frame/888", "PixmanFrame/888"}});
    benchmark::Shutdown();
    return CasesExitStatus();
}
