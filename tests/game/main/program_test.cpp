#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <vector>

#include "demo_run.h"
#include "entry_fixture.h"
#include "support/test_env.h"

namespace kandrel::test {
namespace {

constexpr auto kPoll = std::chrono::milliseconds(50);
constexpr int kStartLimitPolls = 600;  // 30 s
constexpr int kExitLimitPolls = 600;

// The program started in its folder with SDL's dummy drivers; its output goes to a file. With
// arguments, it also gets XDG folders of its own below the folder.
pid_t StartProgram(const std::string& folder, const std::vector<std::string>& args = {}) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.c_str()) != 0) _exit(126);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("KANDREL_WINDOW_BACKEND", "sdl", 1);
        const std::string out = folder + "/output.txt";
        if (!freopen(out.c_str(), "w", stderr) || !freopen(out.c_str(), "a", stdout)) _exit(126);
        if (!args.empty()) {
            setenv("XDG_CONFIG_HOME", (folder + "/home/config").c_str(), 1);
            setenv("XDG_DATA_HOME", (folder + "/home/data").c_str(), 1);
        }
        const std::string program = folder + "/kandrel";
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return child;
}

bool LogHas(const std::string& folder, const std::string& text) {
    const std::string log = folder + "/kandrel.log";
    return std::filesystem::exists(log) && ReadFileBytes(log).find(text) != std::string::npos;
}

// The exit status, or -1 when the program did not end in time (it is then killed).
int WaitForExit(pid_t child) {
    int status = 0;
    for (int i = 0; i < kExitLimitPolls; ++i) {
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(kPoll);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

TEST(ProgramTest, StartsOnTheDummyDriversAndQuitsCleanlyOnTheQuitEvent) {
    const std::string folder = CopyOfProgramFolder();
    const pid_t child = StartProgram(folder);
    ASSERT_GT(child, 0);
    bool started = false;
    for (int i = 0; i < kStartLimitPolls && !started; ++i) {
        std::this_thread::sleep_for(kPoll);
        started = LogHas(folder, "start_logo_screen");
    }
    // SDL turns the signal into its quit event, which closes the window as a player would.
    kill(child, SIGTERM);
    const int code = WaitForExit(child);
    const std::string output = ReadFileBytes(folder + "/output.txt");
    ASSERT_TRUE(started) << output;
    EXPECT_EQ(code, 0) << output;
    EXPECT_TRUE(LogHas(folder, "destroy_main_menu")) << output;
    EXPECT_EQ(output.find("kandrel:"), std::string::npos) << output;
}

// The dummy video driver takes no clicks from outside: the program plays a demo, recorded here
// on the headless application, in which a new player quits through the main menu.
TEST(ProgramTest, QuitsThroughItsMenuWithExitCodeZero) {
    const std::string demo = MakeTempDir("demo") + "/quit.dmo";
    {
        DemoRun run(DemoRun::Mode::kRecord, demo);
        run.start_as_new_player();
        run.quit_through_the_menu();
        ASSERT_TRUE(run.app().mShuttingDown);
    }
    DemoRun::empty_saved_folders();
    const std::string folder = CopyOfProgramFolder();
    const pid_t child = StartProgram(folder, {"-play", "-demofile=" + demo});
    ASSERT_GT(child, 0);
    const int code = WaitForExit(child);
    const std::string output = ReadFileBytes(folder + "/output.txt");
    EXPECT_EQ(code, 0) << output;
    EXPECT_EQ(output.find("kandrel:"), std::string::npos) << output;
    const std::string log = ReadFileBytes(folder + "/kandrel.log");
    size_t at = 0;
    for (const char* line :
         {"start_logo_screen", "start_loading_screen", "start_main_menu", "destroy_main_menu"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
    // The profile made on the way, in the program's own folders.
    bool profile = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder + "/home"))
        profile = profile || entry.path().string().find("Zoe") != std::string::npos ||
                  (entry.is_regular_file() &&
                   ReadFileBytes(entry.path().string()).find("Zoe") != std::string::npos);
    EXPECT_TRUE(profile);
}

// A run that ends by itself: the failure code, and the message both on the output and in the log.
void ExpectFailureReported(const std::string& folder, const std::string& message) {
    const pid_t child = StartProgram(folder);
    ASSERT_GT(child, 0);
    const int code = WaitForExit(child);
    const std::string output = ReadFileBytes(folder + "/output.txt");
    EXPECT_EQ(code, 1) << output;
    EXPECT_NE(output.find(message), std::string::npos) << output;
    EXPECT_TRUE(LogHas(folder, message));
}

TEST(ProgramTest, AnIncompleteFolderIsReportedAndTheProgramEndsWithAFailure) {
    const std::string folder = CopyOfProgramFolder();
    std::filesystem::remove(folder + "/xml/levels.xml");
    ExpectFailureReported(folder, "xml/levels.xml");
}

void ReplaceInFile(const std::string& path, const std::string& from, const std::string& to) {
    std::string text = ReadFileBytes(path);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    WriteFileBytes(path, text);
}

TEST(ProgramTest, AnErrorInTheGameStepIsLoggedAndTheProgramShutsDownInOrder) {
    const std::string folder = CopyOfProgramFolder();
    // No logo loads, so the loading screen follows at once; one of its pictures is damaged.
    ReplaceInFile(folder + "/xml/en/skin_en.xml", "data/images/logos/publisher.png", "no/such/logo");
    ReplaceInFile(folder + "/xml/en/skin_en.xml", "data/images/logos/developer.png", "no/such/logo");
    WriteFileBytes(folder + "/data/images/ui/baloon.png", "not a picture");
    ExpectFailureReported(folder, "The game failed:");
    EXPECT_TRUE(LogHas(folder, "destroy_main_menu"));
}

}  // namespace
}  // namespace kandrel::test
