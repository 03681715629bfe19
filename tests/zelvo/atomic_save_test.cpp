/*
 * Tests saving a file as a whole and loading it back, on real files in a new temporary folder for
 * each test. WriteRecord supplies the shared content, a number, a string and a Point, and readers
 * have to take them in that order. Failures are brought about by setting the stream's fail state,
 * cutting bytes off a saved file, or naming a path that is missing or is a folder. Whether such a
 * failure arrives as an exception or as a result depends on the stream's exception mask.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

#include "stream_fixtures.h"
#include "support/test_env.h"
#include "zelvo/atomic_save.h"
#include "zelvo/failure.h"
#include "zelvo/path.h"

namespace {

using namespace tests_stream;

zelvo::Factory<Point, 3> point_factory;

void WriteRecord(zelvo::io::OStream& out) {
    out.write_int32(7);
    out.write_string("seven");
    const Point point(1, 2);
    out.write_object(&point);
}

TEST(AtomicSave, WritesWhatAFileStreamWritesAndReadsBack) {
    const std::string dir = kandrel::test::MakeTempDir();
    {
        zelvo::io::OFStream out(dir + "/plain");
        WriteRecord(out);
        // Closed, and the stream gone with the scope, before the bytes are compared, so that
        // nothing is left in a buffer.
        out.close();
    }
    ASSERT_TRUE(zelvo::io::save_atomically(dir + "/whole", WriteRecord));
    const std::string bytes = kandrel::test::ReadFileBytes(dir + "/whole");
    EXPECT_EQ(bytes, kandrel::test::ReadFileBytes(dir + "/plain"));

    zelvo::io::IFStream in(dir + "/whole");
    int32_t number = 0;
    std::string text;
    in.read_int32(number);
    in.read_string(text);
    std::unique_ptr<Point> point = in.read_unique<Point>();
    EXPECT_EQ(number, 7);
    EXPECT_EQ(text, "seven");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->y, 2);
}

TEST(AtomicSave, LoadWholeReadsWhatWasSavedAndRefusesWhatIsNotThere) {
    const std::string dir = kandrel::test::MakeTempDir();
    ASSERT_TRUE(zelvo::io::save_atomically(dir + "/whole", WriteRecord));
    int32_t number = 0;
    std::string text;
    // This reader leaves the Point unread and the load still succeeds: bytes left over are not a
    // failure.
    EXPECT_TRUE(zelvo::io::load_whole(dir + "/whole", [&](zelvo::io::IStream& in) {
        in.read_int32(number);
        in.read_string(text);
    }));
    EXPECT_EQ(number, 7);
    EXPECT_EQ(text, "seven");
    auto read_all = [](zelvo::io::IStream& in) {
        int32_t n = 0;
        std::string t;
        in.read_int32(n);
        in.read_string(t);
        EXPECT_NE(in.read_unique<Point>(), nullptr);
    };
    EXPECT_FALSE(zelvo::io::load_whole(dir + "/none", read_all));
    // A cut file fails as the stream's exception; without a mask, as false.
    const std::string bytes = kandrel::test::ReadFileBytes(dir + "/whole");
    // The cut takes the last two bytes, the end of what was written last, so the load fails only
    // once the reader is well into the record.
    kandrel::test::WriteFileBytes(dir + "/cut", bytes.substr(0, bytes.size() - 2));
    EXPECT_THROW(zelvo::io::load_whole(dir + "/cut", read_all), zelvo::io::Failure);
    EXPECT_FALSE(zelvo::io::load_whole(dir + "/cut", [](zelvo::io::IStream& in) {
        // With the mask at 0 a failed read only marks the stream, and load_whole turns that state
        // into false.
        in.set_exceptions(0);
        int32_t n = 0;
        std::string t;
        in.read_int32(n);
        in.read_string(t);
        in.read_unique<Point>();
    }));
}

TEST(AtomicSave, AFailingWriterLeavesTheOldFile) {
    const std::string dir = kandrel::test::MakeTempDir();
    const std::string path = dir + "/file";
    kandrel::test::WriteFileBytes(path, "old");
    // A stream that throws on failure stops before the file is touched; one that does not
    // answers false.
    auto failing = [](zelvo::io::OStream& out) {
        // One good write comes first, so the failure strikes when part of the content has already
        // been produced.
        out.write_int32(1);
        out.set_state(zelvo::io::state_fail);
    };
    EXPECT_THROW(zelvo::io::save_atomically(path, failing), zelvo::io::Failure);
    EXPECT_FALSE(zelvo::io::save_atomically(path, [&](zelvo::io::OStream& out) {
        // The mask must be cleared before failing() sets the state, or the call would throw as in
        // the case above.
        out.set_exceptions(0);
        failing(out);
    }));
    EXPECT_EQ(kandrel::test::ReadFileBytes(path), "old");
    // A missing folder is a failure too, not a crash.
    EXPECT_FALSE(zelvo::io::save_atomically(dir + "/none/file", WriteRecord));
}

// Only what was read can be called damaged: a file that could not be opened may be whole.
TEST(AtomicSave, ABoundedLoadTellsWhatItFound) {
    using zelvo::io::LoadResult;
    const std::string dir = kandrel::test::MakeTempDir();
    ASSERT_TRUE(zelvo::io::save_atomically(dir + "/whole", WriteRecord));
    const std::string bytes = kandrel::test::ReadFileBytes(dir + "/whole");
    kandrel::test::WriteFileBytes(dir + "/cut", bytes.substr(0, bytes.size() - 2));
    // The exact size is the smallest bound that loads: the limit is inclusive, so size passes and
    // size - 1 is too large.
    const auto size = static_cast<int64_t>(bytes.size());
    int32_t number = 0;
    auto read = [&number](zelvo::io::IStream& in) {
        in.set_exceptions(0);
        std::string t;
        in.read_int32(number);
        in.read_string(t);
        in.read_unique<Point>();
    };
    int error = 0;
    EXPECT_EQ(zelvo::io::load_whole(dir + "/whole", size, read), LoadResult::kLoaded);
    EXPECT_EQ(number, 7);
    // Set back to 0, as the load before left 7 there; otherwise the check below could not tell
    // whether the reader ran.
    number = 0;
    EXPECT_EQ(zelvo::io::load_whole(dir + "/whole", size - 1, read), LoadResult::kTooLarge);
    EXPECT_EQ(number, 0) << "nothing of a file above the bound reaches the reader";
    // The cut file is two bytes below the bound, so it is read, and it is the reader's failed
    // stream that makes it damaged.
    EXPECT_EQ(zelvo::io::load_whole(dir + "/cut", size, read), LoadResult::kDamaged);
    // The error pointer may be left out, as in the calls above; when given, it receives the
    // system's error number for a file that was not opened.
    EXPECT_EQ(zelvo::io::load_whole(dir + "/none", size, read, &error), LoadResult::kMissing);
    EXPECT_EQ(error, ENOENT);
    // A folder exists but cannot be read as a file, so it is told apart from a missing one.
    EXPECT_EQ(zelvo::io::load_whole(dir, size, read, &error), LoadResult::kUnopened);
    EXPECT_EQ(error, EISDIR);
}

}  // namespace
