/*
 * Writes debug text to standard error and finds a tracer through /proc/self/status.
 */
#include "platform/system/debug.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace platform {

void DebugOutput(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

bool IsDebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) {
            // Skips the 10 characters of the label; stoi passes over the blank after it.
            return std::stoi(line.substr(10)) != 0;
        }
    }
    return false;
}

void DebugBreak() {
    // Without a tracer, SIGTRAP would by default end the process.
    if (IsDebuggerAttached()) raise(SIGTRAP);
}

}  // namespace platform
