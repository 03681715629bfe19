/*
 * Rereads tagged constants from source files so that a running program picks up edited values.
 * Registering a site creates its file's record; a reparse then walks the registered files line by
 * line, finds each tag by its opening bracket and stores the number under tag index and line
 * number. Sites look their value up by the same pair and fall back to the compiled one when
 * nothing is stored. The records live in one process-wide map.
 */
#include "engine/util/ModValFileMap.h"

#include <cmath>
#include <fstream>

#include "engine/util/Paths.h"
#include "engine/util/Strings.h"
#include "platform/system/file.h"
#include "platform/system/folders.h"
#include "platform/system/msgbox.h"

namespace Plinth {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The value index a "(" at `at` opens, or -1 when it is not a value's.
int ValueIndexAt(const std::string& text, size_t at) {
    // A letter before the M means the bracket belongs to a longer name: "FORM(" gives -1, while "=
    // M(" gives 0 and "M3(" gives 3.
    if (at >= 1 && text[at - 1] == 'M') {
        return at >= 2 && IsLetter(text[at - 2]) ? -1 : 0;
    }
    if (at >= 2 && text[at - 1] >= '1' && text[at - 1] <= '9' && text[at - 2] == 'M') {
        return at >= 3 && IsLetter(text[at - 3]) ? -1 : text[at - 1] - '0';
    }
    return -1;
}

// Converting an out-of-range double to an integer is undefined in C++, so NaN becomes 0 and large
// values stop at the limits. In range the fraction is dropped: -2.7 becomes -2.
int32_t TruncatedToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value <= -2147483648.0) return INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(value);
}

// One line, of which the first kMaxLineLength characters are kept; false at the end.
bool ReadBoundedLine(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) return false;
    // The whole line is consumed even when its tail is dropped; otherwise the tail would count as
    // a line of its own and shift every later line number.
    for (; c != std::char_traits<char>::eof() && c != '\n'; c = buffer->sbumpc()) {
        if (line.size() < ModValFileInfo::kMaxLineLength) line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace

// Scans the shape first and hands over the digits without their sign. "1.5)" fails here because
// the scan stops at the point instead of the bracket, which leaves it to the decimal parser.
bool ParseModValInteger(const char* text, int& value) {
    const bool negative = *text == '-';
    const char* number = negative ? text + 1 : text;
    const char* p = number;
    size_t digits = 0;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        for (; IsHexDigit(*p); ++p) ++digits;
    } else {
        for (; IsDigit(*p); ++p) ++digits;
    }
    int magnitude = 0;
    if (digits == 0 || *p != ')' || !ParseInteger(std::string(number, p), magnitude)) return false;
    // Negated in unsigned arithmetic: the same 32-bit wrap as the magnitude, also for hexadecimal.
    value =
        static_cast<int>(negative ? 0u - static_cast<uint32_t>(magnitude) : static_cast<uint32_t>(magnitude));
    return true;
}

bool ParseModValDecimal(const char* text, double& value) {
    const char* p = text;
    if (*p == '-') ++p;
    size_t digits = 0;
    for (; IsDigit(*p); ++p) ++digits;
    if (*p == '.') {
        for (++p; IsDigit(*p); ++p) ++digits;
    }
    // The end is taken before the suffix, so "2.5f)" is converted from "2.5". An exponent is
    // refused: "1e5)" stops at the e.
    const char* end = p;
    if (*p == 'f') ++p;
    if (digits == 0 || *p != ')') return false;
    return ParseDecimal(std::string(text, end), value);
}

// Empties the lists but leaves the record in place, because sites hold pointers to it.
void ModValFileInfo::Clear() {
    for (auto& list : values) list.clear();
}

const ModValRecord* ModValFileInfo::Find(int index, int line) const {
    if (index < 0 || index >= kIndexCount || line < 0) return nullptr;
    const auto& list = values[static_cast<size_t>(index)];
    // Lines without a value that lie before a stored one have an entry too, with set at 0, so the
    // size check alone is not enough.
    if (static_cast<size_t>(line) >= list.size() || !list[static_cast<size_t>(line)].set) return nullptr;
    return &list[static_cast<size_t>(line)];
}

