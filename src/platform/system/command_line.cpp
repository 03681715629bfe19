/*
 * Keeps one process-wide command line as a single string, guarded by a lock. A line set earlier
 * wins; until then each query rebuilds it from the kernel's argument list with the same joining
 * rules.
 */
#include "platform/system/command_line.h"

#include <fstream>
#include <iterator>
#include <mutex>

namespace platform {

namespace {
std::mutex g_lock;
// Null means never set, which differs from a line set to empty. The string is never freed, so late
// static destructors can still read it.
std::string* g_line = nullptr;

std::string Quote(const std::string& arg, bool always) {
    // An empty argument becomes a pair of quotes, since otherwise it would vanish between the
    // blanks.
    const bool needs = always || arg.empty() || arg.find_first_of(" \t\"") != std::string::npos;
    if (!needs) return arg;
    std::string out = "\"";
    // The engine's parser groups with quotes and knows no escapes: a quote inside cannot be carried.
    for (char c : arg)
        if (c != '"') out += c;
    return out + "\"";
}
}  // namespace

std::string JoinCommandLine(const std::vector<std::string>& argv) {
    std::string line;
    for (size_t i = 0; i < argv.size(); ++i) {
        if (i) line += ' ';
        line += Quote(argv[i], i == 0);
    }
    return line;
}

void SetProcessCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    SetProcessCommandLine(JoinCommandLine(args));
}

void SetProcessCommandLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_line) g_line = new std::string;
    *g_line = line;
}

std::string ProcessCommandLine() {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (g_line) return *g_line;
    }
    // The file reports a size of 0: it is read to its end instead.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    while (start < raw.size()) {
        size_t end = raw.find('\0', start);
        // The last argument may lack its terminating NUL; it then runs to the end of the data.
        if (end == std::string::npos) end = raw.size();
        args.push_back(raw.substr(start, end - start));
        // Two NULs in a row yield an empty argument, so positions are kept.
        start = end + 1;
    }
    return JoinCommandLine(args);
}

}  // namespace platform
