#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../fonts/font_test_util.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/resources/ImageReadAhead.h"
#include "support/test_env.h"

namespace Plinth {
namespace {

std::vector<uint32_t> PixelsOf(const ImageLib::Image& image) {
    return std::vector<uint32_t>(image.bits.get(), image.bits.get() + image.PixelCount());
}

// Pictures of several sizes and random pixels, two that exist only as alpha files (each with a
// colour of its own), one that cannot be read and one missing.
class ImageReadAheadTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = kandrel::test::MakeTempDir("ahead");
        std::mt19937 random(7);
        for (int i = 0; i < 6; ++i) {
            const int width = 1 + i * 13, height = 1 + i * 7;
            std::vector<uint32_t> pixels(size_t(width) * height);
            for (uint32_t& p : pixels) p = random();
            Add(fonttest::WritePng(dir, "p" + std::to_string(i) + ".png", width, height, pixels), 0xFFFFFF);
        }
        fonttest::WritePng(dir, "_red.png", 2, 1, {0xFF000011, 0xFF000022});
        Add(dir + "/red.png", 0xFF0000);
        fonttest::WritePng(dir, "_blue.png", 1, 1, {0xFF000033});
        Add(dir + "/blue.png", 0x0000FF);
        Add(fonttest::WriteFile(dir, "broken.png", "\x89PNG\r\n\x1a\nnot a picture"), 0xFFFFFF);
        Add(dir + "/missing.png", 0xFFFFFF);
    }
    void Add(const std::string& path, uint32_t color) { files.push_back({&keys[files.size()], path, color}); }
    std::unique_ptr<ImageLib::Image> Expected(size_t i) const {
        return ImageLib::LoadImageFile(files[i].path, true, files[i].alphaColor);
    }

    std::string dir;
    int keys[16] = {};
    std::vector<ImageReadAhead::File> files;
};

TEST_F(ImageReadAheadTest, EveryPictureIsItsFilesWhateverTheReadersAndTheOrderOfTaking) {
    struct Case {
        int readers;
        bool backwards;  // the taker comes to files no reader has reached
    } cases[] = {{0, false}, {1, false}, {3, false}, {16, false}, {1, true}, {3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("readers " + std::to_string(c.readers) + (c.backwards ? ", backwards" : ""));
        ImageReadAhead ahead(files, c.readers);
        for (size_t n = 0; n < files.size(); ++n) {
            const size_t i = c.backwards ? files.size() - 1 - n : n;
            std::unique_ptr<ImageLib::Image> picture = ahead.Take(files[i].key);
            std::unique_ptr<ImageLib::Image> expected = Expected(i);
            ASSERT_EQ(picture != nullptr, expected != nullptr) << files[i].path;
            if (!expected) continue;
            EXPECT_EQ(picture->width, expected->width) << files[i].path;
            EXPECT_EQ(PixelsOf(*picture), PixelsOf(*expected)) << files[i].path;
        }
    }
    // The alpha-only pictures took their own colours, not the process-wide one.
    ImageReadAhead ahead(files, 2);
    EXPECT_EQ(ahead.Take(&keys[6])->bits[1], 0x22FF0000u);
    EXPECT_EQ(ahead.Take(&keys[7])->bits[0], 0x330000FFu);
}

TEST_F(ImageReadAheadTest, APictureIsTakenOnceAndUnknownKeysGiveNothing) {
    ImageReadAhead ahead(files, 2);
    const int stranger = 0;
    EXPECT_EQ(ahead.Take(&stranger), nullptr);
    EXPECT_NE(ahead.Take(&keys[2]), nullptr);
    EXPECT_EQ(ahead.Take(&keys[2]), nullptr);
    EXPECT_NE(ahead.Take(&keys[3]), nullptr);
}

// Readers stop after the file in hand and the pictures nobody took go with them (the sanitizers
// see a leak or a reader left running).
TEST_F(ImageReadAheadTest, PicturesNotTakenGoWithTheReaders) {
    for (int readers : {1, 4}) {
        ImageReadAhead ahead(files, readers);
        EXPECT_NE(ahead.Take(&keys[5]), nullptr);
    }
    ImageReadAhead none({}, 4);
    EXPECT_EQ(none.Take(&keys[0]), nullptr);
}

}  // namespace
}  // namespace Plinth
