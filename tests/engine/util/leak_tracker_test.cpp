/*
 * Records allocations in a tracker, has it write a report into a temporary folder and compares the
 * file's text once the dated header is stripped. The tracker is keyed by address, so bytes of
 * local variables serve as the blocks. The last test covers the report written when a tracker is
 * destroyed, which goes to mem_leaks.txt in the current folder; that folder is therefore switched
 * for the test and put back.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine/util/LeakTracker.h"
#include "platform/system/file.h"
#include "platform/system/folders.h"
#include "support/test_env.h"

namespace {

using kandrel::test::MakeTempDir;
using kandrel::test::ReadFileBytes;

// The header line carries the local time in the C library's asctime form, which ends in its
// own line feed.
const std::regex kHeader(
    R"(Memory Leak Report for [A-Z][a-z]{2} [A-Z][a-z]{2} [ \d]\d \d\d:\d\d:\d\d \d{4}\n\n)");

// Gives the report without its header. match_continuous ties the match to the first character, so
// stray text ahead of the header fails too; with no match the whole report is returned and shows
// up in the caller's comparison.
std::string WithoutHeader(const std::string& report) {
    std::smatch match;
    EXPECT_TRUE(std::regex_search(report, match, kHeader, std::regex_constants::match_continuous)) << report;
    return match.empty() ? report : match.suffix().str();
}

TEST(LeakTracker, ListsUnfreedAllocationsInAddressOrderWithTheirTotal) {
    const std::string dir = MakeTempDir("leaks");
    char block[4] = {};
    Plinth::LeakTracker tracker;
    // Recorded out of address order on purpose: elements of one array have a defined order, so the
    // report must list 0, 1, 3. The total is 1 + 2 + 100 = 103, without the 64 bytes forgotten
    // below.
    tracker.RecordAllocation(&block[3], 100, "c:\\src\\Gamma.cpp", 30);
    tracker.RecordAllocation(&block[1], 2, "Beta.cpp", 20);
    tracker.RecordAllocation(&block[0], 1, "Alpha.cpp", 10);
    tracker.RecordAllocation(&block[2], 64, "Freed.cpp", 1);
    tracker.ForgetAllocation(&block[2]);

    ASSERT_TRUE(tracker.WriteReport(dir + "/mem_leaks.txt"));
    EXPECT_EQ(WithoutHeader(ReadFileBytes(dir + "/mem_leaks.txt")),
              "Alpha.cpp(10) : Leak 1 byte\n"
              "Beta.cpp(20) : Leak 2 bytes\n"
              "c:\\src\\Gamma.cpp(30) : Leak 100 bytes\n"
              "-----------------------------------------------------------\n"
              "Total Unfreed: 103 bytes\n\n");
}

TEST(LeakTracker, EmptyReportAndFailurePaths) {
    const std::string dir = MakeTempDir("leaks");
    Plinth::LeakTracker tracker;
    ASSERT_TRUE(tracker.WriteReport(dir + "/empty.txt"));
    EXPECT_EQ(WithoutHeader(ReadFileBytes(dir + "/empty.txt")),
              "-----------------------------------------------------------\n"
              "Total Unfreed: 0 bytes\n\n");

    // A file that cannot be opened: nothing is written and nothing breaks.
    EXPECT_FALSE(tracker.WriteReport(dir + "/no/such/folder/mem_leaks.txt"));
    // Not even the first missing folder of the path may be created.
    EXPECT_FALSE(platform::FileExists(dir + "/no"));
}

TEST(LeakTracker, ReportsAtExitOnlyWhenAskedTo) {
    const std::string dir = MakeTempDir("leaks");
    const std::string previous = platform::CurrentFolder();
    ASSERT_TRUE(platform::SetCurrentFolder(dir));
    { Plinth::LeakTracker quiet; }
    EXPECT_FALSE(platform::FileExists(dir + "/mem_leaks.txt"));
    {
        Plinth::LeakTracker reporting;
        char byte = 0;
        reporting.RecordAllocation(&byte, 1, "Left.cpp", 7);
        // The report is written when the block ends and the tracker is destroyed.
        reporting.SetReportAtExit(true);
    }
    const std::string report = ReadFileBytes(dir + "/mem_leaks.txt");
    platform::SetCurrentFolder(previous);
    // The total line says "bytes" even for 1, unlike the line of a single allocation.
    EXPECT_EQ(WithoutHeader(report),
              "Left.cpp(7) : Leak 1 byte\n"
              "-----------------------------------------------------------\n"
              "Total Unfreed: 1 bytes\n\n");
}

}  // namespace
