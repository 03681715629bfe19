#pragma once
// Keeps each benchmark's CPU time per iteration (steadier than wall time on a shared machine) by
// its own name; with repetitions the median stands for it. Prints ours over our peer's for the
// pairs asked, after the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The program's arguments with the repetitions of all benchmarks taking turns (in a shuffled
// order), so that both sides of a pair meet the same load; an argument given says otherwise.
inline std::vector<char*> TakingTurns(int argc, char** argv) {
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + (argc > 0 ? 1 : 0), interleave);
    return args;
}

// On a shared machine one long run meets whatever else runs at the time: a benchmark is warmed
// up, then measured in repetitions that take turns with its peer's (TakingTurns), and the median
// kept.
constexpr int kSteadyRepetitions = 9;
constexpr double kSteadyWarmUpSeconds = 0.3, kSteadySeconds = 0.5;
inline void SteadyRuns(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond)
        ->MinWarmUpTime(kSteadyWarmUpSeconds)
        ->MinTime(kSteadySeconds)
        ->Repetitions(kSteadyRepetitions)
        ->ReportAggregatesOnly(true);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (!r.error_occurred && (r.run_type != Run::RT_Aggregate || r.aggregate_name == "median")) {
                times_[r.run_name.str()] = r.GetAdjustedCPUTime();
                // Also by the name without its run options (repetitions, times), for the pairs.
                const std::string plain =
                    r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
                if (plain != r.run_name.str() && r.run_name.iterations.empty())
                    times_[plain] = r.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    // The kept time of a benchmark, or a negative one when it did not run.
    double Time(const std::string& name) const {
        const auto it = times_.find(name);
        return it == times_.end() ? -1.0 : it->second;
    }
    const std::map<std::string, double>& Times() const { return times_; }
    // One line per pair whose both sides ran: ours / theirs.
    void PrintRatios(const char* title, const std::vector<std::pair<std::string, std::string>>& pairs) const {
        std::printf("\n%s\n", title);
        for (const auto& [ours, theirs] : pairs) {
            const double a = Time(ours), b = Time(theirs);
            if (a < 0 || b <= 0) continue;
            std::printf("  %-34s / %-34s %6.2f\n", ours.c_str(), theirs.c_str(), a / b);
        }
    }

private:
    std::map<std::string, double> times_;
};
