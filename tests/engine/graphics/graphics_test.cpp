/*
 * Checks Graphics by what it hands on. RecordingImage logs each call it receives as a line of
 * text, CanvasImage keeps a value per pixel, and FixedFont records the strings it is asked to
 * draw. A test sets up origin, clip, colour and modes, draws, and compares the log, so both the
 * arguments and the order of the calls are fixed. Positions for images are translated before they
 * are handed on, while those for text are not. The wording of the log lines is part of the
 * expectations, so a change in the helpers' format breaks many tests at once.
 */
#include <gtest/gtest.h>

#include "engine/graphics/Graphics.h"
#include "engine/util/Matrix.h"
#include "test_helpers.h"

using namespace Plinth;
using kandrel::test::CanvasImage;
using kandrel::test::FixedFont;
using kandrel::test::RecordingImage;
using Log = std::vector<std::string>;

TEST(Graphics, StartsWithTheWholeImageAsClipAndDefaults) {
    RecordingImage img(40, 30);
    Graphics g(&img);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 40, 30));
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
    EXPECT_EQ(g.GetFont(), nullptr);
    EXPECT_EQ(g.GetDrawMode(), 0);
    EXPECT_FALSE(g.GetTintImages());
    EXPECT_FALSE(g.GetQuickStretch());
    EXPECT_TRUE(g.mColourCodes);
    EXPECT_FALSE(g.GetSmoothTransforms());

    // Without an image the clip is empty, and drawing must still be allowed.
    Graphics none(nullptr);
    EXPECT_EQ(none.mClipRect, Rect(0, 0, 0, 0));
    none.FillRect(0, 0, 10, 10);  // lands on the empty image, harmlessly
    none.DrawImageAt(&img, 0, 0);
}

TEST(Graphics, SaveAndRestoreStackStates) {
    RecordingImage img(40, 30);
    Graphics g(&img);
    g.RestoreState();  // nothing saved: nothing changes
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 40, 30));

    g.SaveState();
    g.SetColor(Color(1, 2, 3));
    g.MoveOrigin(5, 6);
    // ClipTo works relative to the current origin: (0, 0, 10, 10) with the origin at (5, 6)
    // becomes (5, 6, 10, 10) on the image.
    g.ClipTo(0, 0, 10, 10);
    g.SaveState();
    g.SetDrawMode(1);
    EXPECT_EQ(g.SavedStateCount(), 2u);
    // States come back in reverse order. The first restore undoes just the draw mode, as origin
    // and clip were set before the second save; the second one brings back the defaults.
    g.RestoreState();
    EXPECT_EQ(g.GetDrawMode(), 0);
    EXPECT_EQ(g.mClipRect, Rect(5, 6, 10, 10));
    g.RestoreState();
    EXPECT_EQ(g.GetColor(), Color());
    EXPECT_EQ(g.mTransX, 0.0f);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 40, 30));

    g.SaveState();
    // A copy or a clone takes over the image but not the saved states, so it cannot restore what
    // the original saved. Clone's result belongs to the caller.
    Graphics copy(g);
    EXPECT_EQ(copy.SavedStateCount(), 0u);
    std::unique_ptr<Graphics> clone(g.Clone());
    EXPECT_EQ(clone->SavedStateCount(), 0u);
    EXPECT_EQ(clone->mDestImage, &img);
}

TEST(Graphics, ClipOnlyShrinks) {
    RecordingImage img(40, 30);
    Graphics g(&img);
    g.ClipTo(10, 10, 10, 10);
    g.ClipTo(0, 0, 100, 100);
    EXPECT_EQ(g.mClipRect, Rect(10, 10, 10, 10));
    // The old clip covers 10 to 20 in both directions and the new one starts at x 15 and ends at y
    // 12, which leaves 5 x 2 pixels.
    g.ClipTo(15, 0, 100, 12);
    EXPECT_EQ(g.mClipRect, Rect(15, 10, 5, 2));
}

