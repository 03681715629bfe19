// MeasuredNothing on the run types of Google Benchmark before 1.8 and since, and on the runs the
// installed version reports for a case that measures and one that stops with an error.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "run_failed.h"

namespace {

// A run as versions before 1.8 report it.
struct RunBefore18 {
    bool error_occurred = false;
};

// A run as 1.8 and later report it: no error_occurred.
struct RunSince18 {
    enum Skipped : unsigned { NotSkipped = 0, SkippedWithMessage, SkippedWithError };
    Skipped skipped = NotSkipped;
};

TEST(MeasuredNothing, ReadsTheErrorOfVersionsBefore18) {
    EXPECT_FALSE(MeasuredNothing(RunBefore18{false}));
    EXPECT_TRUE(MeasuredNothing(RunBefore18{true}));
}

TEST(MeasuredNothing, ReadsTheSkipOfVersionsSince18) {
    EXPECT_FALSE(MeasuredNothing(RunSince18{RunSince18::NotSkipped}));
    EXPECT_TRUE(MeasuredNothing(RunSince18{RunSince18::SkippedWithMessage}));
    EXPECT_TRUE(MeasuredNothing(RunSince18{RunSince18::SkippedWithError}));
}

// Keeps, by each run's name, whether it measured nothing.
class Recorder : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) nothing[run.benchmark_name()] = MeasuredNothing(run);
    }
    std::map<std::string, bool> nothing;
};

void Measures(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
}

void Fails(benchmark::State& state) {
    state.SkipWithError("cannot measure");
    for (auto _ : state) {}
}

TEST(MeasuredNothing, TellsTheInstalledVersionsFailedRunFromAMeasuredOne) {
    benchmark::RegisterBenchmark("Measures", Measures)->Iterations(1);
    benchmark::RegisterBenchmark("Fails", Fails)->Iterations(1);
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder, ".");
    const std::map<std::string, bool> expected{{"Fails/iterations:1", true},
                                               {"Measures/iterations:1", false}};
    EXPECT_EQ(recorder.nothing, expected);
}

}  // namespace
