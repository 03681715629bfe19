// The main of the benchmark programs that have none of their own: Google Benchmark's, ending with
// a failing status when a case failed (case_failures.h).
#include <benchmark/benchmark.h>

#include "case_failures.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return CasesExitStatus();
}
