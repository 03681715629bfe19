/*
 * Tests the wrapper widgets directly on a widget tree, without an application or a window. The
 * fixture writes a small skin whose sizes and colours make each expectation computable, and
 * installs it as the process-wide skin that the widgets' constructors read. The tests then build
 * widgets on the tree's manager, feed it pointer and key events or call widget methods, and check
 * both the wrappers' own accessors and the engine fields beneath them. Since the skin is global
 * and refers to the fixture's resource manager, it is set up and taken down around each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../engine/fonts/font_test_util.h"
#include "../../engine/widgets/widget_test_support.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/EditBox.h"
#include "framework/plinth/ListBox.h"
#include "framework/plinth/ResourceManager.h"
#include "framework/plinth/ScrollBar.h"
#include "framework/plinth/ScrollBarButton.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/Slidebar.h"
#include "support/test_env.h"

namespace {

using kandrel::test::Tree;
using zelvo::plinth::EditBox;
using zelvo::plinth::ListBox;
using zelvo::plinth::ScrollBar;
using zelvo::plinth::ScrollBarButton;
using zelvo::plinth::Slidebar;

constexpr int kLeft = Plinth::POINTER_LEFT;
constexpr int kLeftDouble = Plinth::POINTER_LEFT_DOUBLE;
constexpr int kEnterKey = 13;
// The three thumb colours differ, so a single pixel is enough to tell which thumb image is
// current.
constexpr uint32_t kThumbNormal = 0xFF000011u;
constexpr uint32_t kThumbActive = 0xFF000022u;
constexpr uint32_t kThumbSelected = 0xFF000033u;

// A skin with one of each wrapper: fonts of 10-pixel lines and 4-pixel letters, a slider thumb
// 10 pixels wide, scroll-bar thumbs of three single colours.
class EngineWidgetsTest : public ::testing::Test {
protected:
    // The manifest, skin and text paths are set first, then the skin is created over the fixture's
    // resources, and only then are the "Common" resources loaded into it.
    void SetUp() override {
        dir = kandrel::test::MakeTempDir("widgets");
        fonttest::WritePng(dir, "glyphs.png", 20, 10, std::vector<uint32_t>(200, 0xFFFFFFFFu));
        fonttest::WriteFile(dir, "widths.txt", "4 8 a 4 b 4 c 4 d 4 e 4");
        png("thumb.png", 10, 10, 0xFF808080u);
        // The frame is exactly as large as the "framed" box, 40 x 14, so the painted box can be
        // compared with the image drawn at the origin.
        png("frame.png", 40, 14, 0xFF0000FFu);
        png("t_normal.png", 12, 8, kThumbNormal);
        png("t_active.png", 12, 8, kThumbActive);
        png("t_selected.png", 12, 8, kThumbSelected);
        std::string manifest = "<ResourceManifest><Resources id=\"Common\">";
        // The volume and wide sliders get no font, and the name box gets no thumb below. Tests
        // rely on these gaps to make constructors throw, so adding the entries would break them.
        for (const char* id : {"root/name/font", "root/framed/font", "root/users/font", "root/plain/font"})
            manifest += font(id);
        manifest += image("root/volume/thumb", "thumb.png") + image("root/wide/thumb", "thumb.png") +
                    image("root/framed", "frame.png");
        // Both lists' scroll bars get the same three images. They differ only in the skin, where
        // the "plain" bar has no thumb dimensions.
        for (const char* bar : {"root/users/scrollbar", "root/plain/scrollbar"}) {
            manifest += image(std::string(bar) + "/thumb_normal", "t_normal.png") +
                        image(std::string(bar) + "/thumb_active", "t_active.png") +
                        image(std::string(bar) + "/thumb_selected", "t_selected.png");
        }
        manifest += "</Resources></ResourceManifest>";
        zelvo::plinth::set_resources_file(fonttest::WriteFile(dir, "resources.xml", manifest));
        // The sizes are chosen for easy arithmetic: less the 10-pixel thumb, "volume" leaves 100
        // pixels of travel and "wide" 1000. The lists are 38 pixels high, room for three lines.
        zelvo::plinth::set_skin_file(fonttest::WriteFile(
            dir, "skin.xml",
            "<root>"
            "<name position=\"10 20\" dimensions=\"100 14\"><background color=\"200 201 202\"/>"
            "<border color=\"1 2 3\"/><text color=\"4 5 6\"/><hilite color=\"7 8 9\"/></name>"
            "<framed position=\"0 0\" dimensions=\"40 14\"><background color=\"200 201 202\"/></framed>"
            "<volume position=\"100 100\" dimensions=\"110 10\"/>"
            "<wide position=\"0 200\" dimensions=\"1010 10\"/>"
            "<users position=\"50 300\" dimensions=\"80 38\"><select color=\"9 9 9\"/>"
            "<scrollbar dimensions=\"12 38\"><thumb dimensions=\"12 8\"/></scrollbar></users>"
            "<plain position=\"0 0\" dimensions=\"80 38\"><scrollbar dimensions=\"12 38\"/></plain>"
            "</root>"));
        zelvo::plinth::set_texts_file("");
        zelvo::plinth::create_skin(&resources);
        zelvo::plinth::skin()->load_resources("Common");
    }
    // The skin is process-wide: it must not outlive the test's resources.
    void TearDown() override { zelvo::plinth::create_skin(nullptr); }

    // Writes an image of one colour, so that reading any one of its pixels identifies it.
    void png(const std::string& name, int w, int h, uint32_t pixel) {
        fonttest::WritePng(dir, name, w, h, std::vector<uint32_t>(size_t(w) * size_t(h), pixel));
    }
    // The paths are built from the temporary directory, so loading doesn't depend on a pack root.
    // Several ids may name the same files.
    std::string font(const std::string& id) {
        return "<Font id=\"" + id + "\" path=\"" + dir + "/widths.txt\" image=\"" + dir + "/glyphs.png\"/>";
    }
    std::string image(const std::string& id, const std::string& file) {
        return "<Image id=\"" + id + "\" path=\"" + dir + "/" + file + "\"/>";
    }

    std::string dir;
    zelvo::plinth::ResourceManager resources{nullptr};
    Tree tree{1200, 600};
};

// The registries are process-wide: a fresh process shows where their ids start.
TEST_F(EngineWidgetsTest, WrapperIdsStartAtOneForEachKind) {
    // The threadsafe style runs the test binary again for the child process, so the id counters
    // start untouched. A plain fork would inherit whatever ids earlier tests had used up.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 only if the first widget of each kind has id 1
    // and the second edit box has id 2. That shows the kinds count separately, because the slider
    // and the list made in between don't advance the edit boxes' ids.
    EXPECT_EXIT(
        {
            EditBox edit(&tree.manager, "root/name");
            Slidebar slide(&tree.manager, "root/volume");
            ListBox list(&tree.manager, "root/users");
            EditBox second(&tree.manager, "root/name");
            const bool ok = edit.mId == 1 && slide.mId == 1 && list.mId == 1 && second.mId == 2;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(EngineWidgetsTest, EditBoxIsPlacedColouredAndAttached) {
    EditBox plain(&tree.manager, "root/name");
    EXPECT_EQ(plain.mX, 10);
    EXPECT_EQ(plain.mY, 20);
    EXPECT_EQ(plain.mWidth, 100);
    EXPECT_EQ(plain.mHeight, 14);
    EXPECT_TRUE(tree.manager.HasChild(&plain));
    // A copy of the skin's font, owned by the widget.
    ASSERT_NE(plain.mFont, nullptr);
    // A different pointer from the skin's own font shows that the box doesn't share it.
    EXPECT_NE(plain.mFont, zelvo::plinth::skin()->font("root/name/font"));
    EXPECT_EQ(plain.GetColor(0), Plinth::Color(200, 201, 202));
    EXPECT_EQ(plain.GetColor(1), Plinth::Color(1, 2, 3));
    EXPECT_EQ(plain.GetColor(2), Plinth::Color(4, 5, 6));
    EXPECT_EQ(plain.GetColor(3), Plinth::Color(7, 8, 9));
    EXPECT_EQ(plain.GetColor(4), Plinth::Color(255, 255, 255));  // the engine's, no skin key

    // With a background image the box's own fill and border are transparent, and the image is
    // what shows.
    EditBox framed(&tree.manager, "root/framed");
    EXPECT_EQ(framed.GetColor(0).mAlpha, 0);
    EXPECT_EQ(framed.GetColor(1).mAlpha, 0);
    // What shows is exactly the image drawn alone.
    auto paint = [](auto draw) {
        // Each painting starts from the same black 40 x 14 ground, so differences between two
        // results can come only from what draw adds.
        auto target = std::make_unique<Plinth::MemoryImage>();
        target->Allocate(40, 14);
        Plinth::Graphics g(target.get());
        g.SetColor(Plinth::Color(0, 0, 0));
        g.FillRect(0, 0, 40, 14);
        draw(g);
        return std::vector<uint32_t>(target->GetPixels(), target->GetPixels() + 40 * 14);
    };
    const auto box = paint([&](Plinth::Graphics& g) { framed.Paint(g); });
    const auto alone = paint([](Plinth::Graphics& g) {
        g.DrawImageAt(zelvo::plinth::skin()->image("root/framed").GetImage(), 0, 0);
    });
    // Two samples stand for the picture: the top left corner, and the right end of row 7, at index
    // 40 * 7 + 39 = 319.
    EXPECT_EQ(box[0], alone[0]);
    EXPECT_EQ(box[40 * 7 + 39], alone[40 * 7 + 39]);
    EXPECT_EQ(alone[0] & 0xFFFFFF00u, 0xFF000000u);  // blue, not the black below

    {
        EditBox gone(&tree.manager, "root/name");
        EXPECT_TRUE(tree.manager.HasChild(&gone));
    }
    // Only plain and framed are left: the box in the inner scope took itself off the manager when
    // it was destroyed.
    EXPECT_EQ(tree.manager.mChildren.size(), 2u);
    EXPECT_THROW(EditBox(&tree.manager, "root/volume"), std::exception);  // no font
    // The constructor that threw must leave no half-built child behind, so the count is still 2.
    EXPECT_EQ(tree.manager.mChildren.size(), 2u);
}

TEST_F(EngineWidgetsTest, EditBoxTypesCommitsAndLimits) {
    EditBox box(&tree.manager, "root/name");
    std::vector<std::string> trace;
    box.set_on_change([&] { trace.push_back("changed " + box.text()); });
    box.set_on_commit([&](const std::string& text) { trace.push_back("commit " + text); });
    // With a limit of 3 the fourth letter typed below, d, never gets into the text.
    box.set_max_chars(3);
    // Keys sent to the manager go to its focus widget, so the box must have the focus before any
    // are sent.
    box.set_focus();
    EXPECT_EQ(tree.manager.mFocusWidget, &box);
    for (char c : std::string("abcd")) tree.manager.HandleChar(c);
    tree.manager.HandleKeyDown(kEnterKey);
    EXPECT_EQ(box.text(), "abc");
    // The callbacks share one trace so that their order is checked too: a change is reported once
    // more with the text still "abc", and the commit comes last.
    EXPECT_EQ(trace, (std::vector<std::string>{"changed a", "changed ab", "changed abc", "changed abc",
                                               "commit abc"}));
}

TEST_F(EngineWidgetsTest, SlidebarReportsWholePercent) {
    Slidebar wide(&tree.manager, "root/wide");
    std::vector<int> values;
    wide.set_on_change([&](int percent) { values.push_back(percent); });
    // The thumb is 10 wide on a 1010 track: 1000 pixels of travel, grabbed 5 pixels in.
    tree.manager.HandlePointerMove(5, 205);
    tree.manager.HandlePointerDown(5, 205, kLeft);
    tree.manager.HandlePointerMove(505, 205);
    tree.manager.HandlePointerMove(1004, 205);
    tree.manager.HandlePointerUp(1004, 205, kLeft);
    // 500 of 1000 pixels is 50 percent; 999 is 99.9, cut to 99. The press reports nothing, as the
    // first value is already 50, and the release repeats the last value.
    EXPECT_EQ(values, (std::vector<int>{50, 99, 99}));
    EXPECT_EQ(wide.value_percent(), 99);
}

TEST_F(EngineWidgetsTest, SlidebarKeepsEveryPercentItIsGiven) {
    Slidebar bar(&tree.manager, "root/volume");
    EXPECT_EQ(bar.mX, 100);
    EXPECT_EQ(bar.mWidth, 110);
    // The getter cuts fractions off, so values that aren't exact in binary are the risk: in
    // doubles 29 / 100.0 * 100 is just under 29 and would be cut to 28. Each whole percent must
    // come back as it was set.
    for (int percent = 0; percent <= 100; ++percent) {
        bar.set_value_percent(percent);
        EXPECT_EQ(bar.value_percent(), percent);
    }
    EXPECT_THROW(Slidebar(&tree.manager, "root/name"), std::exception);  // no thumb
}

struct ListProbe {
    // The callback keeps a pointer to this probe, so a probe must stay where it was built. It is
    // set in the constructor's body, when selected already exists.
    explicit ListProbe(Tree& tree) : list(&tree.manager, "root/users") {
        list.set_on_select([this](int line) { selected.push_back(line); });
    }
    ListBox list;
    std::vector<int> selected;
};

// Line i of the list at (50, 300) is at y = 304 + 10 i.
constexpr int kListX = 60;
int line_y(int line) { return 305 + 10 * line; }

TEST_F(EngineWidgetsTest, ListBoxSelectsOnAClickAndActivatesOnADoubleClick) {
    ListProbe probe(tree);
    for (const char* name : {"ada", "bea", "cid"}) probe.list.add_line(name);
    tree.manager.HandlePointerMove(kListX, line_y(1));
    tree.manager.HandlePointerDown(kListX, line_y(1), kLeft);
    tree.manager.HandlePointerUp(kListX, line_y(1), kLeft);
    EXPECT_EQ(probe.list.selected_index(), 1);
    // The first click only selects; the callback is kept for the double click.
    EXPECT_TRUE(probe.selected.empty());
    // The press alone carries the double-click code; the release that follows is an ordinary left
    // one.
    tree.manager.HandlePointerDown(kListX, line_y(1), kLeftDouble);
    tree.manager.HandlePointerUp(kListX, line_y(1), kLeft);
    EXPECT_EQ(probe.selected, std::vector<int>{1});
    // A right click does neither.
    tree.manager.HandlePointerMove(kListX, line_y(2));
    tree.manager.HandlePointerDown(kListX, line_y(2), Plinth::POINTER_RIGHT);
    EXPECT_EQ(probe.list.selected_index(), 1);
    EXPECT_EQ(probe.selected, std::vector<int>{1});
    EXPECT_EQ(probe.list.line(2), "cid");
    EXPECT_EQ(probe.list.skin_path(), "root/users");
}

// In these cases the index stays as it was if a line still has it, otherwise it drops to the new
// last line, or to -1 when the list is empty. The index is not tied to the text: with a, b, c, d
// and b selected, removing a leaves index 1, which is now c.
TEST_F(EngineWidgetsTest, ListBoxSelectionAfterRemovals) {
    struct Case {
        const char* name;
        int lines;
        int selected;
        int removed;
        int expected;
    };
    const Case cases[] = {
        {"selected last of three", 3, 2, 2, 1},
        {"selected middle of three", 3, 1, 1, 1},
        {"only line", 1, 0, 0, -1},
        {"line before the selection", 3, 2, 0, 1},
        {"line before the selection, which keeps its index", 4, 1, 0, 1},
        {"line after the selection", 3, 0, 2, 0},
    };
    for (const Case& c : cases) {
        // A new list for each case, so no selection or lines carry over.
        ListBox list(&tree.manager, "root/users");
        for (int i = 0; i < c.lines; ++i) list.add_line(std::string(1, char('a' + i)));
        list.set_selected_index(c.selected);
        list.remove_line(c.removed);
        EXPECT_EQ(list.selected_index(), c.expected) << c.name;
    }
}

TEST_F(EngineWidgetsTest, ScrollBarComesWithOverflowAndGoesWithTheLines) {
    ListBox list(&tree.manager, "root/users");
    // 38 pixels hold 3 lines (3 x 10 + 8).
    for (const char* name : {"a", "b", "c"}) list.add_line(name);
    EXPECT_EQ(list.scroll_bar(), nullptr);
    list.add_line("d");
    ScrollBar* bar = list.scroll_bar();
    ASSERT_NE(bar, nullptr);
    // Bar and list point at each other, and the bar is also a child widget of the list; all three
    // links must be made together.
    EXPECT_EQ(bar->list(), &list);
    EXPECT_EQ(list.mScrollbar, bar);
    EXPECT_TRUE(list.HasChild(bar));
    // The bar sits against the right edge, its 12 pixels taken from the list's 80, and spans the
    // full height.
    EXPECT_EQ(bar->mX, 80 - 12);
    EXPECT_EQ(bar->mY, 0);
    EXPECT_EQ(bar->mHeight, 38);
    // The maximum is the number of lines, not the number of steps the list can scroll.
    EXPECT_EQ(bar->mMaximum, 4);
    list.add_line("e");
    // Further lines only raise the maximum; the bar made at the first overflow is kept, so the
    // pointer taken above is still good.
    EXPECT_EQ(list.scroll_bar(), bar);
    EXPECT_EQ(bar->mMaximum, 5);

    // The down arrow steps the list one line.
    tree.manager.HandlePointerMove(50 + 70, 300 + 33);
    // In the list's own coordinates this is (70, 33): inside the bar, which covers x from 68 to
    // 80, and near its lower end, where the down arrow is.
    tree.manager.HandlePointerDown(50 + 70, 300 + 33, kLeft);
    tree.manager.HandlePointerUp(50 + 70, 300 + 33, kLeft);
    // The bar's value and the list's scroll position have to move together.
    EXPECT_EQ(bar->mValue, 1);
    EXPECT_EQ(list.mScrollPosition, 1);

    list.clear();
    // Clearing removes the bar altogether: the wrapper's pointer, the engine's pointer and the
    // child entry. From here on bar must not be used.
    EXPECT_EQ(list.scroll_bar(), nullptr);
    EXPECT_EQ(list.mScrollbar, nullptr);
    EXPECT_TRUE(list.mChildren.empty());
}

TEST_F(EngineWidgetsTest, ArrowsOfALooseScrollBarDoNothing) {
    ScrollBar bar("root/users/scrollbar");
    // A range of 10 with a page of 2 leaves room to move, so a value that stays 0 comes from the
    // missing list and not from an empty range.
    bar.SetMaximum(10);
    bar.SetPageSize(2);
    // Two skinned arrows are the bar's only children.
    ASSERT_EQ(bar.mChildren.size(), 2u);
    auto* down = dynamic_cast<ScrollBarButton*>(bar.mDownButton);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->mDirection, ScrollBarButton::kDown);
    // Calls the listener by hand, with the button's own id, in place of a pointer press on the
    // arrow.
    down->mListener->OnButtonPressed(down->mId);
    EXPECT_EQ(bar.mValue, 0);
}

// The thumb's images follow the pointer only with a configured thumb length.
TEST_F(EngineWidgetsTest, ThumbImagesNeedAConfiguredLength) {
    // One skin path with the thumb colours expected while the pointer is over the thumb and while
    // the thumb is dragged.
    struct Case {
        const char* list;
        uint32_t over_thumb;
        uint32_t dragging;
    };
    const Case cases[] = {
        {"root/users", kThumbActive, kThumbSelected},
        {"root/plain", kThumbNormal, kThumbNormal},
    };
    for (const Case& c : cases) {
        ListBox list(&tree.manager, c.list);
        list.mX = 0;
        list.mY = 0;
        // Eight lines in a list with room for three make sure there is a scroll bar.
        for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"}) list.add_line(name);
        ScrollBar* bar = list.scroll_bar();
        ASSERT_NE(bar, nullptr) << c.list;
        // Reads the first pixel of the current thumb image. 0 stands for no image and equals none
        // of the three colours.
        auto pixel = [&] { return bar->current_thumb() ? *bar->current_thumb()->GetPixels() : 0u; };
        EXPECT_EQ(pixel(), kThumbNormal) << c.list;
        // The thumb's place is asked for rather than assumed, and the pointer goes 2 pixels below
        // its top. The bar's methods are called directly, so these are the bar's own coordinates.
        const int thumb = bar->GetThumbPosition();
        bar->OnPointerMove(3, thumb + 2);
        EXPECT_EQ(pixel(), c.over_thumb) << c.list;
        bar->OnPointerPress(3, thumb + 2, kLeft);
        // The drag starts with either skin; only the choice of image depends on the configured
        // length.
        EXPECT_TRUE(bar->mDragging) << c.list;
        bar->Tick();
        EXPECT_EQ(pixel(), c.dragging) << c.list;
        // Row 37 is the last of the 38-pixel bar, so the release happens away from the point where
        // the thumb was grabbed, and both bars must show the normal image again.
        bar->OnPointerReleased(3, 37);
        EXPECT_EQ(pixel(), kThumbNormal) << c.list;
    }
}

}  // namespace
