#pragma once
// The generated content pack copied into a fresh folder, so a run writes nothing into the build
// tree.
#include <filesystem>
#include <string>

#include "support/test_env.h"

namespace kandrel::test {

inline std::string CopyOfProgramFolder() {
    const std::string folder = MakeTempDir("program");
    std::filesystem::copy(KANDREL_PROGRAM_DIR, folder, std::filesystem::copy_options::recursive);
    return folder;
}

}  // namespace kandrel::test
