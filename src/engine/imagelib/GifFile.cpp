/*
 * Decodes the first picture of a GIF file into 32-bit pixels. ReadGifFile walks the header, colour
 * table and extension blocks up to the picture's descriptor, chooses the colours, and hands over
 * to Decode. Decode pulls variable-width codes from CodeReader, expands each into colour indexes
 * and pushes them to PixelWriter, which places them in the image. All steps advance one shared
 * ByteSource, so they must run in file order. A failure before the pixel data gives null, while
 * one inside it still gives a picture, filled as far as decoding went.
 */
#include <algorithm>
#include <array>
#include <cstring>

#include "engine/imagelib/ByteSource.h"
#include "engine/imagelib/ImageLib.h"

namespace ImageLib {

namespace {

constexpr int kMaxCodes = 4096;

// Bits of the image data, least significant first, across the data sub-blocks.
class CodeReader {
public:
    explicit CodeReader(ByteSource& in) : mIn(in) {}

    // -1 once the sub-blocks end (a zero count or the end of the file).
    int Next(int width) {
        // New bytes go in above the bits still held. Codes are at most 12 bits wide, so no more
        // than 11 bits wait when a byte arrives, and the resulting 19 fit in mBits.
        while (mBitCount < width) {
            if (mLeft == 0) {
                if (mEnded) return -1;
                const int count = mIn.ReadByte();
                if (count <= 0) {
                    mEnded = true;
                    return -1;
                }
                mLeft = count;
            }
            const int b = mIn.ReadByte();
            if (b < 0) {
                mEnded = true;
                return -1;
            }
            --mLeft;
            mBits |= static_cast<uint32_t>(b) << mBitCount;
            mBitCount += 8;
        }
        const int code = static_cast<int>(mBits & ((1u << width) - 1));
        mBits >>= width;
        mBitCount -= width;
        return code;
    }

private:
    ByteSource& mIn;
    uint32_t mBits = 0;
    int mBitCount = 0;
    int mLeft = 0;
    // Keeps a later call from taking bytes after the terminator as another block count.
    bool mEnded = false;
};

// Writes decoded colour indexes in file order, mapping rows through the interlace passes.
class PixelWriter {
public:
    PixelWriter(Image& image, const std::array<uint32_t, 256>& colors, int transparent, bool interlaced)
        : mImage(image), mColors(colors), mTransparent(transparent), mInterlaced(interlaced) {
        // Needs a picture with at least one row and column, which NewImage guarantees.
        mRowPixels = mImage.Row(0);
    }

    bool Done() const { return mDone; }

    void Put(uint8_t index) {
        if (mDone) return;
        // A transparent value of -1 matches no index. A match drops the table's colour as well as
        // its alpha.
        mRowPixels[mX] = index == mTransparent ? 0 : mColors[index];
        if (++mX < mImage.width) return;
        mX = 0;
        NextRow();
    }

private:
    void NextRow() {
        // The passes take every 8th row from 0, every 8th from 4, every 4th from 2 and every 2nd
        // from 1. At height 5 the rows arrive as 0, 4, 2, 1, 3.
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        if (!mInterlaced) {
            if (++mY >= mImage.height) mDone = true;
        } else {
            mY += kStep[mPass];
            // A loop rather than a single test, because low pictures have passes without rows: at
            // height 1 the last three all start past the end.
            while (mY >= mImage.height) {
                if (++mPass == 4) {
                    mDone = true;
                    return;
                }
                mY = kStart[mPass];
            }
        }
        if (!mDone) mRowPixels = mImage.Row(mY);
    }

