#pragma once
#include <atomic>
#include <cstdint>

namespace platform {

// Where time comes from. The real clock reads CLOCK_MONOTONIC; the headless backend installs a
// virtual one whose sleeping advances time, so loops driven by it run instantly and repeatably.
class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual uint64_t NowNs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
};

// A clock that only moves when it sleeps or is advanced.
class VirtualClock : public ClockSource {
public:
    explicit VirtualClock(uint64_t startNs = 1'000'000'000ull) : now_(startNs) {}
    uint64_t NowNs() override;
    void SleepMs(uint32_t ms) override;
    void AdvanceMs(uint32_t ms);

private:
    // Other threads (the cursor thread) read the time while the test advances it.
    std::atomic<uint64_t> now_;
};

// Installs a clock (nullptr restores the real one). Not owned.
void SetClockSource(ClockSource* source);

// Milliseconds since boot (wraps like a 32-bit tick count).
uint32_t TickCount();
// Nanoseconds; the frequency is 1e9.
int64_t PerformanceCounter();
int64_t PerformanceFrequency();
void SleepMs(uint32_t ms);

}  // namespace platform
