/*
 * Checks ImageLib's PNG and JPEG reading and saving through real files. The reading tests build
 * encoded bytes in memory, write them to a temporary file and compare the decoded pixels with
 * 0xAARRGGBB words worked out in the test. The saving tests go the other way: they save an image,
 * look at header bytes at fixed offsets, then read the file back. PNG pixels must match exactly,
 * while JPEG channels are allowed a few levels of error because the format is lossy. Refusals show
 * up as a result that tests false.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <random>

#include "engine/imagelib/image_fixtures.h"
#include "engine/imagelib/ImageLib.h"
#include "support/test_env.h"

namespace {

using imagetest::PackBits;
using imagetest::PngSpec;

using imagetest::WriteTempFile;

// Opaque pixel with one level in all three colour channels. The level must be 0 to 255, since a
// larger one would spill into the next channel.
uint32_t Grey(uint32_t v) { return 0xFF000000u | v << 16 | v << 8 | v; }

// Fills in the header fields alone; the caller adds rows, palette, colour key or interlacing
// afterwards.
PngSpec Spec(int width, int height, int colorType, int bitDepth) {
    PngSpec s;
    s.width = width;
    s.height = height;
    s.colorType = colorType;
    s.bitDepth = bitDepth;
    return s;
}

// The expected pixels run row by row from the top as 0xAARRGGBB words, width times height of them.
struct PngCase {
    const char* name;
    PngSpec spec;
    std::vector<uint32_t> expected;
};

// Index patterns wider than a byte so that packed rows end mid-byte.
const std::vector<int> kRow0 = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 0, 2, 3};
// Both rows hold 13 values from 0 to 3, so they fit two bits. At 4 bits a row takes 52 bits, or
// six and a half bytes, at 2 bits 26 and at 1 bit 13, so the last byte is partly unused in each
// packing.
const std::vector<int> kRow1 = {3, 3, 0, 0, 1, 2, 1, 2, 0, 3, 2, 1, 0};

// Builds the table behind the colour type test. The stored rows are given as the file holds them
// and the expected words are derived separately, so a decoder mistake can't cancel itself out.
std::vector<PngCase> PngCases() {
    std::vector<PngCase> cases;
    const std::vector<uint8_t> palette = {10, 20, 30, 200, 100, 50, 0, 255, 0, 1, 2, 3};
    // The palette bytes are red, green, blue triples, so entry 1 is 200, 100, 50, which is C8 64
    // 32 behind an opaque alpha.
    const uint32_t pal[4] = {0x800A141Eu, 0xFFC86432u, 0xFF00FF00u, 0xFF010203u};  // entry 0 half transparent

    // One bit has its own block below, because these rows use indices up to 3.
    for (int bits : {2, 4, 8}) {
        PngCase c{"palette", {}, {}};
        c.spec = Spec(13, 2, PNG_COLOR_TYPE_PALETTE, bits);
        c.spec.rows = {PackBits(kRow0, bits), PackBits(kRow1, bits)};
        c.spec.palette = palette;
        // One alpha value for four entries: PNG treats palette entries past the end of the alpha
        // list as opaque, which is why pal has FF for entries 1 to 3.
        c.spec.paletteAlpha = {0x80};
        for (int v : kRow0) c.expected.push_back(pal[v]);
        for (int v : kRow1) c.expected.push_back(pal[v]);
        cases.push_back(c);
    }
    {
        PngCase c{"palette 1-bit", {}, {}};
        std::vector<int> r0, r1;
        // Masking to the low bit turns the shared rows into indices for a two-entry palette, so 2
        // becomes 0 and 3 becomes 1.
        for (int v : kRow0) r0.push_back(v & 1);
        for (int v : kRow1) r1.push_back(v & 1);
        c.spec = Spec(13, 2, PNG_COLOR_TYPE_PALETTE, 1);
        c.spec.rows = {PackBits(r0, 1), PackBits(r1, 1)};
        c.spec.palette = {10, 20, 30, 200, 100, 50};
        // No palette alpha is set in this case, so entry 0 is opaque here, unlike in the block
        // above.
        for (int v : r0) c.expected.push_back(v ? 0xFFC86432u : 0xFF0A141Eu);
        for (int v : r1) c.expected.push_back(v ? 0xFFC86432u : 0xFF0A141Eu);
        cases.push_back(c);
    }
    for (int bits : {1, 2, 4}) {
        PngCase c{"grey", {}, {}};
        const int max = (1 << bits) - 1;
        std::vector<int> r0, r1;
        for (int v : kRow0) r0.push_back(v & max);
        for (int v : kRow1) r1.push_back(v & max);
        c.spec = Spec(13, 2, PNG_COLOR_TYPE_GRAY, bits);
        c.spec.rows = {PackBits(r0, bits), PackBits(r1, bits)};
        // Stretches the level to the full 0 to 255 range. The maximum is 1, 3 or 15, all of which
        // divide 255, so there is no rounding: at 2 bits level 2 gives 2 * 255 / 3 = 170.
        for (int v : r0) c.expected.push_back(Grey(v * 255 / max));
        for (int v : r1) c.expected.push_back(Grey(v * 255 / max));
        cases.push_back(c);
    }
    {
        PngCase c{"grey with a transparent level", {}, {}};
        c.spec = Spec(3, 1, PNG_COLOR_TYPE_GRAY, 8);
        c.spec.rows = {{0, 7, 255}};
        c.spec.colorKey = true;
        c.spec.keyGrey = 7;
        // The pixel equal to the key keeps its grey of 7 and loses its alpha; its neighbours stay
        // opaque.
        c.expected = {Grey(0), 0x00070707u, Grey(255)};
        cases.push_back(c);
    }
    {
        PngCase c{"grey and alpha", {}, {}};
        c.spec = Spec(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8);
        c.spec.rows = {{9, 0x40, 250, 0xFF}};
        // The row holds grey and alpha pairs, so 9 with 0x40 becomes 0x40090909.
        c.expected = {0x40090909u, 0xFFFAFAFAu};
        cases.push_back(c);
    }
    {
        PngCase c{"RGB with a colour key", {}, {}};
        c.spec = Spec(2, 1, PNG_COLOR_TYPE_RGB, 8);
        c.spec.rows = {{1, 2, 3, 4, 5, 6}};
        c.spec.colorKey = true;
        c.spec.keyRed = 4;
        c.spec.keyGreen = 5;
        c.spec.keyBlue = 6;
        // The second pixel matches all three key components and turns transparent with its colour
        // kept; the first stays opaque.
        c.expected = {0xFF010203u, 0x00040506u};
        cases.push_back(c);
    }
    {
        PngCase c{"RGBA byte order", {}, {}};
        c.spec = Spec(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8);
        c.spec.rows = {{1, 2, 3, 4}};
        // Four different values, so that swapping any two channels changes the word.
        c.expected = {0x04010203u};
        cases.push_back(c);
    }
    {
        PngCase c{"16-bit RGBA", {}, {}};
        c.spec = Spec(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16);
        c.spec.rows = {
            {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0xFF, 0xFF, 0x00, 0x01, 0x80, 0x00, 0x7F, 0xFF}};
        // Samples are stored high byte first and the high byte is what remains: 0x1234 gives 0x12
        // and the alpha 0xDEF0 gives 0xDE. In the second pixel 0x0001 drops to 0 and 0x7FFF to
        // 0x7F.
        c.expected = {0xDE12569Au, 0x7FFF0080u};
        cases.push_back(c);
    }
    {
        PngCase c{"16-bit grey", {}, {}};
        c.spec = Spec(3, 1, PNG_COLOR_TYPE_GRAY, 16);
        c.spec.rows = {{0xAB, 0xCD, 0x00, 0xFF, 0xFF, 0xFF}};
        // The middle sample 0x00FF tells cutting from rounding: the high byte is 0, while scaling
        // 255 / 65535 to eight bits and rounding would give 1.
        c.expected = {Grey(0xAB), Grey(0x00), Grey(0xFF)};
        cases.push_back(c);
    }
    return cases;
}

TEST(PngFiles, EveryColourTypeAndDepthGivesEightBitArgb) {
    for (const PngCase& c : PngCases()) {
        for (bool interlaced : {false, true}) {
            // Interlacing changes the order of storage and not the picture, so both runs share one
            // expected list. The pictures 1 to 3 pixels wide also leave some interlace passes
            // without pixels.
            PngSpec spec = c.spec;
            spec.interlaced = interlaced;
            const std::string where = std::string(c.name) + " depth " + std::to_string(spec.bitDepth) +
                                      (interlaced ? " interlaced" : "");
            auto image = ImageLib::ReadPngFile(WriteTempFile("p.png", imagetest::EncodePng(spec)));
            ASSERT_TRUE(image) << where;
            EXPECT_EQ(image->width, spec.width) << where;
            EXPECT_EQ(image->height, spec.height) << where;
            EXPECT_EQ(imagetest::PixelsOf(*image), c.expected) << where;
        }
    }
}

TEST(PngFiles, InterlacedPictureMatchesItsSource) {
    std::mt19937 rng(3);
    // Neither 37 nor 23 is a multiple of 8, the size of the interlace pattern, so the passes end
    // in partial blocks at the right and bottom edges.
    PngSpec spec = Spec(37, 23, PNG_COLOR_TYPE_RGB_ALPHA, 8);
    spec.interlaced = true;
    std::vector<uint32_t> expected;
    for (int y = 0; y < spec.height; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < spec.width; ++x) {
            // Each draw keeps its low eight bits. Separate declarators are evaluated left to
            // right, so the fixed seed gives the same picture on every run.
            const uint8_t r = rng(), g = rng(), b = rng(), a = rng();
            row.insert(row.end(), {r, g, b, a});
            expected.push_back(uint32_t{a} << 24 | uint32_t{r} << 16 | uint32_t{g} << 8 | b);
        }
        spec.rows.push_back(row);
    }
    auto image = ImageLib::ReadPngFile(WriteTempFile("i.png", imagetest::EncodePng(spec)));
    ASSERT_TRUE(image);
    EXPECT_EQ(imagetest::PixelsOf(*image), expected);
}

TEST(PngFiles, SavedFileIsEightBitRgbaAndReadsBack) {
    auto image = ImageLib::NewImage(19, 7);
    std::mt19937 rng(5);
    // Alpha is random too, so the exact comparison below also requires colours under low alpha to
    // survive unchanged.
    for (size_t i = 0; i < image->PixelCount(); ++i) image->bits[i] = rng();
    const std::string path = kandrel::test::MakeTempDir() + "/Shot.png";
    ASSERT_TRUE(ImageLib::SavePngFile(path, *image));
    const std::string bytes = kandrel::test::ReadFileBytes(path);
    // 33 bytes are the 8-byte signature plus the 25-byte IHDR chunk, so the fixed offsets below
    // lie inside the string.
    ASSERT_GT(bytes.size(), 33u);
    // The signature takes 8 bytes and the chunk length 4, which puts the type at 12 and the data
    // at 16. Width and height fill 16 to 23, then come depth at 24, colour type at 25 and
    // interlacing at 28.
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(bytes[24], 8);  // bit depth
    EXPECT_EQ(bytes[25], 6);  // RGB with alpha
    EXPECT_EQ(bytes[28], 0);  // not interlaced
    // The chunk type must be followed directly by its data, eight significant bits for each of the
    // four channels.
    EXPECT_NE(bytes.find("sBIT\x08\x08\x08\x08"), std::string::npos);
    auto back = ImageLib::ReadPngFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(imagetest::PixelsOf(*back), imagetest::PixelsOf(*image));

    // An image without pixels and a path whose folder doesn't exist must both report failure.
    ImageLib::Image empty;
    EXPECT_FALSE(ImageLib::SavePngFile(kandrel::test::MakeTempDir() + "/e.png", empty));
    EXPECT_FALSE(ImageLib::SavePngFile(kandrel::test::MakeTempDir() + "/no/such/folder/x.png", *image));
}

// The filter byte in front of each stored row of an 8-bit RGBA file, from its inflated IDAT data.
std::vector<int> RowFilters(const std::string& bytes, int width, int height) {
    // The compressed stream may be split over several IDAT chunks, so their data is joined before
    // inflating.
    std::string data;
    // Starts after the 8-byte signature. A chunk has 12 bytes around its data (length, type and
    // checksum), and fewer than that left ends the walk.
    for (size_t at = 8; at + 12 <= bytes.size();) {
        // Going through uint8_t keeps bytes of 0x80 and above from being sign-extended into the
        // length.
        const auto byte = [&](size_t i) { return uint32_t(uint8_t(bytes[at + i])); };
        const size_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        if (bytes.compare(at + 4, 4, "IDAT") == 0) data += bytes.substr(at + 8, length);
        at += 12 + length;
    }
    // Each stored row is one filter byte followed by four bytes per pixel, so the filter of row y
    // sits at y * stride.
    const size_t stride = 1 + size_t(width) * 4;
    std::vector<uint8_t> rows(stride * height);
    uLongf size = rows.size();
    // size goes in as the room available and comes back as the bytes produced. A failed or short
    // result returns an empty list, which the caller's size check catches.
    if (uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(data.data()), data.size()) != Z_OK ||
        size != rows.size())
        return {};
    std::vector<int> filters;
    for (int y = 0; y < height; ++y) filters.push_back(rows[y * stride]);
    return filters;
}

// Unfiltered rows hold the same pixels; a smooth picture, which the filters pack better, shows
// that they are asked for only then.
TEST(PngFiles, RowsAreStoredUnfilteredWhenAskedAndReadBackTheSame) {
    constexpr int kWidth = 40, kHeight = 12;
    auto image = ImageLib::NewImage(kWidth, kHeight);
    // The channels reach at most 195, 99 and 50, so none of them wraps and the gradient stays
    // smooth.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image->Row(y)[x] = 0xFF000000u | uint32_t(x * 5) << 16 | uint32_t(y * 9) << 8 | uint32_t(x + y);
    const std::string dir = kandrel::test::MakeTempDir();
    struct Case {
        ImageLib::PngRows rows;
        bool allUnfiltered;
    } cases[] = {{ImageLib::PngRows::Filtered, false}, {ImageLib::PngRows::Unfiltered, true}};
    for (const Case& c : cases) {
        const std::string path = dir + "/rows" + std::to_string(int(c.rows)) + ".png";
        ASSERT_TRUE(ImageLib::SavePngFile(path, *image, c.rows));
        const std::vector<int> filters = RowFilters(kandrel::test::ReadFileBytes(path), kWidth, kHeight);
        ASSERT_EQ(filters.size(), size_t(kHeight));
        // Filter 0 means the row is stored as it is. The filtered save has to use another filter
        // in at least one row, and the unfiltered save in none.
        EXPECT_EQ(filters == std::vector<int>(kHeight, 0), c.allUnfiltered);
        auto back = ImageLib::ReadPngFile(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(imagetest::PixelsOf(*back), imagetest::PixelsOf(*image));
    }
}

TEST(PngFiles, RefusesWhatIsNotAWholePng) {
    EXPECT_FALSE(ImageLib::ReadPngFile(kandrel::test::MakeTempDir() + "/missing.png"));
    EXPECT_FALSE(ImageLib::ReadPngFile(WriteTempFile("t.png", "not a png at all")));
    PngSpec spec = Spec(4, 4, PNG_COLOR_TYPE_RGB, 8);
    spec.rows.assign(4, std::vector<uint8_t>(12, 7));
    const std::string good = imagetest::EncodePng(spec);
    // The closing IEND chunk is 12 bytes long, so cutting 20 also reaches into the chunk before
    // it.
    EXPECT_FALSE(ImageLib::ReadPngFile(WriteTempFile("cut.png", good.substr(0, good.size() - 20))));
    // Headers claiming pictures beyond the limits are refused before the pixels are allocated.
    for (uint32_t side : {20000u, 10000u}) {
        std::string huge = good;
        for (int i = 0; i < 4; ++i) {
            // PNG integers are stored high byte first: 20000 is 0x4E20 and becomes 00 00 4E 20.
            huge[16 + i] = static_cast<char>(side >> (24 - 8 * i));  // width
            huge[20 + i] = static_cast<char>(side >> (24 - 8 * i));  // height
        }
        // The checksum covers the 4 type bytes and 13 data bytes from offset 12 and is stored at
        // 29. It has to be renewed, or the header could be refused for a bad checksum and not for
        // its size.
        const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(huge.data() + 12), 17);
        for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
        EXPECT_FALSE(ImageLib::ReadPngFile(WriteTempFile("huge.png", huge))) << side;
    }
}

// Interleaved samples, row by row. The largest value used by these tests is 31 * 3 + 31 * 2 + 2 *
// 40 = 235, so the bytes never wrap into a sharp edge that JPEG would blur.
std::vector<uint8_t> Gradient(int width, int height, int components) {
    std::vector<uint8_t> s;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c) s.push_back(static_cast<uint8_t>(x * 3 + y * 2 + c * 40));
    return s;
}

TEST(JpegFiles, GreyPicturesGiveOpaqueGreyPixels) {
    const std::vector<uint8_t> samples = Gradient(16, 16, 1);
    auto image = ImageLib::ReadJpegFile(WriteTempFile("g.jpg", imagetest::EncodeJpeg(16, 16, 1, samples)));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 16);
    ASSERT_EQ(image->height, 16);
    for (size_t i = 0; i < image->PixelCount(); ++i) {
        const uint32_t p = image->bits[i];
        const uint32_t v = p & 0xFF;
        // The three channels must agree exactly; the tolerance below applies to the level alone.
        ASSERT_EQ(p, Grey(v)) << i;
        EXPECT_NEAR(static_cast<int>(v), samples[i], 4) << i;
    }
}

TEST(JpegFiles, ColourBaselineProgressiveAndCmyk) {
    // Two flat blocks; away from their border (where chroma is smoothed) only rounding differs.
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            rgb.insert(rgb.end(), x < 16 ? std::initializer_list<uint8_t>{200, 40, 90}
                                         : std::initializer_list<uint8_t>{10, 180, 250});
    for (bool progressive : {false, true}) {
        auto image = ImageLib::ReadJpegFile(
            WriteTempFile("c.jpg", imagetest::EncodeJpeg(32, 16, 3, rgb, progressive)));
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, 32);
        ASSERT_EQ(image->height, 16);
        for (size_t i = 0; i < image->PixelCount(); ++i) {
            const uint32_t p = image->bits[i];
            ASSERT_EQ(p >> 24, 0xFFu);
            // i % 32 is the column. Columns 12 to 19 are four on either side of the border at 16,
            // and they are skipped after the alpha check, which holds everywhere.
            if (i % 32 >= 12 && i % 32 < 20) continue;
            EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), rgb[i * 3], 3) << i;
            EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), rgb[i * 3 + 1], 3) << i;
            EXPECT_NEAR(static_cast<int>(p & 0xFF), rgb[i * 3 + 2], 3) << i;
        }
    }
    // Four components come out as their first three, opaque.
    const std::vector<uint8_t> cmyk = Gradient(8, 8, 4);
    auto image = ImageLib::ReadJpegFile(WriteTempFile("k.jpg", imagetest::EncodeJpeg(8, 8, 4, cmyk)));
    ASSERT_TRUE(image);
    for (size_t i = 0; i < image->PixelCount(); ++i) {
        ASSERT_EQ(image->bits[i] >> 24, 0xFFu);
        // Just the first component is compared with the red channel, with a wider tolerance than
        // the RGB pictures get.
        EXPECT_NEAR(static_cast<int>((image->bits[i] >> 16) & 0xFF), cmyk[i * 4], 8) << i;
    }
}

TEST(JpegFiles, SavedFileIsBaselineRgbAndReadsBack) {
    auto image = ImageLib::NewImage(16, 16);
    for (size_t i = 0; i < image->PixelCount(); ++i) image->bits[i] = 0x12336699u;  // alpha dropped
    const std::string path = kandrel::test::MakeTempDir() + "/shot.jpg";
    ASSERT_TRUE(ImageLib::SaveJpegFile(path, *image));
    const std::string bytes = kandrel::test::ReadFileBytes(path);
    // FF C0 marks a baseline frame; a progressive one would carry FF C2.
    const size_t sof = bytes.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos) << "baseline frame";
    // After the 2-byte marker come length (2), precision (1), height (2) and width (2), which puts
    // the component count at offset 9.
    EXPECT_EQ(bytes[sof + 9], 3) << "three components";
    auto back = ImageLib::ReadJpegFile(path);
    ASSERT_TRUE(back);
    for (size_t i = 0; i < back->PixelCount(); ++i) {
        const uint32_t p = back->bits[i];
        ASSERT_EQ(p >> 24, 0xFFu);
        // The picture is one flat colour, so a tolerance of 2 is enough. Values near 0x33, 0x66
        // and 0x99 also show that alpha was dropped and not blended in.
        EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x33, 2);
        EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x66, 2);
        EXPECT_NEAR(static_cast<int>(p & 0xFF), 0x99, 2);
    }
    ImageLib::Image empty;
    EXPECT_FALSE(ImageLib::SaveJpegFile(kandrel::test::MakeTempDir() + "/e.jpg", empty));
}

TEST(JpegFiles, RefusesWhatIsNotAJpeg) {
    EXPECT_FALSE(ImageLib::ReadJpegFile(kandrel::test::MakeTempDir() + "/missing.jpg"));
    EXPECT_FALSE(ImageLib::ReadJpegFile(WriteTempFile("t.jpg", "plain text, no markers")));
    EXPECT_FALSE(ImageLib::ReadJpegFile(WriteTempFile("e.jpg", "")));
    {
        std::string huge = imagetest::EncodeJpeg(8, 8, 3, Gradient(8, 8, 3));
        const size_t frame = huge.find("\xFF\xC0");
        ASSERT_NE(frame, std::string::npos);
        // Height is at offsets 5 and 6 and width at 7 and 8, high byte first, so 4E 20 in each
        // gives 20000. Unlike the PNG header, this one has no checksum to renew.
        for (int i : {5, 7}) huge[frame + i] = '\x4E';  // 20000 x 20000: within the format,
        for (int i : {6, 8}) huge[frame + i] = '\x20';  // beyond our limit
        EXPECT_FALSE(ImageLib::ReadJpegFile(WriteTempFile("huge.jpg", huge)));
    }
    // A cut file decodes as far as its data goes.
    const std::string good = imagetest::EncodeJpeg(32, 32, 3, Gradient(32, 32, 3));
    // FF DA starts the scan. Cutting halfway through what follows keeps the headers and tables
    // whole and loses picture data alone.
    const size_t scan = good.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    auto image =
        ImageLib::ReadJpegFile(WriteTempFile("cut.jpg", good.substr(0, scan + (good.size() - scan) / 2)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 32);
}

}  // namespace
