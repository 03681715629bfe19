// The pack's readers log to the temporary root, not beside the program in the build tree.
#include "support/program_in_temp_root.h"

namespace {

[[maybe_unused]] testing::Environment* const program_in_temp_root =
    testing::AddGlobalTestEnvironment(new kandrel::test::ProgramInTempRoot("test_content"));

}  // namespace
