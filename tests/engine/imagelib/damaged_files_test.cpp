/*
 * Feeds damaged PNG, JPEG, GIF and TGA files to the readers and accepts either null or a
 * well-formed picture. Each test builds a valid sample with the fixtures and hands it to Damage,
 * which first proves that the sample reads, then derives cut, bit-flipped and random variants from
 * it. ExpectSane writes a variant to disk, reads it back and walks the pixels. A failed assertion
 * in ExpectSane leaves just that helper, so the remaining variants still run.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <functional>
#include <random>

#include "engine/imagelib/image_fixtures.h"
#include "engine/imagelib/ImageLib.h"
#include "support/test_env.h"

namespace {

using Reader = std::function<std::unique_ptr<ImageLib::Image>(const std::string&)>;

// Damaged files give null or a whole, well-formed picture; never a crash (the sanitizer pass
// watches the reads and writes).
void ExpectSane(const Reader& read, const std::string& path, const std::string& bytes,
                const std::string& what) {
    // A fresh file each time: rewriting one in place makes some file systems flush on close.
    std::filesystem::remove(path);
    kandrel::test::WriteFileBytes(path, bytes);
    auto image = read(path);
    if (!image) return;
    ASSERT_GT(image->width, 0) << what;
    ASSERT_GT(image->height, 0) << what;
    ASSERT_TRUE(image->bits) << what;
    ASSERT_LE(image->PixelCount(), ImageLib::kMaxImagePixels) << what;
    uint32_t sum = 0;  // touch every pixel
    for (size_t i = 0; i < image->PixelCount(); ++i) sum += image->bits[i];
    (void)sum;
}

// keepPrefix is the number of leading bytes that survive in the random rounds. It lets the random
// bytes get past a signature check and into the parser behind it.
void Damage(const Reader& read, const std::string& name, const std::string& sample, size_t keepPrefix) {
    const std::string path = kandrel::test::MakeTempDir("fuzz") + "/" + name;
    // Without this check a sample that the reader refuses would make the variants below pass
    // trivially as null.
    ASSERT_TRUE([&] {
        kandrel::test::WriteFileBytes(path, sample);
        return read(path) != nullptr;
    }()) << "the sample itself must read";
    // Up to 2000 bytes, every length is tried; a 5000-byte sample gives step 5 and so 1000 cuts.
    const size_t step = sample.size() > 2000 ? sample.size() / 1000 : 1;
    for (size_t n = 0; n < sample.size(); n += step)
        ExpectSane(read, path, sample.substr(0, n), "cut at " + std::to_string(n));
    // The fixed seed repeats the same damage on every run, so the round number in a failure
    // message is enough to find the bytes again.
    std::mt19937 rng(1234);
    for (int i = 0; i < 400; ++i) {
        std::string s = sample;
        const int flips = 1 + static_cast<int>(rng() % 6);
        for (int f = 0; f < flips; ++f) s[rng() % s.size()] ^= static_cast<char>(1u << (rng() % 8));
        ExpectSane(read, path, s, "flips, round " + std::to_string(i));
    }
    for (int i = 0; i < 100; ++i) {
        std::string s = sample.substr(0, keepPrefix);
        // Appends 0 to 599 bytes; with 0 the file is the bare prefix.
        const size_t n = rng() % 600;
        for (size_t k = 0; k < n; ++k) s += static_cast<char>(rng());
        ExpectSane(read, path, s, "random, round " + std::to_string(i));
    }
}

std::vector<uint8_t> Noise(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    // About six bytes in seven fall in 0 to 15 and the rest take any value, so the data has
    // repeats as well as outliers.
    for (auto& b : v) b = static_cast<uint8_t>(rng() % 7 ? rng() % 16 : rng());
    return v;
}

TEST(DamagedImageFiles, Png) {
    imagetest::PngSpec s;
    s.width = 21;
    s.height = 13;
    s.colorType = PNG_COLOR_TYPE_PALETTE;
    s.bitDepth = 4;
    s.interlaced = true;
    for (int i = 0; i < 16; ++i)
        s.palette.insert(s.palette.end(), {uint8_t(i * 3), uint8_t(i * 5), uint8_t(i * 7)});
    // Shorter than the palette on purpose: PNG treats entries 3 to 15, which have no alpha here,
    // as opaque.
    s.paletteAlpha = {0, 128, 255};
    const auto noise = Noise(21 * 13, 1);
    for (int y = 0; y < 13; ++y) {
        std::vector<int> row;
        // The mask keeps the index within four bits, as PackBits needs.
        for (int x = 0; x < 21; ++x) row.push_back(noise[y * 21 + x] & 15);
        s.rows.push_back(imagetest::PackBits(row, 4));
    }
    Damage(ImageLib::ReadPngFile, "p.png", imagetest::EncodePng(s), 8);

    imagetest::PngSpec deep;
    deep.width = 9;
    deep.height = 7;
    deep.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    deep.bitDepth = 16;
    // Four channels of two bytes make 8 bytes per pixel, hence 72 per row of nine.
    const auto bytes = Noise(9 * 7 * 8, 2);
    for (int y = 0; y < 7; ++y) deep.rows.emplace_back(bytes.begin() + y * 72, bytes.begin() + (y + 1) * 72);
    Damage(ImageLib::ReadPngFile, "d.png", imagetest::EncodePng(deep), 8);
}

TEST(DamagedImageFiles, Jpeg) {
    const auto rgb = Noise(24 * 16 * 3, 3);
    Damage(ImageLib::ReadJpegFile, "c.jpg", imagetest::EncodeJpeg(24, 16, 3, rgb), 2);
    Damage(ImageLib::ReadJpegFile, "p.jpg", imagetest::EncodeJpeg(24, 16, 3, rgb, true), 2);
    Damage(ImageLib::ReadJpegFile, "g.jpg", imagetest::EncodeJpeg(16, 8, 1, Noise(16 * 8, 4)), 2);
}

TEST(DamagedImageFiles, Gif) {
    const auto idx = Noise(30 * 20, 5);
    imagetest::GifSpec s;
    s.width = 30;
    s.height = 20;
    s.interlaced = true;
    s.transparent = 3;
    s.comment = true;
    // Noise yields values up to 255, so the codes need 8 bits, while the table below has 64
    // entries; some indexes therefore point past it.
    s.minCodeSize = 8;
    for (int i = 0; i < 64; ++i)
        s.globalTable.insert(s.globalTable.end(), {uint8_t(i), uint8_t(i * 2), uint8_t(i * 3)});
    s.data = imagetest::PackCodes(imagetest::LzwEncode(idx, 8));
    Damage(ImageLib::ReadGifFile, "a.gif", imagetest::BuildGif(s), 6);
}

TEST(DamagedImageFiles, Tga) {
    const auto px = Noise(5 * 4 * 4, 6);
    // The prefix of 18 keeps the whole header, so the random rounds vary just the pixel data, from
    // nothing to far more than the 80 bytes expected.
    Damage(ImageLib::ReadTgaFile, "a.tga",
           imagetest::BuildTga(5, 4, 32, 0x28, std::string(px.begin(), px.end())), 18);
}

}  // namespace
