#pragma once
#include <cstdint>

namespace zelvo {

// Counts performance-counter ticks from its start until it is stopped.
class Stopwatch {
public:
    Stopwatch() { start(); }

    static int64_t ticks_per_second();

    void start();
    // Keeps the count reached; elapsed() answers it until the next start.
    void stop();
    bool stopped() const { return stopped_; }
    int64_t elapsed() const;
    double seconds() const {
        return static_cast<double>(elapsed()) / static_cast<double>(ticks_per_second());
    }

private:
    int64_t start_ = 0;
    int64_t stored_ = 0;
    bool stopped_ = false;
};

}  // namespace zelvo
