// The check after every test (support/process_reset.h) names only the variables a test left
// changed, each with its values before and after, rather than the whole environment twice; and a
// test that leaves one changed fails, in a program run as the suite runs it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/process_reset.h"
#include "support/test_env.h"

extern char** environ;

namespace {

using namespace std::string_literals;

// Long enough for the program to start and run its few tests on a busy machine.
constexpr int kProgramLimitMs = 60000;

TEST(EnvironmentCheck, NamesOnlyTheVariablesChangedWithTheirValues) {
    const std::string before = "GONE=old\0HOME=/h\0KEEP=same\0MOVED=a\0"s;
    const std::string after = "HOME=/h\0KEEP=same\0MOVED=b\nc\0NEW=x=y\0"s;
    EXPECT_EQ(kandrel::test::EnvironmentChanges(before, after),
              "\n  removed GONE (was \"old\")"
              "\n  changed MOVED from \"a\" to \"b\nc\""
              "\n  added NEW=\"x=y\"");
    EXPECT_EQ(kandrel::test::EnvironmentChanges(before, before), "");
}

struct Outcome {
    int status = -1;
    std::string output;
};

// The program whose tests leave variables changed (environment_leaver.cpp), with the arguments
// given, the two variables it changes set beforehand, and its output in a file of the test's own.
// All is made before the fork: the child only opens the file and starts the program.
Outcome RunLeaver(const std::vector<std::string>& args) {
    const std::string out = kandrel::test::MakeTempDir("leaver") + "/output.txt";
    std::vector<std::string> strings{KANDREL_ENVIRONMENT_LEAVER};
    strings.insert(strings.end(), args.begin(), args.end());
    const size_t arg_count = strings.size();
    for (char** e = environ; *e; ++e) strings.emplace_back(*e);
    strings.emplace_back("KANDREL_LEFT_CHANGED=before");
    strings.emplace_back("KANDREL_LEFT_REMOVED=before");
    std::vector<char*> argv, envp;
    for (size_t i = 0; i < strings.size(); ++i) (i < arg_count ? argv : envp).push_back(strings[i].data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0 || ::dup2(fd, STDERR_FILENO) < 0) _exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    Outcome run;
    int status = 0;
    if (!kandrel::test::WaitForChildWithin(child, kProgramLimitMs, status)) {
        ADD_FAILURE() << "the program did not end";
        return run;
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    run.output = kandrel::test::ReadFileBytes(out);
    return run;
}

// Each test as CTest runs it alone, and the whole program as one run in a shuffled order: a test
// that leaves a variable added, changed or removed fails, its account naming the variable; one
// that puts everything back passes.
TEST(EnvironmentCheck, ATestThatLeavesAVariableChangedFailsNamingIt) {
    const std::string left = "the test left the environment changed:";
    const std::string added = left + "\n  added KANDREL_LEFT_ADDED=\"new\"";
    const std::string changed = left + "\n  changed KANDREL_LEFT_CHANGED from \"before\" to \"after\"";
    const std::string removed = left + "\n  removed KANDREL_LEFT_REMOVED (was \"before\")";
    struct Case {
        std::vector<std::string> args;
        bool fails;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {{"--gtest_filter=LeftChanged.AddsAVariable"}, true, {added}},
        {{"--gtest_filter=LeftChanged.ChangesAVariable"}, true, {changed}},
        {{"--gtest_filter=LeftChanged.RemovesAVariable"}, true, {removed}},
        {{"--gtest_filter=LeftChanged.PutsBackWhatItChanged"}, false, {"[  PASSED  ] 1 test."}},
        {{"--gtest_brief=1", "--gtest_shuffle"},
         true,
         {added, changed, removed, "[  FAILED  ] LeftChanged.AddsAVariable",
          "[  FAILED  ] LeftChanged.ChangesAVariable", "[  FAILED  ] LeftChanged.RemovesAVariable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Outcome run = RunLeaver(c.args);
        EXPECT_EQ(run.status, c.fails ? 1 : 0) << run.output;
        for (const std::string& text : c.told)
            EXPECT_NE(run.output.find(text), std::string::npos) << text << "\nnot in:\n" << run.output;
        if (!c.fails) {
            EXPECT_EQ(run.output.find(left), std::string::npos) << run.output;
        }
    }
}

}  // namespace
