/*
 * Exercises crash reporting in layers, from plain text building up to real faults. Hand-filled
 * fault contexts and a sample map file check the report text and its symbolising without raising a
 * signal. Real faults and handler installation happen in forked children, whose exit status and
 * files in a temporary folder tell the parent what happened. The upload windows are tested twice:
 * as a bare state machine driven through button and timer calls, then as real windows on a
 * headless backend with a virtual clock. Both use the same upload double, whose result the test
 * sets by hand before each timer tick.
 */
#include "engine/crash/CrashReporter.h"
#include "engine/crash/CrashWindows.h"
#include "engine/crash/HTTPTransfer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/util/Strings.h"
#include "platform/system/msgbox.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"

#include "support/child_process.h"
#include "support/test_env.h"

namespace {

using platform::crash::FaultContext;

// Gives the fault text an address inside this program's own code. Keeping it out of line, with an
// empty asm statement as its body, leaves a real function to point at.
__attribute__((noinline)) void MarkerFunction() { asm volatile(""); }

TEST(CrashReport, FaultTextNamesTheExceptionAndTheFirstSection) {
    FaultContext f;
    f.exceptionCode = 0xC0000005;
    // The address has to lie in the program's code, because the logical address and the title are
    // both expected to name section 0001.
    f.address = f.rip = reinterpret_cast<uint64_t>(&MarkerFunction);
    f.threadId = 0x1A2B;
    f.rax = 0x1122334455667788ull;
    f.frameCount = 1;
    f.framePc[0] = f.address;
    // The frame carries a mangled name; the report must show it demangled with the decimal offset
    // behind it, so this one with offset 4 becomes "Plinth::Update()+4".
    std::snprintf(f.frameName[0], sizeof f.frameName[0], "%s", "_ZN6Plinth6UpdateEv");
    f.frameOffset[0] = 4;
    std::string title;
    std::string text = Plinth::BuildFaultText(f, title);
    // The formats differ within one line: the code is lower-case hex with 0x, the address sixteen
    // upper-case digits without it, and the thread id bare hex, so 0x1A2B reads "1A2B".
    EXPECT_NE(text.find(std::string("Exception: Access Violation (code 0xc0000005) at address ") +
                        Plinth::FormatText("%016llX", (unsigned long long)f.address) + " in thread 1A2B\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Logical Address: 0001:"), std::string::npos);
    EXPECT_EQ(title.substr(0, 18), "Exception at 0001:");
    EXPECT_NE(text.find(" Plinth::Update()+4\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("RAX:1122334455667788 "), std::string::npos);

    f.exceptionCode = 0x12345678;
    text = Plinth::BuildFaultText(f, title);
    // rfind with position 0 matches only at the very start, so a code without a known name must
    // also change the opening words of the line.
    EXPECT_EQ(text.rfind("Unknown exception: (code 0x12345678) at address ", 0), 0u);
}

TEST(CrashReport, SignalsMapToExceptionCodes) {
    // data is the address the fault touched and sp the stack pointer. The two SIGSEGV rows show
    // the split: address 0 is far from the stack and gives an access violation, while 0x7ffefff0
    // lies 0x10 bytes below the stack pointer 0x7fff0000 and, with SEGV_ACCERR, counts as a stack
    // overflow.
    struct Case {
        int signal, code;
        uint64_t data, sp;
        uint32_t expected;
    } cases[] = {
        {SIGSEGV, SEGV_MAPERR, 0, 0x7fff0000, 0xC0000005},
        {SIGSEGV, SEGV_ACCERR, 0x7ffeffF0, 0x7fff0000, 0xC00000FD},
        {SIGFPE, FPE_INTDIV, 0, 0, 0xC0000094},
        {SIGFPE, FPE_FLTDIV, 0, 0, 0xC000008E},
        {SIGILL, ILL_ILLOPC, 0, 0, 0xC000001D},
        {SIGTRAP, TRAP_BRKPT, 0, 0, 0x80000003},
        {SIGBUS, BUS_ADRALN, 0, 0, 0x80000002},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::crash::ExceptionCodeForSignal(c.signal, c.code, c.data, c.sp), c.expected)
            << c.signal;
}

TEST(CrashReport, MapFileNamesAddressesAndReplacesOnlyWhatMatched) {
    std::ifstream in(kandrel::test::DataDir() + "/crash/sample.map");
    ASSERT_TRUE(in);
    Plinth::MapFileSymbols map = Plinth::ParseMapFile(in);
    EXPECT_EQ(map.symbols.size(), 3u);
    EXPECT_EQ(map.lines.size(), 4u);
    // A hits a symbol exactly, B uses a short offset, C lies before the first symbol, D names a
    // section without symbols, and E falls inside a later symbol. C and D must come through
    // unchanged.
    std::string report = "A 0001:00000010 B 0001:14 C 0001:00000005 D 0003:00000001 E 0001:00000204\r\n";
    std::string out = Plinth::SymbolizeReport(report, map);
    EXPECT_EQ(
        out,
        "A _main\r\n    C:\\src\\main.cpp line 12 +0x0 B _main+0x4\r\n    C:\\src\\main.cpp line 12 +0x4"
        " C 0001:00000005 D 0003:00000001 E ?Update@Board@@QAEXXZ+0x4\r\n    C:\\src\\main.cpp line 20 "
        "+0x1C4\r\n");
    // A name that itself looks like an address is not scanned again.
    map.symbols[{1, 0x300}] = "ABCD:00000010";
    EXPECT_EQ(Plinth::SymbolizeReport("0001:00000300", map),
              "ABCD:00000010\r\n    C:\\src\\main.cpp line 20 +0x2C0");
}

// A report is symbolised with the map file of the current folder (the program's); without one it
// stays as it was.
TEST(CrashReport, TheCurrentFoldersMapFileSymbolisesTheReport) {
    const std::string report = "E 0001:00000204\r\n";
    // With a null buffer getcwd allocates the string itself, hence the free at the end. The
    // current folder belongs to the whole process, so it is put back for the tests that follow.
    char* previous = getcwd(nullptr, 0);
    ASSERT_NE(previous, nullptr);
    const std::string dir = kandrel::test::MakeTempDir("map");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // A file with a symbol-like line but without the map extension must not be picked up.
    kandrel::test::WriteFileBytes(dir + "/notes.txt", "0001:00000000 _other\n");
    EXPECT_EQ(Plinth::SymbolizeFromMapFile(report), report);
    // The upper-case extension checks that the search does not depend on letter case.
    kandrel::test::WriteFileBytes(
        dir + "/Kandrel.MAP", kandrel::test::ReadFileBytes(kandrel::test::DataDir() + "/crash/sample.map"));
    EXPECT_EQ(Plinth::SymbolizeFromMapFile(report),
              "E ?Update@Board@@QAEXXZ+0x4\r\n    C:\\src\\main.cpp line 20 +0x1C4\r\n");
    EXPECT_EQ(chdir(previous), 0);
    std::free(previous);
}

// Mixed case and leading zeros are accepted. A bad digit rejects the whole text rather than
// yielding the 0x12 in front of it, and nine digits are refused because eight already fill the
// 32-bit result.
TEST(CrashReport, HexTextIsStrict) {
    uint32_t v = 0;
    EXPECT_TRUE(Plinth::ParseHexText("00aF", v));
    EXPECT_EQ(v, 0xAFu);
    EXPECT_FALSE(Plinth::ParseHexText("12G4", v));
    EXPECT_FALSE(Plinth::ParseHexText("", v));
    EXPECT_FALSE(Plinth::ParseHexText("123456789", v));
}

#if !defined(KANDREL_SANITIZED)
// Volatile, so the compiler can neither fold the division by zero nor work out in advance that the
// recursion below has no end.
volatile int gZero = 0;

// Each call takes at least 1 KB of stack, so the stack runs out quickly. Adding pad[0] after the
// inner call keeps it from being a tail call, which could be turned into a loop that uses no
// stack.
__attribute__((noinline)) int Recurse(int depth) {
    volatile char pad[1024];
    pad[0] = char(depth);
    return gZero >= 0 ? Recurse(depth + 1) + pad[0] : 0;
}

// The crash functions capture nothing, so each lambda converts to the plain function pointer held
// here.
struct FaultCase {
    const char* name;
    int signal;
    const char* exceptionLine;
    void (*crash)();
};

// The handler goes into a forked child only; the test process keeps its own signal handling.
TEST(CrashReport, FaultingChildWritesTheReportAndDiesByItsSignal) {
    const FaultCase cases[] = {
        {"null write", SIGSEGV, "Access Violation (code 0xc0000005)",
         [] { *static_cast<volatile int*>(nullptr) = 1; }},
        {"integer division", SIGFPE, "Integer Divide by Zero (code 0xc0000094)",
         [] { std::printf("%d", 7 / gZero); }},
        {"stack overflow", SIGSEGV, "Stack Overflow (code 0xc00000fd)",
         [] { std::printf("%d", Recurse(0)); }},
    };
    // Every case gets a folder of its own because the report is written as crash.txt in the
    // current folder; a shared one could let a case pass on the report of the case before it.
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = kandrel::test::MakeTempDir();
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child leaves through _exit so that it never runs the parent's test framework or
            // exit handlers. Status 90 means the folder change failed and 91 that the fault did
            // not end the process; both fail the WIFSIGNALED check below.
            if (::chdir(dir.c_str()) != 0) ::_exit(90);
            std::freopen("/dev/null", "w", stderr);
            Plinth::InstallFilter();
            c.crash();
            ::_exit(91);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Writing the report must not turn the crash into a normal exit: whoever waits for the
        // process still has to see the original signal.
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);
        std::ifstream in(dir + "/crash.txt");
        std::stringstream text;
        text << in.rdbuf();
        std::string report = text.str();
        EXPECT_NE(report.find(c.exceptionLine), std::string::npos) << report;
        EXPECT_NE(report.find("Logical Address: 0001:"), std::string::npos) << report;
        // The stack follows the blank line after the logical address and holds at least one frame.
        size_t stack = report.find("\n\n", report.find("Logical Address")) + 2;
        // The character right after the blank line must be a hex digit, the start of a frame
        // address. A result of npos, meaning all sixteen characters are hex digits, passes too.
        // The search for the blank line relies on bare line feeds in the file, whereas the text
        // built in memory uses \r\n.
        EXPECT_NE(report.substr(stack, 16).find_first_not_of("0123456789ABCDEF"), 0u) << report;
        EXPECT_NE(report.find("RIP:"), std::string::npos);
    }
}

// Global because the atexit function below cannot capture anything. It stays 0 until the child is
// about to exit, so status 7 proves that every step before that was reached.
int gExitCheck = 0;
void OwnHandler(int) {}

// The reporter takes the fault signals and gives them back at exit: a handler registered before
// it sees the earlier handlers again when it runs, after the reporter's own exit step.
TEST(CrashReport, TheFilterGivesTheSignalsTheirEarlierHandlersBackAtExit) {
    const int status = kandrel::test::InChild([] {
        std::freopen("/dev/null", "w", stderr);
        for (int signal : {SIGSEGV, SIGFPE}) ::signal(signal, OwnHandler);
        // Exit functions run in reverse order of registration. Registering this one before
        // InstallFilter makes it run after the filter's own exit step, when the earlier handlers
        // must be back; status 3 reports that one is not.
        std::atexit([] {
            struct sigaction now {};
            for (int signal : {SIGSEGV, SIGFPE}) {
                ::sigaction(signal, nullptr, &now);
                if (now.sa_handler != OwnHandler) ::_exit(3);
            }
            ::_exit(gExitCheck);
        });
        Plinth::InstallFilter();
        Plinth::InstallFilter();  // a second install registers nothing twice
        struct sigaction installed {};
        ::sigaction(SIGSEGV, nullptr, &installed);
        // Status 2 means the install left the earlier handler in place, in which case finding it
        // again at exit would prove nothing.
        if (installed.sa_handler == OwnHandler) return 2;
        gExitCheck = 7;
        // std::exit runs the registered exit functions, which _exit would skip.
        std::exit(0);
    });
    EXPECT_EQ(status, 7);
}

// A fault inside the report ends the child at once instead of leaving it waiting for itself.
TEST(CrashReport, FaultInsideTheReportEndsTheProcess) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::freopen("/dev/null", "w", stderr);
        // The callback faults as well, so the second fault arrives while the report for the first
        // is still being made.
        platform::crash::InstallCrashHandler(
            [](const FaultContext&) { *static_cast<volatile int*>(nullptr) = 2; });
        *static_cast<volatile int*>(nullptr) = 1;
        ::_exit(91);
    }
    int status = 0;
    ASSERT_TRUE(kandrel::test::WaitForChildWithin(child, 5000, status)) << "the child hung";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // Unlike an ordinary crash, this ends as a normal exit with the shell's code for the signal,
    // 128 + 11 = 139 on Linux.
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGSEGV);
}