    Image& mImage;
    const std::array<uint32_t, 256>& mColors;
    int mTransparent;
    bool mInterlaced;
    uint32_t* mRowPixels;
    int mX = 0;
    int mY = 0;
    int mPass = 0;
    bool mDone = false;
};

// Standard GIF LZW. Damaged data ends decoding; the pixels not reached stay transparent black.
void Decode(ByteSource& in, int minCodeSize, PixelWriter& out) {
    // Codes below clear are literal indexes, and dictionary entries begin after end. With
    // minCodeSize 2, clear is 4, end is 5, the first entry is 6 and codes start 3 bits wide.
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    std::array<uint16_t, kMaxCodes> prefix{};
    std::array<uint8_t, kMaxCodes> suffix{};
    std::array<uint8_t, kMaxCodes> stack{};
    for (int i = 0; i < clear; ++i) suffix[i] = static_cast<uint8_t>(i);

    CodeReader codes(in);
    int width = minCodeSize + 1;
    int next = clear + 2;
    int previous = -1;
    uint8_t firstByte = 0;
    while (!out.Done()) {
        const int code = codes.Next(width);
        if (code < 0 || code == end) return;
        if (code == clear) {
            width = minCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            if (code >= clear) return;  // nothing to build on yet
            firstByte = static_cast<uint8_t>(code);
            out.Put(firstByte);
            previous = code;
            continue;
        }
        // The highest usable code is the entry about to be added; anything above it has no prefix
        // or suffix yet.
        if (code > next || (code == next && next >= kMaxCodes)) return;

        // Unwind the string of `code` (for code == next: previous string + its own first byte).
        int sp = 0;
        int c = code;
        if (code == next) {
            // If the previous string was 1, 2, this code means 1, 2, 1. Its last index is pushed
            // first because the stack is emptied in reverse.
            stack[sp++] = firstByte;
            c = previous;
        }
        // A prefix is always lower than the entry that holds it, so the walk ends at a literal and
        // the string fits the stack.
        while (c > end) {
            stack[sp++] = suffix[c];
            c = prefix[c];
        }
        stack[sp++] = suffix[c];
        firstByte = suffix[c];
        while (sp > 0) out.Put(stack[--sp]);

        // A full dictionary keeps decoding without new entries until the encoder clears it.
        if (next < kMaxCodes) {
            prefix[next] = static_cast<uint16_t>(previous);
            suffix[next] = firstByte;
            ++next;
            // The width grows as soon as next needs another bit: adding entry 7 makes next 8, so
            // the following code is read with 4 bits instead of 3.
            if (next >= (1 << width) && width < 12) ++width;
        }
        previous = code;
    }
}

bool ReadColorTable(ByteSource& in, int flags, std::array<uint8_t, 768>& table) {
    table.fill(0);
    // The low three bits select 2 to 256 entries: 0 gives 2 and 7 gives 256, which exactly fills
    // the 768 bytes.
    const size_t entries = size_t{2} << (flags & 7);
    return in.Read(table.data(), entries * 3) == entries * 3;
}

}  // namespace

std::unique_ptr<Image> ReadGifFile(const std::string& path) {
    ByteSource in;
    if (!in.Open(path)) return nullptr;
    uint8_t header[13];
    if (in.Read(header, sizeof header) != sizeof header) return nullptr;
    if (std::memcmp(header, "GIF87", 5) != 0 && std::memcmp(header, "GIF89", 5) != 0) return nullptr;

    // Indexes beyond the table in use, or with no table at all, read as transparent black.
    std::array<uint8_t, 768> globalTable{};
    const bool hasGlobalTable = (header[10] & 0x80) != 0;
    if (hasGlobalTable && !ReadColorTable(in, header[10], globalTable)) return nullptr;

    int transparent = -1;
    for (;;) {
        const int introducer = in.ReadByte();
        if (introducer < 0 || introducer == ';') return nullptr;
        if (introducer == '!') {
            const int label = in.ReadByte();
            if (label < 0) return nullptr;
            uint8_t block[255];
            int lastSize = 0;
            uint8_t last[4] = {};
            for (;;) {
                const int count = in.ReadByte();
                if (count < 0) return nullptr;
                if (count == 0) break;
                if (in.Read(block, static_cast<size_t>(count)) != static_cast<size_t>(count)) return nullptr;
                lastSize = count;
                std::memcpy(last, block, std::min<size_t>(4, static_cast<size_t>(count)));
            }
            // Only the last sub-block counts. Its low flag bit says whether the fourth byte names
            // a transparent index.
            if (label == 0xF9 && lastSize >= 4 && (last[0] & 1)) transparent = last[3];
            continue;
        }
        if (introducer == ',') break;
    }

    uint8_t descriptor[9];
    if (in.Read(descriptor, sizeof descriptor) != sizeof descriptor) return nullptr;
    const size_t width = descriptor[4] | (descriptor[5] << 8);
    const size_t height = descriptor[6] | (descriptor[7] << 8);
    const uint8_t flags = descriptor[8];
    std::array<uint8_t, 768> localTable{};
    const std::array<uint8_t, 768>* table = &globalTable;
    if (flags & 0x80) {
        if (!ReadColorTable(in, flags, localTable)) return nullptr;
        table = &localTable;
    }
    std::array<uint32_t, 256> colors{};
    if ((flags & 0x80) || hasGlobalTable) {
        for (size_t i = 0; i < 256; ++i) {
            const uint8_t* rgb = table->data() + i * 3;
            colors[i] = 0xFF000000u | (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
        }
        // Entries past the table's own size stay transparent black.
        const size_t used = size_t{2} << (((flags & 0x80) ? flags : header[10]) & 7);
        for (size_t i = used; i < 256; ++i) colors[i] = 0;
    }

    const int minCodeSize = in.ReadByte();
    if (minCodeSize < 1 || minCodeSize > 8) return nullptr;
    // The zero-filled form is required here, since Decode may stop early and leave pixels
    // unwritten.
    std::unique_ptr<Image> image = NewImage(width, height);
    if (!image) return nullptr;
    PixelWriter writer(*image, colors, transparent, (flags & 0x40) != 0);
    Decode(in, minCodeSize, writer);
    return image;
}

}  // namespace ImageLib
