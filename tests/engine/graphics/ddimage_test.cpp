#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/graphics/DDImage.h"
#include "platform/system/dxresult.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/ImageHost.h"
#include "engine/util/Matrix.h"
#include "engine/raster/SpanFillers.h"
#include "platform/ddraw/present.h"
#include "test_display.h"

using namespace Plinth;
using platform::DesktopOfDepth;
using platform::DesktopSettings;

namespace {

using Host = kandrel::test::DisplayHost;

class DDImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = ImageHost::Current();
        ImageHost::SetCurrent(&host);
    }
    void TearDown() override {
        images.clear();
        display.reset();
        ImageHost::SetCurrent(previous);
        kandrel::test::ForgetTestDisplay();
    }
    void Open(DesktopSettings desktop) {
        images.clear();
        display = kandrel::test::OpenTestDisplay(desktop, 32);
        ASSERT_NE(display, nullptr);
        host.display = display.get();
    }
    void Open16() { Open(DesktopOfDepth(16)); }
    void Open32() { Open(DesktopOfDepth(32)); }
    DDImage* Make(int w, int h, std::vector<uint32_t> pixels = {}) {
        images.push_back(std::make_unique<DDImage>(display.get()));
        DDImage* image = images.back().get();
        if (pixels.empty()) pixels.assign(size_t(w) * size_t(h), 0xFF000000);
        image->SetPixels(pixels.data(), w, h, true);
        return image;
    }
    // An opaque surface image of one colour, its pixels dropped.
    DDImage* Surface(int w, int h, uint32_t fill = 0xFF000000) {
        DDImage* image = Make(w, h, std::vector<uint32_t>(size_t(w) * size_t(h), fill));
        EXPECT_TRUE(image->EnsureSurface());
        image->FreeSoftwareCopies();
        return image;
    }
    MemoryImage* Source(int w, int h, std::vector<uint32_t> pixels, bool isVolatile = false) {
        sources.push_back(std::make_unique<MemoryImage>(nullptr));
        MemoryImage* image = sources.back().get();
        image->SetPixels(pixels.data(), w, h, true);
        image->SetVolatile(isVolatile);
        return image;
    }
    static uint32_t Word(DDImage* image, int x, int y) { return image->PeekSurface()->PixelAt(x, y); }
    static std::vector<uint32_t> Row(DDImage* image, int y) {
        std::vector<uint32_t> out;
        for (int x = 0; x < image->mWidth; ++x) out.push_back(Word(image, x, y));
        return out;
    }

    Host host;
    ImageHost* previous = nullptr;
    std::unique_ptr<DDInterface> display;
    std::vector<std::unique_ptr<DDImage>> images;
    std::vector<std::unique_ptr<MemoryImage>> sources;
};

TEST_F(DDImageTest, ColourKeySearchOnSixteenBits) {
    Open16();
    // The candidate (transparent black) collides with an opaque black pixel: the key becomes the
    // lowest free value of the last block of 32 values that has one.
    DDImage* clash = Make(3, 1, {0x00000000, 0xFF000000, 0xFFFFFFFF});
    ASSERT_TRUE(clash->EnsureSurface());
    EXPECT_EQ(clash->ColourKey(), 0xFFE0u);
    EXPECT_EQ(Row(clash, 0), (std::vector<uint32_t>{0xFFE0, 0x0000, 0xFFFF}));
    platform::DDCOLORKEY key;
    ASSERT_EQ(clash->PeekSurface()->GetColorKey(platform::DDCKEY_SRCBLT, &key), platform::DD_OK);
    EXPECT_EQ(key.dwColorSpaceLowValue, 0xFFE0u);

    // No collision: the first transparent pixel's own colour is the key.
    DDImage* free = Make(2, 1, {0xFF0000FF, 0x00FF0000});
    ASSERT_TRUE(free->EnsureSurface());
    EXPECT_EQ(free->ColourKey(), 0xF800u);
    EXPECT_EQ(Row(free, 0), (std::vector<uint32_t>{0x001F, 0xF800}));

    // Every value in use by a visible pixel: the search finds nothing and the candidate stays.
    std::vector<uint32_t> all;
    for (uint32_t w = 0; w < 65536; ++w)
        all.push_back(0xFF000000 | ((w >> 11) << 19) | (((w >> 5) & 63) << 10) | ((w & 31) << 3));
    all.push_back(0x00000000);
    all.resize(256 * 257, 0xFF000000);
    DDImage* full = Make(256, 257, all);
    ASSERT_TRUE(full->EnsureSurface());
    EXPECT_EQ(full->ColourKey(), 0u);
}