// The faulting thread waits for a report in the making only so long: a reporter stuck on a lock
// leaves the process to end by its signal. Once the report is before the person, it waits on for
// them, past that bound. Both children run at once.
TEST(CrashReport, TheFaultingThreadWaitsForAStuckReportOnlySoLong) {
    // Must stay longer than the handler's bound for a report in the making; otherwise the second
    // child would pass without showing that the bound had been lifted.
    constexpr int kPastTheBoundS = 12;
    const std::string dir = kandrel::test::MakeTempDir();
    pid_t children[2];
    // Index 0 is the stuck report and 1 the report in hand. The parent forks both before it waits
    // for either, so the long waits overlap instead of adding up.
    for (int inHand = 0; inHand < 2; ++inHand) {
        children[inHand] = ::fork();
        ASSERT_GE(children[inHand], 0);
        if (children[inHand] != 0) continue;
        if (::chdir(dir.c_str()) != 0) ::_exit(90);
        std::freopen("/dev/null", "w", stderr);
        // The callback is a plain function pointer and cannot capture inHand, so the choice
        // between the two is made here, outside the lambdas.
        platform::crash::InstallCrashHandler(inHand ? [](const FaultContext&) {
            platform::crash::ReportInHand();
            ::sleep(kPastTheBoundS);
            std::ofstream("read") << "read";
        }
                                                    : [](const FaultContext&) {
                                                          for (;;) ::pause();
                                                      });
        *static_cast<volatile int*>(nullptr) = 1;
        ::_exit(91);
    }
    for (int inHand = 0; inHand < 2; ++inHand) {
        SCOPED_TRACE(inHand ? "report in hand" : "stuck report");
        int status = 0;
        // A hang is recorded without leaving the test, so the other child is still waited for.
        if (!kandrel::test::WaitForChildWithin(children[inHand], 30000, status)) {
            ADD_FAILURE() << "the child hung";
            continue;
        }
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    }
    // Only the child with the report in hand writes this file, and only after its sleep, so its
    // presence shows that the callback ran to its end before the signal ended the process.
    std::ifstream read(dir + "/read");
    EXPECT_TRUE(read.good()) << "the report in hand was cut short";
}
#endif

