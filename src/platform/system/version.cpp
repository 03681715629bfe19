/*
 * Matches a path against the running program's, first as text, then as the same file on disk, so
 * links and relative paths match too; a path that cannot be checked gives "".
 */
#include "platform/system/version.h"

#include <filesystem>

#include "platform/system/folders.h"

namespace platform {

const std::string& ProgramVersion() {
    static const std::string* version = new std::string("1.0.0.1");
    return *version;
}

std::string ReadProductVersion(const std::string& programPath) {
    std::error_code ec;
    if (programPath.empty()) return "";
    if (programPath == ProgramPath() || std::filesystem::equivalent(programPath, ProgramPath(), ec))
        return ProgramVersion();
    return "";
}

}  // namespace platform
