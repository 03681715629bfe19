/*
 * Holds the process's temporary root and offers the folder and whole-file helpers that tests use.
 * SetTempRoot must run before MakeTempDir: with the root still empty, the new folders would land
 * in the working folder.
 */
#include "support/test_env.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace kandrel::test {

namespace {
std::string& RootStorage() {
    static std::string root;
    return root;
}
}  // namespace

void SetTempRoot(const std::string& root) { RootStorage() = root; }

const std::string& TempRoot() { return RootStorage(); }

std::string MakeTempDir(const std::string& hint) {
    static std::atomic<int> counter{0};
    // One counter serves every hint, so "tail" and then "t" give tail_0 and t_1. It is atomic, so
    // threads get different numbers as well.
    fs::path dir = fs::path(TempRoot()) / (hint + "_" + std::to_string(counter++));
    fs::create_directories(dir);
    return dir.string();
}

std::string DataDir() {
    const char* d = std::getenv("KANDREL_TEST_DATA");
    // The environment variable, read at each call, wins over the folder compiled in.
    return d ? d : KANDREL_TEST_DATA_DIR;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kandrel::test
