// The engine's process-wide objects as a fresh process has them, before every test.
#include "engine/util/Paths.h"
#include "support/process_reset.h"

namespace {

[[maybe_unused]] const bool reset = kandrel::test::ResetBeforeEveryTest(&Plinth::ResetAppDataFolders);

}  // namespace
