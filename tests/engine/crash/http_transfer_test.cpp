/*
 * Runs HTTP transfers against a socket on the loopback address and checks the result code, the
 * kept body and the bytes sent. Most tests give a LoopbackServer a canned answer, start a raw
 * request on an HTTPTransfer and poll with WaitForResult until the worker thread has settled it.
 * Timing tests use a silent server instead, ended by Abort, Rearm or a stepped clock. Where the
 * exact end or size of a body matters, HTTPResponseParser is also fed directly, without a socket.
 */
#include "engine/crash/HTTPTransfer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "loopback_server.h"
#include "platform/system/clock.h"

namespace {

using crashtest::LoopbackServer;
using crashtest::WaitForResult;
using Plinth::HTTPTransfer;

// One row of the table below; content is compared only when result is 0, so failing rows leave it
// empty.
struct AnswerCase {
    const char* name;
    std::string answer;
    int result;
    std::string content;
};

TEST(HTTPTransfer, AnswersReadOneByteAtATime) {
    // The sizes over the cap are one past it: 16777217 is 16 MiB + 1, and the hexadecimal chunk
    // size 1000001 is the same number. A length bounds the body, so "helloEXTRA" with length 5
    // keeps "hello", while an early close still succeeds with what came, here 5 of 100 bytes. The
    // chunk size "A " means 10, its trailing space ignored.
    const AnswerCase cases[] = {
        {"content length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA", 0, "hello"},
        {"header names ignore case", "HTTP/1.0 200 OK\r\ncontent-length: 3\r\n\r\nabcdef", 0, "abc"},
        {"until close", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\nall of it", 0, "all of it"},
        {"chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n5\r\npedia\r\n0\r\n\r\n", 0,
         "Wikipedia"},
        {"chunked lower case",
         "HTTP/1.1 200 OK\r\ntransfer-encoding: Chunked\r\n\r\nA \r\n0123456789\r\n0\r\n\r\n", 0,
         "0123456789"},
        {"any other coding is chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 0, "abc"},
        {"identity is plain", "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\n\r\n3\r\nabc", 0,
         "3\r\nabc"},
        {"closed mid body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort", 0, "short"},
        {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nabc", 3, ""},
        {"server error", "HTTP/1.1 500 Oops\r\n\r\n", 4, ""},
        {"short status line", "HTTP/1.1 2\r\n\r\n", 4, ""},
        {"closed before status", "", 4, ""},
        {"closed inside status", "HTTP/1.1 20", 4, ""},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nabc", 4, ""},
        {"length over cap", "HTTP/1.1 200 OK\r\nContent-Length: 16777217\r\n\r\nabc", 4, ""},
        {"chunk over cap", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000001\r\nabc", 4, ""},
        {"negative chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-4\r\nabcd", 4, ""},
        {"header line over cap", "HTTP/1.1 200 OK\r\nX: " + std::string(9000, 'a') + "\r\n\r\n", 4, ""},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server(c.answer);
        HTTPTransfer t;
        t.StartRawRequest(server.Url(), "GET / HTTP/1.1\r\n\r\n");
        EXPECT_EQ(WaitForResult(t), c.result);
        if (c.result == 0) {
            EXPECT_EQ(t.GetContent(), c.content);
        }
        // Request ends and joins the server thread, so it comes after the result; asking earlier
        // could cut the exchange short.
        EXPECT_EQ(server.Request(), "GET / HTTP/1.1\r\n\r\n");
    }
}

// The inner block gets a port from the kernel, runs one exchange and closes the listener on
// leaving, so the second transfer connects to a port this test no longer listens on.
TEST(HTTPTransfer, ClosedPortAnswersConnectionFailed) {
    int port;
    {
        LoopbackServer server("");
        port = server.Port();
        HTTPTransfer t;  // let the server finish by itself
        t.StartRawRequest(server.Url(), "GET / HTTP/1.1\r\n\r\n");
        WaitForResult(t);
    }
    HTTPTransfer t;
    t.StartRawRequest("http://127.0.0.1:" + std::to_string(port) + "/", "GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(WaitForResult(t), HTTPTransfer::kConnectFailed);
}

TEST(HTTPTransfer, SilentServerIsAbortedQuickly) {
    LoopbackServer server("", true);
    HTTPTransfer t;
    t.StartRawRequest(server.Url(), "GET / HTTP/1.1\r\n\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(t.GetResult(), HTTPTransfer::kInProgress);
    auto start = std::chrono::steady_clock::now();
    t.Abort();
    // The loop stops after 2 s, so a worker that ignores the abort fails the checks below instead
    // of keeping this loop spinning.
    while (t.IsActive() && std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(t.GetResult(), HTTPTransfer::kAborted);
    t.Rearm();
    EXPECT_EQ(t.GetResult(), HTTPTransfer::kIdle);
}

// The upload thread starts the exchange while the window's timer may rearm it: the two take turns,
// so a worker is never joined while it is being handed over.
TEST(HTTPTransfer, AStartOnOneThreadAndARearmOnAnotherTakeTurns) {
    LoopbackServer server("", true);
    HTTPTransfer t;
    for (int i = 0; i < 20; ++i) {
        // The Rearm below may run before, during or after this start; twenty rounds give the
        // overlaps a chance to occur.
        std::thread starter([&] { t.StartRawRequest(server.Url(), "GET / HTTP/1.1\r\n\r\n"); });
        t.Rearm();
        starter.join();
    }
    // The last start may have come after the loop's last Rearm, so one more is needed before kIdle
    // can be expected.
    t.Rearm();
    EXPECT_EQ(t.GetResult(), HTTPTransfer::kIdle);
}

// Time for the transfer's deadline, moved by the test; the worker thread reads it.
class SteppedClock : public platform::ClockSource {
public:
    uint64_t NowNs() override { return now_.load(); }
    // Moves the time at once without waiting. The factor is widened first because a 32-bit product
    // would wrap from 4295 ms on.
    void SleepMs(uint32_t ms) override { now_ += uint64_t{ms} * 1'000'000; }
    std::atomic<uint64_t> now_{1'000'000'000};
};

TEST(HTTPTransfer, ASilentServerIsGivenUpAtTheDeadline) {
    SteppedClock clock;
    // Installed before the transfer starts, so its deadline is counted in stepped time from the
    // beginning.
    platform::SetClockSource(&clock);
    LoopbackServer server("", true);
    HTTPTransfer t;
    t.StartRawRequest(server.Url(), "GET / HTTP/1.1\r\n\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // This stops 1000 ms short of the deadline, and the later step of 1001 ms lands 1 ms past it.
    // The real sleep after it lets the worker look at the new time.
    clock.SleepMs(HTTPTransfer::kDeadlineMs - 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(t.GetResult(), HTTPTransfer::kInProgress);
    clock.SleepMs(1001);
    const auto start = std::chrono::steady_clock::now();
    while (t.IsActive() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(t.GetResult(), HTTPTransfer::kAborted);
    // The clock is a local of this test, so it must be uninstalled before it goes out of scope.
    platform::SetClockSource(nullptr);
}

// An answer beyond the size cap fails and keeps none of what came before the excess.
TEST(HTTPTransfer, AnswersOverTheCapKeepNoContent) {
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n";
    LoopbackServer server(head + "1000001\r\nxyz");
    HTTPTransfer t;
    t.StartRawRequest(server.Url(), "GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(WaitForResult(t), HTTPTransfer::kBadStatus);
    EXPECT_EQ(t.GetContent(), "");

    // Without a length the body may run to the close, up to the cap.
    std::string kept;
    int resets = 0;
    // Body bytes go to the first callback as they are parsed; the second tells the receiver to
    // drop what it has stored.
    Plinth::HTTPResponseParser parser([&](const char* d, size_t n) { kept.append(d, n); },
                                      [&] {
                                          kept.clear();
                                          ++resets;
                                      });
    EXPECT_EQ(parser.Feed("HTTP/1.1 200 OK\r\n\r\n", 19), Plinth::HTTPResponseParser::kMore);
    const std::string piece(1 << 20, 'b');
    // Sixteen pieces of 1 MiB make 16777216 bytes, exactly the cap and still accepted; the single
    // byte fed afterwards exceeds it and causes the one reset.
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(parser.Feed(piece.data(), piece.size()), Plinth::HTTPResponseParser::kMore);
    EXPECT_EQ(kept.size(), size_t{16} << 20);
    EXPECT_EQ(parser.Feed("c", 1), Plinth::HTTPResponseParser::kBadStatus);
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(parser.Feed("more", 4), Plinth::HTTPResponseParser::kBadStatus);  // decided once
}

// A body whose end the answer itself shows is complete without waiting for the server to close.
TEST(HTTPTransfer, AnAnswerEndsWhereItsBodyEnds) {
    using Parser = Plinth::HTTPResponseParser;
    // The outcome is what one Feed of the whole answer returns. Body bytes are passed on before
    // the end is known: "hell" is 4 of 5 bytes, so it is kept while the parser asks for more.
    struct Case {
        const char* name;
        std::string answer;
        Parser::Outcome outcome;
        std::string kept;
    } cases[] = {
        {"whole length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", Parser::kComplete, "hello"},
        {"part of the length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhell", Parser::kMore, "hell"},
        {"empty length", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", Parser::kComplete, ""},
        {"last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhi\r\n0\r\n\r\n",
         Parser::kComplete, "hi"},
        {"no length", "HTTP/1.1 200 OK\r\n\r\nhello", Parser::kMore, "hello"},
    };
    for (const Case& c : cases) {
        std::string kept;
        Parser parser([&](const char* d, size_t n) { kept.append(d, n); }, [&] { kept.clear(); });
        EXPECT_EQ(parser.Feed(c.answer.data(), c.answer.size()), c.outcome) << c.name;
        EXPECT_EQ(kept, c.kept) << c.name;
    }
}

// No request is started here, yet parsing alone moves the result to kInProgress. The second URL
// names no port or path and gets 80 and "/", so the first URL's 8080 and "/a/b?c" must not linger.
TEST(HTTPTransfer, TargetUrlIsSplitIntoSchemeHostPortAndPath) {
    HTTPTransfer t;
    t.ParseTargetUrl("http://example.invalid:8080/a/b?c");
    EXPECT_EQ(t.GetScheme(), "http");
    EXPECT_EQ(t.GetHost(), "example.invalid");
    EXPECT_EQ(t.GetPort(), 8080);
    EXPECT_EQ(t.GetPath(), "/a/b?c");
    EXPECT_EQ(t.GetResult(), HTTPTransfer::kInProgress);
    t.ParseTargetUrl("reports.invalid");
    EXPECT_EQ(t.GetHost(), "reports.invalid");
    EXPECT_EQ(t.GetPort(), 80);
    EXPECT_EQ(t.GetPath(), "/");
    int id = t.GetId();
    t.Rearm();
    EXPECT_GT(t.GetId(), id);
    EXPECT_EQ(t.GetResult(), HTTPTransfer::kIdle);
}

TEST(HTTPTransfer, ReportUploadSendsTheExactMultipartRequest) {
    Plinth::CrashUpload u;
    // Given as zeta, alpha but expected as alpha, zeta: the extra fields leave in name order,
    // ahead of the fixed ones.
    u.extraFields = {{"zeta", "2"}, {"alpha", "1"}};
    u.productName = "Kandrel";
    u.productVersion = "1.0";
    u.userText = "it broke";
    u.errorTitle = "Exception at 0001:00000010";
    u.reportText = "line\r\n";
    u.attach = true;
    // The explicit length keeps the zero byte; built from the bare literal, the string would end
    // after "D".
    u.attachmentBytes = std::string("D\0M", 3);
    LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    u.reportServer = server.Url();
    const std::string b = "---------------------------7d3e1f30eec";
    // One text part: "--" plus the boundary opens it, and a blank line parts its header from the
    // value.
    auto field = [&](const char* n, const char* v) {
        return "--" + b + "\r\nContent-Disposition: form-data; name=\"" + n + "\"\r\n\r\n" + v + "\r\n";
    };
    std::string body = field("alpha", "1") + field("zeta", "2") + field("prod", "Kandrel") +
                       field("version", "1.0") + field("usertext", "it broke") +
                       field("errortitle", "Exception at 0001:00000010") + field("errortext", "line\r\n") +
                       "--" + b +
                       "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"plinth.dmo\"\r\n"
                       "Content-Type: application/octet-stream\r\n\r\n" +
                       std::string("D\0M", 3) + "\r\n--" + b + "--\r\n";
    // Host repeats the server string with its port, and Content-Length counts the body's bytes,
    // including the zero byte.
    std::string expected =
        "POST /error_report.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" + b +
        "\r\nUser-Agent: Mozilla/4.0 (compatible; plinth)\r\nHost: " + server.Url() +
        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    std::string request = Plinth::BuildReportRequest(u);
    EXPECT_EQ(request, expected);
    HTTPTransfer t;
    t.StartRawRequest(u.reportServer, request);
    EXPECT_EQ(WaitForResult(t), HTTPTransfer::kDone);
    EXPECT_EQ(t.GetContent(), "ok");
    EXPECT_EQ(server.Request(), expected);
}

}  // namespace
