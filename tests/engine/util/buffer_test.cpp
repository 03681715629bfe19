/*
 * Checks Buffer as a bit stream whose read and write positions are separate and counted in bits.
 * Values are packed without alignment, so a test writes a sequence, compares the stored bytes with
 * a layout worked out by hand and reads the values back in the same order. Reads that run past the
 * stored data give zeros or shortened values, and the tests also fix how far the read position
 * moves then.
 */
#include "engine/util/Buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An empty buffer may have a null data pointer, which becomes an empty vector here.
std::vector<uint8_t> Bytes(const Plinth::Buffer& b) {
    const uint8_t* p = b.DataPointer();
    return p ? std::vector<uint8_t>(p, p + b.ByteLength()) : std::vector<uint8_t>{};
}

TEST(Buffer, FreshBufferIsEmptyAndReadsZeroWithoutMoving) {
    Plinth::Buffer b;
    EXPECT_EQ(b.ByteLength(), 0);
    EXPECT_EQ(b.DataPointer(), nullptr);
    EXPECT_TRUE(b.IsReadDone());
    EXPECT_EQ(b.ReadUInt8(), 0);
    EXPECT_EQ(b.ReadPosition(), 0);
    EXPECT_EQ(b.ReadBits(5, true), 0u);
    EXPECT_EQ(b.ReadText(), "");
}

TEST(Buffer, BitsGoLeastSignificantFirstAndBytesFollowUnaligned) {
    Plinth::Buffer b;
    b.WriteBits(5, 3);
    b.WriteUInt8(0xFF);
    // The value 5 fills bits 0 to 2 and 0xFF bits 3 to 10: 0xF8 | 0x05 = 0xFD, and the remaining
    // three ones make 0x07.
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0xFD, 0x07}));
    EXPECT_EQ(b.BitLength(), 11);
    EXPECT_EQ(b.ByteLength(), 2);
    EXPECT_EQ(b.WritePosition(), 11);
}

TEST(Buffer, UnalignedInt32SpreadsOverFiveBytesAndReadsBack) {
    Plinth::Buffer b;
    b.WriteBits(1, 1);
    b.WriteInt32(0x01020304);
    // Shifted up by the one bit before it, the value becomes 0x02040608, plus 1 for that bit,
    // stored low byte first. The fifth byte holds only the top bit, which is 0.
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0x09, 0x06, 0x04, 0x02, 0x00}));
    EXPECT_EQ(b.ReadBits(1, false), 1u);
    EXPECT_EQ(b.ReadInt32(), 0x01020304u);
    EXPECT_TRUE(b.IsReadDone());
}

TEST(Buffer, ReadBitsSignExtendsFromTheLastBitRead) {
    Plinth::Buffer b;
    b.WriteBits(0b1101, 4);  // stored bits 1, 0, 1, 1
    EXPECT_EQ(b.ReadBits(4, true), 0xFFFFFFFDu);
    b.RewindRead();
    EXPECT_EQ(b.ReadBits(4, false), 0xDu);

    // Only three stored bits remain after the first five: the read stops early, the missing
    // bits stay 0 and sign extension starts at the requested width.
    Plinth::Buffer c;
    c.WriteBits(0b10011111, 8);
    c.ReadBits(5, false);
    // The unread bits are 0, 0, 1, which make 4. The last one is set, so bits 8 to 31 are filled
    // with ones while bits 3 to 7 stay 0.
    EXPECT_EQ(c.ReadBits(8, true), 0xFFFFFF04u);
    c.RewindRead();
    c.ReadBits(5, false);
    EXPECT_EQ(c.ReadBits(8, false), 0x04u);
}

TEST(Buffer, UnalignedByteNeedsTheFollowingByteStored) {
    Plinth::Buffer b;
    b.WriteUInt8(0xAB);
    EXPECT_EQ(b.ReadBits(1, false), 1u);
    // Seven bits are left, one too few. Unlike ReadBits, which returns what it can get, this gives
    // 0 and consumes nothing.
    EXPECT_EQ(b.ReadUInt8(), 0);
    EXPECT_EQ(b.ReadPosition(), 1);
}

TEST(Buffer, CountsAboveThirtyTwoAreClamped) {
    Plinth::Buffer b;
    b.WriteBits(0xFFFFFFFFu, 40);
    EXPECT_EQ(b.BitLength(), 32);
    b.WriteUInt8(0x5A);
    EXPECT_EQ(b.ReadBits(40, true), 0xFFFFFFFFu);
    EXPECT_EQ(b.ReadPosition(), 32);
    // Writer and reader clamp alike, so the byte after the oversized count is found at bit 32.
    EXPECT_EQ(b.ReadUInt8(), 0x5A);
    // Counts of zero or below move nothing.
    b.WriteBits(1, 0);
    b.WriteBits(1, -3);
    EXPECT_EQ(b.BitLength(), 40);
}

