/*
 * Checks that an image keeps its picture while its pixels move between a 32-bit buffer, a palette
 * with indices, a display-format copy and textures, and that shared handles count their
 * references. Fill puts pixels in, a call such as ConvertToPalette or DropPixelsKeepDisplayCopy
 * moves them, the Peek calls show which forms are held without building one, and PixelsOf brings
 * the buffer back for comparison. A FakeHost must be constructed before the images that are to
 * register with it, and it supplies the display, the 3D state and the read-back value. Images
 * constructed with nullptr have no host.
 */
#include <gtest/gtest.h>

#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/SharedImage.h"
#include "test_helpers.h"

using namespace Plinth;
using namespace kandrel::test;
using Words = std::vector<uint32_t>;
using Bytes = std::vector<uint8_t>;

namespace {

// The run tables are bare pointers with one byte per pixel and no length, so n has to be the
// image's width times height.
Bytes Runs(const uint8_t* runs, size_t n) { return Bytes(runs, runs + n); }

}  // namespace

TEST(MemoryImage, RegistersWithItsHostForItsLifetime) {
    FakeHost host;
    {
        MemoryImage a;
        MemoryImage b(a);
        // The copy registers itself as well, in order of construction; leaving the block takes
        // both out again.
        EXPECT_EQ(host.images, (std::vector<MemoryImage*>{&a, &b}));
        a.ReleaseTexture();
        EXPECT_EQ(host.dropped, 1);
    }
    EXPECT_TRUE(host.images.empty());
    MemoryImage alone(nullptr);  // no host: nothing to tell
    alone.ReleaseTexture();
    EXPECT_EQ(host.dropped, 1);
}

TEST(MemoryImage, PixelsCarryASentinelAndEveryChangeBumpsTheVersion) {
    MemoryImage img(nullptr);
    EXPECT_EQ(img.mWidth, 0);
    Fill(img, 2, 2, {1, 2, 3, 4});
    // Four pixels take indices 0 to 3, so the buffer is one word longer than the picture and the
    // sentinel sits just past the last pixel.
    EXPECT_EQ(img.PeekPixels()[4], MemoryImage::kSentinel);
    const int v = img.mPixelVersion;
    // The runs are built first so that their disappearance can be seen: they describe the old
    // pixels and would be stale after the fill.
    img.GetAlphaRuns();
    EXPECT_NE(img.PeekAlphaRuns(), nullptr);
    img.FillRect(Rect(0, 0, 1, 1), Color(1, 2, 3), 0);
    EXPECT_EQ(img.mPixelVersion, v + 1);
    EXPECT_EQ(img.PeekAlphaRuns(), nullptr);
    EXPECT_TRUE(img.mAlphaAnalysisPending);
    img.ClearPixels();
    EXPECT_EQ(PixelsOf(img), (Words{0, 0, 0, 0}));
    EXPECT_EQ(img.mPixelVersion, v + 2);
}

TEST(MemoryImage, AlphaAnalysis) {
    // An alpha of 0 makes an image transparent and an alpha from 1 to 254 makes it translucent.
    // The two flags are independent, and the colour under a clear pixel does not matter.
    struct Case {
        Words pixels;
        bool transparent, translucent;
    } cases[] = {
        {{0xFF000000, 0xFFFFFFFF}, false, false},
        {{0x00FFFFFF, 0xFF000000}, true, false},
        {{0x80FFFFFF, 0xFF000000}, false, true},
        {{0x00000000, 0x01000000}, true, true},
    };
    for (auto& c : cases) {
        MemoryImage img(nullptr);
        Fill(img, 2, 1, c.pixels);
        EXPECT_EQ(img.mHasTransparent, c.transparent);
        EXPECT_EQ(img.mHasTranslucent, c.translucent);
    }
    MemoryImage none(nullptr);  // nothing to look at: transparent
    none.mAlphaAnalysisPending = true;
    none.AnalyseAlpha();
    EXPECT_TRUE(none.mHasTransparent);
    EXPECT_FALSE(none.mHasTranslucent);
}

TEST(MemoryImage, ExplicitAlphaFlagsWin) {
    MemoryImage img(nullptr);
    img.SetAlphaFlags(false, false);
    // By analysis these pixels would set both flags, one having alpha 0 and the other 0x80. The
    // flags given beforehand stand, and the analysis stays pending.
    Fill(img, 2, 1, {0, 0x80000000});
    EXPECT_FALSE(img.mHasTransparent);
    EXPECT_FALSE(img.mHasTranslucent);
    EXPECT_TRUE(img.mAlphaAnalysisPending);
}

