/*
 * Works out the program's standard folders from environment variables with fallbacks, and asks the
 * system for the executable's path and the working directory. A variable set to an empty string
 * counts as unset. No folder is created or checked for existence here.
 */
#include "platform/system/folders.h"

#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {
std::string Home() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// Stops at one character so that the root "/" survives.
std::string StripTrailing(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}
}  // namespace

std::string ProgramPath() {
    std::vector<char> buf(PATH_MAX + 1);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return {};
        // readlink cuts a long target silently and adds no terminator, so a completely filled
        // buffer may be incomplete and is retried at double size.
        if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
        buf.resize(buf.size() * 2);
    }
}

std::string ProgramFolder() {
    const std::string p = ProgramPath();
    const size_t slash = p.find_last_of('/');
    // "/opt/app" gives "/opt" and "/app" gives "/"; an empty program path, from a failed lookup,
    // gives ".".
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash == 0 ? 1 : slash);
}

std::string TempFolder() {
    std::string t = StripTrailing(EnvOr("TMPDIR", "/tmp"));
    return t + "/";
}

std::string UserAppDataFolder() { return StripTrailing(EnvOr("XDG_CONFIG_HOME", Home() + "/.config")); }

std::string SharedAppDataFolder() { return StripTrailing(EnvOr("XDG_DATA_HOME", Home() + "/.local/share")); }

std::string RuntimeFolder() {
    const char* v = std::getenv("XDG_RUNTIME_DIR");
    if (v && *v) return StripTrailing(v);
    // Drops the separator TempFolder appends: "/tmp/" becomes "/tmp".
    return StripTrailing(TempFolder());
}

std::string CurrentFolder() {
    std::vector<char> buf(PATH_MAX + 1);
    for (;;) {
        if (getcwd(buf.data(), buf.size())) return buf.data();
        // ERANGE means only that the buffer is too small; any other failure, such as a deleted
        // working directory, yields ".".
        if (errno != ERANGE) return ".";
        buf.resize(buf.size() * 2);
    }
}

bool SetCurrentFolder(const std::string& path) { return chdir(path.c_str()) == 0; }

}  // namespace platform
