/*
 * Checks that images loaded through a resource manifest and images asked for by the program end up
 * in one shared table, and that duplicates and region copies are exact but independent. The
 * display is not opened in these tests, so everything happens on images in memory. Files are
 * written to a temporary folder, loaded through the TestApp, and compared both by table entry and
 * by pixel value.
 */
#include <memory>

#include "../fonts/font_test_util.h"
#include "app_fixture.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/Rect.h"
#include "engine/resources/ResourceManager.h"
#include "support/test_env.h"

namespace {

using namespace apptest;
using Plinth::MemoryImage;

class ImageSourceTest : public AppTest {};

// The image must have pixels: the pointer is used without a null check.
std::vector<uint32_t> SourcePixelsOf(MemoryImage& image) {
    const uint32_t* p = image.GetPixels();
    return std::vector<uint32_t>(p, p + image.GetWidth() * image.GetHeight());
}

TEST_F(ImageSourceTest, ManifestImagesLandInTheApplicationsSharedTable) {
    const std::string dir = kandrel::test::MakeTempDir("res");
    const std::string png = fonttest::WritePng(dir, "flower.png", 2, 1, {0xFF112233u, 0xFF445566u});
    const std::string manifest =
        fonttest::WriteFile(dir, "resources.xml",
                            "<ResourceManifest><Resources id=\"Init\"><Image id=\"FLOWER\" path=\"" + png +
                                "\"/></Resources></ResourceManifest>");
    TestApp app;
    Plinth::ResourceManager* resources = app.GetResourceManager();
    ASSERT_TRUE(resources->LoadManifest(manifest)) << resources->ErrorText();
    ASSERT_TRUE(resources->LoadGroup("Init")) << resources->ErrorText();

    Plinth::SharedImageHandle flower = resources->FindImageHandle("FLOWER");
    ASSERT_NE(flower.GetImage(), nullptr);
    // With exactly one entry in the table, begin() below can only be the flower.
    ASSERT_EQ(app.mSharedImages.size(), 1u);
    EXPECT_EQ(app.mSharedImages.begin()->second.mImage, flower.GetImage());
    EXPECT_EQ(flower->GetHost(), &app);
    EXPECT_EQ(SourcePixelsOf(*flower), (std::vector<uint32_t>{0xFF112233u, 0xFF445566u}));

    // The program asking for the same file by another spelling gets the same entry, not a new load.
    bool loadedNow = true;
    // The name differs from the loaded file only in upper and lower case. loadedNow starts as
    // true, so the check passes only if the call itself writes false.
    Plinth::SharedImageHandle again = app.FindOrLoadSharedImage(dir + "/FLOWER.PNG", "", &loadedNow);
    EXPECT_FALSE(loadedNow);
    EXPECT_EQ(again.GetEntry(), flower.GetEntry());
}

TEST_F(ImageSourceTest, DuplicatesAndRegionsCopyPixelsAndCelLayout) {
    TestApp app;
    MemoryImage source(&app);
    // Opaque, clear and translucent pixels alike come over exactly.
    const uint32_t pixels[] = {0xFFFFFFFFu, 0xFF000002u, 0x00000000u, 0x80FF8040u,
                               0xFF000005u, 0xFF000006u, 0xFF000007u, 0x00000000u};
    source.SetPixels(pixels, 4, 2, true);
    // Only the columns are changed. The rows stay at their default, which is why the copy is
    // expected to have 2 by 1 cels.
    source.mCelColumns = 2;

    std::unique_ptr<MemoryImage> copy(app.DuplicateImage(&source));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), &source);
    EXPECT_EQ(copy->GetWidth(), 4);
    EXPECT_EQ(copy->GetHeight(), 2);
    EXPECT_EQ(copy->mCelColumns, 2);
    EXPECT_EQ(copy->mCelRows, 1);
    EXPECT_EQ(SourcePixelsOf(*copy), std::vector<uint32_t>(std::begin(pixels), std::end(pixels)));
    // A duplicate is entered with the application just like a loaded image.
    EXPECT_EQ(app.mRegisteredImages.count(copy.get()), 1u);

    // Column 1 of row 1 is index 1 * 4 + 1 = 5, so the two pixels taken are numbers 5 and 6.
    std::unique_ptr<MemoryImage> part(app.CopyImageRegion(&source, Plinth::Rect(1, 1, 2, 1)));
    EXPECT_EQ(part->GetWidth(), 2);
    EXPECT_EQ(part->GetHeight(), 1);
    EXPECT_EQ(SourcePixelsOf(*part), (std::vector<uint32_t>{0xFF000006u, 0xFF000007u}));
    // A region reaching past the source keeps the part outside it clear.
    std::unique_ptr<MemoryImage> edge(app.CopyImageRegion(&source, Plinth::Rect(2, 0, 3, 1)));
    // Columns 2 and 3 exist in the source, column 4 does not, hence the clear pixel at the end.
    // The flag below shows that the copy was analysed too: its 0x80 alpha counts as translucent.
    EXPECT_EQ(SourcePixelsOf(*edge), (std::vector<uint32_t>{0x00000000u, 0x80FF8040u, 0x00000000u}));
    EXPECT_TRUE(edge->mHasTranslucent);

    // The copy is its own: changing it leaves the source alone.
    copy->GetPixels()[0] = 0xFF123456u;
    copy->NotePixelsChanged();
    EXPECT_EQ(source.GetPixels()[0], 0xFFFFFFFFu);
}

}  // namespace
