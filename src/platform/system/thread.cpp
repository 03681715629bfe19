/*
 * Wraps Linux calls for a thread's id and name and for the process's usable processors.
 */
#include "platform/system/thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace platform {

uint32_t CurrentThreadId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

void SetCurrentThreadName(const char* name) {
    std::string n = name ? name : "";
    // Linux refuses names over 15 bytes and the terminator outright, so a longer one is cut first.
    if (n.size() > 15) n.resize(15);
    pthread_setname_np(pthread_self(), n.c_str());
}

int ProcessorsAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

}  // namespace platform
