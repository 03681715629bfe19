/*
 * Packs and unpacks bits, bytes, integers and text in one byte array. Integers, raw blocks and
 * text are built from single-byte reads and writes that work at any bit position, so whole bytes
 * may follow a few loose bits. The data carries no type marks: a reader has to make calls matching
 * the writer's, in the same order.
 */
#include "engine/util/Buffer.h"

#include <algorithm>

namespace Plinth {

// At bit position 3 the result joins the upper five bits of one byte to the lower three of the
// next. When the data runs out, the position stays where it was.
uint8_t Buffer::ReadUInt8() {
    const int n = static_cast<int>(mData.size());
    const int p = mReadPos;
    // An unaligned byte needs the following byte to be stored as well.
    if ((p + 7) / 8 >= n) return 0;
    const int s = p % 8;
    uint8_t result = mData[p / 8];
    if (s != 0) {
        result = static_cast<uint8_t>((mData[p / 8] >> s) | (mData[p / 8 + 1] << (8 - s)));
    }
    mReadPos += 8;
    return result;
}

uint32_t Buffer::ReadBits(int count, bool signExtend) {
    count = std::min(count, kMaxBitCount);
    const int n = static_cast<int>(mData.size());
    uint32_t result = 0;
    bool last = false;
    for (int i = 0; i < count; ++i) {
        if (mReadPos / 8 >= n) break;
        last = (mData[mReadPos / 8] >> (mReadPos % 8)) & 1;
        ++mReadPos;
        if (last) result |= 1u << i;
    }
    // The last bit read is the sign: four bits holding 14 (1110) become 0xFFFFFFFE, or -2. A shift
    // by 32 would be undefined, and a full word needs no extension.
    if (signExtend && last && count < 32) result |= ~0u << count;
    return result;
}

bool Buffer::ReadFlag() { return ReadUInt8() != 0; }

// Separate statements fix the order of the reads, which a single expression would leave open.
uint32_t Buffer::ReadInt32() {
    uint32_t v = ReadUInt8();
    v |= static_cast<uint32_t>(ReadUInt8()) << 8;
    v |= static_cast<uint32_t>(ReadUInt8()) << 16;
    v |= static_cast<uint32_t>(ReadUInt8()) << 24;
    return v;
}

void Buffer::ReadRaw(void* destination, int count) {
    auto* out = static_cast<uint8_t*>(destination);
    for (int i = 0; i < count; ++i) out[i] = ReadUInt8();
}

// A zero or negative length gives an empty text. If the data ends early, the text keeps its stated
// length and is filled up with zero bytes.
std::string Buffer::ReadText() {
    const uint8_t low = ReadUInt8();
    const uint8_t high = ReadUInt8();
    const auto length = static_cast<int16_t>(static_cast<uint16_t>(high << 8 | low));
    std::string text;
    if (length > 0) {
        text.reserve(static_cast<size_t>(length));
        for (int i = 0; i < length; ++i) text.push_back(static_cast<char>(ReadUInt8()));
    }
    return text;
}

void Buffer::NoteWritten() { mBitLength = std::max(mBitLength, mWritePos); }

void Buffer::WriteUInt8(uint8_t value) {
    const int s = mWritePos % 8;
    if (s == 0) {
        mData.push_back(value);
    } else {
        if (mData.empty()) mData.push_back(0);
        // ORing relies on the unused upper bits being zero. With three bits in use, 0xFF adds 0xF8
        // here and puts 0x07 in the new byte.
        mData.back() |= static_cast<uint8_t>(value << s);
        mData.push_back(static_cast<uint8_t>(value >> (8 - s)));
    }
    mWritePos += 8;
    NoteWritten();
}

void Buffer::WriteBits(uint32_t value, int count) {
    count = std::min(count, kMaxBitCount);
    for (int i = 0; i < count; ++i) {
        if (mWritePos % 8 == 0 || mData.empty()) mData.push_back(0);
        if ((value >> i) & 1) mData.back() |= static_cast<uint8_t>(1u << (mWritePos % 8));
        ++mWritePos;
    }
    NoteWritten();
}

void Buffer::WriteFlag(bool value) { WriteUInt8(value ? 1 : 0); }

void Buffer::WriteInt32(uint32_t value) {
    WriteUInt8(static_cast<uint8_t>(value));
    WriteUInt8(static_cast<uint8_t>(value >> 8));
    WriteUInt8(static_cast<uint8_t>(value >> 16));
    WriteUInt8(static_cast<uint8_t>(value >> 24));
}

void Buffer::WriteRaw(const void* source, int count) {
    const auto* in = static_cast<const uint8_t*>(source);
    for (int i = 0; i < count; ++i) WriteUInt8(in[i]);
}

void Buffer::WriteText(const std::string& text) {
    // A longer text would carry a length that reads back negative and desynchronise the stream.
    const int length = static_cast<int>(std::min<size_t>(text.size(), kMaxTextLength));
    WriteUInt8(static_cast<uint8_t>(length));
    WriteUInt8(static_cast<uint8_t>(length >> 8));
    for (int i = 0; i < length; ++i) WriteUInt8(static_cast<uint8_t>(text[static_cast<size_t>(i)]));
}

void Buffer::Reset() {
    mData.clear();
    mBitLength = 0;
    mReadPos = 0;
    mWritePos = 0;
}

void Buffer::AssignBytes(const void* source, int count) {
    // The upper bound keeps the bit count within an int: 0x0FFFFFFF * 8 is 0x7FFFFFF8.
    count = std::clamp(count, 0, kMaxBytes);
    const auto* in = static_cast<const uint8_t*>(source);
    mData.assign(in, in + count);
    mBitLength = count * 8;
}

}  // namespace Plinth