TEST_F(DDImageTest, ColourKeySearchOnThirtyTwoBits) {
    Open32();
    DDImage* clash = Make(3, 1, {0x00000000, 0xFF000000, 0xFF000002});
    ASSERT_TRUE(clash->EnsureSurface());
    EXPECT_EQ(clash->ColourKey(), 1u);
    EXPECT_EQ(Row(clash, 0), (std::vector<uint32_t>{1, 0, 2}));
    DDImage* free = Make(2, 1, {0xFF123456, 0x00ABCDEF});
    ASSERT_TRUE(free->EnsureSurface());
    EXPECT_EQ(free->ColourKey(), 0x00ABCDEFu);
}

TEST_F(DDImageTest, ReadBackShiftsChannelsUpAndKeepsTransparency) {
    Open16();
    DDImage* white = Surface(2, 1, 0xFFFFFFFF);
    EXPECT_EQ(white->PeekPixels(), nullptr);
    uint32_t* pixels = white->GetPixels();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 0xFFF8FCF8u);
    EXPECT_EQ(pixels[2], MemoryImage::kSentinel);

    for (DesktopSettings desktop : {DesktopOfDepth(16), DesktopOfDepth(32)}) {
        Open(desktop);
        DDImage* sprite = Make(3, 1, {0x00000000, 0xFF000000, 0xFF00FF00});
        ASSERT_TRUE(sprite->EnsureSurface());
        sprite->FreeSoftwareCopies();
        const uint32_t* back = sprite->GetPixels();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back[0], 0x00000000u) << desktop.bits;
        EXPECT_EQ(back[1], 0xFF000000u) << desktop.bits;
        EXPECT_EQ(back[2], desktop.bits == 16 ? 0xFF00FC00u : 0xFF00FF00u);
    }
}

TEST_F(DDImageTest, SurfaceFromADisplayCopyHoldsThePicture) {
    Open16();
    DDImage* image = Make(2, 1, {0xFFFF0000, 0xFF0000FF});
    image->MemoryImage::DropPixelsKeepDisplayCopy();
    ASSERT_EQ(image->PeekPixels(), nullptr);
    ASSERT_NE(image->PeekDisplayCopy(), nullptr);
    ASSERT_TRUE(image->EnsureSurface());
    EXPECT_EQ(Row(image, 0), (std::vector<uint32_t>{0xF800, 0x001F}));
}

TEST_F(DDImageTest, NoSoftwareAccessDrawsNothingAndReadsNothing) {
    Open16();
    DDImage* image = Surface(4, 4, 0xFF0000FF);
    image->mNoSoftwareAccess = true;
    EXPECT_EQ(image->GetPixels(), nullptr);
    image->FillRect(Rect(0, 0, 4, 4), Color(255, 0, 0), 0);
    EXPECT_EQ(Word(image, 1, 1), 0x001Fu);
    // The memory path (an image with transparent pixels) has no pixels to draw on either.
    image->mHasTransparent = true;
    image->FillRect(Rect(0, 0, 4, 4), Color(255, 0, 0), 0);
    image->DrawLine(0, 0, 3, 2, Color(255, 0, 0), 0);
    EXPECT_EQ(Word(image, 1, 1), 0x001Fu);
}

