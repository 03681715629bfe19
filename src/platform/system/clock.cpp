/*
 * Sends time queries and sleeps through one replaceable source, falling back to the monotonic
 * system clock while none is installed. Since the source is looked up on each call, swapping it
 * makes readings jump.
 */
#include "platform/system/clock.h"

#include <time.h>

#include <atomic>
#include <mutex>

namespace platform {

namespace {
class RealClock : public ClockSource {
public:
    uint64_t NowNs() override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(ts.tv_nsec);
    }
    void SleepMs(uint32_t ms) override {
        // 1500 ms becomes 1 s and 500,000,000 ns; tv_nsec must stay below one second.
        timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000L};
        // An interrupted nanosleep writes the time left into ts, so the loop sleeps only the
        // remainder.
        while (nanosleep(&ts, &ts) != 0) {}
    }
};

RealClock& Real() {
    static RealClock* real = new RealClock;  // never destroyed: used by late static destructors
    return *real;
}

std::atomic<ClockSource*> g_source{nullptr};

ClockSource& Source() {
    ClockSource* s = g_source.load(std::memory_order_acquire);
    return s ? *s : Real();
}
}  // namespace

uint64_t VirtualClock::NowNs() { return now_.load(); }
void VirtualClock::SleepMs(uint32_t ms) { now_ += static_cast<uint64_t>(ms) * 1'000'000ull; }
void VirtualClock::AdvanceMs(uint32_t ms) { SleepMs(ms); }

void SetClockSource(ClockSource* source) { g_source.store(source, std::memory_order_release); }

// The cast wraps after 2^32 ms, about 49.7 days, so compare ticks by unsigned subtraction.
uint32_t TickCount() { return static_cast<uint32_t>(Source().NowNs() / 1'000'000ull); }
int64_t PerformanceCounter() { return static_cast<int64_t>(Source().NowNs()); }
int64_t PerformanceFrequency() { return 1'000'000'000LL; }
void SleepMs(uint32_t ms) { Source().SleepMs(ms); }

}  // namespace platform
