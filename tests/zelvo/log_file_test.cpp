/*
 * Checks the log from single entries up to the choice of the file they land in. An entry begins
 * under the buffer's lock with a channel and a severity, its text is streamed into the buffer, and
 * a flush sends it with its prefix to the file and, for errors and warnings, to an attached
 * debugger. The later tests cover how the file is opened: keeping the previous log, numbering
 * around a file in use, and falling back to other folders. Most entry tests use a log of their
 * own, but the default log, the program's path and the environment are shared by the whole process
 * and must be restored or left quiet.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/file.h"
#include "support/test_env.h"
#include "zelvo/log.h"
#include "zelvo/path.h"
#include "zelvo_env.h"

namespace {

using kandrel::test::MakeTempDir;
using kandrel::test::ReadFileBytes;
using kandrel::test::WriteFileBytes;
using zelvo::log_error;
using zelvo::log_info;
using zelvo::log_warning;
namespace fs = std::filesystem;

// A log stream of its own over a file in a fresh folder.
struct PrivateLog {
    // The order of the members matters: the stream is built from the path and the buffer, so both
    // must come before it and outlive it.
    std::string path = MakeTempDir("log") + "/own.log";
    zelvo::LogFileBuf buffer;
    zelvo::LogStream stream{&buffer, path, zelvo::open_out | zelvo::open_trunc};

    // With the debugger marked as absent, entries go to the file alone, even if the tests run
    // under a debugger.
    PrivateLog() { buffer.set_debugger_attached(false); }

    // Writes one entry as a channel would; an entry ending with a line break is flushed, as
    // std::endl does.
    void entry(const char* channel, int severity, const std::string& text) {
        // The lock covers the start of the entry and its text together, so that no other thread
        // can begin an entry in between.
        std::lock_guard<std::recursive_mutex> hold(buffer.lock());
        buffer.begin_entry(channel, severity, 0);
        stream << text;
        if (!text.empty() && text.back() == '\n') stream.flush();
    }
    // Flushes first, so text still waiting in the buffer is included. A log whose file does not
    // exist yet gives an empty string.
    std::string text() {
        stream.flush();
        return fs::exists(path) ? ReadFileBytes(path) : std::string();
    }
};

TEST(LogFileBuf, PrefixesEntriesAndIndentsTheirContinuationLines) {
    PrivateLog log;
    log.entry("zelvo.io", log_error, "first\nsecond\n");
    log.entry("", log_error, "unnamed error\n");
    log.entry("", log_info, "unnamed info\n");
    log.entry(nullptr, log_warning, "no channel\n");
    log.entry("ch", log_warning, "one\n");
    log.entry("ch", log_warning, "two\n");
    // The second line is indented by the length of "[zelvo.io] error: ", which is 18. Information
    // entries carry no severity word. An empty channel name still gets its brackets, while a null
    // one gets none.
    EXPECT_EQ(log.text(), "[zelvo.io] error: first\r\n" + std::string(18, ' ') +
                              "second\r\n"
                              "[] error: unnamed error\r\n"
                              "[] unnamed info\r\n"
                              "warning: no channel\r\n"
                              "[ch] warning: one\r\n"
                              "[ch] warning: two\r\n");
}

TEST(LogFileBuf, TextWithoutLineEndContinuesAndWaitsForItsOwnPrefix) {
    PrivateLog log;
    {
        std::lock_guard<std::recursive_mutex> hold(log.buffer.lock());
        log.buffer.begin_entry("a", log_info, 0);
        // A flush in the middle of a line does not end it, so the rest follows without a new
        // prefix. The second line is indented by four, the length of "[a] ".
        log.stream << "part one" << std::flush << ", part two\nnext line" << std::flush << " ends\n"
                   << std::flush;
    }
    // Text still waiting when an entry of another channel begins goes out under its own prefix.
    log.entry("a", log_info, "waiting");
    log.entry("b", log_error, "b text\n");
    EXPECT_EQ(log.text(),
              "[a] part one, part two\r\n    next line ends\r\n"
              "[a] waiting"
              "[b] error: b text\r\n");
}

// Waiting text of one channel never takes the prefix of another of the same severity.
TEST(LogFileBuf, ChannelsOfOneSeverityKeepTheirOwnPrefixes) {
    PrivateLog log;
    log.entry("a", log_info, "waiting");
    log.entry("b", log_info, "b text\n");
    log.entry("c", log_info, "c waiting");
    log.entry("d", log_info, "d text\n");
    // No line break is added to waiting text, so the next channel's prefix follows on the same
    // line.
    EXPECT_EQ(log.text(), "[a] waiting[b] b text\r\n[c] c waiting[d] d text\r\n");
}

TEST(LogFileBuf, FieldsArePaddedOnTheRight) {
    PrivateLog log;
    // An empty entry only sets the prefix; the text streamed afterwards still belongs to it.
    log.entry("w", log_info, "");
    // Standard streams pad on the left by default. Here "ab" in a width of 6 is followed by four
    // spaces, and 7 in a width of 4 by three.
    log.stream << std::setw(6) << "ab" << std::setw(4) << 7 << "|\n";
    EXPECT_EQ(log.text(), "[w] ab    7   |\r\n");
}

// A file that cannot be opened anywhere: an entry the debugger shows still counts as written, one
// that reaches nothing fails the stream.
TEST(LogFileBuf, AnEntryOnlyTheDebuggerSeesIsWritten) {
    // A name of more than 300 characters exceeds what common file systems allow, so trying another
    // folder does not help either.
    const std::string unopenable = MakeTempDir("long") + "/" + std::string(300, 'x') + ".log";
    for (int severity : {log_error, log_info}) {
        zelvo::LogFileBuf buffer;
        buffer.set_debugger_attached(true);
        zelvo::LogStream stream(&buffer, unopenable, zelvo::open_out | zelvo::open_trunc);
        // The text for the debugger appears on standard error here, where it can be captured.
        testing::internal::CaptureStderr();
        {
            std::lock_guard<std::recursive_mutex> hold(buffer.lock());
            buffer.begin_entry("d", severity, 0);
            stream << "lost\n" << std::flush;
        }
        const std::string debugger = testing::internal::GetCapturedStderr();
        // The error reached the debugger and counts as written. Information is not shown there, so
        // it reached nothing and the stream fails.
        EXPECT_EQ(stream.good(), severity == log_error) << severity;
        EXPECT_EQ(debugger, severity == log_error ? "[d] error: lost\n" : "") << severity;
    }
}

TEST(LogFileBuf, LongEntriesSpanSeveralAreas) {
    PrivateLog log;
    // Ten thousand characters per line force the entry through several fillings of the buffer. The
    // prefix must still appear once only, and the second line keeps its indentation of six.
    const std::string line(10000, 'z');
    log.entry("big", log_info, line + "\n" + line + "\n");
    EXPECT_EQ(log.text(), "[big] " + line + "\r\n      " + line + "\r\n");
}

TEST(LogFileBuf, WithoutAFileNameEverythingIsDiscarded) {
    zelvo::LogFileBuf buffer;
    zelvo::LogStream stream(&buffer);
    stream << "nothing" << std::endl;
    EXPECT_TRUE(buffer.file_name().empty());
    EXPECT_TRUE(buffer.opened_path().empty());
}

TEST(LogFileBuf, DebuggerGetsErrorsAndWarningsOnly) {
    PrivateLog log;
    // Overrides the setting made by PrivateLog, so that both destinations receive text.
    log.buffer.set_debugger_attached(true);
    testing::internal::CaptureStderr();
    log.entry("d", log_info, "info line\n");
    log.entry("d", log_error, "error line\n");
    log.entry("d", log_warning, "warning line\n");
    log.stream.flush();
    const std::string debugger = testing::internal::GetCapturedStderr();
    // The debugger gets plain line feeds, while the file gets CR LF for the same entries.
    EXPECT_EQ(debugger, "[d] error: error line\n[d] warning: warning line\n");
    EXPECT_EQ(log.text(), "[d] info line\r\n[d] error: error line\r\n[d] warning: warning line\r\n");
}

TEST(LogChannel, WritesThroughItsStream) {
    PrivateLog log;
    zelvo::LogChannel channel(&log.stream, log_warning, 3);
    EXPECT_EQ(channel.current_stream(), &log.stream);
    // The entry lives only for this statement. It tests false when nothing should be written, and
    // then the text is not even put together.
    if (zelvo::LogEntry e = channel.begin_default_entry()) e << "value " << 42 << std::endl;
    // An entry that belongs to no channel accepts text and discards it, so writing to it without a
    // test does no harm.
    zelvo::LogEntry empty;
    empty << "dropped" << std::endl;
    EXPECT_EQ(log.text(), "[] warning: value 42\r\n");
}

TEST(LogChannel, FactoryWithoutAStreamGivesEmptyEntries) {
    // The stream comes from a function, and one that returns null leaves the channel usable but
    // mute.
    zelvo::LogChannel channel([]() -> zelvo::LogStream* { return nullptr; }, log_error, 0);
    EXPECT_FALSE(channel.begin_entry(0));
}

TEST(LogChannel, LibraryChannelsWriteToTheDefaultLogBesideTheProgram) {
    const std::string before = kandrel::test::DefaultLogText();
    if (zelvo::LogEntry e = zelvo::io_warning_log().begin_default_entry()) e << "marker w" << std::endl;
    if (zelvo::LogEntry e = zelvo::assertion_info_log().begin_default_entry()) e << "marker i" << std::endl;
    EXPECT_EQ(kandrel::test::DefaultLogText().substr(before.size()),
              "[zelvo.io] warning: marker w\r\n[assertion] marker i\r\n");
    // The buffer keeps the name it was given apart from the full path at which the file was
    // finally opened.
    EXPECT_EQ(zelvo::default_log_stream().buffer()->file_name(), "test_zelvo.log");
    EXPECT_EQ(zelvo::default_log_stream().buffer()->opened_path(),
              kandrel::test::ZelvoProgramFolder() + "/test_zelvo.log");
}

// Holds files open for writing, as another running copy would.
struct Holders {
    // The handles stay open until the Holders object is destroyed, so it has to outlive the calls
    // that are meant to find the files in use.
    std::vector<std::unique_ptr<platform::NativeFile>> files;
    // OpenOrCreate keeps existing content, which lets a test check that the held file was not
    // touched. The function returns void because ASSERT_TRUE can be used only in such functions.
    void hold(const std::string& path) {
        auto f = std::make_unique<platform::NativeFile>();
        ASSERT_TRUE(f->Open(path, platform::FileAccess::Write, platform::FileCreation::OpenOrCreate, false));
        files.push_back(std::move(f));
    }
};

TEST(OpenFile, KeepsThePreviousLogAndReplacesAnOlderOne) {
    const std::string dir = MakeTempDir("prev");
    WriteFileBytes(dir + "/game.log", "last run");
    WriteFileBytes(dir + "/game.prev.log", "older run");
    zelvo::File file;
    // The old "game.log" is renamed to "game.prev.log", replacing the older run's text, before a
    // new empty log is opened.
    ASSERT_TRUE(zelvo::open_file(file, dir + "/game.log", zelvo::open_out | zelvo::open_trunc));
    EXPECT_EQ(file.path(), dir + "/game.log");
    EXPECT_EQ(ReadFileBytes(dir + "/game.prev.log"), "last run");
    EXPECT_EQ(ReadFileBytes(dir + "/game.log"), "");
}

TEST(OpenFile, FileHeldByAnotherWriterGetsANumberedName) {
    const std::string dir = MakeTempDir("held");
    WriteFileBytes(dir + "/game.log", "other copy");
    WriteFileBytes(dir + "/game.prev.log", "kept");
    Holders others;
    others.hold(dir + "/game.log");
    zelvo::File first;
    ASSERT_TRUE(zelvo::open_file(first, dir + "/game.log", zelvo::open_out | zelvo::open_trunc));
    EXPECT_EQ(first.path(), dir + "/game_1.log");
    // The running copy's log is neither renamed nor truncated, and the previous log survives.
    EXPECT_EQ(ReadFileBytes(dir + "/game.log"), "other copy");
    EXPECT_EQ(ReadFileBytes(dir + "/game.prev.log"), "kept");

    zelvo::File second;
    // The first File is still open and holds "game_1.log", so the search moves on to 2.
    ASSERT_TRUE(zelvo::open_file(second, dir + "/game.log", zelvo::open_out | zelvo::open_trunc));
    EXPECT_EQ(second.path(), dir + "/game_2.log");
}

TEST(OpenFile, NumberedNamesCountInBase36) {
    const std::string dir = MakeTempDir("b36");
    Holders others;
    others.hold(dir + "/g.log");
    // With the plain name and 1 to 9 taken, the next number is ten, which is the single digit "a"
    // in base 36.
    for (int n = 1; n <= 9; ++n) others.hold(dir + "/g_" + std::to_string(n) + ".log");
    zelvo::File file;
    ASSERT_TRUE(zelvo::open_file(file, dir + "/g.log", zelvo::open_out));
    EXPECT_EQ(file.path(), dir + "/g_a.log");
}

TEST(OpenFile, ReadingNeverLooksBeyondTheNamedFolder) {
    const std::string dir = MakeTempDir("read");
    zelvo::File file;
    EXPECT_FALSE(zelvo::open_file(file, dir + "/missing.ini", zelvo::open_in));
    // A failed read must not create a numbered file, as opening for writing might.
    EXPECT_FALSE(fs::exists(dir + "/missing_1.ini"));
}

// The default log opens at its first entry, in the program's folder of that moment: while a test
// points the program's path elsewhere, nothing may be logged, or the log would stay there for the
// tests that run after it.
struct SilentWhileMoved {
    // Logging is suppressed for as long as this member lives, so the object must be declared
    // before the path is moved and go after it is restored.
    zelvo::LogSuppression quiet;
};

// A named folder that does not hold the file ends the search for reading, even when the program's
// own folder holds one of that name.
TEST(OpenFile, ReadingFromAMissingFolderDoesNotFallBackToTheProgramsFolder) {
    const SilentWhileMoved silent;
    const std::string program = MakeTempDir("prog");
    WriteFileBytes(program + "/settings.ini", "beside the program");
    // Only the folder part matters for the search; the last part stands for the program and need
    // not exist.
    zelvo::detail::set_module_path(program + "/prog");
    zelvo::File file;
    // The folder "none" does not exist, while a file of the same name does lie beside the program.
    const bool opened = zelvo::open_file(file, MakeTempDir("read") + "/none/settings.ini", zelvo::open_in);
    zelvo::File beside;
    const bool bare = zelvo::open_file(beside, "settings.ini", zelvo::open_in);  // a bare name may look there
    // The real path is put back before the checks, with the results held in variables until then.
    zelvo::detail::set_module_path(kandrel::test::ZelvoProgramPath());
    EXPECT_FALSE(opened);
    EXPECT_TRUE(bare);
}

class OpenFileSearch : public testing::Test {
protected:
    // As a member it is built before SetUp and destroyed after TearDown, which covers the whole
    // time the path points elsewhere.
    const SilentWhileMoved silent_;
    void SetUp() override {
        config_ = std::getenv("XDG_CONFIG_HOME");
        // The folder does not exist, so the first choice, a file beside the program, cannot
        // succeed.
        zelvo::detail::set_module_path(MakeTempDir("gone") + "/no/such/folder/prog");
    }
    // The restoring is done here because TearDown also runs when an ASSERT ends the test early.
    void TearDown() override {
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        zelvo::detail::set_module_path(kandrel::test::ZelvoProgramPath());
    }
    std::string config_;
};

TEST_F(OpenFileSearch, FallsBackToTheApplicationDataFolderThenTheTemporaryFolder) {
    zelvo::File in_app_data;
    ASSERT_TRUE(zelvo::open_file(in_app_data, "searched.log", zelvo::open_out | zelvo::open_trunc));
    // Under the application-data folder the file gets a folder of its own, named after the file
    // without its extension: "searched.log" goes into "searched".
    EXPECT_EQ(in_app_data.path(), config_ + "/searched/searched.log");

    // An application-data folder that cannot hold folders sends the file to the temporary one.
    const std::string blocker = MakeTempDir("cfg") + "/plain_file";
    WriteFileBytes(blocker, "x");
    setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
    zelvo::File in_temp;
    ASSERT_TRUE(zelvo::open_file(in_temp, "searched2.log", zelvo::open_out | zelvo::open_trunc));
    EXPECT_EQ(in_temp.path(), zelvo::get_temp_path() + "searched2.log");

    // Reading looks in the program's folder only.
    zelvo::File reader;
    // The file written just above exists in the temporary folder, yet reading does not find it
    // there.
    EXPECT_FALSE(zelvo::open_file(reader, "searched2.log", zelvo::open_in));
}

}  // namespace

namespace {

TEST(LogChannel, EntriesOfSeveralThreadsNeverInterleave) {
    PrivateLog log;
    zelvo::LogChannel channel(&log.stream, log_info, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The channel is shared by reference, but the thread number is copied, since the loop goes
        // on changing it.
        threads.emplace_back([&channel, t] {
            for (int i = 0; i < 200; ++i) {
                if (zelvo::LogEntry e = channel.begin_entry(0))
                    e << "thread " << t << " "
                      << "entry " << i << std::endl;
            }
        });
    }
    // All writers must be finished before the text is read.
    for (std::thread& t : threads) t.join();
    const std::string text = log.text();
    size_t lines = 0;
    for (size_t pos = 0; pos < text.size();) {
        const size_t end = text.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(pos, end - pos);
        int t = -1, i = -1;
        // Both numbers are converted only if the line is one whole entry, so mixed lines show up
        // as a result below 2.
        EXPECT_EQ(std::sscanf(line.c_str(), "[] thread %d entry %d", &t, &i), 2) << line;
        ++lines;
        pos = end + 2;
    }
    // Four threads with 200 entries each; a lost or doubled entry would change the total.
    EXPECT_EQ(lines, 800u);
}

TEST(LevelFileDeathTest, IsReadOnceAtTheFirstEntryOfTheRun) {
    // This style runs the test program again for the child, so the child starts without the levels
    // having been read already by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child writes a level file, and its first entry triggers the reading. "w-1" under
    // "[zelvo.io]" then lets warnings of level 0 pass but not those of level 1, while errors are
    // unaffected. A second version of the file must change nothing. The result is carried out as
    // the exit code, and the temporary folder is removed by hand because _Exit runs no destructors
    // or exit handlers.
    EXPECT_EXIT(
        {
            const std::string ini = kandrel::test::ZelvoProgramFolder() + "/test_zelvo.log.ini";
            WriteFileBytes(ini, "[zelvo.io]\nw-1\n");
            zelvo::io_info_log().begin_entry(99);
            bool ok = zelvo::io_warning_log().passes(0) && !zelvo::io_warning_log().passes(1) &&
                      zelvo::io_error_log().passes(1);
            // Later changes to the file have no effect.
            WriteFileBytes(ini, "[*]\n-*\n");
            zelvo::error_log().begin_entry(0);
            ok = ok && zelvo::error_log().passes(0) && !zelvo::LogSuppression::active() &&
                 zelvo::log_levels().global().suspend_count.load() == 0;
            fs::remove_all(kandrel::test::TempRoot());
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
