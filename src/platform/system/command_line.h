#pragma once
#include <string>
#include <vector>

namespace platform {

// The process's command line in the single-string form: the program path in quotes, then each
// argument, quoted when it holds a blank (quotes inside an argument are dropped).
std::string JoinCommandLine(const std::vector<std::string>& argv);
// Kept by the program entry; read back by whoever parses it.
void SetProcessCommandLine(int argc, const char* const* argv);
void SetProcessCommandLine(const std::string& line);
// Without SetProcessCommandLine, built from /proc/self/cmdline.
std::string ProcessCommandLine();

}  // namespace platform