TEST(MemoryImage, AlphaRunsCountToTheEndOfEachRun) {
    MemoryImage img(nullptr);
    Words row(300, 0);
    row.push_back(0xFF000000);
    row.push_back(0x80000000);
    Fill(img, 302, 1, row);
    // Each byte holds the pixels left in its run, capped at 255. In the run of 300, pixels 0 to 45
    // have 300 down to 255 left, which gives 46 capped bytes; the other 254 count down to 1.
    Bytes expected(46, 255);
    for (int i = 254; i >= 1; --i) expected.push_back(uint8_t(i));
    expected.push_back(1);  // one opaque pixel
    expected.push_back(1);  // then one partial one ends the row
    EXPECT_EQ(Runs(img.GetAlphaRuns(), 302), expected);
}

TEST(MemoryImage, RunsNeverCrossRows) {
    MemoryImage img(nullptr);
    Fill(img, 3, 2, {0, 0, 0xFF000000, 0xFF000000, 0, 0});
    // The last pixel of the first row and the first of the second are both opaque and adjacent in
    // memory, yet each is a run of 1. A run across the row end would carry a blitter past the
    // edge.
    EXPECT_EQ(Runs(img.GetAlphaRuns(), 6), (Bytes{2, 1, 1, 1, 2, 1}));

    MemoryImage thin(nullptr);
    Fill(thin, 1, 4, {0, 0, 0xFF000000, 0xFF123456});
    NativeDisplay d = Display32();
    EXPECT_EQ(Runs(thin.GetAlphaRuns(), 4), (Bytes{1, 1, 1, 1}));
    EXPECT_EQ(Runs(thin.GetAdditiveRuns(&d), 4), (Bytes{1, 1, 1, 1}));
}

TEST(MemoryImage, AdditiveRunsSplitBlackFromColour) {
    MemoryImage img(nullptr);
    // A clear pixel with colour still adds nothing once premultiplied.
    Fill(img, 5, 1, {0xFF000000, 0x00FFFFFF, 0xFF010000, 0x80FF0000, 0xFF000000});
    NativeDisplay d = Display32();
    // The first two pixels premultiply to black, a run of 2; 0xFF010000 and 0x80FF0000 keep some
    // red, another run of 2; the last black pixel stands alone.
    EXPECT_EQ(Runs(img.GetAdditiveRuns(&d), 5), (Bytes{2, 1, 2, 1, 1}));
    // The additive runs are worked out from the display copy, which stays cached afterwards.
    EXPECT_NE(img.PeekDisplayCopy(), nullptr);
}

TEST(MemoryImage, DisplayCopiesArePremultiplied) {
    struct Case {
        uint32_t pixel;
        NativeDisplay display;
        // Alpha stays in the top byte in both formats, with the 16-bit colour in the low half. For
        // 0xFF808080 in 565, red 16, green 32 and blue 16 pack to 0x8000 + 0x0400 + 0x0010 =
        // 0x8410.
        uint32_t expected;
    } cases[] = {
        {0x80FF0000, Display32(), 0x80800000},  {0x00FFFFFF, Display32(), 0x00000000},
        {0xFFFFFFFF, Display32(), 0xFFFFFFFF},  {0xFFFFFFFF, Display565(), 0xFF00FFFF},
        {0x00FFFFFF, Display565(), 0x00000000}, {0xFF808080, Display565(), 0xFF008410},
    };
    for (auto& c : cases) {
        MemoryImage img(nullptr);
        Fill(img, 1, 1, {c.pixel});
        EXPECT_EQ(img.GetDisplayFormatPixels(&c.display)[0], c.expected) << std::hex << c.pixel;
    }
}

TEST(MemoryImage, PixelsComeBackFromTheDisplayCopy) {
    FakeHost host;
    NativeDisplay d = Display32();
    host.display = &d;
    MemoryImage img;
    Fill(img, 3, 1, {0xFF102030, 0x80FF0000, 0x00FFFFFF});
    img.DropPixelsKeepDisplayCopy();
    EXPECT_EQ(img.PeekPixels(), nullptr);
    EXPECT_TRUE(img.mDropPixels);
    // Opaque pixels survive the round trip exactly. Half-transparent red was stored as 0x80 and
    // comes back as 0xFE, not 0xFF, and a clear pixel has lost its colour because premultiplying
    // made it 0.
    EXPECT_EQ(PixelsOf(img), (Words{0xFF102030, 0x80FE0000, 0x00000000}));
}

