/*
 * Checks which kind of image the application hands out, a plain MemoryImage or a display-bound
 * DDImage, and that the pixels come out the same either way. The tests write small PNG files into
 * a temporary folder, build a TestApp and open its display with InitializeApplication, since an
 * open display is what switches the kind. Images are then examined in two ways: the Peek calls
 * show which forms (pixels, palette, surface) an image holds at that moment, while PixelsOf asks
 * for the colours through GetPixels. Where the form matters, the Peek checks come first, because
 * GetPixels also delivers pixels for an image that holds none.
 */
#include <memory>
#include <vector>

#include "../fonts/font_test_util.h"
#include "app_fixture.h"
#include "engine/fonts/ImageFont.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/ImageSource.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/resources/ResourceManager.h"
#include "support/test_env.h"

namespace {

using namespace apptest;
using Plinth::DDImage;
using Plinth::MemoryImage;

class DisplayImagesTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        dir = kandrel::test::MakeTempDir("dispimg");
    }
    // Writes w by h pixels, given row by row as 0xAARRGGBB words, into the test's folder. The
    // returned string serves the tests as the path to load.
    std::string Png(const std::string& name, int w, int h, const std::vector<uint32_t>& pixels) {
        return fonttest::WritePng(dir, name, w, h, pixels);
    }
    std::string dir;
};

// Uses GetPixels, not PeekPixels, so an image that holds only a surface or a palette still yields
// its colours. A null result becomes an empty vector, which makes a comparison fail instead of
// crashing the test. The extra word behind the last pixel is not included.
std::vector<uint32_t> PixelsOf(MemoryImage& image) {
    const uint32_t* p = image.GetPixels();
    return p ? std::vector<uint32_t>(p, p + image.GetWidth() * image.GetHeight()) : std::vector<uint32_t>{};
}

// Values whose channels survive a 16-bit display unchanged.
const std::vector<uint32_t> kOpaque{0xFFF80000u, 0xFF00FC00u, 0xFF0000F8u, 0xFFF8FCF8u};

TEST_F(DisplayImagesTest, ImagesTheApplicationMakesLiveOnTheOpenDisplay) {
    const std::string png = Png("four.png", 2, 2, kOpaque);
    TestApp app;
    // No display yet: a surface could not be made, so memory images serve.
    std::unique_ptr<MemoryImage> early(app.LoadImageFile(png, true));
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(dynamic_cast<DDImage*>(early.get()), nullptr);

    app.InitializeApplication();
    ASSERT_TRUE(app.display->mInitialized);
    std::unique_ptr<MemoryImage> loaded(app.LoadImageFile(png, true));
    auto* dd = dynamic_cast<DDImage*>(loaded.get());
    ASSERT_NE(dd, nullptr);
    // The link runs both ways: the image knows its display, and the display lists the image among
    // its own.
    EXPECT_EQ(dd->mDisplay, app.display);
    EXPECT_EQ(app.display->mImages.count(dd), 1u);
    EXPECT_EQ(loaded->GetHost(), &app);
    EXPECT_EQ(PixelsOf(*loaded), kOpaque);

    // Shared images go through the same choice. The "!" name, for which no file was written here,
    // and the file path must both give display images.
    Plinth::SharedImageHandle filled = app.FindOrLoadSharedImage("!canvas", "", nullptr);
    Plinth::SharedImageHandle file = app.FindOrLoadSharedImage(png, "", nullptr);
    EXPECT_NE(dynamic_cast<DDImage*>(filled.GetImage()), nullptr);
    EXPECT_NE(dynamic_cast<DDImage*>(file.GetImage()), nullptr);

    // The region starts at column 1 and is 2 wide, but the source has only columns 0 and 1. So
    // each row gives one real pixel and one clear one: {kOpaque[1], 0} and {kOpaque[3], 0}.
    std::unique_ptr<MemoryImage> copy(app.CopyImageRegion(loaded.get(), Plinth::Rect(1, 0, 2, 2)));
    EXPECT_NE(dynamic_cast<DDImage*>(copy.get()), nullptr);
    EXPECT_EQ(PixelsOf(*copy), (std::vector<uint32_t>{kOpaque[1], 0, kOpaque[3], 0}));

    // A display that failed to open again makes no surfaces: back to memory images.
    app.display->mInitialized = false;
    std::unique_ptr<MemoryImage> closed(app.LoadImageFile(png, true));
    EXPECT_EQ(dynamic_cast<DDImage*>(closed.get()), nullptr);
    EXPECT_EQ(PixelsOf(*closed), kOpaque);
}

