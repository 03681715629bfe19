/*
 * Checks the way from a command line to the application's options in its separate steps: skipping
 * the program name, splitting the rest into names and values, and acting on each option. OptionApp
 * records the pairs instead of acting, so splitting can be seen alone; the other tests use the
 * real handling in TestApp. The numbered demo files are made in a temporary folder. Options that
 * end the program are tried in a child process.
 */
#include <filesystem>

#include "app_fixture.h"
#include "platform/system/command_line.h"
#include "platform/system/folders.h"
#include "support/test_env.h"

namespace {

using namespace apptest;

// Records the options instead of acting on them.
struct OptionApp : TestApp {
    // The base class is not called, so unknown and empty names do not end the program here. The
    // bar keeps an empty value visible, as in "-play|".
    void HandleCommandLineOption(const std::string& name, const std::string& value) override {
        options.push_back(name + "|" + value);
    }
    std::vector<std::string> options;
};

class CommandLineTest : public AppTest {};

TEST_F(CommandLineTest, ArgumentsSplitIntoNamesAndValues) {
    // A space outside quotes ends an option, so two spaces give an empty one between them. A
    // closing quote ends one too, which leaves an empty option at the end of the text. Further
    // equals signs are dropped: -a=b=c gives the value bc.
    struct Case {
        const char* text;
        std::vector<std::string> options;
    } cases[] = {
        {"-record", {"-record|"}},
        {"-recnum=3 -screensaver", {"-recnum|3", "-screensaver|"}},
        {"\"-demofile=my demo.dmo\"", {"-demofile|my demo.dmo", "|"}},
        {"-demofile=\"a b.dmo\"", {"-demofile|a b.dmo", "|"}},
        {"-a=b=c", {"-a|bc"}},
        {"-play  -record", {"-play|", "|", "-record|"}},
        {"", {"|"}},
    };
    for (const Case& c : cases) {
        OptionApp app;
        app.ParseCommandLineArgs(c.text);
        EXPECT_EQ(app.options, c.options) << c.text;
    }
}

TEST_F(CommandLineTest, TheProgramNameIsSkipped) {
    // A quoted name may contain spaces. With nothing after the name there are no options at all,
    // not one empty option.
    struct Case {
        const char* line;
        std::vector<std::string> options;
    } cases[] = {
        {"\"/opt/kandrel dir/kandrel\" -play", {"-play|"}},
        {"\"/opt/kandrel\"", {}},
        {"\"/opt/kandrel -play", {}},  // no closing quote: nothing is parsed
        {"kandrel -record", {"-record|"}},
    };
    for (const Case& c : cases) {
        platform::SetProcessCommandLine(c.line);
        OptionApp app;
        // TestApp sets this flag in its constructor; cleared here, it shows that ReadCommandLine
        // sets it.
        app.mCommandLineRead = false;
        app.ReadCommandLine();
        EXPECT_TRUE(app.mCommandLineRead);
        EXPECT_EQ(app.options, c.options) << c.line;
    }
    platform::SetProcessCommandLine(platform::JoinCommandLine({"/opt/k", "-screensaver"}));
    TestApp app;
    app.ReadCommandLine();
    EXPECT_TRUE(app.mScreenSaverMode);
}

TEST_F(CommandLineTest, OptionsSetTheDemoMode) {
    TestApp app;
    app.HandleCommandLineOption("-record", "");
    EXPECT_TRUE(app.mDemo->mRecording);
    app.HandleCommandLineOption("-play", "");
    EXPECT_TRUE(app.mDemo->mPlaying);
    // Playing and recording exclude each other: the later option switches the earlier one off.
    EXPECT_FALSE(app.mDemo->mRecording);
    app.HandleCommandLineOption("-demofile", "x.dmo");
    EXPECT_EQ(app.mDemo->mFileName, "x.dmo");
}

TEST_F(CommandLineTest, NumberedDemoFiles) {
    const std::string dir = kandrel::test::MakeTempDir();
    const std::string prefix = dir + "/plinthapp";
    TestApp app;
    app.mDemo->mFilePrefix = prefix;
    // No files: the first recording is number 1; a value of 0 keeps 5.
    app.HandleCommandLineOption("-recnum", "0");
    EXPECT_EQ(app.mDemo->mFileName, prefix + "1.dmo");
    for (int n : {1, 2, 3}) kandrel::test::WriteFileBytes(prefix + std::to_string(n) + ".dmo", "d");
    kandrel::test::WriteFileBytes(prefix + "x.dmo", "d");  // not numbered: ignored
    // -playnum 1 plays the newest, 2 the one before.
    app.HandleCommandLineOption("-playnum", "1");
    EXPECT_EQ(app.mDemo->mFileName, prefix + "3.dmo");
    EXPECT_TRUE(app.mDemo->mPlaying);
    app.HandleCommandLineOption("-playnum", "2");
    // Counted back from the newest: 3 - (2 - 1) = 2.
    EXPECT_EQ(app.mDemo->mFileName, prefix + "2.dmo");
    // Values up to 1 play the newest, the lowest number included.
    for (const char* newest : {"0", "-5", "-2147483648"}) {
        // The last value is the lowest 32-bit int, from which 1 cannot be subtracted without
        // overflow.
        app.HandleCommandLineOption("-playnum", newest);
        EXPECT_EQ(app.mDemo->mFileName, prefix + "3.dmo") << newest;
    }
    // -recnum 3 with files 1..3: file 1 goes and the new recording is 4.
    app.HandleCommandLineOption("-recnum", "3");
    EXPECT_EQ(app.mDemo->mFileName, prefix + "4.dmo");
    EXPECT_TRUE(app.mDemo->mRecording);
    // The limit of 3 counts the new recording: files 2, 3 and 4 remain.
    EXPECT_FALSE(std::filesystem::exists(prefix + "1.dmo"));
    EXPECT_TRUE(std::filesystem::exists(prefix + "2.dmo"));
}

[[noreturn]] void ParseAndContinue(const std::string& text) {
    TestApp app;
    app.ParseCommandLineArgs(text);
    // Reached only if parsing returns; 7 differs from EXIT_FAILURE, so the death test notices.
    std::exit(7);
}

using CommandLineDeathTest = CommandLineTest;

TEST_F(CommandLineDeathTest, UnknownOrEmptyOptionsStopTheProgramWithAFailure) {
    // The fixture's handler would keep the text in its list, while EXPECT_EXIT looks for it on
    // standard error.
    platform::SetMessageBoxHandler(nullptr);
    EXPECT_EXIT(ParseAndContinue("-bogus"), ::testing::ExitedWithCode(EXIT_FAILURE),
                "Invalid Command Line Param: -bogus");
    EXPECT_EXIT(ParseAndContinue("--help"), ::testing::ExitedWithCode(EXIT_FAILURE),
                "Invalid Command Line Param: --help");
    // The second space makes an empty option, so nothing stands between the colon and the line
    // end.
    EXPECT_EXIT(ParseAndContinue("-play  -record"), ::testing::ExitedWithCode(EXIT_FAILURE),
                "Invalid Command Line Param: \n");
}

}  // namespace
