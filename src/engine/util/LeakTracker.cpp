/*
 * Keeps a table of memory blocks that have been recorded but not yet forgotten, and lists what
 * remains as leaks in a file and in the debug output. Recording, forgetting and reporting take the
 * same lock, so a report sees a table that holds still.
 */
#include "engine/util/LeakTracker.h"

#include <ctime>
#include <fstream>

#include "engine/util/Strings.h"
#include "platform/system/debug.h"
#include "platform/system/file.h"

namespace Plinth {

LeakTracker::~LeakTracker() {
    // Has to come before tracking is switched off, because WriteReport does nothing without it.
    if (mReportAtExit) WriteReport();
    mTracking = false;
}

void LeakTracker::RecordAllocation(const void* address, int64_t size, const char* file, int line) {
    ScopedLock lock(mLock);
    if (!mTracking) return;
    // An address recorded again replaces its earlier entry.
    mAllocations[reinterpret_cast<uintptr_t>(address)] = Allocation{size, file ? file : "", line};
}

// Works even while tracking is off, so a block recorded earlier does not linger as a false leak.
// An unknown address is ignored.
void LeakTracker::ForgetAllocation(const void* address) {
    ScopedLock lock(mLock);
    mAllocations.erase(reinterpret_cast<uintptr_t>(address));
}

bool LeakTracker::WriteReport(const std::string& path) {
    ScopedLock lock(mLock);
    if (!mTracking) return false;
    std::ofstream out(platform::NativePath(path));
    if (!out) return false;

    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    // asctime's text ends in its own line feed.
    const std::string header = FormatText("Memory Leak Report for %s\n", local ? std::asctime(local) : "\n");
    out << header;
    platform::DebugOutput("\n");
    platform::DebugOutput(header);

    int64_t total = 0;
    for (const auto& [address, allocation] : mAllocations) {
        const std::string entry =
            FormatText("%s(%d) : Leak %lld byte%s\n", allocation.file.c_str(), allocation.line,
                       static_cast<long long>(allocation.size), allocation.size > 1 ? "s" : "");
        out << entry;
        platform::DebugOutput(entry);
        total += allocation.size;
    }
    const std::string footer = FormatText(
        "-----------------------------------------------------------\nTotal Unfreed: %lld bytes\n\n",
        static_cast<long long>(total));
    out << footer;
    platform::DebugOutput(footer);
    // Flushing first lets a failed write show in the result. The table is kept, so a later report
    // lists the same blocks again.
    return static_cast<bool>(out.flush());
}

LeakTracker& GlobalLeakTracker() {
    static LeakTracker tracker;
    return tracker;
}

void WriteLeakReport() { GlobalLeakTracker().WriteReport(); }

}  // namespace Plinth
