#include "app_env.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/util/Paths.h"
#include "support/test_env.h"
#include "zelvo/log.h"
#include "zelvo/path.h"

namespace kandrel::test {

std::string GameProgramFolder() { return TempRoot() + "/bin"; }

std::string GameLogText() {
    zelvo::default_log_stream().flush();
    const std::string path = GameProgramFolder() + "/test_game.log";
    return std::filesystem::exists(path) ? ReadFileBytes(path) : std::string();
}

namespace {

class GameEnvironment : public testing::Environment {
public:
    void SetUp() override {
        std::filesystem::create_directories(GameProgramFolder());
        zelvo::detail::set_module_path(GameProgramFolder() + "/test_game");
        // What the program entry names first of all.
        Plinth::SetAppDataSubfolder("\\Zelvanor\\Kandrel\\");
        Plinth::SetApplicationPresent(true);
    }
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new GameEnvironment);

}  // namespace
}  // namespace kandrel::test
