/*
 * Drives a file-backed stream buffer through the standard stream classes, as ordinary callers
 * would. Characters pass through its buffer, and in text mode line ends are translated between a
 * line feed in memory and CR LF on disk. Most tests compare the result with raw bytes written or
 * read outside the buffer. Writers are closed or destroyed before the file is inspected, because
 * pending characters may not have reached it earlier.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

#include "platform/system/file.h"
#include "support/test_env.h"
#include "zelvo/file_buf.h"

namespace {

using kandrel::test::MakeTempDir;
using kandrel::test::ReadFileBytes;
using kandrel::test::WriteFileBytes;
using zelvo::io::FileBuf;

// Plain int copies of the open flags, to be joined with |. A mode without kBin is text mode.
constexpr int kIn = zelvo::open_in;
constexpr int kOut = zelvo::open_out;
constexpr int kBin = zelvo::open_binary;
constexpr int kTrunc = zelvo::open_trunc;

TEST(FileBuf, TextStreamsWriteCrLfAndReadLines) {
    const std::string path = MakeTempDir("fb") + "/t.txt";
    {
        // The block ends the writer's life before the file is read back. The stream does not own
        // the buffer, so the buffer is declared first and destroyed last.
        FileBuf buf;
        // As with std::filebuf, success returns the buffer itself and failure returns null.
        ASSERT_EQ(buf.open(path, kOut | kTrunc), &buf);
        EXPECT_TRUE(buf.is_open());
        EXPECT_EQ(buf.name(), path);
        std::ostream out(&buf);
        out << "first line\n" << 42 << "\nlast";
    }
    EXPECT_EQ(ReadFileBytes(path), "first line\r\n42\r\nlast");
    FileBuf buf;
    ASSERT_TRUE(buf.open(path, kIn));
    std::istream in(&buf);
    std::string a, b, c;
    std::getline(in, a);
    std::getline(in, b);
    // The last line has no line break, so getline stops at the end of the file. It still delivers
    // the text, and sets eof.
    std::getline(in, c);
    EXPECT_EQ(a, "first line");
    EXPECT_EQ(b, "42");
    EXPECT_EQ(c, "last");
    EXPECT_TRUE(in.eof());
}

TEST(FileBuf, BinaryPatchesAnEarlierPlaceholder) {
    const std::string path = MakeTempDir("fb") + "/b.bin";
    FileBuf buf;
    ASSERT_TRUE(buf.open(path, kOut | kTrunc | kBin));
    std::ostream out(&buf);
    out.write("HEAD", 4);
    // The position counts characters still waiting in the buffer, so it is 4 whether or not they
    // have reached the file.
    const auto placeholder = out.tellp();
    EXPECT_EQ(placeholder, 4);
    out.write("\xff\xff\xff\xff", 4);
    out.write("body\n", 5);
    const auto end = out.tellp();
    EXPECT_EQ(end, 13);
    out.seekp(placeholder);
    out.write("\x05\x00\x00\x00", 4);
    // After the patch the position is 8. Without this seek the "!" would overwrite the "b" of
    // "body".
    out.seekp(end);
    out.write("!", 1);
    ASSERT_EQ(buf.close(), &buf);
    // The length is explicit because the text contains zero bytes. The literal is split because
    // "b" is a hex digit and would otherwise join the escape before it.
    EXPECT_EQ(ReadFileBytes(path), std::string("HEAD\x05\x00\x00\x00"
                                               "body\n!",
                                               14));
    // Closing a buffer that is already closed reports failure with null.
    EXPECT_EQ(buf.close(), nullptr);
}

TEST(FileBuf, SwitchesBetweenReadingAndWriting) {
    const std::string path = MakeTempDir("fb") + "/rw.bin";
    WriteFileBytes(path, "abcdefgh");
    FileBuf buf;
    ASSERT_TRUE(buf.open(path, kIn | kOut | kBin));
    std::iostream io(&buf);
    char two[2];
    io.read(two, 2);
    EXPECT_EQ(std::string(two, 2), "ab");
    // The told position is that of the next character to be read, however far the buffer has read
    // ahead.
    EXPECT_EQ(io.tellg(), 2);
    // The seek changes no position, but standard file streams require one between reading and
    // writing.
    io.seekp(io.tellg());
    io.write("XY", 2);
    // Seeking back must also bring out the two characters just written, so that the read sees "XY"
    // in place of "cd".
    io.seekg(0);
    std::string all(8, '\0');
    io.read(all.data(), 8);
    EXPECT_EQ(all, "abXYefgh");
    // Putback within the buffer.
    io.seekg(3);
    EXPECT_EQ(io.get(), 'Y');
    io.unget();
    EXPECT_EQ(io.get(), 'Y');
    // After the second "Y" the position is 4, which leaves "efgh".
    EXPECT_EQ(buf.in_avail(), 4);
}

TEST(FileBuf, TextModeRefusesRelativeSeeksButKeepsToldPositions) {
    const std::string path = MakeTempDir("fb") + "/tx.txt";
    WriteFileBytes(path, "one\r\ntwo\r\nthree\r\n");
    FileBuf buf;
    ASSERT_TRUE(buf.open(path, kIn));
    std::istream in(&buf);
    std::string line;
    std::getline(in, line);
    const auto after_first = in.tellg();
    // Told positions are byte offsets in the file: "one" with its CR LF takes five bytes, though
    // only four characters were read.
    EXPECT_EQ(after_first, 5);
    std::getline(in, line);
    EXPECT_EQ(line, "two");
    // In text mode characters and bytes differ in number, so moving by two has no clear meaning
    // and is refused.
    in.seekg(2, std::ios_base::cur);
    EXPECT_TRUE(in.fail());
    // A failed stream ignores seeks and reads until its state is cleared.
    in.clear();
    in.seekg(after_first);
    std::getline(in, line);
    EXPECT_EQ(line, "two");
}

TEST(FileBuf, OneCharacterBufferStillWorks) {
    const std::string path = MakeTempDir("fb") + "/one.bin";
    {
        FileBuf buf;
        ASSERT_TRUE(buf.open(path, kOut | kTrunc | kBin));
        // A null buffer of size zero asks for no buffering. It is accepted after opening here, and
        // before opening for the reader below.
        ASSERT_NE(buf.pubsetbuf(nullptr, 0), nullptr);
        std::ostream out(&buf);
        out << "tiny";
    }
    EXPECT_EQ(ReadFileBytes(path), "tiny");
    FileBuf buf;
    ASSERT_NE(buf.pubsetbuf(nullptr, 0), nullptr);
    ASSERT_TRUE(buf.open(path, kIn | kBin));
    std::istream in(&buf);
    std::string word;
    in >> word;
    EXPECT_EQ(word, "tiny");
}

TEST(FileBuf, AFailedWriteStopsEverythingUntilClosed) {
    const std::string path = MakeTempDir("fb") + "/ro.bin";
    WriteFileBytes(path, "data");
    FileBuf buf;
    ASSERT_TRUE(buf.open(path, kIn | kBin));  // read-only handle
    std::iostream io(&buf);
    io << "x" << std::flush;
    EXPECT_TRUE(io.bad());
    // This resets only the stream's state. The buffer remembers its own failure, so the next read
    // gives end of file although "data" is still there.
    io.clear();
    EXPECT_EQ(io.get(), std::char_traits<char>::eof());
    ASSERT_NE(buf.error_info(), nullptr);
    // Closing succeeds and ends the failed state, after which the same buffer can be opened and
    // read again.
    EXPECT_EQ(buf.close(), &buf);
    ASSERT_TRUE(buf.open(path, kIn | kBin));
    std::istream again(&buf);
    EXPECT_EQ(again.get(), 'd');
}

TEST(FileBuf, WrapsAHandleForReading) {
    const std::string path = MakeTempDir("fb") + "/h.txt";
    WriteFileBytes(path, "a\r\nb");
    platform::NativeFile handle;
    ASSERT_TRUE(handle.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting, false));
    {
        FileBuf buf(&handle, kIn);
        EXPECT_TRUE(buf.is_open());
        EXPECT_TRUE(buf.name().empty());
        std::istream in(&buf);
        // The extra parentheses around the first argument keep the line from being parsed as a
        // function declaration.
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(all, "a\nb");
    }
    // A wrapped handle still belongs to the caller, so destroying the buffer leaves it open.
    EXPECT_TRUE(handle.IsOpen());
    FileBuf closed;
    EXPECT_FALSE(closed.is_open());
    // Through a reference to the polymorphic base, typeid gives the real class of the object.
    std::streambuf& plain = closed;
    EXPECT_STREQ(zelvo::runtime_class_name(typeid(plain)), "class zelvo::io::FileBuf");
    EXPECT_EQ(closed.open(path + ".missing", kIn), nullptr);
}

}  // namespace

namespace {

// Nothing is left to read at the end of the file or beyond it, and before reading starts the
// rest of the file is.
TEST(FileBuf, AvailableBytesNeverGoBelowZero) {
    const std::string path = MakeTempDir("fb") + "/avail.bin";
    WriteFileBytes(path, "abcd");
    FileBuf buf;
    ASSERT_TRUE(buf.open(path, kIn | kBin));
    EXPECT_EQ(buf.in_avail(), 4);
    // The positions lie inside the file, at its end and past it. A plain subtraction would give -6
    // for position 10.
    for (int at : {1, 4, 10}) {
        ASSERT_EQ(buf.pubseekpos(at), at);
        EXPECT_EQ(buf.in_avail(), std::max(0, 4 - at)) << at;
    }
}

}  // namespace
