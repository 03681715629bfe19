/*
 * Checks drawing into a MemoryImage pixel by pixel: fills, lines, plain, stretched and rotated
 * blits, and draws through the rasteriser. A test fills small images, may declare the destination
 * opaque with SetAlphaFlags, draws, and compares the result with literal values or with the
 * one-pixel Blend forms gathered in PerPixelForm. The vector width set by UseWideVectors outlives
 * the images, so tests that change it put it back on leaving. The matrix and triangle tests need
 * the span filler table set up before they draw. Several tests draw twice from one source to show
 * that what is kept about it follows later changes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/BlendForms.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/VectorWidth.h"
#include "engine/raster/SpanFillers.h"
#include "engine/util/Matrix.h"
#include "test_helpers.h"

using namespace Plinth;
using namespace kandrel::test;
using Words = std::vector<uint32_t>;

namespace {

// An image of one colour.
void Solid(MemoryImage& img, int w, int h, uint32_t colour) { Fill(img, w, h, Words(size_t(w * h), colour)); }

// '#' where the pixel differs from `background`, '.' where it does not.
std::string Changed(MemoryImage& img, uint32_t background) {
    // The result has one line per image row, so a failed comparison prints as a small picture. A
    // pixel that was drawn but ended up equal to the background counts as unchanged.
    std::string s;
    const uint32_t* p = img.GetPixels();
    for (int y = 0; y < img.mHeight; ++y) {
        for (int x = 0; x < img.mWidth; ++x) s += p[y * img.mWidth + x] == background ? '.' : '#';
        s += '\n';
    }
    return s;
}

// There is no bounds check: x and y must lie inside the image, or the read goes to another row or
// past the pixels.
uint32_t At(MemoryImage& img, int x, int y) { return img.GetPixels()[y * img.mWidth + x]; }

}  // namespace

TEST(FillRect, OpaqueSetsTranslucentBlendsOverAlpha) {
    MemoryImage img(nullptr);
    Solid(img, 3, 1, 0);
    img.FillRect(Rect(0, 0, 1, 1), Color(255, 255, 255, 128), 0);
    img.FillRect(Rect(1, 0, 1, 1), Color(255, 255, 255, 128), 1);  // the mode is not consulted
    // An opaque colour arrives exactly, 0xFF010203, while the translucent white above loses one
    // unit per channel and reads 254.
    img.FillRect(Rect(2, 0, 1, 1), Color(1, 2, 3, 255), 0);
    EXPECT_EQ(PixelsOf(img), (Words{0x80FEFEFE, 0x80FEFEFE, 0xFF010203}));
}

TEST(FillRect, StaysInsideTheImageAndIgnoresClearColours) {
    MemoryImage img(nullptr);
    Solid(img, 4, 3, 0);
    // Columns -2 to 1 and rows 1 to 10 are asked for; the 4 x 3 image leaves columns 0 and 1 of
    // rows 1 and 2.
    img.FillRect(Rect(-2, 1, 4, 10), Color(255, 0, 0), 0);
    img.FillRect(Rect(0, 0, 4, 3), Color(0, 255, 0, 0), 0);  // alpha 0 over alpha 0 would divide by 0
    EXPECT_EQ(Changed(img, 0), "....\n##..\n##..\n");
    // Seven rows from -5 end at row 1, so rows 0 and 1 are cleared from column 1 on. The pixel at
    // column 0 of row 1 and the whole of row 2 keep their red.
    img.ClearRect(Rect(1, -5, 10, 7));
    EXPECT_EQ(Changed(img, 0), "....\n#...\n##..\n");
}

// Pins the two normal forms that the blit tests below build on. OverWithAlpha also works out a new
// destination alpha: 0x80 over 0x40 gives 0x9F, which is 128 plus the 64 scaled by the remaining
// 127 / 255. A white source over a clear pixel comes out as 254 per channel, and later expected
// values carry that 0xFE.
TEST(BlendForms, OverWithAlphaAndOverOpaque) {
    struct Case {
        uint32_t src, dst, expected;
    } cases[] = {
        {0x80FF8040, 0xFF000000, 0xFF7F4020},
        {0x80FF8040, 0x40204060, 0x9FD27346},
        {0xFFFFFFFF, 0x00000000, 0xFFFEFEFE},
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE},  // blue truncates its two terms apart
    };
    for (auto& c : cases)
        EXPECT_EQ(Blend::OverWithAlpha(c.src, c.src >> 24, c.dst), c.expected) << std::hex << c.src;
    // The weights 128 and 256 - 128 fit all three channels; red, for example, is (255 * 128 + 32 *
    // 128) >> 8 = 143, or 0x8F.
    EXPECT_EQ(Blend::OverOpaque(0x80FF8040, 0x80, 0xFF204060), 0xFF8F6050u);
}

// One pixel is enough to tell the paths apart. The first two rows reuse numbers from the form
// tests above, so a mismatch here with those passing points at the choice of path. In the tinted
// row green is 128 scaled by tint 128 and then by tint alpha 128, about 128 / 4 = 32 = 0x20, and
// blue is 64 / 4 / 2 = 8.
TEST(Blit, EachNormalPathBlendsByItsForm) {
    struct Case {
        const char* name;
        uint32_t dst;
        bool opaqueDst;
        Color tint;
        uint32_t src, expected;
    } cases[] = {
        {"alpha dst", 0x40204060, false, Color::White, 0x80FF8040, 0x9FD27346},
        {"opaque runs", 0xFF204060, true, Color::White, 0x80FF8040, 0xFF8F6050},
        {"opaque copy", 0xFF204060, true, Color::White, 0xFF123456, 0xFF123456},
        {"tinted", 0xFF000000, true, Color(255, 128, 64, 128), 0xFFFF8040, 0xFF7F2008},
        {"tint alpha 0", 0xFF000000, true, Color(255, 128, 64, 0), 0xFFFF8040, 0xFF000000},
    };
    for (auto& c : cases) {
        MemoryImage dst(nullptr), src(nullptr);
        Solid(dst, 1, 1, c.dst);
        // Declared after the fill: the flags describe the pixels the image holds now, and the
        // opaque rows of the table have destination alpha 0xFF to match.
        if (c.opaqueDst) dst.SetAlphaFlags(false, false);
        Solid(src, 1, 1, c.src);
        dst.Blit(&src, 0, 0, Rect(0, 0, 1, 1), c.tint, 0);
        EXPECT_EQ(At(dst, 0, 0), c.expected) << c.name;
    }
}

TEST(Blit, ClearSourcePixelsLeaveEveryNormalPathAlone) {
    // Path 0 draws onto a destination with alpha, path 1 onto one declared opaque, path 2 with a
    // tint.
    for (int path = 0; path < 3; ++path) {
        MemoryImage dst(nullptr), src(nullptr);
        Solid(dst, 2, 1, 0x80123456);
        if (path == 1) dst.SetAlphaFlags(false, false);
        // The clear pixel is white underneath, so a path that used its colour in spite of alpha 0
        // would change the destination. The opaque neighbour is there to prove that the blit drew
        // something at all.
        Fill(src, 2, 1, {0x00FFFFFF, 0xFFFFFFFF});
        dst.Blit(&src, 0, 0, Rect(0, 0, 2, 1), path == 2 ? Color(9, 9, 9) : Color::White, 0);
        EXPECT_EQ(At(dst, 0, 0), 0x80123456u) << path;
        EXPECT_NE(At(dst, 1, 0), 0x80123456u) << path;
    }
}

// Additive blits look at the source as a whole. If it holds no translucent pixel, alpha is ignored
// and a clear pixel still adds its full colour: 0x80 + 0x40 = 0xC0 for green. With a translucent
// pixel present, colours are scaled by alpha first: 0x80 + (0x40 * 0x80 >> 8) = 0xA0. Sums stop at
// 255, as red shows. A tint scales each channel by its own value and by the tint's alpha, so green
// 0x40 adds a quarter, 0x10.
TEST(Blit, AdditiveFormsPerSourceKindAndTint) {
    const Color tint(255, 128, 64, 128);
    struct Case {
        const char* name;
        Words src;  // the first pixel is the one drawn
        Color tint;
        uint32_t expected;
    } cases[] = {
        {"clear pixel of a solid source adds its colour", {0x00FF4010, 0xFF000000}, Color::White, 0xFFFFC090},
        {"translucent source", {0x80FF4010}, Color::White, 0xFFFFA088},
        {"tint, solid source", {0xFFFF4010}, tint, 0xFFFF9082},
        {"tint, translucent source", {0x80FF4010}, tint, 0xFFBF8881},
    };
    for (auto& c : cases) {
        MemoryImage dst(nullptr), src(nullptr);
        Solid(dst, 1, 1, 0xFF808080);
        // The image is as wide as the word list. The second word of the first row is never drawn;
        // it is only part of what decides the kind of source.
        Fill(src, int(c.src.size()), 1, c.src);
        dst.Blit(&src, 0, 0, Rect(0, 0, 1, 1), c.tint, 1);
        EXPECT_EQ(At(dst, 0, 0), c.expected) << c.name;
    }
    MemoryImage dst(nullptr), src(nullptr);  // the destination's alpha stays
    Solid(dst, 1, 1, 0x20000000);
    Solid(src, 1, 1, 0xFF010203);
    dst.Blit(&src, 0, 0, Rect(0, 0, 1, 1), Color::White, 1);
    EXPECT_EQ(At(dst, 0, 0), 0x20010203u);
    dst.Blit(&src, 0, 0, Rect(0, 0, 1, 1), Color::White, 7);  // unknown modes draw nothing
    EXPECT_EQ(At(dst, 0, 0), 0x20010203u);
}

// Row 0 is clear up to column 279, translucent for ten columns and opaque from 290. In row 1 the
// same changes come seven columns earlier, at 273 and 283, so a run list carried over from the row
// above would show. The index added to the colours makes opaque neighbours differ, which also
// reveals a run copied from the wrong column.
TEST(Blit, RunsSkipCopyAndBlendAcrossLongRows) {
    MemoryImage src(nullptr), viaRuns(nullptr), perPixel(nullptr);
    Words row;
    for (int i = 0; i < 600; ++i) {
        const int x = i % 300 + i / 300 * 7;  // the second row's runs sit 7 pixels further on
        row.push_back(x < 280 ? 0 : x < 290 ? 0x80FF0000u + uint32_t(i) : 0xFF00FF00u + uint32_t(i));
    }
    Fill(src, 300, 2, row);
    Solid(viaRuns, 300, 2, 0xFF336699);
    viaRuns.SetAlphaFlags(false, false);
    Solid(perPixel, 300, 2, 0xFF336699);
    viaRuns.Blit(&src, 0, 0, Rect(0, 0, 300, 2), Color::White, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 300; ++x) {
            const uint32_t p = row[size_t(y * 300 + x)];
            const uint32_t a = p >> 24;
            // The three outcomes of a run: opaque pixels are copied bit for bit, translucent ones
            // blended by the opaque-destination form, and clear ones leave the background.
            const uint32_t expected = a == 255 ? p : a ? Blend::OverOpaque(p, a, 0xFF336699) : 0xFF336699;
            ASSERT_EQ(At(viaRuns, x, y), expected) << x << "," << y;
        }
    // Starting mid-run and cut short by the row end.
    MemoryImage part(nullptr);
    Solid(part, 30, 1, 0xFF336699);
    part.SetAlphaFlags(false, false);
    // Source column 270 lies three pixels before the end of the clear run, so destination columns
    // 0 to 2 stay and column 3 shows source column 273, which is row[573]. The last one, column
    // 29, is row[599].
    part.Blit(&src, 0, 0, Rect(270, 1, 30, 1), Color::White, 0);
    EXPECT_EQ(At(part, 2, 0), 0xFF336699u);
    EXPECT_EQ(At(part, 3, 0), Blend::OverOpaque(row[573], 0x80, 0xFF336699));
    EXPECT_EQ(At(part, 29, 0), row[599]);
}

// The same picture is drawn from its palette form and from its pixels, and the two results must be
// equal in both modes and onto both kinds of destination. The eight pixels mix clear, translucent
// and opaque colours, with the clear one repeated.
TEST(Blit, PaletteSourcesDrawLikeTheirPixels) {
    for (int mode : {0, 1}) {
        for (bool opaqueDst : {false, true}) {
            MemoryImage src(nullptr), fromPalette(nullptr), fromPixels(nullptr);
            Fill(src, 4, 2, {0, 0x80FF0000, 0xFF00FF00, 0xFF0000FF, 0, 0, 0x40404040, 0xFFFFFFFF});
            MemoryImage pal(src);
            // The comparison needs a real palette source, so a failed conversion ends the test
            // here.
            ASSERT_TRUE(pal.ConvertToPalette());
            for (auto* d : {&fromPalette, &fromPixels}) {
                Solid(*d, 4, 2, 0xFF336699);
                if (opaqueDst) d->SetAlphaFlags(false, false);
            }
            fromPalette.Blit(&pal, 0, 0, Rect(0, 0, 4, 2), Color::White, mode);
            fromPixels.Blit(&src, 0, 0, Rect(0, 0, 4, 2), Color::White, mode);
            EXPECT_EQ(PixelsOf(fromPalette), PixelsOf(fromPixels)) << mode << opaqueDst;
            EXPECT_TRUE(pal.HasPaletteForm());  // read through the palette, not rebuilt
        }
    }
}

TEST(Blit, ClipsToBothImagesShiftingTheSource) {
    MemoryImage src(nullptr), dst(nullptr);
    Words s;
    // Each source pixel carries its own index, y * 4 + x, in the low bits, so a destination pixel
    // tells which source pixel reached it.
    for (uint32_t i = 0; i < 16; ++i) s.push_back(0xFF000000 | i);
    Fill(src, 4, 4, s);
    Solid(dst, 4, 4, 0xFFFFFFFF);
    // Two columns and one row fall off the left and top, so destination (0, 0) shows source (2,
    // 1), index 6, and (1, 2) shows source (3, 3), index 15. Column 2 has no source left and stays
    // white.
    dst.Blit(&src, -2, -1, Rect(0, 0, 4, 4), Color::White, 0);
    EXPECT_EQ(At(dst, 0, 0), 0xFF000006u);
    EXPECT_EQ(At(dst, 1, 2), 0xFF00000Fu);
    EXPECT_EQ(At(dst, 2, 0), 0xFFFFFFFFu);
    Solid(dst, 4, 4, 0xFFFFFFFF);
    // Column -1 does not exist, so the drawing starts one column further right, at x = 2, with
    // source column 0. The destination's right edge leaves two columns and the source's bottom
    // leaves rows 2 and 3. Pixel (2, 1) is source (0, 2), index 8.
    dst.Blit(&src, 1, 1, Rect(-1, 2, 4, 4), Color::White, 0);  // source reaches outside
    EXPECT_EQ(Changed(dst, 0xFFFFFFFF), "....\n..##\n..##\n....\n");
    EXPECT_EQ(At(dst, 2, 1), 0xFF000008u);

    // A logo larger than the screen drawn without a Graphics.
    MemoryImage big(nullptr), screen(nullptr);
    Solid(big, 50, 40, 0xFF010101);
    Solid(screen, 20, 10, 0xFF000000);
    screen.Blit(&big, -5, -5, Rect(0, 0, 50, 40), Color::White, 0);
    EXPECT_EQ(PixelsOf(screen), Words(200, 0xFF010101));
}

TEST(Blit, AThroughGraphicsDrawnImageShowsItsOwnColoursUnlessTinted) {
    MemoryImage src(nullptr), dst(nullptr);
    Solid(src, 2, 2, 0xFF808080);
    Solid(dst, 4, 4, 0xFF000000);
    dst.SetAlphaFlags(false, false);
    Graphics g(&dst);
    g.SetColor(Color(255, 0, 0));
    // The colour set on the Graphics is red, yet this draw stays grey: the colour reaches images
    // only once SetTintImages is on. The second draw then keeps red alone, 0x80 coming out as
    // 0x7F.
    g.DrawImageAt(&src, 0, 0);
    g.SetTintImages(true);
    g.DrawImageAt(&src, 2, 2);
    EXPECT_EQ(At(dst, 0, 0), 0xFF808080u);
    EXPECT_EQ(At(dst, 2, 2), 0xFF7F0000u);
}

TEST(DrawLine, HorizontalAndVerticalLinesAreFills) {
    MemoryImage img(nullptr);
    Solid(img, 12, 8, 0);
    // Coordinates are cut to whole pixels and both ends are drawn: 3.7 to 10.1 fills columns 3 to
    // 10. The vertical line is given from bottom to top and fills rows 2 to 6 just the same.
    img.DrawLine(3.7, 5.2, 10.1, 5.2, Color(255, 255, 255), 0);
    img.DrawLine(1.9, 6.5, 1.9, 2.0, Color(255, 255, 255), 0);
    EXPECT_EQ(Changed(img, 0),
              "............\n"
              "............\n"
              ".#..........\n"
              ".#..........\n"
              ".#..........\n"
              ".#.########.\n"
              ".#..........\n"
              "............\n");
    EXPECT_EQ(At(img, 5, 5), 0xFFFFFFFFu);  // fills keep the exact colour
}

TEST(DrawLine, DiagonalWalkAndPixelWrites) {
    MemoryImage img(nullptr);
    Solid(img, 8, 4, 0xFF0000FF);
    // Drawn from right to left. Six columns over three rows give two pixels per row.
    img.DrawLine(5, 2, 0, 0, Color(255, 0, 0), 0);
    EXPECT_EQ(Changed(img, 0xFF0000FF),
              "##......\n"
              "..##....\n"
              "....##..\n"
              "........\n");
    EXPECT_EQ(At(img, 0, 0), 0xFFFE0000u);  // (c * 255 + 127) >> 8

    Solid(img, 8, 4, 0xFF0000FF);
    // This line is steeper than it is wide, so it has one pixel per row. Half-alpha red over blue
    // gives 0x7F in both channels.
    img.DrawLine(0, 0, 2, 3, Color(255, 0, 0, 128), 0);
    EXPECT_EQ(At(img, 0, 0), 0xFF7F007Fu);
    EXPECT_EQ(Changed(img, 0xFF0000FF),
              "#.......\n"
              ".#......\n"
              ".#......\n"
              "..#.....\n");

    Solid(img, 8, 4, 0x00808080);
    // Additive lines add the colour scaled by its alpha: 0x80 + 100 / 2 = 178 = 0xB2. Unlike the
    // additive blits above, which leave the destination's alpha, the written pixel becomes opaque.
    img.DrawLine(0, 0, 3, 1, Color(100, 0, 0, 128), 1);
    EXPECT_EQ(At(img, 0, 0), 0xFFB28080u);
}

// Both images get the same line, moved by (5, 5) in the large one, where it fits completely. The
// small image must show exactly the part it overlaps. Starting the walk afresh at the image edge
// could shift the steps between rows and would fail here.
TEST(DrawLine, ALineLeavingTheImageIsCutAtItsEdge) {
    MemoryImage small(nullptr), large(nullptr);
    Solid(small, 8, 4, 0);
    Solid(large, 20, 20, 0);
    small.DrawLine(-3, -1, 10, 5, Color(255, 255, 255), 0);
    large.DrawLine(2, 4, 15, 10, Color(255, 255, 255), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(At(small, x, y), At(large, x + 5, y + 5)) << x << "," << y;
}

TEST(BlitStretched, QuickStretchPicksNearestPixels) {
    MemoryImage src(nullptr), dst(nullptr);
    Fill(src, 2, 2, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x00000004});
    Solid(dst, 4, 4, 0xFF000000);
    // Twice the size in both directions, so each source pixel becomes a 2 x 2 block. The fourth
    // source pixel is clear and leaves the black background.
    dst.BlitStretched(&src, Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Color::White, 0, true);
    const uint32_t b = 0xFF0000FE, g = 0xFF00FE00, r = 0xFFFE0000, k = 0xFF000000;  // form 1
    EXPECT_EQ(PixelsOf(dst), (Words{b, b, g, g, b, b, g, g, r, r, k, k, r, r, k, k}));
    // A source rectangle reaching outside reads the nearest pixel inside.
    Solid(dst, 4, 4, 0xFF000000);
    // Destination column 3 asks for source column 1 + 3 = 4, which a source two pixels wide does
    // not have; column 1, green, is read instead.
    dst.BlitStretched(&src, Rect(0, 0, 4, 4), Rect(1, 0, 4, 4), Rect(0, 0, 4, 4), Color::White, 0, true);
    EXPECT_EQ(At(dst, 3, 0), g);
    // Tinted quick stretches draw nothing.
    Solid(dst, 4, 4, 0xFF000000);
    dst.BlitStretched(&src, Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Color(1, 1, 1), 0, true);
    EXPECT_EQ(Changed(dst, 0xFF000000), "....\n....\n....\n....\n");
}

TEST(BlitStretched, SmoothEnlargeAndShrinkGoldens) {
    MemoryImage src(nullptr), dst(nullptr);
    Fill(src, 2, 1, {0xFF000000, 0xFFFFFFFF});
    Solid(dst, 4, 1, 0);
    // The outer pixels of source and destination line up, so four pixels cross the one source
    // interval in thirds: values near 0, 85, 170 and 255, which pack to 0x00, 0x54, 0xAA and 0xFE.
    dst.BlitStretched(&src, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Color::White, 0, false);
    EXPECT_EQ(PixelsOf(dst), (Words{0xFF000000, 0xFF545454, 0xFFAAAAAA, 0xFFFEFEFE}));

    MemoryImage wide(nullptr), half(nullptr);
    Fill(wide, 4, 1, {0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF});
    Solid(half, 2, 1, 0);
    // At half size each destination pixel stands for two source pixels of one colour, so nothing
    // mixes between black and white.
    half.BlitStretched(&wide, Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Color::White, 0, false);
    EXPECT_EQ(PixelsOf(half), (Words{0xFF000000, 0xFFFEFEFE}));

    MemoryImage same(nullptr);  // 1:1 keeps colours (white packs to 254)
    Solid(same, 2, 1, 0xFF000000);
    same.BlitStretched(&src, Rect(0, 0, 2, 1), Rect(0, 0, 2, 1), Rect(0, 0, 2, 1), Color::White, 0, false);
    EXPECT_EQ(PixelsOf(same), (Words{0xFF000000, 0xFFFEFEFE}));
}

// The clip leaves one column, then one row. What is drawn there must be what the whole stretch
// puts in that place: column 3 of the enlargement is the last source pixel, packed to 0xFFFEFEFE,
// and row 0 of the tall image is its first.
TEST(BlitStretched, ASingleClippedColumnOrRowStepsByZero) {
    MemoryImage src(nullptr), dst(nullptr);
    Fill(src, 2, 1, {0xFF000000, 0xFFFFFFFF});
    Solid(dst, 4, 1, 0);
    dst.BlitStretched(&src, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(3, 0, 1, 1), Color::White, 0, false);
    EXPECT_EQ(PixelsOf(dst), (Words{0, 0, 0, 0xFFFEFEFE}));

    MemoryImage tall(nullptr), column(nullptr);
    Fill(tall, 1, 2, {0xFFFFFFFF, 0xFF000000});
    Solid(column, 1, 4, 0);
    column.BlitStretched(&tall, Rect(0, 0, 1, 4), Rect(0, 0, 1, 2), Rect(0, 0, 1, 1), Color::White, 0, false);
    EXPECT_EQ(PixelsOf(column), (Words{0xFFFEFEFE, 0, 0, 0}));
}

TEST(BlitStretched, AnEmptyClipDrawsNothingAndKeepsCaches) {
    MemoryImage src(nullptr), dst(nullptr);
    Solid(src, 2, 2, 0xFFFFFFFF);
    Solid(dst, 4, 4, 0xFF000000);
    // Builds the runs before the version is read, so that both checks below measure the stretches
    // alone. A draw that reaches no pixel must neither raise the version nor throw away what was
    // worked out about the image.
    dst.GetAlphaRuns();
    const int version = dst.mPixelVersion;
    for (bool quick : {false, true})
        dst.BlitStretched(&src, Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(10, 10, 4, 4), Color::White, 0,
                          quick);
    EXPECT_EQ(dst.mPixelVersion, version);
    EXPECT_NE(dst.PeekAlphaRuns(), nullptr);
}

// A 4 x 4 source at (1, 1) changes only two columns and three rows: the rotated draw leaves out
// part of the border even at angle 0. The tests below take their expected areas from this rule.
TEST(BlitRotated, AngleZeroSamplesInsideItsMargins) {
    MemoryImage src(nullptr), dst(nullptr);
    Solid(src, 4, 4, 0xFFFFFFFF);
    Solid(dst, 8, 6, 0xFF000000);
    dst.BlitF(&src, 1, 1, Rect(0, 0, 4, 4), Rect(0, 0, 8, 6), Color::White, 0);
    EXPECT_EQ(Changed(dst, 0xFF000000),
              "........\n"
              ".##.....\n"
              ".##.....\n"
              ".##.....\n"
              "........\n"
              "........\n");
    // Coverage 254 of 255, sums with their low byte cleared.
    EXPECT_EQ(At(dst, 1, 1), 0xFFFDFDFDu);
}

TEST(BlitRotated, AQuarterTurnMovesAColumnToARow) {
    MemoryImage src(nullptr), dst(nullptr);
    Words s(16, 0xFF000000);
    for (int y = 0; y < 4; ++y) s[size_t(y * 4)] = 0xFFFFFFFF;
    Fill(src, 4, 4, s);
    Solid(dst, 20, 20, 0xFF336699);
    // The turn is about (2, 2) within the source and runs counterclockwise on screen: the white
    // left column becomes the bottom row, y = 14, and the black column beside it lands on y = 13.
    // White comes out as 0xFD, as at angle 0.
    dst.BlitRotated(&src, 10, 10, Rect(0, 0, 4, 4), Rect(0, 0, 20, 20), Color::White, 0, M_PI / 2, 2, 2);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            uint32_t expected = 0xFF336699;
            if (x >= 10 && x <= 12 && y == 14) expected = 0xFFFDFDFD;
            if (x >= 10 && x <= 12 && y == 13) expected = 0xFF000000;
            EXPECT_EQ(At(dst, x, y), expected) << x << "," << y;
        }
}

// The source channel 0x40 at coverage 254 adds 64 * 254 >> 8 = 63, so 0x10 becomes 0x4F, and a
// tint alpha of 128 halves that to 31, giving 0x2F. The destination keeps alpha 0x80 both times.
// In mode 0 a tinted rotated blit draws nothing.
TEST(BlitRotated, AdditiveAndTintRules) {
    MemoryImage src(nullptr), dst(nullptr);
    Solid(src, 4, 4, 0xFF404040);
    Solid(dst, 4, 4, 0x80101010);
    dst.BlitF(&src, 0, 0, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), Color::White, 1);
    EXPECT_EQ(At(dst, 0, 0), 0x804F4F4Fu);
    Solid(dst, 4, 4, 0x80101010);
    dst.BlitF(&src, 0, 0, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), Color(255, 255, 255, 128), 1);
    EXPECT_EQ(At(dst, 0, 0), 0x802F2F2Fu);
    Solid(dst, 4, 4, 0x80101010);
    dst.BlitF(&src, 0, 0, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), Color(255, 255, 255, 128), 0);
    EXPECT_EQ(Changed(dst, 0x80101010), "....\n....\n....\n....\n");
}

TEST(BlitRotated, TranslucentEdgesBlendIntoDestinationAlpha) {
    MemoryImage src(nullptr), dst(nullptr);
    Solid(src, 4, 4, 0x80FFFFFF);
    Solid(dst, 4, 4, 0x00000000);
    dst.BlitF(&src, 0, 0, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), Color::White, 0);
    // coverage 127: k = 129, g = 256 - 256 * 129 / 256 = 127; sums 255 * 127 = 32385 -> 32256
    EXPECT_EQ(At(dst, 0, 0), Blend::Pack(126, 32256 / 127, 32256 / 127, 32256 / 127));
}

TEST(BlitRotated, NeverReadsOutsideTheSource) {
    // A white square in a red frame: a sample from outside the source rectangle brings red in,
    // which white over black never makes (every channel of a drawn pixel stays equal).
    MemoryImage src(nullptr), dst(nullptr);
    Words frame(12 * 12, 0xFFFF0000);
    for (int y = 4; y < 8; ++y)
        for (int x = 4; x < 8; ++x) frame[size_t(y * 12 + x)] = 0xFFFFFFFF;
    Fill(src, 12, 12, frame);
    // The destination's clip leaves a guard band of 4 pixels that nothing may touch.
    const Rect clip(4, 4, 32, 32);
    struct Case {
        float x, y;
        Rect source;
        int mode;
    };
    // The placements cover the middle of the clip, its edges and a spot outside it. The source
    // rectangles include ones a single column or row wide and a 2 x 2 one inside the white square,
    // where the nearest pixels outside the rectangle are white too.
    const Case cases[] = {
        {12, 12, Rect(4, 4, 4, 4), 0}, {-3, 20, Rect(4, 4, 4, 4), 1},  {30, 30, Rect(4, 4, 4, 4), 0},
        {8, 8, Rect(5, 5, 2, 2), 0},   {0, 0, Rect(4, 4, 4, 4), 1},    {16, 2, Rect(4, 4, 1, 4), 0},
        {10, 10, Rect(4, 4, 4, 1), 1}, {-30, 25, Rect(4, 4, 4, 4), 0}, {20, 20, Rect(4, 4, 4, 4), 1},
    };
    int drawn = 0;
    for (double angle : {0.0, 0.3, 1.0, 1.5707963, 2.5, -0.7}) {
        for (const Case& c : cases) {
            Solid(dst, 40, 40, 0xFF000000);
            dst.BlitRotated(&src, c.x, c.y, c.source, clip, Color::White, c.mode, angle, 2, 2);
            for (int y = 0; y < 40; ++y) {
                for (int x = 0; x < 40; ++x) {
                    const uint32_t p = At(dst, x, y);
                    const bool inClip = x >= 4 && x < 36 && y >= 4 && y < 36;
                    if (!inClip) {
                        ASSERT_EQ(p, 0xFF000000u)
                            << "band written at " << x << "," << y << " angle " << angle;
                        continue;
                    }
                    // Black background and any share of white have equal channels. A trace of red
                    // from the frame raises R alone.
                    ASSERT_TRUE(Blend::R(p) == Blend::G(p) && Blend::G(p) == Blend::B(p))
                        << std::hex << p << std::dec << " at " << x << "," << y << " angle " << angle
                        << " source " << c.source.mX << "," << c.source.mWidth;
                    if (p != 0xFF000000u) ++drawn;
                }
            }
        }
    }
    // Without this count the test would also pass if nothing were drawn.
    EXPECT_GT(drawn, 40);  // the blits did draw
}

namespace {

// Constructing one fills the span filler table. The tests that draw through the rasteriser hold it
// as a function static, so the table is ready before their first draw even when such a test is run
// alone. Each test has its own static, so the set-up may run more than once in a process.
struct FillerTable {
    FillerTable() { InitSpanFillerTable(); }
};

}  // namespace

TEST(BlitMatrix, TheIdentityCopiesThroughTheRasteriser) {
    static FillerTable table;
    MemoryImage src(nullptr), dst(nullptr);
    Words s;
    for (uint32_t i = 0; i < 16; ++i) s.push_back(0xFF000000 | (i * 0x111111));
    Fill(src, 4, 4, s);
    Solid(dst, 8, 8, 0xFF000000);
    const int version = dst.mPixelVersion;
    Matrix3x3 identity;
    // The position is the centre of the drawn rectangle: a 4 x 4 source at (3, 4) covers columns 1
    // to 4 and rows 2 to 5. Colours arrive exactly, without the loss of a unit seen in the other
    // paths.
    dst.BlitMatrix(&src, 3, 4, identity, Rect(0, 0, 8, 8), Color::White, 0, Rect(0, 0, 4, 4), false);
    EXPECT_GT(dst.mPixelVersion, version);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(At(dst, x + 1, y + 2), s[size_t(y * 4 + x)]) << x << "," << y;
    EXPECT_EQ(At(dst, 0, 0), 0xFF000000u);
}

TEST(BlitTriangles, TwoTrianglesCoverAQuadOnce) {
    static FillerTable table;
    MemoryImage src(nullptr), dst(nullptr);
    Solid(src, 2, 2, 0xFF00FF00);
    Solid(dst, 8, 8, 0xFF000000);
    // With the offset (2, 1) the corners lie at 1.5 and 5.5 across, 0.5 and 4.5 down. The whole
    // coordinates between them are columns 2 to 5 and rows 1 to 4, so no edge falls on a pixel
    // position.
    const float l = -0.5f, t = -0.5f, r = 3.5f, b = 3.5f;
    TriVertexTriangle tris[2] = {{{{l, t, 0, 0, 0}, {r, t, 1, 0, 0}, {l, b, 0, 1, 0}}},
                                 {{{r, t, 1, 0, 0}, {r, b, 1, 1, 0}, {l, b, 0, 1, 0}}}};
    dst.BlitTriangles(&src, tris, 2, Rect(0, 0, 8, 8), Color::White, 0, 2, 1, false);
    EXPECT_EQ(Changed(dst, 0xFF000000),
              "........\n"
              "..####..\n"
              "..####..\n"
              "..####..\n"
              "..####..\n"
              "........\n"
              "........\n"
              "........\n");
    MemoryImage notMemory(nullptr);
    Image plain;
    // The source here is an Image that is not a MemoryImage, and the call has to return without
    // drawing from it. Nothing is compared; coming back is the check.
    notMemory.BlitTriangles(&plain, tris, 2, Rect(0, 0, 8, 8), Color::White, 0, 0, 0, false);
}

namespace {

// Pixels with long clear and opaque runs as well as scattered partial ones.
Words Mixed(int w, int h, uint32_t seed) {
    // The sequence depends on the seed alone, so a failure can be repeated. Unsigned arithmetic
    // wraps, which the generator relies on.
    Words p;
    for (int i = 0; i < w * h; ++i) {
        seed = seed * 1103515245 + 12345;
        const uint32_t r = seed >> 8;
        const int x = i % w;
        // Columns go in bands of nine: 0 to 8 clear, 9 to 17 opaque, 18 to 26 with a mixed alpha,
        // and so on. The next line breaks the bands up with a scattered alpha. Clear pixels get a
        // colour too, so code that wrongly uses it is noticed.
        uint32_t a = (x / 9) % 3 == 0 ? 0 : (x / 9) % 3 == 1 ? 255 : r & 0xFF;
        if ((r >> 8) % 7 == 0) a = (r >> 12) & 0xFF;
        p.push_back((a << 24) | ((r * 2654435761u) & 0xFFFFFF));
    }
    return p;
}

// What the one-pixel-at-a-time forms make of source pixel `p` over destination pixel `e`.
uint32_t PerPixelForm(uint32_t p, uint32_t e, const Color& tint, int mode, bool translucent, bool opaqueDst) {
    // The reference for the fast rows. `translucent` speaks of the whole source, not of `p`,
    // because additive blits choose their form by the source. For normal blits the tint is asked
    // about first: a tinted pixel has one form whether or not the destination is opaque.
    const uint32_t a = p >> 24;
    const Blend::AdditiveTint at(tint);
    const bool tinted = tint != Color::White;
    if (mode == 1)
        return !tinted ? (translucent ? Blend::AddPixel<false, true>(p, e, at)
                                      : Blend::AddPixel<false, false>(p, e, at))
                       : (translucent ? Blend::AddPixel<true, true>(p, e, at)
                                      : Blend::AddPixel<true, false>(p, e, at));
    if (tinted)
        Blend::TintedOver(p, tint, e);
    else if (!opaqueDst)
        e = a ? Blend::OverWithAlpha(p, a, e) : e;
    else if (a == 255)
        e = p;
    else if (a)
        e = Blend::OverOpaque(p, a, e);
    return e;
}

// Draws `src` over `dst` (both w x h) with each vector width and checks every pixel.
void ExpectFastRowsMatch(const Words& src, const Words& dst, int w, int h, const Color& tint, int mode,
                         bool opaqueDst) {
    // The destructor switches wide vectors back on however the function is left. A failed ASSERT
    // returns at once, and without this the tests that follow would run with the narrow steps.
    struct WideAgain {
        ~WideAgain() { UseWideVectors(true); }
    } wideAgain;
    bool translucent = false;
    // Alpha 0 and 255 do not count, so a source of clear and opaque pixels alone takes the
    // additive form that ignores alpha.
    for (uint32_t p : src) translucent |= (p >> 24) != 0 && (p >> 24) != 255;
    for (bool wide : {true, false}) {
        MemoryImage s(nullptr), d(nullptr);
        Fill(s, w, h, src);
        Fill(d, w, h, dst);
        if (opaqueDst) d.SetAlphaFlags(false, false);
        // The width must be set before the blit it is meant for. Images are made anew for each
        // width, so the second pass does not draw over the result of the first.
        UseWideVectors(wide);
        d.Blit(&s, 0, 0, Rect(0, 0, w, h), tint, mode);
        for (size_t i = 0; i < src.size(); ++i)
            ASSERT_EQ(d.GetPixels()[i], PerPixelForm(src[i], dst[i], tint, mode, translucent, opaqueDst))
                << std::hex << "source " << src[i] << " destination " << dst[i] << std::dec << " mode "
                << mode << " tint " << tint.mRed << "," << tint.mGreen << "," << tint.mBlue << ","
                << tint.mAlpha << " opaque " << opaqueDst << " wide " << wide << " pixel " << i;
    }
}

}  // namespace

// With the kernels' eight-pixel steps and with only their four-pixel ones.
TEST(Blit, FastRowsMatchThePerPixelForms) {
    // 41 is five steps of eight and one more, so rows end with a pixel that fills neither an
    // eight-pixel nor a four-pixel step.
    const int w = 41, h = 5;
    const Color tints[] = {Color::White, Color(255, 128, 64, 255), Color(200, 100, 255, 77)};
    for (int mode : {0, 1})
        for (const Color& tint : tints)
            for (bool translucent : {true, false})
                for (bool opaqueDst : {true, false}) {
                    Words src = Mixed(w, h, 7);
                    if (!translucent)
                        for (auto& p : src) p = (p >> 24) < 128 ? p & 0xFFFFFF : p | 0xFF000000;
                    Words dstWords = Mixed(w, h, 99);
                    for (auto& p : dstWords) p |= opaqueDst ? 0xFF000000 : 0;
                    ExpectFastRowsMatch(src, dstWords, w, h, tint, mode, opaqueDst);
                }
}

// Every source alpha against channel values at the ends and the middle of their range, in groups
// that mix alphas, over opaque destinations: the forms' rounding and the weights 1 and 255.
TEST(Blit, FastRowsMatchThePerPixelFormsForEveryAlpha) {
    const uint32_t values[] = {0, 1, 2, 127, 128, 129, 253, 254, 255};
    // 4608 pixels, exactly 96 rows of 48, in 18 rounds of 256.
    const int n = 256 * 9 * 2, w = 48, h = n / w;
    Words src, dst;
    for (int i = 0; i < n; ++i) {
        const int round = i / 256;
        auto value = [&](int k) { return values[size_t(k % 9)]; };
        // 37 is odd, so its multiples pass through all 256 alphas once per round: 0, 37, 74, 111
        // and so on. Red stays fixed during a round and takes the nine values in turn, so each
        // alpha meets each red value twice.
        const uint32_t a = uint32_t(i * 37 % 256);  // neighbours differ: groups mix alphas
        src.push_back((a << 24) | (value(round) << 16) | (value(round + 3 + i) << 8) | value(i * 5 + round));
        dst.push_back(0xFF000000 | (value(i + 2 * round) << 16) | (value(i * 2 + 1) << 8) |
                      value(round * 7 + i));
    }
    // The tints reach the ends of the range as well: channel values 0 and 1, and alphas 1 and 254
    // beside full alpha.
    const Color tints[] = {
        Color::White,          Color(255, 128, 64, 255), Color(200, 100, 255, 77), Color(255, 255, 255, 254),
        Color(1, 0, 255, 255), Color(255, 255, 255, 1)};
    for (const Color& tint : tints)
        for (int mode : {0, 1}) ExpectFastRowsMatch(src, dst, w, h, tint, mode, true);
}

// Part of a source onto part of a wider destination: rows of every length up to two steps and a
// bit, so that every count of last pixels meets strides that differ between the two images.
TEST(Blit, FastRowsKeepToTheirRectangleForEveryRowLength) {
    const int sw = 23, sh = 6, dw = 37, dh = 9;
    const Words src = Mixed(sw, sh, 21);
    Words dst = Mixed(dw, dh, 8);
    for (auto& p : dst) p |= 0xFF000000;
    struct WideAgain {
        ~WideAgain() { UseWideVectors(true); }
    } wideAgain;
    for (bool wide : {true, false})
        for (int mode : {0, 1})
            for (int n = 1; n <= 17; ++n) {
                MemoryImage s(nullptr), d(nullptr);
                Fill(s, sw, sh, src);
                Fill(d, dw, dh, dst);
                d.SetAlphaFlags(false, false);
                UseWideVectors(wide);
                const int x = 5, y = 2, sx = 3, sy = 1, rows = 4;
                d.Blit(&s, x, y, Rect(sx, sy, n, rows), Color::White, mode);
                for (int j = 0; j < dh; ++j)
                    for (int i = 0; i < dw; ++i) {
                        const size_t at = size_t(j * dw + i);
                        const bool inside = i >= x && i < x + n && j >= y && j < y + rows;
                        // Maps a destination pixel back to its source pixel: (5, 2) takes (3, 1).
                        // Outside the rectangle the wanted value is the old destination pixel, so
                        // a step writing past the end of a row is caught.
                        const uint32_t p = inside ? src[size_t((j - y + sy) * sw + i - x + sx)] : 0;
                        const uint32_t want =
                            inside ? PerPixelForm(p, dst[at], Color::White, mode, true, true) : dst[at];
                        ASSERT_EQ(d.GetPixels()[at], want) << "length " << n << " mode " << mode << " wide "
                                                           << wide << " at " << i << "," << j;
                    }
            }
}

// A source whose every pixel was seen to be opaque is copied row by row; flags set by hand prove
// nothing, so such a source is still drawn pixel by pixel.
TEST(Blit, OnlyASourceSeenToBeOpaqueIsCopiedWhole) {
    // Seven pixels are fewer than one eight-pixel step; 300 make a long row.
    for (int w : {7, 300}) {
        Words src = Mixed(w, 3, 5), dst = Mixed(w, 3, 11);
        for (auto& p : dst) p |= 0xFF000000;
        Words opaque = src;
        for (auto& p : opaque) p |= 0xFF000000;
        MemoryImage s(nullptr), d(nullptr);
        Fill(s, w, 3, opaque);
        Fill(d, w, 3, dst);
        d.SetAlphaFlags(false, false);
        d.Blit(&s, 0, 0, Rect(0, 0, w, 3), Color::White, 0);
        EXPECT_EQ(PixelsOf(d), opaque) << "width " << w;

        MemoryImage declared(nullptr);
        Fill(declared, w, 3, src);
        // These pixels still hold clear and translucent alphas, whatever the flags say, so the
        // result must be the blend and not a copy.
        declared.SetAlphaFlags(false, false);
        // The destination holds the first blit's result, so it is filled and declared opaque again
        // before the second.
        Fill(d, w, 3, dst);
        d.SetAlphaFlags(false, false);
        d.Blit(&declared, 0, 0, Rect(0, 0, w, 3), Color::White, 0);
        for (size_t i = 0; i < src.size(); ++i)
            ASSERT_EQ(d.GetPixels()[i], PerPixelForm(src[i], dst[i], Color::White, 0, true, true))
                << "width " << w << " pixel " << i;
    }
}

TEST(Blit, AdditiveAmountsFollowChangesToTheSource) {
    MemoryImage src(nullptr), dst(nullptr);
    Fill(src, 5, 1, Words(5, 0x80FF0000));
    Solid(dst, 5, 1, 0xFF000000);
    // The first blit adds 255 * 128 >> 8 = 127 of red. It gives the source a chance to keep its
    // amounts; if they outlived the FillRect below, the second blit would add red from the old
    // pixels.
    dst.Blit(&src, 0, 0, Rect(0, 0, 5, 1), Color::White, 1);
    EXPECT_EQ(At(dst, 4, 0), 0xFF7F0000u);
    src.FillRect(Rect(0, 0, 5, 1), Color(0, 0, 255, 128), 0);  // now 0x80(blended) blue
    Solid(dst, 5, 1, 0xFF000000);
    dst.Blit(&src, 0, 0, Rect(0, 0, 5, 1), Color::White, 1);
    const uint32_t p = src.GetPixels()[4];
    const uint32_t expected = Blend::AddPixel<false, true>(p, 0xFF000000, Blend::AdditiveTint(Color::White));
    EXPECT_EQ(At(dst, 4, 0), expected);
    // The destination's blue starts at 0, so the sum is the added amount itself: the channel times
    // the alpha, divided by 256.
    EXPECT_EQ(Blend::B(At(dst, 4, 0)), Blend::B(p) * (p >> 24) >> 8);
}

// A destination with clear pixels but no translucent ones is not opaque: a translucent source
// over a clear pixel keeps its own alpha instead of being blended onto black.
TEST(Blit, AClearPixelOfTheDestinationTakesTheSourcesAlpha) {
    MemoryImage src(nullptr), dst(nullptr);
    // The second pixel is opaque and the first clear, so neither is translucent. Treated as
    // opaque, the destination would give 0xFF7F4020, the half-bright result over black from the
    // form test.
    Fill(dst, 2, 1, {0x00000000, 0xFF000000});
    Solid(src, 1, 1, 0x80FF8040);
    dst.Blit(&src, 0, 0, Rect(0, 0, 1, 1), Color::White, 0);
    EXPECT_EQ(At(dst, 0, 0), 0x80FE7F3Fu);
}

// An image drawn into since it was last looked at may have gained translucent pixels: the
// rasteriser blends them rather than trusting the old opaque flags.
TEST(BlitMatrix, ASourceDrawnIntoSinceItsLastAnalysisBlends) {
    static FillerTable table;
    MemoryImage src(nullptr), dst(nullptr);
    Solid(src, 2, 2, 0xFFFFFFFF);
    ASSERT_FALSE(src.mHasTranslucent);
    // Clearing first is needed: half-alpha red over the opaque white would leave the pixels
    // opaque, and there would be nothing translucent to blend.
    src.ClearRect(Rect(0, 0, 2, 2));
    src.FillRect(Rect(0, 0, 2, 2), Color(255, 0, 0, 128), 0);
    Solid(dst, 4, 4, 0xFF0000FF);
    Matrix3x3 identity;
    dst.BlitMatrix(&src, 2, 2, identity, Rect(0, 0, 4, 4), Color::White, 0, Rect(0, 0, 2, 2), false);
    EXPECT_EQ(At(dst, 1, 1), 0xFF7F007Fu);  // half red over blue
}

// At a whole-pixel position one source pixel covers (w * alpha) >> 16 of 256 with w = 0xFFFE:
// from 251 up the destination is replaced, below it shows through.
TEST(BlitRotated, CoverageFrom251ReplacesTheDestination) {
    struct Case {
        uint32_t alpha;
        uint32_t overBlack, overWhite;
    } cases[] = {
        {252, 0xFF7D7D7D, 0xFF7D7D7D},  // coverage 251: 0x80 * 251 with its low byte cleared
        {251, 0xFF7D7D7D, 0xFF828282},  // coverage 250: 6 / 256 of white shows through
        {255, 0xFF7F7F7F, 0xFF7F7F7F},  // coverage 254
    };
    for (auto& c : cases) {
        MemoryImage src(nullptr), black(nullptr), white(nullptr);
        Solid(src, 4, 4, (c.alpha << 24) | 0x808080);
        // Two backgrounds show whether the destination takes part. Equal results over black and
        // white mean it was replaced; at alpha 251 they differ, since over white 128 * 250 + 255 *
        // 6 = 33530, and 33530 >> 8 = 130 = 0x82.
        Solid(black, 4, 4, 0xFF000000);
        Solid(white, 4, 4, 0xFFFFFFFF);
        black.BlitF(&src, 1, 1, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), Color::White, 0);
        white.BlitF(&src, 1, 1, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), Color::White, 0);
        EXPECT_EQ(At(black, 1, 1), c.overBlack) << c.alpha;
        EXPECT_EQ(At(white, 1, 1), c.overWhite) << c.alpha;
    }
}

TEST(BlitRotated, TintedAdditiveScalesEachChannelByItsOwnTint) {
    MemoryImage src(nullptr), dst(nullptr);
    Solid(src, 4, 4, 0xFFFFFFFF);
    Solid(dst, 4, 4, 0xFF102030);
    dst.BlitF(&src, 1, 1, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), Color(200, 100, 50, 255), 1);
    // Sums 255 * 254 = 64770: red 0x10 + (253 * 200 >> 8), green 0x20 + (64770 * 100 >> 16), blue
    // 0x30 + (64770 * 50 >> 16).
    EXPECT_EQ(At(dst, 1, 1), 0xFFD58261u);
}

// A line starting part way into a pixel across its minor axis steps to the next row sooner.
TEST(DrawLine, AFractionalStartAcrossTheLineMovesItsSteps) {
    MemoryImage img(nullptr);
    Solid(img, 8, 4, 0);
    img.DrawLine(0, 0.75, 7, 2.75, Color(255, 255, 255), 0);
    EXPECT_EQ(Changed(img, 0),
              "##......\n"
              "..###...\n"
              ".....###\n"
              "........\n");
}

// Half way between an opaque black and a half-clear white pixel: the sample weights of the two
// neighbours decide the coverage and the colour, to the last unit.
TEST(BlitRotated, HalfPixelPositionsWeighBothNeighbours) {
    MemoryImage src(nullptr), dst(nullptr);
    Words columns;
    // The width is even, so i % 2 is the column's parity in every row: even columns are opaque
    // black, odd ones half-clear white.
    for (int i = 0; i < 16; ++i) columns.push_back(i % 2 ? 0x80FFFFFF : 0xFF000000);
    Fill(src, 4, 4, columns);
    Solid(dst, 6, 4, 0xFF336699);
    dst.BlitF(&src, 1.5f, 1, Rect(0, 0, 4, 4), Rect(0, 0, 6, 4), Color::White, 0);
    const uint32_t d = 0xFF336699;
    // Six words from index 6 are row 1. Column 2 lies between a black pixel on its left and a
    // white one on its right, column 3 the other way round, and the red of the two differs by one
    // unit.
    EXPECT_EQ(Words(dst.GetPixels() + 6, dst.GetPixels() + 12), (Words{d, d, 0xFF4B5865, 0xFF4A5865, d, d}));
}

namespace {

struct AdditivePlacement {
    int x, y;
    Rect from;
};

// An untinted additive blit of `src` onto `dst` (opaque), pixel for pixel against the one-pixel
// form, with the eight-pixel rows and without them; with `refill`, the source's clear ends are
// filled in after the first blit, which the kept amounts must follow.
void ExpectAdditiveBlits(const Words& src, int sw, int sh, const Words& dst, int dw, int dh,
                         const std::vector<AdditivePlacement>& placements, bool refill) {
    // Brings wide vectors back on every way out, a failed ASSERT included.
    struct WideAgain {
        ~WideAgain() { UseWideVectors(true); }
    } wideAgain;
    for (bool wide : {true, false})
        for (const AdditivePlacement& at : placements) {
            MemoryImage s(nullptr), d(nullptr);
            Fill(s, sw, sh, src);
            Fill(d, dw, dh, dst);
            d.SetAlphaFlags(false, false);
            UseWideVectors(wide);
            d.Blit(&s, at.x, at.y, at.from, Color::White, 1);
            Words now = src;
            if (refill) {
                // A translucent fill over the whole source gives the clear ends an alpha above 0,
                // so they now have something to add. The expected pixels are read back from the
                // image, and the destination is restored so that the second blit is judged alone.
                s.FillRect(Rect(0, 0, sw, sh), Color(40, 90, 200, 100), 0);
                now = PixelsOf(s);
                Fill(d, dw, dh, dst);
                d.SetAlphaFlags(false, false);
                d.Blit(&s, at.x, at.y, at.from, Color::White, 1);
            }
            for (int j = 0; j < dh; ++j)
                for (int i = 0; i < dw; ++i) {
                    // From destination to source coordinates. Only `from` is tested, not the
                    // source's size, so a placement's rectangle must lie inside the source or
                    // `now` is read out of range.
                    const int u = i - at.x + at.from.mX, v = j - at.y + at.from.mY;
                    const bool inside = u >= at.from.mX && u < at.from.mX + at.from.mWidth &&
                                        v >= at.from.mY && v < at.from.mY + at.from.mHeight;
                    const size_t k = size_t(j * dw + i);
                    const uint32_t want =
                        inside ? PerPixelForm(now[size_t(v * sw + u)], dst[k], Color::White, 1, true, true)
                               : dst[k];
                    ASSERT_EQ(d.GetPixels()[k], want)
                        << "placement " << at.x << "," << at.y << " wide " << wide << " refilled " << refill
                        << " at " << i << "," << j;
                }
        }
}

// Translucent pixels (never clear) with the alphas of Mixed's colours.
Words TranslucentMixed(int w, int h, uint32_t seed) {
    Words p = Mixed(w, h, seed);
    // Keeps the colours and replaces the alpha by one computed from the position. The remainder by
    // 254 plus 1 stays within 1 to 254, so no pixel is clear or opaque until a test clears it.
    for (int i = 0; i < w * h; ++i)
        p[size_t(i)] = (p[size_t(i)] & 0xFFFFFF) | (uint32_t(1 + (i % w * 7 + i / w * 13) % 254) << 24);
    return p;
}

Words OpaqueMixed(int w, int h, uint32_t seed) {
    Words p = Mixed(w, h, seed);
    for (auto& q : p) q |= 0xFF000000;
    return p;
}

}  // namespace

// Additive rows pass over the clear ends of each source row: ends of every length (a whole clear
// row, a clear middle), sources cut on each side and placements cut by the destination, each
// pixel against the one-pixel form; then the ends filled in, which the next blit must add.
TEST(Blit, AdditiveRowsAddWhatLiesBetweenClearEnds) {
    const int sw = 29, sh = 12, dw = 40, dh = 20;
    Words src = TranslucentMixed(sw, sh, 3);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            // Both ends vary with the row: row 4 is clear in columns 0 to 7 and from 17 on,
            // leaving nine columns, while row 0 has no clear end. Row 5 is clear throughout, and
            // row 7 has clear columns 10 to 19 in its middle. Colour bits stay in the cleared
            // pixels.
            const bool clearEnd =
                x < y * 2 % 11 || x >= sw - (y * 3) % 13 || y == 5 || (y == 7 && x > 9 && x < 20);
            if (clearEnd) src[size_t(y * sw + x)] &= 0xFFFFFF;
        }
    const std::vector<AdditivePlacement> placements = {
        {3, 2, Rect(0, 0, sw, sh)}, {-6, -4, Rect(0, 0, sw, sh)}, {dw - 11, dh - 5, Rect(0, 0, sw, sh)},
        {4, 1, Rect(5, 2, 17, 9)},  {1, 3, Rect(20, 0, 9, sh)},   {2, 2, Rect(0, 6, 3, 6)}};
    for (bool refill : {false, true})
        ExpectAdditiveBlits(src, sw, sh, OpaqueMixed(dw, dh, 4), dw, dh, placements, refill);
}

// Spans of every length from none to wider than five eight-pixel steps, starting at every offset
// within a step: whole rows taken as stored and rows cut on either side.
TEST(Blit, AdditiveSpansOfEveryLength) {
    const int sw = 48, sh = 49, dw = 64, dh = 56;
    Words src = TranslucentMixed(sw, sh, 7);
    for (int y = 0; y < sh; ++y) {
        // Row y holds y pixels starting at column y % 9, cut at the source's width: row 0 has
        // none, and row 17 runs from column 8 to 24, two steps of eight and one pixel.
        const int first = y % 9, end = std::min(first + y, sw);
        for (int x = 0; x < sw; ++x)
            if (x < first || x >= end) src[size_t(y * sw + x)] &= 0xFFFFFF;
    }
    const std::vector<AdditivePlacement> placements = {{5, 3, Rect(0, 0, sw, sh)},
                                                       {-3, 4, Rect(0, 0, sw, sh)},
                                                       {dw - 40, 2, Rect(0, 0, sw, sh)},
                                                       {7, 1, Rect(6, 0, 37, sh)}};
    ExpectAdditiveBlits(src, sw, sh, OpaqueMixed(dw, dh, 5), dw, dh, placements, false);
}

// The rotated draw's eight-step rows against its per-pixel form, pixel for pixel: angles that
// step each way (and none), a source cut on its sides, placements cut by the clip and the image,
// onto opaque, translucent and clear destinations.
TEST(BlitRotated, EightStepRowsDrawWhatThePerPixelFormDraws) {
    const int sw = 37, sh = 29, dw = 64, dh = 56;
    Words src = Mixed(sw, sh, 17);
    // Opaque pixels at a regular distance make the coverage reach the range where the destination
    // is replaced, mixed in with pixels that blend.
    for (size_t i = 0; i < src.size(); i += 5) src[i] |= 0xFF000000;  // coverage from 251 as well
    const double angles[] = {0.0, 0.5, -1.2, 2.9, M_PI / 2, 0.0001};
    struct Placement {
        float x, y;
        Rect from, clip;
    } placements[] = {{12.25f, 9.5f, Rect(0, 0, sw, sh), Rect(0, 0, dw, dh)},
                      {-9.75f, -6.0f, Rect(0, 0, sw, sh), Rect(0, 0, dw, dh)},
                      {40.5f, 35.125f, Rect(0, 0, sw, sh), Rect(0, 0, dw, dh)},
                      {10.0f, 12.0f, Rect(4, 3, 25, 20), Rect(13, 11, 30, 29)},
                      {8.4f, 4.7f, Rect(-3, -2, sw + 5, sh + 4), Rect(0, 0, dw, dh)}};
    struct WideAgain {
        ~WideAgain() { UseWideVectors(true); }
    } wideAgain;
    for (int dest = 0; dest < 3; ++dest) {
        Words dst = Mixed(dw, dh, 23);
        // Kind 0 is opaque, kind 1 keeps its mixed alphas, and kind 2 is clear with colours left
        // underneath.
        for (auto& p : dst) p = dest == 0 ? p | 0xFF000000 : dest == 1 ? p : p & 0xFFFFFF;
        for (double angle : angles)
            for (const Placement& at : placements) {
                Words drawn[2];
                for (bool wide : {true, false}) {
                    MemoryImage s(nullptr), d(nullptr);
                    Fill(s, sw, sh, src);
                    Fill(d, dw, dh, dst);
                    UseWideVectors(wide);
                    d.BlitRotated(&s, at.x, at.y, at.from, at.clip, Color::White, 0, angle, 18.5f, 14.0f);
                    // The bool serves as index: drawn[1] is the wide result, drawn[0] the narrow
                    // one.
                    drawn[wide] = PixelsOf(d);
                }
                // Two blits that both drew nothing would agree, so a changed destination is asked
                // for first.
                EXPECT_NE(drawn[1], dst) << "nothing drawn at angle " << angle;
                for (size_t i = 0; i < drawn[0].size(); ++i)
                    ASSERT_EQ(drawn[1][i], drawn[0][i])
                        << std::hex << "pixel " << std::dec << i % dw << "," << i / dw << " angle " << angle
                        << " placement " << at.x << "," << at.y << " destination kind " << dest;
            }
    }
}
