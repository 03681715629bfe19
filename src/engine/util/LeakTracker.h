#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "engine/util/CriticalSection.h"

namespace Plinth {

// Keeps the allocations that were recorded and not yet freed, and lists them in a report.
// Nothing in this system records allocations (no allocator reports to it), so the process's
// tracker stays empty and, as it is never asked to report at exit, writes no file.
class LeakTracker {
public:
    static constexpr const char* kReportFile = "mem_leaks.txt";

    LeakTracker() = default;
    // Writes the report when asked to at exit, then stops tracking.
    ~LeakTracker();
    LeakTracker(const LeakTracker&) = delete;
    LeakTracker& operator=(const LeakTracker&) = delete;

    void RecordAllocation(const void* address, int64_t size, const char* file, int line);
    void ForgetAllocation(const void* address);
    void SetReportAtExit(bool report) { mReportAtExit = report; }

    // Lists every recorded allocation in address order with the total, to the file and the
    // debugger output. False when not tracking or the file cannot be opened.
    bool WriteReport(const std::string& path = kReportFile);

private:
    struct Allocation {
        int64_t size = 0;
        std::string file;
        int line = 0;
    };

    std::map<uintptr_t, Allocation> mAllocations;
    CriticalSection mLock;
    bool mTracking = true;
    bool mReportAtExit = false;
};

LeakTracker& GlobalLeakTracker();
// Writes the process tracker's report into "mem_leaks.txt" in the current folder.
void WriteLeakReport();

}  // namespace Plinth
