// The bounded whole-file read tells a missing file from one that is there but cannot be opened or
// read, and measures a file before it holds any of it in memory.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/system/file.h"
#include "platform/system/file_faults.h"
#include "support/pipe_release.h"
#include "support/test_env.h"

namespace {

using platform::FileFault;
using platform::ReadOutcome;

class BoundedRead : public ::testing::Test {
protected:
    void TearDown() override { platform::ClearFileFaults(); }
};

TEST_F(BoundedRead, EveryFailureOfTheSystemIsToldFromAMissingFile) {
    const std::string dir = kandrel::test::MakeTempDir();
    const std::string path = dir + "/user.dat";
    kandrel::test::WriteFileBytes(path, "kept");
    struct Case {
        FileFault where;
        int error;
        ReadOutcome outcome;
    } cases[] = {
        {FileFault::Open, EACCES, ReadOutcome::Unreadable},
        {FileFault::Open, EMFILE, ReadOutcome::Unreadable},
        {FileFault::Open, ENOENT, ReadOutcome::Missing},
        {FileFault::Read, EIO, ReadOutcome::Unreadable},
        {FileFault::Size, EIO, ReadOutcome::Unreadable},
    };
    for (const Case& c : cases) {
        platform::InjectFileFault(c.where, path, c.error);
        std::string out = "before";
        int error = 0;
        EXPECT_EQ(platform::ReadFileUpTo(path, 100, out, &error), c.outcome) << c.error;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(out.empty() || out == "before") << "nothing half read is handed out";
    }
    std::string out;
    int error = 0;
    EXPECT_EQ(platform::ReadFileUpTo(dir + "/none.dat", 100, out, &error), ReadOutcome::Missing);
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(platform::ReadFileUpTo(path + "/below", 100, out), ReadOutcome::Missing);
    EXPECT_EQ(platform::ReadFileUpTo(dir, 100, out, &error), ReadOutcome::Unreadable) << "a folder";
    EXPECT_EQ(error, EISDIR);
    EXPECT_EQ(platform::ReadFileUpTo(path, 100, out), ReadOutcome::Read);
    EXPECT_EQ(out, "kept");
}

TEST_F(BoundedRead, AFileAboveTheBoundIsNotReadAtAll) {
    const std::string path = kandrel::test::MakeTempDir() + "/users.id";
    kandrel::test::WriteFileBytes(path, std::string(64, 'x'));
    std::string out;
    EXPECT_EQ(platform::ReadFileUpTo(path, 64, out), ReadOutcome::Read);
    EXPECT_EQ(out.size(), 64u);
    // A read would fail here: the bound is checked before any.
    platform::InjectFileFault(FileFault::Read, path, EIO);
    out.clear();
    EXPECT_EQ(platform::ReadFileUpTo(path, 63, out), ReadOutcome::TooLarge);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(platform::ReadFileUpTo(path, 64, out), ReadOutcome::Unreadable) << "the fault was still armed";
}

// A pipe (or a device) in place of a file holds no file's contents: a read of it is refused at
// once, as a file that cannot be opened, and it is never waited on, whichever end is asked for.
TEST_F(BoundedRead, APipeOrADeviceIsRefusedAtOnceAndLeftInPlace) {
    const std::string pipe = kandrel::test::MakeTempDir() + "/users.id";
    ASSERT_TRUE(kandrel::test::MakePipeAt(pipe));
    const kandrel::test::PipeRelease release({pipe});
    for (const std::string& path : {pipe, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        std::string out = "before";
        int error = 0;
        EXPECT_EQ(platform::ReadFileUpTo(path, 100, out, &error), ReadOutcome::Unreadable);
        EXPECT_EQ(error, platform::kNotARegularFile);
        EXPECT_EQ(out, "before");
        platform::NativeFile file;
        EXPECT_FALSE(
            file.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting, false));
    }
    // Nobody reads the pipe: a writer is refused rather than held.
    platform::NativeFile writer;
    EXPECT_FALSE(writer.Open(pipe, platform::FileAccess::Write, platform::FileCreation::OpenExisting, false));
    EXPECT_FALSE(platform::IsWriteLocked(pipe));
    EXPECT_FALSE(release.released()) << "an open waited on the pipe";
    EXPECT_TRUE(kandrel::test::IsPipe(pipe));
    // A device still takes what is written to it.
    platform::NativeFile sink;
    ASSERT_TRUE(
        sink.Open("/dev/null", platform::FileAccess::Write, platform::FileCreation::OpenExisting, false));
    EXPECT_EQ(sink.Write("x", 1), 1);
}

}  // namespace
