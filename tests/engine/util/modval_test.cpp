/*
 * Tests values written in source code as M(...) or with a numbered macro such as M1(...), which
 * can be reread while the program runs. ParseLine finds them in one line and stores them by index
 * and line number, plain M being index 0. Reparse does so for the registered files; its result
 * and, when it returns false here, a message box tell how it went. A ModValSite then yields the
 * reread value, or the compiled one if there is none. The fixture dates the source files relative
 * to a program file, because changes are judged by modification time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/util/ModValFileMap.h"
#include "engine/util/Paths.h"
#include "platform/system/msgbox.h"
#include "support/test_env.h"

namespace {

using kandrel::test::MakeTempDir;
using kandrel::test::WriteFileBytes;
using Plinth::ModValFileInfo;
using Plinth::ModValFileMap;

// Each record carries both forms, so a site can ask for an integer or a decimal whichever way the
// value was written.
struct Expected {
    int integer;
    double decimal;
};

struct LineCase {
    const char* text;
    std::map<int, Expected> values;  // by value index
    int repeatedIndex = -1;          // >= 0: the line is refused for this index
};

TEST(ModValLineParser, FindsTheValuesOfALine) {
    const std::vector<LineCase> cases = {
        // Integers and decimals, each stored as both.
        {"int speed = M(5);", {{0, {5, 5.0}}}},
        {"float f = M(0.25f);", {{0, {0, 0.25}}}},
        {"float g = M(-1.5);", {{0, {-1, -1.5}}}},
        {"h = M(-0x10);", {{0, {-16, -16.0}}}},
        {"x = M(7f) + M1(.5) + M2(2.);", {{0, {7, 7.0}}, {1, {0, 0.5}}, {2, {2, 2.0}}}},
        {"M9(1)", {{9, {1, 1.0}}}},
        {"call(M(3), M3(4))", {{0, {3, 3.0}}, {3, {4, 4.0}}}},
        {"a = 2*M(3);", {{0, {3, 3.0}}}},
        // Nested: the outer one does not parse, the inner one does.
        {"M(M1(3))", {{1, {3, 3.0}}}},
        // Limits: 32-bit wrap for integers as for the compiler's constants, clamping for decimals.
        {"M(2147483647)", {{0, {INT_MAX, 2147483647.0}}}},
        {"M(-2147483648)", {{0, {INT_MIN, -2147483648.0}}}},
        {"M(0xFFFFFFFF)", {{0, {-1, -1.0}}}},
        {"M(0xFF00FF00)", {{0, {-16711936, -16711936.0}}}},
        {"M(4294967297)", {{0, {1, 1.0}}}},
        {"M(3000000000.0)", {{0, {INT_MAX, 3e9}}}},
        {"M(-3000000000.5)", {{0, {INT_MIN, -3000000000.5}}}},
        // Not values: a letter before the M, other spellings, text that is not a number.
        {"v = SUM(3) + bM1(2);", {}},
        {"v = m(3) + M0(3) + M10(3);", {}},
        {"v = M( 3 ) + M(3 ) + M(x) + M() + M(-) + M(0x) + M(.) + M(1e5) + M(1.5ff) + M(+1);", {}},
        {"v = M(3", {}},
        {"v = M1(3.5F);", {}},
        // The scan is textual: comments count too.
        {"x = 1;  // tuned by M(3)", {{0, {3, 3.0}}}},
        {"/* M1(2) */ y = M(5);", {{0, {5, 5.0}}, {1, {2, 2.0}}}},
        // One value per index per line; a text that is not a value does not count.
        {"M(1) + M(x) + M1(2)", {{0, {1, 1.0}}, {1, {2, 2.0}}}},
        {"x = M(1) + M(2);", {}, 0},
        {"x = M2(1);  // was M2(3)", {}, 2},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.text);
        ModValFileInfo info;
        int repeated = -1;
        // On success repeated must keep its -1; on refusal it names the index that occurred twice.
        EXPECT_EQ(info.ParseLine(c.text, 4, repeated), c.repeatedIndex < 0);
        EXPECT_EQ(repeated, c.repeatedIndex);
        // What a refused line leaves behind in info is not checked.
        if (c.repeatedIndex >= 0) continue;
        // Goes through every index, not just the expected ones, so a value stored under a wrong
        // index is caught as well.
        for (int index = 0; index < ModValFileInfo::kIndexCount; ++index) {
            const auto record = info.Find(index, 4);
            const auto expected = c.values.find(index);
            if (expected == c.values.end()) {
                EXPECT_EQ(record, nullptr) << "index " << index;
                continue;
            }
            ASSERT_NE(record, nullptr) << "index " << index;
            EXPECT_EQ(record->integer, expected->second.integer) << "index " << index;
            EXPECT_DOUBLE_EQ(record->decimal, expected->second.decimal) << "index " << index;
            EXPECT_EQ(info.Find(index, 3), nullptr);
            EXPECT_EQ(info.Find(index, 5), nullptr);
        }
    }
}

