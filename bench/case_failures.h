#pragma once
// A case that cannot measure what it should stops with an error through FailCase, and its program
// then ends with a failing status. Google Benchmark prints the error and still ends with 0, and
// where a case's other repetitions ran it leaves the failed ones out of the report.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>

inline std::atomic<int>& FailedCases() {
    static std::atomic<int> failed{0};
    return failed;
}

inline void FailCase(benchmark::State& state, const std::string& why) {
    ++FailedCases();
    state.SkipWithError(why.c_str());
}

// The program's exit status: failing when a case failed.
inline int CasesExitStatus() { return FailedCases() == 0 ? 0 : 1; }
