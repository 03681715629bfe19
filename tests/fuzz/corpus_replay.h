#pragma once
// A folder of seeds run through one target, each seed on its own: one that fails is named with
// what failed, and the seeds after it still run.
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"

namespace kandrel::fuzz {

// The failures, one line each: the seed's file name, then what failed. A target that returns
// non-zero, throws, or leaves the process in another working folder fails its seed.
std::vector<std::string> ReplaySeeds(FuzzFunction function, const std::filesystem::path& folder);

}  // namespace kandrel::fuzz
