#pragma once
#include <cstdint>

namespace zelvo::plinth {

// The fixed-period arithmetic of the game step. Time is taken in only when at least a whole
// period has passed, so an early call consumes nothing; a stall is capped at a few periods and
// the rest of it is dropped rather than caught up.
class GameStepClock {
public:
    static constexpr uint64_t kMostPeriodsPerCall = 5;

    void set_period(uint64_t ms) { period_ = ms; }
    uint64_t period() const { return period_; }
    uint64_t accumulated() const { return accumulated_; }
    uint64_t last() const { return last_; }

    // Takes the time `now` (ms) in and answers how many periods to run.
    uint64_t take(uint64_t now) {
        uint64_t delta = now - last_;
        if (accumulated_ + delta < period_) return 0;
        if (delta > kMostPeriodsPerCall * period_) delta = kMostPeriodsPerCall * period_;
        accumulated_ += delta;
        last_ = now;
        const uint64_t periods = accumulated_ / period_;
        accumulated_ -= periods * period_;
        return periods;
    }

private:
    uint64_t period_ = 10;
    uint64_t accumulated_ = 0;
    uint64_t last_ = 0;
};

}  // namespace zelvo::plinth