TEST(Graphics, TranslationTruncatesTowardZero) {
    RecordingImage img(40, 30);
    Graphics g(&img);
    // -0.5 becomes 0, so the full width of 3 remains, and 2.75 becomes 2. Below, -1.5 becomes -1
    // and one column is cut off at the left edge. Rounding down would give -1 and -2 and lose one
    // more column each time.
    g.mTransX = -0.5f;
    g.mTransY = 2.75f;
    g.FillRect(0, 0, 3, 3);
    g.mTransX = -1.5f;
    g.FillRect(0, 0, 3, 3);
    EXPECT_EQ(img.log, (Log{"FillRect (0,2,3,3) #0.0.0.255 0", "FillRect (0,2,2,3) #0.0.0.255 0"}));
}

// Pens far off the image, near either end of the int range, draw nothing and stay defined.
TEST(Graphics, PensNearTheEndsOfTheIntRangeDrawNothing) {
    RecordingImage img(40, 30);
    Graphics g(&img);
    struct Case {
        int x, y;
        float transX;
    } cases[] = {{INT32_MAX - 60, 0, 0.0f},
                 {INT32_MAX, INT32_MAX, 0.0f},
                 {0, 0, 3e9f},
                 {INT32_MIN, 0, -100.0f},
                 {0, 0, -3e9f}};
    // Adding 10 to INT32_MAX does not fit in an int, and converting 3e9 to int is undefined in
    // C++, so positions must be limited before such steps. The result is an empty rectangle, which
    // is still handed on.
    for (const Case& c : cases) {
        g.mTransX = c.transX;
        g.FillRect(c.x, c.y, 10, 10);
    }
    EXPECT_EQ(img.log, Log(5, "FillRect (0,0,0,0) #0.0.0.255 0"));
    // The first rectangle's right edge would overflow. The overlap runs from INT32_MAX - 5 to the
    // second one's edge at INT32_MAX - 2, which is 3 wide.
    EXPECT_EQ(Rect(INT32_MAX - 5, 0, 100, 10).Intersection(Rect(INT32_MAX - 10, 0, 8, 10)),
              Rect(INT32_MAX - 5, 0, 3, 10));
}

TEST(Graphics, FillRectClipsAndSkipsClearColours) {
    RecordingImage img(40, 30);
    Graphics g(&img);
    // With alpha 0 nothing is handed on at all, whereas an empty rectangle in a visible colour is.
    g.SetColor(Color(255, 0, 0, 0));
    g.FillRect(0, 0, 5, 5);
    EXPECT_TRUE(img.log.empty());
    g.SetColor(Color(255, 0, 0, 10));
    g.SetDrawMode(1);
    // Five rows lie above the image and five columns right of it, leaving (35, 0, 5, 5). The last
    // number in the log line is the draw mode.
    g.FillRect(35, -5, 10, 10);
    g.FillRect(50, 50, 1, 1);  // empty, still handed on
    EXPECT_EQ(img.log, (Log{"FillRect (35,0,5,5) #255.0.0.10 1", "FillRect (0,0,0,0) #255.0.0.10 1"}));
}

TEST(Graphics, DrawRectUsesTheOutlineOnlyWhenWhollyInside) {
    RecordingImage img(40, 30);
    Graphics g(&img);
    g.DrawRect(0, 0, 9, 9);
    EXPECT_EQ(img.log, (Log{"Outline (0,0,9,9) #0.0.0.255"}));
    img.log.clear();
    // The outline would reach column 35 + 9 = 44 on an image 40 wide, so it is drawn as four
    // clipped fills, one per side.
    g.DrawRect(35, 0, 9, 9);
    EXPECT_EQ(img.log.size(), 4u);
    EXPECT_EQ(img.log[0], "FillRect (35,0,5,1) #0.0.0.255 0");
}

TEST(Graphics, PartlyClippedOutlineEqualsTheClippedWhole) {
    CanvasImage whole(12, 12), clipped(12, 12);
    Graphics gw(&whole);
    gw.DrawRect(1, 1, 9, 9);
    Graphics gc(&clipped);
    gc.ClipTo(0, 0, 7, 12);
    gc.DrawRect(1, 1, 9, 9);
    // Equality in both directions: a pixel is set in the clipped image exactly when it is left of
    // column 7 and set in the whole one.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(clipped.At(x, y) != 0, x < 7 && whole.At(x, y) != 0) << x << "," << y;
    // Width and height are the distance to the far side, so a size of 9 from 1 covers 1 to 10, ten
    // pixels.
    EXPECT_EQ(whole.At(10, 10), 1);
    EXPECT_EQ(whole.At(11, 10), 0);
}

