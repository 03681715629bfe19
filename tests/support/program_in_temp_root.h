#pragma once
// The folder a test program's files beside the program go to (its log): below the process's
// temporary root, so that a test program run from the build tree writes nothing there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "support/test_env.h"
#include "zelvo/path.h"

namespace kandrel::test {

class ProgramInTempRoot : public testing::Environment {
public:
    // The program's base name: its log is <name>.log.
    explicit ProgramInTempRoot(std::string name) : name_(std::move(name)) {}
    void SetUp() override {
        const std::string folder = TempRoot() + "/bin";
        std::filesystem::create_directories(folder);
        zelvo::detail::set_module_path(folder + "/" + name_);
    }

private:
    std::string name_;
};

}  // namespace kandrel::test
