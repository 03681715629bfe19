#pragma once
#include <cstdint>
#include <mutex>

namespace platform {

// Locks are re-entrant, so that code holding one may call helpers that take it again.
using RecursiveLock = std::recursive_mutex;
using ScopedLock = std::lock_guard<std::recursive_mutex>;

// A small number naming the calling thread (the kernel's thread id).
uint32_t CurrentThreadId();
// Names the calling thread for debuggers (at most 15 characters are kept).
void SetCurrentThreadName(const char* name);
// The processors this process may run on (its affinity), at least 1.
int ProcessorsAvailable();

}  // namespace platform
