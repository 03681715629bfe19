/*
 * Exercises the small drawable objects that games place on the screen: animated sheets of cels,
 * wrapped text, cached one-line text, tables of text cells, and clipped or scaled images.
 * Time-based behaviour is stepped by hand through update(), so no clock takes part. Pictures are
 * checked by drawing into small in-memory targets and reading single pixels, and text by reading
 * the calls that a fixed-width font records. Images and fonts are handed over as plain pointers,
 * so each test creates them before the spot that uses them and keeps them alive until the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../engine/graphics/test_helpers.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/AnimationSpot.h"
#include "framework/plinth/ImageSpot.h"
#include "framework/plinth/StringSpot.h"
#include "framework/plinth/StringTableSpot.h"
#include "framework/plinth/TextSpot.h"

namespace {

using namespace zelvo::plinth;
using kandrel::test::FixedFont;

// A sheet of cels of one colour each, `columns` x `rows` cels of 2 x 2 pixels.
std::unique_ptr<Plinth::MemoryImage> Sheet(int columns, int rows) {
    // The cel counts must be set as well as the pixel size, because a spot derives its frame size
    // and cel count from them: a 4 x 1 sheet is 8 x 2 pixels with 2 x 2 frames. The caller owns
    // the sheet.
    auto image = std::make_unique<Plinth::MemoryImage>();
    image->Allocate(columns * 2, rows * 2);
    image->mCelColumns = columns;
    image->mCelRows = rows;
    return image;
}

// The pixel the engine leaves at (x, y) of a 6 x 6 clear target when it draws the whole image there:
// the spots must draw what the engine draws.
uint32_t Drawn(Plinth::Image* image, int x, int y, int w = 0, int h = 0) {
    // The target is wider than the images drawn here, so pixels outside them stay 0. A width of 0
    // picks the unscaled draw, and h then has no effect.
    Plinth::MemoryImage target;
    target.Allocate(6, 6);
    Plinth::Graphics g(&target);
    if (w)
        g.DrawImageStretched(image, 0, 0, w, h);
    else
        g.DrawImageAt(image, 0, 0);
    return target.GetPixels()[y * 6 + x];
}

// Which cel (counted left to right, then top to bottom) the spot shows.
int CelOf(const AnimationSpot& spot, int columns) { return spot.cel().mY / 2 * columns + spot.cel().mX / 2; }

TEST(AnimationSpot, CelsFollowTheTime) {
    auto sheet = Sheet(4, 1);
    AnimationSpot spot;
    spot.set_image(sheet.get());
    EXPECT_EQ(spot.frame_size(), (Point{2, 2}));
    EXPECT_EQ(spot.size(), (Point{2, 2}));
    // The play time is shared evenly among the cels: 1000 ms over 4 cels gives 250 ms each. The
    // image is set first, since its cel count is the divisor.
    spot.set_play_time(1.0f);
    EXPECT_EQ(spot.cel_time_ms(), 250);
    spot.play();
    std::vector<int> cels;
    // The cel is the elapsed time divided by the cel time, rounded down: 300, 600 and 900 ms over
    // 250 give 1, 2 and 3.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(spot.update(0.3f));
        cels.push_back(CelOf(spot, 4));
    }
    EXPECT_EQ(cels, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(spot.time_ms(), 900);
    // 1100 > 1000 without a loop: the run ends on the last cel.
    EXPECT_TRUE(spot.update(0.2f));
    EXPECT_FALSE(spot.is_playing());
    EXPECT_TRUE(spot.is_finished());
    EXPECT_EQ(CelOf(spot, 4), 3);
    EXPECT_FALSE(spot.update(0.3f));  // stopped: nothing changes
}

TEST(AnimationSpot, LoopingWrapsAndTimeZeroOnlyRecomputesTheCel) {
    auto sheet = Sheet(2, 2);
    AnimationSpot spot;
    spot.set_image(sheet.get());
    spot.set_play_time(1.0f);
    spot.set_loop(true);
    spot.play();
    spot.set_time(0.6f);  // cel 2: second row, first column
    EXPECT_EQ(spot.cel().mX, 0);
    EXPECT_EQ(spot.cel().mY, 2);
    // A step of 0 reports no change because cel 2 is already showing.
    EXPECT_FALSE(spot.update(0));
    spot.update(0.5f);  // 1100: wraps to 0
    EXPECT_TRUE(spot.is_playing());
    // The surplus is dropped at the wrap: 1100 ms restarts at 0 and not at 100. Both times fall in
    // cel 0, so only the time itself tells them apart.
    EXPECT_EQ(spot.time_ms(), 0);
    EXPECT_EQ(CelOf(spot, 2), 0);
    // A time of exactly the play time shows the first cel.
    spot.set_time(1.0f);
    // 1000 / 250 gives 4, one past the last cel, so this edge must come back to cel 0 rather than
    // point outside the sheet.
    EXPECT_EQ(CelOf(spot, 2), 0);
}

TEST(AnimationSpot, ZeroTimesAndMissingImagesTakeDefaults) {
    AnimationSpot none;
    none.set_image(nullptr);
    none.set_play_time(1.0f);
    // Without an image there is no cel count to divide by, so the play time cannot set the cel
    // time and the default stands.
    EXPECT_EQ(none.cel_time_ms(), AnimationSpot::kDefaultCelMs);
    none.play();
    // play() has nothing to show without an image and leaves the spot stopped, so the later
    // update() reports no change either.
    EXPECT_FALSE(none.is_playing());
    EXPECT_FALSE(none.update(1));

    auto sheet = Sheet(4, 1);
    AnimationSpot zero;
    zero.set_image(sheet.get());
    // A play time of 0 would give every cel 0 ms. The default cel time replaces it, so the looping
    // update below still has a usable divisor.
    zero.set_play_time(0);
    EXPECT_EQ(zero.cel_time_ms(), AnimationSpot::kDefaultCelMs);
    zero.set_loop(true);
    zero.play();
    zero.update(0);
    EXPECT_EQ(CelOf(zero, 4), 0);

    AnimationSpot moved;
    moved.set_position(3.75f, -1.5f);
    // The whole-pixel position cuts towards zero, so -1.5 becomes -1 where rounding down would
    // give -2. The fractions stay available through float_position().
    EXPECT_EQ(moved.position(), (Point{3, -1}));
    EXPECT_FLOAT_EQ(moved.float_position().x, 3.75f);
    EXPECT_FLOAT_EQ(moved.float_position().y, -1.5f);
    // The caller owns the clone. It shares the sheet instead of copying it, and it comes out
    // stopped although play() was called on its source.
    std::unique_ptr<AnimationSpot> copy(zero.clone());
    EXPECT_EQ(copy->play_time_ms(), 0);
    EXPECT_EQ(copy->cel_time_ms(), AnimationSpot::kDefaultCelMs);
    EXPECT_FALSE(copy->is_playing());
    EXPECT_EQ(copy->image(), sheet.get());
}

TEST(AnimationSpot, AFinishedSpotIsNotDrawn) {
    auto sheet = Sheet(1, 1);
    uint32_t* p = sheet->GetPixels();
    std::fill(p, p + 4, 0xFFFF0000u);
    // The pixels were written directly through GetPixels(), so the image has to be told before
    // anything is drawn from it.
    sheet->NotePixelsChanged();
    Plinth::MemoryImage target;
    target.Allocate(4, 4);
    Plinth::Graphics g(&target);
    AnimationSpot spot;
    spot.set_image(sheet.get());
    spot.set_play_time(0.1f);
    spot.draw(&g);
    EXPECT_EQ(target.GetPixels()[0], 0u);  // not playing yet
    spot.play();
    spot.draw(&g);
    EXPECT_EQ(target.GetPixels()[0], Drawn(sheet.get(), 0, 0));
    // Without this clearing, the pixel from the previous draw would remain and hide whether the
    // finished spot drew.
    target.ClearPixels();
    spot.update(1.0f);
    spot.draw(&g);
    EXPECT_EQ(target.GetPixels()[0], 0u);
}

TEST(TextSpot, WrapsAtSpacesAtTheWidthAndAtLineFeeds) {
    FixedFont font(10, 8, 12);  // every character 10 pixels wide
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    // A line may fill the width exactly: 7 characters take 70 pixels and fit in 70, but not in 60.
    // The break then goes to the last space that fits, and that space belongs to neither line. At
    // 80, "aaa bbb" fits and "ccc" moves down.
    const Case cases[] = {
        {"aaa bbb", 70, {"aaa bbb"}},
        {"aaa bbb", 60, {"aaa", "bbb"}},
        {"aaa bbb ccc", 80, {"aaa bbb", "ccc"}},
        {"abcdef", 30, {"abc", "def"}},         // no space: broken before the character that spills
        {"ab cdefg", 40, {"ab", "cdef", "g"}},  // the last word on a line of its own
        {"a\\nb", 100, {"a\n", "b"}},           // the escape becomes a line feed
        {"x", 5, {"", "x"}},                    // wider than the spot: an empty line first
        {"", 50, {}},
    };
    for (const Case& c : cases) {
        TextSpot spot;
        spot.set_font(&font);
        spot.set_size(c.width, 100);
        spot.set_text(c.text);
        EXPECT_EQ(spot.lines(), c.lines) << c.text << " at " << c.width;
    }
    TextSpot tabs;
    // Escapes are replaced as the text is set, so no font is needed here. A backslash followed by
    // t turns into four spaces, while a lone backslash at the end has no partner and is kept.
    tabs.set_text("a\\tb");
    EXPECT_EQ(tabs.text(), "a    b");
    tabs.set_text("\\");
    EXPECT_EQ(tabs.text(), "\\");
}

TEST(TextSpot, FitsToTheTextAndDrawsLineByLine) {
    FixedFont font(10, 8, 12, 0, 2);
    TextSpot spot;
    spot.set_font(&font);
    spot.set_size(60, 0);
    spot.set_text("aaa bbbbb cc");
    spot.fit_to_text();
    // The width shrinks to the longest line, 5 characters or 50 pixels, and the height is 3 lines
    // of 12. The extra line spacing of 2 is not counted in the height, although drawing applies
    // it.
    EXPECT_EQ(spot.size(), (Point{50, 36}));
    EXPECT_EQ(spot.lines(), (std::vector<std::string>{"aaa", "bbbbb", "cc"}));
    spot.set_position({5, 7});
    Plinth::MemoryImage target;
    target.Allocate(10, 10);
    Plinth::Graphics g(&target);
    spot.draw(&g);
    ASSERT_EQ(font.calls.size(), 3u);
    // Text is placed by its baseline: position 7 plus an ascent of 8.
    EXPECT_EQ(font.calls[0].y, 15);
    EXPECT_EQ(font.calls[1].y, 29);  // height plus the line-spacing offset
    EXPECT_EQ(font.calls[2].x, 5);
}

TEST(StringSpot, RendersOnceUntilTextFontOrColourChange) {
    FixedFont font(6, 8, 10);
    StringSpot spot;
    Plinth::MemoryImage target;
    target.Allocate(100, 20);
    Plinth::Graphics g(&target);
    spot.set_text("Play");
    spot.draw(&g);
    EXPECT_FALSE(spot.has_cache());  // no font: nothing
    spot.set_font(&font);
    // Four characters of 6 pixels make 24, and 10 pixels of margin on either side make 44. The
    // margin also explains the drawing position of 10 checked below.
    EXPECT_EQ(spot.text_size(), (Point{44, 10}));
    spot.set_size(44, 10);
    spot.draw(&g);
    EXPECT_TRUE(spot.has_cache());
    // The number of font calls counts the renderings, because drawing from the cached picture does
    // not reach the font.
    EXPECT_EQ(font.calls.size(), 1u);
    EXPECT_EQ(font.calls[0].x, 10);
    spot.set_text("Play");
    spot.draw(&g);
    EXPECT_EQ(font.calls.size(), 1u);  // the same text keeps the picture
    spot.set_color(Plinth::Color(255, 0, 0));
    // A colour change drops the picture at once, without waiting for the next draw.
    EXPECT_FALSE(spot.has_cache());
    spot.set_text("");
    spot.draw(&g);
    EXPECT_FALSE(spot.has_cache());
}

TEST(StringTableSpot, AlignsCellsAndRefusesCellsOutsideTheTable) {
    FixedFont font(10, 8, 12);
    StringTableSpot table;
    table.set_column_width(0, 10);  // no rows: nothing
    table.set_font(&font);
    // Rows come first, then columns: valid rows are 0 to 6 and valid columns 0 and 1.
    table.resize(7, 2);
    table.set_row_height(StringTableSpot::kAll, 20);
    int cells = 0;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 2; ++c) cells += table.cell(r, c).height == 20;
    EXPECT_EQ(cells, 14);
    EXPECT_THROW(table.set_text(7, 0, "x"), std::out_of_range);
    EXPECT_THROW(table.set_column_width(2, 5), std::out_of_range);
    table.set_column_width(StringTableSpot::kAll, 100);
    table.set_text(0, 0, "abcd");  // 40 pixels
    table.set_text(1, 0, "abcd");
    table.set_alignment(0, 0, StringTableSpot::kRight);
    table.set_alignment(1, 0, StringTableSpot::kOnRightEdge);
    table.set_position({3, 4});
    Plinth::MemoryImage target;
    target.Allocate(4, 4);
    Plinth::Graphics g(&target);
    table.draw(&g);
    ASSERT_EQ(font.calls.size(), 2u);  // the font records only non-empty texts
    // Right alignment ends the text at the cell's edge: 100 - 40 = 60.
    EXPECT_EQ(font.calls[0].x, 3 + 60);
    EXPECT_EQ(font.calls[0].y, 4 + 8);
    // This alignment centres the text on the right edge: 100 - 40 / 2 = 80, so half of it reaches
    // past the cell.
    EXPECT_EQ(font.calls[1].x, 3 + 80);
    EXPECT_EQ(font.calls[1].y, 4 + 20 + 8);
}

TEST(ImageSpot, ASourceBeyondTheImageIsClamped) {
    Plinth::MemoryImage image;
    image.Allocate(2, 2);
    std::fill(image.GetPixels(), image.GetPixels() + 4, 0xFF00FF00u);
    image.NotePixelsChanged();
    Plinth::MemoryImage target;
    target.Allocate(6, 6);
    Plinth::Graphics g(&target);
    ImageSpot spot;
    spot.draw(&g);  // no image: nothing
    spot.set_image(&image);
    spot.set_size(5, 5);
    EXPECT_EQ(spot.image_size(), (Point{2, 2}));
    spot.draw(&g);
    // The 5 x 5 spot paints only the 2 x 2 pixels the image has: (1, 1) is covered and (2, 2)
    // stays clear.
    EXPECT_EQ(target.GetPixels()[1 * 6 + 1], Drawn(&image, 1, 1));
    // Comparing with the engine's own result would also succeed if neither had drawn, so the pixel
    // must differ from 0 too.
    EXPECT_NE(target.GetPixels()[1 * 6 + 1], 0u);
    EXPECT_EQ(target.GetPixels()[2 * 6 + 2], 0u);
    spot.set_scale(2.0f);
    spot.set_size(2, 2);
    target.ClearPixels();
    spot.draw(&g);
    // Scaling happens after the source is cut: 2 x 2 source pixels at scale 2 cover 4 x 4, so (3,
    // 3) is the last painted pixel.
    EXPECT_EQ(target.GetPixels()[3 * 6 + 3], Drawn(&image, 3, 3, 4, 4));
    EXPECT_NE(target.GetPixels()[3 * 6 + 3], 0u);
    EXPECT_EQ(target.GetPixels()[4 * 6 + 4], 0u);
}

}  // namespace
