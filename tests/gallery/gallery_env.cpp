// Every test starts the game on process-wide objects as a fresh process has them, so that the
// tour meets the first start's questions also after another test played in the same process.
#include "support/game_process_state.h"
#include "support/process_reset.h"

namespace {

[[maybe_unused]] const bool reset =
    kandrel::test::ResetBeforeEveryTest(&kandrel::test::ResetGameProcessAndSavedFiles);

}  // namespace
