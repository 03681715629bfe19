// The check after every test (support/process_reset.h) names only the variables a test left
// changed, each with its values before and after, rather than the whole environment twice.
#include <gtest/gtest.h>

#include <string>

#include "support/process_reset.h"

namespace {

using namespace std::string_literals;

TEST(EnvironmentCheck, NamesOnlyTheVariablesChangedWithTheirValues) {
    const std::string before = "GONE=old\0HOME=/h\0KEEP=same\0MOVED=a\0"s;
    const std::string after = "HOME=/h\0KEEP=same\0MOVED=b\nc\0NEW=x=y\0"s;
    EXPECT_EQ(kandrel::test::EnvironmentChanges(before, after),
              "\n  removed GONE (was \"old\")"
              "\n  changed MOVED from \"a\" to \"b\nc\""
              "\n  added NEW=\"x=y\"");
    EXPECT_EQ(kandrel::test::EnvironmentChanges(before, before), "");
}

}  // namespace
