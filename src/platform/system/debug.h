#pragma once
#include <string>

namespace platform {

// Debugger output goes to standard error.
void DebugOutput(const std::string& text);
// True when a tracer (a debugger) is attached to the process.
bool IsDebuggerAttached();
// Stops in an attached debugger; without one it does nothing.
void DebugBreak();

}  // namespace platform
