#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "engine/crash/HTTPResponseParser.h"

namespace Plinth {

// One HTTP/1.x exchange over a non-blocking TCP socket on a worker thread. The caller builds the
// whole request and polls the result; the content is published before the result changes.
class HTTPTransfer {
public:
    enum Result {
        kDone = 0,
        kIdle = 1,
        kInProgress = 2,
        kNotFound = 3,
        kBadStatus = 4,
        kAborted = 5,
        kSocketFailed = 6,
        kHostNotFound = 7,
        kConnectFailed = 8,
        kSendFailed = 9,
    };
    // Sizes announced by a server and the bytes kept from it are bounded; an answer beyond them
    // reports kBadStatus and keeps no content.
    static constexpr long kMaxContentBytes = HTTPResponseParser::kMaxContentBytes;
    static constexpr size_t kMaxLineBytes = HTTPResponseParser::kMaxLineBytes;
    // A whole exchange, connecting included: a slow or silent server cannot hold a transfer
    // longer; it then ends as an aborted one.
    static constexpr int kDeadlineMs = 120000;

    HTTPTransfer();
    virtual ~HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    void Rearm();
    void ParseTargetUrl(const std::string& url);
    void StartRawRequest(const std::string& url, const std::string& request);
    // Exchanges the result with the demo: records each change while recording, takes the results
    // of this transfer's records while playing back.
    void SyncWithDemo();
    // Records are matched by transfer number; a replay inside the process that recorded starts the
    // numbers where the recording did.
    static void SetNextTransferId(int id);
    // Asks a running exchange to end; it then reports kAborted.
    void Abort();

    int GetResult() const { return mResult.load(std::memory_order_acquire); }
    std::string GetContent() const;
    bool IsActive() const { return mActive.load(std::memory_order_acquire); }
    int GetId() const { return mId; }
    const std::string& GetScheme() const { return mScheme; }
    const std::string& GetHost() const { return mHost; }
    int GetPort() const { return mPort; }
    const std::string& GetPath() const { return mPath; }

private:
    void RunTransfer();
    bool WaitUntilReady(int socket, bool forWriting);
    // Aborts the exchange once it has run past kDeadlineMs.
    bool DeadlinePassed();
    void Receive(int socket);
    void Finish(int result);
    void AppendContent(const char* data, size_t length);
    void JoinWorker();

    int mId;
    std::string mSendBuffer;
    std::string mTarget;
    std::string mScheme;
    std::string mHost;
    int mPort = 80;
    std::string mPath;
    mutable std::mutex mContentLock;
    std::string mContent;
    std::atomic<bool> mActive{false};
    std::atomic<bool> mThreadRunning{false};
    std::atomic<bool> mStop{false};
    std::atomic<bool> mAborted{false};
    std::atomic<int> mResult{kIdle};
    int mLastSyncedResult = kIdle;
    int64_t mStartNs = 0;
    // Serialises starting, rearming and joining: the upload thread starts the exchange while the
    // window's timer may rearm it.
    std::recursive_mutex mControlLock;
    std::thread mWorker;
};

// The engine's one transfer, used for crash-report uploads.
HTTPTransfer& GlobalTransfer();

// What an uploaded crash report carries.
struct CrashUpload {
    std::map<std::string, std::string> extraFields;  // the application's own, written in name order
    std::string productName;
    std::string productVersion;
    std::string userText;
    std::string errorTitle;
    std::string reportText;
    bool attach = false;
    std::string attachmentBytes;
    std::string reportServer;
};

// The multipart form post of a crash report, whole.
std::string BuildReportRequest(const CrashUpload& upload);

}  // namespace Plinth
