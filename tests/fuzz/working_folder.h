#pragma once
// The process's working folder set for one input and given back after it, so a target that needs
// a folder of its own leaves the next target, in the same process, where it found it.
#include <filesystem>
#include <string>

namespace kandrel::fuzz {

class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace kandrel::fuzz