// A translucent outline blends each pixel once, also where the sides are drawn one by one.
TEST(Graphics, APartlyClippedOutlineTouchesEachPixelOnce) {
    // The clips cut off the right, left, top and bottom side in turn, so each of them is missing
    // once. Corners are where two sides could draw the same pixel twice.
    for (const Rect& clip : {Rect(0, 0, 7, 12), Rect(3, 0, 9, 12), Rect(0, 4, 12, 8), Rect(0, 0, 12, 6)}) {
        CanvasImage img(12, 12);
        Graphics g(&img);
        g.ClipTo(clip.mX, clip.mY, clip.mWidth, clip.mHeight);
        g.SetColor(Color(255, 255, 255, 128));
        g.DrawRect(1, 1, 9, 9);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) EXPECT_LE(img.At(x, y), 1) << x << "," << y;
        // An image with nothing drawn would pass the loop, so one pixel on a side still visible
        // must be set: (10, 5) when the left side is cut, (1, 10) when the top is, otherwise (1,
        // 5).
        EXPECT_EQ(img.At(clip.mX == 3 ? 10 : 1, clip.mY == 4 ? 10 : 5), 1);
    }
}

TEST(Graphics, DrawImageAtClipsAndShiftsTheSource) {
    RecordingImage dst(40, 30), src(20, 10);
    Graphics g(&dst);
    g.MoveOrigin(-5, 25);
    // The image starts at x -5, so its first five columns are skipped, and only rows 25 to 29 are
    // inside, five of its ten. A draw wholly outside hands on nothing, unlike FillRect.
    g.DrawImageAt(&src, 0, 0);
    g.DrawImageAt(&src, 60, 0);  // wholly outside
    EXPECT_EQ(dst.log, (Log{"Blit 0,25 (5,0,15,5) #255.255.255.255 0"}));
}

TEST(Graphics, DrawImageAtWithSourceRequiresTheSourceInside) {
    RecordingImage dst(40, 30), src(20, 10);
    Graphics g(&dst);
    // A source rectangle reaching outside the image drops the whole draw instead of being trimmed.
    // The last two go one pixel too far: 17 + 4 = 21 of 20 columns and 7 + 4 = 11 of 10 rows.
    g.DrawImageAt(&src, 0, 0, Rect(-2, 0, 4, 4));
    g.DrawImageAt(&src, 0, 0, Rect(0, -1, 4, 4));
    g.DrawImageAt(&src, 0, 0, Rect(17, 0, 4, 4));
    g.DrawImageAt(&src, 0, 0, Rect(0, 7, 4, 4));
    EXPECT_TRUE(dst.log.empty());
    // This source is inside, so just the destination clip applies: one column is lost on the left
    // and two rows at the bottom, which turns (16, 6, 4, 4) into (17, 6, 3, 2).
    g.DrawImageAt(&src, -1, 28, Rect(16, 6, 4, 4));
    EXPECT_EQ(dst.log, (Log{"Blit 0,28 (17,6,3,2) #255.255.255.255 0"}));
}

TEST(Graphics, TintFollowsTheTintFlagButFillsAlwaysUseTheColour) {
    RecordingImage dst(40, 30), src(4, 4);
    Graphics g(&dst);
    g.SetColor(Color(255, 0, 0));
    // With the tint flag off, images are drawn in white, which leaves their colours as they are;
    // the red that is set has no effect on them.
    g.DrawImageAt(&src, 0, 0);
    g.SetTintImages(true);
    g.DrawImageAt(&src, 0, 0);
    g.SetTintImages(false);
    g.FillRect(0, 0, 1, 1);
    EXPECT_EQ(dst.log, (Log{"Blit 0,0 (0,0,4,4) #255.255.255.255 0", "Blit 0,0 (0,0,4,4) #255.0.0.255 0",
                            "FillRect (0,0,1,1) #255.0.0.255 0"}));
}

