/*
 * Checks the drawing and cel arithmetic of Image and the frame tables that CelAnimation::Prepare
 * builds. The drawing tests paint on a CanvasImage and compare its text picture, where a # marks a
 * painted pixel, so a wrong edge shows up as a misplaced character. The animation tests set the
 * fields first and then call Prepare, which derives the frame map, delays, count and total time
 * from them.
 */
#include <gtest/gtest.h>

#include "engine/graphics/Image.h"
#include "test_helpers.h"

using namespace Plinth;
using kandrel::test::CanvasImage;

TEST(Image, OutlineTouchesOneMorePixelEachWay) {
    CanvasImage img(12, 7);
    // A 10 by 5 rectangle paints columns 0 to 10 and rows 0 to 5, so the canvas is one larger
    // again to show that nothing goes further.
    img.DrawRectOutline(Rect(0, 0, 10, 5), Color(), 0);
    EXPECT_EQ(img.Picture(),
              "###########.\n"
              "#.........#.\n"
              "#.........#.\n"
              "#.........#.\n"
              "#.........#.\n"
              "###########.\n"
              "............\n");
}

TEST(Image, OutlineOfHeightZeroIsOneRowDrawnTwice) {
    CanvasImage img(6, 3);
    img.DrawRectOutline(Rect(1, 1, 3, 0), Color(), 0);
    EXPECT_EQ(img.Picture(), "......\n.####.\n......\n");
    // Top and bottom edges fall on the same row, and At counts both writes.
    EXPECT_EQ(img.At(1, 1), 2);
}

TEST(Image, FillSpansFillsOneRowPerSpan) {
    CanvasImage img(16, 5);
    // A span is row, first column, width: {3, 10, 5} paints columns 10 to 14 of row 3. The rows
    // need not be in ascending order.
    Span spans[] = {{3, 10, 5}, {0, 0, 2}};
    img.FillSpans(spans, 2, Color(), 0);
    EXPECT_EQ(img.Picture(),
              "##..............\n"
              "................\n"
              "................\n"
              "..........#####.\n"
              "................\n");
}

TEST(Image, CelSizesAndCopiesOwnTheirAnimation) {
    Image a;
    a.mWidth = 100;
    a.mHeight = 30;
    a.mCelColumns = 3;
    a.mCelRows = 2;
    // Division rounds down: 100 / 3 gives 33 and leaves one pixel column outside the cels.
    EXPECT_EQ(a.CelWidth(), 33);
    EXPECT_EQ(a.CelHeight(), 15);
    a.mAnimation = new CelAnimation();
    a.mAnimation->mFrameMap = {1, 2};
    Image b(a);
    ASSERT_NE(b.mAnimation, nullptr);
    EXPECT_NE(b.mAnimation, a.mAnimation);
    EXPECT_EQ(b.mAnimation->mFrameMap, a.mAnimation->mFrameMap);
    Image c;
    c.mAnimation = new CelAnimation();
    // A source without an animation must clear the target's old one, not leave it in place.
    c.CopyCelLayoutFrom(Image());
    EXPECT_EQ(c.mAnimation, nullptr);
    c.CopyCelLayoutFrom(a);
    EXPECT_EQ(c.mCelColumns, 3);
    ASSERT_NE(c.mAnimation, nullptr);
    EXPECT_EQ(c.mAnimation->mFrameMap, (std::vector<int>{1, 2}));
}

TEST(CelAnimation, PingPongMapsFramesThereAndBack) {
    CelAnimation a;
    a.mKind = CelAnimation::PingPong;
    a.Prepare(4, 0, 0);
    // The two end frames appear once per cycle, so 4 frames give 2 * 4 - 2 = 6 entries.
    EXPECT_EQ(a.mFrameMap, (std::vector<int>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(a.mFrameCount, 6);
    EXPECT_EQ(a.mTotalTime, 6);

    CelAnimation one;
    one.mKind = CelAnimation::PingPong;
    one.Prepare(1, 0, 0);
    EXPECT_TRUE(one.mFrameMap.empty());
    EXPECT_EQ(one.mFrameCount, 1);
}

TEST(CelAnimation, DelaysAndTotalTime) {
    CelAnimation a;
    a.mKind = CelAnimation::Loop;
    a.mFrameDelay = 0;
    a.Prepare(3, 100, 0);
    // A delay of 0 is raised to 1, while the first frame takes the begin delay: 100 + 1 + 1 = 102.
    EXPECT_EQ(a.mPerFrameDelay, (std::vector<int>{100, 1, 1}));
    EXPECT_EQ(a.mTotalTime, 102);

    CelAnimation b;
    b.mFrameDelay = 5;
    b.Prepare(4, 0, 50);
    EXPECT_EQ(b.mPerFrameDelay, (std::vector<int>{5, 5, 5, 50}));
    EXPECT_EQ(b.mTotalTime, 65);

    CelAnimation c;
    c.mFrameDelay = 7;
    // No frames count as one, which lasts the plain frame delay.
    c.Prepare(0, 0, 0);
    EXPECT_EQ(c.mFrameCount, 1);
    EXPECT_EQ(c.mTotalTime, 7);

    CelAnimation d;  // a frame map decides the count
    d.mFrameMap = {0, 0, 1};
    d.mFrameDelay = 2;
    d.Prepare(2, 0, 9);
    EXPECT_EQ(d.mFrameCount, 3);
    EXPECT_EQ(d.mPerFrameDelay, (std::vector<int>{2, 2, 9}));
    EXPECT_EQ(d.mTotalTime, 13);

    CelAnimation e;  // more delays than frames: the end delay is the last frame's, the rest go
    e.mPerFrameDelay = {1, 2, 3, 4, 5};
    e.Prepare(3, 0, 9);
    EXPECT_EQ(e.mPerFrameDelay, (std::vector<int>{1, 2, 9}));
    EXPECT_EQ(e.mTotalTime, 12);
}
