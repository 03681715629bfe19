#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"
#include "framework/fake_widget_host.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/CursorEvents.h"
#include "framework/plinth/Input.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/TextSpot.h"
#include "game/controls/CursorControl.h"
#include "game/controls/ImageWithTextControl.h"
#include "game/controls/ListBoxControl.h"
#include "game/controls/ScrollBarControl.h"
#include "hud_skin.h"
#include "platform/system/crand.h"

namespace {

using kandrel::test::HudSkin;
using zelvo::kandrel::CursorControl;
using zelvo::kandrel::ImageWithTextControl;
using zelvo::kandrel::ListBoxControl;
using zelvo::kandrel::ScrollBarControl;
using zelvo::plinth::Point;

// The cursor as the test places it, inside the window or not.
class TestCursor : public CursorControl {
public:
    bool inside = true;

    TestCursor() : CursorControl(nullptr) {}

    // Moves the cursor as the framework reports a move.
    bool move_to(Point at) {
        input.set_cursor(at);
        zelvo::plinth::PositionEvent event(input, {0, 0});
        EXPECT_TRUE(accepts(event));
        return handle(event);
    }

protected:
    bool cursor_in_window(Point& at) const override {
        at = input.cursor();
        return inside;
    }

private:
    zelvo::plinth::Input input;
};

std::string CursorSkin(bool loop) {
    std::string stars;
    for (int i = 0; i < 4; ++i)
        stars += "<t" + std::to_string(i) + " play_time=\"0.5\" loop=\"" + (loop ? "true" : "false") + "\"/>";
    return "<root><main_menu><cursor_menu_star>" + stars + "</cursor_menu_star></main_menu></root>";
}

std::vector<HudSkin::Picture> CursorPictures() {
    std::vector<HudSkin::Picture> pictures;
    for (int i = 0; i < 4; ++i)
        pictures.push_back({"root/main_menu/cursor_menu_star/t" + std::to_string(i), 4, 4, 0xFFFFFF00u, 2});
    return pictures;
}

class CursorTest : public ::testing::TestWithParam<bool> {
protected:
    CursorTest() : skin(CursorPictures(), {}, CursorSkin(GetParam())) { platform::CSrand(3); }
    HudSkin skin;
};

TEST_P(CursorTest, AFastMoveLeavesAStarEveryThreePixels) {
    TestCursor cursor;
    EXPECT_FALSE(cursor.move_to({100, 50}));  // the move stays for other controls
    cursor.update(0.01f);
    EXPECT_EQ(cursor.star_centres(), (std::vector<Point>{{100, 50}}));
    cursor.update(0.01f);  // resting: one more star where it rests
    EXPECT_EQ(cursor.star_count(), 2);

    cursor.clear();
    cursor.move_to({100, 50});
    cursor.move_to({130, 50});
    cursor.update(0.0f);
    std::vector<Point> expected;
    for (int x = 100; x < 130; x += 3) expected.push_back({x, 50});
    EXPECT_EQ(cursor.star_centres(), expected);
}

TEST_P(CursorTest, LeavingTheWindowForgetsThePath) {
    TestCursor cursor;
    cursor.move_to({10, 10});
    cursor.inside = false;
    cursor.update(0.01f);
    EXPECT_EQ(cursor.star_count(), 0);
    cursor.inside = true;
    cursor.move_to({200, 10});
    cursor.update(0.0f);
    // Only where it came back: no streak from where it left.
    EXPECT_EQ(cursor.star_centres(), (std::vector<Point>{{200, 10}}));
}

TEST_P(CursorTest, StarsFallAndGoWhenTheirAnimationEndsEvenWhenTheSkinLoopsIt) {
    TestCursor cursor;
    cursor.move_to({50, 50});
    cursor.update(0.0f);
    cursor.inside = false;
    for (int i = 0; i < 20; ++i) cursor.update(0.02f);
    ASSERT_EQ(cursor.star_count(), 1);
    EXPECT_NE(cursor.star_centres()[0], (Point{50, 50}));
    for (int i = 0; i < 20; ++i) cursor.update(0.02f);
    EXPECT_EQ(cursor.star_count(), 0);
}

// A screen-sized backdrop under the trail, as the menu's screen lies under it.
class Backdrop : public zelvo::plinth::Control {
public:
    void draw(Plinth::Graphics& g) override {
        g.SetColor(Plinth::Color(20, 40, 160));
        g.FillRect(0, 0, size().x, size().y);
    }
};

TEST_P(CursorTest, EachPassRepaintsOnlyWhereStarsWereAndAreAndShowsWhatAWholeRepaintShows) {
    constexpr int kWidth = 200, kHeight = 120;
    constexpr float kStep = 0.02f;
    constexpr size_t kDart = 4;
    kandrel::test::QuietWidgetHost host;
    Plinth::WidgetManager manager(&host);
    manager.Resize(kWidth, kHeight);
    Plinth::MemoryImage screen;
    screen.Allocate(kWidth, kHeight);
    manager.SetTargetImage(&screen);
    Backdrop backdrop;
    backdrop.set_size({kWidth, kHeight});
    TestCursor cursor;
    cursor.set_size(backdrop.size());
    backdrop.add_child(cursor);
    manager.AttachChild(&backdrop.widget());
    manager.PaintDirty();

    // Rests, darts across, rests again, then leaves while its stars fall and go.
    std::vector<std::function<void()>> moves(10, [] {});
    moves[0] = [&] { cursor.move_to({100, 50}); };
    moves[kDart] = [&] {
        cursor.move_to({130, 60});
        cursor.move_to({160, 90});
    };
    moves.push_back([&] { cursor.inside = false; });
    moves.resize(moves.size() + 30, [] {});
    int passes = 0;
    for (size_t k = 0; k < moves.size(); ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        moves[k]();
        cursor.update(kStep);
        const bool painted = manager.PaintDirty();
        const Plinth::Rect area = manager.PaintedArea();
        const std::vector<uint32_t> partial(screen.GetPixels(), screen.GetPixels() + kWidth * kHeight);
        if (painted) {
            ++passes;
            // A star is a few pixels: a resting cursor's young stars repaint a small patch, and
            // even the dart with its older stars far less than the screen.
            EXPECT_LT(area.mWidth * area.mHeight, k < kDart ? kWidth * kHeight / 16 : kWidth * kHeight / 2);
        }
        backdrop.widget().SetAllDirty();
        manager.PaintDirty();
        ASSERT_TRUE(std::equal(partial.begin(), partial.end(), screen.GetPixels())) << "stale pixels";
    }
    EXPECT_GE(passes, 10);
    ASSERT_EQ(cursor.star_count(), 0);
    // With every star gone nothing is left to repaint.
    cursor.update(kStep);
    EXPECT_FALSE(manager.PaintDirty());
}

INSTANTIATE_TEST_SUITE_P(LoopingOrNot, CursorTest, ::testing::Bool());

TEST(ImageWithTextControl, CentresTheShorterOfPictureAndText) {
    HudSkin skin({}, {"font"}, "<root/>");
    struct Case {
        int width, height;
        float scale;
        Point picture, text, size;
    };
    // The text is one line of the 3 x 5 font: "12" is 6 x 5.
    const Case cases[] = {
        {8, 12, 1.0f, {0, 0}, {12, 3}, {18, 12}},  // taller picture: the text is centred
        {8, 12, 0.5f, {0, 0}, {8, 0}, {14, 6}},    // scaled down to 6: one pixel left over, rounded down
        {4, 2, 1.0f, {0, 1}, {8, 0}, {14, 5}},     // taller text: the picture is centred
        {3, 3, 1.5f, {0, 0}, {9, 0}, {15, 5}},     // 4.5 rounds to 5, as tall as the text
    };
    for (const Case& c : cases) {
        auto image = std::make_shared<Plinth::MemoryImage>();
        image->Allocate(c.width, c.height);
        auto text = std::make_shared<zelvo::plinth::TextSpot>();
        text->set_font(zelvo::plinth::skin()->font("font"));
        text->set_text("12");
        text->set_size(100, 0);  // the widest the text may be
        ImageWithTextControl control(image, c.scale, text, 4);
        EXPECT_EQ(control.picture().position(), c.picture) << c.width << "x" << c.height << " " << c.scale;
        EXPECT_EQ(control.text().position(), c.text) << c.width << "x" << c.height << " " << c.scale;
        EXPECT_EQ(control.size(), c.size) << c.width << "x" << c.height << " " << c.scale;
    }
}

TEST(ScrollBarControl, ThumbTravelsTheShortenedTrack) {
    HudSkin skin({}, {}, "<root><bar dimensions=\"16 132\"/></root>");
    ScrollBarControl bar("root/bar");
    bar.ResizeScrollbar(0, 0, 16, 132);
    bar.mUpButton->SetBounds(0, 0, 16, ScrollBarControl::kUpArrowHeight);
    EXPECT_EQ(bar.GetTrackLength(), 100);  // 132 - 20 - 12
    struct Case {
        double maximum, page, value;
        int thumb;
    };
    const Case cases[] = {
        {100, 120, 0, 20},  // the page exceeds the range
        {100, 100, 0, 20},  // the page covers the range exactly: no division by zero
        {0, 0, 0, 20},      // an empty list
        {100, 50, 0, 20},   // the top
        {100, 50, 50, 70},  // the bottom: 20 + (100 - 50)
        {100, 50, 25, 45},  // half way
    };
    for (const Case& c : cases) {
        bar.SetMaximum(c.maximum);
        bar.SetPageSize(c.page);
        bar.ScrollToValue(c.value);
        EXPECT_EQ(bar.GetThumbPosition(), c.thumb) << c.maximum << " " << c.page << " " << c.value;
    }
}

// The game's list box brings the game's scroll bar once its lines overflow, and the bar's up
// arrow is 20 high whatever the bar's width makes it.
TEST(ListBoxControl, OverflowingLinesBringTheGameScrollBar) {
    HudSkin skin({}, {"root/list/font"},
                 "<root><list position=\"0 0\" dimensions=\"100 60\"><scrollbar dimensions=\"16 60\"/>"
                 "</list></root>");
    zelvo::plinth::Control root;
    root.set_size({200, 200});
    ListBoxControl list(&root.widget(), "root/list");
    EXPECT_EQ(list.scroll_bar(), nullptr);
    for (int i = 0; i < 30; ++i) list.add_line("line " + std::to_string(i));
    auto* bar = dynamic_cast<ScrollBarControl*>(list.scroll_bar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->mUpButton->mHeight, ScrollBarControl::kUpArrowHeight);
    EXPECT_EQ(bar->GetTrackLength(), 60 - 20 - 12);
}

}  // namespace
