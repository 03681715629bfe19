/*
 * Tests the log tail, the error box, the assertion box and the failure hooks that lead to them.
 * The Boxes fixture puts its own handler in place of real message boxes: it records the request,
 * runs the test's during_box action and returns the scripted answer. A test therefore sets answer
 * and during_box first, makes the call, and then looks at the result, at shown and at the default
 * log. TearDown gives back the process-wide handler, assertion switch and quit request.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/system/msgbox.h"
#include "platform/system/quit.h"
#include "platform/window/window.h"
#include "support/test_env.h"
#include "zelvo/assertion.h"
#include "zelvo/log.h"
#include "zelvo_env.h"

namespace {

using kandrel::test::MakeTempDir;
using kandrel::test::WriteFileBytes;

// Lines end in "\r\n" here while the expected tails have a bare "\n", so the tests also hold
// log_tail to dropping the carriage return.
std::string numbered_lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

TEST(LogTail, ShowsTheLastEightLinesInFileOrder) {
    const std::string dir = MakeTempDir("tail");
    WriteFileBytes(dir + "/three.log", numbered_lines(3));
    EXPECT_EQ(zelvo::log_tail(dir + "/three.log", "x.log"),
              "Recent log entries (\"x.log\"):\nline 1\nline 2\nline 3\n\n");

    WriteFileBytes(dir + "/twenty.log", numbered_lines(20));
    std::string want = "Recent log entries (\"x.log\"):\n";
    // The last eight of twenty lines are 13 to 20.
    for (int i = 13; i <= 20; ++i) want += "line " + std::to_string(i) + "\n";
    EXPECT_EQ(zelvo::log_tail(dir + "/twenty.log", "x.log"), want + "\n");

    // A missing file and an empty path are no error: the heading still comes, followed by the
    // blank line that ends every tail.
    EXPECT_EQ(zelvo::log_tail(dir + "/missing.log", "m.log"), "Recent log entries (\"m.log\"):\n\n");
    EXPECT_EQ(zelvo::log_tail("", "m.log"), "Recent log entries (\"m.log\"):\n\n");
}

TEST(LogTail, CutsLongLinesAndReadsOn) {
    const std::string dir = MakeTempDir("tail");
    // Of the 1000 characters 258 are kept. The rest of the line must be skipped up to its end, or
    // "after" would not come next in the tail.
    const std::string long_line(1000, 'L');
    WriteFileBytes(dir + "/long.log", "before\r\n" + long_line + "\r\nafter\r\n");
    EXPECT_EQ(zelvo::log_tail(dir + "/long.log", "l.log"),
              "Recent log entries (\"l.log\"):\nbefore\n" + std::string(258, 'L') + "\nafter\n\n");
}

// Answers message boxes from a script and records what they showed.
class Boxes : public testing::Test {
protected:
    // The handler captures this fixture, so it must be taken out again before the fixture is
    // destroyed.
    void SetUp() override {
        platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
            // Recorded before during_box runs, so the request is kept even when that action throws
            // or opens another box.
            shown.push_back(r);
            if (during_box) during_box();
            return answer;
        });
    }
    void TearDown() override {
        platform::SetMessageBoxHandler(nullptr);
        zelvo::set_assertion_switch(false);
        int code;
        // Takes away a quit request that a test left pending, so that it does not reach the next
        // test. The code itself is not needed.
        platform::TakeQuitRequest(code);
    }
    std::vector<platform::MessageBoxRequest> shown;
    // What happens while the box is up; empty for nothing. It may throw, which then leaves the
    // handler as a failure of the box itself.
    std::function<void()> during_box;
    int answer = platform::IDOK;
};

TEST_F(Boxes, ErrorBoxMapsKindsToButtonsAndButtonsToAnswers) {
    using namespace platform;
    const unsigned always = MB_TOPMOST | MB_SETFOREGROUND | MB_ICONERROR;
    // Each row gives the kind asked for, the button pressed, the style the box must have and the
    // answer expected. Abort and Cancel answer 1, Retry 2, Ignore 4 and OK 0. Kinds 0, 1 and 5 all
    // get a plain OK box, and kind 5 answers 0 even for a button that box does not have.
    struct Case {
        int kind;
        int button;
        unsigned style;
        int want;
    } cases[] = {
        {1, IDOK, MB_OK | always, 0},
        {0, IDOK, MB_OK | always, 0},
        {3, IDRETRY, MB_RETRYCANCEL | always, 2},
        {3, IDCANCEL, MB_RETRYCANCEL | always, 1},
        {7, IDABORT, MB_ABORTRETRYIGNORE | MB_DEFBUTTON2 | always, 1},
        {7, IDRETRY, MB_ABORTRETRYIGNORE | MB_DEFBUTTON2 | always, 2},
        {7, IDIGNORE, MB_ABORTRETRYIGNORE | MB_DEFBUTTON2 | always, 4},
        {7, 10, MB_ABORTRETRYIGNORE | MB_DEFBUTTON2 | always, 2},  // try again
        {7, 11, MB_ABORTRETRYIGNORE | MB_DEFBUTTON2 | always, 4},  // continue
        {5, IDYES, MB_OK | always, 0},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so that shown[0] is this row's request and a size of 1 means
        // exactly one box.
        shown.clear();
        answer = c.button;
        EXPECT_EQ(zelvo::report_error("msg", "Cap", c.kind, 0, nullptr), c.want) << c.kind << " " << c.button;
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].style, c.style) << c.kind;
        EXPECT_EQ(shown[0].caption, "Cap");
    }
}

TEST_F(Boxes, ErrorBoxShowsTheLogTailFromWhereTheLogWasOpened) {
    // These entries are the newest in the default log when the box is built, so they must stand at
    // the end of the tail, directly before the details.
    for (int i = 0; i < 3; ++i) {
        if (zelvo::LogEntry e = zelvo::info_log().begin_default_entry())
            e << "tail marker " << i << std::endl;
    }
    zelvo::report_error("Something broke", "Error", 1, 0, "details here\n");
    ASSERT_EQ(shown.size(), 1u);
    const std::string& text = shown[0].text;
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the message and the heading. Older log lines may follow the heading, which is why the whole
    // text is not compared.
    EXPECT_EQ(text.rfind("Something broke\n\nRecent log entries (\"test_zelvo.log\"):\n", 0), 0u) << text;
    EXPECT_NE(text.find("[] tail marker 0\n[] tail marker 1\n[] tail marker 2\n\ndetails here\n"),
              std::string::npos)
        << text;
}

TEST_F(Boxes, ErrorBoxFailuresAreLoggedAndAnswerAbort) {
    // The exception comes out of the handler, and report_error must catch it and answer 1, as for
    // Abort. The std::exception is logged with its text; the thrown int has none and gets the
    // shorter line. Message and caption are null in both calls.
    during_box = [] { throw std::runtime_error("boom"); };
    EXPECT_EQ(zelvo::report_error(nullptr, nullptr, 7, 0, nullptr), 1);
    during_box = [] { throw 5; };
    EXPECT_EQ(zelvo::report_error(nullptr, nullptr, 7, 0, nullptr), 1);
    const std::string log = kandrel::test::DefaultLogText();
    EXPECT_NE(log.find("[] error: z::report_error() failed with std::exception: boom\r\n"),
              std::string::npos);
    EXPECT_NE(log.find("[] error: z::report_error() failed\r\n"), std::string::npos);
}

TEST_F(Boxes, AssertionBoxAnswersAndDetails) {
    const zelvo::FailureSite site{"src/a.cpp", 77, "zelvo::A::f"};
    // The assertion box has its own answers, unlike report_error: Ignore is 1, Retry 0 and Abort
    // 2. OK stands for a button outside these three and counts as Abort.
    struct Case {
        int button, want;
    } cases[] = {
        {platform::IDIGNORE, 1}, {platform::IDRETRY, 0}, {platform::IDABORT, 2}, {platform::IDOK, 2}};
    for (const Case& c : cases) {
        shown.clear();
        answer = c.button;
        EXPECT_EQ(zelvo::show_assertion_message(site, "it failed"), c.want);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "Assertion failed!");
    }
    // Refers into shown, so it must not be used after shown is cleared below. It is the text of
    // the last row's box.
    const std::string& text = shown[0].text;
    EXPECT_EQ(text.rfind("it failed\n\n", 0), 0u);
    const std::string details =
        "File:     src/a.cpp\nLine:     77\nFunction: zelvo::A::f\n"
        "\nPress 'Abort'  to stop program execution\nPress 'Retry'  to debug program\n"
        "Press 'Ignore' to continue program execution\n";
    // Only the end is compared, as the text between the message and the details is not fixed by
    // this test.
    EXPECT_EQ(text.substr(text.size() - details.size()), details);

    shown.clear();
    zelvo::show_assertion_message({nullptr, 0, nullptr}, "bare");
    EXPECT_EQ(shown[0].text.find("File:"), std::string::npos);
    EXPECT_EQ(shown[0].text.find("Line:"), std::string::npos);
    EXPECT_EQ(shown[0].text.find("Function:"), std::string::npos);
}

// Leaves every message to the default handling; the windows are needed only to hold the focus.
platform::MessageResult PlainWindow(platform::WindowHandle w, uint32_t m, uint32_t wp, int32_t lp) {
    return platform::DefWindowProcedure(w, m, wp, lp);
}

TEST_F(Boxes, TheErrorBoxKeepsItsOwnerAndTheAssertionBoxTakesTheFocusedWindow) {
    // The owner 42 is no window made here: the handler only records it, and the box must pass it
    // on as given.
    zelvo::report_error("m", "c", 1, 42, nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].owner, 42u);

    ASSERT_TRUE(platform::StartWindowSystem(platform::WindowBackendKind::Headless));
    platform::RegisterWindowClass({"Owners", 0, &PlainWindow, ""});
    const platform::WindowHandle first =
        platform::CreateAppWindow("Owners", "first", platform::WS_POPUP, 0, 0, 0, 64, 64);
    const platform::WindowHandle second =
        platform::CreateAppWindow("Owners", "second", platform::WS_POPUP, 0, 0, 0, 64, 64);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    platform::SetKeyboardFocus(second);
    zelvo::show_assertion_message({}, "owned");
    platform::SetKeyboardFocus(first);
    zelvo::show_assertion_message({}, "owned again");
    // With the window system stopped there is no focused window, so the last box must have owner
    // 0.
    platform::StopWindowSystem();
    zelvo::show_assertion_message({}, "no window");
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[1].owner, second);
    EXPECT_EQ(shown[2].owner, first);
    EXPECT_EQ(shown[3].owner, 0u);
}

TEST_F(Boxes, NestedFailureIsLoggedWithoutASecondBox) {
    int nested_answer = -1;
    during_box = [&] {
        during_box = nullptr;
        nested_answer = zelvo::show_assertion_message({"src/n.cpp", 3, "zelvo::N::g"}, "inner failure");
    };
    answer = platform::IDIGNORE;
    EXPECT_EQ(zelvo::show_assertion_message({"src/o.cpp", 1, "zelvo::O::h"}, "outer failure"), 1);
    // The inner failure gets 1, the answer for Ignore, without reaching the handler. That is why
    // shown holds the outer box alone.
    EXPECT_EQ(nested_answer, 1);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_NE(kandrel::test::DefaultLogText().find("[assertion] error: Nested failed assertion: \r\n" +
                                                   std::string(19, ' ') +
                                                   "    src/n.cpp(3) : zelvo::N::g : inner failure\r\n"),
              std::string::npos);
    // The depth is back to 0: the next request shows a box again.
    zelvo::show_assertion_message({}, "again");
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(Boxes, PendingQuitRequestSurvivesTheBox) {
    platform::PostQuitRequest(3);
    // Starts as true, so that false can only come from during_box having run and found no request.
    bool seen_during_box = true;
    during_box = [&] { seen_during_box = platform::HasQuitRequest(); };
    answer = platform::IDIGNORE;
    zelvo::show_assertion_message({}, "with quit");
    EXPECT_FALSE(seen_during_box);
    int code = 0;
    // The request was held back while the box was up and must be pending again afterwards, with
    // its code unchanged.
    ASSERT_TRUE(platform::TakeQuitRequest(code));
    EXPECT_EQ(code, 3);
}

TEST_F(Boxes, HookWithTheSwitchOnAsksFirstAndLogsAfter) {
    zelvo::set_assertion_switch(true);
    answer = platform::IDIGNORE;
    // The default log is shared by the tests of the process, so its length now marks where this
    // test's own entries begin.
    const std::string before = kandrel::test::DefaultLogText();
    // Ignore lets the failure go on, so the exception is still thrown after the box.
    EXPECT_THROW(zelvo::throw_logic_error({"src/h.cpp", 9, "zelvo::H::k"}, "switch on"), std::logic_error);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.rfind("switch on\n\n", 0), 0u);
    const std::string log = kandrel::test::DefaultLogText().substr(before.size());
    EXPECT_EQ(log.rfind("[exception] error: class std::logic_error\r\n", 0), 0u) << log;

    // on_failure answers true for Retry, the wish to debug, and false for Ignore.
    answer = platform::IDRETRY;
    EXPECT_TRUE(zelvo::on_failure({}, std::runtime_error("debug me")));
    answer = platform::IDIGNORE;
    EXPECT_FALSE(zelvo::on_failure({}, std::runtime_error("go on")));
}

TEST(AssertionDeathTest, AbortAnswerEndsTheProgram) {
    // A forked child would write its failure into the parent's log file.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The handler and the switch are set inside the statement, so they change only the child
    // process. The empty pattern accepts whatever the child prints; the signal is what counts.
    EXPECT_EXIT(
        {
            platform::SetMessageBoxHandler(
                [](const platform::MessageBoxRequest&) { return platform::IDABORT; });
            zelvo::set_assertion_switch(true);
            zelvo::throw_runtime_error({}, "fatal");
        },
        testing::KilledBySignal(SIGABRT), "");
}

}  // namespace
