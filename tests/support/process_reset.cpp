#include "support/process_reset.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/system/file_faults.h"

namespace kandrel::test {

namespace {

std::vector<void (*)()>& Resets() {
    static std::vector<void (*)()> resets;
    return resets;
}

void ResetAll() {
    platform::ClearFileFaults();
    for (void (*reset)() : Resets()) reset();
}

class ResetListener : public testing::EmptyTestEventListener {
    void OnTestSuiteStart(const testing::TestSuite&) override { ResetAll(); }
    void OnTestStart(const testing::TestInfo&) override { ResetAll(); }
};

}  // namespace

bool ResetBeforeEveryTest(void (*reset)()) {
    Resets().push_back(reset);
    return true;
}

void InstallProcessResets() {
    // GoogleTest owns its listeners.
    testing::UnitTest::GetInstance()->listeners().Append(new ResetListener);
}

}  // namespace kandrel::test