TEST_F(DDImageTest, FillsAndBlitsAreCutToTheSurface) {
    Open32();
    DDImage* image = Surface(4, 3);
    image->SurfaceFillRect(Rect(-5, 1, 100, 100), Color(0, 0, 255));
    EXPECT_EQ(Row(image, 0), (std::vector<uint32_t>(4, 0)));
    EXPECT_EQ(Row(image, 2), (std::vector<uint32_t>(4, 0xFE)));
    MemoryImage* src = Source(3, 2, std::vector<uint32_t>(6, 0xFF00FF00));
    image->SurfaceBlit(src, -2, 2, Rect(0, 0, 3, 2), Color::White);
    EXPECT_EQ(Row(image, 2), (std::vector<uint32_t>{0xFF00FF00, 0xFE, 0xFE, 0xFE}));
    image->SurfaceBlit(src, 2, -1, Rect(-1, -1, 10, 10), Color::White);
    EXPECT_EQ(Row(image, 0), (std::vector<uint32_t>{0, 0, 0, 0xFF00FF00}));
    image->SurfaceBlitMirrored(src, 2, 0, Rect(0, 0, 3, 2), Color::White);
    image->SurfaceBlitAdditive(src, -3, -3, Rect(0, 0, 3, 2), Color::White);
    image->SurfaceDrawLine(-10, -7, 50, 40, Color::White);
}

TEST_F(DDImageTest, RasterBlitsNeedAKnownSixteenBitLayout) {
    InitSpanFillerTable();
    const uint32_t white = 0xFFFFFFFF;
    MemoryImage* texture = nullptr;
    for (bool known : {true, false}) {
        DesktopSettings d = DesktopOfDepth(16);
        if (!known) {
            d.redMask = 0x0F00;
            d.greenMask = 0x00F0;
            d.blueMask = 0x000F;
        }
        Open(d);
        texture = Source(2, 2, std::vector<uint32_t>(4, white));
        DDImage* image = Surface(8, 8);
        Matrix3x3 identity;
        image->BlitMatrix(texture, 4, 4, identity, Rect(0, 0, 8, 8), Color::White, 0, Rect(0, 0, 2, 2),
                          false);
        EXPECT_EQ(Word(image, 4, 4) != 0, known);
        EXPECT_EQ(image->SurfaceRasterFormat(), known ? PIXFMT_565 : 0);
    }
}

TEST_F(DDImageTest, VideoMemoryMoveKeepsThePicture) {
    Open16();
    DDImage* image = Surface(2, 2, 0xFF0000FF);
    platform::DirectDrawSurface* before = image->PeekSurface();
    image->SetVideoMemory(false);
    EXPECT_EQ(image->PeekSurface(), before);
    image->SetVideoMemory(true);
    EXPECT_EQ(image->PeekSurface(), nullptr);
    ASSERT_TRUE(image->EnsureSurface());
    EXPECT_TRUE(image->PeekSurface()->Caps() & platform::DDSCAPS_VIDEOMEMORY);
    EXPECT_EQ(Word(image, 1, 1), 0x001Fu);
}