TEST_F(DisplayImagesTest, DuplicatesReadSurfacesAndPalettesWithoutChangingTheSource) {
    TestApp app;
    app.InitializeApplication();
    std::unique_ptr<MemoryImage> palette(app.LoadImageFile(Png("pal.png", 2, 2, kOpaque), true));
    // After this the picture exists only as palette and indices, so PeekPixels gives null. The
    // last two checks of this block look at the source after it was duplicated: still a palette
    // and still no pixel buffer means that DuplicateImage did not unpack it in place.
    ASSERT_TRUE(palette->ConvertToPalette());
    std::unique_ptr<MemoryImage> dup(app.DuplicateImage(palette.get()));
    EXPECT_EQ(PixelsOf(*dup), kOpaque);
    EXPECT_TRUE(palette->HasPaletteForm());
    EXPECT_EQ(palette->PeekPixels(), nullptr);

    // A picture that lives only on its surface is read back for the copy.
    std::unique_ptr<MemoryImage> onSurface(app.LoadImageFile(Png("surf.png", 2, 2, kOpaque), true));
    auto* dd = dynamic_cast<DDImage*>(onSurface.get());
    // The surface has to exist before the software copies are freed, because from then on it is
    // the only place that holds the picture.
    ASSERT_TRUE(dd && dd->EnsureSurface());
    dd->FreeSoftwareCopies();
    std::unique_ptr<MemoryImage> fromSurface(app.DuplicateImage(onSurface.get()));
    EXPECT_EQ(PixelsOf(*fromSurface), kOpaque);
}

TEST_F(DisplayImagesTest, ManifestDdsurfaceKeepsOpaqueImagesOnTheirSurfaceAlone) {
    // Three pictures for the three cases that ddsurface has to tell apart: every pixel opaque, one
    // pixel fully clear (alpha 0), and one pixel half transparent (alpha 0x80).
    const std::string opaque = Png("opaque.png", 2, 2, kOpaque);
    const std::string holes = Png("holes.png", 2, 2, {0x00000000u, kOpaque[1], kOpaque[2], kOpaque[3]});
    Png("glass.png", 2, 2, {0x80F80000u, kOpaque[1], kOpaque[2], kOpaque[3]});
    // Entries without an id are found by their file name without the extension. opaque.png appears
    // three times: the variant "v" gives "plain" an image of its own, while "again" has no variant
    // and therefore shares the image of the first entry.
    const std::string manifest =
        fonttest::WriteFile(dir, "resources.xml",
                            "<ResourceManifest><Resources id=\"G\"><SetDefaults path=\"" + dir +
                                "\"/>\n"
                                "<Image path=\"opaque.png\" ddsurface nopal />\n"
                                "<Image path=\"holes.png\" ddsurface />\n"
                                "<Image path=\"glass.png\" ddsurface nopal />\n"
                                "<Image path=\"opaque.png\" id=\"plain\" variant=\"v\" />\n"
                                "</Resources><Resources id=\"Again\">\n"
                                "<Image path=\"opaque.png\" id=\"again\" />\n"
                                "</Resources></ResourceManifest>");
    TestApp app;
    app.InitializeApplication();
    Plinth::ResourceManager* resources = app.GetResourceManager();
    ASSERT_TRUE(resources->LoadManifest(manifest)) << resources->ErrorText();
    ASSERT_TRUE(resources->LoadGroup("G")) << resources->ErrorText();

    // The handle is gone when the lambda returns, so the raw pointer relies on the loaded
    // resources to keep the image alive.
    auto image = [&](const char* id) {
        return dynamic_cast<DDImage*>(resources->FindImageHandle(id).GetImage());
    };
    DDImage* onSurface = image("opaque");
    ASSERT_NE(onSurface, nullptr);
    // The two flags work together: the surface is filled first and the pixel buffer is dropped
    // afterwards. That is why PeekPixels is null here, and why the colours compared below have to
    // be read back from the surface.
    EXPECT_TRUE(onSurface->mWantsSurface);
    EXPECT_TRUE(onSurface->mDropPixels);
    EXPECT_NE(onSurface->PeekSurface(), nullptr);
    EXPECT_EQ(onSurface->PeekPixels(), nullptr);
    EXPECT_EQ(PixelsOf(*onSurface), kOpaque);

    // Transparent pixels are a colour key on the surface; the palette went into the surface too.
    DDImage* keyed = image("holes");
    EXPECT_NE(keyed->PeekSurface(), nullptr);
    EXPECT_FALSE(keyed->HasPaletteForm());
    // The clear pixel must come back as exactly 0, not as the opaque colour that stands for it on
    // the surface.
    EXPECT_EQ(PixelsOf(*keyed), (std::vector<uint32_t>{0, kOpaque[1], kOpaque[2], kOpaque[3]}));

    // Translucent pixels never go onto a surface: the flag is ignored.
    DDImage* translucent = image("glass");
    EXPECT_FALSE(translucent->mWantsSurface);
    EXPECT_FALSE(translucent->mDropPixels);
    EXPECT_EQ(translucent->PeekSurface(), nullptr);
    EXPECT_EQ(translucent->PeekPixels()[0], 0x80F80000u);

    // Without the flag: a memory palette image.
    DDImage* plain = image("plain");
    EXPECT_FALSE(plain->mWantsSurface);
    EXPECT_EQ(plain->PeekSurface(), nullptr);
    EXPECT_TRUE(plain->HasPaletteForm());

    // The same file again, now on its surface: only asked to become a palette later.
    ASSERT_TRUE(resources->LoadGroup("Again")) << resources->ErrorText();
    EXPECT_EQ(image("again"), onSurface);
    EXPECT_TRUE(onSurface->mPalettize);
    EXPECT_FALSE(onSurface->HasPaletteForm());
    EXPECT_NE(onSurface->PeekSurface(), nullptr);
}

