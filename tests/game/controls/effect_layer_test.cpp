/*
 * Checks how a flight layer lies on its parent and when its visualizers are drawn. The layer takes
 * its size from the parent at construction and sits at offset zero, so drawing the parent is
 * enough to reach the flights. One-pixel visualizers take the place of real flights, which lets a
 * 6 x 4 memory image show both where and in which order they were drawn.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Control.h"
#include "game/board/animations/FlyFlowersVisualizer.h"
#include "game/controls/FlyFlowersEffectLayer.h"

namespace {

using zelvo::kandrel::FlyFlowersEffectLayer;
using zelvo::plinth::Point;

// Fills one pixel of the layer with its colour.
class Dot : public zelvo::kandrel::FlyFlowersVisualizer {
public:
    Dot(Point at, uint32_t colour) : FlyFlowersVisualizer(nullptr), at_(at), colour_(colour) {}
    void draw(Plinth::Graphics& g) override {
        g.SetColor(Plinth::Color(colour_ >> 16 & 0xFF, colour_ >> 8 & 0xFF, colour_ & 0xFF));
        g.FillRect(at_.x, at_.y, 1, 1);
    }

private:
    Point at_;
    uint32_t colour_;
};

TEST(FlyFlowersEffectLayer, UnderAParentItCoversTheParentAndDrawsItsFlightsInOrder) {
    zelvo::plinth::Control screen;
    screen.set_position({30, 40});
    screen.set_size({6, 4});
    FlyFlowersEffectLayer layer(screen);
    EXPECT_EQ(layer.parent(), &screen);
    EXPECT_EQ(layer.position(), (Point{0, 0}));
    EXPECT_EQ(layer.size(), (Point{6, 4}));
    EXPECT_EQ(layer.absolute_position(), (Point{30, 40}));
    EXPECT_TRUE(layer.is_empty());

    Dot red({1, 1}, 0xFF0000u), green({1, 1}, 0x00FF00u), blue({4, 2}, 0x0000FFu);
    layer.add_visualizer(&red);
    layer.add_visualizer(&green);  // over the red: added later, drawn later
    layer.add_visualizer(&blue);
    EXPECT_FALSE(layer.is_empty());

    // Drawing the parent draws the layer with it.
    Plinth::MemoryImage target;
    target.Allocate(6, 4);
    target.ClearPixels();
    {
        Plinth::Graphics g(&target);
        screen.draw_to(g, 0, 0);
    }
    const uint32_t* px = target.GetPixels();
    EXPECT_EQ(px[1 * 6 + 1], 0xFF00FF00u);
    EXPECT_EQ(px[2 * 6 + 4], 0xFF0000FFu);
    // Three dots leave two lit pixels, because red and green share (1, 1). The screen's own place
    // at (30, 40) must not shift them, as it is drawn at (0, 0).
    int drawn = 0;
    for (int i = 0; i < 24; ++i) drawn += px[i] != 0;
    EXPECT_EQ(drawn, 2);
}

}  // namespace