// A transfer double for the windows.
struct FakeUpload : Plinth::UploadPoller {
    // The tests set result and running separately to play the part of the transfer; the counters
    // record what the windows asked of it.
    int result = Plinth::HTTPTransfer::kIdle;
    bool running = false;
    int rearms = 0, aborts = 0;
    int Result() override { return result; }
    bool Running() override { return running; }
    // Going back to idle clears the old failure, so a later timer tick does not report it a second
    // time.
    void Rearm() override {
        ++rearms;
        result = Plinth::HTTPTransfer::kIdle;
    }
    // Only counts. The transfer goes on until the test changes result and running, just as a real
    // one may take time to stop.
    void Abort() override { ++aborts; }
};

using Screen = Plinth::CrashWindowFlow::Screen;

// An empty server removes Send Report and the lone button spans the row, from 8 to 8 + 384 = 392.
// With a server but no application Send Report is shown disabled, and Close Now starts at 204 in
// the right half.
TEST(CrashWindows, ButtonsDependOnServerAndApplication) {
    FakeUpload up;
    Plinth::CrashWindowFlow noServer(up, true, "", true, [] {});
    auto b = noServer.FatalErrorButtons();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].label, "Close Now");
    EXPECT_EQ(b[0].x, 8);
    EXPECT_EQ(b[0].width, 384);
    Plinth::CrashWindowFlow noApp(up, false, "reports.invalid", true, [] {});
    b = noApp.FatalErrorButtons();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].label, "Send Report");
    EXPECT_FALSE(b[0].enabled);
    EXPECT_EQ(b[1].x, 204);
    // The flow itself refuses the press; it does not rely on the window to filter clicks on a
    // disabled button.
    noApp.PressSendReport();
    EXPECT_EQ(noApp.GetScreen(), Screen::FatalError);
    noApp.PressCloseNow();
    EXPECT_TRUE(noApp.Closing());
}

