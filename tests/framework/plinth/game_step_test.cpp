/*
 * Tests how the application turns elapsed time into fixed steps and what it does in and between
 * them. The first two tests check the arithmetic alone: the period computed from a configured
 * length, and the clock that hands out whole periods. The others run a headless StepApp to see
 * when input, hover and close messages take effect, and how screen size, title and widget
 * ownership follow the application's lifetime.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/App.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/CursorEvents.h"
#include "framework/plinth/GameStepClock.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/SkinSettings.h"
#include "platform/window/headless.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "support/framework_app.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::plinth;

TEST(GameStep, PeriodFromTheConfiguredLength) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The length is held between 0.001 and 1 second, cut to whole milliseconds, and one is added:
    // 0.032 gives 32 + 1 = 33, and 5.0 counts as 1.0, giving 1001. Negative, zero and NaN lengths
    // end at the shortest period, 2.
    const std::pair<float, uint64_t> cases[] = {
        {0.032f, 33},  {0.1f, 101},  {0.01f, 10},  // the float nearest 0.01 lies just below it
        {1.0f, 1001},  {5.0f, 1001}, {0.001f, 2}, {-0.0015f, 2},
        {-0.0005f, 2}, {-3.0f, 2},   {0.0f, 2},   {nan, 2},
    };
    for (const auto& [seconds, period] : cases) EXPECT_EQ(step_period_ms(seconds), period) << seconds;
}

TEST(GameStep, TimeIsTakenInWholePeriodsAndAStallIsCapped) {
    GameStepClock clock;
    EXPECT_EQ(clock.period(), 10u);  // until the configuration is read
    clock.set_period(33);
    // A call at time now, the periods it must return, and the clock's leftover and last time after
    // it.
    struct Step {
        uint64_t now, periods, accumulated, last;
    };
    // The rows share one clock and must stay in order. In the stall, 1000 ms count as five
    // periods, 165 ms; with the 7 left over that is 172 = 5 x 33 + 7. A call that takes no period
    // leaves both the leftover and the last time alone, so at 1066 the sum is 7 + 26 = 33, exactly
    // one period.
    const Step steps[] = {
        {10, 0, 0, 0},       // too early: nothing is taken
        {40, 1, 7, 40},      // one period, 7 ms left over
        {1040, 5, 7, 1040},  // a second's stall runs five periods; the rest is dropped
        {1065, 0, 7, 1040},  // 7 + 25 < 33
        {1066, 1, 0, 1066}, {1066 + 66, 2, 0, 1132},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(clock.take(s.now), s.periods) << s.now;
        EXPECT_EQ(clock.accumulated(), s.accumulated) << s.now;
        EXPECT_EQ(clock.last(), s.last) << s.now;
    }
}

// Shared by every Probe in the process, so a test clears it before the input it wants to see.
std::string trace;

class Probe : public Control {
public:
    // Joins the parent on construction, so the parent must already exist.
    explicit Probe(Control& parent) { parent.add_child(*this); }
    // Takes every event, so an empty trace means that no press arrived, not that the probe turned
    // one down.
    EventResult accepts(events::Event&) override { return true; }
    EventResult handle(events::Event& e) override {
        if (dynamic_cast<SelectPressEvent*>(&e)) trace += "press ";
        return false;
    }
};

class StepApp : public App {
public:
    bool is_finished() override {
        ++finished_asks;
        return finish;
    }
    // Built at the first request, so a null screens also tells that nobody has asked yet.
    ScreenSystem* screen_system() override {
        if (!screens) screens = std::make_unique<ScreenSystem>(mWidgetManager, resource_manager());
        return screens.get();
    }
    bool can_close() override { return allow_close; }
    // The probe is a child of the screen's control, and the screen was made with the screen
    // system, so they are released in that order, while screens is still alive.
    ~StepApp() override {
        probe.reset();
        screen.reset();
    }
    std::unique_ptr<ScreenSystem> screens;
    std::unique_ptr<BasicScreen> screen;
    std::unique_ptr<Probe> probe;
    int finished_asks = 0;
    bool finish = false;
    bool allow_close = true;
};

class AppStepTest : public ::testing::Test {
protected:
    // Each test makes its own app as a local, so the app is gone before this environment is.
    kandrel::test::HeadlessAppEnvironment env{kandrel::test::MakeTempDir("app")};
};

TEST_F(AppStepTest, MessagesWaitForAPeriodAndHoverGoesAtOnce) {
    kandrel::test::Headless<StepApp> app;
    platform::HeadlessBackend& hb = *platform::ActiveHeadlessBackend();
    set_screen_size({800, 600});
    kandrel::test::StartHeadlessApp(app);
    EXPECT_EQ(app.frame_time(), 33u);
    app.screen = std::make_unique<BasicScreen>(app.screen_system(), "");
    app.screen->control().set_size({800, 600});
    app.probe = std::make_unique<Probe>(app.screen->control());
    app.screen_system()->push_screen(app.screen.get());
    kandrel::test::ScriptedPlayer player(app);
    player.advance(0.1);
    // Drops whatever the start produced, so that only the press below can fill the trace.
    trace.clear();

    // A press reaches the controls only with the next period.
    app.game_step();
    hb.Press(app.mMainWindow, 0, 10, 10);
    platform::Message m;
    while (platform::PeekWindowMessage(m)) platform::DispatchWindowMessage(m);
    // The message has been dispatched and the queue worked through, but no period has run, so the
    // press is still held back.
    app.ProcessDeferredMessages(false);
    EXPECT_EQ(trace, "");
    // 50 ms is more than one period of 33 ms, so at least one step runs.
    player.advance(0.05);
    EXPECT_EQ(trace, "press ");

    // A window made again is subclassed too: its input still reaches the controls.
    app.CreateMainWindow();
    app.CreateMainWindow();
    trace.clear();
    hb.Press(app.mMainWindow, 0, 10, 10);
    player.advance(0.05);
    EXPECT_EQ(trace, "press ");

    // A hover message is handed over at once.
    auto tip = std::make_shared<Control>();
    tip->set_size({20, 10});
    // The probe needs an area that contains the hover point (20, 20) sent below. That message
    // packs y in the high 16 bits and x in the low 16.
    app.probe->set_size({100, 100});
    app.probe->set_tooltip(tip);
    platform::SendWindowMessage(app.mMainWindow, platform::WM_MOUSEHOVER, 0, (20 << 16) | 20);
    // Checked with no step in between, unlike the press above.
    EXPECT_EQ(app.mWidgetManager->mPopupWidget, &tip->widget());

    // A vetoed close goes no further; the engine would otherwise ask to shut down.
    const int asks = app.finished_asks;
    app.game_step();
    EXPECT_EQ(app.finished_asks, asks + 1);  // asked even when no period ran
    app.allow_close = false;
    // The refusal shows twice: the message is answered with 0, and the shutdown flag stays clear.
    EXPECT_EQ(platform::SendWindowMessage(app.mMainWindow, platform::WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(app.mShuttingDown);
    app.finish = true;
    app.game_step();
    EXPECT_TRUE(app.mShuttingDown);
}

TEST_F(AppStepTest, TheScreenSizeIsTheApplicationsWhileOneLivesElseTheConfiguredOne) {
    set_screen_size({40, 30});
    EXPECT_EQ(current_screen_size(), (Point{40, 30}));
    {
        // The inner scope ends the application's life, after which the size must fall back to the
        // configured one.
        kandrel::test::Headless<StepApp> app;
        app.resize_screen({800, 600});
        EXPECT_EQ(app.screen_size(), (Point{800, 600}));
        EXPECT_EQ(current_screen_size(), (Point{800, 600}));
    }
    EXPECT_EQ(current_screen_size(), (Point{40, 30}));
}

TEST_F(AppStepTest, ATitleSetBeforeTheWindowNamesItAndALaterOneRenamesIt) {
    kandrel::test::Headless<StepApp> app;
    // No window exists yet, so the title has to be kept until the start creates one.
    app.set_title("Before");
    kandrel::test::StartHeadlessApp(app);
    ASSERT_NE(app.mMainWindow, 0u);
    EXPECT_EQ(platform::GetAppWindowTitle(app.mMainWindow), "Before");
    app.set_title("After");
    EXPECT_EQ(platform::GetAppWindowTitle(app.mMainWindow), "After");
}

TEST_F(AppStepTest, TheStepIsTenMillisecondsUntilTheConfigurationIsRead) {
    kandrel::test::Headless<StepApp> app;
    // Not initialised: no screen system, so nothing is captured.
    app.game_step();
    EXPECT_EQ(app.frame_time(), 10u);
    // StepApp builds its screen system when asked for it, so null proves that the step never
    // asked.
    EXPECT_EQ(app.screens, nullptr);
}

TEST_F(AppStepTest, TheApplicationLeavesWidgetsToTheControlsThatOwnThem) {
    // Made before the app and destroyed after it, so the app's end meets a widget that is still
    // attached to its manager.
    auto overlay = std::make_unique<Control>();
    Control child;
    overlay->add_child(child);
    {
        kandrel::test::Headless<StepApp> app;
        app.mWidgetManager->AttachChild(&overlay->widget());
    }
    // The widgets are still the controls' own: detached, alive, and theirs to delete.
    EXPECT_EQ(overlay->widget().mParent, nullptr);
    EXPECT_EQ(child.parent(), overlay.get());
    // The child is a local that the overlay doesn't own. It outlives its parent, which must clear
    // the link as it goes, or the child would keep a dangling pointer.
    overlay.reset();
    EXPECT_EQ(child.parent(), nullptr);
}

}  // namespace
