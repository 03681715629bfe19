#pragma once
#include <cstdint>

namespace Plinth {

// Milliseconds from the performance counter.
class Stopwatch {
public:
    void Start();
    void Stop();
    // Measures first while running; otherwise the last measured duration (0 if never started).
    double ElapsedMilliseconds();

private:
    void Measure();

    int64_t mStart = 0;
    double mDurationMs = 0;
    bool mRunning = false;
};

// The application's stopwatch (the frame-rate overlay times its periods with it).
Stopwatch& GlobalStopwatch();

}  // namespace Plinth
