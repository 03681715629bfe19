// The program records a demo from its first start (the logos, the loading screen, the menu asking
// for the new player's name) while the machine stops it now and then, as a busy one does, and
// plays that demo back whole: with the load progress shown, as shipped, and without it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "entry_fixture.h"
#include "program_run.h"
#include "support/test_env.h"

namespace kandrel::test {
namespace {

// Each stall stops the whole process for a few updates' time; the loop then catches up with
// updates between which no frame is drawn.
constexpr auto kStall = std::chrono::milliseconds(60);
constexpr auto kBetweenStalls = std::chrono::milliseconds(60);
// Stalls once the name is asked for, so the recording goes on a little past it.
constexpr int kStallsAtTheName = 10;
constexpr auto kDemoRunLimit = std::chrono::seconds(300);
constexpr const char* kPlaybackStopped = "Demo playback stopped";

std::string ProgramFolder(bool load_progress) {
    const std::string folder = CopyOfProgramFolder();
    if (!load_progress) {
        const std::string config = folder + "/config/kandrel.cfg.xml";
        std::string text = ReadFileBytes(config);
        const std::string shipped = "show_load_progress=\"true\"";
        const size_t at = text.find(shipped);
        EXPECT_NE(at, std::string::npos) << text;
        if (at != std::string::npos) text.replace(at, shipped.size(), "show_load_progress=\"false\"");
        WriteFileBytes(config, text);
    }
    return folder;
}

void Stall(pid_t child) {
    kill(child, SIGSTOP);
    std::this_thread::sleep_for(kStall);
    kill(child, SIGCONT);
    std::this_thread::sleep_for(kBetweenStalls);
}

// Records until the menu has asked for the name a while, then closes the window. The exit status,
// or -1 when the name was never asked for in time.
int Record(const std::string& folder, const std::string& demo) {
    const pid_t child = StartProgram(folder, {"-record", "-demofile=" + demo});
    if (child <= 0) return -1;
    const auto end = std::chrono::steady_clock::now() + kDemoRunLimit;
    while (!LogHas(folder, "NewUserScreen::on_activated") && std::chrono::steady_clock::now() < end)
        Stall(child);
    const bool asked = LogHas(folder, "NewUserScreen::on_activated");
    for (int i = 0; i < kStallsAtTheName; ++i) Stall(child);
    kill(child, SIGTERM);
    const int code = WaitForExit(child);
    return asked ? code : -1;
}

// Plays the demo until the program ends by the recorded close. The exit status, or -1 when the
// playback stopped or did not end in time (the program is then killed).
int Play(const std::string& folder, const std::string& demo) {
    const pid_t child = StartProgram(folder, {"-play", "-demofile=" + demo});
    if (child <= 0) return -1;
    const auto end = std::chrono::steady_clock::now() + kDemoRunLimit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end && !FileHas(folder + "/output.txt", kPlaybackStopped)) {
        if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(kPoll);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

class ProgramDemoTest : public testing::TestWithParam<bool> {};

TEST_P(ProgramDemoTest, ADemoRecordedFromTheFirstStartOnAStallingMachinePlaysBackWhole) {
    const bool load_progress = GetParam();
    const std::string demo = MakeTempDir("demo") + "/first_start.dmo";
    const std::string recording = ProgramFolder(load_progress);
    const int recorded = Record(recording, demo);
    ASSERT_EQ(recorded, 0) << ReadFileBytes(recording + "/output.txt");
    ASSERT_TRUE(std::filesystem::exists(demo));

    const std::string playing = ProgramFolder(load_progress);
    const int played = Play(playing, demo);
    const std::string output = ReadFileBytes(playing + "/output.txt");
    EXPECT_EQ(played, 0) << output;
    EXPECT_EQ(output.find(kPlaybackStopped), std::string::npos) << output;
    // The same way through as the recording.
    const std::string log = ReadFileBytes(LogPath(playing));
    size_t at = 0;
    for (const char* line :
         {"start_logo_screen", "start_loading_screen", "NewUserScreen::on_activated", "destroy_main_menu"}) {
        if (!load_progress && std::string(line).rfind("start_", 0) == 0) continue;
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
}

INSTANTIATE_TEST_SUITE_P(LoadProgress, ProgramDemoTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Shown" : "NotShown";
                         });

}  // namespace
}  // namespace kandrel::test
