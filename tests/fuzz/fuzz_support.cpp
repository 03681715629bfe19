#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "zelvo/path.h"

namespace kandrel::fuzz {

namespace {

std::vector<FuzzTarget>& Registry() {
    static std::vector<FuzzTarget> targets;
    return targets;
}

}  // namespace

bool RegisterTarget(const char* name, FuzzFunction function) {
    Registry().push_back({name, function});
    return true;
}

const std::vector<FuzzTarget>& Targets() { return Registry(); }

std::string ScratchFolder() {
    // Under the test program the per-process TMPDIR is fresh; the fuzzer names its own. The
    // name outlives the static destructors: the exit handler that removes the folder runs after
    // them.
    static const std::string* const folder = [] {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "kandrel_fuzz_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        auto* made = new std::string(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*folder, ignored);
        });
        return made;
    }();
    return *folder;
}

std::string WriteInputFile(const uint8_t* data, size_t size, const std::string& extension) {
    const std::string path = ScratchFolder() + "/input" + extension;
    WriteFileBytes(path, std::string(reinterpret_cast<const char*>(data), size));
    return path;
}

std::string FreshFolder(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(ScratchFolder()) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

void PropertyFailed(const std::string& what) {
#ifdef KANDREL_FUZZ_ENGINE
    std::fprintf(stderr, "fuzz property failed: %s\n", what.c_str());
    std::abort();
#else
    throw PropertyFailure(what);
#endif
}

}  // namespace kandrel::fuzz

#ifdef KANDREL_FUZZ_ENGINE
// The readers' log goes to the process's scratch folder, not beside the fuzzer in its build
// folder: a run writes megabytes of it, and each process of a parallel run a file of its own.
// (Under the test program the tests' own environment places it.)
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    namespace fs = std::filesystem;
    const std::string name = *argc > 0 ? fs::path((*argv)[0]).filename().string() : "fuzz";
    const std::string folder = kandrel::fuzz::ScratchFolder() + "/bin";
    fs::create_directories(folder);
    zelvo::detail::set_module_path(folder + "/" + name);
    return 0;
}
#endif
