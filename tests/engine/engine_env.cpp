// The engine's process-wide objects as a fresh process has them, before every test, and the sound
// cache's folder as the test found it, after every test. The log goes to the temporary root.
#include "engine/audio/DSoundManager.h"
#include "engine/util/Paths.h"
#include "support/process_reset.h"
#include "support/program_in_temp_root.h"

namespace {

[[maybe_unused]] testing::Environment* const program_in_temp_root =
    testing::AddGlobalTestEnvironment(new kandrel::test::ProgramInTempRoot("test_engine"));

[[maybe_unused]] const bool reset = kandrel::test::ResetBeforeEveryTest(&Plinth::ResetAppDataFolders);
[[maybe_unused]] const bool sound_cache_checked = kandrel::test::CheckUnchangedByEveryTest(
    "the sound cache folder", [] { return Plinth::DSoundManager::AppDataFolder(); });

}  // namespace
