/*
 * Runs an HTTP request on a worker thread and builds the multipart post of a crash report.
 * StartRawRequest splits the URL, stores the request and starts RunTransfer, which connects,
 * sends, receives through HTTPResponseParser and settles mResult. Other threads poll mResult and
 * end the worker through mAborted and mStop. mControlLock guards starting, rearming and joining,
 * while mContentLock guards the body. During demo playback no worker starts, and SyncWithDemo
 * supplies recorded results instead.
 */
#include "engine/crash/HTTPTransfer.h"

#include <chrono>
#include <cstring>

#include "engine/app/PlinthAppBase.h"
#include "engine/crash/HTTPResponseParser.h"
#include "engine/util/Strings.h"
#include "platform/crash/crash_capture.h"
#include "platform/net/socket.h"
#include "platform/system/clock.h"
#include "platform/system/debug.h"

namespace Plinth {

namespace {

// Numbers are drawn by the constructor, by Rearm and again by ParseTargetUrl after its Rearm. A
// first transfer is thus 1 when made and 3 once its request starts; playback must make the same
// calls in the same order for its records to match.
std::atomic<int> gNextTransferId{1};
int NewTransferId() { return gNextTransferId.fetch_add(1); }

}  // namespace

HTTPTransfer::HTTPTransfer() : mId(NewTransferId()) {}

void HTTPTransfer::SetNextTransferId(int id) { gNextTransferId = id; }

HTTPTransfer::~HTTPTransfer() {
    // Both flags must be set before the join, or the destructor could wait until the exchange ends
    // by itself. A std::thread destroyed while joinable would terminate the program.
    mAborted = true;
    mStop = true;
    JoinWorker();
}

void HTTPTransfer::JoinWorker() {
    // The mutex is recursive because Rearm gets here already holding it. RunTransfer does not take
    // this lock, so waiting for the worker while holding it cannot deadlock.
    std::lock_guard<std::recursive_mutex> hold(mControlLock);
    if (mWorker.joinable()) mWorker.join();
    // The flag stays true after the worker has finished, until this join; it means a thread still
    // has to be joined, not that one is busy.
    mThreadRunning = false;
}

void HTTPTransfer::Rearm() {
    std::lock_guard<std::recursive_mutex> hold(mControlLock);
    if (mThreadRunning) {
        mAborted = true;
        mStop = true;
        JoinWorker();
        // The old exchange's last result is passed to the demo now, while mId and mResult still
        // belong to it.
        SyncWithDemo();
    }
    mResult = kIdle;
    // Resetting both results together keeps the return to kIdle from being recorded as a change.
    mLastSyncedResult = kIdle;
    mId = NewTransferId();
    {
        std::lock_guard<std::mutex> hold(mContentLock);
        mContent.clear();
    }
    mTarget.clear();
    mSendBuffer.clear();
    mPath.clear();
    mStop = false;
    mAborted = false;
}

void HTTPTransfer::ParseTargetUrl(const std::string& url) {
    Rearm();
    mId = NewTransferId();
    mTarget = url;
    mStop = false;
    mAborted = false;
    mResult = kInProgress;
    mPort = 80;
    mScheme.clear();
    size_t hostStart = 0;
    size_t slashes = url.find("//");
    if (url.size() >= 2 && slashes != std::string::npos) {
        mScheme = slashes > 0 ? url.substr(0, slashes - 1) : "";
        hostStart = slashes + 2;
    }
    size_t pathStart = url.find('/', hostStart);
    mHost = url.substr(hostStart, pathStart == std::string::npos ? std::string::npos : pathStart - hostStart);
    mPath = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    size_t colon = mHost.find(':');
    if (colon != std::string::npos) {
        int port = 0;
        mPort = ParseInteger(mHost.substr(colon + 1), port) ? port : 0;
        mHost.resize(colon);
    }
}

void HTTPTransfer::StartRawRequest(const std::string& url, const std::string& request) {
    std::lock_guard<std::recursive_mutex> hold(mControlLock);
    ParseTargetUrl(url);
    // This has to follow ParseTargetUrl, whose Rearm clears the send buffer. The worker reads the
    // buffer, host and port without a lock, so they must be complete before the thread starts.
    mSendBuffer = request;
    // Set before the thread exists, because the worker clears it at its end; setting it afterwards
    // could leave a finished transfer marked active.
    mActive = true;
    // A demo being played back supplies the results; nothing goes out on the network.
    PlinthAppBase* app = PlinthAppBase::Current();
    if (app && app->mDemo->mPlaying) return;
    mThreadRunning = true;
    mWorker = std::thread([this] {
        platform::crash::PrepareThread();
        RunTransfer();
    });
}

void HTTPTransfer::SyncWithDemo() {
    PlinthAppBase* app = PlinthAppBase::Current();
    if (!app) return;
    DemoRecorder& demo = *app->mDemo;
    if (demo.mPlaying) {
        int result = 0;
        std::string content;
        // Takes every record due for this number, so the last one decides the result. The content
        // is stored before the result is released, so a reader that sees the new result also finds
        // its content.
        while (demo.TakeTransferRecord(mId, result, content)) {
            {
                std::lock_guard<std::mutex> hold(mContentLock);
                mContent = std::move(content);
            }
            mLastSyncedResult = result;
            mResult.store(result, std::memory_order_release);
            // With no worker to clear mActive, a final record does it.
            if (result != kInProgress && !mThreadRunning) mActive = false;
        }
    } else if (demo.mRecording) {
        const int result = mResult.load(std::memory_order_acquire);
        if (result == mLastSyncedResult) return;
        // The body is recorded only with a final result, since the worker may still be appending
        // while the transfer is in progress.
        demo.RecordTransfer(mId, result, result == kInProgress ? std::string() : GetContent());
        mLastSyncedResult = result;
    }
}

void HTTPTransfer::Abort() {
    // mAborted must come first: a worker that saw mStop alone could leave its loops, find mAborted
    // still false and report kDone.
    mAborted = true;
    mStop = true;
}

std::string HTTPTransfer::GetContent() const {
    std::lock_guard<std::mutex> hold(mContentLock);
    return mContent;
}

void HTTPTransfer::AppendContent(const char* data, size_t length) {
    std::lock_guard<std::mutex> hold(mContentLock);
    mContent.append(data, length);
}

void HTTPTransfer::Finish(int result) {
    int expected = kInProgress;
    // Only the first result replaces kInProgress, so a later failure cannot hide the original
    // cause. The release order publishes the content appended before it.
    mResult.compare_exchange_strong(expected, result, std::memory_order_acq_rel);
    mStop = true;
}

bool HTTPTransfer::DeadlinePassed() {
    if (platform::PerformanceCounter() - mStartNs <= int64_t{kDeadlineMs} * 1'000'000) return false;
    platform::DebugOutput("HTTP transfer to " + mHost + ": no answer within " +
                          std::to_string(kDeadlineMs / 1000) + " s, given up\n");
    Abort();
    return true;
}

// Waits in short slices so that a stop or the deadline is noticed between them. False means
// stopped, out of time or failed, and the caller should just leave.
bool HTTPTransfer::WaitUntilReady(int socket, bool forWriting) {
    while (!mStop && !DeadlinePassed()) {
        platform::net::WaitResult r = platform::net::WaitReady(socket, forWriting, 100);
        if (r == platform::net::WaitResult::Ready) return true;
        if (r == platform::net::WaitResult::Error) {
            Finish(kSocketFailed);
            return false;
        }
    }
    return false;
}

void HTTPTransfer::RunTransfer() {
    mStartNs = platform::PerformanceCounter();
    int socket = platform::net::OpenStreamSocket();
    if (socket < 0) {
        Finish(kSocketFailed);
    } else if (!mStop) {
        uint32_t address = 0;
        if (!platform::net::ResolveHost(mHost, address)) {
            Finish(kHostNotFound);
        } else if (platform::net::StartConnect(socket, address, mPort) ==
                   platform::net::ConnectStart::Failed) {
            Finish(kConnectFailed);
        } else {
            bool ready = false;
            while (!mStop && !DeadlinePassed()) {
                platform::net::WaitResult r = platform::net::WaitReady(socket, true, 100);
                if (r == platform::net::WaitResult::Timeout) continue;
                // A non-blocking connect also becomes writable when it has failed, so readiness
                // alone does not prove a connection.
                ready = r == platform::net::WaitResult::Ready && !platform::net::ConnectFailed(socket);
                if (!ready) Finish(kConnectFailed);
                break;
            }
            while (ready && !mSendBuffer.empty() && !mStop) {
                if (!WaitUntilReady(socket, true)) break;
                long sent = platform::net::SendSome(socket, mSendBuffer.data(), mSendBuffer.size());
                if (sent < 1) {
                    Finish(kSendFailed);
                    break;
                }
                // A send may take only part of the request; the rest stays at the front for the
                // next pass.
                mSendBuffer.erase(0, size_t(sent));
            }
            if (ready && !mStop) Receive(socket);
        }
    }
    platform::net::CloseSocket(socket);
    if (mAborted) {
        // An abort overrides any result already set. Otherwise kDone replaces only kInProgress, so
        // a failure set by Finish stays.
        mResult = kAborted;
        mStop = true;
    } else {
        // Only an answer with status 200 counts; a server that closes before one has lost the report.
        int expected = kInProgress;
        mResult.compare_exchange_strong(expected, kDone);
    }
    mActive = false;
}

// A complete answer returns with mResult still kInProgress, which RunTransfer then turns into
// kDone; only failures are reported from here.
void HTTPTransfer::Receive(int socket) {
    HTTPResponseParser parser([this](const char* data, size_t length) { AppendContent(data, length); },
                              [this] {
                                  std::lock_guard<std::mutex> hold(mContentLock);
                                  mContent.clear();
                              });
    HTTPResponseParser::Outcome outcome = HTTPResponseParser::kMore;
    while (!mStop && outcome == HTTPResponseParser::kMore) {
        // Everything parseable is consumed each pass, so each pass starts by waiting for more.
        if (!WaitUntilReady(socket, false)) return;
        char piece[256];
        const long got = platform::net::ReceiveSome(socket, piece, sizeof piece);
        // A receive of zero bytes and a receive error are both treated as the server's close, and
        // the parser decides whether enough had come.
        outcome = got < 1 ? parser.Close() : parser.Feed(piece, size_t(got));
    }
    if (outcome == HTTPResponseParser::kNotFound) Finish(kNotFound);
    if (outcome == HTTPResponseParser::kBadStatus) Finish(kBadStatus);
}

HTTPTransfer& GlobalTransfer() {
    // Built on first use; at program exit its destructor aborts and joins a worker that is still
    // running.
    static HTTPTransfer transfer;
    return transfer;
}

// The body is built first because Content-Length needs its final size. Each part opens with "--"
// and the boundary, and the closing line adds a further "--" to mark the end. "Connection: close"
// lets an answer without a length end when the server closes.
std::string BuildReportRequest(const CrashUpload& upload) {
    static const char kBoundary[] = "---------------------------7d3e1f30eec";
    std::string body;
    auto field = [&](const std::string& name, const std::string& value) {
        body += "--";
        body += kBoundary;
        body += "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };
    for (const auto& [name, value] : upload.extraFields) field(name, value);
    field("prod", upload.productName);
    field("version", upload.productVersion);
    field("usertext", upload.userText);
    field("errortitle", upload.errorTitle);
    field("errortext", upload.reportText);
    if (upload.attach) {
        body += "--";
        body += kBoundary;
        body += "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"plinth.dmo\"\r\n";
        body += "Content-Type: application/octet-stream\r\n\r\n";
        body += upload.attachmentBytes;
        body += "\r\n";
    }
    body += "--";
    body += kBoundary;
    body += "--\r\n";
    std::string request = "POST /error_report.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=";
    request += kBoundary;
    request += "\r\nUser-Agent: Mozilla/4.0 (compatible; plinth)\r\nHost: " + upload.reportServer + "\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    return request + body;
}

}  // namespace Plinth
