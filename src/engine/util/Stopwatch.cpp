/*
 * Times an interval in performance-counter ticks and converts it to milliseconds when measured.
 * Stopping takes one last measurement, which later reads return unchanged until the next start.
 */
#include "engine/util/Stopwatch.h"

#include "platform/system/clock.h"

namespace Plinth {

void Stopwatch::Start() {
    mRunning = true;
    mStart = platform::PerformanceCounter();
}

void Stopwatch::Stop() {
    if (!mRunning) return;
    Measure();
    mRunning = false;
}

double Stopwatch::ElapsedMilliseconds() {
    if (mRunning) Measure();
    return mDurationMs;
}

void Stopwatch::Measure() {
    // Scaled before dividing, so 5,000 ticks at 10,000 per second give 500 ms.
    const int64_t elapsed = (platform::PerformanceCounter() - mStart) * 1000;
    mDurationMs = static_cast<double>(elapsed) / static_cast<double>(platform::PerformanceFrequency());
}

Stopwatch& GlobalStopwatch() {
    static Stopwatch stopwatch;
    return stopwatch;
}

}  // namespace Plinth
