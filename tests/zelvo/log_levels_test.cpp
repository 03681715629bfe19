/*
 * Feeds settings text to a level table and checks the error, warning and info levels that come
 * out, then checks how those levels decide whether a channel lets an entry through. Parser tests
 * build their own LogLevelTable, so nothing carries over between them. Tests of real channels must
 * change the process-wide table from log_levels(), and a fixture saves and restores the three
 * records they share. The file tests redirect the process-wide module path, which their fixture
 * sets back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <thread>

#include "support/test_env.h"
#include "zelvo/log.h"
#include "zelvo/path.h"
#include "zelvo_env.h"

namespace {

using zelvo::log_error;
using zelvo::log_info;
using zelvo::log_warning;
using zelvo::LogLevels;
using zelvo::LogLevelTable;

// The level of a record no setting has touched. An entry passes when its verbosity is not above
// the level, so INT_MAX lets everything through, while -1 blocks even verbosity 0.
constexpr int kAll = INT_MAX;

// The order matters: the expected values are brace lists read as error, warning, info.
struct Levels {
    int error, warning, info;
};

Levels levels_of(LogLevels& r) { return {r.level(log_error), r.level(log_warning), r.level(log_info)}; }

void expect_levels(LogLevels& r, Levels want, const std::string& what) {
    const Levels got = levels_of(r);
    EXPECT_EQ(got.error, want.error) << what;
    EXPECT_EQ(got.warning, want.warning) << what;
    EXPECT_EQ(got.info, want.info) << what;
}

struct SettingsCase {
    const char* text;
    const char* section;
    Levels want;
};

// "-N" lowers a level to N-1 and does not raise one that is already lower, while "=N" sets it
// outright. So "error-3 warning-7" gives 2 and 6, and "-3" followed by "=7" gives 7. A value with
// no word before it applies to all three severities.
TEST(LogSettings, ParsesTheLevelFileLanguage) {
    // A word does not survive a section line: "e", "[x]", "-4" lowers all three levels to 3, not
    // just error.
    const SettingsCase cases[] = {
        {"[zelvo.io]\nw-1\n", "zelvo.io", {kAll, 0, kAll}},
        {"[x]\nerror-3 warning-7\n", "x", {2, 6, kAll}},
        {"[x]\n=0\n=5\n", "x", {5, 5, 5}},
        {"[x]\n-*\n", "x", {-1, -1, -1}},
        {"[x]\n-*\n+*\n", "x", {kAll, kAll, kAll}},
        {"[x]\n-*\n*\n", "x", {kAll, kAll, kAll}},
        {"[x]\n=-*\n", "x", {-1, -1, -1}},  // set to the lowest, as "-*" lowers to it
        {"[x]\n=+*\n", "x", {kAll, kAll, kAll}},
        {"[x]\n-3\n=7\n", "x", {7, 7, 7}},
        {"[x]\n-3\n=0\n", "x", {0, 0, 0}},
        // A word applies to the value right after it only.
        {"[x]\ne=5 =-3\n", "x", {2, 2, 2}},
        {"e\n[x]\n-4\n", "x", {3, 3, 3}},
        {"[x] i -2 w -5\n", "x", {kAll, 4, 1}},
        // Comments keep the word; a "#" line clears it.
        {"[x]\n-*\ne ; errors\n=2\n", "x", {2, -1, -1}},
        {"[x]\n-*\ne // errors\n=2\n", "x", {2, -1, -1}},
        {"[x]\n-*\ne\n# note\n=2\n", "x", {2, 2, 2}},
        // Quoted and escaped section names.
        {"[ 'a]b' ]\n-1\n", "a]b", {0, 0, 0}},
        {"[\"q\\tz\"]\n-1\n", "q\tz", {0, 0, 0}},
        {"[p\\]q]\n-1\n", "p]q", {0, 0, 0}},
        // "=" followed by something else is a bare "*", which reads as 0.
        {"[x]\n=junk\n", "x", {0, 0, 0}},
        // A sign counts only right after "=": here a bare value (0), then "-2" of its own.
        {"[x]\n= - 2\n", "x", {0, 0, 0}},
        {"[x]\n=- 2\n", "x", {1, 1, 1}},
        {"[x]\n=0\n=  7\n", "x", {7, 7, 7}},
        // Unknown characters are dropped one by one; a lone "/" drops the next one too.
        {"[x]\n%%0123 /-1\n", "x", {kAll, kAll, kAll}},
        // The unsupported "+=" and "-=" are passed over with their value.
        {"[x]\n-= 3\n+=\n", "x", {kAll, kAll, kAll}},
        {"[x]\n-", "x", {kAll, kAll, kAll}},
    };
    // Each row gets a fresh table, so a level lowered by one row can't hide a mistake in the next.
    // The settings text doubles as the failure message and identifies the row.
    for (const SettingsCase& c : cases) {
        LogLevelTable table;
        zelvo::apply_log_settings(table, c.text);
        expect_levels(table.record(c.section), c.want, c.text);
        // A count left above zero would silence channels whatever their levels are.
        EXPECT_EQ(table.global().suspend_count.load(), 0);
    }
}

// Section "a" receives a value and loses its flag. Section "b" is named but given no value, so its
// record still counts as untouched and keeps the starting levels.
TEST(LogSettings, ChangesClearTheUntouchedFlagAndCopiesStartUntouched) {
    LogLevelTable table;
    zelvo::apply_log_settings(table, "[a]\n=3\n[b]\n");
    EXPECT_FALSE(table.record("a").untouched.load());
    EXPECT_TRUE(table.record("b").untouched.load());
    expect_levels(table.record("b"), {kAll, kAll, kAll}, "b");
}

TEST(LogSettings, DefaultSectionOverwritesEveryRecordAndLaterOnes) {
    LogLevelTable table;
    // The reference is taken before parsing and read afterwards, so a record has to stay at its
    // address while the table is being changed.
    LogLevels& early = table.record("early");
    // The order of sections is the point here: "early" is first set to 5, then "[*]" lowers it to
    // -1 along with the default. "late" does not exist yet and takes its levels from the default
    // when it is made, while the global record stays out of it.
    zelvo::apply_log_settings(table, "[early]\n=5\n[*]\n-*\n");
    expect_levels(early, {-1, -1, -1}, "early");
    expect_levels(table.defaults(), {-1, -1, -1}, "default");
    expect_levels(table.record("late"), {-1, -1, -1}, "late");
    expect_levels(table.global(), {kAll, kAll, kAll}, "global");
}

TEST(LogSettings, GlobalSectionAddressesTheGlobalRecord) {
    LogLevelTable table;
    zelvo::apply_log_settings(table, "[!]\ni-1\n");
    expect_levels(table.global(), {kAll, kAll, 0}, "global");
    // find looks up without creating, so an unknown name gives null, whereas record hands back a
    // usable record for a new name.
    EXPECT_EQ(table.find("!"), &table.global());
    EXPECT_EQ(table.find("never"), nullptr);
}

// Changes the process's records for one test and puts them back.
class ChannelFilter : public testing::Test {
protected:
    // These are copies, not references, so the old levels survive whatever the test does to the
    // live records.
    void SetUp() override {
        global_ = zelvo::log_levels().global();
        defaults_ = zelvo::log_levels().defaults();
        io_ = zelvo::log_levels().record("zelvo.io");
    }
    // Assigns into the live records rather than replacing them, so channels that refer to them see
    // the restored levels.
    void TearDown() override {
        zelvo::log_levels().global() = global_;
        zelvo::log_levels().defaults() = defaults_;
        zelvo::log_levels().record("zelvo.io") = io_;
    }
    LogLevels global_, defaults_, io_;
};

TEST_F(ChannelFilter, WithoutALevelFileEverythingPasses) {
    for (zelvo::LogChannel* c : {&zelvo::error_log(), &zelvo::info_log(), &zelvo::io_warning_log(),
                                 &zelvo::exception_log(), &zelvo::assertion_info_log()}) {
        EXPECT_TRUE(c->passes(0));
        // A large verbosity still passes because it is compared with INT_MAX.
        EXPECT_TRUE(c->passes(1000000));
    }
}

TEST_F(ChannelFilter, ChannelAndGlobalRecordsBothDecide) {
    // The limit is inclusive: with level 0, verbosity 0 passes and 1 does not. The error and info
    // channels of the same record still pass 9, since each severity has its own level.
    zelvo::log_levels().record("zelvo.io").set_level(log_warning, 0);
    EXPECT_TRUE(zelvo::io_warning_log().passes(0));
    EXPECT_FALSE(zelvo::io_warning_log().passes(1));
    EXPECT_TRUE(zelvo::io_error_log().passes(9));
    EXPECT_TRUE(zelvo::io_info_log().passes(9));
    EXPECT_FALSE(zelvo::io_warning_log().begin_entry(1));

    // The exception channel's own record is unchanged here, so the cut between 3 and 4 comes from
    // the global record alone.
    zelvo::log_levels().global().set_level(log_error, 3);
    EXPECT_TRUE(zelvo::exception_log().passes(3));
    EXPECT_FALSE(zelvo::exception_log().passes(4));

    // Suspension works apart from the levels: the global info level was not lowered, yet verbosity
    // 0 is refused.
    zelvo::log_levels().global().suspend_count = 1;
    EXPECT_FALSE(zelvo::info_log().passes(0));
}

TEST_F(ChannelFilter, UnnamedChannelsUseTheDefaultRecord) {
    // Must come before "fresh" is constructed, because a named record copies the default at
    // creation. The name has to be new to the process for the same reason, and its record is not
    // among those the fixture restores.
    zelvo::log_levels().defaults().set_level(log_info, -1);
    EXPECT_FALSE(zelvo::info_log().passes(0));
    EXPECT_TRUE(zelvo::error_log().passes(0));
    // A named channel made now copies the default record.
    zelvo::LogChannel fresh(std::string("fresh.channel.test"), log_info, 0);
    EXPECT_FALSE(fresh.passes(0));
}

TEST(LogSuppression, SilencesOnlyTheCallingThread) {
    zelvo::LogSuppression quiet;
    EXPECT_FALSE(zelvo::error_log().passes(0));
    EXPECT_FALSE(zelvo::error_log().begin_entry(0));
    bool other_passes = false;
    // Joining before the flag is read makes the other thread's write visible and keeps the
    // captured local alive long enough.
    std::thread([&] { other_passes = zelvo::error_log().passes(0); }).join();
    EXPECT_TRUE(other_passes);
}

class LevelFile : public testing::Test {
protected:
    // The module path is shared by the whole process, so later tests would otherwise look for
    // their settings in a temporary folder.
    void TearDown() override { zelvo::detail::set_module_path(kandrel::test::ZelvoProgramPath()); }
};

TEST_F(LevelFile, IsReadFromTheProgramsFolderOnly) {
    const std::string bin = kandrel::test::MakeTempDir("bin");
    zelvo::detail::set_module_path(bin + "/test_zelvo");
    // The settings name is the module path plus ".log.ini". The CRLF line ends check that a
    // carriage return does not disturb the section or the value.
    kandrel::test::WriteFileBytes(bin + "/test_zelvo.log.ini", "[zelvo.io]\r\nw-1\r\n");
    LogLevelTable table;
    zelvo::read_log_settings_file(table);
    expect_levels(table.record("zelvo.io"), {kAll, 0, kAll}, "beside the program");
    // Reading must not leave the calling thread suppressed, or its later log entries would be
    // lost.
    EXPECT_FALSE(zelvo::LogSuppression::active());
}

TEST_F(LevelFile, InTheApplicationDataFolderIsNeverRead) {
    // The subfolders are not created, so there can be no settings file beside the program.
    const std::string missing = kandrel::test::MakeTempDir("gone") + "/no/such/folder";
    zelvo::detail::set_module_path(missing + "/test_zelvo");
    const std::string app_data = kandrel::test::TempRoot() + "/config/test_zelvo";
    std::filesystem::create_directories(app_data);
    // If this file were read, "-*" would lower the defaults to -1, so finding them at INT_MAX
    // proves it was ignored.
    kandrel::test::WriteFileBytes(app_data + "/test_zelvo.log.ini", "[*]\n-*\n");
    LogLevelTable table;
    zelvo::read_log_settings_file(table);
    expect_levels(table.defaults(), {kAll, kAll, kAll}, "defaults");
    // This path is fixed rather than made fresh for the test, so the file would still be there for
    // later runs of code under the same root.
    std::filesystem::remove(app_data + "/test_zelvo.log.ini");
}

}  // namespace
