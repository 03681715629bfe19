/*
 * Measures time in platform counter ticks, live while running and frozen once stopped.
 */
#include "zelvo/stopwatch.h"

#include "platform/system/clock.h"

namespace zelvo {

int64_t Stopwatch::ticks_per_second() {
    static const int64_t frequency = [] {
        const int64_t f = platform::PerformanceFrequency();
        // The fallback keeps seconds() from dividing by zero.
        return f > 0 ? f : int64_t{1000};
    }();
    return frequency;
}

void Stopwatch::start() {
    start_ = platform::PerformanceCounter();
    stored_ = 0;
    stopped_ = false;
}

void Stopwatch::stop() {
    // A second stop keeps the first count, since elapsed() then returns stored_.
    stored_ = elapsed();
    stopped_ = true;
}

int64_t Stopwatch::elapsed() const { return stopped_ ? stored_ : platform::PerformanceCounter() - start_; }

}  // namespace zelvo
