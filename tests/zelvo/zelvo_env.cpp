/*
 * Gives the zelvo tests a program path under the temporary root, set through set_module_path
 * before the first test runs.
 */
#include "zelvo_env.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_env.h"
#include "zelvo/path.h"

namespace kandrel::test {

std::string ZelvoProgramFolder() { return TempRoot() + "/bin"; }
std::string ZelvoProgramPath() { return ZelvoProgramFolder() + "/test_zelvo"; }

std::string DefaultLogText() {
    const std::string path = ZelvoProgramFolder() + "/test_zelvo.log";
    return std::filesystem::exists(path) ? ReadFileBytes(path) : std::string();
}

namespace {

class ZelvoEnvironment : public testing::Environment {
public:
    void SetUp() override {
        std::filesystem::create_directories(ZelvoProgramFolder());
        zelvo::detail::set_module_path(ZelvoProgramPath());
    }
};

// GoogleTest owns and deletes the environment; registering it during static initialization puts it
// in place before the tests start, without a call from main.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new ZelvoEnvironment);

}  // namespace
}  // namespace kandrel::test
