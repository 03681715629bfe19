#include "fuzz/corpus_replay.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>

namespace kandrel::fuzz {

namespace {

namespace fs = std::filesystem;

// What failed when the target ran the bytes, or "" when nothing did.
std::string RunOne(FuzzFunction function, const std::string& bytes) {
    const fs::path working = fs::current_path();
    std::string failed;
    try {
        if (function(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) != 0)
            failed = "the target returns non-zero";
    } catch (const std::exception& error) {
        failed = error.what();
    }
    // The targets share the process: one that moved the working folder would have the next read
    // its relative paths elsewhere.
    if (failed.empty() && fs::current_path() != working) failed = "the working folder moves";
    return failed;
}

}  // namespace

std::vector<std::string> ReplaySeeds(FuzzFunction function, const fs::path& folder) {
    std::vector<fs::path> seeds;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) seeds.push_back(entry.path());
    std::sort(seeds.begin(), seeds.end());
    std::vector<std::string> failures;
    for (const fs::path& seed : seeds) {
        std::ifstream in(seed, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string failed = RunOne(function, bytes);
        if (!failed.empty()) failures.push_back(seed.filename().string() + ": " + failed);
    }
    return failures;
}

}  // namespace kandrel::fuzz
