/*
 * Drives the high-score table through files it reads and writes in a temporary folder. Loading
 * takes the stored file if it reads, or else the defaults from an XML file, which it then saves at
 * once; a damaged file is first renamed to a .bad name where that is possible. Adding a score
 * returns its rank from 0, or -1 if it is not entered, and saves the table, so several tests load
 * a second time to compare disk with memory. The rules behind the results are descending points,
 * older rows first among equals, and at most ten rows.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

#include "app_env.h"
#include "game/app/HighScoreTable.h"
#include "game/app/User.h"
#include "platform/system/file.h"
#include "platform/system/file_faults.h"
#include "stored_bytes.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::kandrel;
using kandrel::test::GameLogText;
using kandrel::test::MakeTempDir;
using kandrel::test::ReadFileBytes;
using kandrel::test::WriteFileBytes;

const std::string& kHeader = kandrel::test::kStreamHeader;
const auto& W = kandrel::test::Word;
const auto& S = kandrel::test::Str;
// One stored row: a zero word, the name, the points and one flag byte. The flag needs the count
// constructor, as a literal "\0" would give an empty string.
std::string Row(const std::string& name, int32_t points, bool in_game) {
    return W(0) + S(name) + W(points) + std::string(1, in_game ? '\1' : '\0');
}

// Shows a row as "ann:400*", the star marking a game still running.
std::vector<std::string> Rows(const HighScoreTable& t) {
    std::vector<std::string> rows;
    for (size_t i = 0; i < t.size(); ++i)
        rows.push_back(t.at(i).name + ":" + std::to_string(t.at(i).points) + (t.at(i).in_game ? "*" : ""));
    return rows;
}

// Members are set up in the order declared, so dir must stay ahead of the two paths built from it.
// The defaults run from d10 with 110 points to d1 with 20, plus two rows without a usable number;
// no table file exists yet.
struct Files {
    std::string dir = MakeTempDir();
    std::string path = dir + "/adventure.hs";
    std::string defaults = dir + "/default_scores.xml";
    Files() {
        std::string xml = "<root><scores><adventure>";
        for (int i = 10; i >= 1; --i)
            xml +=
                "<row name=\"d" + std::to_string(i) + "\" points=\"" + std::to_string(i * 10 + 10) + "\"/>";
        xml += "<row name=\"nopoints\"/><row name=\"text\" points=\"abc\"/></adventure></scores></root>";
        WriteFileBytes(defaults, xml);
    }
    HighScoreTable load() const {
        HighScoreTable t;
        t.load_from(path, defaults, "adventure");
        return t;
    }
};

TEST(HighScoresTest, DefaultsAreSortedCutAndWrittenWithExactBytes) {
    Files f;
    HighScoreTable t = f.load();
    ASSERT_EQ(t.size(), 10u);
    EXPECT_EQ(Rows(t).front(), "d10:110");
    EXPECT_EQ(Rows(t).back(), "d1:20");
    std::string expected = kHeader + W(10);
    for (int i = 10; i >= 1; --i) expected += Row("d" + std::to_string(i), i * 10 + 10, false);
    EXPECT_EQ(ReadFileBytes(f.path), expected);
    EXPECT_EQ(Rows(f.load()), Rows(t));
    EXPECT_THROW(t.at(10), std::out_of_range);
}

// A program killed between two saves of the defaults would leave a short table for good.
TEST(HighScoresTest, TheDefaultsAreWrittenInOneSave) {
    Files f;
    // Each save writes its file once; the failed writes leave the table as the first run has it.
    constexpr int kArmed = 100;
    const std::string target = platform::NativePath(f.path);
    platform::InjectFileFault(platform::FileFault::Write, target, EIO, kArmed);
    HighScoreTable t = f.load();
    // Ten rows saved one by one would use up ten of the armed faults and leave 90; one save leaves
    // 99.
    int left = 0;
    while (platform::TakeFileFault(platform::FileFault::Write, target) != 0) ++left;
    platform::ClearFileFaults();
    EXPECT_EQ(t.size(), 10u);
    EXPECT_EQ(kArmed - left, 1) << "saves";
}

TEST(HighScoresTest, InsertionOrderAndRanks) {
    Files f;
    HighScoreTable t = f.load();  // 110 .. 20
    // An equal score goes behind the rows already there, so a second 20 would be the eleventh row.
    // 21 passes d1 and takes index 9.
    EXPECT_EQ(t.add({"low", 20, false}), -1) << "equal to the last row: cut";
    EXPECT_EQ(Rows(t).back(), "d1:20");
    EXPECT_EQ(t.add({"x", 21, false}), 9);
    EXPECT_EQ(Rows(t).back(), "x:21");
    EXPECT_EQ(t.add({"best", 110, false}), 1) << "equal points stay ahead";
    EXPECT_EQ(t.add({"top", 500, false}), 0);
    EXPECT_EQ(t.size(), 10u);
    EXPECT_EQ(Rows(f.load()), Rows(t));
}

TEST(HighScoresTest, TheInGameRowIsReplacedAndClearedButFinishedRowsStay) {
    Files f;
    HighScoreTable t = f.load();
    t.add({"ann", 1000, false});
    EXPECT_EQ(t.add({"ann", 300, true}), 1);
    // Replaces the 300 row of the running game instead of standing beside it, while the finished
    // 1000 stays. d10 at index 2 shows that no second running row was left.
    EXPECT_EQ(t.add({"ann", 400, true}), 1);
    EXPECT_EQ(Rows(t)[0], "ann:1000");
    EXPECT_EQ(Rows(t)[1], "ann:400*");
    EXPECT_EQ(Rows(t)[2], "d10:110");
    EXPECT_EQ(t.add({"ann", 450, false}), 1) << "the final score replaces the running one";
    EXPECT_EQ(Rows(t)[2], "d10:110");
    t.add({"bob", 200, true});
    t.clear_in_game_flag("bob");
    EXPECT_EQ(Rows(f.load())[2], "bob:200");
}

TEST(HighScoresTest, StoredFilesReadWithTheirCountFormsAndCuts) {
    Files f;
    std::string eleven;
    for (int i = 0; i < 11; ++i) eleven += Row("r" + std::to_string(i), 100 - i, i == 0);
    struct Case {
        std::string bytes;
        std::vector<std::string> first;
        size_t size;
    };
    // The count stands alone or behind a -2. A count of 0 is a valid empty table and does not
    // bring the defaults back; of eleven rows the last, with 90 points, is cut.
    const Case cases[] = {
        {kHeader + W(1) + Row("a", 5, true), {"a:5*"}, 1},
        {kHeader + W(-2) + W(1) + Row("a", 5, false), {"a:5"}, 1},
        {kHeader + W(0), {}, 0},
        {kHeader + W(11) + eleven, {"r0:100*"}, 10},
    };
    for (const Case& c : cases) {
        WriteFileBytes(f.path, c.bytes);
        HighScoreTable t = f.load();
        EXPECT_EQ(t.size(), c.size);
        if (!c.first.empty()) {
            EXPECT_EQ(Rows(t).front(), c.first.front());
        }
        EXPECT_FALSE(platform::FileExists(f.path + ".bad"));
    }
}

TEST(HighScoresTest, ADamagedTableIsKeptAsBadBeforeTheDefaultsReplaceIt) {
    Files f;
    // In turn: fewer rows than the count says, a negative count that is no known form, a name
    // length of 1 << 30 with no bytes behind it, and no header.
    const std::string damaged[] = {
        kHeader + W(2) + Row("a", 5, false),
        kHeader + W(-7),
        kHeader + W(1) + W(0) + W(1 << 30),
        "not a table",
    };
    for (const std::string& bytes : damaged) {
        WriteFileBytes(f.path, bytes);
        HighScoreTable t = f.load();
        EXPECT_EQ(Rows(t).front(), "d10:110");
        EXPECT_EQ(ReadFileBytes(f.path + ".bad"), bytes);
    }
}

// The table is never told to the player, so the log says whether the damaged file was kept:
// when its kept name is taken by a folder it is not, and the defaults are written over it.
TEST(HighScoresTest, TheLogSaysWhetherADamagedTableWasKeptAside) {
    const std::string damaged = "not a table";
    for (const bool kept_name_is_folder : {false, true}) {
        SCOPED_TRACE(kept_name_is_folder ? "its kept name is a folder with a file" : "its kept name is free");
        Files f;
        const std::string kept = f.path + ".bad";
        if (kept_name_is_folder) {
            ASSERT_TRUE(platform::CreateDirectory(kept));
            WriteFileBytes(kept + "/note", "in the way");
        }
        WriteFileBytes(f.path, damaged);
        const size_t before = GameLogText().size();
        HighScoreTable t = f.load();
        const std::string added = GameLogText().substr(before);
        EXPECT_EQ(Rows(t).front(), "d10:110");
        const bool moved = !kept_name_is_folder;
        EXPECT_EQ(added.find("Kept damaged file as " + kept) != std::string::npos, moved) << added;
        EXPECT_EQ(added.find("Cannot keep damaged file " + f.path + " as " + kept) != std::string::npos,
                  !moved)
            << added;
        EXPECT_EQ(
            added.find("High scores " + f.path +
                       " are damaged and were not kept aside; the table's next save writes over them") !=
                std::string::npos,
            !moved)
            << added;
        EXPECT_EQ(ReadFileBytes(moved ? kept : kept + "/note"), moved ? damaged : "in the way");
        EXPECT_NE(ReadFileBytes(f.path), damaged);
    }
}

TEST(HighScoresTest, AReadOnlyTableFileIsLeftAsItWas) {
    Files f;
    HighScoreTable t = f.load();
    const std::string before = ReadFileBytes(f.path);
    ASSERT_TRUE(platform::SetReadOnly(f.path, true));
    // The rank counts for the table in memory, which takes the row although it cannot be stored.
    EXPECT_EQ(t.add({"top", 500, false}), 0);
    EXPECT_FALSE(t.save());
    EXPECT_EQ(ReadFileBytes(f.path), before);
    platform::SetReadOnly(f.path, false);
}

// Adding relies on the order: a table stored out of order is sorted, equal scores in file order,
// before the cut, so its best row is kept and a new score takes its true rank.
TEST(HighScoresTest, AnUnsortedTableIsSortedStablyBeforeTheCut) {
    Files f;
    std::string rows = Row("low", 1, false);
    // r0 to r4 have 50 points and r5 to r9 have 70, between low at the start and top at the end.
    // Cut at ten in file order, top would be lost; sorted first, r4 and low go.
    for (int i = 0; i < 10; ++i) rows += Row("r" + std::to_string(i), i < 5 ? 50 : 70, i == 7);
    rows += Row("top", 100, false);
    WriteFileBytes(f.path, kHeader + W(12) + rows);
    HighScoreTable t = f.load();
    EXPECT_EQ(Rows(t), (std::vector<std::string>{"top:100", "r5:70", "r6:70", "r7:70*", "r8:70", "r9:70",
                                                 "r0:50", "r1:50", "r2:50", "r3:50"}));
    // Behind top and the five rows with 70.
    EXPECT_EQ(t.add({"new", 60, false}), 6);
    EXPECT_EQ(Rows(f.load())[6], "new:60");
}

// A name the reader would refuse is never written.
TEST(HighScoresTest, ANameOverTheLimitIsNotEntered) {
    Files f;
    HighScoreTable t = f.load();
    // One byte over the limit is refused; exactly the limit is entered, and loading it again
    // without a .bad file shows that reading accepts that length too.
    EXPECT_EQ(t.add({std::string(User::kMaxNameBytes + 1, 'o'), 500, false}), -1);
    EXPECT_EQ(Rows(t).front(), "d10:110");
    const std::string longest(User::kMaxNameBytes, 'l');
    EXPECT_EQ(t.add({longest, 500, true}), 0);
    EXPECT_EQ(f.load().at(0).name, longest);
    EXPECT_FALSE(platform::FileExists(f.path + ".bad"));
}

}  // namespace
