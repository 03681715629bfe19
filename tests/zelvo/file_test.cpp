/*
 * Covers unbuffered file access, the path and folder helpers, and a stopwatch. Files are opened
 * with a combination of flags that decides access, starting position and line-end translation, and
 * failures come back as results and log entries, not as exceptions. The tests work in temporary
 * folders and check the outcome independently, by raw bytes or std::filesystem. Where a test
 * changes process-wide state, such as the current folder or the clock source, it puts that back
 * itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/system/clock.h"
#include "platform/system/file.h"
#include "platform/system/folders.h"
#include "support/test_env.h"
#include "zelvo/file.h"
#include "zelvo/path.h"
#include "zelvo/stopwatch.h"
#include "zelvo_env.h"

namespace {

using kandrel::test::MakeTempDir;
using kandrel::test::ReadFileBytes;
using kandrel::test::WriteFileBytes;
using zelvo::File;
namespace fs = std::filesystem;

// Plain int copies, because the flags are combined and compared with mode(), which reports 0 for a
// closed file.
constexpr int kModeIn = zelvo::open_in;
constexpr int kModeOut = zelvo::open_out;
constexpr int kModeBin = zelvo::open_binary;

// Reads until a call delivers nothing. A count below the chunk size does not mean the end, since
// text mode can drop characters from what it read.
std::string read_all(File& f, size_t chunk = 100) {
    std::string out;
    std::string buf(chunk, '\0');
    for (size_t n; (n = f.read(buf.data(), chunk)) > 0;) out.append(buf.data(), n);
    return out;
}

TEST(File, TextModeWritesCrLfAndReadsItBack) {
    const std::string path = MakeTempDir("f") + "/t.txt";
    {
        File f;
        ASSERT_TRUE(f.open(path, kModeOut));
        // The result counts the characters passed in, not the four bytes that reach the file.
        EXPECT_EQ(f.write_text("a\nb", 3), 3u);
    }
    EXPECT_EQ(ReadFileBytes(path), "a\r\nb");
    File f;
    ASSERT_TRUE(f.open(path, kModeIn));
    EXPECT_EQ(read_all(f), "a\nb");
    File bin;
    ASSERT_TRUE(bin.open(path, kModeIn | kModeBin));
    EXPECT_EQ(read_all(bin), "a\r\nb");
    EXPECT_EQ(bin.text_length("a\nb", "a\nb" + 3), 3);
    EXPECT_EQ(f.text_length("a\nb", "a\nb" + 3), 4);
}

TEST(File, TextReadDecidesATrailingCrByTheNextCharacter) {
    const std::string path = MakeTempDir("f") + "/cr.txt";
    WriteFileBytes(path, "ab\r\ncd\rx\r");
    File f;
    ASSERT_TRUE(f.open(path, kModeIn));
    char buf[16];
    // The three bytes read are "ab" and a CR. The character after the CR is a line feed, so the CR
    // is dropped as half of a line end and two characters remain.
    ASSERT_EQ(f.read(buf, 3), 2u);
    EXPECT_EQ(std::string(buf, 2), "ab");
    EXPECT_EQ(f.seek(0, zelvo::seek_current), 3);  // before the line feed
    // From offset 3 six bytes are left. Neither CR among them is followed by a line feed, so all
    // six come through unchanged.
    ASSERT_EQ(f.read(buf, 16), 6u);
    EXPECT_EQ(std::string(buf, 6), "\ncd\rx\r");  // a lone CR and a CR at the end stay
}

TEST(File, CtrlZEndsTheText) {
    const std::string path = MakeTempDir("f") + "/z.txt";
    // The literal is split because "c" and "d" are hex digits and would otherwise be read as part
    // of the escape.
    WriteFileBytes(path,
                   "ab\x1a"
                   "cd");
    File f;
    ASSERT_TRUE(f.open(path, kModeIn));
    EXPECT_EQ(read_all(f), "ab");
    // The position stays on the mark and does not pass it, so a further read would meet it again.
    EXPECT_EQ(f.seek(0, zelvo::seek_current), 2);
    File bin;
    ASSERT_TRUE(bin.open(path, kModeIn | kModeBin));
    EXPECT_EQ(read_all(bin),
              "ab\x1a"
              "cd");
}

TEST(File, OpenModes) {
    const std::string dir = MakeTempDir("modes");
    const std::string path = dir + "/m.bin";
    WriteFileBytes(path, "12345");
    {
        File f;
        // In append mode the seek to the start has no effect on the write, which lands behind
        // "12345" and makes the size 7.
        ASSERT_TRUE(f.open(path, kModeOut | zelvo::open_app | kModeBin));
        f.seek(0, zelvo::seek_begin);
        f.write("67", 2);  // appending ignores the position
        EXPECT_EQ(f.size(), 7);
        EXPECT_FALSE(f.open(path, kModeIn)) << "an open file refuses to open again";
    }
    EXPECT_EQ(ReadFileBytes(path), "1234567");
    {
        File f;
        // This mode only starts at the end. Unlike appending, later seeks count, so "x" replaces
        // the character at offset 1.
        ASSERT_TRUE(f.open(path, kModeIn | kModeOut | kModeBin | zelvo::open_ate));
        EXPECT_EQ(f.seek(0, zelvo::seek_current), 7);
        f.seek(1, zelvo::seek_begin);
        f.write("x", 1);
    }
    EXPECT_EQ(ReadFileBytes(path), "1x34567");
    {
        File f;
        ASSERT_TRUE(f.open(path, kModeIn | kModeOut | zelvo::open_trunc | kModeBin));
        EXPECT_EQ(f.size(), 0);
    }
    {
        File f;
        // Reading and writing together creates a file that does not exist yet.
        ASSERT_TRUE(f.open(dir + "/new.bin", kModeIn | kModeOut | kModeBin));
        EXPECT_EQ(f.mode(), kModeIn | kModeOut | kModeBin);
        EXPECT_TRUE(f.close());
        EXPECT_EQ(f.mode(), 0);
        // The second close has nothing to close and reports that.
        EXPECT_FALSE(f.close());
    }
    // Modes outside the table fail without touching the file system.
    for (int mode : {int{zelvo::open_app}, kModeIn | zelvo::open_app, int{zelvo::open_trunc},
                     kModeIn | zelvo::open_trunc, 0}) {
        // A fresh File for each mode, so that one accepted by mistake could not make the next fail
        // merely for being already open.
        File f;
        EXPECT_FALSE(f.open(dir + "/refused.bin", mode)) << mode;
        EXPECT_EQ(f.mode(), 0);
    }
    EXPECT_FALSE(fs::exists(dir + "/refused.bin"));
}

TEST(File, SeekDirections) {
    const std::string path = MakeTempDir("seek") + "/s.bin";
    WriteFileBytes(path, "0123456789");
    File f;
    ASSERT_TRUE(f.open(path, kModeIn | kModeBin));
    EXPECT_EQ(f.seek(4, zelvo::seek_begin), 4);
    // A target before the start fails and leaves the position alone. That is why the next step of
    // 2 arrives at 6, counted from the earlier 4.
    EXPECT_EQ(f.seek(-1, zelvo::seek_begin), -1);
    EXPECT_EQ(f.seek(2, zelvo::seek_current), 6);
    EXPECT_EQ(f.seek(-3, zelvo::seek_end), 7);
    // Eleven back from the end of ten bytes would be offset -1, so it is refused as well.
    EXPECT_EQ(f.seek(-11, zelvo::seek_end), -1);
    // 3 is none of the known directions and fails like an impossible target.
    EXPECT_EQ(f.seek(0, 3), -1);
    EXPECT_EQ(f.size(), 10);
}

TEST(File, FailuresAreLoggedOnTheIoChannels) {
    const std::string dir = MakeTempDir("fail");
    const std::string before = kandrel::test::DefaultLogText();
    File reader;
    // A file missing for reading is logged as a warning, while one that cannot be opened for
    // writing is logged as an error.
    EXPECT_FALSE(reader.open(dir + "/missing.txt", kModeIn));
    File writer;
    EXPECT_FALSE(writer.open(dir + "/no/such/dir/x.txt", kModeOut));
    const std::string log = kandrel::test::DefaultLogText().substr(before.size());
    EXPECT_NE(
        log.find("[zelvo.io] warning: '" + dir + "/missing.txt' open failed: No such file or directory\r\n"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("[zelvo.io] error: '" + dir + "/no/such/dir/x.txt' open failed: "), std::string::npos)
        << log;
    ASSERT_NE(reader.error_info(), nullptr);
    // The description kept by the File is the bare system text; the path appears only in the log
    // entry.
    EXPECT_EQ(reader.error_info()->text(), "No such file or directory");

    // A read-only handle refuses writes; the failure is reported, not thrown.
    WriteFileBytes(dir + "/ro.txt", "x");
    File ro;
    ASSERT_TRUE(ro.open(dir + "/ro.txt", kModeIn | kModeBin));
    EXPECT_EQ(ro.write("abc", 3), 0u);
    EXPECT_NE(kandrel::test::DefaultLogText().find("[zelvo.io] error: writing failed: "), std::string::npos);
    // Calls on a File that was not opened give false or zero, even with a null buffer.
    File closed;
    EXPECT_FALSE(closed.flush());
    EXPECT_EQ(closed.write("a", 1), 0u);
    EXPECT_EQ(closed.read(nullptr, 0), 0u);
}

TEST(File, WrapsAnOutsideHandleWithoutClosingIt) {
    const std::string path = MakeTempDir("wrap") + "/w.txt";
    WriteFileBytes(path, "hello");
    platform::NativeFile handle;
    ASSERT_TRUE(handle.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting, false));
    {
        File f;
        // A null handle is refused, and the same File can still be attached to a real one
        // afterwards.
        EXPECT_FALSE(f.attach(nullptr, kModeIn));
        ASSERT_TRUE(f.attach(&handle, kModeIn | kModeBin));
        EXPECT_EQ(read_all(f), "hello");
        // Close reports success because it ends the attachment. The handle itself belongs to the
        // caller and stays open.
        EXPECT_TRUE(f.close());
    }
    EXPECT_TRUE(handle.IsOpen());
}

// Both kinds of slash separate folders, and the last dot of the file name starts the extension, so
// "kandrel.log.ini" gives the base "kandrel.log". A dot in a folder name does not count. The
// separator before the name belongs to neither part, which leaves "/root.txt" with an empty
// directory.
TEST(Paths, SplitPath) {
    struct Case {
        const char* path;
        const char* dir;
        const char* base;
        const char* ext;
    } cases[] = {
        {"/usr/bin/game.exe", "/usr/bin", "game", ".exe"},
        {"C:\\Games\\Kandrel\\kandrel.log.ini", "C:\\Games\\Kandrel", "kandrel.log", ".ini"},
        {"plain", "", "plain", ""},
        {"dir.d/noext", "dir.d", "noext", ""},
        {"mixed\\sep/x.y", "mixed\\sep", "x", ".y"},
        {"/root.txt", "", "root", ".txt"},
    };
    for (const Case& c : cases) {
        const zelvo::SplitPath s = zelvo::split_path(c.path);
        EXPECT_EQ(s.directory, c.dir) << c.path;
        EXPECT_EQ(s.base, c.base) << c.path;
        EXPECT_EQ(s.extension, c.ext) << c.path;
    }
}

TEST(Paths, PathBufferGrowsPastTheOldLimit) {
    zelvo::PathBuffer p("/base");
    p.append(300, 'x').append("/file").append(zelvo::PathBuffer(".txt"));
    EXPECT_EQ(p.size(), 5u + 300u + 5u + 4u);
    // "/base" fills offsets 0 to 4 and the 300 letters fill 5 to 304, so the slash of "/file"
    // stands at 305.
    EXPECT_EQ(p.find_last_of("\\/"), 305u);
    // The arguments are a start and an end, with the end excluded: exactly the 300 letters go.
    p.erase(5, 305);
    EXPECT_EQ(p.str(), "/base/file.txt");
    // A range wholly behind the end of the 14 characters changes nothing.
    p.erase(100, 200);
    EXPECT_EQ(p.str(), "/base/file.txt");
}

TEST(Paths, MakeDirectoriesCreatesTheFoldersNotTheFile) {
    const std::string root = MakeTempDir("mk");
    // An absolute path stays absolute.
    ASSERT_TRUE(zelvo::make_directories(root + "/a/b/c.txt"));
    EXPECT_TRUE(fs::is_directory(root + "/a/b"));
    EXPECT_FALSE(fs::exists(root + "/a/b/c.txt"));

    // Relative paths start at the process's current folder, so the test moves there and back again
    // before checking the results. Other tests share that folder.
    const std::string cwd = platform::CurrentFolder();
    ASSERT_TRUE(platform::SetCurrentFolder(root));
    // Backslashes, slashes and doubled separators are accepted in one path; the last part is taken
    // as the file name.
    const bool relative = zelvo::make_directories("r1\\r2//r3/f.txt");
    platform::SetCurrentFolder(cwd);
    EXPECT_TRUE(relative);
    EXPECT_TRUE(fs::is_directory(root + "/r1/r2/r3"));

    // ".." is followed while building, so the new folder appears beside "a" and not inside it.
    EXPECT_TRUE(zelvo::make_directories(root + "/a/../up/x"));
    EXPECT_TRUE(fs::is_directory(root + "/up"));
    // Without a folder part there is nothing to create, which counts as success.
    EXPECT_TRUE(zelvo::make_directories("nofolder.txt"));

    // A file in the way ends the work.
    WriteFileBytes(root + "/blocker", "");
    EXPECT_FALSE(zelvo::make_directories(root + "/blocker/sub/f.txt"));
    // A long path is built whole.
    std::string deep = root;
    // The forty parts add 430 characters: ten of 10 and thirty of 11.
    for (int i = 0; i < 40; ++i) deep += "/segment_" + std::to_string(i);
    ASSERT_GT(deep.size(), 300u);
    EXPECT_TRUE(zelvo::make_directories(deep + "/f"));
    EXPECT_TRUE(fs::is_directory(deep));
}

TEST(Paths, DeleteDirectoryTreeRemovesEverythingButFollowsNoLink) {
    const std::string root = MakeTempDir("del");
    const std::string outside = MakeTempDir("outside");
    WriteFileBytes(outside + "/keep.txt", "keep");
    const std::string tree = root + "/tree";
    fs::create_directories(tree + "/sub/deeper");
    WriteFileBytes(tree + "/sub/deeper/ro.txt", "r");
    // A read-only file must not stop the deletion of the tree.
    platform::SetReadOnly(tree + "/sub/deeper/ro.txt", true);
    WriteFileBytes(tree + "/top.txt", "t");
    // One link leads to a folder and one to a file outside the tree. The links have to go, while
    // what they point to has to stay.
    fs::create_directory_symlink(outside, tree + "/sub/link_dir");
    fs::create_symlink(outside + "/keep.txt", tree + "/link_file");

    // A trailing slash on the tree's name is accepted.
    EXPECT_TRUE(zelvo::delete_directory_tree(tree + "/"));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_EQ(ReadFileBytes(outside + "/keep.txt"), "keep");
    EXPECT_FALSE(zelvo::delete_directory_tree(root + "/missing"));

    // A link given as the tree itself is not followed either.
    fs::create_directory_symlink(outside, root + "/alias");
    EXPECT_FALSE(zelvo::delete_directory_tree(root + "/alias"));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
}

TEST(Paths, ExistsAndDelete) {
    const std::string dir = MakeTempDir("ex");
    WriteFileBytes(dir + "/a", "");
    EXPECT_TRUE(zelvo::file_exists(dir + "/a"));
    // Despite its name, the check is also true for a folder.
    EXPECT_TRUE(zelvo::file_exists(dir));
    EXPECT_TRUE(zelvo::delete_file(dir + "/a"));
    EXPECT_FALSE(zelvo::file_exists(dir + "/a"));
    EXPECT_FALSE(zelvo::delete_file(dir + "/a"));
    // The path ends with its separator, so callers can append a file name directly.
    EXPECT_EQ(zelvo::get_temp_path().back(), '/');
    EXPECT_EQ(zelvo::get_module_path(), kandrel::test::ZelvoProgramPath());
}

TEST(Stopwatch, CountsUntilStopped) {
    // Time moves only through AdvanceMs, which makes the expected values exact. The clock is
    // installed before the watch is built, because the watch starts counting on construction.
    platform::VirtualClock clock;
    platform::SetClockSource(&clock);
    zelvo::Stopwatch watch;
    clock.AdvanceMs(5);
    EXPECT_EQ(watch.elapsed(), 5 * zelvo::Stopwatch::ticks_per_second() / 1000);
    watch.stop();
    clock.AdvanceMs(20);
    // The 20 ms after the stop are not counted.
    EXPECT_EQ(watch.elapsed(), 5 * zelvo::Stopwatch::ticks_per_second() / 1000);
    EXPECT_TRUE(watch.stopped());
    watch.start();
    clock.AdvanceMs(1);
    // Starting again begins from zero: one millisecond is shown, not the five from before plus
    // one.
    EXPECT_DOUBLE_EQ(watch.seconds(), 0.001);
    // The clock is a local object, so it must be uninstalled before it goes out of scope.
    platform::SetClockSource(nullptr);
}

}  // namespace
