// Every fuzz target's seed corpus, replayed: a reader that crashes, leaks or trips a sanitizer on
// one of these inputs fails here in both CI passes, without the fuzzer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/corpus_replay.h"
#include "fuzz/fuzz_target.h"
#include "support/program_in_temp_root.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;

// The readers' log goes to the temporary root, not beside the program in the build tree.
[[maybe_unused]] testing::Environment* const program_in_temp_root =
    testing::AddGlobalTestEnvironment(new kandrel::test::ProgramInTempRoot("test_fuzz"));

fs::path CorpusRoot() {
    const char* source = std::getenv("KANDREL_SOURCE_DIR");
    return fs::path(source ? source : KANDREL_SOURCE_DIR_DEFAULT) / "tests" / "fuzz" / "corpus";
}

std::vector<std::string> TargetNames() {
    std::vector<std::string> names;
    for (const auto& target : kandrel::fuzz::Targets()) names.push_back(target.name);
    std::sort(names.begin(), names.end());
    return names;
}

class CorpusReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusReplay, EveryInputReadsWithoutFault) {
    const auto& targets = kandrel::fuzz::Targets();
    const auto target =
        std::find_if(targets.begin(), targets.end(), [](const auto& t) { return t.name == GetParam(); });
    ASSERT_NE(target, targets.end());
    const fs::path folder = CorpusRoot() / GetParam();
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    ASSERT_FALSE(fs::is_empty(folder)) << "no seeds in " << folder;
    for (const std::string& failure : kandrel::fuzz::ReplaySeeds(target->function, folder))
        ADD_FAILURE() << failure;
}

// A target that fails on the marker seed and counts the seeds it runs.
int seeds_run = 0;
constexpr const char* kMarker = "fail";

int FailsOnTheMarker(const uint8_t* data, size_t size) {
    ++seeds_run;
    if (std::string(reinterpret_cast<const char*>(data), size) == kMarker)
        kandrel::fuzz::PropertyFailed("the marker is met");
    return 0;
}

// A property that does not hold fails its seed by name, and neither the seeds after it nor the
// tests after this one are lost to it.
TEST(CorpusReplay, AFailingSeedIsNamedAndTheRunGoesOn) {
    const fs::path folder = kandrel::test::MakeTempDir("seeds");
    for (const auto& [name, bytes] :
         {std::pair{"a_first", "read"}, {"b_marker", kMarker}, {"c_last", "read"}})
        kandrel::test::WriteFileBytes((folder / name).string(), bytes);
    seeds_run = 0;
    const std::vector<std::string> failures = kandrel::fuzz::ReplaySeeds(FailsOnTheMarker, folder);
    EXPECT_EQ(failures, std::vector<std::string>{"b_marker: the marker is met"});
    EXPECT_EQ(seeds_run, 3);
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay, ::testing::ValuesIn(TargetNames()),
                         [](const auto& info) { return info.param; });

// Each target has its corpus folder, and no folder is left without its target.
TEST(CorpusFolders, MatchTheTargets) {
    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(CorpusRoot()))
        if (entry.is_directory()) folders.push_back(entry.path().filename().string());
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, TargetNames());
}

}  // namespace
