#pragma once
#include "platform/system/thread.h"

namespace Plinth {

// The engine's lock. Re-entrant: the thread that holds it may enter it again.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Lock() { mMutex.lock(); }
    void Unlock() { mMutex.unlock(); }

private:
    platform::RecursiveLock mMutex;
};

// Holds a critical section for its own lifetime.
class ScopedLock {
public:
    explicit ScopedLock(CriticalSection& section) : mSection(section) { mSection.Lock(); }
    ~ScopedLock() { mSection.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection& mSection;
};

}  // namespace Plinth