TEST(Graphics, StretchedAndRotatedDrawsPassTranslatedPositions) {
    RecordingImage dst(40, 30), src(4, 8);
    Graphics g(&dst);
    g.MoveOrigin(3, 4);
    g.ClipTo(0, 0, 20, 20);
    g.SetQuickStretch(true);
    // Stretched and rotated draws are not cut beforehand. The destination is translated and the
    // clip rectangle is handed on with it, and the final q in the log marks quick stretching.
    g.DrawImageStretched(&src, 1, 1, 8, 16);
    g.DrawImageStretched(&src, Rect(0, 0, 2, 2), Rect(1, 1, 2, 2));
    g.DrawImageRotated(&src, 1, 2, 0.5, 2, 3);
    EXPECT_EQ(dst.log, (Log{"Stretch (4,5,8,16) (0,0,4,8) (3,4,20,20) #255.255.255.255 q",
                            "Stretch (3,4,2,2) (1,1,2,2) (3,4,20,20) #255.255.255.255 q",
                            "Rotated 4,6 (0,0,4,8) (3,4,20,20) #255.255.255.255 a=0.5 c=2,3"}));
}

TEST(GraphicsText, DrawTextNeedsAFontAndPassesUntranslatedCoordinates) {
    RecordingImage dst(40, 30);
    Graphics g(&dst);
    // Without a font this draws nothing, so the first recorded call below is the one for "hello".
    g.DrawText("x", 1, 2);
    FixedFont font;
    g.SetFont(&font);
    g.MoveOrigin(10, 10);
    g.SetColor(Color(9, 9, 9));
    g.DrawText("hello", 1, 2);
    ASSERT_EQ(font.calls.size(), 1u);
    EXPECT_EQ(font.calls[0].x, 1);
    EXPECT_EQ(font.calls[0].y, 2);
    EXPECT_EQ(font.calls[0].color, Color(9, 9, 9));
}

TEST(GraphicsText, ColourCodesSwitchColourAndStay) {
    RecordingImage dst(40, 30);
    Graphics g(&dst);
    FixedFont font;
    g.SetFont(&font);
    g.SetColor(Color(0, 0, 255, 200));

    // A colour code is eight characters, a caret, six hex digits and a caret, and takes no width:
    // A and B give 2 * 6 = 12. The last argument turns drawing off.
    EXPECT_EQ(g.DrawColourCodedText("A^FF0000^B", 0, 0, 0, -1, false), 12);
    EXPECT_EQ(g.GetColor(), Color(0, 0, 255, 200));  // measuring leaves the colour
    EXPECT_TRUE(font.calls.empty());

    EXPECT_EQ(g.DrawColourCodedText("A^FF0000^B", 5, 7, 0, -1), 12);
    ASSERT_EQ(font.calls.size(), 2u);
    EXPECT_EQ(font.calls[0].text, "A");
    EXPECT_EQ(font.calls[0].color, Color(0, 0, 255, 200));
    EXPECT_EQ(font.calls[1].text, "B");
    EXPECT_EQ(font.calls[1].x, 11);
    // A code replaces red, green and blue but keeps the alpha of 200 that was set before. B starts
    // after one character, at 5 + 6 = 11, and the new colour stays in the Graphics afterwards.
    EXPECT_EQ(font.calls[1].color, Color(255, 0, 0, 200));
    EXPECT_EQ(g.GetColor(), Color(255, 0, 0, 200));
}

TEST(GraphicsText, CaretsAndShortTails) {
    struct Case {
        const char* text;
        bool codes;
        const char* drawn;
        int width;
    } cases[] = {
        {"A^^B1234567", true, "A^B1234567", 60},  // eight characters from the caret: a caret
        {"ab^^c", true, "ab", 12},                // too short: the walk stops at the caret
        {"ab^12", true, "ab", 12},
        {"x^zz00GG^y", true, "xy", 12},  // bad digits read as 0, still a code
        {"ab^^c", false, "ab^^c", 30},   // codes off: carets are plain text
    };
    // Each case gets its own Graphics, because a code changes the colour for whatever is drawn
    // next.
    for (auto& c : cases) {
        RecordingImage dst(40, 30);
        Graphics g(&dst);
        FixedFont font;
        g.SetFont(&font);
        g.mColourCodes = c.codes;
        EXPECT_EQ(g.DrawColourCodedText(c.text, 0, 0, 0, -1), c.width) << c.text;
        EXPECT_EQ(font.Joined(), c.drawn) << c.text;
    }
}

