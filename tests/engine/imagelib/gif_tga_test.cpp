/*
 * Checks what the GIF and TGA readers return for hand-built files, pixel by pixel, and which files
 * they refuse. Picture encodes indexes into a GifSpec whose table comes from Table, tests then
 * alter the spec or the finished bytes, and ReadGif passes the result through a temporary file.
 * Expected pixels come from Color, which has to stay in step with Table. The TGA tests build
 * header and pixels directly and compare with the same 0xAARRGGBB values.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/imagelib/image_fixtures.h"
#include "engine/imagelib/ImageLib.h"
#include "support/test_env.h"

namespace {

using imagetest::BuildGif;
using imagetest::GifSpec;
using imagetest::LzwEncode;
using imagetest::PackCodes;

using imagetest::WriteTempFile;

std::unique_ptr<ImageLib::Image> ReadGif(const std::string& bytes) {
    return ImageLib::ReadGifFile(WriteTempFile("x.gif", bytes));
}

// Table of `entries` colours: entry i is (i * 16, 255 - i, i).
std::vector<uint8_t> Table(int entries) {
    std::vector<uint8_t> t;
    for (int i = 0; i < entries; ++i)
        t.insert(t.end(),
                 {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i)});
    return t;
}
// The opaque pixel for entry i of Table, with the same wrap in red: i = 17 gives 272, cut to 0x10,
// so the result is 0xFF10EE11.
uint32_t Color(int i) {
    return 0xFF000000u | uint32_t(i * 16 & 0xFF) << 16 | uint32_t(255 - i) << 8 | uint32_t(i);
}

// The table gets 1 << minCodeSize entries, so each literal index has a colour; the default 3 gives
// eight. The number of indexes is not checked against width * height, which lets a test supply too
// few.
GifSpec Picture(int width, int height, const std::vector<uint8_t>& indexes, int minCodeSize = 3) {
    GifSpec s;
    s.width = width;
    s.height = height;
    s.globalTable = Table(1 << minCodeSize);
    s.minCodeSize = minCodeSize;
    s.data = PackCodes(LzwEncode(indexes, minCodeSize));
    return s;
}

TEST(GifFiles, TransparentIndexGivesTransparentBlack) {
    const std::vector<uint8_t> idx = {0, 5, 1, 5, 7, 5, 5, 2};
    GifSpec s = Picture(4, 2, idx);
    s.transparent = 5;
    s.comment = true;  // comment and application blocks are passed over
    auto image = ReadGif(BuildGif(s));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 2);
    std::vector<uint32_t> expected;
    for (uint8_t i : idx) expected.push_back(i == 5 ? 0u : Color(i));
    EXPECT_EQ(imagetest::PixelsOf(*image), expected);
}

TEST(GifFiles, InterlacedRowsLandInPlace) {
    // Height 1 fills just the first interlace pass and height 2 leaves the middle two empty; the
    // larger heights put rows in all four.
    for (int height : {1, 2, 5, 9, 17}) {
        std::vector<uint8_t> stored;
        // Rows are encoded in stored order but carry their final row number, so a row put in the
        // wrong place shows a wrong colour. The modulo keeps the index inside the eight-entry
        // table.
        for (int y : imagetest::InterlacedRows(height))
            for (int x = 0; x < 3; ++x) stored.push_back(static_cast<uint8_t>(y % 8));
        GifSpec s = Picture(3, height, stored);
        s.interlaced = true;
        auto image = ReadGif(BuildGif(s));
        ASSERT_TRUE(image) << height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(image->Row(y)[x], Color(y % 8)) << "height " << height << " row " << y;
    }
}

TEST(GifFiles, CodeThatIsTheNextFreeEntry) {
    // Six pixels of index 0 as clear, 0, then the two entries being defined as they are used.
    GifSpec s;
    s.width = 6;
    s.height = 1;
    s.globalTable = Table(4);
    s.minCodeSize = 2;
    // With code size 2, clear is 4, end is 5 and the first free entry is 6. Code 0 gives one
    // pixel, 6 is defined as 0 0 while being read and gives two, 7 gives three: six in total.
    // Entry 7 uses up the three-bit codes, so the end code is four bits wide.
    s.data = PackCodes({{4, 3}, {0, 3}, {6, 3}, {7, 3}, {5, 4}});
    auto image = ReadGif(BuildGif(s));
    ASSERT_TRUE(image);
    EXPECT_EQ(imagetest::PixelsOf(*image), std::vector<uint32_t>(6, Color(0)));

    // Runs and repeats of a two-colour picture take that path many times.
    std::vector<uint8_t> runs;
    // Runs of 37 equal indexes, the last one cut to 15, make the encoder emit entries it has just
    // defined.
    for (int i = 0; i < 200; ++i) runs.push_back(static_cast<uint8_t>((i / 37) % 2));
    s = Picture(20, 10, runs, 2);
    image = ReadGif(BuildGif(s));
    ASSERT_TRUE(image);
    for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(image->bits[i], Color(runs[i])) << i;
}

TEST(GifFiles, FullDictionaryWithAndWithoutClear) {
    std::mt19937 rng(11);
    // The zero fill matters: for i = 0 the expression idx[i / 2] below reads the element itself
    // before it is first written.
    std::vector<uint8_t> idx(160 * 120);
    // Noise with some repetition, so that the code width reaches 12 bits and the dictionary fills.
    for (size_t i = 0; i < idx.size(); ++i)
        idx[i] = static_cast<uint8_t>(rng() % 4 == 0 ? rng() : idx[i / 2]);
    for (bool deferred : {false, true}) {
        GifSpec s = Picture(160, 120, idx, 8);
        // Replaces the data Picture made. With deferred set, no clear code follows the full
        // dictionary, so the decoder must keep its 4096 entries and go on reading 12-bit codes.
        s.data = PackCodes(LzwEncode(idx, 8, deferred));
        auto image = ReadGif(BuildGif(s));
        ASSERT_TRUE(image);
        std::vector<uint32_t> expected;
        for (uint8_t i : idx) expected.push_back(Color(i));
        EXPECT_EQ(imagetest::PixelsOf(*image), expected) << (deferred ? "deferred clear" : "clear when full");
    }
}

TEST(GifFiles, IndexesOutsideTheTableAndUnreachedRowsAreTransparentBlack) {
    // Two-entry table, codes of width 3 allow indexes 2 and 3.
    GifSpec s = Picture(4, 1, {0, 1, 3, 2}, 2);
    // The table shrinks after the data was packed, so the stored indexes 3 and 2 no longer name an
    // entry.
    s.globalTable = Table(2);
    auto image = ReadGif(BuildGif(s));
    ASSERT_TRUE(image);
    EXPECT_EQ(imagetest::PixelsOf(*image), (std::vector<uint32_t>{Color(0), Color(1), 0, 0}));

    // No table at all.
    s.globalTable.clear();
    image = ReadGif(BuildGif(s));
    ASSERT_TRUE(image);
    EXPECT_EQ(imagetest::PixelsOf(*image), std::vector<uint32_t>(4, 0u));

    // A local table replaces the global one.
    s.globalTable = Table(4);
    // The stored order is 0, 1, 3, 2, so the fourth local colour is expected before the third.
    s.localTable = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    image = ReadGif(BuildGif(s));
    ASSERT_TRUE(image);
    EXPECT_EQ(imagetest::PixelsOf(*image),
              (std::vector<uint32_t>{0xFF010101u, 0xFF020202u, 0xFF040404u, 0xFF030303u}));

    // Data that stops after the first row leaves the rest transparent black.
    std::vector<uint8_t> rowOnly = {1, 2, 3, 1};
    // The data holds four of the twelve indexes, followed by the end code.
    s = Picture(4, 3, rowOnly);
    image = ReadGif(BuildGif(s));
    ASSERT_TRUE(image);
    EXPECT_EQ(imagetest::PixelsOf(*image),
              (std::vector<uint32_t>{Color(1), Color(2), Color(3), Color(1), 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(GifFiles, FilesWithoutAPicture) {
    // Code size 3 gives a table of 8 * 3 = 24 bytes. The fixed offsets below rely on that: 13
    // header bytes plus 24 put the image separator at 37.
    GifSpec s = Picture(4, 1, {0, 1, 2, 3});
    const std::string good = BuildGif(s);
    ASSERT_TRUE(ReadGif(good));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // A comma introduces the image descriptor. No header, table or extension byte of these files
    // has that value, so the first match is the separator.
    std::string noImage = good.substr(0, good.find(','));
    noImage += ';';
    GifSpec extOnly = s;
    extOnly.comment = true;
    std::string extensionsOnly = BuildGif(extOnly);
    extensionsOnly = extensionsOnly.substr(0, extensionsOnly.find(',')) + ";";
    std::string zeroWidth = good;
    // Separator, left and top take five bytes, so this is the low byte of the width. The width is
    // 4, so its high byte is already zero.
    zeroWidth[13 + 24 + 5] = 0;  // descriptor width
    std::string bigCode = good;
    // The nine bytes after the separator are position, size and flags. With no local table, the
    // minimum code size comes next.
    bigCode[13 + 24 + 10] = 9;  // minimum code size
    std::string zeroCode = good;
    zeroCode[13 + 24 + 10] = 0;
    // The header claims 65535 by 65535 pixels while the data covers four, so the refusal has to
    // come from the declared size.
    GifSpec huge = s;
    huge.width = 65535;
    huge.height = 65535;
    const Case cases[] = {
        {"signature", "GIF90a" + good.substr(6)},
        {"trailer only", noImage},
        {"extensions and trailer", extensionsOnly},
        {"cut header", good.substr(0, 10)},
        {"cut colour table", good.substr(0, 20)},
        {"zero width", zeroWidth},
        {"code size above 8", bigCode},
        {"code size 0", zeroCode},
        {"too large", BuildGif(huge)},
    };
    for (const Case& c : cases) EXPECT_FALSE(ReadGif(c.bytes)) << c.what;
    EXPECT_FALSE(ImageLib::ReadGifFile(kandrel::test::MakeTempDir() + "/missing.gif"));
}

TEST(TgaFiles, DescriptorRules) {
    // Four different alphas, among them 0 with a colour, show that the values come through
    // unchanged and that the first stored pixel is the top left one.
    const std::vector<uint32_t> px = {0x80112233u, 0xFF445566u, 0x00778899u, 0x01AABBCCu};
    const std::string pixels = imagetest::PixelBytes(px);
    auto image = ImageLib::ReadTgaFile(WriteTempFile("a.tga", imagetest::BuildTga(2, 2, 32, 0x28, pixels)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(imagetest::PixelsOf(*image), px);

    struct Case {
        int bits;
        int descriptor;
    };
    // Descriptor 0x28 means eight alpha bits and rows from the top. The cases change one thing at
    // a time: the depth to 24 or 16, rows from the bottom (0x08), no alpha bits (0x20) or nine of
    // them (0x29).
    for (const Case& c : {Case{24, 0x28}, Case{32, 0x08}, Case{32, 0x20}, Case{32, 0x29}, Case{16, 0x28}}) {
        EXPECT_FALSE(ImageLib::ReadTgaFile(
            WriteTempFile("b.tga", imagetest::BuildTga(2, 2, c.bits, c.descriptor, pixels))))
            << c.bits << " bits, descriptor " << c.descriptor;
    }
}

TEST(TgaFiles, ShortFilesAndSizes) {
    const std::vector<uint32_t> px = {0x80112233u, 0xFF445566u, 0x00778899u, 0x01AABBCCu};
    const std::string full = imagetest::BuildTga(2, 2, 32, 0x28, imagetest::PixelBytes(px));
    // Pixels the file does not hold are transparent black.
    auto image = ImageLib::ReadTgaFile(WriteTempFile("c.tga", full.substr(0, 18 + 6)));
    ASSERT_TRUE(image);
    EXPECT_EQ(imagetest::PixelsOf(*image), (std::vector<uint32_t>{0x80112233u, 0x00005566u, 0, 0}));
    // One byte short of the 18-byte header, where the reader gives null instead of a partly filled
    // picture.
    EXPECT_FALSE(ImageLib::ReadTgaFile(WriteTempFile("d.tga", full.substr(0, 17))));
    EXPECT_FALSE(ImageLib::ReadTgaFile(WriteTempFile("e.tga", imagetest::BuildTga(0, 5, 32, 0x28, ""))));
    EXPECT_FALSE(
        ImageLib::ReadTgaFile(WriteTempFile("f.tga", imagetest::BuildTga(65535, 65535, 32, 0x28, ""))));
    EXPECT_FALSE(ImageLib::ReadTgaFile(kandrel::test::MakeTempDir() + "/missing.tga"));
}

}  // namespace
