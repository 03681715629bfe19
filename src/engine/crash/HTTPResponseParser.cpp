/*
 * Turns the bytes of an HTTP answer into body pieces and one final outcome, however the bytes are
 * split on arrival. Feed adds them to mBuffer, runs the header stage and, once the blank line has
 * passed, the body stage. Both read from mPos and return kMore when data runs out, so the next
 * call resumes from the member state. Body bytes leave through the append callback as they are
 * read, and the first outcome other than kMore is final.
 */
#include "engine/crash/HTTPResponseParser.h"

#include <algorithm>
#include <cstring>

#include "engine/util/Strings.h"

namespace Plinth {

namespace {

bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return text.size() >= n && LowercaseCopy(text.substr(0, n)) == LowercaseCopy(prefix);
}

// Digits only, bounded: anything else, or a value above the cap, is refused.
bool ParseBoundedNumber(const std::string& text, int base, long& value) {
    // The caller's value is written only on success; a refused text leaves it as it was.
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
        // Testing after each digit keeps v at 16777216 or less before the next multiplication, so
        // even base 16 reaches no more than 268435471 and cannot overflow a 32-bit long.
        if (v > HTTPResponseParser::kMaxContentBytes) return false;
    }
    value = v;
    return true;
}

}  // namespace

HTTPResponseParser::HTTPResponseParser(std::function<void(const char*, size_t)> append,
                                       std::function<void()> reset)
    : mAppend(std::move(append)), mReset(std::move(reset)) {}

int HTTPResponseParser::TakeLine(std::string& line) {
    const size_t end = mBuffer.find("\r\n", mPos);
    // An incomplete line leaves mPos where it is and is searched again on the next call. The cap
    // applies here too, or a server that sends no line end could grow the buffer without limit.
    if (end == std::string::npos) return mBuffer.size() - mPos > kMaxLineBytes ? -1 : 0;
    if (end - mPos > kMaxLineBytes) return -1;
    line = mBuffer.substr(mPos, end - mPos);
    mPos = end + 2;
    return 1;
}

HTTPResponseParser::Outcome HTTPResponseParser::OverCap() {
    mReset();
    return kBadStatus;
}

HTTPResponseParser::Outcome HTTPResponseParser::Keep(size_t count) {
    mAppend(mBuffer.data() + mPos, count);
    mPos += count;
    mHave += long(count);
    return kMore;
}

HTTPResponseParser::Outcome HTTPResponseParser::ReadHeaders() {
    while (mInHeaders) {
        std::string line;
        const int r = TakeLine(line);
        if (r < 0) return kBadStatus;
        if (r == 0) return kMore;
        if (!mStatusSeen) {
            if (line.compare(0, 7, "HTTP/1.") != 0) continue;
            mStatusSeen = true;
            // In "HTTP/1.1 200 OK" the code is characters 9 to 11; a line too short to hold one
            // gives an empty status and so kBadStatus.
            const std::string status = line.size() >= 12 ? line.substr(9, 3) : "";
            if (status == "404") return kNotFound;
            if (status != "200") return kBadStatus;
        } else if (line.empty()) {
            mInHeaders = false;
        } else if (StartsWithIgnoringCase(line, "Transfer-Encoding:")) {
            if (LowercaseCopy(TrimmedCopy(line.substr(18))) != "identity") mChunked = true;
        } else if (StartsWithIgnoringCase(line, "Content-Length:")) {
            if (!ParseBoundedNumber(TrimmedCopy(line.substr(15)), 10, mExpected)) return kBadStatus;
            // A zero length must finish here, because mExpected == 0 later means a body that runs
            // to the close.
            if (mExpected == 0 && !mChunked) return kComplete;
        }
    }
    return kMore;
}

HTTPResponseParser::Outcome HTTPResponseParser::ReadChunks() {
    for (;;) {
        // The two bytes that end a chunk's data may arrive in a later call, so the flag remembers
        // that they are still due.
        if (mSkipChunkEnd) {
            if (mBuffer.size() - mPos < 2) return kMore;
            mPos += 2;
            mSkipChunkEnd = false;
        }
        if (!mChunkOpen) {
            std::string line;
            const int r = TakeLine(line);
            if (r < 0) return kBadStatus;
            if (r == 0) return kMore;
            const std::string size = TrimmedCopy(line);
            if (size.empty()) return kComplete;
            if (size[0] == '-') return kBadStatus;
            long value = 0;
            if (!ParseBoundedNumber(size, 16, value)) {
                // Only a size beyond the cap is a fault of the server; anything else ends the body.
                const bool allHex = size.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
                return allHex ? OverCap() : kComplete;
            }
            if (value == 0) return kComplete;
            // The cap covers the sum of the chunks and is tested before any byte of this one is
            // handed on.
            if (mHave + value > kMaxContentBytes) return OverCap();
            mChunkLeft = value;
            mChunkOpen = true;
        }
        // With 4 bytes buffered of a 10-byte chunk, 4 are kept, mChunkLeft becomes 6 and the next
        // call carries on inside the chunk.
        const size_t take = size_t(std::min<long>(long(mBuffer.size() - mPos), mChunkLeft));
        Keep(take);
        mChunkLeft -= long(take);
        if (mChunkLeft > 0) return kMore;
        mChunkOpen = false;
        mSkipChunkEnd = true;
    }
}

HTTPResponseParser::Outcome HTTPResponseParser::Feed(const char* data, size_t length) {
    if (mOutcome != kMore) return mOutcome;
    mBuffer.append(data, length);
    Outcome outcome = ReadHeaders();
    if (outcome == kMore && !mInHeaders) {
        if (mChunked) {
            outcome = ReadChunks();
        } else {
            const size_t avail = mBuffer.size() - mPos;
            if (mExpected > 0) {
                // Bytes past the announced length are not handed on: with 100 expected, 90 kept
                // and 25 waiting, 10 are taken.
                Keep(size_t(std::min<long>(long(avail), mExpected - mHave)));
                if (mHave >= mExpected) outcome = kComplete;
            } else if (mHave + long(avail) > kMaxContentBytes) {
                outcome = OverCap();
            } else {
                Keep(avail);
            }
        }
    }
    // Consumed bytes are dropped so the buffer stays small.
    mBuffer.erase(0, mPos);
    mPos = 0;
    mOutcome = outcome;
    return outcome;
}

HTTPResponseParser::Outcome HTTPResponseParser::Close() {
    // A close is the normal end of a body without an announced length, but before a status line it
    // means no answer came.
    if (mOutcome == kMore) mOutcome = mStatusSeen ? kComplete : kBadStatus;
    return mOutcome;
}

}  // namespace Plinth
