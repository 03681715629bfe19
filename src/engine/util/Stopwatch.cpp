#include "engine/util/Stopwatch.h"

#include "platform/system/clock.h"

namespace Plinth {

void Stopwatch::Start() {
    running_ = true;
    start_ = platform::PerformanceCounter();
}

void Stopwatch::Stop() {
    if (!running_) return;
    Measure();
    running_ = false;
}

double Stopwatch::ElapsedMilliseconds() {
    if (running_) Measure();
    return durationMs_;
}

void Stopwatch::Measure() {
    const int64_t elapsed = (platform::PerformanceCounter() - start_) * 1000;
    durationMs_ = static_cast<double>(elapsed) / static_cast<double>(platform::PerformanceFrequency());
}

Stopwatch& GlobalStopwatch() {
    static Stopwatch stopwatch;
    return stopwatch;
}

}  // namespace Plinth
