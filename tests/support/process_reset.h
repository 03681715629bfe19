#pragma once

namespace kandrel::test {

// Has `reset` run before every test suite (ahead of its SetUpTestSuite) and before every test
// (ahead of its fixture), so that a test meets the process-wide objects as a fresh process has
// them, whatever ran before it in the same process. A program's environment file registers the
// resets of the layers it links from a static initialiser; they run in the order they were
// registered, after the platform's own.
bool ResetBeforeEveryTest(void (*reset)());

}  // namespace kandrel::test
