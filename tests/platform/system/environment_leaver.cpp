// A test program whose tests leave the process's environment as no test may, for the check after
// every test (support/process_reset.h) to catch. Built for that check's own test, which runs it as
// the suite runs its programs; never a test of the suite itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The variables the check's test sets before it starts the program.
constexpr const char* kChanged = "KANDREL_LEFT_CHANGED";
constexpr const char* kRemoved = "KANDREL_LEFT_REMOVED";
constexpr const char* kAdded = "KANDREL_LEFT_ADDED";

TEST(LeftChanged, AddsAVariable) { setenv(kAdded, "new", 1); }

TEST(LeftChanged, ChangesAVariable) { setenv(kChanged, "after", 1); }

TEST(LeftChanged, RemovesAVariable) { unsetenv(kRemoved); }

// Whatever the tests before it left, in any order.
TEST(LeftChanged, PutsBackWhatItChanged) {
    for (const char* name : {kChanged, kRemoved, kAdded}) {
        const char* value = std::getenv(name);
        const std::optional<std::string> was = value ? std::optional<std::string>(value) : std::nullopt;
        setenv(name, "during", 1);
        unsetenv(name);
        if (was) setenv(name, was->c_str(), 1);
    }
}

}  // namespace
