/*
 * Tests the layer that stands between the program and the operating system: random numbers, time,
 * text encoding, files, folders, message boxes, threads and memory. Most tests call a function and
 * compare its result with fixed values or with what the system itself reports through stat,
 * sched_getaffinity or mincore. The clock and the message box handler are replaced for the whole
 * process, so a test that installs its own puts the default back before its locals go away. File
 * tests work in temporary folders of their own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sched.h>
#include <sys/mman.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/clock.h"
#include "platform/system/codepage.h"
#include "platform/system/crand.h"
#include "platform/system/file.h"
#include "platform/system/folders.h"
#include "platform/system/memory.h"
#include "platform/system/msgbox.h"
#include "platform/system/thread.h"
#include "support/test_env.h"

namespace {

TEST(CRand, MatchesTheClassicGenerator) {
    platform::CSrand(1);
    // The first draws of the classic generator seeded with 1.
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expected) EXPECT_EQ(platform::CRand(), e);
    // Seeding again must start the same sequence over, with nothing left from the draws before.
    platform::CSrand(12345);
    const int a = platform::CRand();
    platform::CSrand(12345);
    EXPECT_EQ(platform::CRand(), a);
    for (int i = 0; i < 1000; ++i) {
        const int v = platform::CRand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, platform::kCRandMax);
    }
}

TEST(Clock, VirtualClockAdvancesOnlyWhenSleeping) {
    platform::VirtualClock clock;
    // The clock source is a pointer to a local, so it must be unset before the test returns.
    platform::SetClockSource(&clock);
    const uint32_t t0 = platform::TickCount();
    EXPECT_EQ(platform::TickCount(), t0);
    platform::SleepMs(25);
    // Exactly 25: under the virtual clock a sleep moves the time itself and nothing else does, so
    // no tolerance is needed.
    EXPECT_EQ(platform::TickCount(), t0 + 25);
    EXPECT_EQ(platform::PerformanceFrequency(), 1'000'000'000);
    platform::SetClockSource(nullptr);
    const uint32_t r0 = platform::TickCount();
    platform::SleepMs(2);
    // Back on the real clock only a lower bound holds, and 1 instead of 2 allows for the tick's
    // rounding. The unsigned difference stays right even if the counter wraps between the two
    // readings.
    EXPECT_GE(platform::TickCount() - r0, 1u);
}

TEST(Codepage, RoundTripsEveryAssignedByte) {
    // Starts at 1 and sends each byte through alone, so a failure names the one byte that does not
    // come back.
    for (int b = 1; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(platform::Utf8ToCp1251(platform::Cp1251ToUtf8(one)), one) << b;
    }
    EXPECT_EQ(platform::Cp1251ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2"),
              "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
    EXPECT_EQ(platform::Cp1251ToUtf8("\xB9"), "\xE2\x84\x96");  // numero sign
    // The literal is split before the last b because a hex escape takes every hex digit that
    // follows, and b is one: "\xABb" would be read as a single escape.
    EXPECT_EQ(platform::Utf8ToCp1251("a\xE4\xB8\xAD\xC3\xAB"
                                     "b"),
              "ab");                                   // no Windows-1251 form: left out
    // The lead byte C3 promises a second byte that never comes. That gives a question mark, while
    // a complete character without a counterpart is dropped.
    EXPECT_EQ(platform::Utf8ToCp1251("a\xC3"), "a?");  // cut sequence
}

TEST(Files, BothSeparatorsAndCaseFoldedNames) {
    const std::string dir = kandrel::test::MakeTempDir();
    std::filesystem::create_directories(dir + "/Data/Sub");
    kandrel::test::WriteFileBytes(dir + "/Data/Sub/File.TXT", "x");
    EXPECT_TRUE(platform::FileExists(dir + "\\data\\sub\\file.txt"));
    // Each part of the path is matched against what is on disk, and the result carries the
    // spelling found there, not the one asked for.
    EXPECT_EQ(platform::NativePath(dir + "\\data\\SUB\\file.txt"), dir + "/Data/Sub/File.TXT");
    // A new name under a case-folded folder keeps its own spelling.
    EXPECT_EQ(platform::NativePath(dir + "/data/new.bin"), dir + "/Data/new.bin");
    EXPECT_FALSE(platform::FileExists(dir + "/data/missing"));
}

TEST(Files, WriterExcludesOtherWritersAndRenameButNotReaders) {
    const std::string dir = kandrel::test::MakeTempDir();
    const std::string path = dir + "/app.log";
    platform::NativeFile writer;
    ASSERT_TRUE(
        writer.Open(path, platform::FileAccess::Write, platform::FileCreation::CreateOrReplace, true));
    ASSERT_EQ(writer.Write("abc", 3), 3);

    platform::NativeFile second;
    // Refused even though both handles belong to one process, so the lock must go with the open
    // file and not with the process.
    EXPECT_FALSE(second.Open(path, platform::FileAccess::Write, platform::FileCreation::OpenOrCreate, false));
    EXPECT_TRUE(platform::IsWriteLocked(path));
    EXPECT_FALSE(platform::RenameFile(path, dir + "/app.prev.log"));

    platform::NativeFile reader;
    ASSERT_TRUE(reader.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting, false));
    // Four zeroed bytes for a read of three, so the text is terminated for the comparison below.
    char buf[4] = {};
    EXPECT_EQ(reader.Read(buf, 3), 3);
    EXPECT_STREQ(buf, "abc");

    // Closing is what gives the lock up; the rename refused above now succeeds with the same
    // arguments.
    writer.Close();
    EXPECT_FALSE(platform::IsWriteLocked(path));
    EXPECT_TRUE(platform::RenameFile(path, dir + "/app.prev.log"));
}

TEST(Files, TruncationWaitsForTheLock) {
    const std::string dir = kandrel::test::MakeTempDir();
    const std::string path = dir + "/held.txt";
    platform::NativeFile writer;
    ASSERT_TRUE(
        writer.Open(path, platform::FileAccess::Write, platform::FileCreation::CreateOrReplace, true));
    writer.Write("keep", 4);
    platform::NativeFile other;
    // Asking the system to truncate as part of the open would empty the file before the lock could
    // be tried. The 4 bytes still there show that the refused open cut nothing.
    EXPECT_FALSE(
        other.Open(path, platform::FileAccess::Write, platform::FileCreation::CreateOrReplace, true));
    EXPECT_EQ(platform::FileSize(path), 4);
}

TEST(Files, AtomicWriteReplacesWholeFile) {
    const std::string dir = kandrel::test::MakeTempDir();
    const std::string path = dir + "/save.dat";
    ASSERT_TRUE(platform::WriteFileAtomically(path, "first"));
    // Shorter than the first text on purpose: writing over the old bytes in place would leave
    // "2ndst".
    ASSERT_TRUE(platform::WriteFileAtomically(path, "2nd"));
    std::string back;
    ASSERT_TRUE(platform::ReadWholeFile(path, back));
    EXPECT_EQ(back, "2nd");
    std::vector<platform::DirEntry> entries;
    ASSERT_TRUE(platform::ListDirectory(dir, entries));
    EXPECT_EQ(entries.size(), 1u);  // no temporary left behind
    // The writer does not create missing folders, unlike the settings store.
    EXPECT_FALSE(platform::WriteFileAtomically(dir + "/no/such/folder/x", "y"));
}

// The old file is kept beside by a second name while the path goes on naming it, until the new
// bytes take the path in one rename; what cannot be kept stops the write.
TEST(Files, AtomicWriteKeepsTheOldFileWithoutLettingThePathGo) {
    const std::string dir = kandrel::test::MakeTempDir();
    const std::string path = dir + "/list";
    const std::string kept = dir + "/list.bad";
    ASSERT_TRUE(platform::WriteFileAtomically(path, "old"));
    ASSERT_TRUE(platform::WriteFileAtomically(kept, "older"));
    // The inode number is noted before the write, so that the kept file can be shown to be the
    // very same file under another name. A copy would have equal bytes but another number.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_TRUE(platform::WriteFileAtomically(path, "new", kept));
    std::string back;
    ASSERT_TRUE(platform::ReadWholeFile(path, back));
    EXPECT_EQ(back, "new");
    ASSERT_TRUE(platform::ReadWholeFile(kept, back));
    EXPECT_EQ(back, "old");
    struct stat after {};
    ASSERT_EQ(::stat(kept.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "kept by a link, not a copy";

    ASSERT_TRUE(platform::CreateDirectories(dir + "/full.bad"));
    // With something in it the folder cannot be replaced by a rename, so the old file has nowhere
    // to be kept and the path must stay as it was.
    ASSERT_TRUE(platform::WriteFileAtomically(dir + "/full.bad/x", "x"));
    ASSERT_TRUE(platform::WriteFileAtomically(dir + "/full", "old"));
    EXPECT_FALSE(platform::WriteFileAtomically(dir + "/full", "new", dir + "/full.bad"));
    ASSERT_TRUE(platform::ReadWholeFile(dir + "/full", back));
    EXPECT_EQ(back, "old");
    // Nothing to keep is no failure.
    EXPECT_TRUE(platform::WriteFileAtomically(dir + "/first", "new", dir + "/first.bad"));
    EXPECT_FALSE(platform::FileExists(dir + "/first.bad"));
}

TEST(Folders, FollowTheEnvironment) {
    // These hold only if the environment already points the user's folders below the test root, so
    // that no test touches the real ones.
    EXPECT_EQ(platform::UserAppDataFolder(), kandrel::test::TempRoot() + "/config");
    EXPECT_EQ(platform::SharedAppDataFolder(), kandrel::test::TempRoot() + "/data");
    EXPECT_EQ(platform::TempFolder(), kandrel::test::TempRoot() + "/tmp/");
    EXPECT_FALSE(platform::ProgramPath().empty());
    EXPECT_TRUE(platform::IsDirectory(platform::ProgramFolder()));
}

TEST(MessageBox, ResponderAnswersAndDefaultsFollowTheStyle) {
    EXPECT_EQ(platform::DefaultMessageBoxAnswer(platform::MB_OK), platform::IDOK);
    EXPECT_EQ(platform::DefaultMessageBoxAnswer(platform::MB_ABORTRETRYIGNORE), platform::IDABORT);
    // Without a default button in the style the answer is the first one, here Yes; MB_DEFBUTTON2
    // moves it to the second, No.
    EXPECT_EQ(platform::DefaultMessageBoxAnswer(platform::MB_YESNO | platform::MB_DEFBUTTON2),
              platform::IDNO);
    std::string seen;
    // The handler writes to a local of this test, so it has to be removed before the test ends.
    platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest& r) {
        seen = r.caption + ":" + r.text;
        return platform::IDRETRY;
    });
    EXPECT_EQ(platform::ShowMessageBox("body", "title", platform::MB_RETRYCANCEL), platform::IDRETRY);
    EXPECT_EQ(seen, "title:body");
    platform::SetMessageBoxHandler(nullptr);
    EXPECT_EQ(platform::ShowMessageBox("b", "t", platform::MB_YESNOCANCEL), platform::IDYES);
}

// The processors counted are those the thread may run on, as a pinned program's are.
TEST(Threads, ProcessorsAvailableFollowTheAffinity) {
    const int all = platform::ProcessorsAvailable();
    EXPECT_GE(all, 1);
    int pinned = 0;
    // An affinity set with pid 0 applies to the calling thread alone, so the pinning ends with
    // this thread and the count outside is the full one again.
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        cpu_set_t now;
        // An ASSERT in here leaves only the lambda; pinned then stays 0 and the check after the
        // join fails as well.
        ASSERT_EQ(sched_getaffinity(0, sizeof now, &now), 0);
        // Takes the first processor the thread may already use, since processor 0 may be closed to
        // it, as in a container.
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &now)) {
                CPU_SET(cpu, &one);
                break;
            }
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        pinned = platform::ProcessorsAvailable();
    }).join();
    EXPECT_EQ(pinned, 1);
    EXPECT_EQ(platform::ProcessorsAvailable(), all);
}

// The whole pages inside the range are in memory at once and keep what they held; the pages the
// range only touches are left alone.
TEST(Memory, PrefaultingMapsTheWholePagesOfARangeAndKeepsTheirContents) {
    const size_t page = platform::PageSize();
    constexpr size_t kPages = 8;
    // Fresh anonymous memory has no pages behind it until it is touched, which gives the test a
    // known start.
    auto* area = static_cast<unsigned char*>(
        mmap(nullptr, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(area, MAP_FAILED);
    // Touching one byte brings in page 3 alone, and the value lies inside the range prefaulted
    // later, to show that its contents survive.
    area[3 * page + 5] = 0x5A;
    const auto resident = [&] {
        std::vector<unsigned char> in(kPages);
        EXPECT_EQ(mincore(area, kPages * page, in.data()), 0);
        std::string pages;
        // Only the lowest bit of each mincore byte says whether the page is in memory; the others
        // carry no promise.
        for (unsigned char p : in) pages += (p & 1) ? 'x' : '.';
        return pages;
    };
    EXPECT_EQ(resident(), "...x....");
    // The range runs from 1 byte into page 1 to 1 byte into page 6, so it covers pages 2 to 5
    // whole. Pages 1 and 6 are only partly inside and must stay out.
    platform::PrefaultForWriting(area + page + 1, 5 * page);
    EXPECT_EQ(resident(), "..xxxx..");
    EXPECT_EQ(area[3 * page + 5], 0x5A);
    // A page brought in this way must read as zero, as an untouched one would.
    EXPECT_EQ(area[4 * page], 0);
    munmap(area, kPages * page);
}

}  // namespace
