/*
 * Points the framework's notion of the program's path into the temporary root, so the default log
 * can be read back from there, and resets shared settings between tests.
 */
#include "framework_env.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/util/Paths.h"
#include "framework/plinth/SkinSettings.h"
#include "support/process_reset.h"
#include "support/test_env.h"
#include "zelvo/log.h"
#include "zelvo/path.h"

namespace kandrel::test {

std::string FrameworkProgramFolder() { return TempRoot() + "/bin"; }

std::string FrameworkLogText() {
    // Lines still in the stream's buffer would otherwise be missing from the file.
    zelvo::default_log_stream().flush();
    const std::string path = FrameworkProgramFolder() + "/test_framework.log";
    return std::filesystem::exists(path) ? ReadFileBytes(path) : std::string();
}

namespace {

class FrameworkEnvironment : public testing::Environment {
public:
    void SetUp() override {
        std::filesystem::create_directories(FrameworkProgramFolder());
        zelvo::detail::set_module_path(FrameworkProgramFolder() + "/test_framework");
    }
};

// Registered during static initialisation, so SetUp runs before the first test; googletest owns
// and deletes the object.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new FrameworkEnvironment);

[[maybe_unused]] const bool reset = ResetBeforeEveryTest([] {
    zelvo::plinth::reset_skin_settings();
    Plinth::ResetAppDataFolders();
});

}  // namespace
}  // namespace kandrel::test