TEST(CrashWindows, UploadRunsToDoneAndRetriesAfterFailure) {
    FakeUpload up;
    int starts = 0;
    Plinth::CrashWindowFlow flow(up, true, "reports.invalid:81", true, [&] { ++starts; });
    flow.PressSendReport();
    EXPECT_EQ(flow.GetScreen(), Screen::Details);
    // The typed text is cut to 8191 characters before the upload starts.
    flow.PressContinue(std::string(9000, 'x'));
    EXPECT_EQ(flow.UserText().size(), 8191u);
    EXPECT_EQ(starts, 1);
    // Each one-second tick adds a dot up to nine, and the tenth starts over: round 9 expects nine
    // dots, round 10 expects 10 % 10 = 0 and so the bare text.
    for (int dots = 0; dots < 11; ++dots) {
        std::string expected = "Please Wait";
        for (int i = 0; i < dots % 10; ++i) expected += " .";
        EXPECT_EQ(flow.ProgressText(), expected);
        flow.Timer1s();
    }
    up.result = Plinth::HTTPTransfer::kInProgress;
    flow.Timer20ms();
    EXPECT_EQ(flow.GetScreen(), Screen::Progress);
    // A failure seen on a tick brings up the question and rearms the transfer once. Nothing is
    // started until the question is answered; a yes runs the start callback again, making two
    // starts.
    up.result = Plinth::HTTPTransfer::kConnectFailed;
    flow.Timer20ms();
    EXPECT_EQ(flow.GetScreen(), Screen::ConnectionFailed);
    EXPECT_EQ(up.rearms, 1);
    flow.AnswerConnectionFailed(true);
    EXPECT_EQ(starts, 2);
    up.result = Plinth::HTTPTransfer::kDone;
    flow.Timer20ms();
    EXPECT_TRUE(flow.Closing());

    Plinth::CrashWindowFlow cancel(up, true, "reports.invalid", true, [] {});
    cancel.PressSendReport();
    cancel.PressContinue("");
    // Another kind of failure leads to the same question. The double still holds the result of the
    // flow above until this line, which does no harm because no timer has ticked in between.
    up.result = Plinth::HTTPTransfer::kNotFound;
    cancel.Timer20ms();
    cancel.AnswerConnectionFailed(false);
    EXPECT_TRUE(cancel.Closing());
}