TEST_F(DDImageTest, CacheRulesOfDisplayImages) {
    Open16();
    // Allocate leaves the alpha flags alone.
    DDImage* image = Make(2, 2);
    EXPECT_FALSE(image->mHasTransparent);
    image->Allocate(3, 3);
    EXPECT_FALSE(image->mHasTransparent);
    EXPECT_FALSE(image->mHasTranslucent);

    // Translucent images draw through their pixels and never get a surface.
    DDImage* glass = Make(2, 2, std::vector<uint32_t>(4, 0x80FFFFFF));
    glass->FillRect(Rect(0, 0, 2, 2), Color(255, 0, 0, 128), 0);
    glass->DrawLine(0, 0, 1, 1, Color(255, 0, 0), 0);
    glass->Blit(Source(1, 1, {0xFF00FF00}), 0, 0, Rect(0, 0, 1, 1), Color::White, 0);
    EXPECT_EQ(glass->PeekSurface(), nullptr);
    EXPECT_FALSE(glass->EnsureSurface());
    EXPECT_EQ(glass->GetPixels()[0] & 0xFFFF00FF, 0xFF000000u);

    // An unknown mode on the surface path draws nothing but the surface is still the only copy.
    DDImage* plain = Make(2, 2, std::vector<uint32_t>(4, 0xFF0000FF));
    ASSERT_TRUE(plain->EnsureSurface());
    plain->FillRect(Rect(0, 0, 2, 2), Color(255, 0, 0), 2);
    EXPECT_EQ(plain->PeekPixels(), nullptr);
    EXPECT_EQ(Word(plain, 0, 0), 0x001Fu);

    // Nested locks lock the surface once.
    ASSERT_TRUE(plain->LockPixels());
    ASSERT_TRUE(plain->LockPixels());
    platform::DDSURFACEDESC2 desc;
    EXPECT_EQ(plain->PeekSurface()->Lock(nullptr, &desc, 0, nullptr), platform::DDERR_SURFACEBUSY);
    plain->UnlockPixels();
    EXPECT_EQ(plain->PeekSurface()->Lock(nullptr, &desc, 0, nullptr), platform::DDERR_SURFACEBUSY);
    plain->UnlockPixels();
    EXPECT_EQ(plain->PeekSurface()->Lock(nullptr, &desc, 0, nullptr), platform::DD_OK);
    plain->PeekSurface()->Unlock(nullptr);
    EXPECT_FALSE(plain->UnlockPixels());

    // A memory draw replaces the surface; the next surface holds the new picture.
    DDImage* sprite = Make(2, 1, {0x00000000, 0xFF0000FF});
    ASSERT_TRUE(sprite->EnsureSurface());
    sprite->FillRect(Rect(0, 0, 1, 1), Color(0, 255, 0), 0);
    EXPECT_EQ(sprite->PeekSurface(), nullptr);
    ASSERT_TRUE(sprite->EnsureSurface());
    EXPECT_EQ(Word(sprite, 0, 0), 0x07E0u);
}

struct FormCase {
    const char* name;
    uint32_t expect16, expect32;
};

