#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include <vector>

#include "demo_run.h"
#include "entry_fixture.h"
#include "program_run.h"
#include "support/test_env.h"

namespace kandrel::test {
namespace {

// Whether the run reached its first screen in time.
bool WaitForTheLogo(const std::string& folder) {
    for (int i = 0; i < kStartLimitPolls; ++i) {
        std::this_thread::sleep_for(kPoll);
        if (LogHas(folder, "start_logo_screen")) return true;
    }
    return false;
}

TEST(ProgramTest, StartsOnTheDummyDriversAndQuitsCleanlyOnTheQuitEvent) {
    const std::string folder = CopyOfProgramFolder();
    const pid_t child = StartProgram(folder);
    ASSERT_GT(child, 0);
    const bool started = WaitForTheLogo(folder);
    // SDL turns the signal into its quit event, which closes the window as a player would.
    kill(child, SIGTERM);
    const int code = WaitForExit(child);
    const std::string output = ReadFileBytes(folder + "/output.txt");
    ASSERT_TRUE(started) << output;
    EXPECT_EQ(code, 0) << output;
    EXPECT_TRUE(LogHas(folder, "destroy_main_menu")) << output;
    EXPECT_EQ(output.find("kandrel:"), std::string::npos) << output;
}

#if !defined(KANDREL_SANITIZED)
// The program reports a fault from its first moment: a fault signal sent to a running copy leaves
// crash.txt with the fault and its stack in the program's folder, and the copy dies by the signal.
TEST(ProgramTest, AFaultSignalWritesTheCrashReportBesideTheProgramAndEndsIt) {
    const std::string folder = CopyOfProgramFolder();
    const pid_t child = StartProgram(folder);
    ASSERT_GT(child, 0);
    const bool started = WaitForTheLogo(folder);
    kill(child, SIGSEGV);
    const int code = WaitForExit(child);
    const std::string output = ReadFileBytes(folder + "/output.txt");
    ASSERT_TRUE(started) << output;
    EXPECT_EQ(code, 128 + SIGSEGV) << output;
    ASSERT_TRUE(std::filesystem::exists(folder + "/crash.txt")) << output;
    const std::string report = ReadFileBytes(folder + "/crash.txt");
    EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005)", 0), 0u) << report;
    EXPECT_NE(report.find("Module: "), std::string::npos) << report;
    // The stack follows the blank line after the logical address: at least one frame.
    const size_t stack = report.find("\n\n", report.find("Logical Address: ")) + 2;
    EXPECT_NE(report.substr(stack, 16).find_first_not_of("0123456789ABCDEF"), 0u) << report;
    EXPECT_NE(output.find("The report was saved to "), std::string::npos) << output;
}
#endif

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
    const std::string log = ReadFileBytes(LogPath(folder));
    size_t at = 0;
    for (const char* line : {"start_logo_screen", "start_loading_screen", "start_main_menu", "MenuExitScreen",
                             "destroy_main_menu"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
    // The profile made on the way, in the program's own folders.
    bool profile = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DataHome(folder)))
        profile = profile || (entry.is_regular_file() &&
                              ReadFileBytes(entry.path().string()).find("Zoe") != std::string::npos);
    EXPECT_TRUE(profile);
}

// An option the program does not know, as a player's --help is, stops it before any window with a
// failing status, naming the option; the demo options it knows end a run with 0 (above).
TEST(ProgramTest, AnUnknownOptionIsNamedAndTheProgramEndsWithAFailure) {
    const std::string folder = CopyOfProgramFolder();
    const pid_t child = StartProgram(folder, {"--help"});
    ASSERT_GT(child, 0);
    const int code = WaitForExit(child);
    const std::string output = ReadFileBytes(folder + "/output.txt");
    EXPECT_EQ(code, EXIT_FAILURE) << output;
    EXPECT_NE(output.find("Invalid Command Line Param: --help"), std::string::npos) << output;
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

// Starts the program, waits until the log at `log` shows the first screen and ends the run as a
// closed window would. The exit status, or -1 when the log never showed the screen.
int RunUntilStartedThenQuit(const std::string& folder, const std::string& log) {
    const pid_t child = StartProgram(folder);
    if (child <= 0) return -1;
    bool started = false;
    for (int i = 0; i < kStartLimitPolls && !started; ++i) {
        std::this_thread::sleep_for(kPoll);
        started = FileHas(log, "start_logo_screen");
    }
    kill(child, SIGTERM);
    const int code = WaitForExit(child);
    return started ? code : -1;
}

TEST(ProgramTest, TheLogGoesToTheFreshUserDataFolderAndNeverIntoAReadOnlyProgramFolder) {
    const std::string folder = CopyOfProgramFolder();
    namespace fs = std::filesystem;
    ASSERT_FALSE(fs::exists(DataHome(folder)));
    const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    fs::permissions(folder, writable, fs::perm_options::remove);
    const int code = RunUntilStartedThenQuit(folder, LogPath(folder));
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(code, 0) << ReadFileBytes(folder + "/output.txt");
    EXPECT_TRUE(LogHas(folder, "destroy_main_menu"));
    EXPECT_FALSE(fs::exists(folder + "/kandrel.log"));
}

TEST(ProgramTest, AnUnusableUserDataFolderLeavesTheLogInTheProgramFolderAndTheGameRuns) {
    const std::string folder = CopyOfProgramFolder();
    // A file where the folder should be: no one, root included, can make the folder there.
    WriteFileBytes(DataHome(folder), "not a folder");
    const int code = RunUntilStartedThenQuit(folder, folder + "/kandrel.log");
    EXPECT_EQ(code, 0) << ReadFileBytes(folder + "/output.txt");
    EXPECT_TRUE(FileHas(folder + "/kandrel.log", "destroy_main_menu"));
}

// The log a player or a maintainer reads names each file as the file system does: a damaged list
// the start repairs and a configuration that cannot be saved (a file stands
// where its folder should be) are named with "/" alone, whatever separators the game composed.
TEST(ProgramTest, TheLogNamesFilesAsTheFileSystemDoes) {
    const std::string folder = CopyOfProgramFolder();
    const std::string profiles = DataHome(folder) + "/Zelvanor/Kandrel/profiles";
    const std::string config = ConfigHome(folder) + "/Zelvanor/Kandrel/config";
    std::filesystem::create_directories(profiles);
    std::filesystem::create_directories(ConfigHome(folder) + "/Zelvanor/Kandrel");
    WriteFileBytes(profiles + "/users.id", "not a list");
    WriteFileBytes(config, "not a folder");
    const int code = RunUntilStartedThenQuit(folder, LogPath(folder));
    const std::string log = ReadFileBytes(LogPath(folder));
    ASSERT_EQ(code, 0) << ReadFileBytes(folder + "/output.txt");
    for (const std::string& path : {profiles + "/users.id", config + "/"})
        EXPECT_NE(log.find(path), std::string::npos) << path << " is named\n" << log;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const bool names_a_path = line.find(folder) != std::string::npos;
        EXPECT_FALSE(names_a_path && line.find('\\') != std::string::npos) << line;
    }
}

}  // namespace
}  // namespace kandrel::test
