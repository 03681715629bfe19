#pragma once
// Keeps each benchmark's CPU time per iteration (steadier than wall time on a shared machine) by
// its own name; with repetitions the median stands for it. Prints ours over our peer's for the
// pairs asked, after the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "run_failed.h"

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
// kept. Many short repetitions spread both sides of a pair over the same stretch of the machine's
// load, so that a burst of other work slows a few of each side's rather than most of one's.
constexpr int kSteadyRepetitions = 45;
constexpr double kSteadyWarmUpSeconds = 0.3, kSteadySeconds = 0.1;
// Other work only ever slows a repetition, and slows the two sides of a pair unequally (the one
// that leans on its caches more loses more): the fastest repetition of each is the one least
// disturbed, and the ratio of those moves less with the machine's load than that of the medians.
inline double Fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}
inline void SteadyRuns(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond)
        ->MinWarmUpTime(kSteadyWarmUpSeconds)
        ->MinTime(kSteadySeconds)
        ->Repetitions(kSteadyRepetitions)
        ->ComputeStatistics("fastest", Fastest)
        ->ReportAggregatesOnly(true);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (MeasuredNothing(r)) continue;
            const bool aggregate = r.run_type == Run::RT_Aggregate;
            if (!aggregate || r.aggregate_name == "median") Keep(times_, r);
            if (aggregate && r.aggregate_name == "fastest") Keep(fastest_, r);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The kept time of a benchmark, or a negative one when it did not run.
    double Time(const std::string& name) const {
        const auto it = times_.find(name);
        return it == times_.end() ? -1.0 : it->second;
    }
    const std::map<std::string, double>& Times() const { return times_; }
    // One line per pair whose both sides ran: ours / theirs, by the medians and, where kept, by
    // the fastest repetitions.
    void PrintRatios(const char* title, const std::vector<std::pair<std::string, std::string>>& pairs) const {
        std::printf("\n%s\n", title);
        for (const auto& [ours, theirs] : pairs) {
            const double a = Time(ours), b = Time(theirs);
            if (a < 0 || b <= 0) continue;
            std::printf("  %-34s / %-34s %6.2f", ours.c_str(), theirs.c_str(), a / b);
            const auto fa = fastest_.find(ours), fb = fastest_.find(theirs);
            if (fa != fastest_.end() && fb != fastest_.end() && fb->second > 0)
                std::printf("   fastest %.2f", fa->second / fb->second);
            std::printf("\n");
        }
    }

private:
    // By the run's name, and also by the name without its run options (repetitions, times), for
    // the pairs.
    static void Keep(std::map<std::string, double>& into, const Run& r) {
        into[r.run_name.str()] = r.GetAdjustedCPUTime();
        const std::string plain =
            r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
        if (plain != r.run_name.str() && r.run_name.iterations.empty()) into[plain] = r.GetAdjustedCPUTime();
    }

    std::map<std::string, double> times_;
    std::map<std::string, double> fastest_;
};
