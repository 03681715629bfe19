// The engine's process-wide objects as a fresh process has them, before every test, and the sound
// cache's folder as the test found it, after every test.
#include "engine/audio/DSoundManager.h"
#include "engine/util/Paths.h"
#include "support/process_reset.h"

namespace {

[[maybe_unused]] const bool reset = kandrel::test::ResetBeforeEveryTest(&Plinth::ResetAppDataFolders);
[[maybe_unused]] const bool sound_cache_checked = kandrel::test::CheckUnchangedByEveryTest(
    "the sound cache folder", [] { return Plinth::DSoundManager::AppDataFolder(); });

}  // namespace