TEST_F(DisplayImagesTest, AFontCloneDuplicatesItsScaledGlyphsThroughTheApplication) {
    // An 8 by 4 sheet: columns 0 to 3 are red and become 'a', columns 4 to 7 are blue and become
    // 'b', matching the two rectangles in the description below.
    std::vector<uint32_t> sheet(8 * 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) sheet[y * 8 + x] = x < 4 ? 0xFFF80000u : 0xFF0000F8u;
    Png("sheet.png", 8, 4, sheet);
    const std::string description = fonttest::WriteFile(
        dir, "font.txt",
        "SetDefaultPointSize 16;\nCreateLayer Main;\nLayerSetImage Main 'sheet.png';\n"
        "LayerSetImageMap Main ('a' 'b') ((0 0 4 4) (4 0 4 4));\nLayerSetCharWidths Main ('a' 'b') (4 4);\n"
        "LayerSetPointSize Main 16;\nLayerSetAscent Main 4;\n");
    TestApp app;
    app.InitializeApplication();
    auto font = std::make_unique<Plinth::ImageFont>(&app, description);
    ASSERT_TRUE(font->IsLoaded());
    font->SetPointSize(8);  // half size: the layer's glyphs are scaled into an image of the font's own
    font->EnsureLayersReady();
    // This reference points into the font's own layer list, so it must not be used once the font
    // is destroyed further down.
    const Plinth::ActiveFontLayer& scaled = *font->ActiveLayers().front();
    ASSERT_TRUE(scaled.mOwnsImage);
    ASSERT_TRUE(scaled.mImage->HasPaletteForm());
    // The duplicate reads the palette form as it is, and leaves it so.
    std::vector<uint32_t> glyphs;
    // Expands the palette by hand, each index picking one 32-bit colour. The Peek calls are used
    // so that the test itself does not change the form it is about to check.
    for (int i = 0; i < scaled.mImage->GetWidth() * scaled.mImage->GetHeight(); ++i)
        glyphs.push_back(scaled.mImage->PeekPalette()[scaled.mImage->PeekIndices()[i]]);
    ASSERT_EQ(glyphs.size(), 8u);                     // 'a' and 'b' at half size side by side
    // The mask leaves out the red channel, whose value may change in scaling, and demands full
    // alpha with no green or blue. Index 3 below is the last pixel of the top row (4 wide), so it
    // belongs to 'b'.
    EXPECT_EQ(glyphs[0] & 0xFF00FFFFu, 0xFF000000u);  // red only
    EXPECT_EQ(glyphs[3] & 0xFFFFFF00u, 0xFF000000u);  // blue only
    EXPECT_EQ(PixelsOf(*std::unique_ptr<MemoryImage>(app.DuplicateImage(scaled.mImage))), glyphs);
    EXPECT_TRUE(scaled.mImage->HasPaletteForm());

    std::unique_ptr<Plinth::Font> clone(font->Clone());
    const Plinth::ActiveFontLayer& copied =
        *static_cast<Plinth::ImageFont*>(clone.get())->ActiveLayers().front();
    // Both layers claim to own their image, so the two pointers must differ; a shared one would be
    // deleted twice.
    ASSERT_TRUE(copied.mOwnsImage);
    EXPECT_NE(copied.mImage, scaled.mImage);
    EXPECT_NE(dynamic_cast<DDImage*>(copied.mImage), nullptr);
    EXPECT_TRUE(copied.mImage->HasPaletteForm());
    // The original goes first, so the glyphs can only be read below if the clone really has its
    // own copy.
    font.reset();
    EXPECT_EQ(PixelsOf(*copied.mImage), glyphs);
}

