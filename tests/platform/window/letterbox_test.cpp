#include "platform/window/letterbox.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

// Where a picture lands: scaled to fill the narrower direction, the other size cut to whole
// pixels (losing one where single precision rounds it down), the bars halved.
TEST(Letterbox, ThePictureFillsWhatItsProportionsAllowCentred) {
    struct Case {
        int windowWidth, windowHeight, pictureWidth, pictureHeight;
        Letterbox box;
    };
    const Case cases[] = {
        {160, 120, 160, 120, {0, 0, 160, 120, 1.0f}},
        {1280, 1024, 800, 600, {0, 32, 1280, 960, 1.6f}},          // bars above and below
        {1920, 1080, 800, 600, {240, 0, 1440, 1080, 1.8f}},        // bars left and right
        {400, 200, 160, 120, {67, 0, 266, 200, 200.0f / 120.0f}},  // the odd pixel to the far bar
        {63, 40, 800, 600, {5, 0, 53, 39, 40.0f / 600.0f}},        // a row lost to rounding
        {1024, 768, 800, 600, {0, 0, 1024, 768, 1.28f}},           // the same proportions
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowWidth << " x " << c.windowHeight);
        EXPECT_EQ(LetterboxFor(c.windowWidth, c.windowHeight, c.pictureWidth, c.pictureHeight), c.box);
    }
    EXPECT_TRUE(LetterboxFor(0, 0, 800, 600).Empty());
    EXPECT_TRUE(LetterboxFor(800, 600, 0, 0).Empty());
}

TEST(Letterbox, AWindowPixelMapsToThePicturePixelUnderIt) {
    const Letterbox box = LetterboxFor(1280, 1024, 800, 600);
    struct Case {
        IntPoint window, picture;
    };
    const Case
        cases
            [] =
                {
                    {{0, 32}, {0, 0}},         {{1, 33}, {0, 0}},        {{2, 34}, {1, 1}},
                    {{1279, 991}, {799, 599}}, {{640, 512}, {400, 300}}, {{0, 31}, {0, -1}},
                    {{0, 992}, {0, 600}},  // the bars lie beyond the picture's edges
                };
    for (const Case& c : cases)
        EXPECT_EQ(WindowToPicture(box, c.window), c.picture) << c.window.x << ", " << c.window.y;
    // No picture: the window's own pixels.
    EXPECT_EQ(WindowToPicture(Letterbox{}, {5, 7}), (IntPoint{5, 7}));
}

}  // namespace