TEST(GraphicsText, JustificationAndRanges) {
    RecordingImage dst(40, 30);
    Graphics g(&dst);
    FixedFont font;
    g.SetFont(&font);
    // The text is 3 * 6 = 18 wide in a box of 100. Centred it starts (100 - 18) / 2 = 41 from the
    // box's left side, and right-aligned at 82.
    g.DrawColourCodedText("abc", 10, 0, 100, JUSTIFY_CENTER);
    g.DrawColourCodedText("abc", 10, 0, 100, JUSTIFY_RIGHT);
    // The last two arguments are a start and a length: from 2, three characters are "cde". A
    // length beyond the end of the text, as in the next call, is cut there.
    g.DrawColourCodedText("abcdef", 10, 0, 100, JUSTIFY_LEFT, true, 2, 3);
    g.DrawColourCodedText("abcdef", 10, 0, 100, JUSTIFY_LEFT, true, 4, 30);
    g.DrawColourCodedText("abc", 0, 0, 1, JUSTIFY_CENTER);    // wider than the box: (1-18)/2 = -8
    g.DrawColourCodedText("abc", 0, 0, 101, JUSTIFY_CENTER);  // an odd space left: 83 / 2 = 41
    ASSERT_EQ(font.calls.size(), 6u);
    EXPECT_EQ(font.calls[5].x, 41);
    EXPECT_EQ(font.calls[0].x, 10 + 41);
    EXPECT_EQ(font.calls[1].x, 10 + 82);
    EXPECT_EQ(font.calls[2].text, "cde");
    EXPECT_EQ(font.calls[3].text, "ef");
    EXPECT_EQ(font.calls[4].x, -8);
}

namespace {

struct Wrapped {
    std::vector<std::string> lines;
    std::vector<int> ys;
    int height, widest;
};

// Wraps a text in a box at y 100 and collects the result by line. A line may reach the font in
// several pieces, so calls with the same y are joined; an empty line makes no call and so does not
// show up in lines.
Wrapped Wrap(const std::string& text, int width, int spacing = -1) {
    RecordingImage dst(200, 200);
    Graphics g(&dst);
    FixedFont font(6, 8, 10, 1, 2);
    g.SetFont(&font);
    Wrapped w;
    w.height = g.DrawWrappedText(Rect(0, 100, width, 50), text, spacing, -1, &w.widest);
    for (auto& c : font.calls) {
        if (!w.ys.empty() && w.ys.back() == c.y) {
            w.lines.back() += c.text;
        } else {
            w.lines.push_back(c.text);
            w.ys.push_back(c.y);
        }
    }
    return w;
}

}  // namespace

