/*
 * Exercises what ties the program to the user's desktop: one running copy at a time, stored
 * settings, opening links and the joined command line. The instance tests hold a lock under a
 * name, send a notice to its holder and look for it as a window message or as a count. The store
 * tests write through one object and read through another, so values must pass through the file.
 * The link tests first check the filter alone, then what reaches a real child program or an
 * installed opener.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/system/command_line.h"
#include "platform/system/links.h"
#include "platform/system/registry.h"
#include "platform/window/single_instance.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "support/restored.h"
#include "support/test_env.h"

namespace {

using namespace platform;

TEST(SingleInstance, SecondHolderIsRefusedAndItsNotifyIsPosted) {
    ASSERT_TRUE(StartWindowSystem(WindowBackendKind::Headless));
    RegisterWindowClass({"Main", 0, &DefWindowProcedure, ""});
    // The notice arrives as a message posted to a window, so one has to exist before the lock's
    // holder is told what to post.
    const WindowHandle w = CreateAppWindow("Main", "", WS_POPUP, 0, 0, 0, 10, 10);
    {
        SingleInstance first;
        // The name holds a space, a slash and two dots, so it cannot serve as a file name just as
        // it stands.
        ASSERT_TRUE(first.Acquire("Product Mutex/.."));
        SingleInstance second;  // a separate lock: refused even within one process
        EXPECT_FALSE(second.Acquire("Product Mutex/.."));
        const uint32_t notify = RegisterWindowMessageName("NotifyProduct");
        first.PostOnNotify(notify);
        EXPECT_TRUE(SingleInstance::NotifyRunning("Product Mutex/.."));
        Message m;
        bool seen = false;
        while (PeekWindowMessage(m)) seen |= m.message == notify && m.window == w;
        EXPECT_TRUE(seen);
    }
    // Released: the name can be taken again and nobody listens.
    SingleInstance third;
    EXPECT_TRUE(third.Acquire("Product Mutex/.."));
    third.Release();
    EXPECT_FALSE(SingleInstance::NotifyRunning("Product Mutex/.."));
    StopWindowSystem();
}

// A socket's path holds 108 bytes; a runtime folder longer than that still carries the notice. The
// notice stays within its runtime folder: a copy whose runtime folder is another hears nothing.
TEST(SingleInstance, TheNoticeHoldsUnderARuntimeFolderOfAnyLengthAndStaysWithinIt) {
    constexpr size_t kLongerThanASocketPath = 120;
    const std::string base = kandrel::test::MakeTempDir("runtime");
    const std::string long_folder = base + "/" + std::string(kLongerThanASocketPath, 'r');
    const std::string other_folder = base + "/other";
    std::filesystem::create_directories(long_folder);
    std::filesystem::create_directories(other_folder);
    // Set before the first Acquire, as the lock's place for notices is taken from this folder.
    kandrel::test::EnvironmentVariableSet runtime("XDG_RUNTIME_DIR", long_folder);

    SingleInstance first;
    ASSERT_TRUE(first.Acquire("Product"));
    EXPECT_TRUE(SingleInstance::NotifyRunning("Product"));
    EXPECT_EQ(first.TakeNotifications(), 1);

    // From here on the same name means another place: the first holder keeps its lock, yet nobody
    // answers here until a second one takes the name.
    runtime.set(other_folder);
    EXPECT_FALSE(SingleInstance::NotifyRunning("Product")) << "heard from another runtime folder";
    SingleInstance second;
    ASSERT_TRUE(second.Acquire("Product"));
    EXPECT_TRUE(SingleInstance::NotifyRunning("Product"));
    EXPECT_EQ(second.TakeNotifications(), 1);
    // The notice sent to the second holder must not have reached the first, whose own was already
    // taken above.
    EXPECT_EQ(first.TakeNotifications(), 0);
}

TEST(RegistryStore, TypedValuesSurviveAndDamageIsContained) {
    const std::string dir = kandrel::test::MakeTempDir();
    RegistryStore store(dir + "/sub/registry.dat");
    uint32_t dword = 0;
    std::string text;
    EXPECT_FALSE(store.ReadDword("SOFTWARE\\Test3D", "Version", dword));
    ASSERT_TRUE(store.WriteDword("SOFTWARE\\Test3D", "Version", 7));
    ASSERT_TRUE(store.WriteString("SOFTWARE\\", "DemoJumpTime", "1:30"));
    RegistryStore again(dir + "/sub/registry.dat");
    // Another spelling of the key and name, in lower case and with a closing backslash, must find
    // the same value.
    EXPECT_TRUE(again.ReadDword("software\\test3d\\", "version", dword));
    EXPECT_EQ(dword, 7u);
    EXPECT_TRUE(again.ReadString("SOFTWARE", "DemoJumpTime", text));
    EXPECT_EQ(text, "1:30");
    EXPECT_FALSE(again.ReadDword("SOFTWARE", "DemoJumpTime", dword));  // a string is not a DWORD
    uint32_t type = 0;
    std::string bytes;
    ASSERT_TRUE(again.Read("SOFTWARE", "DemoJumpTime", type, bytes));
    EXPECT_EQ(type, REG_SZ);
    // The length 5 is given because the stored text includes its closing zero; without it the
    // string would stop at 4 bytes.
    EXPECT_EQ(bytes, std::string("1:30\0", 5));
    EXPECT_TRUE(again.Erase("SOFTWARE\\Test3D", "Version"));
    EXPECT_FALSE(again.ReadDword("SOFTWARE\\Test3D", "Version", dword));

    // A damaged or hostile file reads as empty and is replaced by the next write.
    const std::string path = dir + "/sub/registry.dat";
    std::string raw = kandrel::test::ReadFileBytes(path);
    raw.resize(raw.size() - 3);
    kandrel::test::WriteFileBytes(path, raw);
    // The same object read this value correctly before, so it must go back to the file for each
    // read instead of answering from memory.
    EXPECT_FALSE(again.ReadString("SOFTWARE", "DemoJumpTime", text));
    kandrel::test::WriteFileBytes(path, std::string("KREG0001\xFF\xFF\xFF\x7F", 12));
    EXPECT_FALSE(again.ReadString("SOFTWARE", "DemoJumpTime", text));
    EXPECT_TRUE(again.WriteDword("K", "V", 1));
    EXPECT_TRUE(again.ReadDword("K", "V", dword));
}

TEST(Links, OnlyWebAndMailLinksAreOpenedAndNeverThroughAShell) {
    // The scheme is matched whatever its case, but an address must follow it, and a space or line
    // break spoils the link. One that starts with a dash could be taken by the opener for an
    // option.
    struct Case {
        const char* link;
        bool ok;
    } cases[] = {
        {"http://example.org/", true},
        {"HTTPS://example.org/a?b=c", true},
        {"mailto:someone@example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"http://", false},
        {"http://a b", false},
        {"http://a\nb", false},
        {"-oProxyCommand=x", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsOpenableLink(c.link), c.ok) << c.link;

    // A fake opener records the argument it was given.
    const std::string dir = kandrel::test::MakeTempDir();
    const std::string out = dir + "/opened.txt";
    // printf '%s' writes the argument as it came, with no newline added, so the file can be
    // compared with the link byte for byte.
    kandrel::test::WriteFileBytes(dir + "/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + out + "'\n");
    std::filesystem::permissions(dir + "/xdg-open", std::filesystem::perms::owner_all);
    // Copied into a string at once, because the setenv below may invalidate the pointer getenv
    // gave.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
    // Were this passed through a shell, the $(...) part would run touch and leave a file named x;
    // both places it could land are checked at the end.
    const std::string link = "https://example.org/?q=$(touch${IFS}x);echo'";
    EXPECT_TRUE(OpenLink(link));
    EXPECT_FALSE(OpenLink("ftp://example.org"));
    setenv("PATH", oldPath.c_str(), 1);
    // The opener runs as a separate process, so its file is awaited for up to 200 times 10 ms, 2
    // seconds.
    for (int i = 0; i < 200 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The shell creates the file before printf fills it, so its existence alone does not mean the
    // link is in it yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(kandrel::test::ReadFileBytes(out), link);
    EXPECT_FALSE(std::filesystem::exists("x"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/x"));
}

TEST(Links, AnInstalledOpenerStandsInForTheDesktopsOnOpenableLinksOnly) {
    std::vector<std::string> seen;
    SetLinkOpener([&](const std::string& link) {
        seen.push_back(link);
        return link.find("refused") == std::string::npos;
    });
    EXPECT_TRUE(OpenLink("https://example.org/"));
    EXPECT_FALSE(OpenLink("https://example.org/refused"));
    EXPECT_FALSE(OpenLink("file:///etc/passwd"));
    // Taken out before the list it writes to goes out of scope.
    SetLinkOpener(nullptr);
    // The refused link is listed because the opener itself turned it down; the file link is not,
    // as the filter stopped it earlier.
    EXPECT_EQ(seen, (std::vector<std::string>{"https://example.org/", "https://example.org/refused"}));
}

TEST(CommandLine, ArgumentsJoinIntoOneLine) {
    // The program's path is quoted even without a space in it, a later argument only when it has
    // one.
    EXPECT_EQ(JoinCommandLine({"/opt/k/kandrel", "-record", "-demofile=my demo.dmo"}),
              "\"/opt/k/kandrel\" -record \"-demofile=my demo.dmo\"");
    EXPECT_EQ(JoinCommandLine({"/k"}), "\"/k\"");
    SetProcessCommandLine("\"x\" -play");
    EXPECT_EQ(ProcessCommandLine(), "\"x\" -play");
}

}  // namespace
