/*
 * Checks how a slider builds its track from one 30 x 10 image of three cells: the left end, a
 * middle part repeated as needed, and the right end.
 */
#include <gtest/gtest.h>

#include "engine/graphics/Graphics.h"
#include "engine/widgets/Slider.h"
#include "widget_test_support.h"

using namespace Plinth;
using namespace kandrel::test;

// The middle cells reach the right end cell for every width, the last one cut to what is left.
TEST(SliderTest, MiddleCellsFillTheTrackUpToTheEndCell) {
    // The two ends take 20 pixels and the middle gets the rest. Width 31 leaves 11: one whole cell
    // at 10 and a single column at 20.
    struct Case {
        int width;
        std::vector<std::string> middle;
    } cases[] = {
        {20, {}},
        {21, {"Blit 10,0 (10,0,1,10) #255.255.255.255 0"}},
        {30, {"Blit 10,0 (10,0,10,10) #255.255.255.255 0"}},
        {31, {"Blit 10,0 (10,0,10,10) #255.255.255.255 0", "Blit 20,0 (10,0,1,10) #255.255.255.255 0"}},
        {40, {"Blit 10,0 (10,0,10,10) #255.255.255.255 0", "Blit 20,0 (10,0,10,10) #255.255.255.255 0"}},
        {41,
         {"Blit 10,0 (10,0,10,10) #255.255.255.255 0", "Blit 20,0 (10,0,10,10) #255.255.255.255 0",
          "Blit 30,0 (10,0,1,10) #255.255.255.255 0"}},
    };
    Image track;
    track.mWidth = 30;
    track.mHeight = 10;
    for (const Case& c : cases) {
        Slider s(&track, nullptr, 4, nullptr);
        s.mWidth = c.width;
        s.mHeight = 10;
        RecordingImage img(100, 10);
        Graphics g(&img);
        s.Paint(g);
        // The right end is painted last and placed from the right edge, at width - 10, so it meets
        // the middle without a gap.
        std::vector<std::string> expected = {"Blit 0,0 (0,0,10,10) #255.255.255.255 0"};
        expected.insert(expected.end(), c.middle.begin(), c.middle.end());
        expected.push_back("Blit " + std::to_string(c.width - 10) + ",0 (20,0,10,10) #255.255.255.255 0");
        EXPECT_EQ(img.log, expected) << c.width;
    }
}