TEST(GraphicsText, WrapsAtBlanksAndBreaksLongWords) {
    // The width holds eight characters. "one two" takes seven, and the next word does not fit, so
    // the line breaks at the blank before it and measures 7 * 6 = 42.
    Wrapped w = Wrap("one two three", 6 * 8);
    EXPECT_EQ(w.lines, (std::vector<std::string>{"one two", "three"}));
    EXPECT_EQ(w.ys, (std::vector<int>{107, 119}));  // ascent 8 - padding 1, spacing 12
    EXPECT_EQ(w.widest, 42);
    EXPECT_EQ(w.height, 7 + 12 + 2);  // ascent - padding + (n - 1) * spacing + descent

    Wrapped l = Wrap("abcdefghij", 6 * 4);
    EXPECT_EQ(l.lines, (std::vector<std::string>{"abcd", "efgh", "ij"}));

    Wrapped one = Wrap("abc", 2);  // at least one character per line
    EXPECT_EQ(one.lines, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(GraphicsText, NewlinesEndLinesAndKeepFollowingBlanks) {
    Wrapped w = Wrap("ab\n  cd", 600);
    EXPECT_EQ(w.lines, (std::vector<std::string>{"ab", "  cd"}));
    // The blank that overflows is the break point; the blanks after it are skipped.
    Wrapped s = Wrap("ab    cd", 6 * 3);
    EXPECT_EQ(s.lines, (std::vector<std::string>{"ab ", "cd"}));
    Wrapped e = Wrap("ab\n\ncd", 600, 20);
    EXPECT_EQ(e.lines.size(), 2u);
    // The empty line between the two newlines is not drawn but takes its spacing, so "cd" is at
    // 107 + 2 * 20 = 147.
    EXPECT_EQ(e.ys, (std::vector<int>{107, 147}));
}

TEST(GraphicsText, ColourCodesInsideAParagraphDoNotLeak) {
    RecordingImage dst(200, 200);
    Graphics g(&dst);
    FixedFont font;
    g.SetFont(&font);
    g.SetColor(Color(1, 2, 3));
    int widest = -1;
    g.DrawWrappedText(Rect(0, 0, 600, 50), "a^00FF00^b c", -1, -1, &widest);
    // Unlike DrawColourCodedText, the wrapped form puts the caller's colour back at the end, while
    // the code still holds for the rest of the paragraph.
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3));
    EXPECT_EQ(font.Joined(), "ab c");
    EXPECT_EQ(font.calls.back().color, Color(0, 255, 0));
    EXPECT_EQ(widest, 24);
}

TEST(GraphicsText, MeasuringDrawsNothing) {
    RecordingImage dst(200, 200);
    Graphics g(&dst);
    FixedFont font(6, 8, 10, 0, 2);
    g.SetFont(&font);
    int widest = 0;
    EXPECT_EQ(g.MeasureWrappedTextHeight(6 * 3, "aaa bbb ccc", -1, &widest), 8 + 2 * 12 + 2);
    EXPECT_EQ(widest, 18);
    // The font may still be called while measuring; it is the empty clip that keeps anything from
    // being drawn.
    for (auto& c : font.calls) EXPECT_EQ(c.clip, Rect(0, 0, 0, 0));
}

TEST(GraphicsFramed, NinePiecesTileTheEdgesAndCentre) {
    RecordingImage dst(100, 100), src(10, 7);
    Graphics g(&dst);
    g.MoveOrigin(1, 0);
    // corners 3x2, centre piece 4x3
    g.DrawImageFramed(Rect(10, 10, 14, 9), &src);
    const Log expected = {
        "Blit 11,10 (0,0,3,2) #255.255.255.255 0",
        "Blit 22,10 (7,0,3,2) #255.255.255.255 0",
        "Blit 11,17 (0,5,3,2) #255.255.255.255 0",
        "Blit 22,17 (7,5,3,2) #255.255.255.255 0",
        // top and bottom: n = (14 - 6 + 3) / 4 = 2 tiles, the second cut by the clip
        "Blit 14,10 (3,0,4,2) #255.255.255.255 0",
        "Blit 14,17 (3,5,4,2) #255.255.255.255 0",
        "Blit 18,10 (3,0,4,2) #255.255.255.255 0",
        "Blit 18,17 (3,5,4,2) #255.255.255.255 0",
        // left and right: m = (9 - 4 + 2) / 3 = 2, the second cut to 2 rows
        "Blit 11,12 (0,2,3,3) #255.255.255.255 0",
        "Blit 22,12 (7,2,3,3) #255.255.255.255 0",
        "Blit 11,15 (0,2,3,2) #255.255.255.255 0",
        "Blit 22,15 (7,2,3,2) #255.255.255.255 0",
        // centre, column by column
        "Blit 14,12 (3,2,4,3) #255.255.255.255 0",
        "Blit 14,15 (3,2,4,2) #255.255.255.255 0",
        "Blit 18,12 (3,2,4,3) #255.255.255.255 0",
        "Blit 18,15 (3,2,4,2) #255.255.255.255 0",
    };
    EXPECT_EQ(dst.log, expected);
    // The tiles are cut by narrowing the clip for a while, so it must be back to the whole image
    // afterwards.
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 100, 100));
}