bool ModValFileInfo::ParseLine(const std::string& text, int line, int& repeatedIndex) {
    bool seen[kIndexCount] = {};
    for (size_t at = text.find('('); at != std::string::npos; at = text.find('(', at + 1)) {
        const int index = ValueIndexAt(text, at);
        if (index < 0) continue;
        ModValRecord record;
        record.set = 1;
        const char* rest = text.c_str() + at + 1;
        int integer = 0;
        // The integer form is tried first because the decimal parser would also accept plain
        // digits. Both fields are filled either way, so a site of either type can read the record:
        // "M(2.7)" stores 2.7 and 2.
        if (ParseModValInteger(rest, integer)) {
            record.integer = integer;
            record.decimal = integer;
        } else if (ParseModValDecimal(rest, record.decimal)) {
            record.integer = TruncatedToInt(record.decimal);
        } else {
            // Anything but a plain number, such as "M(kSize)", is skipped: the site keeps its
            // compiled value and the index does not count as used on this line.
            continue;
        }
        if (seen[index]) {
            repeatedIndex = index;
            return false;
        }
        seen[index] = true;
        auto& list = values[static_cast<size_t>(index)];
        // Grown to line + 1 so that the line number can be the index itself.
        if (list.size() <= static_cast<size_t>(line)) list.resize(static_cast<size_t>(line) + 1);
        list[static_cast<size_t>(line)] = record;
    }
    return true;
}

// Elements of a std::map stay where they are when others are added, so the returned reference can
// be kept by a site.
ModValFileInfo& ModValFileMap::Register(const std::string& file) { return mFiles[file]; }

const ModValFileInfo* ModValFileMap::Find(const std::string& file) const {
    const auto found = mFiles.find(file);
    return found == mFiles.end() ? nullptr : &found->second;
}

bool ModValFileMap::Reparse(const std::string& programPath) {
    // Zero means that no time is known yet; the program file then sets the mark that sources must
    // exceed.
    if (mLatestTime == 0) mLatestTime = FileModificationTime(programPath);

    bool changed = false;
    std::vector<std::string> parsedNames;
    for (auto& [name, info] : mFiles) {
        // Each file reached is emptied and read again, newer or not. On a failure the files after
        // it keep the values of the previous parse.
        info.Clear();
        info.parsed = true;
        const int64_t modified = FileModificationTime(name);
        if (modified > mLatestTime) {
            // The mark rises inside the loop, so changed must stick: with a mark of 100 and files
            // at 120 and 110, the second is no longer newer, yet the result is still true.
            mLatestTime = modified;
            changed = true;
        }
        parsedNames.push_back(name);

        std::ifstream in(platform::NativePath(name), std::ios::binary);
        if (!in) {
            platform::ShowMessageBox("ERROR: Unable to open " + name + " for reparsing.", "MODVAL ERROR!",
                                     platform::MB_OK | platform::MB_ICONERROR);
            return false;
        }
        std::string text;
        for (int line = 1; ReadBoundedLine(in, text); ++line) {
            int repeated = 0;
            if (!info.ParseLine(text, line, repeated)) {
                platform::ShowMessageBox(
                    FormatText(
                        "ERROR in %s on line %d: If you want to use more than one M() value per line, you "
                        "must "
                        "use the numbered macros (ie: M1(), M2(), M3(), etc), using each one a maximum of "
                        "once "
                        "per line.  Alternatively, you may split up your statement into multiple lines.",
                        name.c_str(), line),
                    "MODVAL ERROR", platform::MB_OK | platform::MB_ICONERROR);
                return false;
            }
        }
    }
    // This only decides the result and the warning; the values just read stay in force in both
    // cases.
    if (changed) return true;

    std::string names;
    for (const std::string& name : parsedNames) names += (names.empty() ? "" : "\r\n  ") + name;
    platform::ShowMessageBox(
        "WARNING: No file changes detected.  Files parsed: \r\n  " + (names.empty() ? "none" : names),
        "MODVAL WARNING!", platform::MB_OK | platform::MB_ICONWARNING);
    return false;
}

ModValFileMap& GlobalModValFileMap() {
    // Built at the first call, so sites that are read during static initialisation can already
    // register.
    static ModValFileMap map;
    return map;
}

bool ReparseModVals() { return GlobalModValFileMap().Reparse(platform::ProgramPath()); }

ModValFileInfo& RegisterModValSite(const char* file) {
    // A std::string cannot be built from a null pointer, hence the substitute.
    return GlobalModValFileMap().Register(file ? file : "");
}

}  // namespace Plinth
