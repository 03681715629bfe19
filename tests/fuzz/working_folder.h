#pragma once
// The process's working folder set for one input and given back after it, so a target that needs
// a folder of its own leaves the next target, in the same process, where it found it.
#include <filesystem>
#include <string>

#include "support/restored.h"

namespace kandrel::fuzz {

class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder) { std::filesystem::current_path(folder); }

private:
    // Taken before the change above: members are made before the constructor's body runs.
    kandrel::test::WorkingFolderRestored previous_;
};

}  // namespace kandrel::fuzz
