// Every fuzz target's seed corpus, replayed: a reader that crashes, leaks or trips a sanitizer on
// one of these inputs fails here in both CI passes, without the fuzzer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/fuzz_target.h"
#include "support/program_in_temp_root.h"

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
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty()) << "no seeds in " << folder;
    for (const fs::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        SCOPED_TRACE(input.filename().string());
        const fs::path working = fs::current_path();
        EXPECT_EQ(target->function(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
        // The targets share the process: one that moved the working folder would have the next
        // read its relative paths elsewhere.
        EXPECT_EQ(fs::current_path(), working);
    }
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
