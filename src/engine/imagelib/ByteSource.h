#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/file.h"

namespace ImageLib {

// Buffered reading of an image file through the platform's paths.
class ByteSource {
public:
    bool Open(const std::string& path);
    // Up to count bytes; fewer only at the end of the file or on a read error.
    size_t Read(void* out, size_t count);
    int ReadByte() {  // -1 at the end
        if (mPos == mEnd && !Fill()) return -1;
        return mBuffer[mPos++];
    }
    bool ReadU16(uint16_t& v);  // little-endian
    // Direct access to the buffered bytes, for decoders that take whole chunks.
    bool Fill();
    const uint8_t* Data() const { return mBuffer.data() + mPos; }
    size_t Available() const { return mEnd - mPos; }
    void Consume(size_t n) { mPos += n; }

private:
    platform::NativeFile mFile;
    std::vector<uint8_t> mBuffer;
    size_t mPos = 0;
    size_t mEnd = 0;
};

}  // namespace ImageLib