TEST(MemoryImage, DroppingKeepsPixelsWhenThereIsNowhereElseToKeepThem) {
    FakeHost host;  // no display yet
    MemoryImage img;
    Fill(img, 1, 1, {0xFF102030});
    // With neither a display to convert for nor textures to read back, dropping the buffer would
    // lose the picture, so the call leaves it in place.
    img.DropPixelsKeepDisplayCopy();
    ASSERT_NE(img.PeekPixels(), nullptr);
    host.threeD = true;  // 3D without a texture set yet
    img.DropPixelsKeepDisplayCopy();
    EXPECT_NE(img.PeekPixels(), nullptr);
}

TEST(MemoryImage, TexturesAreTheLastSourceOfPixels) {
    FakeHost host;
    host.threeD = true;
    host.readBackValue = 0xFF0000FF;
    MemoryImage img;
    Fill(img, 2, 1, {1, 2});
    img.mTextureSet = reinterpret_cast<TextureSet*>(&host);  // any non-null set
    img.DropPixelsKeepDisplayCopy();
    EXPECT_EQ(img.PeekPixels(), nullptr);
    // Both words are the host's read-back value and not the 1 and 2 filled in, which shows that
    // the buffer was really dropped and then fetched through the host.
    EXPECT_EQ(PixelsOf(img), (Words{0xFF0000FF, 0xFF0000FF}));
    // The pointer does not lead to a real texture set, so it is taken out before the image is
    // destroyed.
    img.mTextureSet = nullptr;

    MemoryImage empty(nullptr);
    empty.Allocate(2, 1);
    EXPECT_EQ(PixelsOf(empty), (Words{0, 0}));
}

TEST(MemoryImage, PaletteConversionIsExactUpTo256Colours) {
    for (int colours : {1, 255, 256, 257}) {
        MemoryImage img(nullptr);
        Words pixels;
        // 7919 is prime and shares no factor with the counts tried, so the remainders pass through
        // all values below colours before repeating. The 300 pixels therefore hold exactly that
        // many different colours, even for 257.
        for (int i = 0; i < 300; ++i) pixels.push_back(0xFF000000u | uint32_t((i * 7919) % colours));
        Fill(img, 30, 10, pixels);
        const bool ok = img.ConvertToPalette();
        // An index is one byte, so the 257th colour has no place; the conversion then fails and
        // the buffer stays as it was.
        EXPECT_EQ(ok, colours <= 256) << colours;
        EXPECT_EQ(img.mPalettize, ok);
        EXPECT_EQ(img.PeekPixels() == nullptr, ok);
        EXPECT_EQ(img.HasPaletteForm(), ok);
        if (ok) {
            EXPECT_EQ(img.PeekPalette()[0], pixels[0]);  // entries in order of first appearance
            EXPECT_EQ(img.PeekIndices()[0], 0);
        }
        // Asking for the pixels rebuilds the buffer and gives up the palette form, so there are
        // not two versions that could drift apart.
        EXPECT_EQ(PixelsOf(img), pixels);
        EXPECT_FALSE(img.HasPaletteForm());
        EXPECT_EQ(img.PeekPalette(), nullptr);
    }
}

TEST(MemoryImage, PaletteImagesReadRunsAndDisplayCopiesFromThePalette) {
    MemoryImage img(nullptr);
    Fill(img, 4, 1, {0xFF000000, 0x80FF0000, 0x80FF0000, 0x00000000});
    ASSERT_TRUE(img.ConvertToPalette());
    EXPECT_EQ(Runs(img.GetAlphaRuns(), 4), (Bytes{1, 2, 1, 1}));
    NativeDisplay d = Display32();
    // For a palette image the display copy is indexed by palette entry, not by pixel. Entry 1 is
    // the second colour met, 0x80FF0000, here premultiplied.
    EXPECT_EQ(img.GetDisplayFormatPixels(&d)[1], 0x80800000u);  // a 256-entry display palette
    EXPECT_EQ(Runs(img.GetAdditiveRuns(&d), 4), (Bytes{1, 2, 1, 1}));
    // Reading runs and display colours leaves the palette form in place, unlike reading the
    // pixels.
    EXPECT_TRUE(img.HasPaletteForm());
    MemoryImage copy(img);
    EXPECT_TRUE(copy.HasPaletteForm());
    EXPECT_EQ(PixelsOf(copy), PixelsOf(img));
}

