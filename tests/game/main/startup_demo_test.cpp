// A demo recorded from the program's first start (the logos, the loading screen, the new player's
// name) on a machine that draws fewer frames than it runs updates replays whole where every update
// is drawn: the logos and the push effects advance by drawn frames, and the demo keeps when those
// came. With the load progress shown and without it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "demo_run.h"
#include "framework/plinth/ConfigStore.h"
#include "framework/plinth/LogoFaderScreen.h"
#include "framework/plinth/ScreenSystem.h"
#include "game/app/Options.h"
#include "platform/system/clock.h"
#include "support/test_env.h"

namespace kandrel::test {
namespace {

using zelvo::plinth::ScreenControl;

// A machine busy with other work now and then: every few updates the clock jumps on, and the loop
// catches up with updates between which no frame is drawn.
constexpr int kUpdatesBetweenStalls = 3;
constexpr uint32_t kStallMs = 20;
// Limits, in updates, far beyond what each stage takes.
constexpr int kLogosAndLoadingLimit = 30000;
constexpr int kStageLimit = 3000;
// Stepped on the menu and between the clicks on the exit question.
constexpr int kMenuUpdates = 150;
constexpr int kUpdatesBetweenClicks = 4;

class StallingMachine {
public:
    explicit StallingMachine(DemoRun& run) : run_(run) {}

    // Steps until the condition holds; false when the limit came first or the run ended.
    bool run_until(const std::function<bool()>& condition, int limit_updates) {
        for (int i = 0; i < limit_updates && !run_.app().mShuttingDown; ++i) {
            if (condition()) return true;
            step();
        }
        return condition();
    }
    void run(int updates) {
        for (int i = 0; i < updates && !run_.app().mShuttingDown; ++i) step();
    }

private:
    void step() {
        if (++steps_ % kUpdatesBetweenStalls == 0)
            platform::ActiveHeadlessBackend()->Clock().AdvanceMs(kStallMs);
        run_.app().AdvanceOneUpdate();
    }

    DemoRun& run_;
    int steps_ = 0;
};

// The option as the test wants it, and as shipped again afterwards for the tests after it.
class LoadProgressOption {
public:
    explicit LoadProgressOption(bool shown) {
        const std::string file = MakeTempDir("config") + "/kandrel.cfg.xml";
        WriteFileBytes(file, std::string("<root><debug show_load_progress=\"") + (shown ? "true" : "false") +
                                 "\"/></root>");
        EXPECT_TRUE(store_.load(file));
        store_.store_defaults();
    }
    ~LoadProgressOption() {
        store_.set_bool("debug/@show_load_progress", true);
        store_.store_defaults();
    }
    LoadProgressOption(const LoadProgressOption&) = delete;
    LoadProgressOption& operator=(const LoadProgressOption&) = delete;

private:
    zelvo::plinth::ConfigStore& store_ = zelvo::plinth::config();
};

class StartupDemoTest : public testing::TestWithParam<bool> {
protected:
    void TearDown() override { DemoRun::empty_saved_folders(); }

    // The logos watched whole, the loading screen, the new player "Zoe", and the exit question
    // clicked through while its push effect still takes the clicks.
    Outcome Record(const std::string& demo) {
        Outcome out;
        {
            DemoRun run(DemoRun::Mode::kRecord, demo);
            StallingMachine machine(run);
            ScriptedPlayer& p = run.player();
            const auto top_is = [&](const std::string& name) {
                return [&p, name] { return p.top_screen_name() == name; };
            };
            if (GetParam()) {
                EXPECT_TRUE(machine.run_until(top_is("LogoScreen"), kStageLimit));
                // Both logos show, to the end of their fades.
                const auto* logos =
                    dynamic_cast<zelvo::plinth::LogoFaderScreen*>(run.app().screen_system()->top_screen());
                EXPECT_EQ(logos ? logos->logos_left() : 0u, 2u);
            }
            EXPECT_TRUE(machine.run_until(top_is("NewUserScreen"), kLogosAndLoadingLimit));
            machine.run(kMenuUpdates);
            p.type_text("Zoe");
            p.press_key(ScreenControl::kEnterKey);
            EXPECT_TRUE(machine.run_until(top_is("MainMenuScreen"), kStageLimit));
            machine.run(kMenuUpdates);
            p.press_key(ScreenControl::kEscapeKey);
            EXPECT_TRUE(machine.run_until(top_is("MenuExitScreen"), kStageLimit));
            for (int i = 0; i < kStageLimit && !run.app().mShuttingDown; ++i) {
                run.click_in_dialog("root/menu_exit", "exit");
                machine.run(kUpdatesBetweenClicks);
            }
            EXPECT_TRUE(run.app().mShuttingDown);
            // The premise: this machine drew far fewer frames than it ran updates.
            EXPECT_LT(run.app().mDrawCount * 3, run.app().mUpdateCount * 2);
            out.top = p.top_screen_name();
            out.picture = run.picture();
            out.updates = run.app().mUpdateCount;
        }
        out.files = DemoRun::saved_files();
        return out;
    }

    // A frame drawn for every update.
    static Outcome Replay(const std::string& demo) {
        Outcome out;
        {
            DemoRun run(DemoRun::Mode::kPlay, demo);
            EXPECT_TRUE(run.play_to_the_end(600));
            out.top = run.player().top_screen_name();
            out.picture = run.picture();
            out.updates = run.app().mUpdateCount;
        }
        out.files = DemoRun::saved_files();
        return out;
    }
};

TEST_P(StartupDemoTest, ADemoFromTheFirstStartReplaysWholeWhereFramesAreDrawnAtOtherMoments) {
    const LoadProgressOption option(GetParam());
    ASSERT_EQ(zelvo::kandrel::show_load_progress(), GetParam());
    const std::string demo = MakeTempDir("demo") + "/first_start.dmo";
    const Outcome recorded = Record(demo);
    ASSERT_FALSE(HasFailure());
    ExpectSameEnd(recorded, Replay(demo));
}

INSTANTIATE_TEST_SUITE_P(LoadProgress, StartupDemoTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Shown" : "NotShown";
                         });

}  // namespace
}  // namespace kandrel::test