// A loaded image keeps the decoder's own buffer: what it holds must be what a copy of the decoded
// pixels would hold, to the word past the end and the alpha analysis.
TEST_F(DisplayImagesTest, ALoadedImageHoldsWhatACopyOfTheDecodedPixelsHolds) {
    // The alpha values cover both ends and their neighbours (0xFF, 0xFE, 0x01, 0x00) as well as
    // the middle (0x80), so the transparent and translucent flags are tested at their limits.
    const std::vector<uint32_t> translucent{0xFF102030u, 0x80405060u, 0x00000000u,
                                            0xFFFFFFFFu, 0x01FF00FFu, 0xFE000001u};
    Png("plain.png", 3, 2, translucent);
    // An alpha file gives its blue channel as the picture's alpha.
    const std::vector<uint32_t> alpha{0xFF000000u, 0xFF000080u, 0xFF0000FFu,
                                      0xFF000000u, 0xFF000001u, 0xFF0000FEu};
    Png("merged.png", 3, 2, {0xFFF80000u, 0xFF00FC00u, 0xFF0000F8u, 0xFFF8FCF8u, 0xFF123456u, 0xFF654321u});
    Png("_merged.png", 3, 2, alpha);
    // There is no alone.png beside this file. Asking for that name must still give a picture, made
    // from the underscore file by itself.
    Png("_alone.png", 3, 2, alpha);
    TestApp app;
    Plinth::SharedImageTable table;
    // The unary plus turns each lambda into a plain function pointer. Without it the two would
    // have different types and the list could not be deduced.
    const auto loaders = {
        +[](TestApp& a, Plinth::SharedImageTable&, const std::string& path) {
            return a.LoadImageFile(path, true);
        },
        +[](TestApp&, Plinth::SharedImageTable& t, const std::string& path) {
            return t.LoadImageFile(path, true);
        },
    };
    // The round without a display has to come first, since the same application is used for both
    // and InitializeApplication opens the display for good. In all 2 x 3 x 2 = 12 loads are
    // compared.
    for (bool display : {false, true}) {
        if (display) app.InitializeApplication();
        for (const char* name : {"plain.png", "merged.png", "alone.png"}) {
            const std::string path = dir + "/" + name;
            std::unique_ptr<ImageLib::Image> decoded = ImageLib::LoadImageFile(path, true);
            ASSERT_NE(decoded, nullptr) << name;
            MemoryImage copied;
            // The reference: the same file decoded directly, with its pixels handed to an ordinary
            // image through SetPixels.
            copied.SetPixels(decoded->bits.get(), decoded->width, decoded->height, true);
            const size_t count = decoded->PixelCount();
            for (auto load : loaders) {
                SCOPED_TRACE(std::string(name) + (display ? " on the display" : " before the display"));
                std::unique_ptr<MemoryImage> loaded(load(app, table, path));
                ASSERT_NE(loaded, nullptr);
                ASSERT_EQ(loaded->GetWidth(), copied.GetWidth());
                ASSERT_EQ(loaded->GetHeight(), copied.GetHeight());
                ASSERT_NE(loaded->PeekPixels(), nullptr);
                // Compares 3 * 2 + 1 = 7 words. Reading the seventh is within bounds only because
                // an image's buffer holds one word more than it has pixels, and a buffer taken
                // over from the decoder must keep to that too.
                EXPECT_EQ(std::vector<uint32_t>(loaded->PeekPixels(), loaded->PeekPixels() + count + 1),
                          std::vector<uint32_t>(copied.PeekPixels(), copied.PeekPixels() + count + 1));
                EXPECT_EQ(loaded->mHasTransparent, copied.mHasTransparent);
                EXPECT_EQ(loaded->mHasTranslucent, copied.mHasTranslucent);
            }
        }
    }
}

}  // namespace
