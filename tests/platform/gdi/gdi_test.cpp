/*
 * Exercises the font and text drawing layer by drawing into small in-memory canvases and examining
 * the pixels that come out. Fonts are built from a face name, a height and style flags; metrics
 * and widths are checked as numbers, while drawing is checked by comparing canvases or counting
 * solid, blended and untouched pixels. The tests share no mutable state, so each makes its own
 * fonts and buffers. Several expected numbers depend on DejaVu being the face that is found.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"

namespace platform {
namespace {

// A negative height asks for a character (em) height and a positive one for the whole cell, so -13
// and 15 give the same cell in DejaVu Sans. The result can be tested for null before use.
std::unique_ptr<SystemFont> Make(const std::string& face, int height, bool bold = false, bool italic = false,
                                 bool underline = false) {
    LogFont log;
    log.faceName = face;
    log.height = height;
    log.weight = bold ? FW_BOLD : FW_NORMAL;
    log.italic = italic;
    log.underline = underline;
    return SystemFont::Create(log);
}

struct Canvas32 {
    Canvas32(int w, int h, uint32_t fill, PixelLayout layout = PixelLayout::XRGB8888)
        : pixels(size_t(w) * h, fill) {
        // The buffer points into the vector, so the vector must not be resized, and a copied
        // canvas would still draw into the pixels of its source. The second field is the row
        // length in bytes, four for each pixel.
        buffer = PixelBuffer{pixels.data(), w * 4, w, h, layout};
    }
    // Rows follow each other without padding: (1, 2) on a canvas 40 wide is element 2 * 40 + 1 =
    // 81. Coordinates are not checked.
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(buffer.width) + size_t(x)]; }
    std::vector<uint32_t> pixels;
    PixelBuffer buffer;
};

// Far larger than any canvas here, so only the buffer's own edges limit the drawing.
const ClipBox kAll{0, 0, 1 << 20, 1 << 20};

TEST(GdiTest, MulDivRoundsToNearest) {
    struct Case {
        int a, b, c, expected;
    } cases[] = {{10, 96, 72, 13}, {8, 96, 72, 11}, {9, 96, 72, 12},         {3, 1, 2, 2},
                 {-3, 1, 2, -2},   {7, 1, 0, -1},   {1 << 30, 4, 8, 1 << 29}};
    // 10 * 96 / 72 is 13.33 and gives 13, while 8 * 96 / 72 is 10.67 and gives 11. Halves go away
    // from zero (1.5 to 2, -1.5 to -2), and a zero divisor gives -1. In the last case the product
    // is 2^32, so it needs more than 32 bits before the division brings it back to 2^29.
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(GdiTest, FacesMapToDejaVuByNameAndStyle) {
    struct Case {
        const char* face;
        bool bold;
        const char* file;
    } cases[] = {{"SansSerif", false, "DejaVuSans.ttf"},
                 {"Tahoma", true, "DejaVuSans-Bold.ttf"},
                 {"Arial", false, "DejaVuSans.ttf"},
                 {"Courier New", false, "DejaVuSansMono.ttf"}};
    for (const Case& c : cases) {
        auto font = Make(c.face, -13, c.bold);
        ASSERT_TRUE(font) << c.face;
        const std::string& path = font->FacePath();
        EXPECT_EQ(path.substr(path.rfind('/') + 1), c.file) << c.face;
    }
}

TEST(GdiTest, CharacterHeightGivesTheCellMetrics) {
    auto font = Make("SansSerif", -13);
    ASSERT_TRUE(font);
    // DejaVu Sans: 2048 units per em, Windows ascent 1901 and descent 483.
    EXPECT_EQ(font->Metrics().ascent, 12);
    // At 13 pixels per em the ascent is 1901 * 13 / 2048 = 12.07 and the descent 483 * 13 / 2048 =
    // 3.07, which round to 12 and 3 and add up to the cell of 15.
    EXPECT_EQ(font->Metrics().descent, 3);
    EXPECT_EQ(font->Metrics().height, 15);
    // A positive height asks for the cell: 15 pixels again.
    auto byCell = Make("SansSerif", 15);
    EXPECT_EQ(byCell->Metrics().height, 15);
}

TEST(GdiTest, WidthsAddUpAndLinesTakeTheWidest) {
    auto font = Make("SansSerif", -13);
    const int a = font->TextWidth("a"), w = font->TextWidth("W");
    EXPECT_GT(a, 0);
    EXPECT_EQ(font->TextWidth(""), 0);
    EXPECT_EQ(font->TextWidth("aW"), a + w);
    // The width is that of the widest line, not the sum of both; this holds because three a's are
    // wider than one W.
    EXPECT_EQ(font->TextWidth("aaa\nW"), 3 * a);
    EXPECT_GT(Make("SansSerif", -26)->TextWidth("aW"), a + w);
    auto mono = Make("Courier New", -13);
    EXPECT_EQ(mono->TextWidth("i"), mono->TextWidth("W"));
}

TEST(GdiTest, Cp1251BytesReachTheirUnicodeGlyphs) {
    auto font = Make("SansSerif", -20);
    // 0xC0 is CYRILLIC CAPITAL A, drawn exactly like the Latin one; 0xE6 (zhe) has no Latin twin.
    Canvas32 latin(30, 30, 0), cyrillic(30, 30, 0), zhe(30, 30, 0);
    // Position, colour and canvas size are the same for all three, so whole canvases can be
    // compared pixel by pixel.
    font->DrawText(latin.buffer, 2, 2, "A", 0xFFFFFF, kAll);
    font->DrawText(cyrillic.buffer, 2, 2, "\xC0", 0xFFFFFF, kAll);
    font->DrawText(zhe.buffer, 2, 2, "\xE6", 0xFFFFFF, kAll);
    EXPECT_EQ(latin.pixels, cyrillic.pixels);
    EXPECT_NE(latin.pixels, zhe.pixels);
    EXPECT_GT(font->TextWidth("\xE6"), 0);
}

TEST(GdiTest, TextIsTransparentAntialiasedAndClipped) {
    auto font = Make("SansSerif", -20);
    Canvas32 full(40, 30, 0xFF102030);
    font->DrawText(full.buffer, 3, 2, "Mg", 0x00FF00, kAll);
    int solid = 0, partial = 0, untouched = 0;
    for (uint32_t p : full.pixels) {
        if (p == 0xFF00FF00u)
            ++solid;
        else if (p == 0xFF102030u)
            ++untouched;
        else
            ++partial;
    }
    // The canvas has 1200 pixels, so more than half must keep the background: the text paints no
    // box behind its glyphs.
    EXPECT_GT(solid, 10);
    EXPECT_GT(partial, 10);  // antialiased edges
    EXPECT_GT(untouched, 600);
    for (uint32_t p : full.pixels) EXPECT_EQ(p >> 24, 0xFFu);  // the top byte is kept

    const ClipBox clip{10, 5, 20, 15};
    Canvas32 clipped(40, 30, 0xFF102030);
    font->DrawText(clipped.buffer, 3, 2, "Mg", 0x00FF00, clip);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // The right and bottom edges are exclusive: the clip covers columns 10 to 19 and rows
            // 5 to 14. Inside it the pixels must equal the unclipped drawing, so clipping may not
            // shift or reblend the glyphs.
            const bool inside = x >= 10 && x < 20 && y >= 5 && y < 15;
            EXPECT_EQ(clipped.At(x, y), inside ? full.At(x, y) : 0xFF102030u) << x << "," << y;
        }

    // Far outside the buffer or with an empty clip nothing is touched.
    Canvas32 spared(10, 10, 7);
    font->DrawText(spared.buffer, -500, 400, "Mg", 0xFFFFFF, kAll);
    // Left equals right, so this clip has no columns although it spans four rows.
    font->DrawText(spared.buffer, 0, 0, "Mg", 0xFFFFFF, ClipBox{5, 5, 5, 9});
    for (uint32_t p : spared.pixels) EXPECT_EQ(p, 7u);
}

TEST(GdiTest, StraightAlphaDestinationsGetOpaqueText) {
    auto font = Make("SansSerif", -20);
    Canvas32 clear(40, 30, 0, PixelLayout::ARGB8888);
    font->DrawText(clear.buffer, 3, 2, "M", 0x123456, kAll);
    bool sawSolid = false;
    for (uint32_t p : clear.pixels) {
        if (p == 0) continue;
        // A pixel half covered would read about 0x80123456: blending the colour with the empty
        // background instead would darken it.
        EXPECT_EQ(p & 0xFFFFFF, 0x123456u);  // colour stays, coverage goes into alpha
        sawSolid |= p == 0xFF123456u;
    }
    EXPECT_TRUE(sawSolid);
}

TEST(GdiTest, SixteenBitLayouts) {
    auto font = Make("SansSerif", -20);
    for (PixelLayout layout : {PixelLayout::RGB565, PixelLayout::XRGB1555}) {
        // In 1555 the starting value sets only the spare top bit, which the drawing has to keep;
        // in 565 the same bit belongs to red.
        std::vector<uint16_t> pixels(40 * 30, 0x8000);
        PixelBuffer buffer{pixels.data(), 80, 40, 30, layout};
        font->DrawText(buffer, 3, 2, "M", 0xFFFFFF, kAll);
        // White in 1555 is 0x7FFF, and with the kept 0x8000 it becomes 0xFFFF, the same value as
        // white in 565.
        const uint16_t white = 0xFFFF;  // 1555 keeps its top bit set here
        int solid = 0;
        for (uint16_t p : pixels) {
            solid += p == white;
            if (layout == PixelLayout::XRGB1555) {
                EXPECT_TRUE(p & 0x8000);
            }
        }
        EXPECT_GT(solid, 10);
    }
}

TEST(GdiTest, UnderlineRunsUnderTheWholeText) {
    auto plain = Make("SansSerif", -13);
    auto underlined = Make("SansSerif", -13, false, false, true);
    Canvas32 a(60, 20, 0), b(60, 20, 0);
    plain->DrawText(a.buffer, 0, 0, "a a", 0xFFFFFF, kAll);
    underlined->DrawText(b.buffer, 0, 0, "a a", 0xFFFFFF, kAll);
    const int width = plain->TextWidth("a a");
    int lineRow = -1;
    // The text starts at row 0 with an ascent of 12, so the search begins just below the baseline.
    // A row counts when both ends of the underlined text are white and the plain text is blank in
    // the middle; if none does, lineRow stays -1 and the assertion stops the test.
    for (int y = 12; y < 20 && lineRow < 0; ++y)
        if (b.At(0, y) == 0x00FFFFFFu && b.At(width - 1, y) == 0x00FFFFFFu && a.At(width / 2, y) == 0)
            lineRow = y;
    ASSERT_GE(lineRow, 12);  // below the baseline
    // The line must also cross the gap left by the space, and it ends exactly at the text width.
    for (int x = 0; x < width; ++x) EXPECT_EQ(b.At(x, lineRow), 0x00FFFFFFu) << x;
    EXPECT_EQ(b.At(width, lineRow), 0u);
}

TEST(GdiTest, SyntheticStylesStillDraw) {
    // The core DejaVu set has no italic face: slanting is synthesised.
    auto italic = Make("SansSerif", -20, false, true);
    auto upright = Make("SansSerif", -20);
    Canvas32 a(40, 30, 0), b(40, 30, 0);
    upright->DrawText(a.buffer, 3, 2, "l", 0xFFFFFF, kAll);
    italic->DrawText(b.buffer, 3, 2, "l", 0xFFFFFF, kAll);
    // This shows only that the italic flag changes the image; it fixes neither the angle nor the
    // direction.
    EXPECT_NE(a.pixels, b.pixels);
}

}  // namespace
}  // namespace platform
