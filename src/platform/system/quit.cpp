/*
 * Keeps the request in thread-local variables, so no lock is needed; a second post before a take
 * replaces the exit code.
 */
#include "platform/system/quit.h"

namespace platform {

namespace {
thread_local bool pending = false;
thread_local int pendingCode = 0;
}  // namespace

void PostQuitRequest(int exitCode) {
    pending = true;
    pendingCode = exitCode;
}

bool TakeQuitRequest(int& exitCode) {
    if (!pending) return false;
    exitCode = pendingCode;
    pending = false;
    return true;
}

bool HasQuitRequest() { return pending; }

}  // namespace platform
