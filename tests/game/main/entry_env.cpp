// Every test starts the program on process-wide objects as a fresh process has them. The
// application-data folders stay found for the run, as the framework keeps the configuration file's
// path made from them; what a test saved there is emptied instead, as a fresh home would be. The
// log of a test that starts no program of its own goes to the temporary root, not beside the
// program in the build tree.
#include "support/game_process_state.h"
#include "support/process_reset.h"
#include "support/program_in_temp_root.h"

namespace {

[[maybe_unused]] testing::Environment* const program_in_temp_root =
    testing::AddGlobalTestEnvironment(new kandrel::test::ProgramInTempRoot("test_entry"));

[[maybe_unused]] const bool reset =
    kandrel::test::ResetBeforeEveryTest(&kandrel::test::ResetGameProcessAndSavedFiles);

}  // namespace
