#pragma once
// A fresh temporary folder, with an empty "xml" folder, as the working folder while it lives:
// the program's own files are named relative to it.
#include <filesystem>

#include "support/test_env.h"

namespace kandrel::test {

class ProgramFolder {
public:
    ProgramFolder() : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(MakeTempDir("program"));
        std::filesystem::create_directories("xml");
    }
    ~ProgramFolder() { std::filesystem::current_path(previous_); }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace kandrel::test
