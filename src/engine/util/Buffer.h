#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Plinth {

// A growable byte array with separate bit-granular read and write positions. Bits go least
// significant first and multi-byte values little-endian; demo files are built from these
// primitives, so the layout is a file format.
class Buffer {
public:
    Buffer() = default;
    virtual ~Buffer() = default;

    // Reading. Past the stored bytes every read yields zeros.
    uint8_t ReadUInt8();
    uint32_t ReadBits(int count, bool signExtend);
    bool ReadFlag();  // a whole byte
    uint32_t ReadInt32();
    void ReadRaw(void* destination, int count);
    std::string ReadText();
    void RewindRead() { mReadPos = 0; }
    // Back to a position taken earlier with ReadPosition.
    void SetReadPosition(int bitPosition) { mReadPos = bitPosition < 0 ? 0 : bitPosition; }
    bool IsReadDone() const { return mReadPos >= mBitLength; }

    // Writing; always appends at the end of the data.
    void WriteUInt8(uint8_t value);
    void WriteBits(uint32_t value, int count);
    void WriteFlag(bool value);  // a whole byte
    void WriteInt32(uint32_t value);
    void WriteRaw(const void* source, int count);
    // A 16-bit length, then the bytes. The length is read back as signed, so at most
    // kMaxTextLength bytes are stored.
    void WriteText(const std::string& text);

    void Reset();
    // Replaces the data; positions are left alone (callers reset first).
    void AssignBytes(const void* source, int count);
    const uint8_t* DataPointer() const { return mData.empty() ? nullptr : mData.data(); }
    int ByteLength() const { return (mBitLength + 7) / 8; }

    int BitLength() const { return mBitLength; }
    int ReadPosition() const { return mReadPos; }
    int WritePosition() const { return mWritePos; }

    static constexpr int kMaxTextLength = 32767;
    // Positions are 32-bit bit counts, so no more bytes than this can be addressed.
    static constexpr int kMaxBytes = 0x0FFFFFFF;
    static constexpr int kMaxBitCount = 32;

private:
    void NoteWritten();

    std::vector<uint8_t> mData;
    int mBitLength = 0;
    int mReadPos = 0;
    int mWritePos = 0;
};

}  // namespace Plinth
