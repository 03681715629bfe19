/*
 * Keeps two process-wide lists, one of reset functions and one of values to compare, and a
 * GoogleTest listener that goes through them around each test. Registering only appends to a list,
 * so nothing runs until InstallProcessResets has added the listener, which must happen before the
 * tests are run. Ahead of a test the listener runs the resets and then reads each checked value;
 * afterwards it reads them again, fails the test on a difference and goes back to the folder the
 * test began in.
 */
#include "support/process_reset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "platform/system/file_faults.h"

extern char** environ;

namespace kandrel::test {

namespace {

// The list is made on the first call, so a static initialiser in another source file can register
// a reset whatever order the files are initialised in.
std::vector<void (*)()>& Resets() {
    static std::vector<void (*)()> resets;
    return resets;
}

// A value compared before and after every test, and what the failure says of a change.
struct Check {
    const char* name;
    std::string (*read)();
    std::string (*describe)(const std::string& before, const std::string& after);
};

std::string BeforeAndAfter(const std::string& before, const std::string& after) {
    return "\n  before: " + before + "\n  after:  " + after;
}

// The variables of Environment()'s text by name.
std::map<std::string, std::string> Variables(const std::string& text) {
    std::map<std::string, std::string> variables;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t equals = line.find('=');
        // Only the first '=' splits: "A=1=2" gives the name "A" and the value "1=2". A text
        // without '=' becomes a name with an empty value.
        variables[line.substr(0, equals)] = equals == std::string::npos ? "" : line.substr(equals + 1);
        start = end + 1;
    }
    return variables;
}

std::string WorkingFolder() {
    std::error_code error;
    // On failure the path is empty, so the check compares an empty text instead of throwing.
    return std::filesystem::current_path(error).string();
}

// Each variable's "NAME=value" ended by a zero byte: a value may hold line breaks.
std::string Environment() {
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) variables.emplace_back(*e);
    // Sorted, so that a mere change of order in environ does not count as a change.
    std::sort(variables.begin(), variables.end());
    std::string text;
    for (const std::string& v : variables) text += v + '\0';
    return text;
}

std::vector<Check>& Checks() {
    // The working folder must stay first, as OnTestEnd takes before_[0] for the folder to return
    // to. Later checks are appended behind it.
    static std::vector<Check> checks = {{"the working folder", &WorkingFolder, &BeforeAndAfter},
                                        {"the environment", &Environment, &EnvironmentChanges}};
    return checks;
}

void ResetAll() {
    platform::ClearFileFaults();
    for (void (*reset)() : Resets()) reset();
}

class ResetListener : public testing::EmptyTestEventListener {
    void OnTestSuiteStart(const testing::TestSuite&) override { ResetAll(); }
    void OnTestStart(const testing::TestInfo&) override {
        // The resets come before the reading, so what they change belongs to the starting state
        // and is not held against the test.
        ResetAll();
        before_.clear();
        for (const Check& check : Checks()) before_.push_back(check.read());
    }
    // A failure added here fails the test that just ended.
    void OnTestEnd(const testing::TestInfo&) override {
        // Values and checks are paired by index. The bound is the number of values read at the
        // start, so a check registered during the test is first compared in the next one.
        for (size_t i = 0; i < before_.size(); ++i) {
            const Check& check = Checks()[i];
            const std::string after = check.read();
            if (after != before_[i])
                ADD_FAILURE() << "the test left " << check.name
                              << " changed:" << check.describe(before_[i], after);
        }
        // The next test starts in the working folder this one started in (the first check), whatever
        // this one left.
        std::error_code ignored;
        std::filesystem::current_path(before_[0], ignored);
    }

    std::vector<std::string> before_;
};

}  // namespace

// From "A=1", "B=2" to "B=3", "C=4" the account reads: removed A (was "1"), changed B from "2" to
// "3", added C="4". Additions come last, and each group is in name order.
std::string EnvironmentChanges(const std::string& before, const std::string& after) {
    const std::map<std::string, std::string> was = Variables(before), is = Variables(after);
    std::string changes;
    for (const auto& [name, value] : was) {
        const auto now = is.find(name);
        if (now == is.end())
            changes += "\n  removed " + name + " (was \"" + value + "\")";
        else if (now->second != value)
            changes += "\n  changed " + name + " from \"" + value + "\" to \"" + now->second + "\"";
    }
    for (const auto& [name, value] : is)
        if (!was.count(name)) changes += "\n  added " + name + "=\"" + value + "\"";
    return changes;
}

bool ResetBeforeEveryTest(void (*reset)()) {
    Resets().push_back(reset);
    return true;
}

bool CheckUnchangedByEveryTest(const char* name, std::string (*read)()) {
    Checks().push_back({name, read, &BeforeAndAfter});
    return true;
}

void InstallProcessResets() {
    // GoogleTest owns its listeners.
    testing::UnitTest::GetInstance()->listeners().Append(new ResetListener);
}

}  // namespace kandrel::test