TEST(CrashWindows, AbortBeforeTheTransferStartsStillCloses) {
    FakeUpload up;
    Plinth::CrashWindowFlow flow(up, true, "reports.invalid", true, [] {});
    flow.PressSendReport();
    flow.PressContinue("typed");
    flow.PressProgressAbort();
    // The transfer starts now and clears its own abort flag; the window's request persists.
    up.running = true;
    up.result = Plinth::HTTPTransfer::kInProgress;
    flow.Timer20ms();
    EXPECT_EQ(flow.GetScreen(), Screen::Progress);
    // One call comes from the press, the other from the tick that finds the transfer running.
    // Without the repeat, a request made before the start would be lost.
    EXPECT_EQ(up.aborts, 2);
    up.running = false;
    up.result = Plinth::HTTPTransfer::kAborted;
    flow.Timer20ms();
    EXPECT_TRUE(flow.Closing());

    // Nothing ever started: the window still closes.
    FakeUpload idle;
    // The double stays idle and not running, so there is no end to wait for and the first tick
    // after the abort closes the window.
    Plinth::CrashWindowFlow never(idle, true, "reports.invalid", true, [] {});
    never.PressSendReport();
    never.PressContinue("");
    never.PressProgressAbort();
    never.Timer20ms();
    EXPECT_TRUE(never.Closing());
}

