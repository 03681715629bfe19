// A benchmark program on the shared main with a case that measures and one that cannot: the
// program's status tells whether a case failed (case_status_test.sh).
#include <benchmark/benchmark.h>

#include "case_failures.h"

namespace {

void Measures(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
}

void CannotMeasure(benchmark::State& state) {
    for (auto _ : state) {
        FailCase(state, "the case found nothing to measure");
        break;
    }
}

BENCHMARK(Measures)->Iterations(1);
BENCHMARK(CannotMeasure)->Iterations(1);

}  // namespace