TEST_F(DDImageTest, BlendFormsInBothDepths) {
    for (int bits : {16, 32}) {
        Open(DesktopOfDepth(bits));
        auto fresh = [&](uint32_t fill) { return Surface(4, 1, fill); };
        auto check = [&](DDImage* image, int x, uint32_t e16, uint32_t e32, const char* what) {
            EXPECT_EQ(Word(image, x, 0), bits == 16 ? e16 : e32) << what << " at " << bits;
        };
        DDImage* i = fresh(0xFF000000);
        i->SurfaceFillRect(Rect(0, 0, 4, 1), Color::White);
        check(i, 0, 0xFFFF, 0xFEFEFE, "opaque white fill");
        i = fresh(0xFF0000FF);
        i->SurfaceFillRect(Rect(0, 0, 4, 1), Color(255, 0, 0, 128));
        check(i, 0, 0x780F, 0x7F007F, "translucent red fill over blue");
        i = fresh(0xFF000000);
        i->SurfaceDrawLine(0, 0, 3, 1, Color::White);
        check(i, 0, 0xF7DE, 0xFEFEFE, "opaque white line");
        i = fresh(0xFF000000);
        i->SurfaceDrawLine(0, 0, 3, 1, Color(255, 255, 255, 128));
        check(i, 0, 0x7BEF, 0x7F7F7F, "translucent white line");

        // Run path: an opaque pixel copies its display word, a clear one leaves the destination,
        // a partial one blends over it.
        MemoryImage* mixed = Source(3, 1, {0xFFFF0000, 0x00FFFFFF, 0x80FFFFFF});
        i = fresh(0xFF0000FF);
        i->SurfaceBlit(mixed, 0, 0, Rect(0, 0, 3, 1), Color::White);
        check(i, 0, 0xF800, 0xFFFF0000, "opaque over");
        check(i, 1, 0x001F, 0x0000FF, "clear over");
        check(i, 2, 0x841F, 0x808080FF, "half white over blue");
        // Over red and blue at once: no channel's product may leak into its neighbour's field.
        i = fresh(0xFFFF00FF);
        i->SurfaceBlit(Source(1, 1, {0x51FFFFFF}), 0, 0, Rect(0, 0, 1, 1), Color::White);
        check(i, 0, 0xFA9F, 0x51FF51FF, "faint white over magenta");

        // Copy path with transparent pixels that carry colour: only visible pixels land.
        MemoryImage* keyed = Source(2, 1, {0x00FF0000, 0xFF00FF00});
        i = fresh(0xFF0000FF);
        i->SurfaceBlit(keyed, 0, 0, Rect(0, 0, 2, 1), Color::White);
        check(i, 0, 0x001F, 0x0000FF, "transparent pixel with colour");
        check(i, 1, 0x07E0, 0xFF00FF00, "visible pixel");

        // A volatile source with a tint blends through its display copy (tinted opaque form).
        MemoryImage* live = Source(1, 1, {0xFFFFFFFF}, true);
        i = fresh(0xFF000000);
        i->SurfaceBlit(live, 0, 0, Rect(0, 0, 1, 1), Color(128, 128, 128, 255));
        check(i, 0, 0x7BEF, 0x7F7F7F, "tinted volatile");
        // Without a tint a volatile source takes the exact form.
        MemoryImage* half = Source(1, 1, {0x80FF0000}, true);
        i = fresh(0xFF000000);
        i->SurfaceBlit(half, 0, 0, Rect(0, 0, 1, 1), Color::White);
        check(i, 0, 0x7800, 0x7F0000, "exact half red");

        // Mirrored: A B C lands as C B A.
        MemoryImage* abc = Source(3, 1, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF});
        i = fresh(0xFF000000);
        i->SurfaceBlitMirrored(abc, 1, 0, Rect(0, 0, 3, 1), Color::White);
        check(i, 1, 0x001F, 0xFF0000FF, "mirrored first");
        check(i, 3, 0xF800, 0xFFFF0000, "mirrored last");

        // Additive: black adds nothing; two half-bright adds saturate.
        MemoryImage* black = Source(1, 1, {0xFF000000});
        MemoryImage* grey = Source(1, 1, {0xFF808080});
        i = fresh(0xFF102030);
        const uint32_t before = Word(i, 0, 0);
        i->SurfaceBlitAdditive(black, 0, 0, Rect(0, 0, 1, 1), Color::White);
        EXPECT_EQ(Word(i, 0, 0), before);
        i = fresh(0xFF000000);
        i->SurfaceBlitAdditive(grey, 0, 0, Rect(0, 0, 1, 1), Color::White);
        i->SurfaceBlitAdditive(grey, 0, 0, Rect(0, 0, 1, 1), Color::White);
        check(i, 0, 0xFFFF, 0xFFFFFF, "saturated additive");
    }
}

TEST_F(DDImageTest, RotatedBlitSumsBilinearCoverageIntoTheSurface) {
    struct Case {
        int bits;
        int mode;
        Color tint;
        uint32_t expect;
    } cases[] = {
        {32, 0, Color::White, 0xFD0000},  // coverage 254 of 255: (sum >> 24) in place
        {16, 0, Color::White, 0xF800},
        {32, 1, Color::White, 0xFC0000},  // additive: ((sum >> 24) * 255) >> 8
        {32, 0, Color(255, 255, 255, 128), 0x7E0000},
    };
    for (const Case& c : cases) {
        Open(DesktopOfDepth(c.bits));
        MemoryImage* red = Source(4, 4, std::vector<uint32_t>(16, 0xFFFF0000));
        DDImage* image = Surface(16, 16);
        image->BlitF(red, 5, 5, Rect(0, 0, 4, 4), Rect(0, 0, 16, 16), c.tint, c.mode);
        EXPECT_EQ(Word(image, 5, 5), c.expect) << c.bits << " " << c.mode;
        EXPECT_EQ(Word(image, 4, 5), 0u);
        EXPECT_EQ(Word(image, 5, 4), 0u);
        EXPECT_EQ(image->PeekPixels(), nullptr);
    }
}