// Both parsers get the text just after the opening bracket. The number must run right up to a
// closing bracket, with no space between, and whatever follows the bracket is ignored.
TEST(ModValLineParser, NumberParsersNeedDigitsAndTheClosingBracket) {
    int i = 99;
    EXPECT_TRUE(Plinth::ParseModValInteger("0x1Ff)", i));
    EXPECT_EQ(i, 0x1FF);
    EXPECT_TRUE(Plinth::ParseModValInteger("-12) + 4", i));
    EXPECT_EQ(i, -12);
    // "1.0)" and "12f)" fail only as integers: in the table above M(-1.5) and M(7f) are found as
    // decimals, and their integer part is cut towards zero, -1.5 to -1.
    for (const char* bad : {"", ")", "-)", "0x)", "12", "12 )", "1.0)", "12f)", "0x1G)"}) {
        EXPECT_FALSE(Plinth::ParseModValInteger(bad, i)) << bad;
    }
    double d = 0;
    EXPECT_TRUE(Plinth::ParseModValDecimal("-0.125f)", d));
    EXPECT_DOUBLE_EQ(d, -0.125);
    EXPECT_TRUE(Plinth::ParseModValDecimal("12)", d));
    EXPECT_DOUBLE_EQ(d, 12.0);
    for (const char* bad : {"", ")", "-)", ".)", "f)", "1.5", "1.5 )", "1.5ff)", "1..5)", "0x1)"}) {
        EXPECT_FALSE(Plinth::ParseModValDecimal(bad, d)) << bad;
    }
}

// Gives each test a temporary folder with a program file and collects message boxes in boxes_
// instead of showing them. The list grows over the whole test, so the expected sizes count the
// boxes of all reparses so far.
class ModValReparseTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = MakeTempDir("modval");
        program_ = dir_ + "/program";
        WriteFileBytes(program_, "binary");
        // Read back from the file so that offsets in seconds are exact against what the file
        // system stored, with no need to wait between writes.
        base_ = std::filesystem::last_write_time(program_);
        platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
            boxes_.push_back(r);
            return platform::IDOK;
        });
    }
    // The handler captures this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { platform::SetMessageBoxHandler(nullptr); }

    // Writes a source file that is `seconds` newer than the program.
    std::string WriteSource(const std::string& name, const std::string& text, int seconds) {
        const std::string path = dir_ + "/" + name;
        WriteFileBytes(path, text);
        // Set after writing, since the write itself would stamp the file with the present time.
        std::filesystem::last_write_time(path, base_ + std::chrono::seconds(seconds));
        return path;
    }

    std::string dir_;
    std::string program_;
    std::filesystem::file_time_type base_;
    std::vector<platform::MessageBoxRequest> boxes_;
};

TEST_F(ModValReparseTest, WithoutFilesItWarnsWithNone) {
    ModValFileMap map;
    EXPECT_FALSE(map.Reparse(program_));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "WARNING: No file changes detected.  Files parsed: \r\n  none");
    EXPECT_EQ(boxes_[0].caption, "MODVAL WARNING!");
    EXPECT_EQ(boxes_[0].style, platform::MB_ICONWARNING);
    // With no source file to look at, the newest time seen is that of the program itself.
    EXPECT_EQ(map.LatestTime(), Plinth::FileModificationTime(program_));
    EXPECT_EQ(Plinth::FileModificationTime(dir_ + "/missing"), 0);
}

