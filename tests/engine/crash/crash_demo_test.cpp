// The crash reporter's and the HTTP transfer's part in demo recording and playback.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/app/app_fixture.h"
#include "engine/crash/CrashReporter.h"
#include "engine/crash/HTTPTransfer.h"
#include "loopback_server.h"
#include "platform/crash/crash_capture.h"
#include "platform/system/file.h"
#include "platform/system/thread.h"
#include "platform/window/window.h"
#include "support/child_process.h"
#include "support/test_env.h"

namespace {

using crashtest::LoopbackServer;
using Plinth::HTTPTransfer;

class CrashDemoTest : public apptest::AppTest {
protected:
    static void Record(apptest::TestApp& app, const std::string& file) {
        app.mProductVersion = "1.0";
        app.mDemo->mFileName = file;
        app.mDemo->mRecording = true;
    }
    static void Replay(apptest::TestApp& app, const std::string& file) {
        app.mProductVersion = "1.0";
        app.mDemo->mFileName = file;
        std::string message;
        ASSERT_TRUE(app.ReadDemoFile(&message)) << message;
        app.mDemo->mPlaying = true;
    }
};

struct Seen {
    int result;
    std::string content;
};

Seen SyncAt(apptest::TestApp& app, HTTPTransfer& t, int update) {
    app.mUpdateCount = update;
    t.SyncWithDemo();
    return {t.GetResult(), t.GetContent()};
}

// Recorded transfer results come back in a replay at the same updates; the replay opens no socket,
// and a crash closes the recording with its own record so the replay can end where it did.
TEST_F(CrashDemoTest, TransferResultsAreRecordedAndReplayedAndTheCrashClosesTheDemo) {
    const std::string file = kandrel::test::MakeTempDir("demo") + "/crash.dmo";
    {
        apptest::TestApp rec;
        Record(rec, file);
        LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        server.Hold();
        HTTPTransfer::SetNextTransferId(500);
        HTTPTransfer t;
        t.StartRawRequest(server.Url(), "GET / HTTP/1.1\r\n\r\n");
        EXPECT_EQ(SyncAt(rec, t, 3).result, HTTPTransfer::kInProgress);
        server.Release();
        ASSERT_EQ(crashtest::WaitForResult(t), HTTPTransfer::kDone);
        const int bits = rec.mDemo->mStream.BitLength();
        EXPECT_EQ(SyncAt(rec, t, 5).content, "ok");
        EXPECT_GT(rec.mDemo->mStream.BitLength(), bits);
        const int recorded = rec.mDemo->mStream.BitLength();
        SyncAt(rec, t, 6);  // nothing changed: nothing written
        EXPECT_EQ(rec.mDemo->mStream.BitLength(), recorded);

        rec.mUpdateCount = 9;
        EXPECT_EQ(rec.CloseDemoForCrashReport(), file);
        EXPECT_FALSE(rec.mDemo->mRecording);
    }

    apptest::TestApp play;
    ASSERT_NO_FATAL_FAILURE(Replay(play, file));
    LoopbackServer server("HTTP/1.1 500 Wrong\r\n\r\n");
    HTTPTransfer::SetNextTransferId(500);
    HTTPTransfer t;
    t.StartRawRequest(server.Url(), "GET / HTTP/1.1\r\n\r\n");
    HTTPTransfer other;  // a later number: the records are not its own
    EXPECT_EQ(SyncAt(play, t, 0).result, HTTPTransfer::kInProgress);
    EXPECT_EQ(SyncAt(play, t, 3).result, HTTPTransfer::kInProgress);
    EXPECT_EQ(SyncAt(play, other, 5).result, HTTPTransfer::kIdle);
    Seen done = SyncAt(play, t, 5);
    EXPECT_EQ(done.result, HTTPTransfer::kDone);
    EXPECT_EQ(done.content, "ok");
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(server.Request(), "");  // nobody connected

    play.mUpdateCount = 9;
    ASSERT_TRUE(play.mDemo->ReadNextRecordHeader());
    EXPECT_FALSE(play.mDemo->mNextIsPointer);
    EXPECT_EQ(play.mDemo->mNextCommand, 31);
    play.mDemo->mPlaying = false;
}

// A record made while the answer is still arriving carries no content: the replay sees the
// content only with the result that ends the transfer.
TEST_F(CrashDemoTest, ARecordOfATransferUnderWayCarriesNoContent) {
    const std::string file = kandrel::test::MakeTempDir("demo") + "/partial.dmo";
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n";
    {
        apptest::TestApp rec;
        Record(rec, file);
        LoopbackServer server(head + "abcd");
        server.Hold(head.size() + 2);
        HTTPTransfer::SetNextTransferId(700);
        HTTPTransfer t;
        t.StartRawRequest(server.Url(), "GET / HTTP/1.1\r\n\r\n");
        for (int i = 0; i < 500 && t.GetContent() != "ab"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(t.GetContent(), "ab");
        EXPECT_EQ(SyncAt(rec, t, 3).result, HTTPTransfer::kInProgress);
        server.Release();
        ASSERT_EQ(crashtest::WaitForResult(t), HTTPTransfer::kDone);
        SyncAt(rec, t, 5);
        rec.mUpdateCount = 6;
        EXPECT_EQ(rec.CloseDemoForCrashReport(), file);
    }
    apptest::TestApp play;
    ASSERT_NO_FATAL_FAILURE(Replay(play, file));
    LoopbackServer server("HTTP/1.1 500 Wrong\r\n\r\n");
    HTTPTransfer::SetNextTransferId(700);
    HTTPTransfer t;
    t.StartRawRequest(server.Url(), "GET / HTTP/1.1\r\n\r\n");
    const Seen underWay = SyncAt(play, t, 3);
    EXPECT_EQ(underWay.result, HTTPTransfer::kInProgress);
    EXPECT_EQ(underWay.content, "");
    const Seen done = SyncAt(play, t, 5);
    EXPECT_EQ(done.result, HTTPTransfer::kDone);
    EXPECT_EQ(done.content, "abcd");
    play.mDemo->mPlaying = false;
}

// The reporter on another thread waits until the UI loop has paused in its step; a loop that does
// not pause in time is reported, and a fault on the UI thread itself needs no pause.
TEST_F(CrashDemoTest, ReporterParksTheUiLoopBeforeTouchingTheDemo) {
    apptest::TestApp app;
    app.mLoopRunning = true;
    app.mMainThreadId = platform::CurrentThreadId();
    EXPECT_TRUE(app.ParkLoopForCrashReport(app.mMainThreadId, 1000));
    EXPECT_EQ(app.mCrashPark.load(), 0);

    const uint32_t other = app.mMainThreadId + 1;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(app.ParkLoopForCrashReport(other, 50));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    app.ReleaseParkedLoop();

    std::atomic<bool> parked{false};
    std::atomic<bool> wroteWhileParked{false};
    std::thread reporter([&] {
        parked = app.ParkLoopForCrashReport(other, 5000);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        wroteWhileParked = true;
        app.ReleaseParkedLoop();
    });
    // The UI thread steps until the reporter has asked, then the step holds it.
    while (app.mCrashPark.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    app.ApplicationStep(nullptr);
    EXPECT_TRUE(wroteWhileParked.load());
    reporter.join();
    EXPECT_TRUE(parked.load());
    app.mLoopRunning = false;
}

// The report is put on the clipboard for the player to paste, but not by a demo's replay: the
// replay must leave the clipboard as the recording left it.
TEST_F(CrashDemoTest, TheReportGoesToTheClipboardUnlessADemoPlays) {
    for (bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "playing" : "not playing");
        apptest::TestApp app;
        app.mDemo->mPlaying = playing;
        platform::SetClipboardText("before");
        platform::crash::FaultContext fault;
        fault.signal = SIGSEGV;
        fault.exceptionCode = 0xC0000005u;
        testing::internal::CaptureStderr();
        Plinth::BuildAndShowReport(fault);
        const std::string shown = testing::internal::GetCapturedStderr();
        app.mDemo->mPlaying = false;
        const std::string clipboard = platform::GetClipboardText();
        if (playing) {
            EXPECT_EQ(clipboard, "before");
        } else {
            EXPECT_NE(clipboard.find("Access Violation"), std::string::npos) << clipboard;
            EXPECT_NE(clipboard.find("Product: KandrelTest"), std::string::npos) << clipboard;
        }
        EXPECT_NE(shown.find("Product: KandrelTest"), std::string::npos) << shown;
        std::remove("crash.txt");
    }
}

#if !defined(KANDREL_SANITIZED)
// The report is written in the child's own folder, its windows' text goes nowhere.
void EnterFaultingChild(const std::string& dir) {
    if (::chdir(dir.c_str()) != 0) ::_exit(90);
    std::freopen("/dev/null", "w", stderr);
}

// A real fault in a child that records a demo: the report names the application, and the demo
// file ends with the crash record, whether the UI thread faulted or another one did while the UI
// loop kept stepping.
TEST_F(CrashDemoTest, FaultWhileRecordingWritesTheDemoWithTheCrashRecord) {
    for (bool otherThread : {false, true}) {
        SCOPED_TRACE(otherThread ? "other thread" : "UI thread");
        const std::string dir = kandrel::test::MakeTempDir("crashdemo");
        const std::string file = dir + "/rec.dmo";
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            EnterFaultingChild(dir);
            apptest::TestApp app;
            Record(app, file);
            app.mUpdateCount = 4;
            app.mDemo->WriteCommand(9);
            app.mUpdateCount = 6;
            Plinth::InstallFilter();
            if (!otherThread) *static_cast<volatile int*>(nullptr) = 1;
            app.mMainThreadId = platform::CurrentThreadId();
            app.mLoopRunning = true;
            std::thread([] {
                platform::crash::PrepareThread();
                *static_cast<volatile int*>(nullptr) = 1;
            }).detach();
            for (;;) app.ApplicationStep(nullptr);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);
        std::string report;
        ASSERT_TRUE(platform::ReadWholeFile(dir + "/crash.txt", report));
        EXPECT_NE(report.find("Product: KandrelTest"), std::string::npos) << report;

        apptest::TestApp play;
        play.mProductVersion = "1.0";
        play.mDemo->mFileName = file;
        std::string message;
        ASSERT_TRUE(play.ReadDemoFile(&message)) << message;
        play.mUpdateCount = 4;
        ASSERT_TRUE(play.mDemo->ReadNextRecordHeader());
        EXPECT_EQ(play.mDemo->mNextCommand, 9);
        // Then only fillers (the stepping loop may have counted on) and the crash record.
        play.mDemo->mNeedHeader = true;
        int records = 0;
        while (!play.mDemo->PlaybackEnded()) {
            play.mDemo->ReadNextRecordHeader();
            play.mDemo->mNeedHeader = true;
            EXPECT_FALSE(play.mDemo->mNextIsPointer);
            EXPECT_EQ(play.mDemo->mNextCommand, 31);
            ++records;
        }
        EXPECT_GE(records, 1);
        EXPECT_GE(play.mDemo->mLastRecordUpdate, 6);
    }
}

// The display's lock is held while a frame is presented; hiding the application for the report
// takes it to change the cursor. The report goes on without the hiding: the file is written and
// the process ends by its signal, where it used to hang.
TEST_F(CrashDemoTest, AFaultWhileTheDisplayIsLockedStillWritesTheReportAndEnds) {
    const std::string dir = kandrel::test::MakeTempDir("crashlock");
    const std::string file = dir + "/rec.dmo";
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        EnterFaultingChild(dir);
        apptest::TestApp app;
        Record(app, file);
        app.mDDInterface.reset(app.NewDisplayInterface());
        Plinth::InstallFilter();
        app.mDDInterface->mLock.Lock();
        *static_cast<volatile int*>(nullptr) = 1;
        ::_exit(91);
    }
    int status = 0;
    ASSERT_TRUE(kandrel::test::WaitForChildWithin(child, 30000, status)) << "the child hung";
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    std::string report;
    ASSERT_TRUE(platform::ReadWholeFile(dir + "/crash.txt", report));
    EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005)", 0), 0u) << report;
    EXPECT_NE(report.find("Product: KandrelTest"), std::string::npos) << report;
    // The demo takes no display lock: it is still written.
    apptest::TestApp play;
    Replay(play, file);
}
#endif

}  // namespace
