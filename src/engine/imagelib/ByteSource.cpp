/*
 * Serves decoders from a file through one 64 KB window, the bytes of mBuffer from mPos up to mEnd.
 * Read copies out of that window and calls Fill for more; Fill refills only an empty window, so
 * unconsumed bytes are never lost.
 */
#include "engine/imagelib/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace ImageLib {

namespace {
constexpr size_t kChunk = 64 * 1024;
}

bool ByteSource::Open(const std::string& path) {
    mPos = mEnd = 0;
    return mFile.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting, false);
}

bool ByteSource::Fill() {
    if (mPos < mEnd) return true;
    if (!mFile.IsOpen()) return false;
    if (mBuffer.size() != kChunk) mBuffer.resize(kChunk);
    const int64_t n = mFile.Read(mBuffer.data(), static_cast<int64_t>(kChunk));
    mPos = 0;
    // A zero or negative count leaves the window empty, so end of file and failure look alike.
    mEnd = n > 0 ? static_cast<size_t>(n) : 0;
    return mEnd > 0;
}

size_t ByteSource::Read(void* out, size_t count) {
    auto* dst = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < count && Fill()) {
        const size_t n = std::min(count - done, mEnd - mPos);
        std::memcpy(dst + done, mBuffer.data() + mPos, n);
        mPos += n;
        done += n;
    }
    return done;
}

bool ByteSource::ReadU16(uint16_t& v) {
    uint8_t b[2];
    if (Read(b, 2) != 2) return false;
    v = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

}  // namespace ImageLib
