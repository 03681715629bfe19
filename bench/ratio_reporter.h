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

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (!r.error_occurred && (r.run_type != Run::RT_Aggregate || r.aggregate_name == "median"))
                times_[r.run_name.str()] = r.GetAdjustedCPUTime();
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
