#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/util/Profiler.h"
#include "platform/system/clock.h"

namespace {

// A clock that moves on by a fixed step every time it is read, so each stamp is distinct and
// the stamps taken are countable.
class TickingClock : public platform::ClockSource {
public:
    explicit TickingClock(uint64_t stepNs) : step_(stepNs) {}
    uint64_t NowNs() override {
        const uint64_t now = now_;
        now_ += step_;
        return now;
    }
    void SleepMs(uint32_t ms) override { now_ += uint64_t{ms} * 1'000'000u; }

private:
    uint64_t now_ = 0;
    uint64_t step_;
};

class ProfilerTest : public ::testing::Test {
protected:
    void TearDown() override { platform::SetClockSource(nullptr); }
};

TEST_F(ProfilerTest, WithoutSectionsTheReportIsTheElapsedTimeAndTheRateIsMeasuredOnce) {
    platform::VirtualClock clock;
    platform::SetClockSource(&clock);
    Plinth::Profiler profiler;
    EXPECT_FALSE(profiler.Active());

    profiler.Start(false);
    EXPECT_TRUE(profiler.Active());
    clock.AdvanceMs(25);
    const uint64_t beforeStop = clock.NowNs();
    profiler.Stop();
    EXPECT_FALSE(profiler.Active());
    // The first stop measures the counter's rate over 10 ms.
    EXPECT_EQ(clock.NowNs() - beforeStop, 10'000'000u);
    EXPECT_EQ(profiler.ReportText(), "Total Time: 25.00\n");

    profiler.Start(false);
    clock.AdvanceMs(1234);
    const uint64_t beforeSecondStop = clock.NowNs();
    profiler.Stop();
    EXPECT_EQ(clock.NowNs(), beforeSecondStop) << "later stops reuse the measured rate";
    EXPECT_EQ(profiler.ReportText(), "Total Time: 1234.00\n");
}

TEST_F(ProfilerTest, MeasuredRateOfTheVirtualClockIsItsFrequency) {
    platform::VirtualClock clock;
    platform::SetClockSource(&clock);
    EXPECT_EQ(Plinth::MeasureCpuCyclesPerSecond(), platform::PerformanceFrequency());
}

TEST_F(ProfilerTest, SectionsNestCountCallsAndReportInNameOrder) {
    platform::VirtualClock clock;
    platform::SetClockSource(&clock);
    Plinth::Profiler profiler(1'000'000'000);
    profiler.Start(false);

    // "Draw" twice at the top level (10 ms and 30 ms) with "blit" inside the second.
    profiler.Begin("Draw");
    clock.AdvanceMs(10);
    profiler.End("Draw");
    clock.AdvanceMs(5);
    profiler.Begin("draw");  // names are one section whatever their case
    clock.AdvanceMs(4);
    profiler.Begin("blit");
    clock.AdvanceMs(6);
    profiler.End("blit");
    // A recursive entry counts as a call but the time runs from the outermost begin to its end.
    profiler.Begin("Draw");
    clock.AdvanceMs(20);
    profiler.End("DRAW");
    profiler.End("Draw");
    clock.AdvanceMs(55);
    // Ends of sections that never began, or that are no longer open, change nothing.
    profiler.End("Update");
    profiler.End("blit");
    profiler.Begin("blit");
    clock.AdvanceMs(1);
    profiler.End("blit");
    profiler.Stop();

    EXPECT_EQ(profiler.ReportText(),
              "Total Time: 101.00\n"
              "blit (2 calls, %6.93 time): 7.00 (3.50 avg, 6.00 longest)\n"
              "Draw (3 calls, %39.60 time): 40.00 (13.33 avg, 30.00 longest)\n");
}

TEST_F(ProfilerTest, SamplesCountOnlyWhileActive) {
    platform::VirtualClock clock;
    platform::SetClockSource(&clock);
    Plinth::Profiler profiler(1'000'000'000);

    profiler.Begin("Idle");  // before any start: not queued
    profiler.End("Idle");
    profiler.Start(true);  // kept inactive: the span is timed but sections are not
    EXPECT_FALSE(profiler.Active());
    profiler.Begin("Idle");
    clock.AdvanceMs(8);
    profiler.End("Idle");
    profiler.Stop();
    EXPECT_EQ(profiler.ReportText(), "Total Time: 8.00\n");

    // A new run forgets the sections of the last one.
    profiler.Start(false);
    profiler.Begin("Frame");
    clock.AdvanceMs(2);
    profiler.End("Frame");
    profiler.Stop();
    profiler.Start(false);
    clock.AdvanceMs(3);
    profiler.Stop();
    EXPECT_EQ(profiler.ReportText(), "Total Time: 3.00\n");
}

TEST_F(ProfilerTest, TimeSpentDrainingAFullQueueIsLeftOutOfTheTotal) {
    // Every stamp is one microsecond after the one before.
    TickingClock clock(1000);
    platform::SetClockSource(&clock);
    Plinth::Profiler profiler(1'000'000'000);

    profiler.Start(false);  // stamp 0
    const int pairs = static_cast<int>(Plinth::Profiler::kDrainQueueSize / 2);
    for (int i = 0; i < pairs; ++i) {
        profiler.Begin("Step");
        profiler.End("Step");
    }
    // The full queue was drained in the run (two stamps, one tick of overhead); the stop stamp
    // follows, and the final drain after it is no part of the run.
    profiler.Stop();
    const long long stopTick = 2LL * pairs + 2 + 1;
    const double total = static_cast<double>(stopTick - 1) / 1000.0;
    EXPECT_DOUBLE_EQ(profiler.TotalTime(), total);
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "Total Time: %.2f\nStep (%d calls, %%%.2f time): %.2f (0.00 avg, 0.00 longest)\n", total,
                  pairs, pairs / 1000.0 / total * 100.0, pairs / 1000.0);
    EXPECT_EQ(profiler.ReportText(), expected);
}

TEST_F(ProfilerTest, ProcessProfilerTogglesThroughThePlainCalls) {
    platform::VirtualClock clock;
    platform::SetClockSource(&clock);
    EXPECT_FALSE(Plinth::ProfilingActive());
    Plinth::StartProfiling();
    EXPECT_TRUE(Plinth::ProfilingActive());
    {
        Plinth::ProfileScope scope("Scoped");
        clock.AdvanceMs(3);
    }
    clock.AdvanceMs(1);
    Plinth::StopProfiling();
    EXPECT_FALSE(Plinth::ProfilingActive());
    EXPECT_EQ(Plinth::ProfileReportText(),
              "Total Time: 4.00\nScoped (1 calls, %75.00 time): 3.00 (3.00 avg, 3.00 longest)\n");
}

}  // namespace
