// A test of the game's start that runs no program of its own, such as one that reads a player list,
// still logs: below the process's temporary root, never beside the test program in the build tree.
#include <gtest/gtest.h>

#include <string>

#include "support/test_env.h"
#include "zelvo/path.h"

namespace {

TEST(EntryLog, GoesBelowTheTemporaryRoot) {
    const std::string program = zelvo::get_module_path();
    EXPECT_EQ(program.rfind(kandrel::test::TempRoot() + "/", 0), 0u) << "the log goes beside " << program;
}

}  // namespace
