/*
 * Checks the scrollbar's thumb geometry, its clamping of the value, and scrolling by drag, track
 * and arrow. Input goes through the manager, so hit testing and the hold on a pressed widget take
 * part, and time is counted in UpdateTick calls. The bar stands at x 100 with a button at each
 * end, so x 105 is on its middle line and thumb positions include the first button's 10 pixels.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/Graphics.h"
#include "engine/widgets/ScrollbarWidget.h"
#include "widget_test_support.h"

using namespace Plinth;
using namespace kandrel::test;

namespace {

// Keeps each value it is told, repeats included, so a test can count the notifications as well as
// check them.
struct LogScroll : ScrollListener {
    std::vector<double> values;
    void OnScrollPositionChanged(int, double v) override { values.push_back(v); }
};

struct Scroll : ::testing::Test {
    Tree t;
    LogScroll listener;
    ScrollbarWidget bar{5, &listener};
    void SetUp() override {
        t.manager.AttachChild(&bar);
        bar.ResizeScrollbar(100, 0, 10, 200);  // buttons 10 x 10, track 180
    }
};

}  // namespace

// Length is page / maximum of the 180-pixel track, and position is value / (maximum - page) of the
// track left free, plus 10. For 100, 10, 45: 18 long, then 45 / 90 of 162 = 81, plus 10.
TEST_F(Scroll, ThumbGeometry) {
    struct Case {
        double max, page, value;
        int length, position;
    };
    const Case cases[] = {
        {100, 10, 45, 18, 81 + 10}, {100, 10, 0, 18, 10}, {100, 10, 90, 18, 162 + 10},
        {100, 100, 0, 180, 10},      // page equal to the maximum: fills the track
        {50, 100, 0, 0, 10},         // page above the maximum: no thumb
        {0, 0, 0, 8, 10},            // zero divisors count as 0
        {10000, 1, 0, 8, 10},        // at least 8 pixels
        {100, 17, 10, 31, 18 + 10},  // 30.6 and 1490 / 83 = 17.95 round up
        {100, 13, 10, 23, 18 + 10},  // 23.4 rounds down; 1570 / 87 = 18.05
    };
    for (const Case& k : cases) {
        // The fields are written directly, since the setters would clamp the value and change the
        // bar's state between cases.
        bar.mMaximum = k.max;
        bar.mPageSize = k.page;
        bar.mValue = k.value;
        EXPECT_EQ(bar.GetThumbLength(), k.length) << k.max << "/" << k.page;
        EXPECT_EQ(bar.GetThumbPosition(), k.position) << k.max << "/" << k.page;
    }
}

TEST_F(Scroll, StateClampsAndTellsTheListener) {
    bar.SetMaximum(100);
    bar.SetPageSize(10);
    EXPECT_FALSE(bar.mInactive);
    EXPECT_FALSE(bar.mUpButton->mInactive);
    listener.values.clear();
    // The highest value is maximum minus page, 100 - 10 = 90, so 500 is cut to that.
    bar.ScrollToValue(500);
    EXPECT_EQ(listener.values, (std::vector<double>{90, 90}));  // once by the clamp, once more
    EXPECT_TRUE(bar.IsAtEnd());
    bar.ScrollToValue(89);
    // The end is met within a step of 1: 89 counts as the end and 88 does not.
    EXPECT_TRUE(bar.IsAtEnd());
    bar.ScrollToValue(88);
    EXPECT_FALSE(bar.IsAtEnd());
    // A page as large as the maximum leaves nothing to scroll: the value falls to 0 and the bar
    // and its buttons go inactive.
    bar.SetPageSize(100);
    EXPECT_TRUE(bar.mInactive);
    EXPECT_TRUE(bar.mDownButton->mInactive);
    EXPECT_EQ(bar.mValue, 0);
    bar.SetHideWhenNotNeeded(true);
    EXPECT_FALSE(bar.mVisible);
    bar.SetPageSize(10);
    EXPECT_TRUE(bar.mVisible);
    EXPECT_TRUE(bar.mUpButton->mVisible);
}

// Both divisors of the drag are zero here: the value range is 100 - 100 and the free track 180 -
// 180. An unguarded 0 / 0 would store NaN, which would spoil later comparisons.
TEST_F(Scroll, DraggingAFullThumbGivesNoNaN) {
    bar.SetMaximum(100);
    bar.SetPageSize(100);
    // The page size made the bar inactive, and an inactive widget is not hit by the press.
    bar.SetInactive(false);  // as a derived bar might
    t.manager.HandlePointerDown(105, 50, 1);
    EXPECT_TRUE(bar.mDragging);
    listener.values.clear();
    t.manager.HandlePointerMove(105, 80);
    ASSERT_FALSE(listener.values.empty());
    for (double v : listener.values) EXPECT_FALSE(std::isnan(v));
    EXPECT_EQ(bar.mValue, 0);
}

TEST_F(Scroll, ShortBarHasNoNegativeTrack) {
    bar.ResizeScrollbar(100, 0, 10, 15);
    // Two buttons of 10 do not fit into 15 pixels, so the track is held at 0 while the thumb keeps
    // its least length of 8.
    EXPECT_EQ(bar.GetTrackLength(), 0);
    bar.SetMaximum(100);
    bar.SetPageSize(10);
    bar.mValue = 50;
    EXPECT_EQ(bar.GetThumbLength(), 8);
    bar.ScrollToThumbOffset(3);
    EXPECT_FALSE(std::isnan(bar.mValue));
}

TEST_F(Scroll, DragMovesByThePointerMovement) {
    bar.SetMaximum(100);
    bar.SetPageSize(10);
    // Thumb at 10..28; grab it at y 15 and move 81 pixels: offset from the bar's edge 10 + 81.
    t.manager.HandlePointerDown(105, 15, 1);
    t.manager.HandlePointerMove(105, 15 + 81);
    // The value range of 90 is spread over 180 - 18 = 162 free pixels, so offset 91 gives about
    // 50.56.
    EXPECT_NEAR(bar.mValue, 90.0 * 91 / 162, 1e-9);
    t.manager.HandlePointerUp(105, 96, 1);
    EXPECT_FALSE(bar.mDragging);
}

TEST_F(Scroll, TrackAutoRepeatPagesAt25ThenEvery5) {
    bar.SetMaximum(1000);
    bar.SetPageSize(10);
    t.manager.HandlePointerDown(105, 180, 1);  // after the thumb
    std::vector<int> pagedAt;
    // The press itself pages once, before any update; the ticks below count from there.
    EXPECT_EQ(bar.mValue, 10);
    double last = bar.mValue;
    for (int tick = 1; tick <= 40; ++tick) {
        t.manager.UpdateTick();
        if (bar.mValue != last) pagedAt.push_back(tick);
        last = bar.mValue;
    }
    EXPECT_EQ(pagedAt, (std::vector<int>{25, 30, 35, 40}));
    t.manager.HandlePointerUp(105, 180, 1);
    EXPECT_EQ(bar.mPagingState, 0);
}

TEST_F(Scroll, PagingStopsWhenTheThumbReachesThePointer) {
    bar.SetMaximum(100);
    bar.SetPageSize(10);
    t.manager.HandlePointerDown(105, 40, 1);  // thumb 10..28, pointer just after it
    EXPECT_EQ(bar.mValue, 10);                // thumb now at 26..44: under the pointer
    t.manager.UpdateTick();
    EXPECT_EQ(bar.mPagingState, 0);
    // Thirty more updates pass the 25-tick delay, so a repeat still running would show in the
    // value.
    for (int i = 0; i < 30; ++i) t.manager.UpdateTick();
    EXPECT_EQ(bar.mValue, 10);
}

// The first repeat waits as long as paging does, but then comes on each update, not on every
// fifth.
TEST_F(Scroll, ArrowStepsOnPressThenEveryUpdateFromThe25th) {
    bar.SetMaximum(1000);
    bar.SetPageSize(10);
    t.manager.HandlePointerMove(105, 195);
    t.manager.HandlePointerDown(105, 195, 1);  // button 1
    EXPECT_EQ(bar.mValue, 1);
    std::vector<int> steppedAt;
    double last = bar.mValue;
    for (int tick = 1; tick <= 27; ++tick) {
        t.manager.UpdateTick();
        if (bar.mValue != last) steppedAt.push_back(tick);
        last = bar.mValue;
    }
    EXPECT_EQ(steppedAt, (std::vector<int>{25, 26, 27}));
    t.manager.HandlePointerUp(105, 195, 1);
    t.manager.HandlePointerDown(105, 5, 1);  // button 0
    // One step from the press and three from the ticks made 4; the other arrow takes one off.
    EXPECT_EQ(bar.mValue, 3);
}

TEST_F(Scroll, PaintsTrackThumbAndArrows) {
    bar.SetMaximum(100);
    bar.SetPageSize(50);
    // Set by hand to get the pressed look of the part after the thumb without sending input.
    bar.mPagingState = 2;
    RecordingImage img(10, 200);
    Graphics g(&img);
    bar.Paint(g);
    // Thumb 90 long from 10; the track after it is dark while paging that way.
    EXPECT_EQ(img.log.front(), "FillRect (0,0,10,10) #232.232.232.255 0");
    EXPECT_EQ(img.log[1], "FillRect (0,10,10,90) #212.212.212.255 0");
    EXPECT_EQ(img.log.back(), "FillRect (0,100,10,100) #48.48.48.255 0");

    // The arrow is the button's own work, so it is painted separately on an image of the button's
    // size.
    RecordingImage arrow(10, 10);
    Graphics ag(&arrow);
    bar.mDownButton->Paint(ag);
    // Pointing down, not pressed: rows 1, 3, 5, 7 wide going up from y 6.
    std::vector<std::string> rows(arrow.log.end() - 4, arrow.log.end());
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "FillRect (4,6,1,1) #0.0.0.255 0", "FillRect (3,5,3,1) #0.0.0.255 0",
                        "FillRect (2,4,5,1) #0.0.0.255 0", "FillRect (1,3,7,1) #0.0.0.255 0"}));
}
