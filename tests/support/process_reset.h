#pragma once
#include <string>

namespace kandrel::test {

// Has `reset` run before every test suite (ahead of its SetUpTestSuite) and before every test
// (ahead of its fixture), so that a test meets the process-wide objects as a fresh process has
// them, whatever ran before it in the same process. A program's environment file registers the
// resets of the layers it links from a static initialiser; they run in the order they were
// registered, after the platform's own.
bool ResetBeforeEveryTest(void (*reset)());

// Has the value `read` gives compared before and after every test: a test that leaves it changed
// fails, so that no later test in the same process writes where that one pointed it. The working
// folder and the environment variables are always compared.
bool CheckUnchangedByEveryTest(const char* name, std::string (*read)());

// The environment check's account of a change: one line for each variable added, removed or
// changed between two texts of the environment ("NAME=value" ended by a zero byte for each), with
// its values.
std::string EnvironmentChanges(const std::string& before, const std::string& after);

}  // namespace kandrel::test
