// A push effect advances by drawn frames and takes every event while it runs. A demo recorded on a
// machine that misses frames replays on one that misses none: the effect ends at the step it ended
// in the recording, so each click around its end is taken by the effect, or reaches the screen, as
// it was then.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/DemoRecorder.h"
#include "framework/plinth/App.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/CursorEvents.h"
#include "framework/plinth/PushScreenEffect.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/SkinSettings.h"
#include "platform/system/clock.h"
#include "platform/window/headless.h"
#include "support/framework_app.h"
#include "support/test_env.h"

namespace kandrel::test::push_effect_demo {
namespace {

using namespace zelvo::plinth;

constexpr Point kScreen{800, 600};
// Drawn frames the effect takes to end.
constexpr int kEffectFrames = 6;
// The recording machine stalls every few updates, and the loop catches up with updates between
// which no frame is drawn: long enough that game steps pass without one.
constexpr int kUpdatesBetweenStalls = 5;
constexpr uint32_t kStallMs = 60;
// The player presses or releases at every other update, from the push on.
constexpr int kUpdatesBetweenInputs = 2;
constexpr int kRecordedUpdates = 160;
constexpr double kReplayLimitSeconds = 60;
constexpr int kLeftButton = 0;

// What the screen and its effect saw, stamped with the engine's update count.
class Trace {
public:
    explicit Trace(const Plinth::PlinthAppBase& app) : app_(app) {}
    void add(const std::string& what) { lines_.push_back(what + " at " + std::to_string(app_.mUpdateCount)); }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    const Plinth::PlinthAppBase& app_;
    std::vector<std::string> lines_;
};

class CountingEffect : public PushScreenEffect {
public:
    CountingEffect(BasicScreen* screen, Trace& trace) : PushScreenEffect(screen), trace_(trace) {}
    bool update() override {
        trace_.add("effect step");
        return ++steps_ < kEffectFrames;
    }
    void draw(Plinth::Graphics&) override { ++draws_; }
    int draws() const { return draws_; }

private:
    Trace& trace_;
    int steps_ = 0;
    int draws_ = 0;
};

// Covers the screen and notes each press that reaches it.
class PressProbe : public Control {
public:
    explicit PressProbe(Trace& trace) : trace_(trace) {}
    EventResult accepts(events::Event&) override { return true; }
    EventResult handle(events::Event& e) override {
        if (dynamic_cast<SelectPressEvent*>(&e)) trace_.add("press");
        return true;
    }

private:
    Trace& trace_;
};

class EffectScreen : public BasicScreen {
public:
    EffectScreen(ScreenSystem* system, Trace& trace)
        : BasicScreen(system, ""), effect_(this, trace), probe_(trace) {
        control().set_size(kScreen);
        probe_.set_size(kScreen);
        control().add_child(probe_);
    }
    PushScreenEffect* create_push_effect() override { return &effect_; }
    void on_calculate() override {
        if (effect_running()) ++effect_game_steps_;
        BasicScreen::on_calculate();
    }
    // How often the effect was drawn, and the game steps it ran for.
    int effect_draws() const { return effect_.draws(); }
    int effect_game_steps() const { return effect_game_steps_; }

private:
    CountingEffect effect_;
    PressProbe probe_;
    int effect_game_steps_ = 0;
};

class EffectApp : public App {
public:
    bool is_finished() override { return false; }
    ScreenSystem* screen_system() override {
        if (!screens) screens = std::make_unique<ScreenSystem>(mWidgetManager, resource_manager());
        return screens.get();
    }
    ~EffectApp() override { screen.reset(); }

    Trace trace{*this};
    std::unique_ptr<ScreenSystem> screens;
    std::unique_ptr<EffectScreen> screen;
};

// The application started on the demo, the effect's screen pushed before the first update.
class DemoEffectRun {
public:
    DemoEffectRun(bool recording, const std::string& demo_file) {
        set_screen_size(kScreen);
        StartHeadlessDemoApp(app_, recording, demo_file);
        app_.screen = std::make_unique<EffectScreen>(app_.screen_system(), app_.trace);
        app_.screen_system()->push_screen(app_.screen.get());
    }
    Headless<EffectApp>& app() { return app_; }

private:
    HeadlessAppEnvironment env_{MakeTempDir("app")};
    Headless<EffectApp> app_;
};

struct Recorded {
    std::vector<std::string> trace;
    int updates = 0;
    int effect_draws = 0;
    int effect_game_steps = 0;
    int presses = 0;
};

// Presses and releases in the middle of the window while the machine stalls now and then.
Recorded RecordOnAStallingMachine(const std::string& demo_file) {
    DemoEffectRun run(true, demo_file);
    Headless<EffectApp>& app = run.app();
    platform::HeadlessBackend& backend = *platform::ActiveHeadlessBackend();
    int presses = 0;
    for (int i = 1; i <= kRecordedUpdates; ++i) {
        if (i % kUpdatesBetweenStalls == 0) backend.Clock().AdvanceMs(kStallMs);
        if (i % kUpdatesBetweenInputs == 0) {
            if (i / kUpdatesBetweenInputs % 2) {
                backend.Press(app.mMainWindow, kLeftButton, kScreen.x / 2, kScreen.y / 2);
                ++presses;
            } else {
                backend.Release(app.mMainWindow, kLeftButton, kScreen.x / 2, kScreen.y / 2);
            }
        }
        app.AdvanceOneUpdate();
    }
    return {app.trace.lines(), app.mUpdateCount, app.screen->effect_draws(), app.screen->effect_game_steps(),
            presses};
}

TEST(PushEffectDemo, AReplayThatMissesNoFrameEndsThePushEffectWhereItsRecordingDid) {
    const std::string demo = MakeTempDir("demo") + "/push_effect.dmo";
    const Recorded recorded = RecordOnAStallingMachine(demo);
    // The premises: game steps passed without a drawn frame while the effect ran, and the effect
    // took some of the presses, the screen the others.
    EXPECT_LT(recorded.effect_draws + 1, recorded.effect_game_steps);
    const auto reached = std::count_if(recorded.trace.begin(), recorded.trace.end(),
                                       [](const std::string& line) { return line.rfind("press", 0) == 0; });
    EXPECT_GT(reached, 0);
    EXPECT_LT(reached, recorded.presses);

    DemoEffectRun run(false, demo);
    Headless<EffectApp>& app = run.app();
    const Plinth::DemoRecorder& player = *app.mDemo;
    ScriptedPlayer steps(app);
    EXPECT_TRUE(steps.run_until(
        [&] {
            return DemoReplayStuck(app) || (player.PlaybackEnded() && app.mUpdateCount >= player.mLength);
        },
        kReplayLimitSeconds));
    EXPECT_FALSE(DemoReplayStuck(app));
    EXPECT_EQ(app.mUpdateCount, recorded.updates);
    // The premise: the replay missed no frame; a frame is drawn after the effect's first step.
    EXPECT_GE(app.screen->effect_draws() + 1, app.screen->effect_game_steps());
    EXPECT_EQ(app.trace.lines(), recorded.trace);
}

}  // namespace
}  // namespace kandrel::test::push_effect_demo