// A placement without rotation has a span of its own; it must draw exactly what the rotated draw
// draws at angle 0, whatever the fraction of the position, the source's part, its alpha, the tint,
// the mode and the clip.
TEST_F(DDImageTest, APlacementWithoutRotationDrawsWhatTheRotatedDrawDraws) {
    constexpr int kW = 24, kH = 20;
    // Clear, translucent and opaque texels side by side, every channel moving.
    std::vector<uint32_t> picture(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t a = x < 4 ? 0 : x < 14 ? uint32_t(x * 23 + y * 5) & 0xFF : 0xFF;
            picture[size_t(y * kW + x)] =
                (a << 24) | uint32_t(x * 11 << 16) | uint32_t(y * 13 << 8) | uint32_t((x ^ y) * 9 & 0xFF);
        }
    std::vector<uint32_t> ground(size_t(kW) * kH);
    for (size_t i = 0; i < ground.size(); ++i) ground[i] = 0xFF000000 | uint32_t(i * 0x010305);
    const struct Placement {
        float x, y;
        Rect part, clip;
    } placements[] = {
        {3, 2, Rect(0, 0, kW, kH), Rect(0, 0, kW, kH)},           // whole texels
        {3.25f, 2.5f, Rect(0, 0, kW, kH), Rect(0, 0, kW, kH)},    // halves and quarters
        {0.999f, 0.0001f, Rect(2, 3, 9, 7), Rect(0, 0, kW, kH)},  // just short of and past a texel
        {-2.4f, -1.7f, Rect(0, 0, kW, kH), Rect(0, 0, kW, kH)},   // off the top left
        {10.6f, 12.3f, Rect(0, 0, kW, kH), Rect(0, 0, kW, kH)},   // off the bottom right
        {4.7f, 3.1f, Rect(5, 1, 3, 2), Rect(0, 0, kW, kH)},       // a small part
        {1.5f, 1.5f, Rect(0, 0, kW, kH), Rect(6, 5, 7, 4)},       // cut by the clip
        {2.2f, 2.8f, Rect(0, 0, 1, 1), Rect(0, 0, kW, kH)},       // one texel: too small to sample
    };
    const Color tints[] = {Color::White, Color(255, 255, 255, 128), Color(200, 90, 30, 255)};
    MemoryImage* straight = Source(kW, kH, picture);
    // Few enough colours for a palette: forty of the picture's, clear, translucent and opaque.
    std::vector<uint32_t> fewColours(picture.size());
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            fewColours[size_t(y * kW + x)] = picture[size_t((x * 7 + y * 3) % 40 * 3 % kW)];
    MemoryImage* indexed = Source(kW, kH, fewColours);
    ASSERT_TRUE(indexed->ConvertToPalette());
    for (int bits : {16, 32}) {
        Open(DesktopOfDepth(bits));
        DDImage* blank = Make(kW, kH, ground);
        ASSERT_TRUE(blank->EnsureSurface());
        int changedRows = 0;
        for (int mode : {0, 1})
            for (const Color& tint : tints)
                for (MemoryImage* source : {straight, indexed})
                    for (const Placement& p : placements) {
                        DDImage* placed = Make(kW, kH, ground);
                        DDImage* turned = Make(kW, kH, ground);
                        ASSERT_TRUE(placed->EnsureSurface() && turned->EnsureSurface());
                        placed->FreeSoftwareCopies();
                        turned->FreeSoftwareCopies();
                        placed->BlitF(source, p.x, p.y, p.part, p.clip, tint, mode);
                        turned->BlitRotated(source, p.x, p.y, p.part, p.clip, tint, mode, 0.0, 0.0f, 0.0f);
                        for (int y = 0; y < kH; ++y) {
                            ASSERT_EQ(Row(placed, y), Row(turned, y))
                                << bits << " bits, mode " << mode << ", row " << y << ", at " << p.x << ","
                                << p.y << (source == indexed ? " indexed" : "");
                            changedRows += Row(placed, y) != Row(blank, y) ? 1 : 0;
                        }
                    }
        // Most placements draw something: the comparison is not between two untouched surfaces.
        EXPECT_GT(changedRows, 2 * 3 * 2 * 6 * 2) << bits;
    }
}

