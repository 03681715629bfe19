#pragma once
// One reader of outside data driven by arbitrary bytes. A file defines its body with
// KANDREL_FUZZ_TARGET(name); built for the fuzzer it is the libFuzzer entry point, built into
// the test program it is registered under its name and replayed over its seed corpus
// (tests/fuzz/corpus/<name>/).
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kandrel::fuzz {

using FuzzFunction = int (*)(const uint8_t* data, size_t size);

struct FuzzTarget {
    std::string name;
    FuzzFunction function;
};

bool RegisterTarget(const char* name, FuzzFunction function);
const std::vector<FuzzTarget>& Targets();

// The input as a file of its own (one per process, rewritten on every call), with the given
// extension; readers that open paths read it from there.
std::string WriteInputFile(const uint8_t* data, size_t size, const std::string& extension);
// A folder of the process's own for files a target makes beside its input.
std::string ScratchFolder();
// An empty folder of that name inside the scratch folder, emptied on every call.
std::string FreshFolder(const std::string& name);
// The whole file, or an empty text when it cannot be read.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// What PropertyFailed throws under the test program: the replay fails that seed by its name and
// goes on with the next.
struct PropertyFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Where a property of a target does not hold: under the fuzzer the process ends, so the fuzzer
// keeps the input; under the test program it throws PropertyFailure.
[[noreturn]] void PropertyFailed(const std::string& what);

}  // namespace kandrel::fuzz

#ifdef KANDREL_FUZZ_ENGINE
#define KANDREL_FUZZ_TARGET(name)                                             \
    static int FuzzOne_##name(const uint8_t* data, size_t size);              \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
        return FuzzOne_##name(data, size);                                    \
    }                                                                         \
    static int FuzzOne_##name(const uint8_t* data, size_t size)
#else
#define KANDREL_FUZZ_TARGET(name)                                \
    static int FuzzOne_##name(const uint8_t* data, size_t size); \
    [[maybe_unused]] static const bool kFuzzRegistered_##name =  \
        ::kandrel::fuzz::RegisterTarget(#name, FuzzOne_##name);  \
    static int FuzzOne_##name(const uint8_t* data, size_t size)
#endif
