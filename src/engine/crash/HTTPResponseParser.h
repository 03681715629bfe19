#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace Plinth {

// Reads an HTTP/1.x answer as its bytes arrive: the status line, the headers, then a body of
// known length, chunked, or running to the close. Only status 200 is an answer; sizes are bounded.
class HTTPResponseParser {
public:
    enum Outcome {
        kMore,       // nothing decided yet
        kComplete,   // the whole body has been handed on
        kNotFound,   // status 404
        kBadStatus,  // any other status, a malformed answer or one beyond the bounds
    };
    // Sizes announced by a server and the bytes kept from it.
    static constexpr long kMaxContentBytes = 16L * 1024 * 1024;
    static constexpr size_t kMaxLineBytes = 8192;

    // Body bytes go to append as they come; reset drops what was handed on (an answer that
    // turns out too large keeps nothing).
    HTTPResponseParser(std::function<void(const char*, size_t)> append, std::function<void()> reset);

    Outcome Feed(const char* data, size_t length);
    // The server closed the connection.
    Outcome Close();

private:
    int TakeLine(std::string& line);  // 1 a line, 0 need more, -1 over the cap
    Outcome ReadHeaders();
    Outcome ReadChunks();
    Outcome Keep(size_t count);
    Outcome OverCap();

    std::function<void(const char*, size_t)> mAppend;
    std::function<void()> mReset;
    std::string mBuffer;
    size_t mPos = 0;
    bool mStatusSeen = false;
    bool mInHeaders = true;
    bool mChunked = false;
    long mExpected = 0;  // 0: until the server closes
    long mChunkLeft = 0;
    long mHave = 0;  // content bytes kept
    bool mChunkOpen = false;
    bool mSkipChunkEnd = false;
    Outcome mOutcome = kMore;
};

}  // namespace Plinth