TEST_F(ModValReparseTest, SitesPickUpTheValuesOfAChangedFile) {
    const std::string source =
        WriteSource("Tuned.cpp", "int a = 1;\nint speed = M(5);\nfloat k = M1(0.5f) * M(2);\n", 10);
    Plinth::ModValSite speed(source.c_str(), 2);
    Plinth::ModValSite scale(source.c_str(), 3, 1);
    Plinth::ModValSite factor(source.c_str(), 3);
    EXPECT_EQ(speed.Value(9), 9) << "nothing parsed yet: the compiled value";

    // The sites work against this process-wide map, and no Register call is needed: the sites
    // themselves bring the file in. The warning below lists all files parsed, so its exact text
    // depends on no other file having been registered in the process.
    ModValFileMap& map = Plinth::GlobalModValFileMap();
    EXPECT_TRUE(map.Reparse(program_));
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(map.Find(source)->parsed);
    EXPECT_EQ(speed.Value(9), 5);
    EXPECT_EQ(scale.Value(1.0f), 0.5f);
    EXPECT_EQ(factor.Value(1.0), 2.0);

    // Unchanged: the warning names the files parsed.
    EXPECT_FALSE(map.Reparse(program_));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "WARNING: No file changes detected.  Files parsed: \r\n  " + source);
    EXPECT_EQ(speed.Value(9), 5);

    // Edited: new values replace the old, values taken out fall back to the compiled ones.
    WriteSource("Tuned.cpp", "int a = 1;\r\nint speed = M(7);\r\nfloat k = 1;\r\n", 20);
    // Dated 20 seconds after the program against 10 before, so it counts as changed. The \r\n
    // endings must not shift the line numbers.
    EXPECT_TRUE(map.Reparse(program_));
    EXPECT_EQ(speed.Value(9), 7);
    EXPECT_EQ(scale.Value(1.0f), 1.0f);
    EXPECT_EQ(factor.Value(1.0), 1.0);

    // A file no newer than the newest seen is reread all the same, but reported as unchanged.
    WriteSource("Tuned.cpp", "int a = 1;\nint speed = M(8);\n", 15);
    // 15 seconds is newer than the program but older than the 20 already seen, hence false and a
    // second box, although M(8) is taken over.
    EXPECT_FALSE(map.Reparse(program_));
    EXPECT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(speed.Value(9), 8);
}

TEST_F(ModValReparseTest, OnlyTheStartOfALongLineIsReadAndItCountsAsOneLine) {
    // The closing bracket is character 511 here and character 512 in cut, which places the limit
    // exactly: 511 characters of a line are read.
    const std::string kept = std::string(507, ' ') + "M(3)" + std::string(600, 'x');
    const std::string cut = std::string(508, ' ') + "M(4)";
    const std::string source = WriteSource("Long.cpp", kept + "\n" + cut + "\nM(6)\n", 5);
    ModValFileMap map;
    map.Register(source);
    EXPECT_TRUE(map.Reparse(program_));
    const ModValFileInfo* info = map.Find(source);
    ASSERT_NE(info->Find(0, 1), nullptr);
    EXPECT_EQ(info->Find(0, 1)->integer, 3);
    EXPECT_EQ(info->Find(0, 2), nullptr) << "its closing bracket lies beyond the part read";
    ASSERT_NE(info->Find(0, 3), nullptr);
    EXPECT_EQ(info->Find(0, 3)->integer, 6);
}

TEST_F(ModValReparseTest, UnreadableFilesAndRepeatedValuesStopTheReparse) {
    ModValFileMap map;
    const std::string good = WriteSource("A.cpp", "M(1)\n", 5);
    map.Register(good);
    // A.cpp comes first both by name and by registration, so it has been read by the time this one
    // fails.
    map.Register(dir_ + "/B.cpp");  // never written
    EXPECT_FALSE(map.Reparse(program_));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "ERROR: Unable to open " + dir_ + "/B.cpp for reparsing.");
    EXPECT_EQ(boxes_[0].caption, "MODVAL ERROR!");
    EXPECT_EQ(boxes_[0].style, platform::MB_ICONERROR);
    EXPECT_EQ(map.Find(good)->Find(0, 1)->integer, 1) << "files before the failure were read";

    ModValFileMap twice;
    const std::string repeated = WriteSource("C.cpp", "ok = M(1);\n\nx = M(1) + M(2);\n", 5);
    twice.Register(repeated);
    EXPECT_FALSE(twice.Reparse(program_));
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(
        boxes_[1].text,
        "ERROR in " + repeated +
            " on line 3: If you want to use more than one M() value per line, you must use the numbered "
            "macros "
            "(ie: M1(), M2(), M3(), etc), using each one a maximum of once per line.  Alternatively, you may "
            "split up your statement into multiple lines.");
    EXPECT_EQ(boxes_[1].caption, "MODVAL ERROR");
    EXPECT_EQ(boxes_[1].style, platform::MB_ICONERROR);
}

}  // namespace
