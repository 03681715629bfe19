/*
 * Checks controls layered over toolkit widgets: placement from skin attributes, move and resize
 * hooks, hit testing, parent links and drawing. The fixture writes a small skin file and makes it
 * current before each test, so controls find their entries by paths such as root/menu. Probe
 * records its hooks as text and fills itself with one colour, so call order and clipping can be
 * read from a string and from pixels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../engine/fonts/font_test_util.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/Widget.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "support/test_env.h"

namespace {

using zelvo::plinth::Control;
using zelvo::plinth::Point;

// Records the placement hooks; may snap moves back and fills its area when drawn.
class Probe : public Control {
public:
    using Control::Control;
    // The proposed position arrives by reference and can be changed before it is applied. Writing
    // the current position back cancels the move, and on_moved is then not called.
    void on_moving(Point& p) override {
        trace += "moving ";
        if (snap) p = position();
    }
    void on_moved() override { trace += "moved "; }
    void on_resizing(Point&) override { trace += "resizing "; }
    void on_resized() override { trace += "resized "; }
    // Draws from 0, 0 in the control's own coordinates; the offset comes from the translation
    // already set on g.
    void draw(Plinth::Graphics& g) override {
        g.SetColor(Plinth::Color(color));
        g.FillRect(0, 0, size().x, size().y);
    }
    std::string trace;
    bool snap = false;
    uint32_t color = 0xFFFF0000u;
};

// A skin with a few placed controls, current for the test.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string dir = kandrel::test::MakeTempDir("ctl");
        // The skin and text files are named before create_skin is called, so the new skin has
        // these entries.
        zelvo::plinth::set_skin_file(
            fonttest::WriteFile(dir, "skin.xml",
                                "<root><menu position=\"10 20\" dimensions=\"100 50\">"
                                "<play position=\"400 7\" align=\"center\"/>"
                                "<quit position=\"400 7\" align=\"right\"/>"
                                "<help position=\"400 7\" align=\"left\"/>"
                                "<news align=\"center\"/>"
                                "<bad position=\"5 5\" dimensions=\"-5 10\"/>"
                                "</menu></root>"));
        zelvo::plinth::set_texts_file("");
        zelvo::plinth::create_skin(nullptr);
    }
};

TEST_F(ControlTest, PlacedFromTheSkinOrLeftAtTheOrigin) {
    Control placed("root/menu");
    EXPECT_EQ(placed.position(), (Point{10, 20}));
    EXPECT_EQ(placed.size(), (Point{100, 50}));
    EXPECT_EQ(placed.skin_path(), "root/menu");
    Control bare("");
    EXPECT_EQ(bare.position(), Point{});
    EXPECT_EQ(bare.size(), Point{});
    // Each axis is clamped separately: a width of -5 becomes 0 while the height stays 10.
    Control negative("root/menu/bad");
    EXPECT_EQ(negative.size(), (Point{0, 10}));
    EXPECT_TRUE(bare.is_visible());
    EXPECT_TRUE(bare.is_enabled());
}

TEST_F(ControlTest, MovesAndResizesThroughTheirHooks) {
    Probe probe;
    // The size is clamped to {0, 10} first, so the next call changes nothing and runs no hooks.
    // The repeated set_position is skipped likewise, which leaves one pair of each in the trace.
    probe.set_size({-5, 10});
    EXPECT_EQ(probe.size(), (Point{0, 10}));
    probe.set_size({0, 10});
    probe.set_position({3, 4});
    probe.set_position({3, 4});
    EXPECT_EQ(probe.trace, "resizing resized moving moved ");
    probe.trace.clear();
    probe.snap = true;
    probe.set_position({9, 9});
    EXPECT_EQ(probe.position(), (Point{3, 4}));
    EXPECT_EQ(probe.trace, "moving ");
}

TEST_F(ControlTest, ContainsExcludesTheRightAndBottomEdges) {
    Control parent;
    parent.set_position({100, 200});
    Control child;
    parent.add_child(child);
    child.set_position({10, 20});
    child.set_size({5, 4});
    EXPECT_EQ(child.absolute_position(), (Point{110, 220}));
    // The child covers x 110 to 114 and y 220 to 223, so 115 and 224 lie just outside. {10, 20} is
    // its position within the parent and misses, because contains takes absolute coordinates.
    const std::pair<Point, bool> cases[] = {
        {{110, 220}, true},  {{114, 223}, true},  {{115, 220}, false},
        {{110, 224}, false}, {{109, 221}, false}, {{10, 20}, false},
    };
    for (const auto& [p, inside] : cases) EXPECT_EQ(child.contains(p), inside) << p.x << "," << p.y;
}

TEST_F(ControlTest, AlignMovesBySizeOnlyWithBothKeys) {
    struct Case {
        const char* path;
        Point expected;
    };
    // The width comes from the control, not the skin: right alignment gives 400 - 101 = 299. The
    // news entry has no position and none has no entry, so both controls stay at {1, 2}.
    const Case cases[] = {
        {"root/menu/play", {350, 7}},  // 101 / 2 = 50
        {"root/menu/quit", {299, 7}}, {"root/menu/help", {400, 7}},
        {"root/menu/news", {1, 2}},   {"root/menu/none", {1, 2}},
    };
    for (const Case& c : cases) {
        Control control;
        control.set_position({1, 2});
        control.set_size({101, 10});
        zelvo::plinth::align_control(control, c.path);
        EXPECT_EQ(control.position(), c.expected) << c.path;
    }
}

TEST_F(ControlTest, AChildOutlivingItsParentIsLeftParentless) {
    Control child;
    {
        // Declared after child, so both parents are destroyed first, at the closing brace.
        Control parent;
        Control other;
        parent.add_child(child);
        EXPECT_EQ(child.parent(), &parent);
        // The parent link exists twice, on the control and on its widget. Both must change
        // together, and both must be null once the parent is gone.
        EXPECT_EQ(child.widget().mParent, &parent.widget());
        other.add_child(child);  // moving to another parent leaves the first
        EXPECT_FALSE(parent.widget().HasChild(&child.widget()));
        parent.add_child(child);
    }
    EXPECT_EQ(child.parent(), nullptr);
    EXPECT_EQ(child.widget().mParent, nullptr);
    child.detach();  // nothing left to detach from
    // The mapping from widget back to control still works without a parent; a widget that belongs
    // to no control gives null.
    EXPECT_EQ(Control::of_widget(&child.widget()), &child);
    Plinth::Widget plain;
    EXPECT_EQ(Control::of_widget(&plain), nullptr);
}

TEST_F(ControlTest, DrawToPaintsTheTreeAtTheOffsetUnlessHidden) {
    Plinth::MemoryImage image;
    image.Allocate(8, 4);
    Probe parent;
    parent.set_size({2, 2});
    Probe child;
    child.color = 0xFF00FF00u;
    parent.add_child(child);
    child.set_position({1, 1});
    child.set_size({2, 2});
    Plinth::Graphics g(&image);
    // The parent covers (3, 1) to (4, 2). The child starts at (4, 2) and would reach (5, 3), but
    // clipping leaves only its first pixel.
    parent.draw_to(g, 3, 1);
    // The translation used for the offset must be undone afterwards, or later drawing with g would
    // be shifted.
    EXPECT_EQ(g.mTransX, 0.0f);
    const uint32_t* p = image.GetPixels();
    auto at = [&](int x, int y) { return p[y * 8 + x]; };
    EXPECT_EQ(at(3, 1), 0xFFFF0000u);
    EXPECT_EQ(at(4, 2), 0xFF00FF00u);  // the child, clipped to the parent's 2 x 2
    EXPECT_EQ(at(5, 3), 0u);
    EXPECT_EQ(at(2, 1), 0u);

    // Cleared so that pixels from the first drawing cannot be mistaken for output of the hidden
    // parent.
    image.ClearPixels();
    parent.hide();
    parent.draw_to(g, 3, 1);
    EXPECT_EQ(image.GetPixels()[1 * 8 + 3], 0u);
    parent.set_visible(true);
    // At offset 0, 0 the child would paint (1, 1) green, so red there shows that it was skipped
    // while its parent was drawn.
    child.hide();
    parent.draw_to(g, 0, 0);
    EXPECT_EQ(image.GetPixels()[1 * 8 + 1], 0xFFFF0000u);
    parent.disable();
    EXPECT_FALSE(parent.is_enabled());
}

}  // namespace