TEST(Buffer, FlagsAreWholeBytes) {
    Plinth::Buffer b;
    b.WriteFlag(true);
    b.WriteFlag(false);
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{1, 0}));
    b.AssignBytes("\x00\x07", 2);
    EXPECT_FALSE(b.ReadFlag());
    // A stored 7 reads as true, so the byte needn't be exactly 1.
    EXPECT_TRUE(b.ReadFlag());
}

TEST(Buffer, TextCarriesASixteenBitLength) {
    Plinth::Buffer b;
    b.WriteText("");
    b.WriteText("hi");
    // The length comes first, low byte before high byte, so an empty text still takes two bytes.
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0, 0, 2, 0, 'h', 'i'}));
    EXPECT_EQ(b.ReadText(), "");
    EXPECT_EQ(b.ReadText(), "hi");

    // A length with the top bit set reads nothing beyond the two length bytes.
    Plinth::Buffer c;
    c.AssignBytes("\x00\x80zz", 4);
    EXPECT_EQ(c.ReadText(), "");
    EXPECT_EQ(c.ReadPosition(), 16);

    // A declared length past the stored bytes is filled with zero bytes.
    Plinth::Buffer d;
    // The literal is split because 'a' and 'b' are hex digits and would otherwise be taken into
    // the escape before them.
    d.AssignBytes(
        "\x04\x00"
        "ab",
        4);
    EXPECT_EQ(d.ReadText(), std::string("ab\0\0", 4));
}

TEST(Buffer, LongTextKeepsTheStreamInStep) {
    // The longest length that fits, the first that doesn't, and one beyond 16 bits, which would
    // wrap to 70000 - 65536 = 4464.
    for (size_t size : {size_t{32767}, size_t{32768}, size_t{70000}}) {
        Plinth::Buffer b;
        const std::string text(size, 'q');
        b.WriteText(text);
        b.WriteInt32(0xC0FFEE);
        const std::string back = b.ReadText();
        EXPECT_EQ(back, text.substr(0, 32767)) << size;
        // Text is cut to 32767 bytes on writing, so the integer must follow directly after the
        // shortened text.
        EXPECT_EQ(b.ReadInt32(), 0xC0FFEEu) << size;
        EXPECT_TRUE(b.IsReadDone()) << size;
    }
}

TEST(Buffer, RawRoundTripAtAnyBitOffset) {
    const uint8_t raw[] = {0x00, 0xFF, 0x81, 0x7E, 0x33};
    for (int offset = 0; offset < 8; ++offset) {
        Plinth::Buffer b;
        b.WriteBits(0x55, offset);
        b.WriteRaw(raw, 5);
        b.WriteRaw(raw, 0);
        // Rounds up to whole bytes: 5 at offset 0, 6 at offsets 1 to 7. The raw write of length 0
        // adds nothing.
        EXPECT_EQ(b.ByteLength(), (offset + 40 + 7) / 8);
        // The bits of the last byte above the write position are clear.
        if (b.WritePosition() % 8) {
            EXPECT_EQ(b.DataPointer()[b.ByteLength() - 1] >> (b.WritePosition() % 8), 0);
        }
        uint8_t back[5] = {};
        // Only the low bits of 0x55 were written: offset 3 gives 5, offset 0 gives 0.
        EXPECT_EQ(b.ReadBits(offset, false), 0x55u & ((1u << offset) - 1)) << offset;
        b.ReadRaw(back, 5);
        EXPECT_EQ(std::vector<uint8_t>(back, back + 5), std::vector<uint8_t>(raw, raw + 5)) << offset;
    }
}

TEST(Buffer, AssignBytesAfterResetStartsReadingAtTheFirstByte) {
    Plinth::Buffer b;
    b.WriteInt32(0xDEADBEEF);
    // Moves the read position off zero, so the check after Reset means something.
    b.ReadBits(3, false);
    b.Reset();
    EXPECT_EQ(b.ByteLength(), 0);
    EXPECT_EQ(b.ReadPosition(), 0);
    b.AssignBytes("\x10\x20\x30", 3);
    EXPECT_EQ(b.ByteLength(), 3);
    EXPECT_EQ(b.BitLength(), 24);
    EXPECT_EQ(b.ReadUInt8(), 0x10);
    EXPECT_EQ(b.ReadUInt8(), 0x20);
    EXPECT_FALSE(b.IsReadDone());
    b.AssignBytes(nullptr, 0);
    EXPECT_EQ(b.DataPointer(), nullptr);
}

}  // namespace
