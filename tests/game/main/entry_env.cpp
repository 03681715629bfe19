// Every test starts the program on process-wide objects as a fresh process has them. The
// application-data folders stay found for the run, as the framework keeps the configuration file's
// path made from them; what a test saved there is emptied instead, as a fresh home would be.
#include "support/game_process_state.h"
#include "support/process_reset.h"

namespace {

[[maybe_unused]] const bool reset =
    kandrel::test::ResetBeforeEveryTest(&kandrel::test::ResetGameProcessAndSavedFiles);

}  // namespace
