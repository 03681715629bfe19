#pragma once
#include <string>

namespace platform {

// The product version of a program file: this program's own version for its own file, "" for any
// other file (Linux programs carry no version resource).
std::string ReadProductVersion(const std::string& programPath);
// This program's version text.
const std::string& ProgramVersion();

}  // namespace platform
