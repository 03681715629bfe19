// Every test starts the program on process-wide objects as a fresh process has them.
#include "support/game_process_state.h"
#include "support/process_reset.h"

namespace {

[[maybe_unused]] const bool reset =
    kandrel::test::ResetBeforeEveryTest(&kandrel::test::ResetGameProcessState);

}  // namespace