// The windows on the headless backend: clicks, typing and timers go through the window system.
class CrashWindowsUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::StartWindowSystem(platform::WindowBackendKind::Headless));
        hb = platform::ActiveHeadlessBackend();
        // The handler stands in for the person at a message box: it logs the box and takes the
        // next prepared answer. With none prepared it cancels, so an unexpected box cannot block
        // the test.
        platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
            boxes.push_back(r.caption + ": " + r.text);
            return answers.empty() ? platform::IDCANCEL : Take(answers);
        });
    }
    // The handler holds a pointer to this fixture, so it is removed before the fixture goes away.
    void TearDown() override {
        platform::SetMessageBoxHandler(nullptr);
        platform::StopWindowSystem();
    }
    static int Take(std::vector<int>& from) {
        int v = from.front();
        from.erase(from.begin());
        return v;
    }
    void Pump(Plinth::CrashWindowsUi& ui) {
        while (ui.Pump()) {}
    }
    // Presses and releases at the centre of the control, since a button fires only when the
    // release is on it too. The events are merely queued until Pump delivers them.
    void Click(Plinth::CrashWindowsUi& ui, platform::FormWindow* form, int id) {
        ASSERT_NE(form, nullptr);
        platform::IntRect r = form->ControlRect(id);
        int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        hb->Press(form->Handle(), 0, x, y);
        hb->Release(form->Handle(), 0, x, y);
        Pump(ui);
    }
    // Lets the virtual clock run, one 20 ms step at a time, with the timers firing.
    void Wait(Plinth::CrashWindowsUi& ui, int ms) {
        // Small steps let the 20 ms and one-second timers fire in their proper order. A time that
        // is not a multiple of 20 is rounded up: 30 ms makes two steps.
        for (int t = 0; t < ms; t += 20) {
            hb->Clock().AdvanceMs(20);
            Pump(ui);
        }
    }
    bool Shown(platform::FormWindow* form) {
        return form && hb->Window(form->Handle()) && hb->Window(form->Handle())->show != platform::SW_HIDE;
    }
    uint32_t Pixel(platform::FormWindow* form, int x, int y) {
        return form->Pixels()[size_t(y * form->Width() + x)];
    }
    // The lowest green value inside a control, its frame left out.
    uint32_t Darkest(platform::FormWindow* form, int id) {
        // Two pixels are left out on each side because the dark edge of a raised button, 0x404040,
        // would otherwise hide the lighter grey of a disabled label. For greys the green byte
        // alone gives the brightness.
        platform::IntRect r = form->ControlRect(id);
        uint32_t darkest = 0xFF;
        for (int y = r.top + 2; y < r.bottom - 2; ++y)
            for (int x = r.left + 2; x < r.right - 2; ++x)
                darkest = std::min(darkest, Pixel(form, x, y) >> 8 & 0xFF);
        return darkest;
    }

    // Borrowed from the window system; valid only between SetUp and TearDown.
    platform::HeadlessBackend* hb = nullptr;
    std::vector<std::string> boxes;
    // Taken from the front, one for each message box; fill it before the wait during which the box
    // appears.
    std::vector<int> answers;
};

using Ui = Plinth::CrashWindowsUi;

