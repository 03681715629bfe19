#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace Plinth {

// Tweakable values: constants written as M(value), or M1(value) to M9(value) when one line holds
// several, that a developer edits in the source while the program runs; a reparse reads the new
// values back from the source files by line number.

struct ModValRecord {
    int set = 0;
    int32_t integer = 0;
    double decimal = 0;
};

// The values found in one source file: one list per value index (M is 0, M1 to M9 are 1 to 9),
// indexed by line number.
class ModValFileInfo {
public:
    static constexpr int kIndexCount = 10;
    // Characters of a line that are looked at; the rest of a longer line is ignored.
    static constexpr size_t kMaxLineLength = 511;

    void Clear();
    // The value the last parse found for (index, line), or nullptr.
    const ModValRecord* Find(int index, int line) const;
    // Stores the values of one line. A second value of one index on the line gives false with
    // that index.
    bool ParseLine(const std::string& text, int line, int& repeatedIndex);

    std::array<std::vector<ModValRecord>, kIndexCount> values;
    bool parsed = false;
};

// The text after "(": an optional "-", then decimal digits or "0x"/"0X" and hexadecimal digits,
// closed directly by ")". Wraps around in 32 bits, as the compiler's constants do.
bool ParseModValInteger(const char* text, int& value);
// The text after "(": an optional "-", digits, an optional "." and digits (one digit at least),
// closed by ")" or "f)".
bool ParseModValDecimal(const char* text, double& value);

// Every source file that holds a registered value site, in name order.
class ModValFileMap {
public:
    // Finds or makes the record of a source file.
    ModValFileInfo& Register(const std::string& file);
    const ModValFileInfo* Find(const std::string& file) const;
    // Rereads every registered file; true when one of them is newer than the newest time seen
    // so far (at the first call, the program file's). Failures and the no-change case are shown
    // in message boxes and give false.
    bool Reparse(const std::string& programPath);
    int64_t LatestTime() const { return mLatestTime; }

private:
    std::map<std::string, ModValFileInfo> mFiles;
    int64_t mLatestTime = 0;
};

ModValFileMap& GlobalModValFileMap();
// Reparses the process's registered files against the running program's own file.
bool ReparseModVals();
ModValFileInfo& RegisterModValSite(const char* file);

// One tagged constant: its compiled value until a reparse finds one on its line of its file.
// It registers its file the first time it is read.
class ModValSite {
public:
    ModValSite(const char* file, int line, int index = 0) : mFile(file), mLine(line), mIndex(index) {}

    template <class T>
    T Value(T compiled) {
        static_assert(std::is_arithmetic_v<T>);
        if (mInfo == nullptr) mInfo = &RegisterModValSite(mFile);
        const ModValRecord* record = mInfo->Find(mIndex, mLine);
        if (record == nullptr) return compiled;
        if constexpr (std::is_floating_point_v<T>) {
            return static_cast<T>(record->decimal);
        } else {
            return static_cast<T>(record->integer);
        }
    }

private:
    const char* mFile;
    int mLine;
    int mIndex;
    ModValFileInfo* mInfo = nullptr;
};

}  // namespace Plinth
