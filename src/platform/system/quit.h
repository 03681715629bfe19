#pragma once

namespace platform {

// The calling thread's pending quit request with its exit code, one per thread. A modal box takes it out while it runs and posts it again after, so
// the program's own loop still sees it.
void PostQuitRequest(int exitCode);
// Takes the pending request out; false when there is none.
bool TakeQuitRequest(int& exitCode);
// Looks without taking it out.
bool HasQuitRequest();

}  // namespace platform
