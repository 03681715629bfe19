/*
 * Keeps a mutex-guarded list of armed faults; the earliest-armed entry matching both the operation
 * and the path prefix supplies the error.
 */
#include "platform/system/file_faults.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct ArmedFault {
    FileFault where;
    std::string path;
    int error;
    int count;
};

std::mutex gLock;
std::vector<ArmedFault> gFaults;
// Every file operation asks; this keeps the common answer free of the lock.
std::atomic<bool> gAnyArmed{false};

}  // namespace

void InjectFileFault(FileFault where, const std::string& path, int error, int count) {
    std::lock_guard<std::mutex> hold(gLock);
    gFaults.push_back({where, path, error, count});
    gAnyArmed = true;
}

void ClearFileFaults() {
    std::lock_guard<std::mutex> hold(gLock);
    gFaults.clear();
    gAnyArmed = false;
}

int TakeFileFault(FileFault where, const std::string& nativePath) {
    if (!gAnyArmed.load(std::memory_order_relaxed)) return 0;
    std::lock_guard<std::mutex> hold(gLock);
    for (auto it = gFaults.begin(); it != gFaults.end(); ++it) {
        // The armed path is compared as a plain prefix, so "/a/f" also matches "/a/f.tmp12.0", and
        // an empty one matches every path.
        if (it->where != where || nativePath.compare(0, it->path.size(), it->path) != 0) continue;
        const int error = it->error;
        // The count drops before the test, so 2 fires twice and 0 still fires once; erasing
        // invalidates the iterator, hence the error copied beforehand.
        if (--it->count <= 0) gFaults.erase(it);
        gAnyArmed = !gFaults.empty();
        return error;
    }
    return 0;
}

}  // namespace platform
