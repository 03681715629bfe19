#include "engine/crash/HTTPTransfer.h"

#include <chrono>
#include <cstring>

#include "engine/app/PlinthAppBase.h"
#include "engine/util/Buffer.h"
#include "engine/util/Strings.h"
#include "platform/crash/crash_capture.h"
#include "platform/net/socket.h"

namespace Plinth {

namespace {

constexpr int kDemoCommandTransfer = 17;

std::atomic<int> gNextTransferId{1};
int NewTransferId() { return gNextTransferId.fetch_add(1); }

bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
    size_t n = std::strlen(prefix);
    return text.size() >= n && LowercaseCopy(text.substr(0, n)) == LowercaseCopy(prefix);
}

// Digits only, bounded: anything else, or a value above the cap, is refused.
bool ParseBoundedNumber(const std::string& text, int base, long& value) {
    if (text.empty()) return false;
    long v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * base + d;
        if (v > HTTPTransfer::kMaxContentBytes) return false;
    }
    value = v;
    return true;
}

}  // namespace

HTTPTransfer::HTTPTransfer() : mId(NewTransferId()) {}

void HTTPTransfer::SetNextTransferId(int id) { gNextTransferId = id; }

HTTPTransfer::~HTTPTransfer() {
    mAborted = true;
    mStop = true;
    JoinWorker();
}

void HTTPTransfer::JoinWorker() {
    if (mWorker.joinable()) mWorker.join();
    mThreadRunning = false;
}

void HTTPTransfer::Rearm() {
    if (mThreadRunning) {
        mAborted = true;
        mStop = true;
        JoinWorker();
        SyncWithDemo();
    }
    mResult = kIdle;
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
    ParseTargetUrl(url);
    mSendBuffer = request;
    mActive = true;
    // A demo being played back supplies the results; nothing goes out on the network.
    PlinthAppBase* app = PlinthAppBase::Current();
    if (app && app->mPlaying) return;
    mThreadRunning = true;
    mWorker = std::thread([this] {
        platform::crash::PrepareThread();
        RunTransfer();
    });
}

void HTTPTransfer::SyncWithDemo() {
    PlinthAppBase* app = PlinthAppBase::Current();
    if (!app) return;
    Buffer& demo = app->mDemoStream;
    if (app->mPlaying) {
        while (!app->mDemoCloseSeen && !app->DemoPlaybackEnded() && app->ReadNextRecordHeader() &&
               !app->mDemoNextIsPointer && app->mDemoNextCommand == kDemoCommandTransfer) {
            const int at = demo.ReadPosition();
            if (static_cast<int>(demo.ReadInt32()) != mId) {
                demo.SetReadPosition(at);  // another transfer's record
                return;
            }
            const int result = demo.ReadUInt8();
            std::string content = demo.ReadText();
            app->mDemoNeedHeader = true;
            {
                std::lock_guard<std::mutex> hold(mContentLock);
                mContent = std::move(content);
            }
            mLastSyncedResult = result;
            mResult.store(result, std::memory_order_release);
            if (result != kInProgress && !mThreadRunning) mActive = false;
        }
    } else if (app->mRecording) {
        const int result = mResult.load(std::memory_order_acquire);
        if (result == mLastSyncedResult) return;
        app->WriteDemoCommand(kDemoCommandTransfer);
        demo.WriteInt32(static_cast<uint32_t>(mId));
        demo.WriteUInt8(static_cast<uint8_t>(result));
        demo.WriteText(result == kInProgress ? std::string() : GetContent());
        mLastSyncedResult = result;
    }
}

void HTTPTransfer::Abort() {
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
    mResult.compare_exchange_strong(expected, result, std::memory_order_acq_rel);
    mStop = true;
}

bool HTTPTransfer::WaitUntilReady(int socket, bool forWriting) {
    while (!mStop) {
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
            while (!mStop) {
                platform::net::WaitResult r = platform::net::WaitReady(socket, true, 100);
                if (r == platform::net::WaitResult::Timeout) continue;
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
                mSendBuffer.erase(0, size_t(sent));
            }
            if (ready && !mStop) Receive(socket);
        }
    }
    platform::net::CloseSocket(socket);
    if (mAborted) {
        mResult = kAborted;
        mStop = true;
    } else {
        // Only an answer with status 200 counts; a server that closes before one has lost the report.
        int expected = kInProgress;
        mResult.compare_exchange_strong(expected, kDone);
    }
    mActive = false;
}