TEST(MemoryImage, AllocateDropsAnOldPaletteForm) {
    MemoryImage img(nullptr);
    Fill(img, 2, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
    ASSERT_TRUE(img.ConvertToPalette());
    img.Allocate(3, 1);
    EXPECT_FALSE(img.HasPaletteForm());
    EXPECT_EQ(img.PeekDisplayCopy(), nullptr);
    // A newly allocated buffer is marked as having both kinds of alpha, the cautious answer until
    // its pixels are analysed.
    EXPECT_TRUE(img.mHasTransparent);
    EXPECT_TRUE(img.mHasTranslucent);
    EXPECT_EQ(PixelsOf(img), (Words{0, 0, 0}));
}

TEST(MemoryImage, CopiesAreDeepAndRebuildPixelsTheSourceLacks) {
    FakeHost host;
    NativeDisplay d = Display32();
    host.display = &d;
    MemoryImage img;
    // Opaque colours, because they come back from the display copy unchanged and the copy can be
    // compared exactly.
    Fill(img, 2, 1, {0xFF112233, 0xFF445566});
    img.mTextureFlags = TEXFLAG_PREFER_A8R8G8B8;
    img.DropPixelsKeepDisplayCopy();
    MemoryImage copy(img);
    EXPECT_EQ(img.PeekPixels(), nullptr);  // the source is left as it was
    EXPECT_EQ(copy.mTextureFlags, uint32_t(TEXFLAG_PREFER_A8R8G8B8));
    EXPECT_EQ(PixelsOf(copy), (Words{0xFF112233, 0xFF445566}));
    // Writing to the copy must not reach the source, which still has its own display copy to
    // rebuild from.
    copy.FillRect(Rect(0, 0, 1, 1), Color(0, 0, 0), 0);
    EXPECT_EQ(PixelsOf(img)[0], 0xFF112233u);
}

TEST(MemoryImage, CachesAreFreedAndDeferredOptionsApplied) {
    FakeHost host;
    NativeDisplay d = Display32();
    host.display = &d;
    MemoryImage img;
    Fill(img, 2, 1, {0xFF000000, 0xFF000001});
    img.GetAdditiveRuns(&d);
    img.GetAlphaRuns();
    img.FreeDisplayCaches();
    EXPECT_EQ(img.PeekDisplayCopy(), nullptr);
    EXPECT_EQ(img.PeekAdditiveRuns(), nullptr);
    // The alpha runs depend on the pixels alone and not on the display format, so they outlive the
    // display caches.
    EXPECT_NE(img.PeekAlphaRuns(), nullptr);
    img.FreeAllCaches();
    EXPECT_EQ(img.PeekAlphaRuns(), nullptr);
    EXPECT_EQ(host.dropped, 1);

    // The two flags only record what is wanted; ApplyDeferredOptions then makes the palette form,
    // drops the buffer and leaves a display copy.
    img.mPalettize = true;
    img.mDropPixels = true;
    img.ApplyDeferredOptions();
    EXPECT_TRUE(img.HasPaletteForm());
    EXPECT_EQ(img.PeekPixels(), nullptr);
    ASSERT_NE(img.PeekDisplayCopy(), nullptr);
    img.FreeSoftwareCaches();  // indices are held, so nothing is rebuilt
    EXPECT_EQ(img.PeekPixels(), nullptr);
    EXPECT_EQ(PixelsOf(img), (Words{0xFF000000, 0xFF000001}));
}

TEST(MemoryImage, RasterFormatFollowsExplicitOpaqueness) {
    MemoryImage img(nullptr);
    EXPECT_EQ(img.RasterFormat(), PIXFMT_8888);
    img.SetAlphaFlags(false, false);
    EXPECT_EQ(img.RasterFormat(), PIXFMT_888);
    // Partial alpha by itself is enough to need the alpha channel; the format without it is chosen
    // when both flags are explicitly false.
    img.SetAlphaFlags(false, true);
    EXPECT_EQ(img.RasterFormat(), PIXFMT_8888);
}

TEST(SharedImageHandle, CountsReferencesToItsEntry) {
    FakeHost host;
    SharedImageEntry entry;
    MemoryImage shared(nullptr);
    entry.mImage = &shared;
    {
        SharedImageHandle a(&entry);
        SharedImageHandle b(a);
        SharedImageHandle c;
        c = a;
        EXPECT_EQ(entry.mRefCount, 3);
        EXPECT_EQ(c.GetImage(), &shared);
        c = c;  // self-assignment keeps the entry
        EXPECT_EQ(entry.mRefCount, 3);
        EXPECT_EQ(c.GetEntry(), &entry);
        // Assigning the entry already held must leave the count balanced at 3.
        c = &entry;
        EXPECT_EQ(entry.mRefCount, 3);
        EXPECT_EQ(host.cleanUps, 0);
    }
    EXPECT_EQ(entry.mRefCount, 0);
    // Three handles went away, but the host is asked for a clean-up once, when the count reaches
    // 0.
    EXPECT_EQ(host.cleanUps, 1);
}

TEST(SharedImageHandle, PrivateImagesAndTheOwnsFlag) {
    FakeHost host;
    SharedImageEntry entry;
    SharedImageHandle h(&entry);
    MemoryImage mine(nullptr);
    // Taking a private image gives up the reference to the entry, here the last one. The image is
    // a local variable, so the handle must not own it.
    h = &mine;
    EXPECT_EQ(entry.mRefCount, 0);
    EXPECT_EQ(host.cleanUps, 1);
    EXPECT_EQ(h.GetImage(), &mine);
    EXPECT_EQ(h.GetEntryImage(), nullptr);

    SharedImageHandle copy(h);  // copies the pointer, never the ownership
    EXPECT_EQ(copy.GetImage(), &mine);
    EXPECT_FALSE(copy.mOwnsOwnImage);

    SharedImageHandle owner;
    owner.mOwnsOwnImage = true;
    owner = new MemoryImage(nullptr);
    owner.Release();  // deletes it (the leak checker sees to that)
    EXPECT_EQ(owner.GetImage(), nullptr);
}

TEST(MemoryImage, APaletteImageDroppedBesideTexturesKeepsNoStrayDisplayPalette) {
    FakeHost host;
    NativeDisplay d = Display32();
    host.display = &d;
    host.readBackValue = 0xFF00FF00;
    MemoryImage img;
    // 600 pixels are more than the 256 entries of a display palette, so a palette left behind and
    // taken for a picture of display pixels would be too short.
    Words pixels(600, 0xFF000001);
    Fill(img, 30, 20, pixels);
    ASSERT_TRUE(img.ConvertToPalette());
    img.mTextureSet = reinterpret_cast<TextureSet*>(&host);
    img.DropPixelsKeepDisplayCopy();
    EXPECT_FALSE(img.HasPaletteForm());
    // The textures hold the picture now. A leftover display palette would look like a display
    // copy, which is tried before the textures as a source of pixels.
    EXPECT_EQ(img.PeekDisplayCopy(), nullptr);
    EXPECT_EQ(PixelsOf(img), Words(600, 0xFF00FF00));  // read back from the textures
    img.mTextureSet = nullptr;
}

// Clearing leaves nothing of the pixels, wherever they lived: the buffer, the palette form, the
// display copy, the textures, or nowhere yet.
TEST(MemoryImage, ClearingLeavesNothingOfWherePixelsLived) {
    enum class Source { Buffer, Palette, DisplayCopy, Textures, Nothing };
    for (Source source :
         {Source::Buffer, Source::Palette, Source::DisplayCopy, Source::Textures, Source::Nothing}) {
        SCOPED_TRACE(int(source));
        FakeHost host;
        NativeDisplay d = Display32();
        host.display = &d;
        host.threeD = source == Source::Textures;
        host.readBackValue = 0xFF0000FF;
        MemoryImage img;
        if (source == Source::Nothing)
            img.Allocate(2, 1);
        else
            Fill(img, 2, 1, {0xFF102030, 0xFF405060});
        if (source == Source::Palette) {
            ASSERT_TRUE(img.ConvertToPalette());
        }
        if (source == Source::Textures) img.mTextureSet = reinterpret_cast<TextureSet*>(&host);
        if (source == Source::DisplayCopy || source == Source::Textures) img.DropPixelsKeepDisplayCopy();
        // Confirms the starting state: in these three cases the picture lives outside the buffer,
        // so clearing has to deal with the other form as well.
        if (source != Source::Buffer && source != Source::Nothing) {
            ASSERT_EQ(img.PeekPixels(), nullptr);
        }
        const int version = img.mPixelVersion;
        img.ClearPixels();
        img.mTextureSet = nullptr;
        EXPECT_EQ(PixelsOf(img), (Words{0, 0}));
        // Clearing is one change wherever the pixels were, so the version moves by exactly one,
        // even if a buffer had to be made for it.
        EXPECT_EQ(img.mPixelVersion, version + 1);
    }
}