// Edges whose length is not a whole number of pieces end with a cut piece, not a gap.
TEST(GraphicsFramed, AnEdgeEndsWithACutPiece) {
    RecordingImage dst(100, 100), src(10, 7);
    Graphics g(&dst);
    g.DrawImageFramed(Rect(10, 10, 15, 7), &src);  // 9 pixels between the corners: 4 + 4 + 1
    // Pieces of the top edge are recognised by their source starting at (3, 0). The last one
    // begins at 10 + 3 + 2 * 4 = 21 and is one pixel wide.
    int top = 0;
    std::string last;
    for (auto& l : dst.log)
        if (l.find("(3,0,") != std::string::npos) {
            ++top;
            last = l;
        }
    EXPECT_EQ(top, 3);
    EXPECT_EQ(last, "Blit 21,10 (3,0,1,2) #255.255.255.255 0");
}

TEST(GraphicsFramed, NarrowBoxDrawsCornersAndSidesOnly) {
    RecordingImage dst(100, 100), src(9, 9);
    Graphics g(&dst);
    // A width of 4 is less than the two corners of 3 each, so no room is left for the top, the
    // bottom or the centre.
    g.DrawImageFramed(Rect(0, 0, 4, 20), &src);
    int corners = 0, sides = 0, others = 0;
    for (auto& l : dst.log) {
        // The pieces are told apart by their source rectangle. For the sides the height is left
        // open, because the last tile is shorter: 14 rows are four tiles of 3 and one of 2.
        if (l.find("(0,0,3,3)") != std::string::npos || l.find("(6,0,3,3)") != std::string::npos ||
            l.find("(0,6,3,3)") != std::string::npos || l.find("(6,6,3,3)") != std::string::npos)
            ++corners;
        else if (l.find("(0,3,3,") != std::string::npos || l.find("(6,3,3,") != std::string::npos)
            ++sides;
        else
            ++others;
    }
    EXPECT_EQ(corners, 4);
    EXPECT_EQ(sides, 2 * 5);  // (20 - 6 + 2) / 3 = 5 tiles each side
    EXPECT_EQ(others, 0);
}

TEST(Graphics, TransformedDrawsPickTheSimplestBlit) {
    RecordingImage dst(100, 100), src(4, 6);
    Graphics g(&dst);
    AffineTransform moved;
    moved.Translate(10, 20);
    AffineTransform scaled;
    // Scaling comes before moving, so the offset of (10, 20) is not scaled with the image.
    scaled.Scale(2, 3);
    scaled.Translate(10, 20);
    AffineTransform turned;
    turned.Rotate(0.5f);
    turned.Translate(10, 20);
    AffineTransform mirrored;
    mirrored.Scale(-1, 1);
    // The given position is where the image's centre goes: (1 + 10 - 4 / 2, 2 + 20 - 6 / 2) = (9,
    // 19). The scaled image is 8 x 18, so its corner is at (11 - 4, 22 - 9) = (7, 13).
    g.DrawImageTransformed(&src, moved, 1, 2);
    g.DrawImageTransformed(&src, scaled, 1, 2);
    g.DrawImageTransformed(&src, turned, 1, 2);
    g.DrawImageTransformed(&src, turned, 1.6f, 2.6f);  // 10.1 and 20.1 round to the nearest pixel
    g.SetSmoothTransforms(true);
    // A mirrored image goes out as a matrix blit, which gets the untouched position (1, 2), the
    // source part and the smooth flag.
    g.DrawImageTransformed(&src, mirrored, Rect(0, 0, 2, 2), 1, 2);
    EXPECT_EQ(dst.log, (Log{"Blit 9,19 (0,0,4,6) #255.255.255.255 0",
                            "Stretch (7,13,8,18) (0,0,4,6) (0,0,100,100) #255.255.255.255",
                            "Rotated 9,19 (0,0,4,6) (0,0,100,100) #255.255.255.255 a=0.5 c=2,3",
                            "Rotated 10,20 (0,0,4,6) (0,0,100,100) #255.255.255.255 a=0.5 c=2,3",
                            "Matrix 1,2 (0,0,2,2) (0,0,100,100) #255.255.255.255 smooth"}));
}