TEST_F(CrashWindowsUiTest, WithoutAServerOnlyCloseNowIsOffered) {
    FakeUpload up;
    Ui ui(up, true, "", true, [](const std::string&) {});
    ui.Open("header", "Exception: Access Violation\r\nModule: kandrel");
    platform::FormWindow* fatal = ui.FatalErrorWindow();
    ASSERT_TRUE(Shown(fatal));
    EXPECT_EQ(hb->Window(fatal->Handle())->spec.title, "Fatal Error!");
    EXPECT_EQ(fatal->ControlRect(Ui::kCloseNow), (platform::IntRect{8, 268, 392, 292}));
    // A control that was not created has an empty rectangle, which tells a missing button from a
    // disabled one.
    EXPECT_EQ(fatal->ControlRect(Ui::kSendReport), platform::IntRect{});
    EXPECT_EQ(fatal->GetText(Ui::kReportText), "Exception: Access Violation\r\nModule: kandrel");
    // A raised button: light top-left edge, dark bottom-right; held down it turns over.
    EXPECT_EQ(Pixel(fatal, 8, 268), 0xFFFFFFu);
    // The right and bottom edges of a rectangle are exclusive, so the last pixel of the button
    // ending at 392, 292 is 391, 291.
    EXPECT_EQ(Pixel(fatal, 391, 291), 0x404040u);
    hb->Press(fatal->Handle(), 0, 200, 280);
    Pump(ui);
    EXPECT_EQ(Pixel(fatal, 8, 268), 0x404040u);
    EXPECT_FALSE(ui.Flow().Closing());
    // Released away from the button: no press.
    hb->Release(fatal->Handle(), 0, 200, 100);
    Pump(ui);
    EXPECT_FALSE(ui.Flow().Closing());
    Click(ui, fatal, Ui::kCloseNow);
    EXPECT_TRUE(ui.Flow().Closing());

    // Closing the window ends the sequence too; a disabled Send Report does nothing.
    Ui noApp(up, false, "reports.invalid", true, [](const std::string&) {});
    noApp.Open("header", "report");
    EXPECT_FALSE(noApp.FatalErrorWindow()->IsEnabled(Ui::kSendReport));
    // Labels: solid black where enabled, nothing darker than grey where disabled.
    EXPECT_EQ(Darkest(noApp.FatalErrorWindow(), Ui::kCloseNow), 0u);
    EXPECT_EQ(Darkest(noApp.FatalErrorWindow(), Ui::kSendReport), 0x80u);
    Click(noApp, noApp.FatalErrorWindow(), Ui::kSendReport);
    EXPECT_EQ(noApp.DetailsWindow(), nullptr);
    hb->Signal(noApp.FatalErrorWindow()->Handle(), platform::NativeEvent::Kind::CloseRequest);
    Pump(noApp);
    EXPECT_TRUE(noApp.Flow().Closing());
}

// Nobody can see a window on this backend: the report, its title and where it was saved go to
// standard error instead, and nothing waits for an answer.
TEST_F(CrashWindowsUiTest, WithoutADisplayTheReportGoesToStandardError) {
    // The server is set so that sending would be on offer, and still nothing may ask. This state
    // is shared by the whole process, so it is cleared again before the checks.
    Plinth::CrashWindowState::Get().reportServer = "reports.invalid";
    testing::internal::CaptureStderr();
    Plinth::ShowFatalErrorWindow("Exception at 0001:00000010", "Exception: Access Violation",
                                 "/tmp/x/crash.txt", true);
    const std::string err = testing::internal::GetCapturedStderr();
    Plinth::CrashWindowState::Get().reportServer.clear();
    EXPECT_EQ(err,
              "Exception at 0001:00000010\nThe report was saved to /tmp/x/crash.txt\n\nException: Access "
              "Violation\n");
    EXPECT_TRUE(boxes.empty());
}

// The wheel scrolls the report, never past its first or last page.
TEST_F(CrashWindowsUiTest, TheReportScrollsWithinItsLines) {
    FakeUpload up;
    Ui ui(up, true, "", true, [](const std::string&) {});
    std::string report;
    // Sixty lines are more than the window shows at once, so there is something to scroll.
    for (int i = 0; i < 60; ++i) report += "frame " + std::to_string(i) + "\r\n";
    ui.Open("header", report);
    platform::FormWindow* fatal = ui.FatalErrorWindow();
    const std::vector<uint32_t> top = fatal->Pixels();
    auto wheel = [&](int notches) {
        hb->Wheel(fatal->Handle(), notches, 100, 150);
        Pump(ui);
        return fatal->Pixels();
    };
    EXPECT_NE(wheel(-1), top);
    const std::vector<uint32_t> bottom = wheel(-100);
    // One notch back from the end must show at once. Had the position run on past the last page,
    // this notch would only use up part of the excess and the picture would stay the same.
    EXPECT_NE(wheel(1), bottom);
    EXPECT_EQ(wheel(100), top);
}

