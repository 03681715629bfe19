// Every test starts the program on process-wide objects as a fresh process has them. The
// application-data folders stay found for the run, as the framework keeps the configuration file's
// path made from them; what a test saved there is emptied instead, as a fresh home would be.
#include <filesystem>
#include <string>

#include "engine/util/Paths.h"
#include "platform/system/file.h"
#include "support/game_process_state.h"
#include "support/process_reset.h"

namespace {

void ResetForEveryTest() {
    kandrel::test::ResetGameProcessState();
    for (const std::string& folder : {Plinth::GetUserAppDataFolder(), Plinth::GetSharedAppDataFolder()}) {
        if (folder.empty()) continue;
        const std::string native = platform::NativePath(folder);
        std::error_code error;
        std::filesystem::remove_all(native, error);
        std::filesystem::create_directories(native, error);
    }
}

[[maybe_unused]] const bool reset = kandrel::test::ResetBeforeEveryTest(&ResetForEveryTest);

}  // namespace
