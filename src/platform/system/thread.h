#pragma once
#include <cstdint>
#include <mutex>

namespace platform {

// The original's critical sections were re-entrant.
using RecursiveLock = std::recursive_mutex;
using ScopedLock = std::lock_guard<std::recursive_mutex>;

// A small number naming the calling thread (the kernel's thread id).
uint32_t CurrentThreadId();
// Names the calling thread for debuggers (at most 15 characters are kept).
void SetCurrentThreadName(const char* name);

}  // namespace platform