void HTTPTransfer::Receive(int socket) {
    std::string buffer;
    size_t pos = 0;
    bool statusSeen = false;
    bool inHeaders = true;
    bool chunked = false;
    long expected = 0;  // 0: until the server closes
    long chunkLeft = 0;
    long have = 0;  // content bytes kept
    bool chunkOpen = false;
    bool skipChunkEnd = false;

    auto takeLine = [&](std::string& line) -> int {  // 1 line, 0 need more, -1 over the cap
        size_t end = buffer.find("\r\n", pos);
        if (end == std::string::npos) return buffer.size() - pos > kMaxLineBytes ? -1 : 0;
        if (end - pos > kMaxLineBytes) return -1;
        line = buffer.substr(pos, end - pos);
        pos = end + 2;
        return 1;
    };

    while (!mStop) {
        // Everything parseable is consumed each pass, so each pass starts by waiting for more.
        if (!WaitUntilReady(socket, false)) return;
        char piece[256];
        long got = platform::net::ReceiveSome(socket, piece, sizeof piece);
        if (got < 1) break;
        buffer.append(piece, size_t(got));
        bool over = false;
        while (!mStop && inHeaders) {
            std::string line;
            int r = takeLine(line);
            if (r < 0) {
                Finish(kBadStatus);
                return;
            }
            if (r == 0) break;
            if (!statusSeen) {
                if (line.compare(0, 7, "HTTP/1.") != 0) continue;
                statusSeen = true;
                std::string status = line.size() >= 12 ? line.substr(9, 3) : "";
                if (status == "404") {
                    Finish(kNotFound);
                    return;
                }
                if (status != "200") {
                    Finish(kBadStatus);
                    return;
                }
            } else if (line.empty()) {
                inHeaders = false;
            } else if (StartsWithIgnoringCase(line, "Transfer-Encoding:")) {
                if (LowercaseCopy(TrimmedCopy(line.substr(18))) != "identity") chunked = true;
            } else if (StartsWithIgnoringCase(line, "Content-Length:")) {
                if (!ParseBoundedNumber(TrimmedCopy(line.substr(15)), 10, expected)) {
                    Finish(kBadStatus);
                    return;
                }
                if (expected == 0 && !chunked) over = true;
            }
        }
        if (!inHeaders && !chunked) {
            size_t avail = buffer.size() - pos;
            if (expected > 0) {
                size_t take = size_t(std::min<long>(long(avail), expected - have));
                AppendContent(buffer.data() + pos, take);
                pos += take;
                have += long(take);
                if (have >= expected) over = true;
            } else {
                if (have + long(avail) > kMaxContentBytes) {
                    Finish(kBadStatus);
                    return;
                }
                AppendContent(buffer.data() + pos, avail);
                pos += avail;
                have += long(avail);
            }
        } else if (!inHeaders) {
            while (!mStop) {
                if (skipChunkEnd) {
                    if (buffer.size() - pos < 2) break;
                    pos += 2;
                    skipChunkEnd = false;
                }
                if (!chunkOpen) {
                    std::string line;
                    int r = takeLine(line);
                    if (r < 0) {
                        Finish(kBadStatus);
                        return;
                    }
                    if (r == 0) break;
                    std::string size = TrimmedCopy(line);
                    if (size.empty() || size[0] == '-') {
                        over = true;
                        if (!size.empty()) Finish(kBadStatus);
                        break;
                    }
                    long value = 0;
                    if (!ParseBoundedNumber(size, 16, value)) {
                        // Only a size beyond the cap is a fault of the server; anything else ends the body.
                        bool allHex = size.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
                        if (allHex) Finish(kBadStatus);
                        over = true;
                        break;
                    }
                    if (value == 0 || have + value > kMaxContentBytes) {
                        if (value != 0) Finish(kBadStatus);
                        over = true;
                        break;
                    }
                    chunkLeft = value;
                    chunkOpen = true;
                }
                size_t take = size_t(std::min<long>(long(buffer.size() - pos), chunkLeft));
                AppendContent(buffer.data() + pos, take);
                pos += take;
                have += long(take);
                chunkLeft -= long(take);
                if (chunkLeft > 0) break;
                chunkOpen = false;
                skipChunkEnd = true;
            }
        }
        if (over) break;
        // Consumed bytes are dropped so the buffer stays small.
        buffer.erase(0, pos);
        pos = 0;
    }
    if (!statusSeen) Finish(kBadStatus);
}

HTTPTransfer& GlobalTransfer() {
    static HTTPTransfer transfer;
    return transfer;
}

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
