/*
 * Checks the exact bytes that log_write and log_write_string put in a log file, and that a
 * filtered channel writes none. Each test builds a PrivateChannel, logs through it, then compares
 * everything written so far using text().
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_env.h"
#include "zelvo/log.h"
#include "zelvo/log_write.h"

namespace {

using kandrel::test::MakeTempDir;
using kandrel::test::ReadFileBytes;

// A channel of its own over a file in a fresh folder.
struct PrivateChannel {
    // Declaration order matters: the stream is built from the path and buffer, and the channel
    // from the stream.
    std::string path = MakeTempDir("logw") + "/own.log";
    zelvo::LogFileBuf buffer;
    zelvo::LogStream stream{&buffer, path, zelvo::open_out | zelvo::open_trunc};
    zelvo::LogChannel channel;

    PrivateChannel(int severity, int verbosity) : channel(&stream, severity, verbosity) {
        buffer.set_debugger_attached(false);
    }
    std::string text() {
        stream.flush();
        // Nothing written may mean no file at all, which counts as empty text.
        return std::filesystem::exists(path) ? ReadFileBytes(path) : std::string();
    }
};

TEST(LogWrite, EachCallIsOneLineAtTheChannelsSeverity) {
    PrivateChannel info(zelvo::log_info, 0);
    zelvo::log_write(info.channel, "GameScreen::on_activated");
    zelvo::log_write_string(info.channel, std::string("HighScoresScreen Constructed"));
    // A null message still produces a line, with the prefix and an empty body.
    zelvo::log_write(info.channel, nullptr);
    EXPECT_EQ(info.text(), "[] GameScreen::on_activated\r\n[] HighScoresScreen Constructed\r\n[] \r\n");

    PrivateChannel error(zelvo::log_error, 0);
    zelvo::log_write_string(error.channel, "Can't load resources");
    EXPECT_EQ(error.text(), "[] error: Can't load resources\r\n");
}

TEST(LogWrite, AFilteredChannelWritesNothing) {
    zelvo::LogLevels& defaults = zelvo::log_levels().defaults();
    const zelvo::LogLevels saved = defaults;
    PrivateChannel quiet(zelvo::log_info, 5);
    // Verbosity 5 is above level 4, so the entry is dropped. The default record is process-wide
    // and is put back before the check.
    defaults.set_level(zelvo::log_info, 4);
    zelvo::log_write(quiet.channel, "hidden");
    defaults = saved;
    EXPECT_EQ(quiet.text(), "");
}

}  // namespace
