#pragma once
#include <string>

namespace kandrel::test {

// The process's own temporary folder, made fresh by the test main and removed at exit.
// XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR and TMPDIR point below it.
const std::string& TempRoot();

// A new empty folder below TempRoot(), named after the running test.
std::string MakeTempDir(const std::string& hint = "t");

// Folder of checked-in test fixtures (tests/data).
std::string DataDir();

// Whole-file helpers for fixtures.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace kandrel::test
