/*
 * Measures how long named sections take by queueing time stamps and evaluating them later. Begin
 * and End only append a sample while profiling is active; a full queue or the stop folds the
 * samples into per-name records. Stop then converts ticks to milliseconds, which the report
 * prints, so a report belongs after a stop. The free functions drive one shared profiler. There is
 * no locking, so calls must not overlap between threads.
 */
#include "engine/util/Profiler.h"

#include <algorithm>

#include "engine/util/Strings.h"
#include "platform/system/clock.h"

namespace Plinth {

namespace {

int64_t ReadTimeStamp() { return platform::PerformanceCounter(); }

unsigned char LowerByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

double CyclesToMs(int64_t cycles, int64_t cyclesPerSecond) {
    return static_cast<double>(cycles) * 1000.0 / static_cast<double>(cyclesPerSecond);
}

}  // namespace

// Orders names without regard to ASCII case, so "Draw" and "draw" share one section, listed under
// the spelling that came first. On a common prefix the shorter name sorts first.
bool Profiler::NameLess::operator()(const std::string& a, const std::string& b) const {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = LowerByte(a[i]);
        const unsigned char y = LowerByte(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

void Profiler::Start(bool keepInactive) {
    mSections.clear();
    mQueue.clear();
    mQueueOverhead = 0;
    mTotalTime = 0;
    // With keepInactive the flag is left as it was; a profiler that is already active stays
    // active.
    if (!keepInactive) mActive = true;
    // Taken last, so that clearing the old records is not measured.
    mStartStamp = ReadTimeStamp();
}

void Profiler::Stop() {
    const int64_t stopStamp = ReadTimeStamp();
    // The last drain happens after the stop stamp, so its cost is not part of the measured span.
    const int64_t overhead = mQueueOverhead;
    DrainSamples();
    mQueueOverhead = overhead;
    mActive = false;

    if (mCyclesPerSecond <= 0) {
        mCyclesPerSecond = MeasureCpuCyclesPerSecond();
        // Keeps the divisions below defined when no rate could be measured; the figures are then
        // not real milliseconds.
        if (mCyclesPerSecond <= 0) mCyclesPerSecond = 1;
    }
    // The time spent on drains during the run is taken out of the total.
    mTotalTime = CyclesToMs(stopStamp - mQueueOverhead - mStartStamp, mCyclesPerSecond);
    for (auto& [name, section] : mSections) {
        section.time = CyclesToMs(section.cycles, mCyclesPerSecond);
        section.longest = CyclesToMs(section.longestCycles, mCyclesPerSecond);
    }
}

void Profiler::Begin(const char* name) { Queue(name, true); }
void Profiler::End(const char* name) { Queue(name, false); }

void Profiler::Queue(const char* name, bool begin) {
    if (!mActive || name == nullptr) return;
    // Stamped on entry to the queue, so folding the sample in later does not alter its time.
    mQueue.push_back(Sample{name, ReadTimeStamp(), begin});
    if (mQueue.size() >= kDrainQueueSize) DrainSamples();
}

void Profiler::DrainSamples() {
    const int64_t drainStart = ReadTimeStamp();
    for (const Sample& sample : mQueue) {
        if (sample.begin) {
            Section& section = mSections[sample.name];
            ++section.calls;
            // Only the outermost begin sets the start, so recursion is not timed twice: begins at
            // 10 and 20 with ends at 30 and 50 give 40 ticks and 2 calls.
            if (section.depth++ == 0) section.start = sample.stamp;
            continue;
        }
        const auto found = mSections.find(sample.name);
        // An end without a matching begin would leave the depth below zero and the section
        // untimed from then on.
        if (found == mSections.end() || found->second.depth == 0) continue;
        Section& section = found->second;
        if (--section.depth == 0) {
            const int64_t spent = sample.stamp - section.start;
            section.cycles += spent;
            section.longestCycles = std::max(section.longestCycles, spent);
        }
    }
    mQueue.clear();
    // Added up so that Stop can subtract it from the measured span.
    mQueueOverhead += ReadTimeStamp() - drainStart;
}

std::string Profiler::ReportText() const {
    std::string text = FormatText("Total Time: %.2f\n", mTotalTime);
    for (const auto& [name, section] : mSections) {
        // A zero total (a clock that did not move) would otherwise print "nan".
        const double share = mTotalTime != 0 ? section.time / mTotalTime * 100.0 : 0.0;
        // The average cannot divide by zero, since a section is created by a begin, which counts a
        // call at once. Nested calls count in it too.
        text += FormatText("%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n", name.c_str(),
                           section.calls, share, section.time, section.time / section.calls, section.longest);
    }
    return text;
}

Profiler& GlobalProfiler() {
    static Profiler profiler;
    return profiler;
}

void StartProfiling(bool keepInactive) { GlobalProfiler().Start(keepInactive); }
void StopProfiling() { GlobalProfiler().Stop(); }
bool ProfilingActive() { return GlobalProfiler().Active(); }
std::string ProfileReportText() { return GlobalProfiler().ReportText(); }

int64_t MeasureCpuCyclesPerSecond() {
    const int64_t frequency = platform::PerformanceFrequency();
    if (frequency <= 0) return 0;
    // A hundredth of a second in counter ticks: at 10,000,000 ticks per second the target lies
    // 100,000 ahead, and the final factor of 100 scales the counted ticks back to a full second.
    const int64_t target = platform::PerformanceCounter() + frequency / 100;
    const int64_t first = ReadTimeStamp();
    int64_t previous = -1;
    for (;;) {
        const int64_t now = platform::PerformanceCounter();
        if (now >= target) break;
        // A clock that stands still (the headless one) only moves when slept on.
        if (now == previous) platform::SleepMs(1);
        previous = now;
    }
    return (ReadTimeStamp() - first) * 100;
}

}  // namespace Plinth