TEST_F(DDImageTest, QuickStretchSamplesNearestColumns) {
    Open32();
    MemoryImage* two = Source(2, 1, {0xFFFF0000, 0xFF0000FF});
    DDImage* image = Surface(4, 1);
    image->BlitStretched(two, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Color::White, 0, true);
    EXPECT_EQ(Row(image, 0), (std::vector<uint32_t>{0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF}));
    image->BlitStretchedMirrored(two, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Color::White, 0,
                                 true);
    EXPECT_EQ(Row(image, 0), (std::vector<uint32_t>{0xFF0000FF, 0xFF0000FF, 0xFFFF0000, 0xFFFF0000}));
    // A surface source is stretched by the display.
    DDImage* surfaceSource = Surface(2, 1, 0xFF00FF00);
    image->BlitStretched(surfaceSource, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 2, 1), Color::White, 0,
                         true);
    EXPECT_EQ(Row(image, 0), (std::vector<uint32_t>{0x00FF00, 0x00FF00, 0xFFFF0000, 0xFFFF0000}));
}

// A translucent image never gets a surface: a quick stretch draws through its pixels, a mirrored one
// (which has no memory form) draws nothing; a fill in an unknown mode draws nothing either. None of
// them may cost the image its only copy of the picture.
TEST_F(DDImageTest, DrawingThatNoSurfaceTakesKeepsThePicture) {
    Open32();
    MemoryImage* two = Source(2, 1, {0xFFFF0000, 0xFF0000FF});
    const std::vector<uint32_t> green(4, 0x8000FF00);
    struct Case {
        const char* what;
        void (*draw)(DDImage*, MemoryImage*);
        std::vector<uint32_t> expect;
    };
    const Case cases[] = {
        {"quick stretch",
         [](DDImage* i, MemoryImage* s) {
             i->BlitStretched(s, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Color::White, 0, true);
         },
         // The memory path's blend of an opaque pixel.
         {0xFFFE0000, 0xFFFE0000, 0xFF0000FE, 0xFF0000FE}},
        {"quick mirrored stretch",
         [](DDImage* i, MemoryImage* s) {
             i->BlitStretchedMirrored(s, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Color::White,
                                      0, true);
         },
         green},
        {"quick stretch clipped away",
         [](DDImage* i, MemoryImage* s) {
             i->BlitStretched(s, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 0, 0), Color::White, 0, true);
         },
         green},
    };
    for (const Case& c : cases) {
        DDImage* image = Make(4, 1, green);
        c.draw(image, two);
        ASSERT_NE(image->GetPixels(), nullptr) << c.what;
        EXPECT_EQ(std::vector<uint32_t>(image->GetPixels(), image->GetPixels() + 4), c.expect) << c.what;
    }
    const std::vector<uint32_t> opaque{0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
    DDImage* plain = Make(4, 1, opaque);
    plain->FillRect(Rect(0, 0, 4, 1), Color(1, 2, 3), 2);
    ASSERT_NE(plain->GetPixels(), nullptr);
    EXPECT_EQ(std::vector<uint32_t>(plain->GetPixels(), plain->GetPixels() + 4), opaque);
}

}  // namespace
