/*
 * Checks how LoadImageFile picks a file from a name and how a companion alpha file changes the
 * result. The helpers Png, Tga and Gif save small pictures of a single colour under the fixture's
 * temporary directory. Since the competing files differ in colour, the first pixel, taken by
 * First, tells which one was loaded and which alpha was applied. Within a test the order of
 * writing matters, because a file added later can win a lookup that found another before.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/imagelib/image_fixtures.h"
#include "engine/imagelib/ImageLib.h"
#include "support/test_env.h"

namespace {

// A picture of one colour, saved through the writers or built as TGA/GIF bytes.
std::unique_ptr<ImageLib::Image> Flat(int width, int height, uint32_t color) {
    auto image = ImageLib::NewImage(width, height);
    for (size_t i = 0; i < image->PixelCount(); ++i) image->bits[i] = color;
    return image;
}

void Png(const std::string& path, int width, int height, uint32_t color) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The assertion leaves just this helper on failure; the calling test goes on and fails at its
    // own checks.
    ASSERT_TRUE(ImageLib::SavePngFile(path, *Flat(width, height, color)));
}

void Tga(const std::string& path, uint32_t color) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    kandrel::test::WriteFileBytes(
        path, imagetest::BuildTga(2, 2, 32, 0x28, imagetest::PixelBytes({color, color, color, color})));
}

// All four pixels use index 0, so the picture reads as 0xFF090909. The second colour is there
// because a GIF table has at least two entries.
void Gif(const std::string& path) {
    imagetest::GifSpec s;
    s.width = 2;
    s.height = 2;
    s.globalTable = {9, 9, 9, 0, 0, 0};
    s.minCodeSize = 2;
    s.data = imagetest::PackCodes(imagetest::LzwEncode({0, 0, 0, 0}, 2));
    kandrel::test::WriteFileBytes(path, imagetest::BuildGif(s));
}

// A failed load gives a value that no test expects, so it shows up as a plain mismatch instead of
// a null access.
uint32_t First(const std::unique_ptr<ImageLib::Image>& image) { return image ? image->bits[0] : 0xDEADBEEFu; }

class LoadImageFile : public ::testing::Test {
protected:
    void SetUp() override { dir = kandrel::test::MakeTempDir("load"); }
    std::string dir;
};

TEST_F(LoadImageFile, ReadersInOrderByExtension) {
    const std::string ball = dir + "/images/ball";
    Png(ball + ".png", 2, 2, 0xFF0000FFu);
    Gif(ball + ".gif");
    EXPECT_EQ(First(ImageLib::LoadImageFile(ball, false)), 0xFF0000FFu) << "png before gif";
    EXPECT_EQ(First(ImageLib::LoadImageFile(ball + ".gif", false)), 0xFF090909u);
    EXPECT_EQ(First(ImageLib::LoadImageFile(ball + ".PNG", false)), 0xFF0000FFu) << "extension in any case";
    // Backslashes and different letter case must still lead to images/ball.png.
    EXPECT_EQ(First(ImageLib::LoadImageFile(dir + "\\IMAGES\\Ball.png", false)), 0xFF0000FFu);
    // The PNG and GIF of the same base name exist at this point, so a fallback to another format
    // would be noticed.
    EXPECT_FALSE(ImageLib::LoadImageFile(ball + ".jpg", false)) << "only the named format";
    EXPECT_FALSE(ImageLib::LoadImageFile(ball + ".jpeg", false)) << "unknown extension";
    // Written this late because it takes over the lookup without extension, which the PNG had to
    // win above.
    Tga(ball + ".tga", 0x7F123456u);
    EXPECT_EQ(First(ImageLib::LoadImageFile(ball, false)), 0x7F123456u) << "tga first";
    // A dot in a folder name is no extension.
    Png(dir + "/v1.0/pic.png", 1, 1, 0xFF00FF00u);
    EXPECT_EQ(First(ImageLib::LoadImageFile(dir + "/v1.0/pic", false)), 0xFF00FF00u);
}

TEST_F(LoadImageFile, AlphaFileReplacesAlpha) {
    const std::string ball = dir + "/images/ball";
    Png(ball + ".png", 3, 2, 0xFF102030u);
    // Only the lowest byte, blue, differs from zero among the colours. The expected alpha 0xA5
    // therefore comes from there and not from this file's own alpha, 0xFF.
    Png(dir + "/images/_ball.png", 3, 2, 0xFF000000u | 0x000000A5u);
    auto image = ImageLib::LoadImageFile(ball, true);
    ASSERT_TRUE(image);
    for (size_t i = 0; i < image->PixelCount(); ++i) EXPECT_EQ(image->bits[i], 0xA5102030u);
    // The same with the extension given: the alpha file keeps it.
    EXPECT_EQ(First(ImageLib::LoadImageFile(ball + ".png", true)), 0xA5102030u);
    // Not asked: untouched.
    EXPECT_EQ(First(ImageLib::LoadImageFile(ball, false)), 0xFF102030u);
}

TEST_F(LoadImageFile, AlphaFileOfAnotherSizeIsIgnored) {
    Png(dir + "/a/ball.png", 3, 2, 0xFF102030u);
    // Were it used in spite of its size, the alpha below would be 0x11.
    Png(dir + "/a/_ball.png", 2, 2, 0xFF000011u);
    EXPECT_EQ(First(ImageLib::LoadImageFile(dir + "/a/ball", true)), 0xFF102030u);
}

TEST_F(LoadImageFile, AlphaFileAloneTakesTheAlphaFileColour) {
    // There is no ball.png beside it, so the load fails unless alpha is asked for; then the colour
    // is AlphaFileColor and the alpha 0xC0.
    Png(dir + "/images/_ball.png", 2, 1, 0xFF0000C0u);
    EXPECT_FALSE(ImageLib::LoadImageFile(dir + "/images/ball.png", false));
    EXPECT_EQ(First(ImageLib::LoadImageFile(dir + "/images/ball.png", true)), 0xC0FFFFFFu);
    ImageLib::AlphaFileColor = 0x112233u;
    auto image = ImageLib::LoadImageFile(dir + "/images/ball.png", true);
    // AlphaFileColor is shared by the whole program. It is put back before the assertion, which
    // could leave the test early and pass the changed colour on to later ones.
    ImageLib::AlphaFileColor = 0xFFFFFFu;
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bits[0], 0xC0112233u);
    EXPECT_EQ(image->bits[1], 0xC0112233u);
}

TEST_F(LoadImageFile, SecondAlphaNameAndMixedSeparators) {
    // Without an extension, "name_" is the second place looked at.
    Png(dir + "/images/ball.png", 1, 1, 0xFF445566u);
    Png(dir + "/images/ball_.png", 1, 1, 0xFF000033u);
    EXPECT_EQ(First(ImageLib::LoadImageFile(dir + "/images/ball", true)), 0x33445566u);
    // With the extension given, ball_.png is not consulted and the alpha stays 0xFF.
    EXPECT_EQ(First(ImageLib::LoadImageFile(dir + "/images/ball.png", true)), 0xFF445566u);

    // The alpha name is built at the last separator of either kind.
    Png(dir + "/data/images/rock.png", 1, 1, 0xFF010101u);
    Png(dir + "/data/images/_rock.png", 1, 1, 0xFF000077u);
    // The last separator is a slash here and a backslash in the next check. Splitting at the wrong
    // one would put the underscore before "images", miss _rock.png and leave the alpha at 0xFF.
    EXPECT_EQ(First(ImageLib::LoadImageFile(dir + "/data\\images/rock", true)), 0x77010101u);
    EXPECT_EQ(First(ImageLib::LoadImageFile(dir + "/data/images\\rock", true)), 0x77010101u);
}

TEST_F(LoadImageFile, NothingThere) {
    EXPECT_FALSE(ImageLib::LoadImageFile(dir + "/none", true));
    EXPECT_FALSE(ImageLib::LoadImageFile("", true));
    // The file is found but cannot be decoded, and no alpha file exists to stand in for it, so the
    // result is null.
    kandrel::test::WriteFileBytes(dir + "/bad.png", "not an image");
    EXPECT_FALSE(ImageLib::LoadImageFile(dir + "/bad", true));
}

}  // namespace
