// The tutorial veil: its shade, the holes cut into it, its fades and how it is drawn.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/graphics/Color.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Control.h"
#include "game/tutorial/TutorialOverlay.h"

namespace zelvo::kandrel {
namespace {

constexpr int kSide = 6;

// The pixels are written straight into the buffer, so the image is told afterwards that they
// changed.
Plinth::MemoryImage make_image(int width, int height, uint32_t fill) {
    Plinth::MemoryImage image(nullptr);
    image.Allocate(width, height);
    uint32_t* pixels = image.GetPixels();
    for (int i = 0; i < width * height; ++i) pixels[i] = fill;
    image.NotePixelsChanged();
    return image;
}

// Rows follow one another in the buffer: in an image 6 wide, (1,2) is element 13. Nothing checks
// the range, so the coordinates must lie inside.
uint32_t pixel(Plinth::MemoryImage& image, int x, int y) {
    return image.GetPixels()[y * image.GetWidth() + x];
}
// The alpha is the top byte, so 0x7D102030 gives 0x7D, which is 125.
uint32_t alpha(Plinth::MemoryImage& image, int x, int y) { return pixel(image, x, y) >> 24; }

// Starts from an opaque colour, so a shade that blended with the old pixels instead of replacing
// them would fail.
TEST(TutorialOverlayTest, TheShadeIsBlackAtItsAlphaEverywhereWhateverWasThere) {
    Plinth::MemoryImage overlay = make_image(kSide, kSide, 0xFF12AB34u);
    shade_overlay(overlay);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) ASSERT_EQ(pixel(overlay, x, y), 0x7D000000u) << x << "," << y;
}

TEST(TutorialOverlayTest, AHoleTakesTheShapesAlphaAwayAndKeepsTheColour) {
    struct Case {
        uint32_t shape_alpha;
        uint32_t left;
    };
    // 125 x (255 - a) / 255, rounded to nearest.
    const Case cases[] = {{255, 0}, {0, 125}, {128, 62}, {1, 125}, {254, 0}, {200, 27}};
    // Alpha 200 tells rounding from truncation: 125 x 55 / 255 is 26.96, so 27 is left, not 26.
    // Alpha 1 gives 124.5, which goes up to 125.
    for (const Case& c : cases) {
        Plinth::MemoryImage overlay = make_image(kSide, kSide, 0x7D102030u);
        Plinth::MemoryImage shape = make_image(2, 2, (c.shape_alpha << 24) | 0xFFFFFFu);
        cut_overlay_hole(overlay, {1, 2}, shape);
        // The 2 by 2 shape at (1,2) covers columns 1 to 2 and rows 2 to 3. Two opposite corners
        // are checked, then neighbours to the left, right and below.
        EXPECT_EQ(pixel(overlay, 1, 2), (c.left << 24) | 0x102030u) << c.shape_alpha;
        EXPECT_EQ(pixel(overlay, 2, 3), (c.left << 24) | 0x102030u) << c.shape_alpha;
        EXPECT_EQ(alpha(overlay, 0, 2), 125u);
        EXPECT_EQ(alpha(overlay, 3, 2), 125u);
        EXPECT_EQ(alpha(overlay, 1, 4), 125u);
    }
}

TEST(TutorialOverlayTest, AShapeCrossingTheEdgeCutsOnlyInsideTheOverlay) {
    Plinth::MemoryImage overlay = make_image(kSide, kSide, 0x7D000000u);
    Plinth::MemoryImage shape = make_image(3, 3, 0xFFFFFFFFu);
    // The 3 by 3 shape spans columns -1 to 1 and rows 4 to 6, of which only columns 0 to 1 and
    // rows 4 to 5 are on the overlay.
    cut_overlay_hole(overlay, {-1, kSide - 2}, shape);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool inside = x <= 1 && y >= kSide - 2;
            EXPECT_EQ(alpha(overlay, x, y), inside ? 0u : 125u) << x << "," << y;
        }
    // Wholly outside, touching only the corner point: the nearest pixel, (5,5), keeps its alpha.
    cut_overlay_hole(overlay, {kSide, kSide}, shape);
    EXPECT_EQ(alpha(overlay, kSide - 1, kSide - 1), 125u);
}

// A control that paints its whole area opaque.
class Patch : public zelvo::plinth::Control {
public:
    explicit Patch(zelvo::plinth::Control& parent) : Control(parent, "") {}
    // Paints from its own (0,0), so where the patch lands depends on the graphics it is given.
    void draw(Plinth::Graphics& g) override {
        g.SetColor(Plinth::Color(10, 20, 30));
        g.FillRect(0, 0, size().x, size().y);
    }
};

TEST(TutorialOverlayTest, AControlIsCutWhereItStandsOnTheScreen) {
    zelvo::plinth::Control screen;
    screen.set_position({1, 1});
    Patch patch(screen);
    patch.set_position({2, 1});
    patch.set_size({2, 3});
    Plinth::MemoryImage overlay = make_image(kSide, kSide, 0x7D000000u);
    // The parent's (1,1) and the patch's (2,1) add up to (3,2); with size 2 by 3 the hole is
    // columns 3 to 4 and rows 2 to 4.
    cut_overlay_control_hole(overlay, patch);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool under = x >= 3 && x <= 4 && y >= 2 && y <= 4;
            EXPECT_EQ(alpha(overlay, x, y), under ? 0u : 125u) << x << "," << y;
        }
    // A control with no area leaves the veil whole.
    Plinth::MemoryImage whole = make_image(kSide, kSide, 0x7D000000u);
    // One zero side is enough for no area, even with the height still 3.
    patch.set_size({0, 3});
    cut_overlay_control_hole(whole, patch);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) EXPECT_EQ(alpha(whole, x, y), 125u) << x << "," << y;
}

TEST(TutorialOverlayTest, EachFadeTakesHalfASecondAndEndsExactly) {
    // Does not divide half a second evenly: 15 steps reach 0.495 s and a value of about 0.99, and
    // the 16th would overshoot, so the exact end value shows the clamp.
    const float dt = 0.033f;
    float value = 0.0f;
    int steps = 0;
    while (!fade_overlay_in(value, dt)) ++steps;
    // The loop counts only the calls that returned false; the one that finished the fade is added
    // here.
    EXPECT_EQ(steps + 1, 16);
    EXPECT_EQ(value, 1.0f);
    steps = 0;
    while (!fade_overlay_out(value, dt)) ++steps;
    EXPECT_EQ(steps + 1, 16);
    EXPECT_EQ(value, 0.0f);
}

TEST(TutorialOverlayTest, TheOverlayIsDrawnPlainAtOneFadedBetweenAndNotAtZero) {
    Plinth::MemoryImage overlay = make_image(2, 2, 0xFF000000u);
    // Draws the black overlay on a fresh white window and returns the low colour byte: 255 is
    // untouched, 0 fully covered.
    auto drawn = [&](float a) {
        Plinth::MemoryImage window = make_image(2, 2, 0xFFFFFFFFu);
        Plinth::Graphics g(&window);
        draw_overlay(g, overlay, a);
        return pixel(window, 1, 1) & 0xFFu;
    };
    EXPECT_EQ(drawn(0.0f), 255u);
    EXPECT_EQ(drawn(-0.5f), 255u);
    EXPECT_EQ(drawn(1.0f), 0u);
    const uint32_t half = drawn(0.5f);
    // Half of 255 is about 127; the range leaves room for rounding in the blend.
    EXPECT_GT(half, 120u);
    EXPECT_LT(half, 135u);
}

}  // namespace
}  // namespace zelvo::kandrel
