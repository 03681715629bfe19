#include "engine/crash/CrashReporter.h"
#include "engine/crash/CrashWindows.h"
#include "engine/crash/HTTPTransfer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/util/Strings.h"

#include "support/test_env.h"

namespace {

using platform::crash::FaultContext;

__attribute__((noinline)) void MarkerFunction() { asm volatile(""); }

TEST(CrashReport, FaultTextNamesTheExceptionAndTheFirstSection) {
  FaultContext f;
  f.exceptionCode = 0xC0000005;
  f.address = f.rip = reinterpret_cast<uint64_t>(&MarkerFunction);
  f.threadId = 0x1A2B;
  f.rax = 0x1122334455667788ull;
  f.frameCount = 1;
  f.framePc[0] = f.address;
  std::snprintf(f.frameName[0], sizeof f.frameName[0], "%s", "_ZN6Plinth6UpdateEv");
  f.frameOffset[0] = 4;
  std::string title;
  std::string text = Plinth::BuildFaultText(f, title);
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
  EXPECT_EQ(text.rfind("Unknown exception: (code 0x12345678) at address ", 0), 0u);
}

TEST(CrashReport, SignalsMapToExceptionCodes) {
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
    EXPECT_EQ(platform::crash::ExceptionCodeForSignal(c.signal, c.code, c.data, c.sp), c.expected) << c.signal;
}

TEST(CrashReport, MapFileNamesAddressesAndReplacesOnlyWhatMatched) {
  std::ifstream in(kandrel::test::DataDir() + "/crash/sample.map");
  ASSERT_TRUE(in);
  Plinth::MapFileSymbols map = Plinth::ParseMapFile(in);
  EXPECT_EQ(map.symbols.size(), 3u);
  EXPECT_EQ(map.lines.size(), 4u);
  std::string report = "A 0001:00000010 B 0001:14 C 0001:00000005 D 0003:00000001 E 0001:00000204\r\n";
  std::string out = Plinth::SymbolizeReport(report, map);
  EXPECT_EQ(out,
            "A _main\r\n    C:\\src\\main.cpp line 12 +0x0 B _main+0x4\r\n    C:\\src\\main.cpp line 12 +0x4"
            " C 0001:00000005 D 0003:00000001 E ?Update@Board@@QAEXXZ+0x4\r\n    C:\\src\\main.cpp line 20 +0x1C4\r\n");
  // A name that itself looks like an address is not scanned again.
  map.symbols[{1, 0x300}] = "ABCD:00000010";
  EXPECT_EQ(Plinth::SymbolizeReport("0001:00000300", map), "ABCD:00000010\r\n    C:\\src\\main.cpp line 20 +0x2C0");
}

TEST(CrashReport, HexTextIsStrict) {
  uint32_t v = 0;
  EXPECT_TRUE(Plinth::ParseHexText("00aF", v));
  EXPECT_EQ(v, 0xAFu);
  EXPECT_FALSE(Plinth::ParseHexText("12G4", v));
  EXPECT_FALSE(Plinth::ParseHexText("", v));
  EXPECT_FALSE(Plinth::ParseHexText("123456789", v));
}

#if !defined(KANDREL_SANITIZED)
volatile int gZero = 0;

__attribute__((noinline)) int Recurse(int depth) {
  volatile char pad[1024];
  pad[0] = char(depth);
  return gZero >= 0 ? Recurse(depth + 1) + pad[0] : 0;
}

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
      {"stack overflow", SIGSEGV, "Stack Overflow (code 0xc00000fd)", [] { std::printf("%d", Recurse(0)); }},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = kandrel::test::MakeTempDir();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(90);
      std::freopen("/dev/null", "w", stderr);
      Plinth::InstallCrashReporter();
      c.crash();
      ::_exit(91);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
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
    EXPECT_NE(report.substr(stack, 16).find_first_not_of("0123456789ABCDEF"), 0u) << report;
    EXPECT_NE(report.find("RIP:"), std::string::npos);
  }
}
#endif

// A transfer double for the windows.
struct FakeUpload : Plinth::UploadPoller {
  int result = Plinth::HTTPTransfer::kIdle;
  bool running = false;
  int rearms = 0, aborts = 0;
  int Result() override { return result; }
  bool Running() override { return running; }
  void Rearm() override {
    ++rearms;
    result = Plinth::HTTPTransfer::kIdle;
  }
  void Abort() override { ++aborts; }
};

using Screen = Plinth::CrashWindowFlow::Screen;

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
  flow.PressContinue(std::string(9000, 'x'));
  EXPECT_EQ(flow.UserText().size(), 8191u);
  EXPECT_EQ(starts, 1);
  for (int dots = 0; dots < 11; ++dots) {
    std::string expected = "Please Wait";
    for (int i = 0; i < dots % 10; ++i) expected += " .";
    EXPECT_EQ(flow.ProgressText(), expected);
    flow.Timer1s();
  }
  up.result = Plinth::HTTPTransfer::kInProgress;
  flow.Timer20ms();
  EXPECT_EQ(flow.GetScreen(), Screen::Progress);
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
  EXPECT_EQ(up.aborts, 2);
  up.running = false;
  up.result = Plinth::HTTPTransfer::kAborted;
  flow.Timer20ms();
  EXPECT_TRUE(flow.Closing());

  // Nothing ever started: the window still closes.
  FakeUpload idle;
  Plinth::CrashWindowFlow never(idle, true, "reports.invalid", true, [] {});
  never.PressSendReport();
  never.PressContinue("");
  never.PressProgressAbort();
  never.Timer20ms();
  EXPECT_TRUE(never.Closing());
}

}  // namespace
