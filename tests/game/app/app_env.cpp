/*
 * Gives the game tests a program folder under the temporary root and a known process state.
 * Linking this file in is enough: two namespace-scope initialisers register the environment, which
 * sets the folder up once before the tests run, and a reset that runs before every test. The
 * functions then start an app on the pack in the working folder and read back the log.
 */
#include "app_env.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/util/Paths.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/App.h"
#include "support/framework_app.h"
#include "support/game_process_state.h"
#include "support/process_reset.h"
#include "support/test_env.h"
#include "zelvo/log.h"
#include "zelvo/path.h"

namespace kandrel::test {

std::string GameProgramFolder() { return TempRoot() + "/bin"; }

void StartGameAppOnPack(zelvo::kandrel::App& app) {
    app.mWidth = 800;
    app.mHeight = 600;
    StartHeadlessApp(app);
    zelvo::plinth::set_skin_file("xml/skin.xml");
    zelvo::plinth::set_texts_file("xml/texts.xml");
    zelvo::plinth::set_resources_file("xml/resources.xml");
    zelvo::plinth::set_screen_size({800, 600});
    zelvo::plinth::create_skin_and_load(app.resource_manager(), "Common");
}

std::string GameLogText() {
    // Lines still buffered in the stream would be missing from the file read below.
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
    }
};

// The test framework takes ownership of the environment and deletes it, so nothing here may.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new GameEnvironment);

[[maybe_unused]] const bool reset = ResetBeforeEveryTest([] {
    ResetGameProcessState();
    ResetGameDataPaths();
    // What the program entry names first of all.
    Plinth::SetAppDataSubfolder("\\Zelvanor\\Kandrel\\");
    Plinth::SetApplicationPresent(true);
});

}  // namespace
}  // namespace kandrel::test
