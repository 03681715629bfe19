#pragma once
// Whether a run handed to a reporter measured nothing (its case stopped with an error). Google
// Benchmark 1.8 tells it by Run::skipped, which took the place of the earlier Run::error_occurred:
// the run's type says which it has.
template <typename Run>
bool MeasuredNothing(const Run& run) {
    if constexpr (requires { run.skipped; })
        return static_cast<bool>(run.skipped);
    else
        return run.error_occurred;
}