TEST_F(CrashWindowsUiTest, TypedTextIsUploadedAndAFailedUploadIsRetried) {
    FakeUpload up;
    std::vector<std::string> uploads;
    // Stands in for starting the transfer: it keeps the text and reports progress, so ticks leave
    // the window open until the test sets another result.
    Ui ui(up, true, "reports.invalid:8080", true, [&](const std::string& text) {
        uploads.push_back(text);
        up.result = Plinth::HTTPTransfer::kInProgress;
    });
    ui.Open("header", "report");
    Click(ui, ui.FatalErrorWindow(), Ui::kSendReport);
    platform::FormWindow* details = ui.DetailsWindow();
    ASSERT_TRUE(Shown(details));
    EXPECT_FALSE(Shown(ui.FatalErrorWindow()));
    EXPECT_EQ(hb->Window(details->Handle())->spec.title, "Error Details");
    EXPECT_EQ(details->Focus(), Ui::kUserTextEdit);

    // Return must put \r\n into the text, and backspace must remove only the X typed for that
    // purpose.
    hb->Type(details->Handle(), "It froze");
    hb->KeyDown(details->Handle(), platform::VK_RETURN);
    hb->KeyUp(details->Handle(), platform::VK_RETURN);
    hb->Type(details->Handle(), "then crashedX");
    hb->KeyDown(details->Handle(), platform::VK_BACK);
    hb->KeyUp(details->Handle(), platform::VK_BACK);
    Pump(ui);
    EXPECT_EQ(details->GetText(Ui::kUserTextEdit), "It froze\r\nthen crashed");
    Click(ui, details, Ui::kContinue);
    ASSERT_EQ(uploads, std::vector<std::string>{"It froze\r\nthen crashed"});
    platform::FormWindow* progress = ui.ProgressWindow();
    ASSERT_TRUE(Shown(progress));
    EXPECT_FALSE(Shown(details));
    EXPECT_EQ(hb->Window(progress->Handle())->spec.title, "Submitting Report");

    // One more dot each second.
    EXPECT_EQ(progress->GetText(Ui::kPleaseWait), "Please Wait");
    // Two seconds are 100 steps of 20 ms: the progress timer fires twice, giving two dots, while
    // the polling timer keeps finding the transfer in progress.
    Wait(ui, 2000);
    EXPECT_EQ(progress->GetText(Ui::kPleaseWait), "Please Wait . .");

    up.result = Plinth::HTTPTransfer::kConnectFailed;
    // The answer has to be ready first, because the box opens and is answered inside the Wait.
    // That single tick sees the failure, rearms, asks and uploads again.
    answers = {platform::IDRETRY};
    Wait(ui, 20);
    ASSERT_EQ(boxes, std::vector<std::string>{"Connection Failed: Failed to connect to server."});
    EXPECT_EQ(up.rearms, 1);
    ASSERT_EQ(uploads.size(), 2u);
    // The retry sends the text already typed, without going back to the details window.
    EXPECT_EQ(uploads[1], uploads[0]);
    EXPECT_FALSE(ui.Flow().Closing());
    up.result = Plinth::HTTPTransfer::kDone;
    Wait(ui, 20);
    EXPECT_TRUE(ui.Flow().Closing());
}

TEST_F(CrashWindowsUiTest, AbortInTheProgressWindowWaitsForTheTransfer) {
    FakeUpload up;
    Ui ui(up, true, "reports.invalid", true, [&](const std::string&) {
        up.running = true;
        up.result = Plinth::HTTPTransfer::kInProgress;
    });
    ui.Open("header", "report");
    Click(ui, ui.FatalErrorWindow(), Ui::kSendReport);
    Click(ui, ui.DetailsWindow(), Ui::kContinue);
    Click(ui, ui.ProgressWindow(), Ui::kProgressAbort);
    EXPECT_EQ(up.aborts, 1);
    // Five polling ticks pass after the abort, yet the window must stay open as long as the
    // transfer says it is running; it closes on the first tick after that has stopped.
    Wait(ui, 100);
    EXPECT_FALSE(ui.Flow().Closing());
    up.running = false;
    up.result = Plinth::HTTPTransfer::kAborted;
    Wait(ui, 20);
    EXPECT_TRUE(ui.Flow().Closing());

    // Abort in the details window ends the sequence without an upload.
    Ui details(up, true, "reports.invalid", true, [](const std::string&) { FAIL(); });
    details.Open("header", "report");
    Click(details, details.FatalErrorWindow(), Ui::kSendReport);
    Click(details, details.DetailsWindow(), Ui::kDetailsAbort);
    EXPECT_TRUE(details.Flow().Closing());
}

}  // namespace
