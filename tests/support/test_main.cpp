// Test entry: every test process gets a fresh temporary folder for the per-user, shared and
// temporary folders, and SDL's dummy drivers, so no test touches the real home or a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kandrel::test {
void SetTempRoot(const std::string& root);
void InstallProcessResets();
}

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "kandrel_test_XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made) return 2;
    const std::string root = made;
    kandrel::test::SetTempRoot(root);
    fs::create_directories(root + "/config");
    fs::create_directories(root + "/data");
    fs::create_directories(root + "/runtime");
    fs::create_directories(root + "/tmp");
    // Relative paths that tests write (a program's "data/" or "config/") land in the test's own
    // folder, never in the source tree or the build tree the program was started from.
    fs::create_directories(root + "/work");
    std::error_code cd_error;
    fs::current_path(root + "/work", cd_error);
    if (cd_error) return 2;
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    testing::InitGoogleTest(&argc, argv);
    kandrel::test::InstallProcessResets();
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    if (!std::getenv("KANDREL_KEEP_TEST_FILES")) fs::remove_all(root, ec);
    return rc;
}
