#include "support/process_reset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/system/file_faults.h"

extern char** environ;

namespace kandrel::test {

namespace {

std::vector<void (*)()>& Resets() {
    static std::vector<void (*)()> resets;
    return resets;
}

using Check = std::pair<const char*, std::string (*)()>;

std::string WorkingFolder() {
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

std::string Environment() {
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) variables.emplace_back(*e);
    std::sort(variables.begin(), variables.end());
    std::string text;
    for (const std::string& v : variables) text += v + "\n";
    return text;
}

std::vector<Check>& Checks() {
    static std::vector<Check> checks = {{"the working folder", &WorkingFolder},
                                        {"the environment", &Environment}};
    return checks;
}

void ResetAll() {
    platform::ClearFileFaults();
    for (void (*reset)() : Resets()) reset();
}

class ResetListener : public testing::EmptyTestEventListener {
    void OnTestSuiteStart(const testing::TestSuite&) override { ResetAll(); }
    void OnTestStart(const testing::TestInfo&) override {
        ResetAll();
        before_.clear();
        for (const auto& [name, read] : Checks()) before_.push_back(read());
    }
    // A failure added here fails the test that just ended.
    void OnTestEnd(const testing::TestInfo&) override {
        for (size_t i = 0; i < before_.size(); ++i) {
            const std::string after = Checks()[i].second();
            EXPECT_EQ(after, before_[i]) << "the test left " << Checks()[i].first << " changed";
        }
        // The next test starts in the working folder this one started in (the first check), whatever
        // this one left.
        std::error_code ignored;
        std::filesystem::current_path(before_[0], ignored);
    }

    std::vector<std::string> before_;
};

}  // namespace

bool ResetBeforeEveryTest(void (*reset)()) {
    Resets().push_back(reset);
    return true;
}

bool CheckUnchangedByEveryTest(const char* name, std::string (*read)()) {
    Checks().emplace_back(name, read);
    return true;
}

void InstallProcessResets() {
    // GoogleTest owns its listeners.
    testing::UnitTest::GetInstance()->listeners().Append(new ResetListener);
}

}  // namespace kandrel::test
