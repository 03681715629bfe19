#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Plinth {

// Times named code sections. Stamps come from the platform's performance counter, the finest
// steady counter the platform offers, so one "cycle" is one of its ticks; the rate is measured
// once, at the first stop, and kept.
class Profiler {
public:
    // Queued samples are folded into the section records once this many are waiting.
    static constexpr size_t kDrainQueueSize = 65536;

    // cyclesPerSecond > 0 skips the measurement (tests use a known rate).
    explicit Profiler(int64_t cyclesPerSecond = 0) : mCyclesPerSecond(cyclesPerSecond) {}

    // Clears the records; unless keepInactive, the profiler becomes active.
    void Start(bool keepInactive);
    // Folds the queue in and works out the times in milliseconds.
    void Stop();
    bool Active() const { return mActive; }

    // Section boundaries; queued only while active. The name is kept as a pointer until the
    // queue is drained, so it must stay alive that long (a literal does).
    void Begin(const char* name);
    void End(const char* name);

    std::string ReportText() const;
    double TotalTime() const { return mTotalTime; }

private:
    struct Sample {
        const char* name;
        int64_t stamp;
        bool begin;
    };
    struct Section {
        int64_t start = 0;
        int64_t cycles = 0;
        int64_t longestCycles = 0;
        double time = 0;
        double longest = 0;
        int depth = 0;
        int calls = 0;
    };
    struct NameLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    void Queue(const char* name, bool begin);
    void DrainSamples();

    bool mActive = false;
    int64_t mStartStamp = 0;
    std::vector<Sample> mQueue;
    int64_t mQueueOverhead = 0;
    int64_t mCyclesPerSecond = 0;
    double mTotalTime = 0;
    std::map<std::string, Section, NameLess> mSections;
};

// The process's profiler, driven by the debug keys.
Profiler& GlobalProfiler();
void StartProfiling(bool keepInactive = false);
void StopProfiling();
bool ProfilingActive();
// "Total Time: ..." and one line per section in name order.
std::string ProfileReportText();

// Ticks of the profiler's stamp counter per second, counted over 10 ms of the performance
// counter; 0 when the performance counter is unavailable.
int64_t MeasureCpuCyclesPerSecond();

// Times a section of the process's profiler for the scope it lives in.
class ProfileScope {
public:
    explicit ProfileScope(const char* name) : mName(name) { GlobalProfiler().Begin(mName); }
    ~ProfileScope() { GlobalProfiler().End(mName); }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    const char* mName;
};

}  // namespace Plinth
