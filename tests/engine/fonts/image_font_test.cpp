/*
 * Tests fonts made of image layers: which layers take part, how wide text is, and which blits a
 * text turns into. Most tests append a few commands to a common description with one layer, Main,
 * over a small white sheet, then change point size or tags and look again. Drawing is checked in
 * two ways: by pixels, against the same glyph drawn directly through Graphics, and by a recording
 * image that lists each blit with its position and colour. Clones are drawn after the first font
 * is gone, to show that they stand on their own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/fonts/ImageFont.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "../graphics/test_helpers.h"
#include "font_test_util.h"
#include "support/test_env.h"

namespace Plinth {
namespace {

// A 16 x 4 sheet: glyph 'a' is four opaque white columns at 0, 'b' four at 4, 'V' and 'A' at 8 and 12.
std::string MakeSheet(const std::string& dir) {
    return fonttest::WritePng(dir, "sheet.png", 16, 4, std::vector<uint32_t>(64, 0xFFFFFFFF));
}

std::unique_ptr<ImageFont> FontFrom(const std::string& body, std::string dir = "") {
    if (dir.empty()) dir = kandrel::test::MakeTempDir("ifont");
    // The sheet has to exist before the font is built, because the description loads it by name
    // from its own folder.
    MakeSheet(dir);
    // The advances of 'V' (6) and 'A' (5) differ from their 4-pixel cells, so a test can tell an
    // advance from a picture width. The body comes after these lines and can replace what they set
    // for Main.
    const std::string header =
        "SetDefaultPointSize 16;\n"
        "CreateLayer Main;\n"
        "LayerSetImage Main 'sheet.png';\n"
        "LayerSetImageMap Main ('a' 'b' 'V' 'A') ((0 0 4 4) (4 0 4 4) (8 0 4 4) (12 0 4 4));\n"
        "LayerSetCharWidths Main ('a' 'b' 'V' 'A') (4 4 6 5);\n"
        "LayerSetAscent Main 4;\n";
    auto font = std::make_unique<ImageFont>(nullptr, fonttest::WriteFile(dir, "f.txt", header + body));
    // EXPECT rather than ASSERT, since ASSERT returns without a value and can't be used in a
    // function that returns one.
    EXPECT_TRUE(font->IsLoaded()) << font->GetFontData()->mErrorText;
    return font;
}

// What an opaque white glyph pixel becomes when drawn with this colour onto this background.
uint32_t TintedWhite(const Color& tint, const Color& background) {
    // Expected pixels come from drawing a single white pixel with the same tint, so the tests
    // don't fix the exact rounding of the blending.
    MemoryImage white, dest;
    white.Allocate(1, 1);
    white.FillRect(Rect(0, 0, 1, 1), Color(255, 255, 255), DRAWMODE_NORMAL);
    dest.Allocate(1, 1);
    dest.FillRect(Rect(0, 0, 1, 1), background, DRAWMODE_NORMAL);
    Graphics g(&dest);
    g.SetTintImages(true);
    g.SetColor(tint);
    g.DrawImageAt(&white, 0, 0);
    return dest.GetPixels()[0];
}

// Text in white on an 8 x 8 transparent image.
std::vector<uint32_t> DrawWhite(Font* font, const std::string& text, int x, int y) {
    MemoryImage dest;
    dest.Allocate(8, 8);
    Graphics g(&dest);
    g.SetFont(font);
    g.SetColor(Color(255, 255, 255));
    // The y given here is the baseline, not the top of the text. The pixels are returned as a copy
    // in rows of 8, so pixel (x, y) is at y * 8 + x.
    g.DrawText(text, x, y);
    return std::vector<uint32_t>(dest.GetPixels(), dest.GetPixels() + 64);
}

std::vector<std::string> ActiveNames(ImageFont& font) {
    // The active layers depend on point size and tags, so they are brought up to date before they
    // are read.
    font.EnsureLayersReady();
    std::vector<std::string> names;
    // An active layer refers to its definition by address, which is looked up in the name table.
    // The result follows the order of the active layers, with names in upper case.
    for (const auto& active : font.ActiveLayers())
        for (const auto& [name, layer] : font.GetFontData()->mLayerNames)
            if (layer == active->mLayer) names.push_back(name);
    return names;
}

TEST(ImageFontTest, LayersTakePartByPointRangeAndTags) {
    auto font = FontFrom(
        "CreateLayer Big; LayerPointRange Big 10 -1;\n"
        "CreateLayer Small; LayerPointRange Small 0 9;\n"
        "CreateLayer Bold; LayerRequireTags Bold ('bold');\n"
        "CreateLayer Plain; LayerExcludeTags Plain ('BOLD' 'italic');\n");
    EXPECT_EQ(font->GetPointSize(), 16);
    // At the default size of 16 the -1 in Big's range means no upper end. Main has neither range
    // nor tags and takes part throughout. The steps to 10 and 9 below show that both ends of a
    // range are included.
    EXPECT_EQ(ActiveNames(*font), (std::vector<std::string>{"MAIN", "BIG", "PLAIN"}));
    font->SetPointSize(10);
    EXPECT_EQ(ActiveNames(*font), (std::vector<std::string>{"MAIN", "BIG", "PLAIN"}));
    font->SetPointSize(9);
    EXPECT_EQ(ActiveNames(*font), (std::vector<std::string>{"MAIN", "SMALL", "PLAIN"}));
    // AddTag and RemoveTag tell whether the set of tags changed, and case is ignored. With the tag
    // present, Bold comes in and Plain, which excludes it, goes out.
    EXPECT_TRUE(font->AddTag("Bold"));
    EXPECT_TRUE(font->HasTag("bold"));
    EXPECT_FALSE(font->AddTag("BOLD"));
    EXPECT_EQ(ActiveNames(*font), (std::vector<std::string>{"MAIN", "SMALL", "BOLD"}));
    EXPECT_TRUE(font->RemoveTag("bOLD"));
    EXPECT_FALSE(font->RemoveTag("bold"));
    EXPECT_EQ(ActiveNames(*font), (std::vector<std::string>{"MAIN", "SMALL", "PLAIN"}));
}

TEST(ImageFontTest, WidthsUseKerningSpacingAndTheCharacterMap) {
    auto font = FontFrom(
        "LayerSetKerningPairs Main ('AV') (-3);\n"
        "LayerSetSpacing Main 1;\n"
        "SetCharMap ('v') ('V');\n");
    EXPECT_EQ(font->GlyphWidth('V'), 6);
    // The second argument is the character before. The pair AV adds its kerning of -3 and the
    // spacing of 1, so V takes 6 - 2 = 4. The next line gets the same through the map from 'v' to
    // 'V', and VA has no pair, so only the spacing is added.
    EXPECT_EQ(font->GlyphWidthAfter('V', 'A'), 6 - 2);
    EXPECT_EQ(font->GlyphWidthAfter('v', 'A'), 6 - 2);
    EXPECT_EQ(font->GlyphWidthAfter('A', 'V'), 5 + 1);
    // The first character has nothing before it and gets neither spacing nor kerning: 5 for A,
    // then 4 for V.
    EXPECT_EQ(font->TextWidth("AV"), 5 + 4);
    EXPECT_EQ(font->TextWidth(""), 0);
    EXPECT_EQ(font->GetAscent(), 4);
    EXPECT_EQ(font->GetHeight(), 4);
    EXPECT_EQ(font->GetDescent(), 0);
}

TEST(ImageFontTest, SmallerPointSizeScalesMetricsAndGlyphs) {
    auto font = FontFrom("LayerSetPointSize Main 16;\nLayerSetAscent Main 8;\n");
    // The factor is the wanted size over the layer's own: 12 / 16. It also turns the ascent of 8
    // into 6 and the height of 4 into 3.
    font->SetPointSize(12);               // f = 0.75
    EXPECT_EQ(font->GlyphWidth('V'), 4);  // trunc(4.5)
    EXPECT_EQ(font->GlyphWidth('A'), 3);  // trunc(3.75)
    EXPECT_EQ(font->GetAscent(), 6);
    EXPECT_EQ(font->GetHeight(), 3);
    const ActiveFontLayer& active = *font->ActiveLayers().front();
    // A scaled picture is made for this active layer alone, so the layer owns it; the sheet
    // belongs to the font data.
    ASSERT_TRUE(active.mOwnsImage);
    // Cells in character-code order: 'A' and 'V' come before 'a' and 'b'.
    EXPECT_EQ(active.mGlyphRects[uint8_t('A')], Rect(0, 0, 3, 3));
    EXPECT_EQ(active.mGlyphRects[uint8_t('a')], Rect(6, 0, 3, 3));
    EXPECT_EQ(active.mGlyphRects[uint8_t('b')], Rect(9, 0, 3, 3));
    // The four scaled cells, 3 pixels wide each, are packed side by side without gaps.
    EXPECT_EQ(active.mImage->mWidth, 4 * 3);
    EXPECT_EQ(active.mImage->mHeight, 3);

    // A clone carries its own copy of the scaled glyphs.
    std::unique_ptr<Font> clone(font->Clone());
    font.reset();
    // With an ascent of 6 and a baseline at 6 the glyph starts in row 0, so the first pixel must
    // be opaque.
    EXPECT_EQ(DrawWhite(clone.get(), "a", 0, 6)[0] >> 24, 0xFFu);
}

TEST(ImageFontTest, QueueKeepsAtMost4096GlyphsAndStopsThePen) {
    auto font = FontFrom("CreateLayerFrom Second Main;\n");
    MemoryImage dest;
    dest.Allocate(4, 4);
    Graphics g(&dest);
    std::vector<Rect> rects;
    int width = -1;
    font->DrawTextDetailed(&g, 0, 4, std::string(3000, 'a'), Color(255, 255, 255), Rect(), &rects, &width);
    // Each character queues one glyph per layer, here two, so the 4096 places are used up after
    // 2048 of the 3000 characters. The reported width stops there too, at 2048 * 4 = 8192.
    EXPECT_EQ(rects.size(), 4096u);
    EXPECT_EQ(width, 2048 * 4);
    font->DrawTextDetailed(&g, 10, 4, "ab", Color(255, 255, 255), Rect(), &rects, &width);
    // The list is emptied at each call, so this is 2 characters times 2 layers. Both layers of one
    // character come before the next character, which puts 'b' at index 2. The width leaves out
    // the starting x of 10.
    EXPECT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[0], Rect(10, 0, 4, 4));
    EXPECT_EQ(rects[2], Rect(14, 0, 4, 4));
    EXPECT_EQ(width, 8);
}

TEST(ImageFontTest, OrderBucketsDrawAWholeLayerOverTheOthers) {
    // Front (order +1) lies one glyph to the right; drawn per character, the next character's main
    // glyph would cover it, but the buckets draw all of Front last.
    auto font = FontFrom(
        "CreateLayerFrom Front Main;\n"
        "LayerSetBaseOrder Front 1;\n"
        "LayerSetOffset Front (4 0);\n"
        "LayerSetColorMult Front (1 0 0 1);\n");
    MemoryImage dest;
    dest.Allocate(12, 4);
    dest.FillRect(Rect(0, 0, 12, 4), Color(0, 0, 0), DRAWMODE_NORMAL);
    Graphics g(&dest);
    g.SetFont(font.get());
    g.SetColor(Color(255, 255, 255));
    g.DrawText("aa", 0, 4);
    const uint32_t* px = dest.GetPixels();
    const uint32_t white = TintedWhite(Color(255, 255, 255), Color(0, 0, 0));
    const uint32_t red = TintedWhite(Color(255, 0, 0), Color(0, 0, 0));
    // Main covers x 0 to 7 and Front x 4 to 11. Pixel 1 shows Main alone, pixel 5 both, and pixel
    // 9 Front alone.
    EXPECT_EQ(px[1], white);
    EXPECT_EQ(px[5], TintedWhite(Color(255, 0, 0), Color(white)));  // red over the second 'a'
    EXPECT_EQ(px[9], red);
    // Drawing changes the colour and tinting of the Graphics for its layers and has to put both
    // back.
    EXPECT_EQ(g.GetColor(), Color(255, 255, 255));
    EXPECT_FALSE(g.GetTintImages());
}

TEST(ImageFontTest, LayerColourMultipliesTheTextColour) {
    const std::string dir = kandrel::test::MakeTempDir("colour");
    auto font = FontFrom("LayerSetColorMult Main (1 0 0 1);\n", dir);
    MemoryImage fromFont, reference;
    for (MemoryImage* image : {&fromFont, &reference}) {
        image->Allocate(4, 4);
        image->FillRect(Rect(0, 0, 4, 4), Color(10, 20, 30), DRAWMODE_NORMAL);
    }
    Graphics g(&fromFont);
    g.SetFont(font.get());
    g.SetColor(Color(200, 200, 200, 128));
    g.DrawText("a", 0, 4);
    // The same glyph drawn by hand with the colour the layer should give it.
    Graphics r(&reference);
    r.SetTintImages(true);
    // The factors (1 0 0 1) applied to (200, 200, 200, 128) leave red and alpha and clear green
    // and blue.
    r.SetColor(Color(200, 0, 0, 128));
    r.DrawImageAt(font->ActiveLayers().front()->mImage, 0, 0, Rect(0, 0, 4, 4));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(fromFont.GetPixels()[i], reference.GetPixels()[i]) << i;
    // The background colour as a pixel. Without this check, two images on which nothing was drawn
    // would also compare equal.
    EXPECT_NE(fromFont.GetPixels()[0], 0xFF0A141Eu);
}

// The blits a text makes, as "x colour" in drawing order.
std::vector<std::string> Blits(ImageFont& font, const std::string& text, const Color& colour,
                               int* width = nullptr) {
    kandrel::test::RecordingImage dest(64, 16);
    Graphics g(&dest);
    font.DrawTextDetailed(&g, 0, 4, text, colour, Rect(0, 0, 64, 16), nullptr, width);
    std::vector<std::string> out;
    for (const std::string& line : dest.log) {
        // A log line has five characters before x, a comma after it, and the colour from '#' up to
        // the next space. Only these two parts are kept.
        const size_t comma = line.find(','), hash = line.find('#');
        out.push_back(line.substr(5, comma - 5) + " " + line.substr(hash, line.find(' ', hash) - hash));
    }
    return out;
}

TEST(ImageFontTest, EachChannelOfTheLayerColourIsMultipliedThenAddedAndCapped) {
    struct Case {
        const char* mult;
        const char* add;
        Color text;
        const char* drawn;
    } cases[] = {
        {"(0.5 1 1 1)", "(0.2 0.1 0 0)", Color(200, 100, 50), "0 #150.125.50.255"},
        {"(1 0.5 1 0.5)", "(0 0 0.2 0.1)", Color(100, 200, 50, 200), "0 #100.99.101.124"},
        {"(1 1 1 1)", "(1 1 1 0)", Color(10, 20, 30, 40), "0 #255.255.255.40"},
    };
    // Factors are stored as whole numbers up to 255 and each step cuts the fraction. In the first
    // case red is 200 * 127 / 255 = 99, plus 0.2 * 255 = 51, which gives 150. In the third, 10 +
    // 255 is capped at 255, while alpha gets nothing added and stays 40.
    for (const Case& c : cases) {
        auto font = FontFrom(std::string("LayerSetColorMult Main ") + c.mult + ";\nLayerSetColorAdd Main " +
                             c.add + ";\n");
        EXPECT_EQ(Blits(*font, "a", c.text), (std::vector<std::string>{c.drawn})) << c.mult << c.add;
    }
}

// Order buckets run from -128 to 127; orders beyond share the end buckets and keep layer order.
TEST(ImageFontTest, BaseOrdersBeyondTheBucketsShareTheEndOnes) {
    struct Case {
        int main, front;
        bool frontFirst;
    } cases[] = {
        {127, 200, false},  {-128, -129, false}, {-300, -128, false},
        {-127, -128, true}, {127, 126, true},    {0, -1, true},
    };
    // In the first three cases both orders fall into the same end bucket, for example 127 and 200
    // into 127, so Main, created first, is drawn first. In the other three the buckets differ and
    // the lower order goes first.
    for (const Case& c : cases) {
        auto font = FontFrom("LayerSetBaseOrder Main " + std::to_string(c.main) +
                             ";\nCreateLayerFrom Front Main;\nLayerSetBaseOrder Front " +
                             std::to_string(c.front) + ";\nLayerSetColorMult Front (1 0 0 1);\n");
        // The colour tells the layers apart: Main draws white and Front red, both at x 0.
        const std::vector<std::string> main = {"0 #255.255.255.255"}, front = {"0 #255.0.0.255"};
        std::vector<std::string> expected = c.frontFirst ? front : main;
        expected.push_back(c.frontFirst ? main[0] : front[0]);
        EXPECT_EQ(Blits(*font, "a", Color(255, 255, 255)), expected) << c.main << " " << c.front;
    }
}

// The pen moves on by the widest layer's advance, not the last layer's.
TEST(ImageFontTest, ThePenMovesByTheWidestLayer) {
    auto font = FontFrom(
        "CreateLayerFrom Narrow Main;\n"
        "LayerSetCharWidths Narrow ('a') (2);\n"
        "LayerSetColorMult Narrow (1 0 0 1);\n");
    int width = 0;
    // Main advances by 4 and Narrow, the later layer, by 2. Both draw each character from the same
    // pen position, and the second 'a' starts at 4 for both, which makes 8 in total.
    EXPECT_EQ(Blits(*font, "aa", Color(255, 255, 255), &width),
              (std::vector<std::string>{"0 #255.255.255.255", "0 #255.0.0.255", "4 #255.255.255.255",
                                        "4 #255.0.0.255"}));
    EXPECT_EQ(width, 8);
}

// The font's ascent padding is the smallest of its layers'.
TEST(ImageFontTest, AscentPaddingIsTheSmallestOfTheLayers) {
    // The smaller padding is on the first layer, so taking the last layer's value would give 3 and
    // fail.
    auto font = FontFrom(
        "LayerSetAscentPadding Main 1;\n"
        "CreateLayerFrom Second Main;\n"
        "LayerSetAscentPadding Second 3;\n");
    font->EnsureLayersReady();
    EXPECT_EQ(font->GetAscentPadding(), 1);
}

TEST(ImageFontTest, LegacyCloneKeepsDrawingAfterTheFirstFontGoes) {
    const std::string dir = kandrel::test::MakeTempDir("legacyfont");
    auto* image = new MemoryImage();
    image->Allocate(6, 5);
    image->FillRect(Rect(0, 0, 6, 5), Color(255, 255, 255), DRAWMODE_NORMAL);
    auto font = std::make_unique<ImageFont>(nullptr, image, fonttest::WriteFile(dir, "w.txt", "2 4 x 3 Y 3"));
    ASSERT_TRUE(font->IsLoaded());
    EXPECT_EQ(font->GetAscent(), 4);
    EXPECT_EQ(font->GetHeight(), 5);
    // The table lists only 'x' and 'Y', so 'y' and 'X' are measured as their other case; the space
    // takes 2.
    EXPECT_EQ(font->TextWidth("xy X"), 3 + 3 + 2 + 3);
    std::unique_ptr<Font> clone(font->Clone());
    font.reset();
    const std::vector<uint32_t> px = DrawWhite(clone.get(), "y", 1, 4);  // cell top = baseline - ascent
    const uint32_t white = TintedWhite(Color(255, 255, 255), Color(0, 0, 0, 0));
    // Drawn at x 1 with the baseline at 4, the 3 x 5 glyph fills columns 1 to 3 and rows 0 to 4.
    // The checks take its first and last pixel, the column to its left and the row below it.
    EXPECT_EQ(px[0 * 8 + 1], white);
    EXPECT_EQ(px[0 * 8 + 0], 0u);
    EXPECT_EQ(px[4 * 8 + 3], white);
    EXPECT_EQ(px[5 * 8 + 1], 0u);
}

TEST(ImageFontTest, UnloadedFontMeasuresAndDrawsNothing) {
    const std::string dir = kandrel::test::MakeTempDir("bad");
    ImageFont font(nullptr, fonttest::WriteFile(dir, "f.txt", "Nonsense;"));
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_EQ(font.TextWidth("abc"), 0);
    MemoryImage dest;
    dest.Allocate(2, 2);
    Graphics g(&dest);
    int width = -1;
    font.DrawTextDetailed(&g, 0, 0, "abc", Color(255, 255, 255), Rect(), nullptr, &width);
    // The width starts at -1, so a 0 shows that it is written even when there is nothing to draw.
    EXPECT_EQ(width, 0);
    EXPECT_EQ(font.GetDefineText("x"), "");
}

}  // namespace
}  // namespace Plinth
